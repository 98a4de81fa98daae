#include "app/launch_options.hpp"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// strtol semantics (blanks, sign, stop at the first non-digit, no digits give 0), saturated to 32 bits as on
// Windows, where long is 32 bits wide.
int32_t parse_pid(const char* text)
{
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace

LaunchOptions parse_launch_options(int argc, const char* const* argv)
{
    LaunchOptions options;
    if (argc < 3 || argv == nullptr) return options;
    for (int i = 1; i + 1 < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--events") == 0) {
            options.events_path = argv[++i];
        } else if (std::strcmp(arg, "--pid") == 0) {
            options.watched_pid = parse_pid(argv[++i]);
        }
    }
    return options;
}

AppMode choose_mode(const LaunchOptions& options)
{
    return options.events_path.empty() ? AppMode::Setup : AppMode::BuildMonitor;
}

ModeTexts mode_texts(AppMode mode)
{
    if (mode == AppMode::BuildMonitor) return {"Crown Forge Tactics build", "Crown Forge Tactics - PC build"};
    return {"CFT Recomp Setup", "CFT Recomp Setup"};
}
