#include "setup/pickers/pickers.hpp"

#include <SDL3/SDL_dialog.h>

#include <filesystem>

#include "platform/known_folders.hpp"
#include "platform/utf8_path.hpp"
#include "text/texts.hpp"
#include "setup/game_files/file_names.hpp"

namespace {

constexpr int filter_count = 2;

// The filters of a file dialog, whose patterns follow the rules the browser and the folder search use. A dialog may
// read them until it reports, so they live as long as the program.
const SDL_DialogFileFilter* dialog_filters(PickerTakes takes)
{
    static const std::string packages(package_extension);
    static const SDL_DialogFileFilter package_filters[filter_count] = {
        {tr(TextId::filter_packages), packages.c_str()}, {tr(TextId::filter_all), "*"}};
    static const SDL_DialogFileFilter keys_filters[filter_count] = {{tr(TextId::filter_keys), keys_file_pattern()},
                                                                    {tr(TextId::filter_all), "*"}};
    return takes == PickerTakes::KeysFiles ? keys_filters : package_filters;
}

} // namespace

std::string picker_default_location(const FileChoices& choices, const std::string& downloads_folder)
{
    if (!choices.base.empty()) return parent_folder(choices.base);
    return downloads_folder;
}

std::string dialog_location(const std::string& folder)
{
    if (folder.empty() || folder.back() == '/' || folder.back() == '\\') return folder;
    return folder + static_cast<char>(std::filesystem::path::preferred_separator);
}

void open_picker(Pickers& pickers, const FileChoices& choices, const std::string& setup_folder, SDL_Window* window,
                 PickerKind kind)
{
    if (!begin_picker(pickers.mailbox, kind)) return; // a second click while a picker is open
    const std::string location = picker_default_location(choices, known_folder_path(KnownFolder::Downloads));
    if (pickers.in_app_browser) {
        open_file_browser(pickers.browser, kind, location, setup_folder);
        return;
    }
    const std::string folder = dialog_location(location);
    const char* default_location = folder.empty() ? nullptr : folder.c_str();
    // The mailbox outlives every dialog: it belongs to the state, which lives until the program ends.
    void* mailbox = &pickers.mailbox;
    const PickerTakes takes = picker_spec(kind).takes;
    if (takes == PickerTakes::Folders) {
        SDL_ShowOpenFolderDialog(on_picker_done, mailbox, window, default_location, false);
    } else {
        SDL_ShowOpenFileDialog(on_picker_done, mailbox, window, dialog_filters(takes), filter_count, default_location,
                               false);
    }
}

void finish_browser_pick(Pickers& pickers, const std::optional<std::string>& chosen)
{
    pickers.browser = FileBrowser{};
    const char* paths[] = {chosen ? chosen->c_str() : nullptr, nullptr};
    on_picker_done(&pickers.mailbox, paths, 0); // a list with no path is a cancel
}
