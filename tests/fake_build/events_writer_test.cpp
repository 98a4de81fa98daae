// Event lines of cft-fake-build: JSON escaping, numbers, the keys of each event type, and appending to the file.

#include <gtest/gtest.h>

#include <SDL3/SDL_filesystem.h>
#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "events_writer.hpp"
#include "test_json.hpp"

namespace {

// Texts shared by the round-trip test and the control-character test, so a new entry is checked
// for both at once. The length 12 given with the embedded nul is 8 + 1 + 3 characters; without it
// the string would end at the nul.
std::vector<std::string> tricky_texts()
{
    std::vector<std::string> texts = {
        "",
        "plain text",
        "quote \" inside",
        "back\\slash and C:\\path\\to\\file.nsp",
        "line\nfeed, carriage\rreturn, tab\t, backspace\b, form feed\f",
        "\x01\x1f\x7f",
        "forward / slash",
        "UTF-8: Ação, 日本語, emoji \xF0\x9F\x8E\xAE",
        "\"\\\"\\\\\"",
        std::string("embedded\0nul", 12),
    };
    std::string all_bytes;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // not end. The result holds the 255 bytes from 1 to 255, which is not valid UTF-8 as a whole;
    // zero is covered by the embedded nul above.
    for (int byte = 1; byte < 256; ++byte) all_bytes += static_cast<char>(byte);
    texts.push_back(all_bytes);
    return texts;
}

TEST(JsonString, ReadsBackAsTheSameBytes)
{
    // Goes through the test's own JSON parser instead of comparing text, so it holds whichever
    // escapes json_string picks; the exact spelling is checked in a test of its own.
    for (const std::string& text : tricky_texts()) {
        SCOPED_TRACE(testing::PrintToString(text));
        std::string json = json_string(text);
        TestJson parsed;
        ASSERT_TRUE(parse_test_json(json, parsed)) << json;
        ASSERT_EQ(parsed.kind, TestJson::Kind::String);
        EXPECT_EQ(parsed.text, text);
    }
}

TEST(JsonString, LeavesNoControlCharacterOrLineBreakInTheLine)
{
    for (const std::string& text : tricky_texts()) {
        std::string json = json_string(text);
        // The cast is needed where char is signed: the byte 0xC3 would otherwise compare as -61
        // and fail, though it is an ordinary part of a UTF-8 character.
        for (char c : json) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << testing::PrintToString(text);
    }
}

TEST(JsonString, UsesTheShortEscapesAndLowerCaseHexForTheRest)
{
    // The last three rows mark the borders: a nul byte is escaped and does not end the text, a
    // slash stays bare although JSON would allow an escape, and a two-byte UTF-8 character passes
    // through unchanged. 0x7f is escaped even though JSON does not ask for it.
    const struct {
        std::string text;
        const char* json;
    } cases[] = {
        {"\"", R"("\"")"},
        {"\\", R"("\\")"},
        {"\n", R"("\n")"},
        {"\r", R"("\r")"},
        {"\t", R"("\t")"},
        {"\b", R"("\b")"},
        {"\f", R"("\f")"},
        {"\x01", R"("\u0001")"},
        {"\x1f", R"("\u001f")"},
        {"\x7f", R"("\u007f")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"/", R"("/")"},
        {"\xC3\xA7", "\"\xC3\xA7\""},
    };
    for (const auto& c : cases) EXPECT_EQ(json_string(c.text), c.json) << testing::PrintToString(c.text);
}

TEST(JsonNumber, ReadsBackAsTheSameValue)
{
    // The comparison is exact, so json_number must write enough digits for a double to come back
    // bit for bit; 1.0 / 3.0 would fail with only six. The largest and the smallest positive
    // double cover the ends of the exponent range.
    for (double value : {0.0, -0.5, 0.1, 1.0 / 3.0, 1.5, 12.25, 1e-7, 1e21, 1797187811.123, -1.0,
                         std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()}) {
        std::string json = json_number(value);
        TestJson parsed;
        ASSERT_TRUE(parse_test_json(json, parsed)) << json;
        ASSERT_EQ(parsed.kind, TestJson::Kind::Number) << json;
        EXPECT_EQ(parsed.number, value) << json;
    }
}

TEST(JsonNumber, NonFiniteValuesBecomeNull)
{
    // JSON has no spelling for infinity or NaN, so writing them as numbers would make the whole
    // event line unreadable.
    for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(json_number(value), "null");
    }
}

// Parses an event line and checks the keys every event carries.
TestJson parse_event(const std::string& line, const char* type, double t)
{
    // GoogleTest's ASSERT macros work only in functions that return void, so this helper uses
    // EXPECT and goes on after a failure. That is why the size and the pointers are tested before
    // they are used.
    TestJson event;
    EXPECT_TRUE(parse_test_json(line, event)) << line;
    EXPECT_EQ(event.kind, TestJson::Kind::Object);
    // The line feed that ends an event is not part of what event_line returns; a break inside the
    // line would split one event into two.
    EXPECT_EQ(line.find('\n'), std::string::npos);
    if (event.members.size() >= 2) {
        // "type" and "t" come first, so that a person reading the file sees them at once.
        EXPECT_EQ(event.members[0].first, "type");
        EXPECT_EQ(event.members[1].first, "t");
    }
    const TestJson* type_value = event.get("type");
    const TestJson* t_value = event.get("t");
    EXPECT_TRUE(type_value && type_value->kind == TestJson::Kind::String && type_value->text == type) << line;
    EXPECT_TRUE(t_value && t_value->kind == TestJson::Kind::Number) << line;
    if (t_value) {
        // Half a millisecond is the most that rounding to three decimals can change.
        EXPECT_NEAR(t_value->number, t, 0.0005); // written to the millisecond
    }
    return event;
}

// Keeps the order in which the keys were written, so comparing the result with a list checks the
// order as well as the presence of the keys.
std::vector<std::string> keys_of(const TestJson& event)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : event.members) keys.push_back(key);
    return keys;
}

