#pragma once
// The look at the chosen files runs beside the window: tests that want its verdicts run the window's turns until it
// has answered for the choices as they are (and a build start that waited for it has gone on); a gate stands for a
// file system that stops answering.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "setup/background/choice_look.hpp"
#include "setup/setup_state.hpp"
#include "wait_until.hpp"

template <typename Turn>
[[nodiscard]] testing::AssertionResult settle_looks(SetupState& state, Turn&& turn)
{
    return fixtures::wait_until(
        [&] {
            turn();
            // Only the files screen looks at the choices unasked.
            return !look_running(state.looks.run) && state.looks.build_waits_for == 0 && !state.startup_rest.build_waits &&
                   (state.view.screen != SetupScreen::Files || state.evaluation.evaluated == state.choices);
        },
        fixtures::wait_limit, "the look at the chosen files to answer", std::chrono::milliseconds(1));
}

// Stands for a file system that stops answering: a look waits here until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int reached = 0; // looks that came to the gate
    int passed = 0;  // looks that went through and ended

    void let_through()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    int count(const int Gate::*field)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return this->*field;
    }
};

// The look as the program does it, held at the gate while it is at choice stuck_at (an index in choice_specs).
inline LookWork gated_look(std::shared_ptr<Gate> gate, int32_t stuck_at)
{
    return [gate, stuck_at](const LookRequest& request, std::atomic<int32_t>& reading) {
        reading.store(stuck_at);
        {
            std::unique_lock<std::mutex> lock(gate->mutex);
            ++gate->reached;
            gate->changed.wait(lock, [&] { return gate->open; });
        }
        LookResult result = look_at_choices(request, reading);
        const std::lock_guard<std::mutex> lock(gate->mutex);
        ++gate->passed;
        return result;
    };
}

