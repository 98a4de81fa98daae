#include "text/language_choice.hpp"

#include <SDL3/SDL_stdinc.h>

namespace {

// The language code as systems write it: alone, or followed by a region, a code set or a modifier ("pt", "pt-BR",
// "pt_PT", "pt_BR.UTF-8", "pt@euro"); any case.
bool is_language(const std::string& name, const char* code)
{
    if (name.size() < 2 || SDL_strncasecmp(name.c_str(), code, 2) != 0) return false;
    return name.size() == 2 || name[2] == '-' || name[2] == '_' || name[2] == '.' || name[2] == '@';
}

} // namespace

Language choose_language(const std::optional<std::string>& override_name, const std::vector<std::string>& system)
{
    if (override_name) {
        if (is_language(*override_name, "en")) return Language::English;
        if (is_language(*override_name, "pt")) return Language::BrazilianPortuguese;
    }
    if (!system.empty() && is_language(system.front(), "pt")) return Language::BrazilianPortuguese;
    return Language::English;
}
