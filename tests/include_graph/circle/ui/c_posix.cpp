#include "ui/c.hpp"
#include "ui/a.hpp"
