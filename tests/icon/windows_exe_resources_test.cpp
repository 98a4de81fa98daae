// The icon inside the Windows executable, read from the windows preset's build folder: one icon group with id 1
// whose seven entries name RT_ICON resources holding exactly the images of the icon file that build drew.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "icon_readers.hpp"

#ifndef CFT_WINDOWS_BUILD_DIR
#error "CFT_WINDOWS_BUILD_DIR must name the windows preset's build folder"
#endif

namespace {

// Compared index by index with the icon group, so the order is part of what is tested.
constexpr int expected_sizes[] = {16, 24, 32, 48, 64, 128, 256};

const std::string build_dir = CFT_WINDOWS_BUILD_DIR;
// Must stay below `build_dir`: both are initialised at start-up in the order they are written, and
// this one reads the other.
const std::string exe_path = build_dir + "/CFT Recomp Setup.exe";

// Loads the executable's resources anew for each test, as GoogleTest builds a fresh fixture every
// time. A skip or fatal failure in `SetUp` keeps the test body from running, so the bodies can
// rely on a complete resource list.
class WindowsExe : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(exe_path)) {
            // A Linux-only build has no Windows tree: nothing to check (the test command builds it first).
            GTEST_SKIP() << exe_path << " is missing: build the windows preset first "
                         << "(cmake --preset windows && cmake --build --preset windows --target cft_recomp_setup)";
        }
        Bytes exe;
        ASSERT_TRUE(read_file(exe_path, exe)) << "cannot read " << exe_path;
        std::string error;
        ASSERT_TRUE(read_pe_resources(exe, resources, error)) << exe_path << ": " << error;
    }

    // The pointers lead into `resources` and stay valid while that vector is unchanged; only
    // `SetUp` fills it.
    std::vector<const PeResource*> of_type(std::uint32_t type) const
    {
        std::vector<const PeResource*> found;
        for (const PeResource& r : resources) {
            if (r.type == type) found.push_back(&r);
        }
        return found;
    }

    const PeResource* icon(std::uint16_t id) const
    {
        for (const PeResource* r : of_type(resource_type_icon)) {
            // A named resource keeps the default id 0, so without the name test it could be taken
            // for icon 0. The returned pointer refers to the fixture's vector, not to the
            // temporary list being looped over.
            if (r->name.empty() && r->id == id) return r;
        }
        return nullptr;
    }

    std::vector<GroupIconEntry> group_entries() const
    {
        std::vector<GroupIconEntry> entries;
        const std::vector<const PeResource*> groups = of_type(resource_type_group_icon);
        // Anything but a single group is reported and gives an empty list, which the callers' size
        // assertions then turn into a stop.
        if (groups.size() != 1) {
            ADD_FAILURE() << groups.size() << " icon groups instead of one";
            return entries;
        }
        std::string error;
        EXPECT_TRUE(parse_group_icon(groups.front()->data, entries, error)) << error;
        return entries;
    }

    std::vector<PeResource> resources;
};

TEST_F(WindowsExe, HasOneIconGroupWithIdOne)
{
    const std::vector<const PeResource*> groups = of_type(resource_type_group_icon);
    // Fatal, because `front()` on an empty list is undefined.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups.front()->name, "") << "the group is named instead of numbered";
    EXPECT_EQ(groups.front()->id, 1u);
}

TEST_F(WindowsExe, IconGroupListsTheSevenSizesAsRgbaPngs)
{
    const std::vector<GroupIconEntry> entries = group_entries();
    ASSERT_EQ(entries.size(), std::size(expected_sizes));
    std::set<std::uint16_t> ids;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const GroupIconEntry& entry = entries[i];
        SCOPED_TRACE("entry " + std::to_string(i) + ", " + std::to_string(expected_sizes[i]) + " px");
        EXPECT_EQ(entry.width, expected_sizes[i]);
        EXPECT_EQ(entry.height, expected_sizes[i]);
        EXPECT_EQ(entry.planes, 1);
        EXPECT_EQ(entry.bit_count, 32);
        // `insert` reports false for an id already in the set, so two sizes sharing one image are
        // caught.
        EXPECT_TRUE(ids.insert(entry.icon_id).second) << "icon id " << entry.icon_id << " used twice";

        const PeResource* image = icon(entry.icon_id);
        ASSERT_NE(image, nullptr) << "no RT_ICON resource " << entry.icon_id;
        // The group repeats each image's length, and it has to agree with the resource actually
        // stored.
        EXPECT_EQ(entry.bytes, image->data.size());
        const PngHeader header = png_header(image->data);
        ASSERT_TRUE(header.valid) << "the image is not a PNG";
        EXPECT_EQ(header.width, static_cast<std::uint32_t>(expected_sizes[i]));
        EXPECT_EQ(header.height, static_cast<std::uint32_t>(expected_sizes[i]));
        EXPECT_EQ(header.bit_depth, 8);
        EXPECT_EQ(header.colour_type, 6);
    }
    // With the ids distinct and each one found above, equal counts leave no icon resource that the
    // group does not name.
    EXPECT_EQ(of_type(resource_type_icon).size(), entries.size()) << "icon images outside the group";
}

// Guards against a stale or foreign icon: the resources hold the very images that build's icon maker wrote.
TEST_F(WindowsExe, IconImagesAreTheDrawnIconFile)
{
    const std::string ico_path = build_dir + "/assets/app.ico";
    Bytes ico;
    ASSERT_TRUE(read_file(ico_path, ico)) << "cannot read " << ico_path;
    std::vector<IcoEntry> drawn;
    std::string error;
    ASSERT_TRUE(parse_ico(ico, drawn, error)) << error;

    const std::vector<GroupIconEntry> entries = group_entries();
    // The images are paired by position, so the group must keep the order of the .ico directory;
    // equal sizes also keep `drawn[i]` in range.
    ASSERT_EQ(entries.size(), drawn.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(std::to_string(drawn[i].width) + " px");
        const PeResource* image = icon(entries[i].icon_id);
        ASSERT_NE(image, nullptr);
        // An exact byte comparison, so even the same picture encoded differently would fail.
        EXPECT_TRUE(image->data == drawn[i].image);
    }
}

// The icon joined the resources without displacing the manifest and the version information.
TEST_F(WindowsExe, KeepsManifestAndVersion)
{
    const std::vector<const PeResource*> manifests = of_type(resource_type_manifest);
    // Counts every language version, so a second manifest under another language would fail as
    // well.
    ASSERT_EQ(manifests.size(), 1u);
    EXPECT_EQ(manifests.front()->id, 1u);
    EXPECT_EQ(of_type(resource_type_version).size(), 1u);
}

} // namespace
