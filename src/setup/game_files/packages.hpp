#pragma once
// What a chosen file is: Nintendo Switch packages (.nsp, PFS0) identified by the title id in their ticket's name or,
// failing that, a bracketed id in the file name; prod.keys recognised by an entry name. Only a package's header, entry
// table and name table are read, never its data, and nothing needs keys. A split package (a folder of parts) is read
// as the one package its parts make; cartridge images and compressed packages are named for what they are.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/texts.hpp"

enum class PackageKind : int32_t {
    NoFile = 0,      // empty path, or no regular file there
    Unreadable = 1,  // a file, but no title id in it or in its name
    BaseGame = 2,
    UpdatePackage = 3, // any update version
    DlcPackage = 4,
    OtherTitle = 5, // a title id of another game
};

struct PackageVerdict {
    PackageKind kind = PackageKind::NoFile;
    uint64_t title_id = 0; // the release's base id for BaseGame, UpdatePackage and DlcPackage; else 0

    bool operator==(const PackageVerdict&) const = default;
};

// The form a dump comes in: only a whole package is what the build takes.
enum class PackageForm : int32_t {
    Package = 0,         // one .nsp file (or something unreadable: the verdict says)
    SplitPackage,        // a folder "X.nsp" of parts 00, 01, ...: joined, a package
    CartridgeImage,      // .xci: a "HEAD" header
    CompressedPackage,   // .nsz: a PFS0 whose contents end in ".ncz"
    CompressedCartridge, // .xcz: a cartridge image whose contents end in ".ncz"
};

// What a package's header says beyond its title: whether the file holds all the data its entry table names, and the
// key generation its ticket asks for.
struct PackageFacts {
    uint64_t file_size = 0;      // a split package: its parts' sum, up to the first one missing
    uint64_t data_end = 0;       // where the last entry's data ends; 0 when no entry table was read
    int32_t key_generation = -1; // the ticket's; -1 when no ticket could be read
    PackageForm form = PackageForm::Package;
    int32_t parts = 0;         // a split package: how many parts are there in a row from 00
    int32_t missing_part = -1; // a split package: the first number missing below a later part; -1: none

    bool operator==(const PackageFacts&) const = default;
};

// A dump in a form the build does not take as it is: its row says what to do with it instead of a verdict.
inline bool other_form(const PackageFacts& facts)
{
    return facts.form != PackageForm::Package;
}

// The file is shorter than its own entry table says: copied or dumped only in part.
inline bool package_incomplete(const PackageFacts& facts)
{
    return facts.data_end > facts.file_size;
}

struct GameRelease {
    uint64_t base_id;
    TextId name;
};

// In the order ids are matched.
inline constexpr GameRelease us_release{0x0100A7C2095D8000, TextId::release_us};
inline constexpr GameRelease japanese_release{0x0100B3D40C71E000, TextId::release_japanese};
inline constexpr GameRelease game_releases[] = {us_release, japanese_release};
inline constexpr uint64_t update_id_offset = 0x800;
inline constexpr uint64_t dlc_id_offset = 0x1000; // DLC ids: base + 0x1000 to base + 0x1FFF

// PFS0 limits beyond which a header is not believed.
inline constexpr uint32_t pfs0_header_size = 16;
inline constexpr uint32_t pfs0_entry_size = 24;
inline constexpr uint32_t pfs0_entry_limit = 1024;       // counts from here on are refused
inline constexpr uint32_t pfs0_name_table_limit = 65536; // sizes from here on are refused
// A prod.keys file is some KB; a file larger than this is none, and one up to it is read whole.
inline constexpr std::size_t keys_file_limit = std::size_t{4} << 20;

struct Pfs0Header {
    uint32_t entry_count = 0;
    uint32_t name_table_size = 0;
};

// The verdict for a title id read from a package or a name; 0 gives Unreadable.
PackageVerdict classify_title_id(uint64_t id);

