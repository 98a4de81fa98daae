// Judging the four choices: verdict texts, rows, readiness, DLC count and the cache.
#include "setup/choices/choice_evaluation.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "game_files.hpp"
#include "setup/screen_texts.hpp"
#include "test_files.hpp"
#include "ui/palette.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Checks how the setup judges its four choices: base game, update, keys file and DLC folder. Most
// cases write small game files into a temporary folder and pass their paths to evaluate_choices,
// which fills a ChoiceEvaluation and returns whether it judged anything afresh. file_rows then
// turns choices and evaluation into the texts and flags of the rows, and choices_ready says
// whether a build may start. The evaluation also serves as the cache between calls, so the tests
// of rereading keep one object through several calls, while the table tests take a fresh one for
// each case.
TEST(VerdictText, EveryKindAndExpectation)
{
    using K = PackageKind;
    // A base_id of 0 means there is no base game to compare with. The Japanese update reads "an
    // update for the other release of the game" against us_base and "Japanese release" against
    // jp_base, while the US update against 0 just names its release. The last entry casts 77 to a
    // kind and must get the same text as OtherTitle, not an empty one.
    const struct {
        PackageVerdict verdict;
        PackageKind expected;
        uint64_t base_id;
        const char* text;
    } cases[] = {
        {{K::NoFile, 0}, K::BaseGame, 0, ""},
        {{K::Unreadable, 0}, K::UpdatePackage, 0, "not a Nintendo Switch package this setup can read"},
        {{K::BaseGame, us_base}, K::BaseGame, 0, "Crown Forge Tactics, US release"},
        {{K::BaseGame, jp_base}, K::BaseGame, 0, "Crown Forge Tactics, Japanese release"},
        {{K::BaseGame, us_base}, K::UpdatePackage, 0, "this is the base game, not the update"},
        {{K::UpdatePackage, jp_base}, K::UpdatePackage, us_base, "an update for the other release of the game"},
        {{K::UpdatePackage, jp_base}, K::UpdatePackage, jp_base, "Japanese release"},
        {{K::UpdatePackage, us_base}, K::UpdatePackage, 0, "US release"},
        {{K::UpdatePackage, us_base}, K::BaseGame, 0, "this is the update, not the base game"},
        {{K::DlcPackage, us_base}, K::BaseGame, 0, "this is a DLC"},
        {{K::OtherTitle, 0}, K::BaseGame, 0, "not Crown Forge Tactics"},
        {{static_cast<PackageKind>(77), 0}, K::BaseGame, 0, "not Crown Forge Tactics"},
    };
    // The message prints both kinds as numbers because some texts occur in more than one case, so
    // the text alone would not tell which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(verdict_text(c.verdict, c.expected, c.base_id), c.text)
            << static_cast<int>(c.verdict.kind) << "/" << static_cast<int>(c.expected);
}

