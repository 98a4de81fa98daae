#include "setup/game_actions.hpp"

#include "platform/desktop_link.hpp"
#include "platform/shell.hpp"
#include "setup/setup_state.hpp"

void play_game(SetupState& state)
{
    if (!state.game_exe.empty() && open_in_shell(state.game_exe, state.game_folder)) return;
    state.message = play_failed_prefix + state.game_exe;
}

void make_desktop_shortcut(SetupState& state)
{
    const bool made = create_desktop_link({game_title, state.game_exe, state.game_folder, shortcut_description});
    state.message = made ? shortcut_made_text : shortcut_failed_text;
}

void open_game_folder(const SetupState& state)
{
    if (!state.game_folder.empty()) open_in_shell(state.game_folder, "");
}

void open_build_log(const SetupState& state)
{
    if (!state.log_path.empty()) open_in_shell(state.log_path, "");
}
