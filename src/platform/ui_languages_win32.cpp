/*
 * Asks Windows for the user's preferred UI languages and falls back to the single default UI
 * language when that yields no names.
 */
#include "platform/ui_languages.hpp"

#include <windows.h>

#include "platform/utf16_win32.hpp"

std::vector<std::string> user_ui_languages()
{
    std::vector<std::string> languages;
    ULONG count = 0;
    ULONG size = 0;
    // The call without a buffer only measures, in wide characters with the nulls counted: pt-BR
    // and en-US need 6 + 6 + 1 = 13.
    if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) && size > 0) {
        std::wstring names(size, L'\0');
        if (GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
            // A list of names, each ended by a null, the list by one more.
            for (const wchar_t* name = names.c_str(); *name != L'\0'; name += wcslen(name) + 1)
                languages.push_back(to_utf8(name));
        }
    }
    if (languages.empty()) {
        wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
        if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) > 0)
            languages.push_back(to_utf8(name));
    }
    return languages;
}
