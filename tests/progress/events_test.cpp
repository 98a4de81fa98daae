// Applying event lines to the progress model, and following the events file with EventReader::refresh.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "progress/events.hpp"
#include "setup/default_steps.hpp"
#include "reference_events.hpp"
#include "test_support.hpp"

namespace {

// Feeds event lines to a ProgressModel in two ways, straight through apply_event_line and through
// refresh on a file that grows, and compares the whole model with one built by hand. A table of
// cases pins what a line changes; the reader tests also pin how far the file has been read and
// which bytes wait for a line feed. Seeded random streams then check that reading in pieces ends
// like reading at once, and that damaged or oddly spelt lines give the same model as
// reference_apply_line. Models and readers keep their state between lines, so the order of lines
// within a test matters.
void apply_line(ProgressModel& model, const std::string& line)
{
    // A copy of exactly the line's bytes, so that reading past its end shows under ASan.
    const std::vector<char> bytes(line.begin(), line.end());
    // An empty line gives two equal pointers, possibly null; adding zero to a null pointer is
    // defined in C++, so the empty case needs no branch.
    apply_event_line(model, bytes.data(), bytes.data() + bytes.size());
}

// The two literals join into a single line. The third step has an empty id, so that an event
// without a usable id has something to match, at index 2.
const char* const start_line =
    R"({"type":"start","t":100,"log":"build.log","steps":[{"id":"a","label":"A"},{"id":"compile","label":"C"},)"
    R"({"id":"","label":"E"}]})";

// What start_line leaves in any model, written out field by field.
ProgressModel started_model()
{
    // Begins from a default model, so a field that is not set here is expected to hold its default
    // after a start event. Both times come from the one t in the line.
    ProgressModel m;
    m.started = true;
    m.start_time = 100;
    m.last_event_time = 100;
    m.log_path = "build.log";
    m.steps = {{"a", "A"}, {"compile", "C"}, {"", "E"}};
    return m;
}

// After begin_step: the per-step fields as a freshly begun step has them.
void on_step(ProgressModel& m, int32_t index)
{
    // Nothing outside current_step and step is touched: the clock, the state, the error text and
    // the list of steps stay. The index is stored without a range check.
    m.current_step = index;
    // For fraction and eta, -1 stands for no value; zero would be a real reading. The counts have
    // no such mark and begin at 0.
    m.step.fraction = -1;
    m.step.eta_seconds = -1;
    m.step.status_text.clear();
    m.step.done_count = 0;
    m.step.total_count = 0;
    m.step.recent_files.clear();
}

// One row of the table: lines go to the real model, and expect describes their combined effect on
// the model it is compared with.
struct LineCase {
    const char* name;
    bool after_start; // start_line first, and the expectation starts from started_model()
    std::vector<std::string> lines;
    std::function<void(ProgressModel&)> expect; // the changes the lines make to the starting model
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int32_t int32_max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32_min = std::numeric_limits<int32_t>::min();

// A row states only what differs from its starting model, yet the comparison covers the whole
// model, so an unexpected change to another field fails the case too.
const std::vector<LineCase> line_cases = {
    {"start_fills_the_model", false, {start_line}, [](ProgressModel& m) { m = started_model(); }},
    {"start_steps_fallbacks",
     false,
     {R"({"type":"start","t":5,"steps":[{"id":1,"label":"L"},7,{"id":"x"},{}],"log":3})"},
     [](ProgressModel& m) {
         m.started = true;
         m.start_time = m.last_event_time = 5;
         // Four array elements give four steps, even the bare 7 and the empty object, so a step's
         // index stays its position in the array. The numeric id becomes an empty string, and the
         // numeric log leaves log_path at its default.
         m.steps = {{"", "L"}, {"", ""}, {"x", ""}, {"", ""}};
     }},
    {"start_steps_not_an_array",
     false,
     {R"({"type":"start","t":5,"steps":{"id":"a"}})"},
     [](ProgressModel& m) {
         // An object in place of the array gives no steps, but the rest of the start event still
         // counts.
         m.started = true;
         m.start_time = m.last_event_time = 5;
     }},
    {"step_enters_by_id",
     true,
     {R"({"type":"step","id":"compile","t":101})"},
     [](ProgressModel& m) {
         on_step(m, 1);
         m.last_event_time = 101;
     }},
    {"step_to_the_current_step_changes_nothing",
     true,
     {R"({"type":"progress","id":"compile","fraction":0.5,"text":"x","done":3,"total":9,"eta":40,"files":["f"]})",
      R"({"type":"step","id":"compile"})"},
     [](ProgressModel& m) {
         // on_step has to come first in these expectations, since it clears the fields that the
         // following lines fill in. Here the values survive because the step event names the step
         // that is already current.
         on_step(m, 1);
         m.step.fraction = 0.5;
         m.step.status_text = "x";
         m.step.done_count = 3;
         m.step.total_count = 9;
         m.step.eta_seconds = 40;
         m.step.recent_files = {"f"};
     }},
    {"step_with_unknown_id_changes_nothing",
     true,
     {R"({"type":"step","id":"a"})", R"({"type":"progress","id":"a","done":1})", R"({"type":"step","id":"zzz"})"},
     [](ProgressModel& m) {
         // An id that matches no step leaves both the index and the gathered count alone.
         on_step(m, 0);
         m.step.done_count = 1;
     }},
    {"step_without_id_matches_the_empty_id", true, {R"({"type":"step"})"}, [](ProgressModel& m) { on_step(m, 2); }},
    {"step_with_non_string_id_counts_as_empty",
     true,
     {R"({"type":"step","id":1})"},
     [](ProgressModel& m) { on_step(m, 2); }},
    {"progress_to_another_step_clears_then_applies",
     true,
     {R"({"type":"progress","id":"a","fraction":0.2,"text":"t","done":5,"total":7,"eta":9,"files":["g"]})",
      R"({"type":"progress","id":"compile","fraction":0.5})"},
     [](ProgressModel& m) {
         // Everything reported for step "a" is gone; the fraction comes from the event that caused
         // the move, so clearing must happen before its keys are applied.
         on_step(m, 1);
         m.step.fraction = 0.5;
     }},
    {"progress_keeps_counts_but_not_the_rest",
     true,
     {R"({"type":"progress","id":"compile","fraction":0.3,"text":"x","done":2,"total":4,"eta":5,"files":["f"]})",
      R"({"type":"progress","id":"compile"})"},
     [](ProgressModel& m) {
         // The second event has no keys besides its id. Fraction, text and eta therefore fall back
         // to none, while the counts 2 and 4 and the file queue carry over from the first.
         on_step(m, 1);
         m.step.done_count = 2;
         m.step.total_count = 4;
         m.step.recent_files = {"f"};
     }},
    {"progress_with_unknown_id_applies_its_keys",
     true,
     {R"({"type":"step","id":"a"})", R"({"type":"progress","id":"zzz","done":4,"text":"s"})"},
     [](ProgressModel& m) {
         // In contrast to a step event, a progress event with an unknown id still has an effect:
         // its keys go to whichever step is current.
         on_step(m, 0);
         m.step.done_count = 4;
         m.step.status_text = "s";
     }},
    {"progress_wrong_kinds_count_as_absent",
     true,
     {R"({"type":"progress","id":"compile","done":3,"total":8})",
      R"({"type":"progress","id":"compile","fraction":"0.5","text":5,"done":"4","total":null,"eta":"9","files":"f"})"},
     [](ProgressModel& m) {
         // Strings and null are not converted to numbers, so "4" does not replace the 3 and null
         // does not replace the 8. The other keys act as if missing.
         on_step(m, 1);
         m.step.done_count = 3;
         m.step.total_count = 8;
     }},
    {"fraction_above_one_clamps",
     true,
     {R"({"type":"progress","id":"a","fraction":1.5})"},
     [](ProgressModel& m) {
         on_step(m, 0);
         m.step.fraction = 1;
     }},
    {"fraction_below_minus_one_clamps",
     true,
     {R"({"type":"progress","id":"a","fraction":-3})"},
     [](ProgressModel& m) {
         // The lower limit is the same -1 that marks a missing fraction, so -3 ends up looking
         // like no fraction at all.
         on_step(m, 0);
         m.step.fraction = -1;
     }},
    {"fraction_in_range_stays",
     true,
     {R"({"type":"progress","id":"a","fraction":-0.5})"},
     [](ProgressModel& m) {
         // The allowed range is -1 to 1, not 0 to 1: a negative value inside it is kept as it is
         // and not turned into -1.
         on_step(m, 0);
         m.step.fraction = -0.5;
     }},
    {"fraction_nan_counts_as_none",
     true,
     {R"({"type":"progress","id":"a","fraction":nan})"},
     [](ProgressModel& m) { on_step(m, 0); }},
    {"counts_truncate_toward_zero",
     true,
     {R"({"type":"progress","id":"a","done":7.9,"total":-2.5})"},
     [](ProgressModel& m) {
         // Truncation, not floor: 7.9 becomes 7 and -2.5 becomes -2, where floor would give -3.
         on_step(m, 0);
         m.step.done_count = 7;
         m.step.total_count = -2;
     }},
    {"counts_saturate_to_32_bits",
     true,
     {R"({"type":"progress","id":"a","done":1e12,"total":-1e12})"},
     [](ProgressModel& m) {
         // 1e12 does not fit in 32 bits, and converting an out-of-range double to an integer is
         // undefined in C++, so the value has to be limited before the conversion.
         on_step(m, 0);
         m.step.done_count = int32_max;
         m.step.total_count = int32_min;
     }},
    {"counts_at_the_32_bit_edges",
     true,
     {R"({"type":"progress","id":"a","done":2147483647,"total":-2147483648})"},
     [](ProgressModel& m) {
         // The largest and smallest values that fit must come through exactly, which an off-by-one
         // in the limits would break.
         on_step(m, 0);
         m.step.done_count = int32_max;
         m.step.total_count = int32_min;
     }},
    {"counts_non_finite",
     true,
     {R"({"type":"progress","id":"a","done":nan,"total":-inf})"},
     [](ProgressModel& m) {
         // NaN compares false with both limits, so it needs a result of its own, 0. Minus infinity
         // saturates like other values that are too small.
         on_step(m, 0);
         m.step.done_count = 0;
         m.step.total_count = int32_min;
     }},
    {"ten_files_keep_the_last_six_newest_first",
     true,
     {R"({"type":"progress","id":"compile","files":["f1","f2","f3","f4","f5","f6","f7","f8","f9","f10"]})"},
     [](ProgressModel& m) {
         // Names are queued in array order with the newest at the front, and the queue holds six:
         // after f10 the four oldest, f1 to f4, have fallen out.
         on_step(m, 1);
         m.step.recent_files = {"f10", "f9", "f8", "f7", "f6", "f5"};
     }},
    {"files_queue_across_events",
     true,
     {R"({"type":"progress","id":"compile","files":["a","b","c","d"]})",
      R"({"type":"progress","id":"compile","files":["e",5,"g"]})"},
     [](ProgressModel& m) {
         // The first event leaves d, c, b, a. Adding "e", the 5 as an empty name, and "g" makes
         // seven entries, so "a" drops off the end.
         on_step(m, 1);
         m.step.recent_files = {"g", "", "e", "d", "c", "b"};
     }},
    {"done_finishes_every_step",
     true,
     {R"({"type":"done","t":300,"play":"p.exe","folder":"game"})"},
     [](ProgressModel& m) {
         m.state = BuildState::Done;
         // The index moves one past the last step, which is the number of steps, here 3. Since no
         // step has that index, none is current any more.
         m.current_step = 3;
         m.play_path = "p.exe";
         m.game_folder = "game";
         m.last_event_time = 300;
     }},
    {"done_without_steps",
     false,
     {R"({"type":"done"})"},
     [](ProgressModel& m) {
         m.state = BuildState::Done;
         // With no steps the same rule gives 0, not the value of a model that has not begun.
         m.current_step = 0;
     }},
    {"error_keeps_the_failed_step",
     true,
     {R"({"type":"progress","id":"compile","done":3})", R"({"type":"error","text":"cc failed","t":200})"},
     [](ProgressModel& m) {
         // The index and the count stay where the build stopped, so the failed step can still be
         // named together with how far it got.
         on_step(m, 1);
         m.step.done_count = 3;
         m.state = BuildState::Failed;
         m.error_text = "cc failed";
         m.last_event_time = 200;
     }},
    {"done_after_error_wins",
     true,
     {R"({"type":"error","text":"e"})", R"({"type":"done"})"},
     [](ProgressModel& m) {
         m.state = BuildState::Done;
         // The state moves on to Done but the earlier error text is not erased, so the text alone
         // does not show that a build failed.
         m.error_text = "e";
         m.current_step = 3;
     }},
    {"start_mid_run_drops_everything",
     true,
     {R"({"type":"progress","id":"compile","done":1,"total":2,"files":["x"],"eta":3,"text":"y"})",
      R"({"type":"error","text":"e"})", R"({"type":"done","play":"p","folder":"f","t":150})",
      R"({"type":"start","t":200,"steps":[{"id":"z","label":"Z"}]})"},
     [](ProgressModel& m) {
         // A start replaces the model rather than merging into it: the play path, folder, error,
         // files and former steps are gone, and only what this line carries remains.
         m = ProgressModel{};
         m.started = true;
         m.start_time = m.last_event_time = 200;
         m.steps = {{"z", "Z"}};
     }},
    {"start_with_older_t_sets_both_times",
     true,
     {R"({"type":"start","t":50})"},
     [](ProgressModel& m) {
         m = ProgressModel{};
         m.started = true;
         // The clock stood at 100 and goes back to 50. A start is the exception to the rule that
         // an older t leaves last_event_time alone.
         m.start_time = m.last_event_time = 50;
     }},
    {"start_without_t_takes_the_last_time",
     true,
     {R"({"type":"bogus","t":150})", R"({"type":"start"})"},
     [](ProgressModel& m) {
         m = ProgressModel{};
         m.started = true;
         // The unknown event first raises the clock from 100 to 150, and the start then takes that
         // as its own time. The clock must therefore be read before the model is emptied.
         m.start_time = m.last_event_time = 150;
     }},
    {"older_t_never_lowers_the_clock",
     true,
     {R"({"type":"step","id":"a","t":50})"},
     [](ProgressModel& m) { on_step(m, 0); }},
    {"any_object_line_carries_t",
     true,
     {R"({"type":"bogus","t":120})", R"({"t":130})", R"({"type":7,"t":140,"id":"a"})"},
     [](ProgressModel& m) { m.last_event_time = 140; }},
    {"t_of_another_kind_is_absent",
     true,
     {R"({"type":"step","id":"a","t":"999"})"},
     [](ProgressModel& m) { on_step(m, 0); }},
    {"first_of_duplicate_keys_wins",
     true,
     {R"({"type":"step","id":"a","id":"compile","type":"done"})",
      R"({"type":"progress","id":"a","done":1,"done":2,"files":["x"],"files":["y"],"t":101,"t":500})"},
     [](ProgressModel& m) {
         // The first "id" and the first "type" count, so the line is a step to "a" and not a done
         // event. The second line follows the same rule with done 1, file "x" and t 101.
         on_step(m, 0);
         m.step.done_count = 1;
         m.step.recent_files = {"x"};
         m.last_event_time = 101;
     }},
    {"escaped_keys_and_values",
     true,
     {R"({"typ\u0065":"st\u0065p","\u0069d":"c\u006fmpile"})"},
     [](ProgressModel& m) { on_step(m, 1); }},
    {"escaped_file_names",
     true,
     {R"({"type":"progress","id":"a","files":["\u00e9.c","a\"b"]})"},
     [](ProgressModel& m) {
         on_step(m, 0);
         m.step.recent_files = {"a\"b", "\xC3\xA9.c"};
     }},
    {"nested_values_under_unknown_keys",
     true,
     {R"({"x":{"type":"done","a":[1,{"b":[]}]},"type":"step","id":"a","y":[["files"]]})"},
     [](ProgressModel& m) { on_step(m, 0); }},
    {"damaged_lines_drop_whole_and_trailing_bytes_do_not_count",
     true,
     {R"({"type":"done","play":"p","x":[1,})",
      R"({"type":"done","play":"p"} )"
      "\x01",
      R"({"type":"done","t":1e400x})"},
     [](ProgressModel& m) {
         // The first line has a bad array after valid keys, so nothing from it may be applied
         // early. The second is a complete object followed by other bytes, and it counts. The
         // third ends in a malformed number and is dropped, which leaves the clock at 100.
         m.state = BuildState::Done;
         m.current_step = 3;
         m.play_path = "p";
     }},
    {"type_is_case_sensitive", true, {R"({"type":"Done"})", R"({"type":"STEP","id":"a"})"}, [](ProgressModel&) {}},
    {"lines_that_are_no_event",
     true,
     {"", "\r", "garbage", "[1,2]", R"("start")", "42", R"({"type":"done")", R"({"type":"done",})",
      R"(x{"type":"done"})"},
     [](ProgressModel&) {}},
    {"byte_order_mark_and_carriage_return",
     true,
     {"\xEF\xBB\xBF{\"type\":\"step\",\"id\":\"compile\"}\r",
      "\xEF\xBB\xBF{\"type\":\"progress\",\"id\":\"compile\",\"done\":2}",
      "{\"type\":\"progress\",\"id\":\"compile\",\"total\":5} trailing"},
     [](ProgressModel& m) {
         // The marks in front and the bytes behind the object are both passed over: the first line
         // sets the step, the second done and the third total, despite the word after its closing
         // brace.
         on_step(m, 1);
         m.step.done_count = 2;
         m.step.total_count = 5;
     }},
    {"only_a_leading_byte_order_mark_is_removed",
     true,
     {" \xEF\xBB\xBF{\"type\":\"done\"}", "\xEF\xBB\xBF\xEF\xBB\xBF{\"type\":\"done\"}"},
     [](ProgressModel&) {}},
};

class LineCaseTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineCaseTest, AppliesAsExpected)
{
    // The parameter lives as long as the test's registration, so a reference to it is enough.
    const LineCase& c = GetParam();
    ProgressModel model;
    ProgressModel expected;
    // Both models must begin alike, one by applying the line and the other by hand; otherwise a
    // row that lists only changes could not match.
    if (c.after_start) {
        apply_line(model, start_line);
        expected = started_model();
    }
    for (const std::string& line : c.lines) apply_line(model, line);
    // Runs after the starting model is in place, because a row may alter it or overwrite it
    // altogether.
    c.expect(expected);
    EXPECT_EQ(model, expected);
}

// The row names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LineCaseTest, ::testing::ValuesIn(line_cases),
                         [](const ::testing::TestParamInfo<LineCase>& p) { return std::string(p.param.name); });

// The order is tested as well as the content: the reader tests count on "compile" being index 4 of
// this list.
TEST(ProgressModelTest, SetupModelHoldsTheSixDefaultSteps)
{
    const ProgressModel model = make_setup_model();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"check", "Checking your files"},     {"tools", "Getting the build tools"},
        {"update", "Unpacking update 1.5.0"}, {"translate", "Translating the game's code to C"},
        {"compile", "Compiling the game"},    {"finish", "Finishing the game folder"},
    };
    // Must stop the test on a mismatch, since the loop indexes model.steps by the expected size.
    ASSERT_EQ(model.steps.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(model.steps[i].id, expected[i].first);
        EXPECT_EQ(model.steps[i].label, expected[i].second);
    }
    ProgressModel rest = model;
    rest.steps.clear();
    EXPECT_EQ(rest, ProgressModel{}); // otherwise fresh: no step, not started, running
}

