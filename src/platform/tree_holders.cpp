#include "platform/tree_holders.hpp"

std::string tree_holders_text(const std::vector<TreeHolder>& holders)
{
    std::string text;
    for (const TreeHolder& holder : holders) {
        if (!text.empty()) text += ", ";
        text += (holder.program.empty() ? std::string("?") : holder.program) + " (" + std::to_string(holder.pid) + ")";
    }
    return text;
}
