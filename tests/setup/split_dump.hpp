#pragma once
// Split dumps as a FAT32 card holds them, for the join's tests: a folder named like the package with parts 00, 01, ...
// of patterned bytes; a join run to its result; what is left beside the folder afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_files.hpp"
#include "setup/background/part_join.hpp"
#include "test_files.hpp"
#include "wait_until.hpp"

namespace fixtures {

struct SplitDump {
    std::filesystem::path folder;
    std::vector<std::string> parts; // in order
    std::vector<FileStamp> stamps;  // as made
    std::string whole;              // what the joined file holds
};

// The folder root/name with one part per size, named in two upper-case hex digits as the dumping tools name them.
inline SplitDump make_split_dump(const std::filesystem::path& root, const std::string& name,
                                 const std::vector<std::size_t>& sizes)
{
    SplitDump dump{root / from_utf8(name), {}, {}, {}};
    std::filesystem::create_directories(dump.folder);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        char part_name[20];
        std::snprintf(part_name, sizeof part_name, "%02zX", i);
        const std::string bytes = patterned_bytes(sizes[i], static_cast<unsigned>(i));
        write_file(dump.folder / part_name, bytes);
        dump.parts.push_back(utf8(dump.folder / part_name));
        dump.whole += bytes;
    }
    for (const std::string& part : dump.parts) dump.stamps.push_back(stamp_of(part).value_or(FileStamp{}));
    return dump;
}

inline std::string joined_name(const SplitDump& dump, int attempt)
{
    return joined_file_name(utf8(dump.folder), attempt);
}

// The join from begin to its result: at once, or when the worker has ended.
inline JoinResult join_to_end(PartJoin& join, const std::vector<std::string>& parts, const SplitDump& dump)
{
    if (std::optional<JoinResult> at_once = begin_part_join(join, parts, utf8(dump.folder), 0.0)) return *at_once;
    std::optional<JoinResult> result;
    EXPECT_TRUE(wait_until([&] { return (result = take_part_join(join)).has_value(); }, wait_limit,
                           "the join to end", std::chrono::milliseconds(1)));
    return result.value_or(JoinResult{JoinOutcome::Stopped});
}

inline JoinResult join_to_end(PartJoin& join, const SplitDump& dump)
{
    return join_to_end(join, dump.parts, dump);
}

// The names beside the dump's folder, sorted: what a join left there, and what the test put.
inline std::vector<std::string> names_beside(const SplitDump& dump)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dump.folder.parent_path()))
        if (entry.path() != dump.folder) names.push_back(utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

inline void expect_parts_untouched(const SplitDump& dump, const std::string& what)
{
    std::string read;
    for (std::size_t i = 0; i < dump.parts.size(); ++i) {
        EXPECT_EQ(stamp_of(dump.parts[i]), dump.stamps[i]) << what << ": part " << i;
        read += read_text(from_utf8(dump.parts[i]));
    }
    EXPECT_TRUE(read == dump.whole) << what << ": the parts' bytes changed";
}

} // namespace fixtures
