// The whole game played from its replay script, and the CPU the game takes while it waits at
// the disclaimer and at the menu (whole process and per thread, from /proc/self/task), with
// the time start-up takes to present its first frame.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "game_state.h"
#include "key_names.h"
#include "platform.h"
#include "replay_driver.h"
#include "runtime_main.h"
#include "screen.h"
#include "screen_snapshot.h"
#include "sdl_session.h"
#include "shared_words.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

// Each iteration plays the replay script to its end; a non-zero result marks the benchmark as
// failed but the remaining iterations still run.
void WholeGame(benchmark::State& state) {
    // The process id in the name keeps benchmark processes running at the same time from sharing
    // the directory where the game starts and writes its files.
    const fs::path scratch =
        fs::temp_directory_path() / ("brunolt-bench-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    for (auto _ : state) {
        ReplayOptions options;
        options.main_module = GameMain;
        options.script_path = bench::Config().replay_script;
        options.start_directory = scratch.string();
        options.speed = bench::Config().replay_speed;
        if (Replay_Run(options) != 0) state.SkipWithError("the replay failed");
    }
    fs::remove_all(scratch);
    state.SetLabel("wall");
}

// CPU time and voluntary switches of every thread of a process.
struct ThreadSample {
    // The directory name under /proc/<process>/task.
    int tid = 0;
    std::string name;
    // Seconds the thread has spent on a processor so far; only differences between two samples are
    // used.
    double cpu_s = 0;
    // Running total of voluntary context switches, read as the thread's wake-ups.
    long switches = 0;
};

std::string ReadFile(const std::string& path) {
    // A file that cannot be opened reads as an empty string, which the callers treat as a missing
    // figure.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text;
}

// `process` is a process id, or "self".
std::vector<ThreadSample> SampleThreads(const std::string& process = "self") {
    std::vector<ThreadSample> samples;
    const std::string task_dir = "/proc/" + process + "/task";
    DIR* tasks = opendir(task_dir.c_str());
    // A process that is gone, or no /proc, gives an empty list; IdleDosbox takes that to mean
    // DOSBox stopped.
    if (tasks == nullptr) return samples;
    while (const dirent* entry = readdir(tasks)) {
        // Skips the "." and ".." entries.
        if (entry->d_name[0] == '.') continue;
        const std::string dir = task_dir + "/" + entry->d_name;
        ThreadSample sample;
        sample.tid = std::atoi(entry->d_name);
        sample.name = ReadFile(dir + "/comm");
        while (!sample.name.empty() && sample.name.back() == '\n') sample.name.pop_back();
        // schedstat: nanoseconds on the processor; stat's clock ticks where it is missing.
        const std::string schedstat = ReadFile(dir + "/schedstat");
        if (!schedstat.empty()) {
            // The first number in schedstat is nanoseconds on the processor: "2500000000 ..."
            // gives 2.5 s.
            sample.cpu_s = std::strtod(schedstat.c_str(), nullptr) / 1e9;
        } else {
            const std::string stat = ReadFile(dir + "/stat");
            // The thread's name sits in parentheses and may contain spaces or parentheses, so
            // splitting starts after the last ')'; close + 2 skips ") ".
            const size_t close = stat.rfind(')');
            if (close != std::string::npos) {
                std::vector<std::string> fields;
                size_t at = close + 2;
                while (at < stat.size()) {
                    const size_t end = stat.find(' ', at);
                    fields.push_back(stat.substr(at, end - at));
                    // The last field has no space after it; substr with npos took the rest of the
                    // line.
                    if (end == std::string::npos) break;
                    at = end + 1;
                }
                // Fields 14 and 15 of the line (user and system time) are 11 and 12 here.
                if (fields.size() > 12) {
                    // Ticks become seconds: 150 user and 50 system ticks at 100 ticks a second
                    // give 2.0 s.
                    sample.cpu_s = (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) /
                                   static_cast<double>(sysconf(_SC_CLK_TCK));
                }
            }
        }
        const std::string status = ReadFile(dir + "/status");
        const size_t at = status.find("\nvoluntary_ctxt_switches:");
        // 25 is the length of "\nvoluntary_ctxt_switches:"; atol skips the tab before the number.
        if (at != std::string::npos) sample.switches = std::atol(status.c_str() + at + 25);
        samples.push_back(sample);
    }
    closedir(tasks);
    return samples;
}

