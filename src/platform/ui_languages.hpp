#pragma once
// The languages the user wants the programs they run to speak, most wanted first, as the system names them:
// "pt-BR", "en-US" on Windows (the user's preferred UI languages), "pt_BR.UTF-8" on Linux (the first of LC_ALL,
// LC_MESSAGES and LANG that is set). Empty when the system says nothing.

#include <string>
#include <vector>

std::vector<std::string> user_ui_languages();
