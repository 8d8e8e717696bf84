// The Brunolt page's program: the game's main module on the browser's seams.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <emscripten.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "command_line.h"
#include "files_os.h"
#include "game_observer.h"
#include "game_state.h"
#include "runtime_main.h"
#include "state_json.h"
#include "texts.h"
#include "web_fibers.h"

namespace {

// The page's file system: the game's folder holds what the page brought (read-only, so the
// high-score table goes to the player's copy), and the storage folder is kept in the browser's
// IndexedDB (mounted and read back by pre.js before the program starts).
constexpr const char* kGameFolder = "/brunolt/";
constexpr const char* kStorageFolder = "/save";

// A save ends by flushing its folder; in the page that is also when the browser's storage is
// written through to IndexedDB. The program thread waits for it (at most a few seconds), so
// that a table shown after a save is already kept when the tab is closed.
class BrowserStorageCalls final : public FileSystemCalls {
  public:
    explicit BrowserStorageCalls(plat::Clock& clock) : clock_(clock) {}

    int Sync(int fd) override {
        const int result = FileSystemCalls::Sync(fd);
        struct stat info {};
        if (result == 0 && FileStat(fd, &info) == 0 && S_ISDIR(info.st_mode)) persist();
        return result;
    }

  private:
    void persist() {
        constexpr uint32_t kStepMs = 10;
        constexpr uint32_t kLimitMs = 5000;
        const int32_t before = persisted_.load(std::memory_order_acquire);
        EM_ASM(
            {
                FS.syncfs(
                    false, function(error) {
                        if (error && Module.brunoltStorageFailed)
                            Module.brunoltStorageFailed(String(error));
                        HEAP32[$0 >> 2] += 1;
                    });
            },
            &persisted_);
        for (uint32_t waited_ms = 0;
             persisted_.load(std::memory_order_acquire) == before && waited_ms < kLimitMs;
             waited_ms += kStepMs) {
            clock_.delay_ms(kStepMs);
        }
    }

    plat::Clock& clock_;
    std::atomic<int32_t> persisted_{0};
};

// The SDL window as the page shows it: the tab keeps the page's own title and favicon, so the
// runtime's caption and icon are not passed on (the browser's SDL has nowhere to show them).
class PageWindow final : public plat::Window {
  public:
    bool poll_event(plat::WindowEvent& event) override { return sdl_->poll_event(event); }
    void inject_event(const plat::WindowEvent& event) override { sdl_->inject_event(event); }
    uint8_t app_state() override { return sdl_->app_state(); }
    void enable_key_repeat(int delay_ms, int interval_ms) override {
        sdl_->enable_key_repeat(delay_ms, interval_ms);
    }
    plat::LockKeyState lock_keys() override { return sdl_->lock_keys(); }
    std::vector<plat::ScreenSize> full_screen_sizes(bool& any_size) override {
        return sdl_->full_screen_sizes(any_size);
    }
    plat::ScreenSize desktop_size() override { return sdl_->desktop_size(); }
    plat::VideoSurface* set_video_mode(int width, int height, bool full_screen) override {
        return sdl_->set_video_mode(width, height, full_screen);
    }
    void update() override { sdl_->update(); }
    void update_rects(const std::vector<plat::SurfaceRect>& rects) override {
        sdl_->update_rects(rects);
    }
    void set_caption(const std::string& /*caption*/) override {}
    void set_icon_bmp(const uint8_t* /*bmp_bytes*/, size_t /*length_bytes*/) override {}
    void set_cursor(const std::vector<std::string>& picture, int hot_x, int hot_y) override {
        sdl_->set_cursor(picture, hot_x, hot_y);
    }
    void show_cursor(bool visible) override { sdl_->show_cursor(visible); }
    void free_cursor() override { sdl_->free_cursor(); }

  private:
    const std::unique_ptr<plat::Window> sdl_ = plat::MakeSdlWindow();
};

// The page opens a touch device's keyboard while the program waits for typed characters.
void TellPageTyping(bool wanted) {
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            if (Module.brunoltTyping) Module.brunoltTyping($0 != 0);
        },
        wanted ? 1 : 0);
}

}  // namespace

// The game's state as the replay driver reads it, for the browser test: only when the page was
// opened with ?brunolt-test (a player's page answers null). The program waits meanwhile, since
// the page's script runs only while every fiber waits.
extern "C" EMSCRIPTEN_KEEPALIVE const char* BrunoltTestState() {
    static std::string state;
    const bool test_page =
        EM_ASM_INT({ return new URLSearchParams(location.search).has('brunolt-test') ? 1 : 0; }) !=
        0;
    if (!test_page) return nullptr;
    state = State_Json(Game_Observation());
    return state.c_str();
}

int main(int argc, char** argv) {
    static plat::FiberClock clock;
    static BrowserStorageCalls storage(clock);
    static PageWindow window;
    static const std::unique_ptr<plat::Mixer> mixer = plat::MakeWebMixer();
    File_SetSystemCalls(&storage);
    chmod("/brunolt/tempo.max", 0444);
    chmod(kGameFolder, 0555);
    setenv("XDG_DATA_HOME", kStorageFolder, 1);
    plat::Platform platform;
    platform.clock = &clock;
    platform.window = &window;
    platform.mixer = mixer.get();
    platform.module_directory = kGameFolder;
    // The page passes the player's language as --lang.
    Texts_Choose(ParseCommandLine(argc, argv).language);
    platform.typing_wanted = TellPageTyping;
    const int exit_code = RuntimeMain(argc, argv, platform, GameMain);
    // The program's fiber ended without unwinding: what it had registered is gone.
    Game_Observe(nullptr);
    Game_SetScreenObserver(nullptr);
    // The page says that the program has ended (a tab has no window to close).
    EM_ASM(
        {
            if (Module.onProgramEnded) Module.onProgramEnded($0);
        },
        exit_code);
    return exit_code;
}
