#include "text/language_choice.hpp"

#include <SDL3/SDL_stdinc.h>

namespace {

// "pt", or "pt" followed by a region, a code set or a modifier; any case.
bool is_portuguese(const std::string& name)
{
    if (name.size() < 2 || SDL_strncasecmp(name.c_str(), "pt", 2) != 0) return false;
    return name.size() == 2 || name[2] == '-' || name[2] == '_' || name[2] == '.' || name[2] == '@';
}

} // namespace

Language choose_language(const std::optional<std::string>& override_name, const std::vector<std::string>& system)
{
    if (override_name) {
        if (SDL_strcasecmp(override_name->c_str(), "en") == 0) return Language::English;
        if (SDL_strcasecmp(override_name->c_str(), "pt-BR") == 0) return Language::BrazilianPortuguese;
    }
    if (!system.empty() && is_portuguese(system.front())) return Language::BrazilianPortuguese;
    return Language::English;
}
