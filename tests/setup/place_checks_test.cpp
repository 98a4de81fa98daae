// Where setup runs: a folder it cannot write to, an archive viewer's temporary folder, too little free space, a folder
// OneDrive keeps; each said once, only the first holding the build back.
#include "setup/choices/place_checks.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "game_files.hpp"
#include "process_helpers.hpp"
#include "platform/process.hpp"
#include "text/texts.hpp"
#include "setup/build_flow.hpp"
#include "setup/setup_state.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// The shift is made on a uint64_t, so sizes such as 25 * gb are computed in 64 bits and do not
// overflow.
constexpr uint64_t gb = uint64_t{1} << 30;

TEST(PlaceChecks, FoldersAreComparedAsWindowsDoes)
{
    const struct {
        const char* folder;
        const char* path;
        bool holds;
    } cases[] = {
        {"C:\\Users\\Ana\\AppData\\Local\\Temp", "C:\\Users\\Ana\\AppData\\Local\\Temp\\Rar$EXa1.2\\CFT", true},
        {"C:\\Users\\Ana\\AppData\\Local\\Temp\\", "c:\\users\\ana\\appdata\\local\\temp\\x", true},
        {"C:\\Users\\Ana\\OneDrive", "C:/Users/Ana/OneDrive/Jogos/CFT", true},
        {"C:\\Users\\Ana\\OneDrive", "C:\\Users\\Ana\\OneDrive", true},
        {"C:\\Users\\Ana\\OneDrive", "C:\\Users\\Ana\\OneDrive - Escola\\CFT", false},
        {"C:\\Users\\Ana\\OneDrive", "C:\\Users\\Ana\\Documents\\CFT", false},
        {"C:\\", "C:\\CFT", true},
        {"", "C:\\CFT", false},
    };
    for (const auto& c : cases) EXPECT_EQ(folder_holds(c.folder, c.path), c.holds) << c.folder << " / " << c.path;
}

// The free space and the need never read alike while the one falls short of the other.
TEST(PlaceChecks, TheLowSpaceNoteShowsTwoDifferentNumbers)
{
    // Decimals are added until the two numbers differ. 3.2 and 25.0 differ with one. 1 and 1.04
    // would both read 1.0, so two are shown. One byte below 1 GB is 0.99999999907, which still
    // rounds to 1 at eight decimals, so it takes nine.
    const struct {
        uint64_t free;
        uint64_t needed;
        const char* text;
    } cases[] = {
        {3 * gb + gb / 5, 25 * gb, "Only 3.2\u00A0GB free on C:; the build may need about 25.0\u00A0GB."},
        {gb, gb + gb / 25, "Only 1.00\u00A0GB free on C:; the build may need about 1.04\u00A0GB."},
        {gb - 1, gb, "Only 0.999999999\u00A0GB free on C:; the build may need about 1.000000000\u00A0GB."},
    };
    for (const auto& c : cases) {
        // The notes are filled in by hand, with low_space as the one flag set, so exactly one text
        // is expected and no disk is asked.
        PlaceNotes notes;
        notes.low_space = true;
        notes.free_bytes = c.free;
        notes.needed_bytes = c.needed;
        notes.drive = "C:";
        EXPECT_EQ(place_note_texts(notes), std::vector<std::string>{c.text}) << c.free << " of " << c.needed;
    }
}

