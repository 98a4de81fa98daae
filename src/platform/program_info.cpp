/*
 * Copies SDL's path into a string of the caller's own; the version is a macro's text.
 */
#include "platform/program_info.hpp"

#include <SDL3/SDL_filesystem.h>

std::string program_folder()
{
    const char* base = SDL_GetBasePath();
    return base != nullptr ? std::string(base) : std::string(".");
}

const char* program_version()
{
    return CFT_PROGRAM_VERSION;
}
