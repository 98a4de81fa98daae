#pragma once
// Environment variables as UTF-8 text, whatever the system's code page.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// nullopt when the variable is not set.
std::optional<std::string> environment_variable(const char* name);

// Entries ("NAME=value") with the changes applied, in their order; a changed variable moves to the end. Names match
// exactly, or ignoring ASCII case as Windows matches them. In the system's own characters (UTF-16 entries on Windows
// pass through untouched, whatever they hold).
template <typename Char>
using EnvironmentChangesOf = std::vector<std::pair<std::basic_string<Char>, std::optional<std::basic_string<Char>>>>;

template <typename Char>
std::vector<std::basic_string<Char>> merge_environment(std::vector<std::basic_string<Char>> entries,
                                                       const EnvironmentChangesOf<Char>& changes, bool ignore_case)
{
    const auto upper = [](Char c) { return c >= Char('a') && c <= Char('z') ? Char(c - Char('a') + Char('A')) : c; };
    for (const auto& change : changes) {
        const std::basic_string<Char>& name = change.first; // named, not bound: clang 14 cannot capture a binding
        const std::optional<std::basic_string<Char>>& value = change.second;
        std::erase_if(entries, [&](const std::basic_string<Char>& entry) {
            if (entry.size() <= name.size() || entry[name.size()] != Char('=')) return false;
            for (std::size_t i = 0; i < name.size(); ++i)
                if (ignore_case ? upper(entry[i]) != upper(name[i]) : entry[i] != name[i]) return false;
            return true;
        });
        if (value) entries.push_back(name + Char('=') + *value);
    }
    return entries;
}

// Changes to an environment, in UTF-8: a value sets the variable, nullopt removes it.
using EnvironmentChanges = EnvironmentChangesOf<char>;
