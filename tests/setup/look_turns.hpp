#pragma once
// The look at the chosen files runs beside the window: tests that want its verdicts run the window's turns until it
// has answered for the choices as they are (and a build start that waited for it has gone on).

#include <chrono>

#include "setup/setup_state.hpp"
#include "wait_until.hpp"

template <typename Turn>
[[nodiscard]] testing::AssertionResult settle_looks(SetupState& state, Turn&& turn)
{
    return fixtures::wait_until(
        [&] {
            turn();
            // Only the files screen looks at the choices unasked.
            return !look_running(state.looks.run) && state.looks.build_waits_for == 0 &&
                   (state.view.screen != SetupScreen::Files || state.evaluation.evaluated == state.choices);
        },
        fixtures::wait_limit, "the look at the chosen files to answer", std::chrono::milliseconds(1));
}
