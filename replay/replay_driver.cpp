// The replay driver: the game runs on the start-up and program threads as always, while a
// script thread types keys and reads what the screen shows, through hooks of the runtime.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "replay_driver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "driver_hooks.h"
#include "logged_mixer.h"
#include "platform.h"
#include "script.h"
#include "script_runner.h"
#include "virtual_clock.h"
#include "virtual_mixer.h"

namespace fs = std::filesystem;

namespace {

// Virtual time: a game that lets no time pass for this long (real time) hangs; the driver
// then gives up on the whole run.
constexpr std::chrono::seconds kWatchdog{120};

// Virtual time only moves while the game waits; a run in which it stands still for
// kWatchdog of real time while the script stays on one line hangs (a thread that computes
// for ever, or one blocked outside the clock), and nothing inside the run can end it.
class Watchdog {
  public:
    // `scratch`: a folder of this run to remove before the process ends (empty: none).
    Watchdog(plat::Clock& clock, const ScriptRunner& runner, const std::string& script,
             const std::string& scratch)
        : scratch_(scratch),
          thread_([this, &clock, &runner, script] { watch(clock, runner, script); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    void watch(plat::Clock& clock, const ScriptRunner& runner, const std::string& script) {
        uint32_t ticks = clock.ticks_ms();
        int line = runner.line_number();
        auto since = std::chrono::steady_clock::now();
        std::unique_lock<std::mutex> lock(mutex_);
        while (!changed_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
            if (clock.ticks_ms() != ticks || runner.line_number() != line) {
                ticks = clock.ticks_ms();
                line = runner.line_number();
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > kWatchdog) {
                std::fprintf(stderr, "%s:%d: the game hangs: its time has not moved for %lld s\n",
                             script.c_str(), line, static_cast<long long>(kWatchdog.count()));
                std::fflush(stderr);
                std::error_code error;
                if (!scratch_.empty()) fs::remove_all(scratch_, error);
                std::_Exit(1);
            }
        }
    }

    const std::string scratch_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

// A fresh folder with a copy of the game's data files, removed again when the run ends.
class DataCopy {
  public:
    bool make(const std::string& from) {
        std::error_code error;
        // In $TMPDIR when it is set, else /tmp.
        const fs::path base = fs::temp_directory_path(error);
        std::string pattern =
            ((error ? fs::path("/tmp") : base) / "brunolt-replay-XXXXXX").string();
        error.clear();
        if (mkdtemp(pattern.data()) == nullptr) return false;
        path_ = pattern;
        for (const auto& entry : fs::directory_iterator(from, error)) {
            const std::string name = entry.path().filename().string();
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() &&
                (ext == ".grh" || ext == ".ogg" || name == "tempo.max")) {
                fs::copy_file(entry.path(), fs::path(path_) / name, error);
            }
        }
        return true;
    }
    ~DataCopy() {
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The script, read and checked whole before the game starts: a mistake shows at once, with its
// line. False (with a message) when it cannot be run.
bool ReadScript(const std::string& path, ParsedScript& script) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "brunolt-replay: cannot read %s\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    script = Script_Parse(text.str());
    if (script.problem.empty()) return true;
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), script.problem_line, script.problem.c_str());
    return false;
}

// The folder the game reads its data from: the one given, or a fresh copy of the data beside
// the program. Empty (with a message) when there is none.
std::string DataDirectory(const ReplayOptions& options, DataCopy& copy) {
    if (options.data_directory.empty()) {
        if (copy.make(plat::Plat_ModuleDirectory())) return copy.path();
        std::fprintf(stderr, "brunolt-replay: cannot make a temporary folder\n");
        return "";
    }
    std::error_code error;
    if (fs::is_directory(options.data_directory, error)) return options.data_directory;
    std::fprintf(stderr, "brunolt-replay: %s is not a folder\n", options.data_directory.c_str());
    return "";
}

std::unique_ptr<plat::Clock> MakeClock(const ReplayOptions& options) {
    if (options.speed == kReplaySpeedMax) {
        return std::make_unique<plat::VirtualClock>(options.clock_seconds_of_day);
    }
    return std::make_unique<plat::ScaledClock>(options.speed, options.clock_seconds_of_day);
}

// The script thread: runs every step, then ends whatever the script left running like a
// closed window.
void RunScript(ScriptRunner& runner, DriverShared& shared, const ParsedScript& script,
               std::atomic<bool>& script_ok) {
    bool ok = false;
    try {
        ok = runner.run(script.steps);
    } catch (const std::exception& problem) {
        // Reported with its line like any other failure; the run still ends cleanly.
        runner.fail_with(problem.what());
    }
    script_ok = ok;
    shared.script_done.store(true, std::memory_order_release);
    if (!shared.ended.load()) {
        plat::WindowEvent quit;
        quit.kind = plat::WindowEvent::Kind::Quit;
        shared.typer.press({quit});
    }
    shared.notify();
}

void FillStats(plat::Clock& clock, const DriverShared& shared, ReplayStats& stats) {
    stats.game_ms = clock.ticks_ms();
    stats.frames_read = shared.frames_served.load();
    const auto* virtual_clock = dynamic_cast<const plat::VirtualClock*>(&clock);
    stats.hand_offs = virtual_clock != nullptr ? virtual_clock->hand_offs() : 0;
}

}  // namespace

int Replay_Run(const ReplayOptions& options) {
    ParsedScript script;
    if (!ReadScript(options.script_path, script)) return 1;
    DataCopy copy;
    const std::string directory = DataDirectory(options, copy);
    if (directory.empty()) return 1;

    // The driver always runs headless.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    if (options.real_mixer && options.speed != 1) {
        std::fprintf(stderr,
                     "brunolt-replay: the real mixer plays in real time only (--speed 1)\n");
        return 1;
    }
    const std::unique_ptr<plat::Clock> clock = MakeClock(options);
    const std::unique_ptr<plat::Window> window = plat::MakeSdlWindow();
    // The sound log goes to a file that disappears with the run, so a long run holds none of
    // it in memory.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> sound_log(std::tmpfile(), &std::fclose);
    if (sound_log == nullptr) {
        std::fprintf(stderr, "brunolt-replay: cannot make a file for the sound log\n");
        return 1;
    }
    plat::VirtualMixer virtual_mixer;
    std::unique_ptr<LoggedMixer> real_mixer;
    std::function<std::string()> read_sound_log;
    if (options.real_mixer) {
        real_mixer = std::make_unique<LoggedMixer>(plat::MakeSdlMixer(), sound_log.get());
        read_sound_log = [&real_mixer] { return real_mixer->streamed_log(); };
    } else {
        virtual_mixer.stream_log(sound_log.get());
        read_sound_log = [&virtual_mixer] { return virtual_mixer.streamed_log(); };
    }
    plat::Platform platform;
    platform.clock = clock.get();
    platform.window = window.get();
    platform.mixer = real_mixer ? static_cast<plat::Mixer*>(real_mixer.get()) : &virtual_mixer;
    platform.module_directory = fs::absolute(directory).string() + "/";

