// cft-make-demo <setup folder>: a setup folder that CFT Recomp Setup can be tried on without a game: a stand-in build
// script, generated packages of the US release (base game, update, two DLC) and a prod.keys of names and zeros in
// "Game Files", and a scenario of about a minute for cft-fake-build, which stands in for PowerShell. "Broken Dumps"
// beside it holds what a bad dump looks like, to drop onto the window: a package copied only in half, a prod.keys too
// old for the update, and an update with a damaged content entry. "Card Dumps" holds dumps as they come off a card: the
// base game split into parts 00-02, a cartridge image and a compressed update.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_files.hpp"
#include "setup/choices/places.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

constexpr const char* script_text =
    "# Stand-in for the port's build script. The real gerar-cft.ps1 comes with the port; in this demo the build is\n"
    "# simulated by cft-fake-build, which plays demo-scenario.txt in place of PowerShell.\n";

// About a minute: every step of a real build, a compile step with counts, time left and file names.
constexpr const char* scenario_text = R"(# The demo build: what a first build looks like, sped up.
start
step check
print [check] Reading the packages' headers
progress check fraction=0.5 text="Checking the base game"
sleep 1500
progress check fraction=1 text="Files look right"
step tools
print [tools] Downloading the build tools (once)
progress tools fraction=0.2 text="Downloading the compiler"
sleep 2000
progress tools fraction=0.6 text="Downloading the recompiler"
sleep 2000
progress tools fraction=1 text="Tools ready"
step update
print [update] Unpacking update 1.5.0
progress update fraction=0.5 text="Applying update 1.5.0"
sleep 3000
progress update fraction=1 text="Update applied"
step translate
print [translate] Translating the game's code to C
progress translate fraction=0.3 text="Translating functions"
sleep 3000
progress translate fraction=0.7 text="Translating functions"
sleep 3000
progress translate fraction=1 text="Translated"
step compile
units compile total=900 per=5 every=180
step finish
print [finish] Putting the game folder together
progress finish fraction=1 text="Game folder ready"
sleep 1500
done
)";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cft-make-demo <setup folder>\n");
        return 2;
    }
    try {
        const fs::path setup = fs::path(argv[1]);
        const fs::path files = setup / game_files_folder_name;
        write_file(setup / build_script_name, script_text);
        write_file(setup / "RELEASE", "demo\n");
        write_file(setup / "demo-scenario.txt", scenario_text);
        // Whole packages whose contents match their names, so that "Check the files" passes on them.
        const auto contents = [](const char* what) { return std::vector<std::string>{std::string(4u << 20, what[0]), what}; };
        write_content_package(files / "Crown Forge Tactics [0100A7C2095D8000][v0].nsp", us_base, contents("base"));
        write_content_package(files / "Crown Forge Tactics [0100A7C2095D8800][v1.5.0].nsp", us_update, contents("update"));
        write_content_package(files / "DLC" / "Crown Forge Tactics - Forge Pack [0100A7C2095D9001].nsp", us_dlc + 1,
                              contents("forge"));
        write_content_package(files / "DLC" / "Crown Forge Tactics - Winter Arena [0100A7C2095D9002].nsp", us_dlc + 2,
                              contents("winter"));
        write_keys(files / "prod.keys");

        const fs::path broken = setup / "Broken Dumps";
        const fs::path half = broken / "Crown Forge Tactics [0100A7C2095D8000][v0] (copy stopped).nsp";
        write_package(half, us_base);
        fs::resize_file(half, fs::file_size(half) / 2);
        write_file(broken / "old prod.keys", keys_bytes(0, "header_key", 10)); // no master_key_0a, which the update needs
        // An update whose first content no longer matches its content id: what "Check the files" finds.
        write_content_package(broken / "Crown Forge Tactics [0100A7C2095D8800][v1.5.0] (bad sector).nsp", us_update,
                              {std::string(8u << 20, 'u'), "update meta"}, 0);

        // Dumps as they come off a card: the base game split into three parts by a FAT32 card's file system, and the
        // forms setup names but the build cannot take.
        const fs::path card = setup / "Card Dumps";
        const std::string split_base = whole_package_bytes(us_base, 12u << 20);
        write_split_parts(card / "Crown Forge Tactics [0100A7C2095D8000][v0].nsp", split_base,
                          split_base.size() / 3 + 1);
        write_file(card / "Crown Forge Tactics [0100A7C2095D8000].xci", xci_bytes(cartridge_names(false)));
        write_file(card / "Crown Forge Tactics [0100A7C2095D8800][v1.5.0].nsz", nsz_bytes(us_update));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cft-make-demo: %s\n", error.what());
        return 1;
    }
    return 0;
}
