#pragma once
// Environment variables set or removed for one test (POSIX), the old values put back at its end.

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/environment.hpp"

// Sets or removes variables for one test and puts the old values back.
class EnvironmentOverride {
public:
    void set(const char* name, const char* value)
    {
        if (saved_.emplace_back(name, environment_variable(name)); value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentOverride()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
