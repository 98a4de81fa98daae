#pragma once
// Where PowerShell is.

#include <string>

// Windows PowerShell in the System folder on Windows; "pwsh", to be found on PATH, elsewhere.
std::string powershell_program();
