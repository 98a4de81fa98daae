#include "platform/ui_languages.hpp"

#include "platform/environment.hpp"

std::vector<std::string> user_ui_languages()
{
    // The POSIX order for messages: LC_ALL overrides LC_MESSAGES, which overrides LANG.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = environment_variable(name);
        if (value && !value->empty()) return {*value};
    }
    return {};
}
