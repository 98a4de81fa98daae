#pragma once
// This program as the system sees it: the folder it was started from and the version it states.

#include <string>

// The program's own folder (ending in a separator), or "." when the system cannot tell.
std::string program_folder();

// The project's version, which the Windows version resource states too.
const char* program_version();
