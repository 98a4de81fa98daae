#include "setup/game_actions.hpp"

#include "platform/desktop_link.hpp"
#include "progress/finished_game.hpp"
#include "text/texts.hpp"

Notice play_built_game(const SetupPlaces& places, ShellOpener opener)
{
    if (play_game(places.game_exe, places.game_folder, opener)) return {};
    return {tr_format(TextId::play_failed, {places.game_exe}), NoticeKind::Problem};
}

Notice make_desktop_shortcut(const SetupPlaces& places)
{
    const bool made = create_desktop_link({game_title, places.game_exe, places.game_folder, shortcut_description});
    if (made) return {tr(TextId::shortcut_made), NoticeKind::Good};
    return {tr(TextId::shortcut_failed), NoticeKind::Problem};
}

void open_game_folder(const SetupPlaces& places, ShellOpener opener)
{
    if (!places.game_folder.empty()) opener(places.game_folder, "");
}

void open_build_log(const SetupPlaces& places, ShellOpener opener)
{
    if (!places.log_path.empty()) opener(places.log_path, "");
}
