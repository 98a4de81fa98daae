#pragma once
// For the platform's own POSIX files: the descriptor of an open file, for calls that take one (copy_file_range).

#include "platform/file_read.hpp"

int descriptor_of(const OpenedFile* file);