TEST(PlaceChecks, EachNoteAndItsText)
{
    SetupPlaces places;
    places.setup_folder = "C:\\Users\\Ana\\OneDrive\\Temp\\CFT";
    PlaceSystem system;
    // Both flags are captured by reference below: changing them later changes what the same system
    // answers, without setting it up again.
    bool writable = true;
    bool there = true;
    system.folder_exists = [&](const std::string&) { return there; };
    system.can_write_in = [&](const std::string&) { return writable; };
    // 3.2 GB is chosen to fall between the two needs tried below: too little for a build with
    // packages, enough for one whose sizes are zero.
    system.disk_space = [](const std::string&) { return std::optional<DiskSpace>(DiskSpace{3 * gb + gb / 5, "C:"}); };
    // This folder lies inside the second OneDrive folder and holds the setup folder, so both notes
    // are due at once. The first OneDrive folder does not match, which shows that the search goes
    // on past it.
    system.temp_folder = "C:\\Users\\Ana\\OneDrive\\Temp";
    system.onedrive_folders = {"D:\\Elsewhere", "C:\\Users\\Ana\\OneDrive"};

    PlaceNotes notes = check_place(places, 10 * gb, 2 * gb, system);
    EXPECT_FALSE(notes.cannot_write);
    EXPECT_TRUE(notes.in_temp_folder);
    EXPECT_TRUE(notes.synced_by_onedrive);
    EXPECT_TRUE(notes.low_space);
    EXPECT_EQ(notes.needed_bytes, space_needed(10 * gb, 2 * gb));
    // Twice 10 + 2 makes 24 GB, and the tools add the last one.
    EXPECT_EQ(space_needed(10 * gb, 2 * gb), 25 * gb) << "two copies of both and the tools";
    // The vectors are compared element by element, so the order of the notes is checked as well as
    // their texts.
    const std::vector<std::string> expected = {
        tr(TextId::note_temporary),
        "Only 3.2\u00A0GB free on C:; the build may need about 25.0\u00A0GB.",
        tr(TextId::note_onedrive),
    };
    EXPECT_EQ(place_note_texts(notes), expected);

    writable = false;
    // With both sizes zero just the tools' share of the need is left. The temporary and OneDrive
    // folders still match here, so front() checks that the unwritable note comes before theirs.
    notes = check_place(places, 0, 0, system);
    EXPECT_TRUE(notes.cannot_write);
    EXPECT_FALSE(notes.low_space) << "3.2\u00A0GB hold the tools";
    EXPECT_EQ(place_note_texts(notes).front(), tr(TextId::note_unwritable));

    // An empty optional means the free space is unknown. It must not count as zero, or the 25 GB
    // needed would raise the low space note.
    system.disk_space = [](const std::string&) { return std::optional<DiskSpace>(); };
    system.temp_folder.clear();
    system.onedrive_folders.clear();
    writable = true;
    EXPECT_EQ(place_note_texts(check_place(places, 10 * gb, 2 * gb, system)), std::vector<std::string>{})
        << "a system that cannot tell says nothing";

    // The setup folder deleted or moved while setup runs: that alone is said, and nothing is tried in it.
    there = false;
    // Being called at all is the failure here: the folder's existence has to be settled before a
    // write is tried.
    system.can_write_in = [](const std::string&) {
        ADD_FAILURE() << "a write test in a folder that is gone";
        return false;
    };
    notes = check_place(places, 10 * gb, 2 * gb, system);
    EXPECT_TRUE(notes.setup_folder_gone);
    EXPECT_EQ(place_note_texts(notes), std::vector<std::string>{tr(TextId::note_setup_gone)});
}

#ifndef _WIN32
// Whatever already has the probe's name was put there by someone else: it is neither followed, nor written, nor
// removed, and the folder is still found writable.
TEST(PlaceChecks, ThePlantedProbeNameIsLeftAlone)
{
    enum class Planted { File, LinkToFile, LinkToFolder, FifoWithReader };
    const struct {
        const char* what;
        Planted planted;
    } cases[] = {
        {"a file", Planted::File},
        {"a link to a file", Planted::LinkToFile},
        {"a link to a folder", Planted::LinkToFolder},
        {"a FIFO someone reads", Planted::FifoWithReader},
    };
    for (const auto& c : cases) {
        const TempFolder temp;
        const fs::path build = temp.path / "build";
        // The name has to be the one the write test would pick for this process. With any other,
        // the planted entry would not be in its way and the cases would prove nothing.
        const fs::path probe = build / (".write-test-" + std::to_string(current_process_id()));
        const fs::path target = temp.path / "precious";
        fs::create_directories(build);
        write_file(target, "keep");
        int reader = -1;
        switch (c.planted) {
        case Planted::File: write_file(probe, "keep"); break;
        case Planted::LinkToFile: fs::create_symlink(target, probe); break;
        case Planted::LinkToFolder: fs::create_symlink(temp.path, probe); break;
        case Planted::FifoWithReader:
            ASSERT_EQ(mkfifo(probe.c_str(), 0600), 0);
            // Opening for reading with O_NONBLOCK returns at once even without a writer. The
            // descriptor stays open during the write test so that a byte sent into the FIFO can be
            // seen afterwards.
            reader = open(probe.c_str(), O_RDONLY | O_NONBLOCK); // a writer's open would not wait
            ASSERT_GE(reader, 0);
            break;
        }
        EXPECT_TRUE(PlaceSystem::can_create_file_in(utf8(build))) << c.what;
        EXPECT_EQ(read_text(target), "keep") << c.what;
        std::error_code error;
        // symlink_status looks at the entry itself, so a link counts as present by its own name,
        // whatever it points to.
        EXPECT_TRUE(fs::exists(fs::symlink_status(probe, error))) << c.what << ": removed";
        if (c.planted == Planted::File) {
            EXPECT_EQ(read_text(probe), "keep") << c.what;
        }
        if (reader >= 0) {
            char byte = 0;
            // read gives 0 when no writer has the FIFO open and -1 when one has it open but sent
            // nothing; 1 would mean that a byte was written.
            EXPECT_LE(read(reader, &byte, 1), 0) << c.what << ": written into";
            close(reader);
        }
        // The one name left is the planted entry, so a second would be a file the write test made
        // and did not remove.
        EXPECT_EQ(names_holding(build, ".write-test-").size(), 1u) << c.what << ": a probe of ours stayed";
    }
}
#endif

