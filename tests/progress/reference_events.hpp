/*
 * Applies one line of event text to a progress model by parsing it into a tree and then branching
 * on its "type". A line that does not parse, or whose value is not an object, leaves the model as
 * it was. For other lines the event time is updated first, even when the type is unknown, and the
 * branch follows. The second function compares two models field by field, so that a caller can
 * feed the same lines to two implementations and check the results after each.
 */
#pragma once
// A plain second reading of the event rules, for differential tests and fuzzing: it builds the whole value tree with
// parse_json_value and looks keys up with member(), as directly as the rules are worded. apply_event_line walks the
// line without building the tree; both must always leave the same model.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "progress/events.hpp"
#include "progress/json.hpp"

inline void reference_apply_line(ProgressModel& model, const char* begin, const char* end)
{
    // A UTF-8 byte order mark is stepped over, since the parser would not take it as whitespace.
    // The length is tested first so that memcmp stays inside the line.
    if (end - begin >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) begin += 3;
    JsonValue event;
    const char* cursor = begin;
    if (!parse_json_value(cursor, end, event) || event.kind != JsonKind::Object) return;

    auto text = [](const JsonValue& v) { return v.kind == JsonKind::String ? v.text : std::string(); };
    auto number = [](const JsonValue& v, double fallback) { return v.kind == JsonKind::Number ? v.number : fallback; };
    // Converting a double outside the int32_t range is undefined behaviour, so NaN becomes 0 and
    // the ends are clamped. Truncation comes first: 2147483647.9 becomes 2147483647 and still
    // fits.
    auto count = [](double v) {
        if (std::isnan(v)) return int32_t{0};
        const double t = std::trunc(v);
        if (t < -2147483648.0) return INT32_MIN;
        if (t > 2147483647.0) return INT32_MAX;
        return static_cast<int32_t>(t);
    };
    // The first step with the id wins, and an unknown id changes nothing. The step that is already
    // current is not begun again, so repeated progress events keep what it has gathered.
    auto go_to_step = [&](const std::string& id) {
        for (std::size_t i = 0; i < model.steps.size(); ++i) {
            if (model.steps[i].id == id) {
                if (static_cast<int32_t>(i) != model.current_step) begin_step(model, static_cast<int32_t>(i));
                return;
            }
        }
    };

    const std::string type = text(event.member("type"));
    const double t = number(event.member("t"), model.last_event_time);
    // Time does not run backwards: an older or missing "t" keeps the stored value. Comparisons
    // with NaN are false, so a stored NaN needs its own test or it would stay for good.
    if (t > model.last_event_time || std::isnan(model.last_event_time)) model.last_event_time = t;

    if (type == "start") {
        // This discards everything, including the old last_event_time. A start event without "t"
        // still gets that time, because t was computed before the reset.
        model = ProgressModel{};
        model.started = true;
        model.start_time = t;
        model.last_event_time = t;
        model.log_path = text(event.member("log"));
        const JsonValue& steps = event.member("steps");
        if (steps.kind == JsonKind::Array) {
            for (const JsonValue& step : steps.items) {
                model.steps.push_back({text(step.member("id")), text(step.member("label"))});
            }
        }
    } else if (type == "step") {
        go_to_step(text(event.member("id")));
    } else if (type == "progress") {
        go_to_step(text(event.member("id")));
        double fraction = number(event.member("fraction"), -1.0);
        if (std::isnan(fraction)) fraction = -1.0;
        // An absent or NaN fraction has become -1 by now. Values are clamped to -1..1, so 1.7
        // gives 1 and -3 gives -1, while -0.5 stays.
        model.step.fraction = fraction < -1.0 ? -1.0 : fraction > 1.0 ? 1.0 : fraction;
        model.step.status_text = text(event.member("text"));
        // A missing count keeps the earlier one, unlike the status text and the remaining time,
        // which each progress event sets anew.
        if (event.member("done").kind == JsonKind::Number) model.step.done_count = count(event.member("done").number);
        if (event.member("total").kind == JsonKind::Number)
            model.step.total_count = count(event.member("total").number);
        model.step.eta_seconds = number(event.member("eta"), -1.0);
        const JsonValue& files = event.member("files");
        if (files.kind == JsonKind::Array) {
            for (const JsonValue& file : files.items) {
                // The newest file goes to the front and the seventh drops off the back, so six
                // remain at most. An entry that is not a string still takes a place, as empty
                // text.
                model.step.recent_files.push_front(text(file));
                if (model.step.recent_files.size() == 7) model.step.recent_files.pop_back();
            }
        }
    } else if (type == "done") {
        model.state = BuildState::Done;
        model.play_path = text(event.member("play"));
        model.game_folder = text(event.member("folder"));
        // One past the last index, so no step is current any more.
        model.current_step = static_cast<int32_t>(model.steps.size());
    } else if (type == "error") {
        model.state = BuildState::Failed;
        model.error_text = text(event.member("text"));
    }
}

// operator== with NaN equal to NaN: a line may carry "t":nan, and then both models hold the same NaN.
inline bool same_model(const ProgressModel& a, const ProgressModel& b)
{
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.steps == b.steps && a.log_path == b.log_path && a.play_path == b.play_path &&
           a.game_folder == b.game_folder && a.error_text == b.error_text && a.current_step == b.current_step &&
           a.state == b.state && a.started == b.started && same(a.start_time, b.start_time) &&
           same(a.last_event_time, b.last_event_time) && same(a.step.fraction, b.step.fraction) &&
           a.step.status_text == b.step.status_text && a.step.done_count == b.step.done_count &&
           a.step.total_count == b.step.total_count && same(a.step.eta_seconds, b.step.eta_seconds) &&
           a.step.recent_files == b.step.recent_files;
}