// Pairs each thread of the later sample with the same tid in the earlier one. A thread missing
// from before starts from zero, so all its time counts; threads that ended before the later sample
// are left out.
bench::IdleFigure Compare(const std::string& screen, const std::vector<ThreadSample>& before,
                          const std::vector<ThreadSample>& after, double seconds) {
    bench::IdleFigure figure;
    figure.screen = screen;
    figure.library = plat::SdlLibraryName();
    figure.seconds = seconds;
    for (const ThreadSample& end : after) {
        ThreadSample start;
        start.tid = end.tid;
        for (const ThreadSample& s : before) {
            if (s.tid == end.tid) start = s;
        }
        bench::ThreadShare share;
        share.tid = end.tid;
        // The thread whose id equals the process id is the process's first thread, which here runs
        // the display loop.
        share.name = end.tid == getpid() ? "display loop" : end.name;
        // 0.3 s of processor time over 10 s gives 3 %; process_percent adds threads up, so it can
        // pass 100 on several cores.
        share.cpu_percent = 100.0 * (end.cpu_s - start.cpu_s) / seconds;
        share.wakes_per_second = static_cast<double>(end.switches - start.switches) / seconds;
        figure.process_percent += share.cpu_percent;
        figure.threads.push_back(share);
    }
    return figure;
}

// Real time, noting how long start-up waited for the wall clock's second to turn, so that
// the start-up figure can leave that wait out.
class StartClock final : public plat::Clock {
  public:
    uint32_t ticks_ms() override { return real_.ticks_ms(); }
    void delay_ms(uint32_t delay_ms) override { real_.delay_ms(delay_ms); }
    // Calls from the start-up thread note their times; the span between the first and the last is
    // the wait that second_wait_ms reports.
    plat::TimeOfDay local_time() override {
        if (std::this_thread::get_id() == start_up_thread_) {
            const auto now = Steady::now();
            // The post-increment sets first_call_ on the first call only.
            if (calls_++ == 0) first_call_ = now;
            last_call_ = now;
        }
        return real_.local_time();
    }
    // Zero when local_time was called at most once from the start-up thread.
    double second_wait_ms() const {
        return std::chrono::duration<double, std::milli>(last_call_ - first_call_).count();
    }

  private:
    plat::SdlClock real_;
    // Taken when the clock is built, so it must be built on the thread that then calls RuntimeRun,
    // as IdleGame does.
    const std::thread::id start_up_thread_ = std::this_thread::get_id();
    int calls_ = 0;  // the fields below: start-up thread only
    Steady::time_point first_call_{};
    Steady::time_point last_call_{};
};

// The idle run, driven from the display loop's hook on the start-up thread: wait for a
// screen, let it settle, measure, press a key, and so on.
struct IdleRun {
    // The phases run in order for the disclaimer, then again from WaitMenu for the menu, ending in
    // Done.
    enum class Phase { WaitDisclaimer, WaitMenu, Settle, Measure, Done };
    Phase phase = Phase::WaitDisclaimer;
    std::string screen;
    // Start of the current phase; the Settle and Measure times count from it.
    Steady::time_point since = Steady::now();
    // Reference for the 60-second limit on waiting for a screen and for the first frame's time;
    // reset when the key is pressed.
    Steady::time_point started = Steady::now();
    std::vector<ThreadSample> before;
    // Counts hook calls, so the screen is looked at only every eighth pass.
    uint64_t passes = 0;
    bool failed = false;
    std::vector<bench::IdleFigure> figures;
    double first_frame_ms = -1;  // from RuntimeRun to the first presented frame
};
IdleRun* g_idle = nullptr;  // the run in progress; set and read on the start-up thread only

// False when no snapshot can be taken, as when no text row contains the text.
bool Shows(const char* text) {
    ScreenSnapshot snapshot;
    if (!Snapshot_Take(snapshot)) return false;
    for (const std::string& row : Snapshot_TextRows(snapshot)) {
        if (row.find(text) != std::string::npos) return true;
    }
    return false;
}

void IdleHook() {
    IdleRun& run = *g_idle;
    const auto now = Steady::now();
    const double elapsed = std::chrono::duration<double>(now - run.since).count();
    ++run.passes;
    // Noted once, on the first pass that finds a current surface.
    if (run.first_frame_ms < 0 && Scr_CurrentSurface() != nullptr) {
        run.first_frame_ms = std::chrono::duration<double, std::milli>(now - run.started).count();
    }
    switch (run.phase) {
        case IdleRun::Phase::WaitDisclaimer:
        case IdleRun::Phase::WaitMenu: {
            const bool disclaimer = run.phase == IdleRun::Phase::WaitDisclaimer;
            if (run.passes % 8 == 0 && Shows(disclaimer ? "Premi un Tasto" : "M  E  N  U")) {
                run.screen = disclaimer ? "disclaimer" : "menu";
                run.phase = IdleRun::Phase::Settle;
                run.since = now;
            } else if (std::chrono::duration<double>(now - run.started).count() > 60) {
                run.failed = true;
                run.phase = IdleRun::Phase::Done;
            }
            break;
        }
        case IdleRun::Phase::Settle:
            // Waits one second on the screen before the first sample.
            if (elapsed >= 1.0) {
                run.before = SampleThreads();
                run.phase = IdleRun::Phase::Measure;
                // Taken after sampling, so the time spent reading /proc is left out of the
                // measured interval.
                run.since = Steady::now();
            }
            break;
        case IdleRun::Phase::Measure:
            if (elapsed >= bench::Config().idle_seconds) {
                run.figures.push_back(Compare(run.screen, run.before, SampleThreads(), elapsed));
                if (run.screen == "disclaimer") {
                    std::vector<plat::WindowEvent> events;
                    // A space key leaves the disclaimer; restarting started gives the menu its own
                    // 60 s.
                    Keys_Press("space", events);
                    for (const auto& event : events) plat::Plat().window->inject_event(event);
                    run.phase = IdleRun::Phase::WaitMenu;
                    run.started = now;
                } else {
                    run.phase = IdleRun::Phase::Done;
                }
            }
            break;
        case IdleRun::Phase::Done:
            // Set on every pass in Done, so the runtime ends its loop and RuntimeRun returns.
            Rt_Words().programEnded = 1;
            break;
    }
}

