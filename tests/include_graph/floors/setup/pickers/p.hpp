#pragma once
#include "setup/background/q.hpp"
