#pragma once
#include "ui/b.hpp"