// One decimal more than an event keeps, so rounding shows: .6789 has to be written as .679, while
// cutting it to .678 would be off by 0.0009 and fail in parse_event.
const double some_time = 1797187811.6789;

TEST(EventLine, StartCarriesTheDefaultStepsUnlessGivenOthers)
{
    Command start;
    start.kind = CommandKind::Start;
    // Variant 0 leaves the steps unset and expects the default ones, variant 1 gives a list with
    // quotes and an empty label, and variant 2 gives an empty list, which must be written as an
    // empty array and not be replaced by the defaults.
    for (int variant = 0; variant < 3; ++variant) {
        std::vector<ScenarioStep> expected = default_steps();
        if (variant == 1) start.steps = expected = {{"a", "Alpha \"one\""}, {"b", ""}};
        if (variant == 2) start.steps = expected = {};
        TestJson event = parse_event(event_line(start, some_time), "start", some_time);
        EXPECT_EQ(keys_of(event), (std::vector<std::string>{"type", "t", "steps"}));
        const TestJson* steps = event.get("steps");
        ASSERT_TRUE(steps && steps->kind == TestJson::Kind::Array);
        // Stops here on a different length, since the loop below indexes the parsed items by the
        // expected count.
        ASSERT_EQ(steps->items.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const TestJson* id = steps->items[i].get("id");
            const TestJson* label = steps->items[i].get("label");
            ASSERT_TRUE(id && label);
            EXPECT_EQ(id->text, expected[i].id);
            EXPECT_EQ(label->text, expected[i].label);
        }
    }
}

TEST(EventLine, StartCarriesTheLogWhenGiven)
{
    Command start;
    start.kind = CommandKind::Start;
    start.log = "C:\\Setup\\build\\gerar.log";
    TestJson event = parse_event(event_line(start, some_time), "start", some_time);
    ASSERT_NE(event.get("log"), nullptr);
    EXPECT_EQ(event.get("log")->text, *start.log);
}

