// The whole runtime started headless: threads, shutdown paths, exit codes, the error box.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "runtime_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "errors.h"
#include "keyboard.h"
#include "test_platform.h"
#include "window_box.h"

namespace {

using testing_support::HeadlessPlatform;

// What a test's main module saw; written on the program thread, read after the run.
std::atomic<int> g_reached{0};
// Plain strings, unlike g_reached: each is written by a test's module and compared only after
// RunRuntime has returned.
std::string g_command_line;
std::string g_working_directory;
std::string g_first_key;

plat::WindowEvent QuitEvent() {
    plat::WindowEvent event;
    event.kind = plat::WindowEvent::Kind::Quit;
    return event;
}

// Sets programEnded before parking the program thread, so the module stops where it stands; each
// test ending this way expects RuntimeRun to return 0 or the exit code stored just before.
void EndProgramHere() {
    Rt_Words().programEnded = 1;
    Rt_ParkProgramThread();
}

// Resets g_reached so each run starts from zero; argv points into the buffers of args, this
// function's own copy, so they live until RuntimeRun returns. The default {"Brunolt"} gives argc
// 1.
int RunRuntime(HeadlessPlatform& headless, MainModule module, bool scripted_box = true,
               std::vector<std::string> args = {"Brunolt"}) {
    g_reached = 0;
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    return RuntimeRun(static_cast<int>(argv.size()), argv.data(), headless.platform(scripted_box),
                      module);
}

// The quit event is queued before the loop's first Inkey, so no key ever arrives and the loop can
// only be left through the stop; three threads must then have counted themselves finished.
TEST(RuntimeMain, ClosingTheWindowWhileTheProgramWaitsForAKeyEndsWithZero) {
    HeadlessPlatform headless;
    const int code = RunRuntime(headless, [] {
        plat::Plat().window->inject_event(QuitEvent());
        for (;;) {
            g_reached = 1;
            RtString key = Kbd_Inkey();
            END_STATEMENT;
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_reached.load(), 1);
    EXPECT_EQ(Rt_Words().finishedThreads.load(), 3);
}

TEST(RuntimeMain, ClosingTheWindowAtTheEndPromptEndsWithZero) {
    HeadlessPlatform headless;
    const int code = RunRuntime(headless, [] {
        plat::Plat().window->inject_event(QuitEvent());
        g_reached = 1;
        Rt_End();
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_reached.load(), 1);
}

TEST(RuntimeMain, CommandLineAndWorkingDirectory) {
    HeadlessPlatform headless;
    char before[PATH_MAX] = {};
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    // Starting from / proves the runtime itself moves to the module's directory: the module must
    // see that directory, not /.
    ASSERT_EQ(chdir("/"), 0);
    const auto module = [] {
        char here[PATH_MAX] = {};
        g_working_directory = getcwd(here, sizeof here) != nullptr ? here : "";
        g_command_line = Rt_CommandLine();
        EndProgramHere();
    };
    EXPECT_EQ(RunRuntime(headless, module, true, {"Brunolt", "a", "b"}), 0);
    // Arguments after the first are joined with single spaces; with only the program name the
    // result is empty.
    EXPECT_EQ(g_command_line, "a b");
    EXPECT_EQ(g_working_directory + "/", plat::Plat_ModuleDirectory());
    EXPECT_NE(g_working_directory, "/");
    EXPECT_EQ(RunRuntime(headless, module, true, {"Brunolt"}), 0);
    EXPECT_EQ(g_command_line, "");
    ASSERT_EQ(chdir(before), 0);

    // Everything up to and including the last backslash, slash or drive colon is kept, so
    // "C:BRUNOLT.EXE" keeps "C:" and a bare name gives the empty string.
    EXPECT_EQ(Rt_DirectoryOfModule("C:\\GAMES\\BRUNOLT.EXE"), "C:\\GAMES\\");
    EXPECT_EQ(Rt_DirectoryOfModule("C:BRUNOLT.EXE"), "C:");
    EXPECT_EQ(Rt_DirectoryOfModule("/opt/brunolt/Brunolt"), "/opt/brunolt/");
    EXPECT_EQ(Rt_DirectoryOfModule("Brunolt"), "");
}

TEST(RuntimeMain, ARunStartsWithNoKeyOfAnEarlierOneHeldOrWaiting) {
    HeadlessPlatform headless;
    // An earlier run stored its keys with its own seams in place; the previous test's are gone.
    plat::Plat_Install(headless.platform());
    // These calls go to the platform just installed and stand for an earlier run's leftovers; the
    // run must clear both the held Shift and the queued x.
    Kbd_KeyDown(kKeyLeftShift);
    Kbd_KeyDownChar('x');
    EXPECT_EQ(RunRuntime(headless,
                         [] {
                             g_first_key = Kbd_Inkey() + (Kbd_IsHeld(kKeyLeftShift) ? "shift" : "");
                             EndProgramHere();
                         }),
              0);
    EXPECT_EQ(g_first_key, "");
}

TEST(RuntimeMain, TheExitCodeOfTheProgramReachesTheProcess) {
    HeadlessPlatform headless;
    EXPECT_EQ(RunRuntime(headless,
                         [] {
                             Rt_Words().exitCode = 3;
                             EndProgramHere();
                         }),
              3);
}

TEST(RuntimeMain, ACriticalErrorShowsItsBoxAndEndsWithZero) {
    HeadlessPlatform headless;
    const int code = RunRuntime(headless, [] {
        g_reached = 1;
        // Control never comes back from this critical error, so g_reached stays 1, and the
        // scripted box records one box captioned Critical Error.
        Err_Raise(11);
        g_reached = 2;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_reached.load(), 1);
    const auto shown = headless.box.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Critical Error");
}

TEST(RuntimeMain, TerminationSignalClosesLikeTheWindow) {
    HeadlessPlatform headless;
    const int code = RunRuntime(headless, [] {
        // END_STATEMENT is where the stop caused by SIGTERM can end the program; each pass waits 1
        // ms on the platform clock.
        std::raise(SIGTERM);
        for (;;) {
            g_reached = 1;
            END_STATEMENT;
            plat::Plat().clock->delay_ms(1);
        }
    });
    EXPECT_EQ(code, 0);
}

TEST(RuntimeMain, TheBoxInTheWindowIsAnsweredWithAKey) {
    HeadlessPlatform headless;
    const plat::ClockThread on_clock(&headless.clock, "test");
    std::atomic<bool> running{true};
    // Plays the player: reads each box as it opens and answers Y to error 5, N to error 53.
    std::vector<std::string> captions;
    std::thread player(
        [&](plat::ClockSeat seat) {
            const plat::ClockThread player_on_clock(std::move(seat));
            std::string caption;
            std::string text;
            // Polls the box every 1 ms and answers a caption only when it differs from the last
            // one answered, so each open box gets one key.
            while (running && captions.size() < 2) {
                WindowBox_Contents(caption, text);
                if (!caption.empty() && (captions.empty() || captions.back() != caption)) {
                    captions.push_back(caption);
                    plat::WindowEvent key;
                    key.kind = plat::WindowEvent::Kind::KeyDown;
                    // After Y to error 5 the program goes on and sets g_reached to 1; after N to
                    // error 53 it ends before setting 2.
                    key.sym = plat::CharKey(caption == "Unhandled Error #5" ? 'y' : 'n');
                    headless.window->inject_event(key);
                }
                headless.clock.delay_ms(1);
            }
        },
        plat::ClockSeat(&headless.clock, "player"));
    // scripted_box is false, so the boxes appear in the window and are answered only through
    // injected key events.
    const int code = RunRuntime(
        headless,
        [] {
            STMT(Err_Raise(5));
            g_reached = 1;
            STMT(Err_Raise(53));
            g_reached = 2;
        },
        false);
    // Lets the player leave its loop even if fewer than two boxes were seen, so join cannot hang.
    running = false;
    {
        const plat::ClockAway away(&headless.clock);
        player.join();
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(g_reached.load(), 1);
    EXPECT_EQ(captions, (std::vector<std::string>{"Unhandled Error #5", "Unhandled Error #53"}));
}

TEST(RuntimeMain, SdlThatCannotStartExitsWithOneHundred) {
    HeadlessPlatform headless;
    // An unknown video driver makes SDL fail to start; dummy is put back afterwards so later tests
    // can start.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    const int code = RunRuntime(headless, [] { EndProgramHere(); });
    const std::string message = testing::internal::GetCapturedStderr();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    EXPECT_EQ(code, 100);
    // rfind from position 0 can only match at the start, so this checks the prefix.
    EXPECT_EQ(message.rfind("Unable to init SDL: ", 0), 0u) << message;
    EXPECT_EQ(message.back(), '\n');
}

}  // namespace
