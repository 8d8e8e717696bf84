// The replay driver's hooks: the loop hook types and serves frames on the start-up thread, the
// trap hook sets the seed, runs notes and reads the game's state on the program thread.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "driver_hooks.h"

#include <chrono>

#include "errors.h"
#include "game_observer.h"
#include "numbers.h"
#include "runtime_main.h"
#include "screen.h"
#include "shared_words.h"
#include "window_box.h"

namespace {

// The one driver of this process: set before the runtime starts, cleared after it ended.
std::atomic<DriverShared*> g_driver{nullptr};

// Frames: served after a pass that presented the visual page, so that the window shows what
// the snapshot holds, and only once the window has been drawn at all.
void ServeFrame(DriverShared& driver) {
    const PresentGeometry geometry = Scr_PresentGeometry();
    if (geometry.frames == driver.hook_frames) return;
    driver.hook_frames = geometry.frames;
    if (geometry.updates == 0) return;
    std::string box;
    const bool box_open = WindowBox_IsOpen();
    if (box_open) {
        std::string caption;
        WindowBox_Contents(caption, box);
        box = caption + "\n" + box;
    }
    const bool changed = !driver.served_any || geometry.updates != driver.served_updates ||
                         box_open != driver.served_box_open || box != driver.served_box;
    driver.served_is_current.store(driver.served_any && !changed, std::memory_order_release);
    int32_t request = driver.frame_request.load(std::memory_order_acquire);
    if (request == kNoFrame && changed && driver.watching.load(std::memory_order_acquire)) {
        // A changed frame while the script still judges the one before: the loop waits for
        // the judgement (in virtual time the script has always judged before the next pass).
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            const uint32_t seen = driver.signal.generation();
            request = driver.frame_request.load(std::memory_order_acquire);
            if (request != kNoFrame || !driver.watching.load(std::memory_order_acquire) ||
                driver.script_done.load(std::memory_order_acquire) ||
                std::chrono::steady_clock::now() > give_up) {
                break;
            }
            driver.clock->wait(driver.signal, seen, 100);
        }
    }
    if (request == kNoFrame || (request == kChangedFrame && !changed)) return;
    ScreenSnapshot snapshot;
    if (!Snapshot_Take(snapshot)) return;
    {
        std::lock_guard<std::mutex> lock(driver.mutex);
        driver.frame = std::move(snapshot);
    }
    driver.served_any = true;
    driver.served_updates = geometry.updates;
    driver.served_box_open = box_open;
    driver.served_box = std::move(box);
    driver.served_is_current.store(true, std::memory_order_release);
    driver.frame_request.store(kNoFrame, std::memory_order_release);
    driver.frame_ready.store(true, std::memory_order_release);
    driver.frames_served.fetch_add(1, std::memory_order_relaxed);
    driver.notify();
}

void DriverLoopHook() {
    DriverShared* driver = g_driver.load(std::memory_order_acquire);
    if (driver == nullptr) return;
    // Presses: one per event pass; the event pass after an injection has read it, which is
    // what the script waits for.
    if (driver->typer.serve()) driver->notify();
    ServeFrame(*driver);
}

void DriverTrapHook() {
    DriverShared* driver = g_driver.load(std::memory_order_acquire);
    if (driver == nullptr) return;
    const int64_t seed = driver->seed_request.load(std::memory_order_acquire);
    if (seed >= 0) {
        Num_SetRndSeed(static_cast<uint32_t>(seed));
        driver->seed_request.store(-1, std::memory_order_release);
        driver->notify();
    }
    if (driver->note_request.load(std::memory_order_acquire) == 1) {
        std::string text;
        {
            std::lock_guard<std::mutex> lock(driver->mutex);
            text = driver->note_text;
        }
        if (driver->on_note != nullptr && *driver->on_note) (*driver->on_note)(text);
        driver->note_request.store(2, std::memory_order_release);
        driver->notify();
    }
    if (driver->state_request.load(std::memory_order_acquire) != 1) return;
    GameObservation state = Game_Observation();
    {
        std::lock_guard<std::mutex> lock(driver->mutex);
        driver->state = std::move(state);
    }
    driver->state_request.store(2, std::memory_order_release);
    driver->notify();
}

}  // namespace

void DriverHooks_Install(DriverShared& shared) {
    g_driver.store(&shared, std::memory_order_release);
    Rt_SetLoopHook(DriverLoopHook);
    Err_SetTrapHook(DriverTrapHook);
}

void DriverHooks_Remove() {
    Rt_SetLoopHook(nullptr);
    Err_SetTrapHook(nullptr);
    g_driver.store(nullptr, std::memory_order_release);
}
