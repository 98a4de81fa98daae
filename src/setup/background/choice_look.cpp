/*
 * Judges the user's choices on a worker thread, so that slow reads do not hold up the caller,
 * which polls for the result. Worker and owner share one LookShared through a shared_ptr.
 * begin_look starts one look at a time, and take_look, wait_for_look or end_look has to finish it
 * before the next can start.
 */
#include "setup/background/choice_look.hpp"

#include <SDL3/SDL_thread.h>

#include <utility>

LookResult look_at_choices(const LookRequest& request, std::atomic<int32_t>& reading)
{
    LookResult result{request.choices, request.before, false, {}};
    result.judged = evaluate_choices(result.evaluation, request.choices, request.look, &reading);
    // Has to follow the evaluation, because the place check uses the file sizes found there.
    if (result.judged || request.place_always)
        result.place = check_place(request.places, result.evaluation.base.facts.file_size,
                                   result.evaluation.update.facts.file_size, request.place_system);
    return result;
}

bool begin_look(ChoiceLook& look, LookRequest request, double now)
{
    if (look_running(look)) return false;
    auto shared = std::make_shared<LookShared>();
    shared->request = std::move(request);
    look.shared = shared;
    look.began_at = now;
    ++look.begun;
    look.worker = std::thread([shared, work = look.work] {
        shared->started.store(true);
        if (!shared->stop.load()) shared->result = work(shared->request, shared->reading);
        SDL_CleanupTLS(); // the error texts of the SDL calls it made: this thread is none of SDL's own
        // Stored last, since take_look moves the result out once it sees done.
        shared->done.store(true);
    });
    return true;
}

bool look_running(const ChoiceLook& look)
{
    return look.worker.joinable();
}

std::optional<LookResult> take_look(ChoiceLook& look)
{
    if (!look_running(look) || !look.shared->done.load()) return std::nullopt;
    look.worker.join();
    look.taken = look.begun;
    return std::move(look.shared->result);
}

int32_t slow_look_choice(const ChoiceLook& look, double now)
{
    // A look counts as slow only past look_moment_seconds; at exactly that age the answer is still
    // -1.
    if (!look_running(look) || look.shared->done.load() || now - look.began_at <= look_moment_seconds) return -1;
    return look.shared->reading.load();
}

std::optional<LookResult> wait_for_look(ChoiceLook& look)
{
    if (!look_running(look)) return std::nullopt;
    look.worker.join();
    look.taken = look.begun;
    return std::move(look.shared->result);
}

void end_look(ChoiceLook& look)
{
    if (!look_running(look)) return;
    look.shared->stop.store(true);
    // A look under way may be held up in a read, so it is detached; its own shared_ptr keeps the
    // shared state alive.
    if (look.shared->done.load() || !look.shared->started.load())
        look.worker.join(); // over, or sees the stop first thing
    else
        look.worker.detach();
}

ChoiceLook::~ChoiceLook()
{
    end_look(*this);
}
