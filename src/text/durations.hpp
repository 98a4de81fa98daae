#pragma once
// Texts for elapsed time, build time and the script's estimate of the time left.

#include <string>

std::string format_duration(double seconds);
std::string time_left_text(double eta_seconds);