TEST(ProgressModelTest, BeginStepClearsOnlyThePerStepFields)
{
    ProgressModel model = started_model();
    // State and error text are given values other than the defaults so that clearing too much
    // would show; the step fields below are filled so that clearing too little would.
    model.state = BuildState::Failed;
    model.error_text = "e";
    model.step.fraction = 0.5;
    model.step.eta_seconds = 3;
    model.step.status_text = "s";
    model.step.done_count = 1;
    model.step.total_count = 2;
    model.step.recent_files = {"f"};
    // Copied before the call, so it holds the filled fields and on_step alone decides what is
    // expected to change.
    ProgressModel expected = model;
    begin_step(model, 2);
    on_step(expected, 2);
    EXPECT_EQ(model, expected);
}

TEST(ProgressModelTest, CurrentStepOnlyWithinTheSteps)
{
    ProgressModel model = started_model();
    // The list has three steps, so 3 is the first index past the end, the value a done event
    // leaves behind. The largest integer shows that a huge index is refused as well.
    for (const int32_t index : {-1, 3, 4, int32_max}) {
        model.current_step = index;
        EXPECT_EQ(current_step_of(model), nullptr) << index;
    }
    model.current_step = 1;
    // Compares addresses: the result must point into model.steps, not at a copy.
    EXPECT_EQ(current_step_of(model), &model.steps[1]);
}