// The real write test and free space of a folder here.
TEST(PlaceChecks, ThisMachine)
{
    const TempFolder temp;
    // The build folder does not exist yet, and the write test makes it; is_empty on the next line
    // would throw if it were missing. Just this last level is made: with its parent missing too,
    // as below, the answer is false and nothing is created.
    EXPECT_TRUE(PlaceSystem::can_create_file_in(utf8(temp.path / "build")));
    EXPECT_TRUE(fs::is_empty(temp.path / "build")) << "the test file is gone";
    EXPECT_FALSE(PlaceSystem::can_create_file_in(utf8(temp.path / "gone" / "build"))) << "a folder gone stays gone";
    EXPECT_FALSE(fs::exists(temp.path / "gone"));
    const std::optional<DiskSpace> space = disk_space_at(utf8(temp.path));
    ASSERT_TRUE(space.has_value());
    EXPECT_GT(space->free_bytes, 0u);
    EXPECT_FALSE(space->drive.empty());
    EXPECT_FALSE(disk_space_at(utf8(temp.path / "gone")).has_value());
    write_file(temp.path / "a file", "x");
    EXPECT_FALSE(PlaceSystem::can_create_file_in(utf8(temp.path / "a file" / "build"))) << "a file is no folder";

    // The OneDrive variable (as the launch read it) names a synced folder; the temporary folder is known on Windows
    // only.
    const PlaceSystem system = place_system_of_this_machine(utf8(temp.path / "OneDrive"));
    // Membership is all that is checked, since the list may hold other folders as well.
    EXPECT_NE(std::find(system.onedrive_folders.begin(), system.onedrive_folders.end(), utf8(temp.path / "OneDrive")),
              system.onedrive_folders.end());
#ifdef _WIN32
    EXPECT_TRUE(fs::is_directory(from_utf8(system.temp_folder))) << system.temp_folder;
    // A short name such as PROGRA~1 spells the same folder differently, so comparing it by text
    // with a long path would find no match.
    EXPECT_EQ(system.temp_folder.find('~'), std::string::npos) << "long names, as the setup folder has";
#else
    EXPECT_EQ(system.temp_folder, "") << "/tmp is an ordinary place here";
#endif
}

// A folder that cannot be written to holds the build back with its note; the others only say so.
TEST(PlaceChecks, OnlyAnUnwritableFolderHoldsTheBuild)
{
    const TempFolder temp;
    SetupState state;
    state.places = setup_places_in(utf8(temp.path / "setup"), utf8(temp.path / "data"));
    write_file(temp.path / "setup" / "gerar-cft.ps1", "# build\n");
    // Just this answer is replaced, so the refusal comes from the write test while the rest of the
    // system stays as the state set it up.
    state.place_system.can_write_in = [](const std::string&) { return false; };
    start_build(state);
    EXPECT_EQ(state.view.screen, SetupScreen::Files);
    EXPECT_EQ(state.notice.text, tr(TextId::note_unwritable));
    EXPECT_TRUE(state.place.cannot_write);
    EXPECT_FALSE(fs::exists(temp.path / "setup" / "build" / "build-events.jsonl")) << "nothing was prepared";
}

} // namespace
