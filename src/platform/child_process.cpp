// What both systems share: the per-OS files only make the calls.
#include "platform/child_process.hpp"

std::optional<int> child_exit_code(ChildProcess* child)
{
    return wait_child(child, 0);
}
