#pragma once
// Where PowerShell is.

#include <string>

// Windows PowerShell in the System folder on Windows; "pwsh", to be found on PATH, elsewhere.
std::string powershell_program();
// Whether that program is looked for on PATH (then its name alone is given) rather than at a fixed place.
bool powershell_on_path();