// --- Following the file ---------------------------------------------------------------------------------------------

class ReaderTest : public TempDirTest {
protected:
    // The base goes first because path is built from its dir. The events file is not created here,
    // so a test starts without one, and the model starts with the six setup steps.
    void SetUp() override
    {
        TempDirTest::SetUp();
        path = dir / "build-events.jsonl";
        reader.events_path = utf8(path);
        model = make_setup_model();
    }
    void write(const std::string& bytes) { write_file(path, bytes); }
    void append(const std::string& bytes) { write_file(path, bytes, true); }

    std::filesystem::path path;
    EventReader reader;
    ProgressModel model;
};

// Ends in a line feed because the reader holds a line back until it sees one. In the setup model
// it leads to index 4.
const std::string step_compile = "{\"type\":\"step\",\"id\":\"compile\"}\n";

TEST_F(ReaderTest, MissingFileChangesNothingUntilItAppears)
{
    refresh(reader, model);
    EXPECT_EQ(model, make_setup_model());
    EXPECT_EQ(reader.read_offset, 0);

    write(step_compile);
    refresh(reader, model);
    EXPECT_EQ(model.current_step, 4);
    // The offset counts the bytes taken from the file, line feed included, while pending_bytes
    // keeps just the unfinished rest, here nothing.
    EXPECT_EQ(reader.read_offset, static_cast<int64_t>(step_compile.size()));
    EXPECT_EQ(reader.pending_bytes, "");
}

