#pragma once
#include "ui/c.hpp"
