// cft-screen-shots <output folder> <fixture folder>: every screen of both modes, drawn offscreen by SDL's software
// renderer with a fixed frame clock, saved as BMP files. For looking at the screens, and for comparing them byte for
// byte before and after a change that should not move a pixel. The fixture folder receives small generated game
// files; its path shows on the screens, so keep it the same between the runs that are compared.
#include <SDL3/SDL.h>
#include <SDL3/SDL_main.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "app/backdrop_cache.hpp"
#include "app/launch_options.hpp"
#include "app/ui_style.hpp"
#include "app/window_metrics.hpp"
#include "game_files.hpp"
#include "monitor/monitor.hpp"
#include "platform/file_writer.hpp"
#include "platform/utf8_path.hpp"
#include "platform/tree_lock.hpp"
#include "progress/build_clock.hpp"
#include "progress/failure_report.hpp"
#include "text/language_choice.hpp"
#include "text/texts.hpp"
#include "setup/check_flow.hpp"
#include "setup/choice_updates.hpp"
#include "setup/pickers/file_browser.hpp"
#include "setup/game_actions.hpp"
#include "setup/setup_mode.hpp"
#include "setup/default_steps.hpp"
#include "ui/text_fit.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int shot_width = 1120; // the reference size: the UI scale is exactly 1
constexpr int shot_height = 700;
constexpr int frames_per_shot = 4; // a modal popup sizes itself over the first frames
constexpr float frame_seconds = 1.0f / 30.0f;

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// With --check-fit, every screen is drawn at the base size and at the smallest window (and so the smallest UI scale)
// instead of saved, and the texts that did not fit their fixed widths are listed.
bool check_fit = false;
std::atomic<bool> shots_over{false}; // ends the workers the shots hold up
int cut_count = 0;

struct ShotSize {
    int width;
    int height;
    float scale;
};

ShotSize smallest_shot()
{
    return {window_metrics.min_width, window_metrics.min_height,
            compute_ui_scale(window_metrics.min_width, window_metrics.min_height, 1.0f)};
}

// The size the shots are saved at: the base size, or with --smallest the smallest window.
ShotSize shot_size{shot_width, shot_height, 1.0f};

// Draws frames_per_shot frames of draw in a fresh UI context at this size; the renderer then holds the last one.
void draw_frames(SDL_Renderer* renderer, const ShotSize& size, const std::function<void(float scale)>& draw)
{
    ImGui::CreateContext();
    configure_imgui(1.0f);
    ImGui_ImplSDLRenderer3_Init(renderer);
    BackdropCache backdrop = make_backdrop_cache(true);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(size.width), static_cast<float>(size.height));
    apply_ui_scale(size.scale);
    for (int frame = 0; frame < frames_per_shot; ++frame) {
        // The screen settles over the first frames (a popup sizes itself, a crowded card hides its reassurance line):
        // only the last one's cut texts count.
        if (frame == frames_per_shot - 1) take_cut_texts();
        io.DeltaTime = frame_seconds;
        ImGui_ImplSDLRenderer3_NewFrame();
        ImGui::NewFrame();
        draw(size.scale);
        ImGui::Render();
        render_frame(renderer, backdrop, ImGui::GetDrawData(), size.scale);
    }
    destroy_backdrop(backdrop);
    ImGui_ImplSDLRenderer3_Shutdown();
    ImGui::DestroyContext();
}

// Draws the screen at both sizes and prints what did not fit; true when everything did.
bool check_fit_of(SDL_Renderer* renderer, const fs::path& file, const std::function<void(float scale)>& draw)
{
    const ShotSize sizes[] = {{shot_width, shot_height, 1.0f}, smallest_shot()};
    keep_cut_texts(true);
    take_cut_texts();
    bool fits = true;
    for (const ShotSize& size : sizes) {
        draw_frames(renderer, size, draw);
        for (const std::string& cut : take_cut_texts()) {
            std::printf("%s at %dx%d (UI scale %.2f): %s\n", utf8(file.stem()).c_str(), size.width, size.height,
                        static_cast<double>(size.scale), cut.c_str());
            ++cut_count;
            fits = false;
        }
    }
    return fits;
}