TEST_F(ReaderTest, FolderInsteadOfAFileIsReadAsNothing)
{
    // Some systems open a folder for reading and report a huge size for it; nothing may be taken from it.
    std::filesystem::create_directories(path);
    // Repeated so that anything carried over from one refresh to the next would have a chance to
    // show.
    for (int i = 0; i < 3; ++i) refresh(reader, model);
    EXPECT_EQ(reader.read_offset, 0);
    EXPECT_EQ(reader.pending_bytes, "");
    EXPECT_FALSE(model.started);
    EXPECT_EQ(model.state, BuildState::Running);
}

TEST_F(ReaderTest, LineSplitAcrossRefreshesIsAppliedOnceWhenItsLineFeedArrives)
{
    const std::string line = R"({"type":"progress","id":"compile","done":1,"files":["x"]})";
    append(line.substr(0, 20));
    refresh(reader, model);
    EXPECT_EQ(model, make_setup_model());
    EXPECT_EQ(reader.pending_bytes, line.substr(0, 20));
    // The offset has moved past the 20 bytes although no event came of them. They exist only in
    // pending_bytes now, so losing that string would lose the start of the line.
    EXPECT_EQ(reader.read_offset, 20);

    append(line.substr(20));
    refresh(reader, model); // complete, but no line feed yet
    EXPECT_EQ(model, make_setup_model());
    EXPECT_EQ(reader.pending_bytes, line);

    // The leading line feed completes the waiting line. What follows is valid JSON but has no line
    // feed of its own, so it becomes the new pending text.
    append("\n{\"type\":\"progress\",\"id\":\"compile\",\"total\":9}");
    refresh(reader, model);
    EXPECT_EQ(model.current_step, 4);
    EXPECT_EQ(model.step.done_count, 1);
    EXPECT_EQ(model.step.total_count, 0); // the next line has no line feed yet
    EXPECT_EQ(model.step.recent_files, std::deque<std::string>{"x"});
    EXPECT_EQ(reader.pending_bytes, R"({"type":"progress","id":"compile","total":9})");

    refresh(reader, model); // nothing new: nothing applied twice
    EXPECT_EQ(model.step.recent_files, std::deque<std::string>{"x"});
}

// The index goes from 1 to 4 to 5 and back to 4. Applying the lines in another order, or just the
// last of them, would leave other files or a count of 4.
TEST_F(ReaderTest, SeveralEventsInOneRefreshApplyInFileOrder)
{
    append("{\"type\":\"step\",\"id\":\"tools\"}\n"
           "{\"type\":\"progress\",\"id\":\"compile\",\"files\":[\"a\",\"b\"]}\n"
           "{\"type\":\"progress\",\"id\":\"compile\",\"files\":[\"c\"],\"done\":4}\n"
           "{\"type\":\"step\",\"id\":\"finish\"}\n"
           "{\"type\":\"step\",\"id\":\"compile\"}\n"
           "{\"type\":\"progress\",\"id\":\"compile\",\"files\":[\"d\"]}\n");
    refresh(reader, model);
    EXPECT_EQ(model.current_step, 4);
    EXPECT_EQ(model.step.done_count, 0); // cleared by leaving the step and coming back
    EXPECT_EQ(model.step.recent_files, std::deque<std::string>{"d"});
}

TEST_F(ReaderTest, CarriageReturnsAndByteOrderMarksOnEveryLine)
{
    // The start event swaps the six setup steps for one, so "s" is index 0. The line holding just
    // a carriage return must be passed over without disturbing its neighbours.
    append("\xEF\xBB\xBF{\"type\":\"start\",\"t\":7,\"steps\":[{\"id\":\"s\",\"label\":\"S\"}]}\r\n"
           "\xEF\xBB\xBF{\"type\":\"step\",\"id\":\"s\"}\r\n"
           "\r\n"
           "{\"type\":\"progress\",\"id\":\"s\",\"done\":3}\r\n");
    refresh(reader, model);
    EXPECT_TRUE(model.started);
    EXPECT_EQ(model.steps.size(), 1u);
    EXPECT_EQ(model.current_step, 0);
    EXPECT_EQ(model.step.done_count, 3);
}

