#include "setup/choices/place_checks.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/environment.hpp"
#include "platform/file_writer.hpp"
#include "platform/known_folders.hpp"
#include "platform/process.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/game_files/file_access.hpp"
#include "setup/game_files/file_names.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t gigabyte = uint64_t{1} << 30;
constexpr int probe_names_tried = 8;

// Lower-case with one kind of separator and none at the end, for comparing paths as Windows does.
std::string comparable(const std::string& path)
{
    std::string text = ascii_lowercase(path);
    for (char& c : text)
        if (c == '\\') c = '/';
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

double gigabytes(uint64_t bytes)
{
    return static_cast<double>(bytes) / static_cast<double>(gigabyte);
}

} // namespace

bool PlaceSystem::can_create_file_in(const std::string& folder)
{
    std::error_code error;
    fs::create_directory(path_from_utf8(folder), error); // its parent, the setup folder, is never made again
    const std::string probe_start = join_path(folder, ".write-test-") + std::to_string(current_process_id());
    // Created exclusively: whatever has a probe's name (a planted link, a FIFO) is never opened and stays as it is.
    for (int attempt = 0; attempt < probe_names_tried; ++attempt) {
        const std::string probe = attempt == 0 ? probe_start : probe_start + "-" + std::to_string(attempt);
        bool taken = false;
        FileWriter* file = create_file_writer(probe, &taken);
        if (file == nullptr && taken) continue;
        if (file == nullptr) return false;
        const bool written = write_file_writer(file, "x", 1);
        const bool closed = close_file_writer(file);
        fs::remove(path_from_utf8(probe), error);
        return written && closed;
    }
    return false;
}

PlaceSystem place_system_of_this_machine(const std::optional<std::string>& onedrive_variable)
{
    PlaceSystem system;
    system.temp_folder = known_folder_path(KnownFolder::Temp);
    for (std::string folder : {known_folder_path(KnownFolder::OneDrive), onedrive_variable.value_or("")})
        if (!folder.empty()) system.onedrive_folders.push_back(std::move(folder));
    return system;
}

uint64_t space_needed(uint64_t base_size, uint64_t update_size)
{
    return 2 * (base_size + update_size) + tools_download_gb * gigabyte;
}

bool folder_holds(const std::string& folder, const std::string& path)
{
    if (folder.empty() || path.empty()) return false;
    const std::string outer = comparable(folder);
    const std::string inner = comparable(path);
    return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                              (inner[outer.size()] == '/' || outer.back() == '/'));
}

PlaceNotes check_place(const SetupPlaces& places, uint64_t base_size, uint64_t update_size, const PlaceSystem& system)
{
    PlaceNotes notes;
    const std::string& build = places.build_folder;
    notes.setup_folder_gone = !places.setup_folder.empty() && !system.folder_exists(places.setup_folder);
    if (notes.setup_folder_gone) return notes; // nothing else of it matters
    // Something else in build's place is the build's own message; a folder or nothing there can be tried.
    if (!anything_at(build) || is_folder_at(build)) notes.cannot_write = !system.can_write_in(build);
    notes.in_temp_folder = folder_holds(system.temp_folder, places.setup_folder);
    for (const std::string& folder : system.onedrive_folders)
        notes.synced_by_onedrive = notes.synced_by_onedrive || folder_holds(folder, places.setup_folder);
    if (const std::optional<DiskSpace> space = system.disk_space(places.setup_folder)) {
        notes.free_bytes = space->free_bytes;
        notes.needed_bytes = space_needed(base_size, update_size);
        notes.drive = space->drive;
        notes.low_space = notes.free_bytes < notes.needed_bytes;
    }
    return notes;
}

std::vector<std::string> place_note_texts(const PlaceNotes& notes)
{
    std::vector<std::string> texts;
    if (notes.setup_folder_gone) texts.emplace_back(tr(TextId::note_setup_gone));
    if (notes.cannot_write) texts.emplace_back(tr(TextId::note_unwritable));
    if (notes.in_temp_folder) texts.emplace_back(tr(TextId::note_temporary));
    if (notes.low_space) {
        const DecimalPair sizes = distinct_decimal_texts(gigabytes(notes.free_bytes), gigabytes(notes.needed_bytes), 1);
        texts.push_back(tr_format(TextId::note_low_space, {sizes.first, notes.drive, sizes.second}));
    }
    if (notes.synced_by_onedrive) texts.emplace_back(tr(TextId::note_onedrive));
    return texts;
}