// Draws frames_per_shot frames of draw in a fresh UI context and saves the last one.
bool shoot(const fs::path& file, const std::function<void(float scale)>& draw)
{
    SDL_Surface* surface = SDL_CreateSurface(shot_size.width, shot_size.height, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer == nullptr) return false;
    if (check_fit) {
        check_fit_of(renderer, file, draw);
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
        return true; // the count decides the exit code
    }
    draw_frames(renderer, shot_size, draw);
    SDL_RenderPresent(renderer);
    SDL_Surface* pixels = SDL_RenderReadPixels(renderer, nullptr);
    const bool saved = pixels != nullptr && SDL_SaveBMP(pixels, utf8(file).c_str());
    if (pixels != nullptr) SDL_DestroySurface(pixels);
    SDL_DestroyRenderer(renderer);
    SDL_DestroySurface(surface);
    if (!saved) std::fprintf(stderr, "cft-screen-shots: %s: %s\n", utf8(file).c_str(), SDL_GetError());
    return saved;
}

// A build in its compile step, well under way.
ProgressModel compiling(ProgressModel model)
{
    model.started = true;
    model.start_time = wall_clock_now() - 600.2; // "10 min" while the shot is taken
    model.last_event_time = model.start_time + 590.0;
    model.log_path = "C:\\CFT\\build\\build.log";
    begin_step(model, 4);
    model.step.fraction = 0.42;
    model.step.status_text = "Compiling the translated code";
    model.step.done_count = 420;
    model.step.total_count = 1000;
    model.step.eta_seconds = 754.0;
    model.step.recent_files = {"recomp_0419.c", "recomp_0418.c", "recomp_0417.c", "recomp_0416.c", "recomp_0415.c"};
    return model;
}

ProgressModel finished(ProgressModel model, BuildState state)
{
    model = compiling(model);
    model.start_time = 1'700'000'000.0;
    model.last_event_time = model.start_time + 1834.0;
    model.state = state;
    if (state == BuildState::Done) {
        model.current_step = static_cast<int32_t>(model.steps.size());
        model.play_path = "C:\\CFT\\Jogar no PC\\cft.exe";
        model.game_folder = "C:\\CFT\\Jogar no PC";
    }
    if (state == BuildState::Failed) model.error_text = "The compiler stopped: recomp_0420.c: out of memory.";
    return model;
}

struct Fixture {
    fs::path setup_folder;
    fs::path game_files;
    FileChoices choices;
};

Fixture make_fixture(const fs::path& folder)
{
    Fixture fixture;
    fixture.setup_folder = folder / "CFT Recomp";
    fixture.game_files = fixture.setup_folder / "Game Files";
    fs::create_directories(fixture.game_files / "DLC");
    fixtures::write_package(fixture.game_files / "Crown Forge Tactics [0100A7C2095D8000].nsp", fixtures::us_base);
    fixtures::write_package(fixture.game_files / "Crown Forge Tactics Update 1.5.0.nsp", fixtures::us_update);
    fixtures::write_package(fixture.game_files / "DLC" / "Extra Map Pack.nsp", fixtures::us_dlc);
    fixtures::write_package(fixture.game_files / "DLC" / "Extra Heroes.nsp", fixtures::us_dlc + 1);
    fixtures::write_keys(fixture.game_files / "prod.keys");
    fs::create_directories(fixture.game_files / "Saves");
    // A bad dump: a base game copied in half, keys without the master key the update needs.
    const fs::path broken = folder / "Broken Dumps";
    fixtures::write_package(broken / "Crown Forge Tactics (copy stopped).nsp", fixtures::us_base, 14ull << 30);
    fs::resize_file(broken / "Crown Forge Tactics (copy stopped).nsp", 6ull << 30);
    fixtures::write_keys(broken / "old prod.keys", 0, 10);
    // A base whose ticket asks for a newer master key than the update's does.
    fixtures::write_package(broken / "Crown Forge Tactics (newer ticket).nsp", fixtures::us_base, 0, {0x010004, 0x0C});
    // Dumps off a card: a base game split into three parts (sparse: 14 GB in all), a cartridge image, a compressed
    // update.
    const fs::path card = folder / "Card Dumps";
    const fs::path split = card / "Crown Forge Tactics [0100A7C2095D8000].nsp";
    const uint64_t split_size = 14ull << 30;
    const uint64_t header_size = fixtures::package_bytes(fixtures::us_base).size();
    const std::string header = fixtures::package_bytes(fixtures::us_base, split_size - header_size);
    fs::create_directories(split);
    fixtures::write_file(split / "00", header);
    fs::resize_file(split / "00", 4ull << 30);
    fixtures::write_file(split / "01", "");
    fs::resize_file(split / "01", 4ull << 30);
    fixtures::write_file(split / "02", "");
    fs::resize_file(split / "02", split_size - (8ull << 30));
    fixtures::write_file(card / "Crown Forge Tactics.xci", fixtures::xci_bytes(fixtures::cartridge_names(false)));
    fixtures::write_file(card / "Crown Forge Tactics [0100A7C2095D8000].xci",
                         fixtures::xci_bytes(fixtures::cartridge_names(false)));
    fixtures::write_file(card / "Crown Forge Tactics Update [0100A7C2095D8800].nsz",
                         fixtures::nsz_bytes(fixtures::us_update));
    fixture.choices.base = utf8(fixture.game_files / "Crown Forge Tactics [0100A7C2095D8000].nsp");
    fixture.choices.update = utf8(fixture.game_files / "Crown Forge Tactics Update 1.5.0.nsp");
    fixture.choices.keys = utf8(fixture.game_files / "prod.keys");
    fixture.choices.dlc_dir = utf8(fixture.game_files / "DLC");
    return fixture;
}