TEST(EventLine, EachTypeCarriesExactlyTheKeysThatWereGiven)
{
    // Pairs a command with the exact key list of its event. A field appears when it was given,
    // even if it is empty, and the order belongs to the writer: in the "done" rows folder is set
    // before play, yet play is written first.
    struct Case {
        Command command;
        const char* type;
        std::vector<std::string> keys;
    };
    std::vector<Case> cases;
    {
        Command c;
        c.kind = CommandKind::Step;
        // The row takes a copy of the command, so the fields set on it afterwards belong to the
        // later rows only.
        cases.push_back({c, "step", {"type", "t"}});
        c.id = "";
        cases.push_back({c, "step", {"type", "t", "id"}});
    }
    {
        Command c;
        c.kind = CommandKind::Progress;
        cases.push_back({c, "progress", {"type", "t"}});
        c.id = "compile";
        c.eta = 3;
        cases.push_back({c, "progress", {"type", "t", "id", "eta"}});
        c.fraction = 0.25;
        c.text = "x";
        c.done = 1;
        c.total = 4;
        // An empty list that was given still has to produce the "files" key.
        c.files = std::vector<std::string>{};
        cases.push_back({c, "progress", {"type", "t", "id", "fraction", "text", "done", "total", "eta", "files"}});
    }
    {
        Command c;
        c.kind = CommandKind::Done;
        cases.push_back({c, "done", {"type", "t"}});
        c.folder = "F";
        cases.push_back({c, "done", {"type", "t", "folder"}});
        c.play = "P";
        cases.push_back({c, "done", {"type", "t", "play", "folder"}});
    }
    {
        Command c;
        c.kind = CommandKind::Error;
        cases.push_back({c, "error", {"type", "t"}});
        c.text = "";
        cases.push_back({c, "error", {"type", "t", "text"}});
    }
    for (const Case& c : cases) {
        std::string line = event_line(c.command, some_time);
        SCOPED_TRACE(line);
        EXPECT_EQ(keys_of(parse_event(line, c.type, some_time)), c.keys);
    }
}

TEST(EventLine, ProgressValuesReadBack)
{
    Command c;
    c.kind = CommandKind::Progress;
    c.id = "compile";
    c.fraction = 0.375;
    c.text = "Compiling \"unit\"\twith tab";
    c.done = -7;
    // Too large for 32 bits, so a counter narrowed on the way would show. A double still holds it
    // exactly, which the comparison below relies on.
    c.total = 9000000000;
    c.eta = 12.5;
    c.files = std::vector<std::string>{"src/game/unit_0001.c", "", "name with \\ and \""};
    TestJson event = parse_event(event_line(c, some_time), "progress", some_time);
    EXPECT_EQ(event.get("id")->text, *c.id);
    EXPECT_EQ(event.get("fraction")->number, *c.fraction);
    EXPECT_EQ(event.get("text")->text, *c.text);
    EXPECT_EQ(event.get("done")->number, static_cast<double>(*c.done));
    EXPECT_EQ(event.get("total")->number, static_cast<double>(*c.total));
    EXPECT_EQ(event.get("eta")->number, *c.eta);
    const TestJson* files = event.get("files");
    // Stops on a wrong count before the loop reads the parsed items by index.
    ASSERT_EQ(files->items.size(), c.files->size());
    for (std::size_t i = 0; i < c.files->size(); ++i) EXPECT_EQ(files->items[i].text, (*c.files)[i]);
}

TEST(EventLine, OtherCommandsMakeNoEvent)
{
    for (CommandKind kind :
         {CommandKind::Units, CommandKind::Print, CommandKind::PrintErr, CommandKind::Sleep, CommandKind::Raw,
          CommandKind::RawNoLf, CommandKind::Crash, CommandKind::Exit, CommandKind::Hang, CommandKind::SpawnChild,
          CommandKind::SpawnGrandchild, CommandKind::Monitor}) {
        Command c;
        c.kind = kind;
        // Text that looks like an event, to show that the kind of command decides and not its
        // content: even a raw command gets an empty string from event_line.
        c.text = "{}";
        EXPECT_EQ(event_line(c, some_time), "") << static_cast<int>(kind);
    }
}

TEST(WallClock, IsSecondsSinceTheUnixEpoch)
{
    // Any time after this program was written and before the year 2100.
    double now = wall_clock_seconds();
    // The bounds catch a wrong unit or starting point: a count in milliseconds would be about a
    // thousand times too large, and a clock that starts with the program would be far too small.
    EXPECT_GT(now, 1.7e9);
    EXPECT_LT(now, 4.1e9);
}

// A file in a fresh folder under the current directory, removed again by the destructor.
struct ScratchFile {
    std::string folder;
    std::string path;

