#pragma once
// The look at the chosen files off the main thread: their stamps, the headers of what changed, the DLC folder's
// listing and where setup runs. A file system that stops answering (a stalled network share or FUSE mount) blocks
// only the worker; the window keeps drawing and says "checking..." on the row being looked at. One look at a time: a
// new one waits until a blocked one answers. Its result is taken on the main thread and applies only to the choices
// it was for.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "setup/choices/choice_evaluation.hpp"
#include "setup/choices/place_checks.hpp"
#include "setup/choices/places.hpp"

struct LookRequest {
    FileChoices choices;
    ChoiceEvaluation before; // the last judgement: only what changed since is read again
    DiskLook look = DiskLook::Skip;
    SetupPlaces places;
    PlaceSystem place_system;
    bool place_always = false; // the place is checked even when nothing changed (a build start)
};

struct LookResult {
    FileChoices choices; // those looked at
    ChoiceEvaluation evaluation;
    bool judged = false;             // something was read afresh
    std::optional<PlaceNotes> place; // checked again: with a judgement, or when the request asked for it
};

// What a look does; reading holds the index in choice_specs of the choice being looked at. Tests hold it with their
// own (a gate that stands for a file system that stops answering).
using LookWork = std::function<LookResult(const LookRequest&, std::atomic<int32_t>& reading)>;

LookResult look_at_choices(const LookRequest& request, std::atomic<int32_t>& reading);

// Shared by the record and its worker, which a look blocked at exit leaves running: it never reaches into the record.
struct LookShared {
    std::atomic<bool> started{false};
    std::atomic<bool> stop{false}; // set at exit: a worker that has not begun its look never begins it
    std::atomic<bool> done{false};
    std::atomic<int32_t> reading{-1};
    LookRequest request; // the worker's alone until done
    LookResult result;   // written by the worker before done
};

// A look that has run this long says "checking..." on the row it is at: a look of local files is over long before.
inline constexpr double look_moment_seconds = 0.25;

struct ChoiceLook {
    LookWork work = look_at_choices;
    std::thread worker;
    std::shared_ptr<LookShared> shared;
    double began_at = 0.0;  // the caller's clock
    uint64_t begun = 0;     // looks begun so far; the running or last one is number begun
    uint64_t taken = 0;     // the number of the last look whose result was taken

    ChoiceLook() = default;
    ChoiceLook(const ChoiceLook&) = delete;
    ChoiceLook& operator=(const ChoiceLook&) = delete;
    ~ChoiceLook(); // end_look
};

// Begins a look; false (nothing begun) while one runs.
bool begin_look(ChoiceLook& look, LookRequest request, double now);
bool look_running(const ChoiceLook& look);

// The result of the look that has ended, once; nothing while it runs.
std::optional<LookResult> take_look(ChoiceLook& look);

// While a look has run for longer than look_moment_seconds: the index in choice_specs of the choice it is at (or
// got stuck at); -1 otherwise.
int32_t slow_look_choice(const ChoiceLook& look, double now);

// Waits for the running look and gives its result (tools and tests; never per frame).
std::optional<LookResult> wait_for_look(ChoiceLook& look);

// At exit: a look that has not begun is waited for (it stops at once: a thread detached before it first runs may
// never run at all with mingw-w64's threads); one that runs is left behind, holding all it uses.
void end_look(ChoiceLook& look);