TEST_F(ReaderTest, ShorterFileResetsAndIsReadAgainInTheSameRefresh)
{
    // The text ends in an unfinished line on purpose. If the reset kept those pending bytes, they
    // would be glued to the front of the new content and spoil its first line.
    append(R"({"type":"start","t":1,"steps":[{"id":"a","label":"A"}]})"
           "\n"
           R"({"type":"step","id":"a"})"
           "\n"
           R"({"type":"progress","id":"a","files":["f"]})"
           "\n{\"unfinished");
    refresh(reader, model);
    ASSERT_TRUE(model.started);
    ASSERT_FALSE(reader.pending_bytes.empty());

    const std::string shorter = R"({"type":"progress","id":"compile","done":2})"
                                "\n{\"t\":";
    // Being shorter than the offset already reached is what marks the file as replaced, so this
    // text has to stay shorter than the first one.
    write(shorter);
    refresh(reader, model);
    // A fresh model (not the setup model: no steps), then the new content: the id names no step.
    ProgressModel expected;
    expected.step.done_count = 2;
    EXPECT_EQ(model, expected);
    EXPECT_EQ(reader.read_offset, static_cast<int64_t>(shorter.size()));
    EXPECT_EQ(reader.pending_bytes, "{\"t\":");

    // A length of zero is also below the offset: the model is reset again, and this time there is
    // nothing to read afterwards.
    write("");
    refresh(reader, model);
    EXPECT_EQ(model, ProgressModel{});
    EXPECT_EQ(reader.read_offset, 0);
    EXPECT_EQ(reader.pending_bytes, "");
}

TEST_F(ReaderTest, RewrittenFileThatGrewPastTheOffsetIsNotNoticed)
{
    const std::string first = step_compile;
    write(first);
    refresh(reader, model);
    ASSERT_EQ(model.current_step, 4);

    // Same length of other bytes, then one more line: reading goes on at the old offset.
    std::string rewritten(first.size() - 1, ' ');
    // The first part is 30 spaces and a line feed, 31 bytes like the line it replaces, so the old
    // offset falls exactly on the start of the new progress line.
    rewritten += "\n{\"type\":\"progress\",\"id\":\"compile\",\"done\":5}\n";
    write(rewritten);
    refresh(reader, model);
    EXPECT_EQ(model.current_step, 4);
    EXPECT_EQ(model.step.done_count, 5);
    EXPECT_EQ(model.steps.size(), 6u); // no reset
    EXPECT_EQ(reader.read_offset, static_cast<int64_t>(rewritten.size()));
}

TEST_F(ReaderTest, UnchangedFileChangesNothing)
{
    // The unfinished tail matters: a second refresh must neither apply it nor add it to
    // pending_bytes again.
    write(step_compile + "{\"type\":");
    refresh(reader, model);
    const ProgressModel before = model;
    const EventReader reader_before = reader;
    refresh(reader, model);
    EXPECT_EQ(model, before);
    EXPECT_EQ(reader.read_offset, reader_before.read_offset);
    EXPECT_EQ(reader.pending_bytes, reader_before.pending_bytes);
}

TEST_F(ReaderTest, CatchUpLargerThanOneReadMatchesLineByLine)
{
    // Several megabytes of lines of varying length, so that lines straddle every internal read boundary, and a
    // last line still unfinished.
    std::string text = "{\"type\":\"start\",\"t\":1,\"steps\":[{\"id\":\"compile\",\"label\":\"C\"}]}\n";
    for (int i = 0; text.size() < 3'500'000; ++i) {
        // The run of x grows from 0 to 96 characters and then starts over, so line lengths keep
        // shifting against a fixed read size.
        text += "{\"type\":\"progress\",\"id\":\"compile\",\"t\":" + std::to_string(2 + i) +
                ",\"done\":" + std::to_string(i) + ",\"total\":999999,\"files\":[\"" +
                std::string(static_cast<std::size_t>(i % 97), 'x') + std::to_string(i) + "\"]}\n";
    }
    text += "{\"type\":\"done\"";
    write(text);
    refresh(reader, model);

    // May begin as a default model although the other began as the setup model, because the first
    // line is a start event and replaces either one.
    ProgressModel expected;
    std::size_t begin = 0;
    // The end pointer is the line feed itself, which is not part of the line. When no more are
    // found, begin is left at the unfinished tail, which the pending bytes are compared with
    // below.
    for (std::size_t lf; (lf = text.find('\n', begin)) != std::string::npos; begin = lf + 1)
        apply_event_line(expected, text.data() + begin, text.data() + lf);
    EXPECT_EQ(model, expected);
    EXPECT_EQ(reader.read_offset, static_cast<int64_t>(text.size()));
    EXPECT_EQ(reader.pending_bytes, text.substr(begin));
    EXPECT_EQ(model.state, BuildState::Running) << "the unfinished done line is not applied";
}

// --- A random event stream read in random pieces ends where one read of the whole file ends ----------------------

