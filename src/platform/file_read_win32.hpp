#pragma once
// For the platform's own Win32 files: the handle of an open file, for calls that take one.

#include <windows.h>

#include "platform/file_read.hpp"

HANDLE handle_of(const OpenedFile* file);
