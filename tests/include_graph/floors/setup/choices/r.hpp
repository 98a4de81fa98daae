#pragma once
#include "setup/setup_state.hpp"