// A folder of game files that scenarios pick from.
class Evaluation : public ::testing::Test {
protected:
    // Lays out the files that the tables below count on: with a base game of its own release, "us"
    // yields two DLCs and "jp" one. ALookJudgesAgainWhatChangedOnDisk calls this again by hand,
    // and must empty the folder first because mkfifo fails on a path that already exists. A DLC
    // added here changes the expected counts in several tests.
    void SetUp() override
    {
        write_package(at("us/base.nsp"), us_base);
        write_package(at("us/update.nsp"), us_update);
        write_package(at("us/dlc1.nsp"), us_dlc);
        // The offset 0x1FF must still count as a DLC of the US release: the expected "2 DLCs
        // found" is this package plus dlc1.
        write_package(at("us/dlc2.nsp"), us_dlc + 0x1FF);
        write_package(at("us/jp dlc.nsp"), jp_dlc);       // other release: not counted
        write_package(at("us/sub/dlc3.nsp"), us_dlc + 2); // subfolder: not counted
        write_package(at("jp/base.nsp"), jp_base);
        write_package(at("jp/update.nsp"), jp_update);
        write_package(at("jp/dlc.nsp"), jp_dlc);
        write_keys(at("prod.keys"));
        // Has the name = value form of a keys file but must still be judged "not a prod.keys
        // file", so form alone is not enough.
        write_file(at("bad.keys"), "title_key = 00\n");
        // Three files carry the one id us_dlc under different names, one with an id in brackets.
        // With dlc2 the folder holds four packages but must count two DLCs, so counting goes by id
        // and not by file.
        for (const char* copy : {"copies/dlc1.nsp", "copies/dlc1 again.nsp", "copies/dlc1 [0100A7C2095D9000].nsp"})
            write_package(at(copy), us_dlc);
        write_package(at("copies/dlc2.nsp"), us_dlc + 0x1FF);
#ifndef _WIN32
        // A FIFO exists but is neither a regular file nor a folder. Opening one to read blocks
        // until a writer turns up, so a judgement that opened it before checking its type would
        // hang this test instead of failing it.
        ASSERT_EQ(mkfifo(p("fifo.nsp").c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(p("fifo.keys").c_str(), 0600), 0);
#endif
    }
    fs::path at(const char* relative) { return temp.path / relative; }
    // An empty name stays an empty string, which stands for "nothing chosen". Joined to temp.path
    // it would name the temporary folder itself and be judged as a folder.
    std::string p(const char* relative) { return relative[0] == '\0' ? std::string() : utf8(at(relative)); }
    TempFolder temp;
};

TEST_F(Evaluation, RowsAndReadiness)
{
    // An empty dlc_dir makes the base game's folder the one searched. DLCs count only for the
    // release of a recognised base game: with us/update.nsp chosen as the base, the folder "us" is
    // full of DLCs and the count is still 0. With the Japanese base and dlc_dir "us", only "jp
    // dlc.nsp" counts, giving 1.
    const struct {
        const char *base, *update, *keys, *dlc_dir;
        const char *base_text, *update_text, *keys_text, *dlc_text;
        // In each case ready is true exactly when the base, update and keys flags are true
        // together. The DLC count has no part in it: a US pair with dlc_dir "jp" finds 0 DLCs and
        // is ready.
        bool base_good, update_good, keys_good, ready;
        int dlc_count;
    } cases[] = {
        {"us/base.nsp", "us/update.nsp", "prod.keys", "", "Crown Forge Tactics, US release", "US release", "found",
         "2 DLCs found", true, true, true, true, 2},
        {"jp/base.nsp", "jp/update.nsp", "prod.keys", "", "Crown Forge Tactics, Japanese release", "Japanese release",
         "found", "1 DLC found", true, true, true, true, 1},
        {"us/base.nsp", "jp/update.nsp", "prod.keys", "", "Crown Forge Tactics, US release",
         "an update for the other release of the game", "found", "2 DLCs found", true, false, true, false, 2},
        {"", "jp/update.nsp", "prod.keys", "", "", "Japanese release", "found", "none found (optional)", false, true,
         true, false, 0},
        {"us/update.nsp", "us/base.nsp", "prod.keys", "", "this is the update, not the base game",
         "this is the base game, not the update", "found", "none found (optional)", false, false, true, false, 0},
        {"us/base.nsp", "us/update.nsp", "bad.keys", "", "Crown Forge Tactics, US release", "US release",
         "not a prod.keys file", "2 DLCs found", true, true, false, false, 2},
        {"us/base.nsp", "us/update.nsp", "", "", "Crown Forge Tactics, US release", "US release", "", "2 DLCs found",
         true, true, false, false, 2},
        // A DLC folder of the other release counts nothing; the base game's own folder is not searched then.
        {"us/base.nsp", "us/update.nsp", "prod.keys", "jp", "Crown Forge Tactics, US release", "US release", "found",
         "none found (optional)", true, true, true, true, 0},
        {"jp/base.nsp", "jp/update.nsp", "prod.keys", "us", "Crown Forge Tactics, Japanese release",
         "Japanese release", "found", "1 DLC found", true, true, true, true, 1},
        // Paths that cannot be read say why, not what they are not.
        {"gone.nsp", "gone2.nsp", "gone.keys", "", "not found", "not found", "not found", "none found (optional)",
         false, false, false, false, 0},
        {"us", "jp", "us/sub", "", "this is a folder, not a file", "this is a folder, not a file",
         "this is a folder, not a file", "none found (optional)", false, false, false, false, 0},
#ifndef _WIN32
        {"fifo.nsp", "us/update.nsp", "fifo.keys", "", "this is not a file", "US release", "this is not a file",
         "none found (optional)", false, true, false, false, 0},
#endif
        // Copies of one DLC count once.
        {"us/base.nsp", "us/update.nsp", "prod.keys", "copies", "Crown Forge Tactics, US release", "US release",
         "found", "2 DLCs found", true, true, true, true, 2},
    };
    for (const auto& c : cases) {
        const FileChoices choices{p(c.base), p(c.update), p(c.keys), p(c.dlc_dir)};
        // Made anew for each case, so no verdict carries over from the case before and the first
        // call has to report that it judged.
        ChoiceEvaluation evaluation;
        EXPECT_TRUE(evaluate_choices(evaluation, choices));
        const FileRows rows = file_rows(choices, evaluation);
        const std::string label = std::string(c.base) + " + " + c.update + " + " + c.keys + " + " + c.dlc_dir;
        EXPECT_EQ(rows.base.text, c.base_text) << label;
        EXPECT_EQ(rows.update.text, c.update_text) << label;
        EXPECT_EQ(rows.keys.text, c.keys_text) << label;
        EXPECT_EQ(rows.dlcs.text, c.dlc_text) << label;
        EXPECT_EQ(rows.base.good, c.base_good) << label;
        EXPECT_EQ(rows.update.good, c.update_good) << label;
        EXPECT_EQ(rows.keys.good, c.keys_good) << label;
        // The DLC flag follows from the count and needs no column of its own. A row without DLCs
        // is not good, yet it does not hold the build back.
        EXPECT_EQ(rows.dlcs.good, c.dlc_count > 0) << label;
        EXPECT_EQ(evaluation.dlcs.dlc_count, c.dlc_count) << label;
        EXPECT_EQ(choices_ready(evaluation), c.ready) << label;
        // The row keeps the path as chosen even when the file is missing or of the wrong kind, so
        // the user can see which choice the text is about.
        EXPECT_EQ(rows.base.path, choices.base);
        EXPECT_EQ(rows.keys.path, choices.keys);
    }
}

TEST_F(Evaluation, DlcFolderIsTheChoiceOrTheBaseGamesFolder)
{
    // One evaluation serves the three calls without being marked, since the choices differ each
    // time and that alone makes evaluate_choices judge again.
    ChoiceEvaluation evaluation;
    evaluate_choices(evaluation, {p("us/base.nsp"), "", "", ""});
    // The folder worked out from the base game's path is compared as a path, so the spelling of
    // separators does not matter. The folder chosen by hand, below, must come back as the very
    // same string.
    EXPECT_EQ(from_utf8(evaluation.dlcs.folder), at("us"));
    evaluate_choices(evaluation, {p("us/base.nsp"), "", "", p("jp")});
    EXPECT_EQ(evaluation.dlcs.folder, p("jp"));
    evaluate_choices(evaluation, {"", "", "", ""});
    // With neither a base game nor a DLC folder chosen there is nothing to search. The folder from
    // the call before must be cleared, or the row would go on showing "jp".
    EXPECT_EQ(evaluation.dlcs.folder, "");
    EXPECT_EQ(file_rows({}, evaluation).dlcs.path, "");
}

TEST_F(Evaluation, FilesAreReadAgainOnlyWhenAChoiceChanges)
{
    ChoiceEvaluation evaluation;
    // The choices object doubles as the cache key: evaluate_choices compares it with
    // evaluation.evaluated, so the steps below either leave it alone or change one field on
    // purpose.
    FileChoices choices{p("us/base.nsp"), p("us/update.nsp"), p("prod.keys"), ""};
    EXPECT_TRUE(evaluate_choices(evaluation, choices));
    EXPECT_TRUE(choices_ready(evaluation));

    // A file that changes on disk while the choices stay is not examined again until a look at the disk.
    fs::remove(at("us/base.nsp"));
    // Returns false and keeps the BaseGame verdict although the file is gone: a plain call
    // compares only the choices. Seeing the deletion takes the marker, as below, or
    // DiskLook::Look.
    EXPECT_FALSE(evaluate_choices(evaluation, choices));
    EXPECT_EQ(evaluation.base.verdict.kind, PackageKind::BaseGame);

    // The marker makes the next call judge afresh.
    mark_unevaluated(evaluation);
    EXPECT_TRUE(evaluate_choices(evaluation, choices));
    EXPECT_EQ(evaluation.base.verdict.kind, PackageKind::NoFile);

    // Changing one field of the four is enough to be judged again, this time without the marker.
    choices.keys = p("bad.keys");
    EXPECT_TRUE(evaluate_choices(evaluation, choices));
    EXPECT_FALSE(evaluation.keys.named_keys);
    // The choices just judged are stored with the verdicts. Were they left as before, each later
    // call would find a difference and read the files again.
    EXPECT_EQ(evaluation.evaluated, choices);
}

// A look at the disk judges again each chosen file whose size or time changed (the DLC folder when an entry came or
// went), and nothing when none did: a copy that finishes, a file cut short or deleted, keys replaced.
TEST_F(Evaluation, ALookJudgesAgainWhatChangedOnDisk)
{
    const fs::path base = at("us/base.nsp");
    // Each case names the change, the one row it should show in, that row's text before and after,
    // and whether a build may start afterwards. The added DLC moves its row from 2 to 3 and leaves
    // the choices ready; a lost update or unusable keys make them unready.
    const struct {
        const char* change;
        bool half_copied; // the base starts as the first half of its bytes
        std::function<void()> make;
        const char* row; // base, update, keys, dlc
        const char* before;
        const char* after;
        bool ready_after;
    } cases[] = {
        {"a half-copied base finishes", true, [&] { write_package(base, us_base, 4u << 20); }, "base",
         "This file is incomplete (2\u00A0MB of 4\u00A0MB). Copy or dump it again.", "Crown Forge Tactics, US release",
         true},
        {"the base is cut short", false, [&] { fs::resize_file(base, 3u << 20); }, "base",
         "Crown Forge Tactics, US release", "This file is incomplete (3\u00A0MB of 4\u00A0MB). Copy or dump it again.",
         false},
        {"the update is deleted", false, [&] { fs::remove(at("us/update.nsp")); }, "update", "US release", "not found",
         false},
        {"the keys are replaced", false, [&] { write_file(at("prod.keys"), "title_key = 00\n"); }, "keys", "found",
         "not a prod.keys file", false},
        {"a DLC is added beside the base", false, [&] { write_package(at("us/dlc4.nsp"), us_dlc + 4); }, "dlc",
         "2 DLCs found", "3 DLCs found", true},
    };
    for (const auto& c : cases) {
        // Each case alters the disk, so the folder is emptied and built again. Without this, the
        // deleted update of one case would spoil the "before" state of the next.
        fs::remove_all(temp.path);
        SetUp(); // the folder as the fixture makes it
        // Replaces the fixture's base game with one of 4 MB (4u << 20 bytes), so the cuts give
        // round texts: resizing to 2u << 20 reads "2 MB of 4 MB". The full size is still known
        // after the cut, so it does not come from the file's length on disk.
        write_package(base, us_base, 4u << 20);
        if (c.half_copied) fs::resize_file(base, 2u << 20);
        const FileChoices choices{p("us/base.nsp"), p("us/update.nsp"), p("prod.keys"), ""};
        // Builds the rows anew from the evaluation on each call, so the same lambda gives the text
        // before and after the change. A row name other than base, update or keys falls through to
        // the DLC row.
        const auto row = [&](const ChoiceEvaluation& evaluation) {
            const FileRows rows = file_rows(choices, evaluation);
            const std::string which = c.row;
            return which == "base" ? rows.base.text : which == "update" ? rows.update.text
                                                   : which == "keys"    ? rows.keys.text
                                                                        : rows.dlcs.text;
        };
        ChoiceEvaluation evaluation;
        ASSERT_TRUE(evaluate_choices(evaluation, choices));
        EXPECT_EQ(row(evaluation), c.before) << c.change;
        // The first look already has something to compare with, so the judging before it must have
        // noted the state of the files. Otherwise this look would report a change that did not
        // happen.
        EXPECT_FALSE(evaluate_choices(evaluation, choices, DiskLook::Look)) << c.change << ": nothing changed yet";

        c.make();
        // This plain call has to come before the one with DiskLook::Look: once the look has judged
        // the change, there would be no old verdict left to see kept.
        EXPECT_FALSE(evaluate_choices(evaluation, choices)) << c.change << ": no look, no read";
        EXPECT_EQ(row(evaluation), c.before) << c.change;
        EXPECT_TRUE(evaluate_choices(evaluation, choices, DiskLook::Look)) << c.change;
        EXPECT_EQ(row(evaluation), c.after) << c.change;
        EXPECT_EQ(choices_ready(evaluation), c.ready_after) << c.change;
        // A second look finds nothing, which shows that the first one stored the new state along
        // with the new verdict. A change is reported once and not on each look.
        EXPECT_FALSE(evaluate_choices(evaluation, choices, DiskLook::Look)) << c.change << ": judged once";
    }
}

TEST(SizeText, AsTheFileManagerShowsIt)
{
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0\u00A0KB"},
        {1, "1\u00A0KB"},
        {1024, "1\u00A0KB"},
        {1025, "2\u00A0KB"},
        {1048575, "1,024\u00A0KB"},
        {1048576, "1\u00A0MB"},
        {536870912, "512\u00A0MB"},
        {1073741824, "1.0\u00A0GB"},
        {15676946432, "14.6\u00A0GB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(size_text(bytes), text) << bytes;
}

// Two sizes side by side ("incomplete (x of y)") show as many digits as it takes to tell them apart.
TEST(SizeText, TwoDifferentSizesNeverReadAlike)
{
    const uint64_t mb = uint64_t{1} << 20;
    const uint64_t gb = uint64_t{1} << 30;
    // Digits are added to both texts until they differ, and they are rounded, not cut off. 4 MB
    // less one byte is 3.99999905 MB, which rounds to 4.00000 at five decimals and only at six
    // gives 3.999999. A quarter MB below 4 MB is 3.75, so one decimal is enough: "3.8" and "4.0".
    // Equal sizes must not gain digits, as none would part them.
    const struct {
        uint64_t first;
        uint64_t second;
        const char* first_text;
        const char* second_text;
    } cases[] = {
        {2 * mb, 4 * mb, "2\u00A0MB", "4\u00A0MB"},
        {4 * mb, 4 * mb, "4\u00A0MB", "4\u00A0MB"}, // alike only when they are
        {4 * mb - 1, 4 * mb, "3.999999\u00A0MB", "4.000000\u00A0MB"},
        {4 * mb - mb / 4, 4 * mb, "3.8\u00A0MB", "4.0\u00A0MB"},
        {14 * gb + gb / 100, 14 * gb + gb / 30, "14.01\u00A0GB", "14.03\u00A0GB"},
        {4095, 4096, "3.999\u00A0KB", "4.000\u00A0KB"},
        {1023 * mb + mb / 2, gb, "1,024\u00A0MB", "1.0\u00A0GB"}, // another unit already tells them apart
    };
    for (const auto& c : cases) {
        const SizePair texts = size_texts(c.first, c.second);
        EXPECT_EQ(texts.first, c.first_text) << c.first;
        EXPECT_EQ(texts.second, c.second_text) << c.second;
    }
}

// An incomplete package is named as such in its row and holds the build back; keys without the master key the
// packages need are a warning only.
TEST_F(Evaluation, IncompletePackagesAndKeysTooOld)
{
    write_package(at("cut/base.nsp"), us_base);
    // The base game's full size also serves for the update below. The test needs write_package to
    // make both the same size: only then does whole - 1 cut exactly one byte off the update and
    // "of whole" match its expected text.
    const uint64_t whole = fs::file_size(at("cut/base.nsp"));
    fs::resize_file(at("cut/base.nsp"), whole / 2);
    write_package(at("cut/update.nsp"), us_update);
    fs::resize_file(at("cut/update.nsp"), whole - 1);
    // The number asked for is one above the key's index: 0x11 needs master_key_10. The last
    // argument of write_keys is a count from 0, so 0x10 keys end at master_key_0f, one short, and
    // 0x11 keys just reach it.
    write_package(at("new/update.nsp"), us_update, 0, {0x010004, 0x11}); // needs master_key_10
    write_keys(at("old.keys"), 0, 0x10);                                   // master_key_00 to master_key_0f
    write_keys(at("new.keys"), 0, 0x11);                                   // up to master_key_10

    // Guards the expected text itself: if both sizes read alike, the row would say "x of x" and
    // the cases below would accept it.
    ASSERT_NE(size_texts(whole - 1, whole).first, size_texts(whole - 1, whole).second) << "one byte short reads so";
    // Plain size_text is enough here because half and whole already read differently without added
    // digits. The update, one byte short, needs size_texts.
    const std::string half = "This file is incomplete (" + size_text(whole / 2) + " of " + size_text(whole) +
                             "). Copy or dump it again.";
    const struct {
        const char* base;
        const char* update;
        const char* keys;
        std::string base_text;
        std::string update_text;
        const char* keys_text;
        // The same old.keys warns with new/update.nsp and reads "found" with us/update.nsp, so the
        // verdict on the keys depends on what the chosen packages need and not on the keys file
        // alone.
        bool keys_warning;
        bool ready;
        const char* still_needed;
    } cases[] = {
        {"cut/base.nsp", "us/update.nsp", "prod.keys", half, "US release", "found", false, false, "the base game"},
        {"us/base.nsp", "cut/update.nsp", "prod.keys", "Crown Forge Tactics, US release",
         "This file is incomplete (" + size_texts(whole - 1, whole).first + " of " +
             size_texts(whole - 1, whole).second + "). Copy or dump it again.",
         "found", false, false, "update 1.5.0"},
        {"us/base.nsp", "new/update.nsp", "new.keys", "Crown Forge Tactics, US release", "US release", "found", false,
         true, ""},
        {"us/base.nsp", "new/update.nsp", "old.keys", "Crown Forge Tactics, US release", "US release", "may be too old",
         true, true, ""},
        {"us/base.nsp", "us/update.nsp", "old.keys", "Crown Forge Tactics, US release", "US release", "found", false,
         true, ""},
    };
    for (const auto& c : cases) {
        const FileChoices choices{p(c.base), p(c.update), p(c.keys), ""};
        ChoiceEvaluation evaluation;
        evaluate_choices(evaluation, choices);
        const FileRows rows = file_rows(choices, evaluation);
        const std::string label = std::string(c.base) + " + " + c.update + " + " + c.keys;
        EXPECT_EQ(rows.base.text, c.base_text) << label;
        EXPECT_EQ(rows.update.text, c.update_text) << label;
        EXPECT_EQ(rows.keys.text, c.keys_text) << label;
        EXPECT_EQ(rows.keys.warning, c.keys_warning) << label;
        // A keys row with a warning is good as well, unlike the split package further down, whose
        // row has a warning and is not good. Code that reads the warning must not take it to mean
        // "not good".
        EXPECT_TRUE(rows.keys.good) << label << ": a warning does not block";
        EXPECT_EQ(choices_ready(evaluation), c.ready) << label;
        // Lists the choices that hold the build back, by what the user has to supply. Keys that
        // may be too old are not among them, so the text is empty there.
        EXPECT_EQ(still_needed(rows), c.still_needed) << label;
        // Holds the index of the missing key, with -1 for none. Zero could not stand for none,
        // because master_key_00 is a real key.
        EXPECT_EQ(evaluation.missing_master_key, c.keys_warning ? 0x10 : -1) << label;
    }

    // The note names the package whose ticket asks for the missing key; when both ask for it, the update.
    write_package(at("new/base.nsp"), us_base, 0, {0x010004, 0x11});
    const char* for_base = "Your prod.keys may be too old for the base game: it has no master_key_10. If the build "
                           "stops, dump your keys again.";
    const char* for_update = "Your prod.keys may be too old for update 1.5.0: it has no master_key_10. If the build "
                             "stops, dump your keys again.";
    // The same keys lack the same key in each case, so only the package named in the note varies.
    // The third case has both packages asking and settles which name wins.
    const struct {
        const char* base;
        const char* update;
        const char* note;
    } notes[] = {
        {"new/base.nsp", "us/update.nsp", for_base},
        {"us/base.nsp", "new/update.nsp", for_update},
        {"new/base.nsp", "new/update.nsp", for_update},
    };
    for (const auto& n : notes) {
        ChoiceEvaluation evaluation;
        evaluate_choices(evaluation, {p(n.base), p(n.update), p("old.keys"), ""});
        // Stops the test if no key was found missing, since the text compared next is about that
        // key.
        ASSERT_EQ(evaluation.missing_master_key, 0x10) << n.base << " + " << n.update;
        EXPECT_EQ(old_keys_text(evaluation), n.note) << n.base << " + " << n.update;
    }
}

TEST(EvaluationStart, AFreshEvaluationAlwaysRuns)
{
    // A new evaluation holds never_evaluated as its base path. That marker must differ from the
    // empty string, or empty choices would look already judged and the first call would return
    // false.
    ChoiceEvaluation evaluation;
    EXPECT_EQ(evaluation.evaluated.base, never_evaluated);
    EXPECT_TRUE(evaluate_choices(evaluation, FileChoices{})); // even for empty choices
    EXPECT_FALSE(evaluate_choices(evaluation, FileChoices{}));
    // Judging empty choices leaves the verdict at its default value, so a verdict cannot tell
    // whether anything was judged. The stored choices tell that.
    EXPECT_EQ(evaluation.base.verdict, PackageVerdict{});
    EXPECT_FALSE(choices_ready(evaluation));
}

} // namespace

namespace {

// Dumps in forms the build does not take: a split package says what it is and waits to be joined (amber, not needed,
// not ready); cartridge images and compressed packages say what to do instead, in red.
TEST_F(Evaluation, DumpsInOtherFormsSayWhatToDo)
{
    // The joined parts are expected to read 129 KB although 0x20000 is 128 KB: the whole package
    // comes to a little more than that number, and KB round up.
    const std::string base = whole_package_bytes(us_base, 0x20000);
    // The + 1 gives exactly three parts. With 10 bytes, 10 / 3 + 1 = 4 makes parts of 4, 4 and 2,
    // while a part size of 3 would leave a fourth part of one byte. The update below is halved the
    // same way.
    write_split_parts(at("card/Base Game.nsp"), base, base.size() / 3 + 1);
    write_split_parts(at("card/Gap.nsp"), base, base.size() / 3 + 1);
    // Two of the three parts stay on disk, so the row has to name the one that is absent instead
    // of calling the package incomplete as a whole.
    fs::remove(at("card/Gap.nsp/01"));
    const std::string update = whole_package_bytes(us_update);
    write_split_parts(at("card/Update.nsp"), update, update.size() / 2 + 1);
    // This image and game.xci have the same bytes and differ only in name. Only the one with the
    // id in its name is described as the base game of the US release, so that detail is taken from
    // the file name.
    write_file(at("card/Game [0100A7C2095D8000].xci"), xci_bytes(cartridge_names(false)));
    write_file(at("card/game.xci"), xci_bytes(cartridge_names(false)));
    write_file(at("card/update.nsz"), nsz_bytes(us_update));
    write_file(at("card/update.xcz"), xci_bytes(cartridge_names(true)));
    const struct {
        const char *base, *update;
        const char *base_text, *update_text;
        // A split package is a state of its own: its row warns, still_needed is empty because the
        // file is there, and the build may still not start. Being ready therefore cannot be worked
        // out from still_needed alone. The split update chosen as the base gets no warning, since
        // joining it would not help.
        bool base_warning, ready;
        const char* still_needed;
    } cases[] = {
        {"card/Base Game.nsp", "us/update.nsp", "Crown Forge Tactics, US release, split into 3 parts, 129\u00A0KB",
         "US release", true, false, ""},
        {"card/Gap.nsp", "us/update.nsp", "Part 01 of this split dump is missing. Copy it again from the card.",
         "US release", false, false, "the base game"},
        {"card/Update.nsp", "us/update.nsp", "this is the update, not the base game", "US release", false, false,
         "the base game"},
        {"card/Game [0100A7C2095D8000].xci", "card/update.nsz",
         "This is a cartridge image (XCI) of the base game (US release): dump the base game and the update as .nsp.",
         "This is a compressed package (NSZ) of an update (US release); decompress it to .nsp first.", false, false,
         "the base game, update 1.5.0"},
        {"card/game.xci", "card/update.xcz",
         "This is a cartridge image (XCI); the build needs the .nsp packages: dump the base game and the update as "
         ".nsp.",
         "This is a compressed package (XCZ); decompress it to .nsp first.", false, false,
         "the base game, update 1.5.0"},
    };
    for (const auto& c : cases) {
        const FileChoices choices{p(c.base), p(c.update), p("prod.keys"), ""};
        ChoiceEvaluation evaluation;
        EXPECT_TRUE(evaluate_choices(evaluation, choices));
        const FileRows rows = file_rows(choices, evaluation);
        EXPECT_EQ(rows.base.text, c.base_text) << c.base;
        EXPECT_EQ(rows.update.text, c.update_text) << c.update;
        // False in each case, the split package included, so it has no column in the table.
        EXPECT_FALSE(rows.base.good) << c.base;
        EXPECT_EQ(rows.base.warning, c.base_warning) << c.base;
        EXPECT_EQ(choices_ready(evaluation), c.ready) << c.base;
        EXPECT_EQ(still_needed(rows), c.still_needed) << c.base;
        // A row that is not good takes its colour from the warning flag: amber for the split
        // package, red for the rest.
        const RowLook look = row_look(rows.base.good, rows.base.warning, false, false);
        EXPECT_EQ(look.verdict, c.base_warning ? palette::warning_amber : palette::error_red) << c.base;
    }
}

// A split package is looked at by its parts: the missing part that arrives turns the row.
TEST_F(Evaluation, ALookSeesAPartArrive)
{
    const std::string base = whole_package_bytes(us_base, 0x20000);
    // The paths come back in part order, so parts[2] is the last of three. Its bytes are read
    // before it is removed, because the test puts the same part back later.
    const std::vector<fs::path> parts = write_split_parts(at("card/Base Game.nsp"), base, base.size() / 3 + 1);
    const std::string last = fixtures::read_text(parts[2]);
    fs::remove(parts[2]);
    const FileChoices choices{utf8(at("card/Base Game.nsp")), p("us/update.nsp"), p("prod.keys"), ""};
    ChoiceEvaluation evaluation;
    ASSERT_TRUE(evaluate_choices(evaluation, choices));
    // With a part missing there is nothing complete to join, so the row must not yet show the
    // warning that offers it.
    EXPECT_FALSE(file_rows(choices, evaluation).base.warning);
    write_file(parts[2], last);
    // The chosen path has not changed, only what lies beneath it, so this result depends on the
    // look covering the parts themselves.
    EXPECT_TRUE(evaluate_choices(evaluation, choices, DiskLook::Look));
    EXPECT_TRUE(file_rows(choices, evaluation).base.warning) << file_rows(choices, evaluation).base.text;
}

} // namespace

namespace {

// A DLC folder's packages are read again only where their stamps changed: a package rewritten under the same size
// and time keeps what was read of it, one with a new stamp is read again, and a change anywhere in a folder of many
// entries shows.
class DlcFolderLook : public ::testing::Test {
public: // the cases reach in
    // Names files inside "dlc", unlike the helper of the same name in Evaluation. The base game
    // sits one level higher, outside the folder whose DLCs are counted.
    fs::path at(const std::string& name) const { return temp.path / "dlc" / name; }
    // Update and keys stay empty, so apart from the base game only the DLC folder can make a look
    // report a change.
    FileChoices choices() const { return {utf8(temp.path / "base.nsp"), "", "", utf8(temp.path / "dlc")}; }
    // Rewritten as another package of the same size, under a time of its own (or the one it had).
    static void rewrite(const fs::path& path, uint64_t id, std::optional<fs::file_time_type> time)
    {
        // Must be read before write_package, which gives the file a new time.
        const fs::file_time_type before = fs::last_write_time(path);
        write_package(path, id);
        // The time is set outright because the size stays the same and only the time can show the
        // change. A quick rewrite could fall within one step of a coarse file clock, and ten
        // seconds is well clear of that.
        fs::last_write_time(path, time ? *time : before + std::chrono::seconds(10));
    }
    // Checks first that the look reported a change. A count left over from before could otherwise
    // equal the expected one and hide a look that saw nothing.
    int32_t count_after_look(ChoiceEvaluation& evaluation) const
    {
        EXPECT_TRUE(evaluate_choices(evaluation, choices(), DiskLook::Look)) << "the change was seen";
        return evaluation.dlcs.dlc_count;
    }

