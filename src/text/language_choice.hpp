#pragma once
// Which language the program speaks: CFT_LANGUAGE when it names one ("en" or "pt-BR"), else the first language the
// system lists, where any Portuguese ("pt", "pt-PT", "pt_BR.UTF-8") gives Brazilian Portuguese and anything else
// English.

#include <optional>
#include <string>
#include <vector>

#include "text/texts.hpp"

Language choose_language(const std::optional<std::string>& override_name, const std::vector<std::string>& system);