std::string random_event_stream(uint32_t seed)
{
    // The standard fixes the numbers mt19937 gives for a seed, so a failing seed can be run again.
    // Adding or removing a draw changes everything generated after it.
    std::mt19937 rng(seed);
    auto one_in = [&](uint32_t n) { return rng() % n == 0; };
    // "other" and the empty id name no step here, and "tools" stops matching once a start event
    // has replaced the setup steps, so unknown ids come up often.
    const std::vector<std::string> ids = {"check", "tools", "compile", "finish", "other", ""};
    auto id = [&] { return ids[rng() % ids.size()]; };
    double t = 1000;
    std::string out;
    for (int i = 0; i < 400; ++i) {
        // One time in ten the clock goes back by 5 seconds; otherwise it moves on by 0 to 9.99.
        t += one_in(10) ? -5.0 : (rng() % 1000) / 100.0;
        std::string line;
        switch (rng() % 12) {
        case 0:
            // Reached with a chance of 1 in 12 and then 1 in 4, which is about 8 starts in 400
            // lines. In the other cases line stays empty and a blank line is written.
            if (one_in(4)) {
                line = "{\"type\":\"start\",\"t\":" + std::to_string(t) + ",\"log\":\"l" + std::to_string(i) +
                       "\",\"steps\":[{\"id\":\"check\",\"label\":\"C\"},{\"id\":\"compile\",\"label\":\"K\"}," +
                       "{\"id\":\"finish\",\"label\":\"F\"}]}";
            }
            break;
        case 1:
        case 2:
            line = "{\"type\":\"step\",\"id\":\"" + id() + "\",\"t\":" + std::to_string(t) + "}";
            break;
        case 3:
        case 4:
        case 5:
        case 6: {
            line = "{\"type\":\"progress\",\"id\":\"" + id() + "\"";
            if (!one_in(4)) line += ",\"t\":" + std::to_string(t);
            // Gives -1.00 to 1.99, so values above 1 that need clamping are included.
            if (!one_in(3)) line += ",\"fraction\":" + std::to_string((static_cast<int>(rng() % 300) - 100) / 100.0);
            if (!one_in(3)) line += ",\"done\":" + std::to_string(rng() % 5000);
            if (!one_in(3)) line += ",\"total\":" + std::to_string(rng() % 5000);
            if (!one_in(3)) line += ",\"eta\":" + std::to_string(static_cast<int>(rng() % 4000) - 10);
            if (!one_in(3)) line += ",\"text\":\"status \\u00e9 " + std::to_string(i) + "\"";
            if (!one_in(4)) {
                line += ",\"files\":[";
                // Zero to eight names: an empty array as well as more than the six the queue
                // keeps.
                const uint32_t n = rng() % 9;
                for (uint32_t k = 0; k < n; ++k) {
                    line += k ? "," : "";
                    line += one_in(8) ? std::string("null")
                                      : "\"unit_" + std::to_string(i) + "_" + std::to_string(k) + ".c\"";
                }
                line += "]";
            }
            line += "}";
            break;
        }
        case 7:
            if (one_in(5))
                line = "{\"type\":\"done\",\"play\":\"cft.exe\",\"folder\":\"game\",\"t\":" + std::to_string(t) + "}";
            break;
        case 8:
            if (one_in(5)) line = "{\"type\":\"error\",\"text\":\"failed at " + std::to_string(i) + "\"}";
            break;
        case 9:
            // The second choice is valid JSON and contains "type" and "done", but as an array, so
            // it must not finish the build.
            line = one_in(2) ? "not json" : "[\"type\",\"done\"]";
            break;
        case 10:
            line = "{\"type\":\"progress\",\"id\":\"compile\",\"done\":";
            break; // cut short
        default:
            line = "{\"type\":\"note\",\"t\":" + std::to_string(t) + "}";
            break;
        }
        // Also hits blank and damaged lines, because it is applied after the line has been chosen.
        if (one_in(8)) line = "\xEF\xBB\xBF" + line;
        out += line + (one_in(4) ? "\r\n" : "\n");
    }
    return out + "{\"type\":\"step\",\"id\":\"finish\"}"; // a last line still being written
}

// Takes just the parameter interface, since TempDirTest already brings in ::testing::Test;
// TestWithParam would add it as a second base.
class EventStreamTest : public TempDirTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(EventStreamTest, PiecewiseReadingMatchesOneRead)
{
    const std::string stream = random_event_stream(GetParam());

    EventReader whole_reader{utf8(dir / "whole.jsonl")};
    write_file(dir / "whole.jsonl", stream);
    ProgressModel whole = make_setup_model();
    refresh(whole_reader, whole);
    ASSERT_TRUE(whole.started); // the stream did exercise the model

    EventReader piece_reader{utf8(dir / "pieces.jsonl")};
    // Created empty, then only appended to. The file never gets shorter, so no reset can hide a
    // mistake in joining the pieces.
    write_file(dir / "pieces.jsonl", "");
    ProgressModel pieces = make_setup_model();
    std::mt19937 rng(GetParam() * 7919u + 1u);
    std::size_t written = 0;
    while (written < stream.size()) {
        // Pieces of 1 to 300 bytes can end inside a line, a byte order mark or a \r\n pair. The
        // limit keeps the last piece within the stream.
        const std::size_t n = std::min<std::size_t>(stream.size() - written, 1 + rng() % 300);
        write_file(dir / "pieces.jsonl", stream.substr(written, n), true);
        written += n;
        // About half the appends are followed by a refresh, so one refresh may see several pieces
        // together.
        if (rng() % 2) refresh(piece_reader, pieces);
    }
    // Needed because the last piece may have been written without a refresh after it.
    refresh(piece_reader, pieces);

    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(piece_reader.read_offset, static_cast<int64_t>(stream.size()));
    EXPECT_EQ(piece_reader.pending_bytes, whole_reader.pending_bytes);
    EXPECT_EQ(piece_reader.pending_bytes, "{\"type\":\"step\",\"id\":\"finish\"}");
}

// The end of Range is not included, so the seeds are 1 to 8.
INSTANTIATE_TEST_SUITE_P(Seeds, EventStreamTest, ::testing::Range<uint32_t>(1, 9));

// --- The line reader and the plain value-tree reading agree, also on lines the script never writes -------------------

