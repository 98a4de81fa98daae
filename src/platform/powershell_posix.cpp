#include "platform/powershell.hpp"

std::string powershell_program()
{
    return "pwsh";
}
