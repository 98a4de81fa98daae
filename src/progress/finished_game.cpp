/*
 * Hands the executable to the opener, which an empty path never reaches.
 */
#include "progress/finished_game.hpp"

bool play_game(const std::string& game_exe, const std::string& game_folder, ShellOpener opener)
{
    return !game_exe.empty() && opener(game_exe, game_folder);
}
