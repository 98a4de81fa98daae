/*
 * Builds a full path below the System folder, so PATH plays no part.
 */
#include "platform/powershell.hpp"

#include "platform/known_folders.hpp"

std::string powershell_program()
{
    return known_folder_path(KnownFolder::System) + "\\WindowsPowerShell\\v1.0\\powershell.exe";
}

bool powershell_on_path()
{
    return false;
}