// The header's counts when the 16 bytes are a PFS0 header within the limits.
std::optional<Pfs0Header> parse_pfs0_header(const unsigned char* bytes, std::size_t size);

// What the entry table followed by the name table (as read from the file) say: the first title id named by a ticket
// with that ticket's place in the data area, and where the data of the last entry ends in the file.
struct Pfs0Contents {
    uint64_t title_id = 0;       // 0 when the tables are short or no entry names a ticket
    uint64_t ticket_offset = 0;  // from the file's start
    uint64_t ticket_size = 0;
    uint64_t data_end = 0;       // from the file's start; at least the end of the tables
    bool compressed = false;     // an entry ends in ".ncz"
};
Pfs0Contents pfs0_contents(const Pfs0Header& header, const unsigned char* tables, std::size_t size);
uint64_t title_id_from_pfs0_tables(const Pfs0Header& header, const unsigned char* tables, std::size_t size);

// Every entry of the tables with its name and where its data lies in the file; empty when the tables are short.
struct Pfs0File {
    std::string name;
    uint64_t offset = 0; // from the file's start
    uint64_t size = 0;

    bool operator==(const Pfs0File&) const = default;
};
std::vector<Pfs0File> pfs0_files(const Pfs0Header& header, const unsigned char* tables, std::size_t size);

// The entries of the package at path; nullopt when it is no regular file or its header and tables cannot be read.
std::optional<std::vector<Pfs0File>> read_package_files(const std::string& path);
// The same from a stream at the package's start, left after the tables.
struct SDL_IOStream;
std::optional<std::vector<Pfs0File>> read_package_files_in(SDL_IOStream* file);

// The key generation a ticket asks for: a byte of the ticket data, which follows a signature whose size its type at
// the ticket's start gives. -1 for a type not known here or a ticket too short.
int32_t ticket_key_generation(const unsigned char* ticket, std::size_t size);
inline constexpr std::size_t ticket_read_limit = 0x240 + 0x146; // enough for the largest signature

// The master key a key generation needs: generations 0 and 1 both use master_key_00, each later one the next key.
int32_t master_key_index(int32_t key_generation);

// How much of a package is read for its facts: the header alone (its size and data end), or also the ticket's few
// hundred bytes for the key generation, which only the chosen packages need.
enum class TicketRead : int32_t { Skip, Read };

// The title id of the ticket the package's tables name (0: none), and what its header says. The path may be a file
// or a split package.
uint64_t read_package_header(const std::string& path, PackageFacts* facts = nullptr,
                             TicketRead ticket = TicketRead::Skip);

// A 16-digit id in square brackets in the file's own name (folder names do not count); 0 when there is none.
uint64_t read_title_id_from_name(const std::string& path);

// The title id a package names: its ticket's, else a bracketed one in its file name; 0 when neither.
uint64_t package_title_id(const std::string& path);

// What the package is; facts, when asked for, get what its header says beyond that.
PackageVerdict identify_package(const std::string& path, PackageFacts* facts = nullptr,
                                TicketRead ticket = TicketRead::Skip);

// A regular file of at most keys_file_limit bytes that names the entry "header_key" (any case) anywhere. No key value
// is kept, and what was read is wiped before it is released.
bool is_prod_keys(const std::string& path);

// The master keys a keys file names (master_key_00, master_key_01 ...), by index; only entry names are looked at, and
// what was read is wiped before it is released.
using MasterKeyNames = std::bitset<256>;
MasterKeyNames master_key_names(const std::string& path);

// Which dumps a listing names: the packages (.nsp files and split packages), or also the forms setup only names.
enum class DumpNames : int32_t { Packages, AnyForm };

// The .nsp files and split packages of folder in enumeration order, and, unless this_folder_only, those of its direct
// subfolders at the place where each subfolder is met (a split package is not looked into). With AnyForm, .xci, .nsz
// and .xcz files too. Links are followed; nothing that goes wrong escapes.
std::vector<std::string> list_packages(const std::string& folder, bool this_folder_only,
                                       DumpNames names = DumpNames::Packages);
