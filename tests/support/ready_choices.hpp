#pragma once
// Game files a build accepts, chosen as the files screen would leave them: the US base game, its own release's update
// and a prod.keys, all generated and whole. For the tests and the benchmarks that start builds.

#include <filesystem>

#include "setup/choices/choice_table.hpp"

namespace fixtures {

// Writes the three files into folder (made when missing) under the given names and returns them as the choices, with
// no DLC folder of their own.
FileChoices write_ready_choices(const std::filesystem::path& folder,
                                const std::filesystem::path& base_name = "base.nsp",
                                const std::filesystem::path& update_name = "update.nsp");

} // namespace fixtures
