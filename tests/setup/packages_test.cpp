// Identification of packages and keys files, and the listing of a folder's packages.
#include "setup/game_files/packages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game_files.hpp"
#include "test_files.hpp"

namespace fs = std::filesystem;
using namespace fixtures;

namespace {

// Checks package identification from the bare title id up to whole folders. Most tests build a
// small file in memory, change one property, write it into the fixture's temporary folder and
// compare the verdict with a table of cases. A title id comes from a ticket entry's name in the
// package header or, failing that, from brackets in the file name, and is then classified. Further
// tests cover what else is read along the way: the size the entry table implies, the ticket's key
// generation, and the names in a keys file.
PackageVerdict base_of(uint64_t id)
{
    return {PackageKind::BaseGame, id};
}

TEST(ClassifyTitleId, MapsEveryIdOfBothReleases)
{
    // An update is the base id plus 0x800, and the DLC range runs from plus 0x1000 to plus 0x1FFF,
    // so plus 0x2000 is the first id beyond it. Ids between these points, such as plus 1 or plus
    // 0x801, belong to no package of the game. The verdict for an update or DLC carries the base
    // id, not its own.
    const struct {
        uint64_t id;
        PackageVerdict verdict;
    } cases[] = {
        {0, {PackageKind::Unreadable, 0}},
        {us_base, base_of(us_base)},
        {jp_base, base_of(jp_base)},
        {us_update, {PackageKind::UpdatePackage, us_base}},
        {jp_update, {PackageKind::UpdatePackage, jp_base}},
        {us_base + 0x1000, {PackageKind::DlcPackage, us_base}},
        {us_base + 0x1FFF, {PackageKind::DlcPackage, us_base}},
        {us_base + 0x2000, {PackageKind::OtherTitle, 0}},
        {jp_base + 0x1ABC, {PackageKind::DlcPackage, jp_base}},
        {us_base + 0x801, {PackageKind::OtherTitle, 0}},
        {us_base + 1, {PackageKind::OtherTitle, 0}},
        {other_game, {PackageKind::OtherTitle, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_title_id(c.id), c.verdict) << hex_id(c.id);
}

// GoogleTest makes a new fixture for each test, so files do not carry over between tests, but the
// loops inside a test overwrite or add to the same folder. Names go through from_utf8 and back
// through utf8 because a path's native narrow encoding need not be UTF-8.
class PackageFiles : public ::testing::Test {
protected:
    fs::path file(const std::string& name) { return temp.path / from_utf8(name); }
    PackageVerdict identify(const fs::path& path) { return identify_package(utf8(path)); }
    TempFolder temp;
};

TEST_F(PackageFiles, TicketNameGivesTheTitleWhateverTheFileIsCalled)
{
    // A ticket name is 36 characters: 16 hex digits of title id, 16 more digits, then ".tik". Here
    // the id part is 0100a7c2095d8800, the US update, in lower case.
    const std::string lower_ticket = "0100a7c2095d88000000000000000000.tik";
    const struct {
        const char* name;
        std::string bytes;
        PackageVerdict verdict;
    } cases[] = {
        {"anything.nsp", package_bytes(us_base), base_of(us_base)},
        {"update.nsp", package_bytes(jp_update), {PackageKind::UpdatePackage, jp_base}},
        {"dlc.nsp", package_bytes(us_base + 0x1FFF), {PackageKind::DlcPackage, us_base}},
        {"lower-case digits.nsp", pfs0_bytes({{lower_ticket}}), {PackageKind::UpdatePackage, us_base}},
        // The ticket of another game wins over an id of ours in the name.
        {"[0100A7C2095D8000].nsp", package_bytes(other_game), {PackageKind::OtherTitle, 0}},
        // Capital extension: no ticket, and no id in the name either.
        {"capital.nsp", pfs0_bytes({{hex_id(us_base) + "0000000000000000.TIK"}}), {PackageKind::Unreadable, 0}},
        // A name of 35 or 37 characters is no ticket.
        {"short.nsp", pfs0_bytes({{hex_id(us_base) + "000000000000000.tik"}}), {PackageKind::Unreadable, 0}},
        {"long.nsp", pfs0_bytes({{hex_id(us_base) + "00000000000000000.tik"}}), {PackageKind::Unreadable, 0}},
        {"not hex.nsp", pfs0_bytes({{"0100A7C2095D800G0000000000000000.tik"}}), {PackageKind::Unreadable, 0}},
        // The first entry with a ticket decides; entries before it that are no ticket are passed over.
        {"two tickets.nsp", pfs0_bytes({{"x.nca"}, {ticket_name(jp_base)}, {ticket_name(us_base)}}), base_of(jp_base)},
        // A name offset outside the table is skipped.
        {"bad offset.nsp", pfs0_bytes({{ticket_name(us_update), 100000}, {ticket_name(us_base)}}), base_of(us_base)},
        // The last name may end at the table's end instead of a zero byte.
        {"unterminated.nsp", pfs0_bytes({{"a.nca"}, {ticket_name(us_base)}}, false), base_of(us_base)},
        {"unterminated short.nsp", pfs0_bytes({{"a.nca"}, {ticket_name(us_base).substr(0, 30)}}, false),
         {PackageKind::Unreadable, 0}},
    };
    for (const auto& c : cases) {
        write_file(file(c.name), c.bytes);
        EXPECT_EQ(identify(file(c.name)), c.verdict) << c.name;
    }
}

TEST_F(PackageFiles, MalformedHeadersFallBackToTheFileName)
{
    const std::string valid = package_bytes(us_base);
    std::string wrong_magic = valid;
    // Byte 3 is the last character of the magic, so "PFS0" becomes "PFS1".
    wrong_magic[3] = '1';
    std::string huge_count = valid;
    // The entry count is little-endian from byte 4, so the bytes 00 04 give 0x0400. The tables
    // themselves stay as they were; only the claimed count grows.
    huge_count[4] = '\x00', huge_count[5] = '\x04'; // 1024 entries
    std::string huge_names = valid;
    // The name table's size is little-endian from byte 8, so 00 00 01 gives 0x010000.
    huge_names[8] = '\x00', huge_names[9] = '\x00', huge_names[10] = '\x01'; // 65536 bytes of names
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", valid.substr(0, 10)},
        {"tables cut short", valid.substr(0, valid.size() - 5)},
        {"wrong magic", wrong_magic},
        {"1024 entries", huge_count},
        {"65536 bytes of names", huge_names},
        {"garbage", std::string(5000, '\xFF')},
    };
    for (const auto& c : cases) {
        // Each broken file is written under two names. Without an id in the name nothing is left
        // to go by and the verdict is Unreadable; with the bracketed id, the same bytes yield the
        // Japanese update.
        const fs::path plain = file(std::string(c.what) + ".nsp");
        write_file(plain, c.bytes);
        EXPECT_EQ(identify(plain), (PackageVerdict{PackageKind::Unreadable, 0})) << c.what;
        const fs::path named = file(std::string(c.what) + " [0100B3D40C71E800].nsp");
        write_file(named, c.bytes);
        EXPECT_EQ(identify(named), (PackageVerdict{PackageKind::UpdatePackage, jp_base})) << c.what;
    }
}

TEST_F(PackageFiles, EntryAndNameTableLimits)
{
    // The ticket is the last entry, so it is found only if the reader goes through all the entries
    // before it. With 1024 entries the names take 1023 * 2 + 37 = 2083 bytes, far below the name
    // table's limit, so the entry count alone causes the refusal.
    const auto with_entries = [](std::size_t count) {
        std::vector<Pfs0Entry> entries(count - 1, Pfs0Entry{"x"});
        entries.push_back({ticket_name(us_base)});
        return pfs0_bytes(entries);
    };
    write_file(file("1023.nsp"), with_entries(1023));
    EXPECT_EQ(identify(file("1023.nsp")), base_of(us_base));
    write_file(file("1024.nsp"), with_entries(1024));
    EXPECT_EQ(identify(file("1024.nsp")).kind, PackageKind::Unreadable);

    // The name table may be 65535 bytes, not one more.
    const std::string ticket = ticket_name(us_base);
    for (const std::size_t table_size : {std::size_t{65535}, std::size_t{65536}}) {
        // The ticket name has 36 characters, so for 65535 the padding is 65497 long: 65497 + 1 +
        // 36 + 1 = 65535. The ticket again comes last, at the very end of the table.
        const std::string padding(table_size - ticket.size() - 2, 'p'); // padding, zero, ticket, zero
        write_file(file("names.nsp"), pfs0_bytes({{padding}, {ticket}}));
        EXPECT_EQ(identify(file("names.nsp")).kind,
                  table_size < 65536 ? PackageKind::BaseGame : PackageKind::Unreadable)
            << table_size;
    }
}

TEST(TitleIdFromName, OnlySixteenDigitsInBracketsInTheFileName)
{
    // An id of 0 means that none was found. Brackets that do not hold exactly 16 hex digits are
    // passed over and the search goes on, which is how the second pair is reached in two of the
    // cases.
    const struct {
        const char* path;
        uint64_t id;
    } cases[] = {
        {"Game [0100B3D40C71E800][v65536].nsp", jp_update},
        {"[0100b3d40c71e800].nsp", jp_update},
        {"[0100B3D40C71E80].nsp", 0},    // 15 digits
        {"[0100B3D40C71E8000].nsp", 0},  // 17 digits
        {"[x] [0100A7C2095D8000].nsp", us_base},
        {"[0100A7C2095D800Z] [0100A7C2095D8800].nsp", us_update},
        {"[0100A7C2095D8000]/game.nsp", 0}, // a folder's name does not count
        {"[0100A7C2095D8000", 0},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(read_title_id_from_name(c.path), c.id) << c.path;
}

TEST_F(PackageFiles, WhatIsNotARegularFileIsNoFile)
{
    // The folder has the package extension, so the name alone must not be enough to treat it as a
    // package.
    fs::create_directory(file("folder.nsp"));
    EXPECT_EQ(identify_package(""), PackageVerdict{});
    EXPECT_EQ(identify(file("missing.nsp")), PackageVerdict{});
    EXPECT_EQ(identify(file("folder.nsp")), PackageVerdict{});
    EXPECT_FALSE(is_prod_keys(utf8(file("folder.nsp"))));
    EXPECT_FALSE(is_prod_keys(""));
}

TEST_F(PackageFiles, NonAsciiPaths)
{
    const fs::path folder = file("Jogos ñ 日本語 🎮");
    write_package(folder / from_utf8("Coroa é 王冠.nsp"), us_base);
    write_keys(folder / "prod.keys");
    EXPECT_EQ(identify(folder / from_utf8("Coroa é 王冠.nsp")), base_of(us_base));
    EXPECT_TRUE(is_prod_keys(utf8(folder / "prod.keys")));
    const std::vector<std::string> listed = list_packages(utf8(folder), true);
    ASSERT_EQ(listed.size(), 1u);
    // Compared as paths and not as strings, so the result does not depend on which separator the
    // listing puts between folder and name.
    EXPECT_EQ(from_utf8(listed[0]), folder / from_utf8("Coroa é 王冠.nsp"));
}

// The entry name anywhere in the file: a file with many other entries before it is still prod.keys. A file larger
// than any keys file is none, unread.
TEST_F(PackageFiles, KeysFileNeedsTheEntryNameAnywhereInAFileOfKeysSize)
{
    const std::size_t mib = std::size_t{1} << 20;
    const struct {
        const char* what;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"at the start", keys_bytes(0), true},
        {"capital letters", keys_bytes(0, "HEADER_KEY"), true},
        {"mixed case", keys_bytes(100, "Header_Key"), true},
        {"after byte 4096", keys_bytes(5000), true},
        {"after 1.5 MiB", keys_bytes(mib + mib / 2), true},
        {"at the end of the largest keys file", keys_bytes(keys_file_limit - keys_bytes(0, "header_key", 0).size(),
                                                           "header_key", 0), true},
        {"in a file larger than a keys file", keys_bytes(keys_file_limit), false},
        {"other entries only", keys_bytes(0, "title_key"), false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        write_file(file("prod.keys"), c.bytes);
        EXPECT_EQ(is_prod_keys(utf8(file("prod.keys"))), c.accepted) << c.what << ", " << c.bytes.size() << " bytes";
    }
    EXPECT_FALSE(is_prod_keys(utf8(file("missing.keys"))));
}

TEST_F(PackageFiles, ListingSearchesOneLevelOfSubfoldersInEnumerationOrder)
{
    // These files each test one rule: B.NSP that the extension's case is ignored, "nsp" that a
    // bare name is no extension, and sub/deeper/d.nsp that the search stops after one level of
    // subfolders.
    write_package(file("a.nsp"), us_base);
    write_package(file("B.NSP"), us_update);
    write_file(file("notes.txt"), "x");
    write_file(file("nsp"), "x");
    write_package(file("sub/c.nsp"), us_dlc);
    write_package(file("sub/deeper/d.nsp"), us_dlc);
    fs::create_directories(file("empty.nsp")); // a folder with the extension: searched, not kept

    std::vector<std::string> expected_top;
    std::vector<std::string> expected_all;
    // The enumeration order is up to the file system, so the expected lists are built by walking
    // the same folder instead of being written out. The folder must not change between this walk
    // and the calls below.
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.path)) {
        // A subfolder's packages are expected at the place where the subfolder itself is
        // enumerated, not after all the files of the top folder.
        if (entry.path().filename() == "sub") expected_all.push_back(utf8(file("sub/c.nsp")));
        const std::string name = entry.path().filename().string();
        if (name == "a.nsp" || name == "B.NSP") {
            expected_top.push_back(utf8(entry.path()));
            expected_all.push_back(utf8(entry.path()));
        }
    }
    // Evens out differences in how paths are spelled, such as separators, without touching their
    // order.
    const auto normal = [](std::vector<std::string> paths) {
        for (std::string& p : paths) p = utf8(from_utf8(p).lexically_normal());
        return paths;
    };
    EXPECT_EQ(normal(list_packages(utf8(temp.path), true)), normal(expected_top));
    EXPECT_EQ(normal(list_packages(utf8(temp.path), false)), normal(expected_all));
    // A missing folder, a file given as a folder and an empty path all give an empty list, not an
    // exception.
    EXPECT_TRUE(list_packages(utf8(file("missing")), false).empty());
    EXPECT_TRUE(list_packages(utf8(file("a.nsp")), false).empty());
    EXPECT_TRUE(list_packages("", false).empty());
}

// The entry table names where the data ends; a file shorter than that was copied or dumped only in part. Only the
// header and the file's size are looked at.
TEST_F(PackageFiles, AFileShorterThanItsEntryTableIsIncomplete)
{
    // package_bytes gives the header with its tables but no data, so its length is also the offset
    // where the data area starts.
    const uint64_t header = package_bytes(us_base).size();
    const uint64_t whole = header + package_data_size;
    const struct {
        const char* what;
        uint64_t size; // the file cut to this many bytes
        bool incomplete;
    } cases[] = {
        {"whole", whole, false},
        {"longer than its data", whole + 100, false},
        {"one byte short", whole - 1, true},
        {"half", whole / 2, true},
        {"no data area at all", header, true},
        {"cut inside its tables", header - 10, true},
    };
    for (const auto& c : cases) {
        write_package(file("cut.nsp"), us_base);
        // Resizing can grow the file as well as cut it, which is how the "longer than its data"
        // case gets its 100 extra bytes.
        fs::resize_file(file("cut.nsp"), c.size);
        PackageFacts facts;
        const PackageVerdict verdict = identify_package(utf8(file("cut.nsp")), &facts);
        EXPECT_EQ(package_incomplete(facts), c.incomplete) << c.what;
        EXPECT_EQ(facts.file_size, c.size) << c.what;
        // If the tables were cut, the end of the data is unknown, but the fixed header still tells
        // how long the tables should be. In the last case, data_end is therefore header while the
        // file has header - 10 bytes, which is enough to call it incomplete.
        EXPECT_EQ(facts.data_end, c.size >= header ? whole : header) << c.what << ": unread tables end at least there";
        if (c.size >= header) {
            EXPECT_EQ(verdict, base_of(us_base)) << c.what << ": still identified";
        }
    }
    // An entry whose offset and size overflow is never complete.
    std::string bytes = package_bytes(us_base);
    // The first entry follows the 16-byte header and starts with an 8-byte offset and an 8-byte
    // size.
    for (int i = 0; i < 16; ++i) bytes[16 + i] = '\xFF'; // the first entry's offset and size
    write_file(file("absurd.nsp"), bytes + std::string(package_data_size, '\0'));
    PackageFacts facts;
    identify_package(utf8(file("absurd.nsp")), &facts);
    EXPECT_TRUE(package_incomplete(facts));
    // The sum has to stop at the maximum. Wrapping around, header + (2^64 - 1) + (2^64 - 1) would
    // come to header - 2, less than the file's size, and the package would pass as complete.
    EXPECT_EQ(facts.data_end, UINT64_MAX);
}

// The key generation sits at one place of the ticket data, which starts after a signature of a size its type gives.
TEST_F(PackageFiles, TheTicketsKeyGenerationForEverySignatureType)
{
    for (const uint32_t type : {0x010000u, 0x010001u, 0x010002u, 0x010003u, 0x010004u, 0x010005u, 0x010006u}) {
        const std::string ticket = ticket_bytes({type, 0x0C});
        EXPECT_EQ(ticket_key_generation(reinterpret_cast<const unsigned char*>(ticket.data()), ticket.size()), 0x0C)
            << std::hex << type;
        write_package(file("package.nsp"), us_update, 0, {type, 0x0C});
        PackageFacts facts;
        identify_package(utf8(file("package.nsp")), &facts, TicketRead::Read);
        EXPECT_EQ(facts.key_generation, 0x0C) << std::hex << type;
        // The same facts object still holds 0x0C from the call before, so -1 here also shows that
        // a call without TicketRead::Read resets the field and does not leave an old value
        // standing.
        identify_package(utf8(file("package.nsp")), &facts);
        EXPECT_EQ(facts.key_generation, -1) << "the header alone";
    }
    const std::string unknown = ticket_bytes({0x020004, 0x0C});
    EXPECT_EQ(ticket_key_generation(reinterpret_cast<const unsigned char*>(unknown.data()), unknown.size()), -1);
    const std::string rsa = ticket_bytes({0x010004, 0x0C});
    // For type 0x010004 the ticket data starts at 0x140 and the generation is at 0x145 within it,
    // so the byte's index is 0x285. A length of 0x285 ends just before it, which makes this the
    // longest ticket that must still give -1.
    EXPECT_EQ(ticket_key_generation(reinterpret_cast<const unsigned char*>(rsa.data()), 0x140 + 0x145), -1)
        << "cut before the byte";

    // No ticket, or a ticket beyond the end of a cut file: no generation.
    write_package(file("no ticket.nsp"), 0);
    write_package(file("cut ticket.nsp"), us_update);
    fs::resize_file(file("cut ticket.nsp"), package_bytes(us_update).size() + 0x1000);
    for (const char* name : {"no ticket.nsp", "cut ticket.nsp"}) {
        PackageFacts facts;
        identify_package(utf8(file(name)), &facts, TicketRead::Read);
        EXPECT_EQ(facts.key_generation, -1) << name;
    }
}

TEST(MasterKeys, GenerationsZeroAndOneShareTheFirstKey)
{
    // From generation 1 on, the index is the generation minus one, for example 0x0B gives 0x0A.
    // Generation 0 stays at 0, since subtracting there would give a negative index.
    const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 1}, {0x0B, 0x0A}, {0x20, 0x1F}};
    for (const auto& [generation, index] : cases) EXPECT_EQ(master_key_index(generation), index) << generation;
}