    TempFolder temp;
};

TEST_F(DlcFolderLook, OnlyPackagesWhoseStampChangedAreReadAgain)
{
    // The first case tells three behaviours apart. Both b and c become Japanese DLCs, which do not
    // count for a US base. Reading only b again gives 2, reading the whole folder again would give
    // 1, and reading nothing would leave 3.
    const struct {
        const char* change;
        std::function<void(const DlcFolderLook&)> make;
        int32_t count;
    } cases[] = {
        // b gets a new stamp and is read again; c, rewritten under its old stamp, keeps what was read of it.
        {"one replaced, another rewritten under its stamp",
         [](const DlcFolderLook& t) {
             rewrite(t.at("b.nsp"), jp_dlc + 2, std::nullopt);
             rewrite(t.at("c.nsp"), jp_dlc + 3, fs::last_write_time(t.at("c.nsp")));
         },
         2},
        {"one added", [](const DlcFolderLook& t) { write_package(t.at("d.nsp"), us_dlc + 4); }, 4},
        {"one removed", [](const DlcFolderLook& t) { fs::remove(t.at("a.nsp")); }, 2},
    };
    for (const auto& c : cases) {
        fs::remove_all(temp.path / "dlc");
        write_package(temp.path / "base.nsp", us_base);
        // Only the first entry spells out std::pair; the braced ones after it take their type from
        // it.
        for (const auto& [name, id] : {std::pair{"a.nsp", us_dlc + 1}, {"b.nsp", us_dlc + 2}, {"c.nsp", us_dlc + 3}})
            write_package(at(name), id);
        ChoiceEvaluation evaluation;
        ASSERT_TRUE(evaluate_choices(evaluation, choices()));
        // Each expected count is reached from these three packages, so a wrong start would make
        // the result after the change meaningless.
        ASSERT_EQ(evaluation.dlcs.dlc_count, 3) << c.change;
        c.make(*this);
        EXPECT_EQ(count_after_look(evaluation), c.count) << c.change;
        EXPECT_FALSE(evaluate_choices(evaluation, choices(), DiskLook::Look)) << c.change << ": judged once";
    }
}

TEST_F(DlcFolderLook, AChangeBeyondTheFolderStampsFirstEntriesShows)
{
    write_package(temp.path / "base.nsp", us_base);
    fs::create_directories(temp.path / "dlc");
    // Made first and named last: late in a listing by time of making (newest first) or by name, and a few of them
    // late in any other order.
    for (uint64_t i = 0; i < 20; ++i) write_package(at("z dlc " + std::to_string(i) + ".nsp"), us_dlc + i);
    // Far more entries than folder_stamp_entries, so some packages can fall beyond that limit. The
    // text files do not count as DLCs, and the count stays at 20.
    for (std::size_t i = 0; i < folder_stamp_entries + 2000; ++i)
        write_file(at("note " + std::to_string(i) + ".txt"), "");
    // A package the folder lists after the first folder_stamp_entries entries, as the system enumerates them.
    fs::path late;
    std::size_t index = 0;
    // The order of a directory_iterator is unspecified, so the test looks up a package that really
    // comes late instead of relying on names. index++ stands first in the condition and so counts
    // each entry, whatever its extension, and late ends up as the last match.
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path / "dlc")) {
        if (index++ >= folder_stamp_entries && entry.path().extension() == ".nsp") late = entry.path();
    }
    // Without a package beyond the limit the test would prove nothing, so it stops here instead of
    // passing.
    ASSERT_FALSE(late.empty()) << "no package listed late enough";
    ChoiceEvaluation evaluation;
    ASSERT_TRUE(evaluate_choices(evaluation, choices()));
    ASSERT_EQ(evaluation.dlcs.dlc_count, 20);
    // Only this one file gets new content and a new time, with no name added or removed. As a
    // Japanese DLC it no longer counts, which takes 20 down to 19. A look that compared only the
    // first entries would report no change.
    rewrite(late, jp_dlc, std::nullopt);
    EXPECT_EQ(count_after_look(evaluation), 19) << utf8(late);
}

} // namespace