    // This thread becomes the runtime's start-up thread; it and the script thread take part
    // in the clock from the start, so that a virtual run is the same every time.
    const plat::ClockThread on_clock(clock.get(), "start-up");
    DriverShared shared;
    shared.clock = clock.get();
    shared.on_note = &options.on_note;
    DriverHooks_Install(shared);

    ScriptRunner runner(options, *clock, read_sound_log, shared);
    std::optional<Watchdog> watchdog;
    if (clock->is_virtual()) watchdog.emplace(*clock, runner, options.script_path, copy.path());
    std::atomic<bool> script_ok{false};
    std::thread script_thread(
        [&](plat::ClockSeat seat) {
            const plat::ClockThread script_on_clock(std::move(seat));
            RunScript(runner, shared, script, script_ok);
        },
        plat::ClockSeat(clock.get(), "script"));

    char name[] = "brunolt-replay";
    char* argv[] = {name, nullptr};
    const int exit_code = RuntimeRun(1, argv, platform, options.main_module);
    shared.exit_code.store(exit_code);
    shared.ended.store(true);
    shared.notify();
    {
        const plat::ClockAway away(clock.get());
        script_thread.join();
    }
    watchdog.reset();
    if (options.stats != nullptr) FillStats(*clock, shared, *options.stats);
    DriverHooks_Remove();

    if (!script_ok.load()) {
        std::fprintf(stderr, "%s\n", runner.failure().c_str());
        return 1;
    }
    return 0;
}