TEST_F(PackageFiles, MasterKeyNamesAreTakenFromEntryNamesOnly)
{
    // Eleven keys have the indexes 0 to 0x0A. The index in an entry name is hexadecimal, so the
    // last is 0x0A and 0x0B is the first one absent.
    write_keys(file("prod.keys"), 0, 11);
    const MasterKeyNames names = master_key_names(utf8(file("prod.keys")));
    EXPECT_EQ(names.count(), 11u);
    EXPECT_TRUE(names.test(0x0A));
    EXPECT_FALSE(names.test(0x0B));

    write_file(file("odd.keys"), "  MASTER_KEY_1F\t= 00\r\n"   // any case, blanks around the name
                                 "master_key_20 = master_key_21\n" // a value is never read as a name
                                 "master_key_2 = 00\n"             // one digit is no index
                                 "xmaster_key_22 = 00\n"
                                 "master_key_zz = 00\n"
                                 "master_key_23");                 // the last line needs no line feed
    const MasterKeyNames odd = master_key_names(utf8(file("odd.keys")));
    EXPECT_TRUE(odd.test(0x1F));
    EXPECT_TRUE(odd.test(0x20));
    EXPECT_TRUE(odd.test(0x23));
    // The count covers the lines that must be ignored: 0x21 from the value, the single digit, the
    // prefixed name and the non-hex index would each raise it above 3 if accepted.
    EXPECT_EQ(odd.count(), 3u);
    EXPECT_EQ(master_key_names(utf8(file("missing.keys"))).count(), 0u);

    write_keys(file("long.keys"), (std::size_t{3} << 20) / 2, 11); // the keys after 1.5 MiB of other entries
    EXPECT_EQ(master_key_names(utf8(file("long.keys"))).count(), 11u);
}

} // namespace