// One of the ways a line can differ from what the build script writes: escaped keys and values, duplicate keys,
// stray whitespace, nested values under unknown keys, nesting at the depth limit, damaged or cut bytes.
std::string mutate(std::string line, std::mt19937& rng)
{
    auto pick = [&](const std::vector<std::string>& options) { return options[rng() % options.size()]; };
    // Does nothing when the text is not in the line, so a mutation can leave its line unchanged.
    auto replace_first = [&](const std::string& from, const std::string& to) {
        const std::size_t at = line.find(from);
        if (at != std::string::npos) line.replace(at, from.size(), to);
    };
    const std::size_t brace = line.find('{');
    // The check for an empty line avoids a remainder by zero. For other lines the position is that
    // of an existing byte, so it can be overwritten or erased.
    const std::size_t position = line.empty() ? 0 : rng() % line.size();
    switch (rng() % 11) {
    case 0:
        // The two picks are independent: a key may get an escaped spelling of itself or turn into
        // another key. "d\one" is no valid key at all, as \o is not a JSON escape.
        replace_first(pick({"\"type\"", "\"id\"", "\"files\"", "\"t\"", "\"done\"", "\"steps\"", "\"text\""}),
                      pick({"\"typ\\u0065\"", "\"\\u0069d\"", "\"fil\\u0065s\"", "\"\\u0074\"", "\"d\\one\""}));
        break;
    case 1:
        if (brace != std::string::npos) {
            // Put in front of the event's own keys, so where the first duplicate counts, the
            // inserted one wins.
            line.insert(brace + 1, pick({"\"id\":\"check\",", "\"type\":\"done\",", "\"files\":7,", "\"t\":5,",
                                         "\"t\":null,", "\"text\":[\"a\"],", "\"done\":\"3\","}));
        }
        break;
    case 2: {
        const std::size_t last = line.rfind('}');
        if (last != std::string::npos) {
            // Put behind the event's own keys, so it loses to a key of the same name and takes
            // effect where the line had none, such as a progress event without t.
            line.insert(last,
                        pick({",\"type\":\"error\"", ",\"id\":\"finish\"", ",\"files\":[\"late\"]", ",\"t\":1e9"}));
        }
        break;
    }
    case 3:
        // The position may lie inside a string, where these are raw control characters, and a form
        // feed is not JSON whitespace even between values.
        line.insert(position, pick({" ", "\t", "\r\n", "\n ", "\f"}));
        break;
    case 4:
        if (brace != std::string::npos)
            line.insert(brace + 1, "\"x\":{\"a\":[1,{\"b\":null}],\"c\":\"\\u00e9\\\"q\"},");
        break;
    case 5:
        if (!line.empty())
            line[position] = pick({"\"", "\\", "{", "}", "[", "]", ",", ":", " ", "0", "e", "x", "\x00", "\xff"})[0];
        break;
    case 6:
        if (!line.empty()) line.erase(position, 1);
        break;
    case 7:
        // Cuts the line off before the position; at 0 it becomes empty.
        line.resize(position);
        break;
    case 8:
        if (brace != std::string::npos) {
            // The arrays are json_max_depth - 2 to json_max_depth deep. With the object around
            // them that makes one below the limit, exactly at it and one above.
            const std::size_t depth = json_max_depth - 2 + rng() % 3; // around the limit, counting the event's object
            line.insert(brace + 1, "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        }
        break;
    case 9:
        // Leaves a comma before the former first name. If the array was empty the comma is
        // followed by the closing bracket, and the line is damaged instead.
        replace_first("\"files\":[", "\"files\":[[1,2],{\"a\":\"b\"},\"\\u0041\",true,");
        break;
    default:
        replace_first(pick({"\"compile\"", "\"progress\"", "\"check\""}),
                      pick({"\"comp\\u0069le\"", "\"progr\\u0065ss\"", "\"\\u0063heck\""}));
        break;
    }
    return line;
}

class LineReaderAgreementTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(LineReaderAgreementTest, SameModelAsTheValueTree)
{
    const std::string stream = random_event_stream(GetParam());
    // Seeded apart from the stream; with the same seed the mutations would repeat the draws that
    // built the lines.
    std::mt19937 rng(GetParam() + 100u);
    ProgressModel walked = make_setup_model();
    // Both models live through the whole stream, so a line is compared in whatever state earlier
    // lines left, not just on a fresh model.
    ProgressModel reference = make_setup_model();
    std::size_t begin = 0;
    while (begin < stream.size()) {
        // Without a further line feed, find returns npos, the largest value, and min turns it into
        // the stream's end. The last line is thus applied here, unlike with refresh.
        const std::size_t line_feed = std::min(stream.find('\n', begin), stream.size());
        const std::string original = stream.substr(begin, line_feed - begin);
        begin = line_feed + 1;
        // Variant 0 is the line as generated; variants 1 to 3 stack that many mutations on it, so
        // damage can combine.
        for (int variant = 0; variant < 4; ++variant) {
            std::string line = original;
            for (int i = 0; i < variant; ++i) line = mutate(line, rng);
            apply_line(walked, line);
            const std::vector<char> bytes(line.begin(), line.end());
            reference_apply_line(reference, bytes.data(), bytes.data() + bytes.size());
            // Stops at the first difference, since both models carry it along and later lines
            // would fail for the same reason.
            ASSERT_TRUE(same_model(walked, reference))
                << "after the line: " << line << "\nwalked: " << ::testing::PrintToString(walked)
                << "\nreference: " << ::testing::PrintToString(reference);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LineReaderAgreementTest, ::testing::Range<uint32_t>(1, 9));

} // namespace
