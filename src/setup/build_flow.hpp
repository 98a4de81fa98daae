#pragma once
// Setup's build: started from the files or stopped screen, followed while the building screen shows, judged at its
// end from PowerShell's exit code and the events, cancelled on request and ended at exit.

#include <cstdint>
#include <string>

struct SDL_Window;
struct SetupState;


// The reason of a run that ended with a code other than 0 and printed nothing.
std::string silent_exit_text(uint32_t exit_code);

// Prepares and starts a run: on success the screen becomes Building; on failure the notice says why. The chosen files
// are looked at once more first, on the calling thread (tools and tests).
void start_build(SetupState& state);

// The window's build start: the chosen files are looked at once more off the main thread, and the build starts (or
// the notice says why not) on the turn that look answers, in poll_build_start. Meanwhile the button says so.
void ask_build_start(SetupState& state);
bool build_start_waiting(const SetupState& state);
void poll_build_start(SetupState& state, double now);

// start_build after the look, with the evaluation and the place as they are.
void start_build_looked(SetupState& state);

// While Building, every turn: follows the events and judges the end. The clock-free core returns true when the run
// was judged in this call; poll_build also makes the window ask for attention then.
bool poll_build_at(SetupState& state, double now);
void poll_build(SetupState& state, SDL_Window* window, double now);

void cancel_build(SetupState& state);

// Every turn: once the look at what holds a refused start's lock comes back, the notice names it (while the notice is
// still that refusal). Between builds it also looks, every few seconds, for processes of an earlier build that hold
// no lock but carry its events file (a start is refused while the last look found any).
void follow_build_holders(SetupState& state, double now);
// The notice names processes of an earlier build: the files screen offers to end them.
bool build_holders_offered(const SetupState& state);
void end_earlier_build(SetupState& state);
bool is_building(const SetupState& state);
