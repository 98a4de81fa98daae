#include "setup/setup_mode.hpp"

#include "setup/setup_folder.hpp"

bool init_setup(SetupState& state, std::string& message)
{
    state.setup_folder = find_setup_folder(program_folder());
    if (state.setup_folder.empty()) {
        message = script_missing_message;
        return false;
    }
    return true;
}

bool setup_frame(SetupState&, SDL_Window*, float, bool quit_requested)
{
    return !quit_requested;
}

bool is_building(const SetupState& state)
{
    return state.screen == SetupScreen::Building;
}

void setup_shutdown(SetupState&) {}
