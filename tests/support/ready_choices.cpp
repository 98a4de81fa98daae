#include "ready_choices.hpp"

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;

namespace fixtures {

FileChoices write_ready_choices(const fs::path& folder, const fs::path& base_name, const fs::path& update_name)
{
    // Whole packages: a build start judges the files once more, and a short one is not ready.
    write_package(folder / base_name, us_base);
    write_package(folder / update_name, us_update);
    write_keys(folder / "prod.keys");
    return {utf8(folder / base_name), utf8(folder / update_name), utf8(folder / "prod.keys"), ""};
}

} // namespace fixtures