namespace {

// Dumps in the forms the build does not take are named by their header, else by their extension; what they hold comes
// from a ticket's name when one is there, else from a bracketed id in the file name. Nothing is decrypted.
TEST_F(PackageFiles, CartridgeImagesAndCompressedPackagesAreNamed)
{
    const std::string ticket_of_update = ticket_name(us_update);
    std::vector<std::string> secure_with_ticket = cartridge_names(false);
    secure_with_ticket.push_back(ticket_of_update);
    std::string damaged_nsz = nsz_bytes(us_update);
    damaged_nsz[0] = 'X'; // no PFS0 magic
    std::string root_past_the_end = xci_bytes(cartridge_names(false));
    root_past_the_end[0x131] = '\x7F';
    const struct {
        const char* name;
        std::string bytes;
        PackageForm form;
        PackageVerdict verdict;
    } cases[] = {
        {"game.xci", xci_bytes(cartridge_names(false)), PackageForm::CartridgeImage, {PackageKind::Unreadable, 0}},
        {"Game [0100A7C2095D8000].xci", xci_bytes(cartridge_names(false)), PackageForm::CartridgeImage,
         base_of(us_base)},
        {"with ticket.xci", xci_bytes(secure_with_ticket), PackageForm::CartridgeImage,
         {PackageKind::UpdatePackage, us_base}},
        {"game.xcz", xci_bytes(cartridge_names(true)), PackageForm::CompressedCartridge,
         {PackageKind::Unreadable, 0}},
        {"renamed.nsp", xci_bytes(cartridge_names(false)), PackageForm::CartridgeImage, {PackageKind::Unreadable, 0}},
        {"cut before its header.xci", xci_bytes(cartridge_names(false)).substr(0, 0x104), PackageForm::CartridgeImage,
         {PackageKind::Unreadable, 0}},
        {"empty [0100B3D40C71E000].xcz", "", PackageForm::CompressedCartridge, base_of(jp_base)},
        {"root table past the end.xci", root_past_the_end, PackageForm::CartridgeImage, {PackageKind::Unreadable, 0}},
        {"update.nsz", nsz_bytes(us_update), PackageForm::CompressedPackage, {PackageKind::UpdatePackage, us_base}},
        {"dlc.nsp", nsz_bytes(us_dlc), PackageForm::CompressedPackage, {PackageKind::DlcPackage, us_base}},
        {"damaged [0100A7C2095D8800].nsz", damaged_nsz, PackageForm::CompressedPackage,
         {PackageKind::UpdatePackage, us_base}},
        {"plain.nsp", package_bytes(us_base), PackageForm::Package, base_of(us_base)},
        {"not a dump.nsp", "hello", PackageForm::Package, {PackageKind::Unreadable, 0}},
    };
    for (const auto& c : cases) {
        write_file(file(c.name), c.bytes);
        PackageFacts facts;
        EXPECT_EQ(identify_package(utf8(file(c.name)), &facts, TicketRead::Read), c.verdict) << c.name;
        EXPECT_EQ(facts.form, c.form) << c.name;
        EXPECT_EQ(other_form(facts), c.form != PackageForm::Package) << c.name;
        fs::remove(file(c.name));
    }
}

// A folder named like a package that holds parts 00, 01, ... is the package they make: identified from part 00's
// header, as large as its parts in a row, incomplete when a last part is short or missing, and a gap names the part.
TEST_F(PackageFiles, SplitPackagesAreReadAcrossTheirParts)
{
    const std::string whole = whole_package_bytes(us_base, 0x10000);
    const std::size_t tenth = (whole.size() + 9) / 10;
    const struct {
        const char* what;
        std::size_t part_size;
        std::vector<int> removed; // parts taken away after writing
        int32_t parts;
        int32_t missing;
        bool incomplete;
    } cases[] = {
        {"two parts", whole.size() / 2 + 1, {}, 2, -1, false},
        {"parts 00 to 09", tenth, {}, 10, -1, false},
        {"parts 00 to 1F", (whole.size() + 31) / 32, {}, 32, -1, false},
        {"200 parts", (whole.size() + 199) / 200, {}, 200, -1, false},
        {"the last part missing", tenth, {9}, 9, -1, true},
        {"a gap: 00, 02", whole.size() / 3 + 1, {1}, 1, 1, true},
        {"part 00 alone of three", whole.size() / 3 + 1, {1, 2}, 1, -1, true},
    };
    for (const auto& c : cases) {
        fs::remove_all(file("Base Game.nsp"));
        const std::vector<fs::path> parts = write_split_parts(file("Base Game.nsp"), whole, c.part_size);
        for (int number : c.removed) fs::remove(parts[static_cast<std::size_t>(number)]);
        PackageFacts facts;
        EXPECT_EQ(identify_package(utf8(file("Base Game.nsp")), &facts, TicketRead::Read), base_of(us_base)) << c.what;
        EXPECT_EQ(facts.form, PackageForm::SplitPackage) << c.what;
        EXPECT_EQ(facts.parts, c.parts) << c.what;
        EXPECT_EQ(facts.missing_part, c.missing) << c.what;
        EXPECT_EQ(package_incomplete(facts), c.incomplete) << c.what;
        EXPECT_EQ(facts.key_generation, 0x0B) << c.what << ": the ticket, wherever it lies";
        EXPECT_EQ(facts.data_end, whole.size()) << c.what;
    }

    // A short last part and an empty middle one: the data falls short of what the tables name.
    fs::remove_all(file("Base Game.nsp"));
    std::vector<fs::path> parts = write_split_parts(file("Base Game.nsp"), whole, whole.size() / 3 + 1);
    fs::resize_file(parts[2], 10);
    PackageFacts facts;
    identify_package(utf8(file("Base Game.nsp")), &facts);
    EXPECT_TRUE(package_incomplete(facts));
    EXPECT_EQ(facts.file_size, 2 * (whole.size() / 3 + 1) + 10);
    fs::resize_file(parts[1], 0);
    identify_package(utf8(file("Base Game.nsp")), &facts);
    EXPECT_TRUE(package_incomplete(facts));
    EXPECT_EQ(facts.missing_part, -1) << "an empty part is there, only short";
}

TEST_F(PackageFiles, OnlyAFolderNamedLikeAPackageWithPartZeroIsSplit)
{
    const std::string whole = whole_package_bytes(us_update);
    write_split_parts(file("Update.NSP"), whole, whole.size() / 2 + 1);
    write_file(file("Update.NSP/desktop.ini"), "[.ShellClassInfo]"); // what else a card's folder holds
    write_split_parts(file("no parts.nsp/sub"), whole, whole.size());
    write_package(file("x.nsp/x.nsp"), us_dlc); // a folder holding a whole package
    write_split_parts(file("not a package"), whole, whole.size() / 2 + 1);
    write_split_parts(file("lower.nsp"), whole, whole.size() / 12 + 1);
    fs::rename(file("lower.nsp/0A"), file("lower.nsp/0a"));
    fs::rename(file("lower.nsp/0B"), file("lower.nsp/0b"));

    PackageFacts facts;
    EXPECT_EQ(identify_package(utf8(file("Update.NSP")), &facts),
              (PackageVerdict{PackageKind::UpdatePackage, us_base}));
    EXPECT_EQ(facts.parts, 2);
    EXPECT_EQ(identify_package(utf8(file("lower.nsp")), &facts), (PackageVerdict{PackageKind::UpdatePackage, us_base}));
    EXPECT_EQ(facts.parts, 12) << "hex digits in either case";
    for (const char* folder : {"no parts.nsp", "x.nsp", "not a package"})
        EXPECT_EQ(identify_package(utf8(file(folder))).kind, PackageKind::NoFile) << folder;

    // Listed as packages, never looked into; the folder holding a whole package is searched as any folder.
    std::vector<std::string> listed = list_packages(utf8(temp.path), false);
    for (std::string& path : listed) path = utf8(from_utf8(path).lexically_relative(temp.path));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Update.NSP", "lower.nsp", utf8(fs::path("x.nsp") / "x.nsp")}));
}

TEST_F(PackageFiles, OtherFormsAreListedOnlyWhenAskedFor)
{
    write_file(file("game.xci"), xci_bytes(cartridge_names(false)));
    write_file(file("sub/update.nsz"), nsz_bytes(us_update));
    write_file(file("sub/dlc.XCZ"), xci_bytes(cartridge_names(true)));
    write_package(file("base.nsp"), us_base);
    EXPECT_EQ(list_packages(utf8(temp.path), false).size(), 1u);
    EXPECT_EQ(list_packages(utf8(temp.path), false, DumpNames::AnyForm).size(), 4u);
}

} // namespace