void IdleGame(benchmark::State& state) {
    for (auto _ : state) {
        // Set before the SDL window is made, so the chosen driver, or dummy by default, takes
        // effect.
        setenv(
            "SDL_VIDEODRIVER",
            bench::Config().video_driver.empty() ? "dummy" : bench::Config().video_driver.c_str(),
            1);
        StartClock clock;
        const std::unique_ptr<plat::Window> window = plat::MakeSdlWindow();
        const std::unique_ptr<plat::Mixer> mixer = plat::MakeSdlMixer();
        plat::Platform platform;
        platform.clock = &clock;
        platform.window = window.get();
        platform.mixer = mixer.get();
        IdleRun run;
        // g_idle points at the run before the hook is installed and is cleared only after it is
        // removed, because IdleHook dereferences it unchecked.
        g_idle = &run;
        Rt_SetLoopHook(IdleHook);
        char name[] = "brunolt-bench";
        char* argv[] = {name, nullptr};
        RuntimeRun(1, argv, platform, GameMain);
        Rt_SetLoopHook(nullptr);
        g_idle = nullptr;
        // A complete run gives exactly two figures, one for the disclaimer and one for the menu.
        if (run.failed || run.figures.size() != 2) {
            state.SkipWithError("the disclaimer or the menu did not show");
            return;
        }
        double seconds = 0;
        for (const bench::IdleFigure& figure : run.figures) {
            state.counters[figure.screen + "_%"] = figure.process_percent;
            seconds += figure.seconds;
            bench::IdleFigures().push_back(figure);
        }
        // Leaves out the time start-up spent waiting for the wall clock's second to turn.
        state.counters["first_frame_ms"] = run.first_frame_ms - clock.second_wait_ms();
        // The reported time is the sum of the measured intervals, not the whole run.
        state.SetIterationTime(seconds);
    }
}

// DOSBox at its prompt, where it is installed: the same measurement of another program of SDL
// 1.2 that waits for a key, for scale. It runs on the same video driver, without sound.
std::string DosboxPath() {
    // Searches the PATH folders in order and returns the first executable dosbox, or an empty
    // string when there is none.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = folder + "/dosbox";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

void IdleDosbox(benchmark::State& state) {
    constexpr auto kSettle = std::chrono::seconds(2);
    for (auto _ : state) {
        const std::string dosbox = DosboxPath();
        const pid_t child = fork();
        // The child sets the drivers, silences its output and becomes DOSBox; _exit(127) ends it
        // without running the parent's exit handlers if exec fails.
        if (child == 0) {
            setenv("SDL_VIDEODRIVER",
                   bench::Config().video_driver.empty() ? "dummy"
                                                        : bench::Config().video_driver.c_str(),
                   1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            execl(dosbox.c_str(), "dosbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (child < 0) {
            state.SkipWithError("cannot start DOSBox");
            return;
        }
        // Two seconds for DOSBox to reach its prompt before the first sample.
        std::this_thread::sleep_for(kSettle);
        const std::string process = std::to_string(child);
        const auto before = SampleThreads(process);
        const auto start = Steady::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(bench::Config().idle_seconds));
        const auto after = SampleThreads(process);
        const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
        // Killed and reaped in every case, before the samples are checked.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // An empty sample means /proc/<child>/task could not be read at that moment.
        if (before.empty() || after.empty()) {
            state.SkipWithError("DOSBox did not keep running");
            return;
        }
        bench::IdleFigure figure = Compare("prompt of DOSBox", before, after, seconds);
        figure.library = "its own SDL 1.2 library";
        state.counters["dosbox_%"] = figure.process_percent;
        bench::IdleFigures().push_back(figure);
        state.SetIterationTime(seconds);
    }
}

// Runs at static initialisation and registers the benchmarks; the DOSBox one only when an
// executable dosbox is found on PATH.
const bool kGRegistered = [] {
    benchmark::RegisterBenchmark("replay/phone_game", WholeGame)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // One iteration with manual time, so the figure is the measured idle time that IdleGame
    // reports.
    benchmark::RegisterBenchmark("idle/disclaimer_and_menu", IdleGame)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    if (!DosboxPath().empty()) {
        benchmark::RegisterBenchmark("idle/dosbox_prompt", IdleDosbox)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

}  // namespace
