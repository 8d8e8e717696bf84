// What the replay script thread shares with the runtime's hooks, and the hooks that answer it.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "game_observer.h"
#include "key_typer.h"
#include "platform.h"
#include "screen_snapshot.h"

// What the script thread asks the loop hook for: the next presented frame, or the next one
// that changed the window (an `until` judges every such frame).
constexpr int32_t kNoFrame = 0;
constexpr int32_t kAnyFrame = 1;
constexpr int32_t kChangedFrame = 2;

// What the script thread shares with the loop hook (start-up thread) and the trap hook
// (program thread). Requests and answers are atomic words; the data behind them is guarded by
// a mutex that no thread holds while it waits. The hooks notify `signal` with every answer.
struct DriverShared {
    plat::Clock* clock = nullptr;
    plat::WakeSignal signal;
    std::mutex mutex;
    KeyTyper typer;
    std::atomic<int32_t> frame_request{kNoFrame};
    std::atomic<bool> frame_ready{false};
    std::atomic<bool> watching{false};  // an `until` or `expect` judges every changed frame
    ScreenSnapshot frame;               // the last frame served
    std::atomic<bool> served_is_current{false};  // no change presented since it was served
    std::atomic<uint64_t> frames_served{0};
    std::atomic<int32_t> state_request{0};  // 1 asked, 2 ready
    std::atomic<int64_t> seed_request{-1};  // a seed for the random generator, -1 when none
    std::atomic<int32_t> note_request{0};   // 1 asked, 2 done
    std::string note_text;
    const std::function<void(const std::string&)>* on_note = nullptr;
    GameObservation state;
    std::atomic<bool> script_done{false};
    std::atomic<bool> ended{false};
    std::atomic<int32_t> exit_code{0};
    // Start-up thread only.
    uint32_t hook_frames = 0;
    bool served_any = false;
    uint32_t served_updates = 0;
    bool served_box_open = false;
    std::string served_box;

    void notify() {
        if (clock != nullptr) clock->notify(signal);
    }
};

// Sets the runtime's loop and trap hooks to answer `shared`, before the runtime starts.
void DriverHooks_Install(DriverShared& shared);
// Clears them again, after the runtime ended.
void DriverHooks_Remove();
