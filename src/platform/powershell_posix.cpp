/*
 * Gives a bare name, so the caller must search PATH for it.
 */
#include "platform/powershell.hpp"

std::string powershell_program()
{
    return "pwsh";
}

bool powershell_on_path()
{
    return true;
}
