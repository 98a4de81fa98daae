#pragma once
#include "ui/y.hpp"
