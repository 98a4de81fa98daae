#pragma once
// Which language the program speaks: CFT_LANGUAGE when it names one, else the first language the system lists.
// Either is taken in the forms systems write ("pt", "pt-BR", "pt_PT", "pt_BR.UTF-8", "en_US"): any Portuguese gives
// Brazilian Portuguese; from the system, anything else gives English.

#include <optional>
#include <string>
#include <vector>

#include "text/texts.hpp"

Language choose_language(const std::optional<std::string>& override_name, const std::vector<std::string>& system);