void base_setup(SetupState& state, const Fixture& fixture)
{
    state.places = setup_places_in(utf8(fixture.setup_folder), utf8(fixture.setup_folder / "data"));
    state.places.release = "v1.2.0";
    state.choices = fixture.choices;
    // The same shots on every machine: plenty of room, whatever this disk has.
    state.place_system.disk_space = [](const std::string&) {
        return std::optional<DiskSpace>(DiskSpace{uint64_t{500} << 30, "C:"});
    };
}

bool shoot_setup(const fs::path& file, const std::function<void(SetupState&)>& prepare, const Fixture& fixture)
{
    SetupState state;
    base_setup(state, fixture);
    prepare(state);
    if (state.view.screen == SetupScreen::Files)
        judge_choices(state); // as every turn of the program does before drawing
    return shoot(file, [&](float scale) { draw_setup(state, nullptr, scale); });
}

bool shoot_monitor(const fs::path& file, const ProgressModel& model)
{
    MonitorState state = make_monitor_state("events.jsonl", 0);
    state.follower.model = model;
    state.release = "v1.2.0";
    return shoot(file, [&](float scale) { draw_monitor(state, scale, ImGui::GetTime()); });
}

} // namespace

int main(int argc, char** argv)
{
    const std::string option = argc == 4 ? argv[1] : "";
    check_fit = option == "--check-fit";
    if (option == "--smallest") shot_size = smallest_shot();
    if (check_fit || option == "--smallest") ++argv, --argc;
    if (argc != 3) {
        std::fprintf(stderr, "usage: cft-screen-shots [--check-fit | --smallest] <output folder> <fixture folder>\n");
        return 2;
    }
    // The screens in the language CFT_LANGUAGE names, read as the program reads it; English otherwise, whatever the
    // machine's language.
    set_language(choose_language(read_launch_settings().language, {}));
    const fs::path out = fs::u8path(argv[1]);
    fs::create_directories(out);
    const Fixture fixture = make_fixture(fs::u8path(argv[2]));

    bool ok = true;
    ok = shoot_setup(
             out / "setup-files.bmp", [](SetupState&) {}, fixture) &&
         ok;
    {
        // A game built earlier: "Back to Play" beside the build button. Only this shot has it.
        const fs::path game_exe = path_from_utf8(setup_places_in(utf8(fixture.setup_folder), "").game_exe);
        fs::create_directories(game_exe.parent_path());
        std::ofstream(game_exe) << "MZ";
        ok = shoot_setup(out / "setup-files-built.bmp", [](SetupState&) {}, fixture) && ok;
        fs::remove(game_exe);
    }
    ok = shoot_setup(
             out / "setup-files-empty.bmp",
             [](SetupState& s) {
                 s.choices = FileChoices{};
                 s.choices.keys = s.places.setup_folder; // a folder is no keys file: a red verdict
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-message.bmp",
             [](SetupState& s) {
                 s.choices.update = s.choices.base; // the base game where the update belongs
                 s.notice = {tr_format(TextId::drop_refused, {"notes.txt"}), NoticeKind::Problem};
                 s.view.drag_over = true;
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-held.bmp",
             [](SetupState& s) {
                 // A build refused while processes of an earlier one run: named, with the offer to end them.
                 s.notice = {tr_format(TextId::build_still_running_by, {"pwsh (4711), cft-tree-keeper (4710)"}),
                             NoticeKind::Problem};
                 s.run.holders_notice = s.notice.text;
                 s.run.holders_offered = true;
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-bad-dump.bmp",
             [&](SetupState& s) {
                 const fs::path broken = fs::path(fixture.setup_folder).parent_path() / "Broken Dumps";
                 s.choices.base = utf8(broken / "Crown Forge Tactics (copy stopped).nsp");
                 s.choices.keys = utf8(broken / "old prod.keys");
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-bad-place.bmp",
             [&](SetupState& s) {
                 // A nearly full drive inside OneDrive that cannot be written to: more notes than there is room for.
                 s.place_system.disk_space = [](const std::string&) {
                     return std::optional<DiskSpace>(DiskSpace{(uint64_t{3} << 30) + (uint64_t{1} << 28), "C:"});
                 };
                 s.place_system.onedrive_folders = {utf8(fs::path(fixture.setup_folder).parent_path())};
                 s.place_system.can_write_in = [](const std::string&) { return false; };
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-crowded.bmp",
             [&](SetupState& s) {
                 // Everything at once: two verdicts that wrap, every note, and a notice under the buttons.
                 const fs::path broken = fs::path(fixture.setup_folder).parent_path() / "Broken Dumps";
                 s.choices.base = utf8(broken / "Crown Forge Tactics (copy stopped).nsp");
                 s.choices.update = s.choices.base;
                 s.choices.keys = utf8(broken / "old prod.keys");
                 s.place_system.disk_space = [](const std::string&) {
                     return std::optional<DiskSpace>(DiskSpace{uint64_t{3} << 30, "C:"});
                 };
                 s.place_system.onedrive_folders = {utf8(fs::path(fixture.setup_folder).parent_path())};
                 s.place_system.can_write_in = [](const std::string&) { return false; };
                 s.notice = {tr_format(TextId::drop_refused, {"notes.txt"}), NoticeKind::Problem};
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-old-keys-base.bmp",
             [&](SetupState& s) {
                 const fs::path broken = fs::path(fixture.setup_folder).parent_path() / "Broken Dumps";
                 s.choices.base = utf8(broken / "Crown Forge Tactics (newer ticket).nsp");
                 s.choices.keys = utf8(broken / "old prod.keys");
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-folder-gone.bmp",
             [](SetupState& s) { s.place_system.folder_exists = [](const std::string&) { return false; }; }, fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-changed.bmp",
             [&](SetupState& s) {
                 // The base cut short between the screen's last look and a press of "Build again".
                 const fs::path broken = fs::path(fixture.setup_folder).parent_path() / "Broken Dumps";
                 s.choices.base = utf8(broken / "Crown Forge Tactics (copy stopped).nsp");
                 s.notice = {tr(TextId::files_changed_at_start), NoticeKind::Problem};
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-checked.bmp",
             [](SetupState& s) {
                 // Earlier checks of these very files: the update's second content did not match.
                 for (const std::string& path : packages_to_check(s.choices, [&] {
                          evaluate_choices(s.evaluation, s.choices);
                          return s.evaluation;
                      }())) {
                     const bool update = path == s.choices.update;
                     s.checks.records.push_back(
                         {*stamp_of(path),
                          {update ? CheckOutcome::Damaged : CheckOutcome::Match, update ? 2 : 3,
                           update ? "9a3c41d07e2b5f6c8d1e0f2a3b4c5d6e.nca" : ""}});
                 }
                 mark_unevaluated(s.evaluation); // as at start: the screen judges the files and looks up the record
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-checking.bmp",
             [](SetupState& s) {
                 // A check held at 1.2 of 2.9 GB until the shot's state is gone.
                 FilesCheck& check = s.checks.run;
                 judge_choices(s);
                 check.packages = packages_to_check(s.choices, s.evaluation); // the files on screen
                 check.work = std::make_shared<CheckWork>();
                 check.work->packages = check.packages;
                 check.work->bytes_total = (uint64_t{29} << 30) / 10;
                 check.work->sized = check.packages.size();
                 check.work->bytes_done = (uint64_t{12} << 30) / 10;
                 check.workers.push_back(start_worker([work = check.work] {
                     while (!work->stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                 }));
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-searching.bmp",
             [](SetupState& s) {
                 // A search that stays at 1,234 packages until the shot's state is gone.
                 s.search.work = [](const SearchRequest& request, const SearchSignals& signals) {
                     signals.packages_read = 1234;
                     while (!signals.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     return request.before;
                 };
                 start_folder_search(s, {s.places.setup_folder});
                 while (search_packages_read(s.search) == 0) std::this_thread::yield();
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-looking.bmp",
             [](SetupState& s) {
                 // A look held at the update (a share that stopped answering) for longer than a moment, until the
                 // shots are over.
                 judge_choices(s);
                 s.files_looked_at = -1e9;
                 s.looks.run.work = [](const LookRequest& request, std::atomic<int32_t>& reading) {
                     reading = 1;
                     while (!shots_over.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     return LookResult{request.choices, request.before, false, std::nullopt};
                 };
                 begin_choice_look(s, DiskLook::Look, 0.0);
                 s.looks.run.began_at = -1e9;
             },
             fixture) &&
         ok;
    const fs::path card = fs::path(fixture.setup_folder).parent_path() / "Card Dumps";
    ok = shoot_setup(
             out / "setup-files-split.bmp",
             [&](SetupState& s) { s.choices.base = utf8(card / "Crown Forge Tactics [0100A7C2095D8000].nsp"); },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-files-joining.bmp",
             [&](SetupState& s) {
                 // A join held at 6.0 of 14.0 GB until the shot's state is gone.
                 s.choices.base = utf8(card / "Crown Forge Tactics [0100A7C2095D8000].nsp");
                 PartJoin& join = s.joins.run;
                 join.work = std::make_shared<JoinWork>();
                 join.work->bytes_total = 14ull << 30;
                 join.work->bytes_done = 6ull << 30;
                 join.started_at = -4.0; // about 1.6 GB/s by the shot's frame clock
                 join.worker = start_worker([work = join.work] {
                     while (!work->stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     work->result = JoinResult{JoinOutcome::Stopped};
                     work->finished = true;
                 });
             },
             fixture) &&
         ok;
    // A cartridge image and a compressed update; the named one gives the longest verdicts these forms have.
    for (const auto& [shot, cartridge] : {std::pair{"setup-files-other-forms.bmp", "Crown Forge Tactics.xci"},
                                          std::pair{"setup-files-other-forms-named.bmp",
                                                    "Crown Forge Tactics [0100A7C2095D8000].xci"}}) {
        ok = shoot_setup(
                 out / shot,
                 [&](SetupState& s) {
                     s.choices.base = utf8(card / cartridge);
                     s.choices.update = utf8(card / "Crown Forge Tactics Update [0100A7C2095D8800].nsz");
                 },
                 fixture) &&
             ok;
    }
    ok = shoot_setup(
             out / "setup-building.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Building;
                 s.follower.model = compiling(make_setup_model());
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-starting.bmp", [](SetupState& s) { s.view.screen = SetupScreen::Building; }, fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-prompt.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Building;
                 s.follower.model = compiling(make_setup_model());
                 s.view.stop_prompt = true;
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-ready.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Ready;
                 s.follower.model = finished(make_setup_model(), BuildState::Done);
                 s.notice = {tr(TextId::shortcut_made), NoticeKind::Good};
                 s.view.focus_primary = true;
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-ready-failed-play.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Ready;
                 s.notice = {tr_format(TextId::play_failed, {s.places.game_exe}), NoticeKind::Problem};
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-stopped.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Stopped;
                 s.follower.model = finished(make_setup_model(), BuildState::Failed);
                 s.notice = {tr(TextId::copied), NoticeKind::Info};
                 s.view.focus_primary = true;
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-stopped-cancelled.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Stopped;
                 s.follower.model = finished(make_setup_model(), BuildState::Failed);
                 s.follower.model.error_text = tr(TextId::cancelled);
                 s.run.stopping = true;
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-ready-play-held.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Ready;
                 s.game_started_at = 0.0; // just started: Play waits
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-building-stopping.bmp",
             [](SetupState& s) {
                 s.view.screen = SetupScreen::Building;
                 s.follower.model = compiling(make_setup_model());
                 s.run.stopping = true;
             },
             fixture) &&
         ok;
    // A keeper killed from outside, processes that could not be ended (their lock held for the shot) and a log cut
    // by a full disk.
    TreeLock* held = nullptr;
    ok = shoot_setup(
             out / "setup-stopped-leftovers.bmp",
             [&](SetupState& s) {
                 s.view.screen = SetupScreen::Stopped;
                 s.follower.model = finished(make_setup_model(), BuildState::Failed);
                 s.follower.model.error_text = tr(TextId::keeper_lost);
                 fs::create_directories(path_from_utf8(s.places.build_folder));
                 TreeLockTake taken = TreeLockTake::Unusable;
                 held = take_tree_lock(s.places.build_lock_path, &taken);
                 s.run.lock_path = s.places.build_lock_path;
                 s.run.leftovers = true;
                 s.run.output->log = {true, false, disk_full_error(), 1044480};
             },
             fixture) &&
         ok;
    release_tree_lock(held);
    ok = shoot_setup(
             out / "setup-browser.bmp",
             [&](SetupState& s) {
                 s.pickers.in_app_browser = true;
                 FileBrowser& browser = s.pickers.browser;
                 browser.open = true;
                 browser.kind = PickerKind::BaseGamePicker;
                 browser.places =
                     browser_places(s.places.setup_folder, utf8(fixture.setup_folder.parent_path()), "", "");
                 browse_to(browser, utf8(fixture.game_files));
             },
             fixture) &&
         ok;
    ok = shoot_setup(
             out / "setup-browser-folder.bmp",
             [&](SetupState& s) {
                 s.pickers.in_app_browser = true;
                 FileBrowser& browser = s.pickers.browser;
                 browser.open = true;
                 browser.kind = PickerKind::DlcFolderPicker;
                 browse_to(browser, utf8(fixture.game_files / "DLC"));
             },
             fixture) &&
         ok;

    ok = shoot_monitor(out / "monitor-waiting.bmp", ProgressModel{}) && ok;
    ok = shoot_monitor(out / "monitor-running.bmp", compiling(make_setup_model())) && ok;
    ok = shoot_monitor(out / "monitor-done.bmp", finished(make_setup_model(), BuildState::Done)) && ok;
    ok = shoot_monitor(out / "monitor-failed.bmp", finished(make_setup_model(), BuildState::Failed)) && ok;
    ok = shoot_monitor(out / "monitor-vanished.bmp", finished(make_setup_model(), BuildState::Vanished)) && ok;
    // Hostile builds: a long reason, and far more steps than the rail holds.
    ProgressModel long_reason = finished(make_setup_model(), BuildState::Failed);
    long_reason.error_text.assign(4000, 'x');
    long_reason.error_text.replace(0, 7, "error: ");
    ok = shoot_monitor(out / "monitor-failed-long-reason.bmp", long_reason) && ok;
    ProgressModel many_steps = compiling(make_setup_model());
    many_steps.steps.clear();
    for (int i = 0; i < 256; ++i) {
        BuildStep step{std::to_string(i), std::to_string(i)}; // appended, not "x" + string: gcc 12 warns falsely
        step.label.insert(0, "Step ");
        many_steps.steps.push_back(std::move(step));
    }
    many_steps.current_step = 100;
    ok = shoot_monitor(out / "monitor-many-steps.bmp", many_steps) && ok;
    shots_over = true;
    if (check_fit) {
        std::printf("%d text(s) did not fit their widths\n", cut_count);
        return cut_count == 0 && ok ? 0 : 1;
    }
    return ok ? 0 : 1;
}