    explicit ScratchFile(const char* name)
    {
        char* cwd = SDL_GetCurrentDirectory();
        static int counter = 0;
        // SDL returns the current directory with a separator at its end, so the folder name is
        // added directly. The counter keeps several scratch folders of one process apart.
        folder = std::string(cwd ? cwd : "") + "fake_build_writer_" + std::to_string(++counter) + "_" + name;
        SDL_free(cwd);
        SDL_CreateDirectory(folder.c_str());
        path = folder + "/events.jsonl";
        // The counter starts again in every process, so a run that was cut short may have left a
        // file under the same name; its content would otherwise come before what the test appends.
        SDL_RemovePath(path.c_str());
    }
    ~ScratchFile()
    {
        // The file has to go first, because SDL_RemovePath removes a folder only when it is empty.
        SDL_RemovePath(path.c_str());
        SDL_RemovePath(folder.c_str());
    }
    std::string content() const
    {
        std::size_t size = 0;
        void* data = SDL_LoadFile(path.c_str(), &size);
        // Built with an explicit length so that nul bytes survive. A missing file gives an empty
        // string, the same as an empty file.
        std::string text(static_cast<const char*>(data ? data : ""), data ? size : 0);
        SDL_free(data);
        return text;
    }
};

TEST(AppendToFile, CreatesTheFileAndAppendsEachPieceAfterTheLast)
{
    ScratchFile file("append");
    // The middle pieces form one line only if nothing is added between them, and the long last
    // piece checks that a large append is written whole.
    const std::vector<std::string> pieces = {"{\"type\":\"start\"}\n", "half a li", "ne\n", std::string(100000, 'x')};
    std::string expected;
    for (const std::string& piece : pieces) {
        std::string error;
        ASSERT_TRUE(append_to_file(file.path, piece, 0, error)) << error;
        // Success must leave the error text alone, so a caller may reuse the variable.
        EXPECT_TRUE(error.empty());
        expected += piece;
        EXPECT_EQ(file.content(), expected);
    }
}

TEST(AppendToFile, KeepsWhatTheFileAlreadyHeld)
{
    ScratchFile file("keep");
    SDL_IOStream* io = SDL_IOFromFile(file.path.c_str(), "wb");
    // Written in binary mode and closed again before the append, so the bytes stay as given and no
    // open handle stands in the way.
    ASSERT_NE(io, nullptr);
    SDL_WriteIO(io, "before\n", 7);
    SDL_CloseIO(io);
    std::string error;
    ASSERT_TRUE(append_to_file(file.path, "after\n", 0, error)) << error;
    EXPECT_EQ(file.content(), "before\nafter\n");
}

TEST(AppendToFile, FailsWithTheFileNameWhenTheFolderDoesNotExist)
{
    ScratchFile file("missing");
    // The scratch folder exists but the one below it does not: append_to_file creates a missing
    // file, not a missing folder.
    std::string path = file.folder + "/no such folder/events.jsonl";
    std::string error;
    EXPECT_FALSE(append_to_file(path, "x\n", 0, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

TEST(AppendToFile, WaitsForAReaderThatHoldsTheFile)
{
    // On Windows the reader's open shuts writers out until it closes; elsewhere the open never collides and the
    // append goes through at once. Either way the line must end up in the file.
    ScratchFile file("reader");
    std::string error;
    ASSERT_TRUE(append_to_file(file.path, "first\n", 0, error)) << error;
    SDL_IOStream* reader = SDL_IOFromFile(file.path.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // Lets go of the file after 100 ms, well inside the 5000 ms the append below may wait.
    std::thread release([reader] {
        SDL_Delay(100);
        SDL_CloseIO(reader);
    });
    bool appended = append_to_file(file.path, "second\n", 5000, error);
    // Joined before anything is checked: a std::thread destroyed while still joinable ends the
    // program, and the file must not be read back until the reader has closed it. An ASSERT
    // between the thread's start and this line could return too early.
    release.join();
    EXPECT_TRUE(appended) << error;
    EXPECT_EQ(file.content(), "first\nsecond\n");
}

#ifdef _WIN32
TEST(AppendToFile, GivesUpWhenTheReaderNeverLetsGo)
{
    ScratchFile file("held");
    std::string error;
    ASSERT_TRUE(append_to_file(file.path, "first\n", 0, error)) << error;
    SDL_IOStream* reader = SDL_IOFromFile(file.path.c_str(), "rb");
    ASSERT_NE(reader, nullptr);
    // The reader stays open for longer than the 20 ms allowed, so the append must report failure
    // and leave the file as it was.
    EXPECT_FALSE(append_to_file(file.path, "second\n", 20, error));
    EXPECT_NE(error.find(file.path), std::string::npos) << error;
    // Closed before the content is read and before the scratch file's destructor removes the file,
    // which the open handle could prevent.
    SDL_CloseIO(reader);
    EXPECT_EQ(file.content(), "first\n");
}
#endif

} // namespace
