// Err_Raise and Err_CheckPoint on a program thread of the test's own.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <thread>

#include "platform.h"
#include "test_platform.h"
#include "virtual_clock.h"

namespace {

// SetUp resets the runtime words and installs the virtual clock and the scripted box. Tests that
// run several programs call it again between them, but box_ keeps the list of everything it has
// shown.
class ErrorsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Rt_ResetWords();
        plat::Platform platform;
        platform.clock = &clock_;
        platform.message_box = &box_;
        plat::Plat_Install(platform);
    }
    void TearDown() override { Err_Reset(); }

    // Runs `body` as the program thread and reports whether it was parked (ended). A parked
    // program thread waits for the stop flag, which the test sets as the shutdown would.
    bool RunProgram(const std::function<void()>& body) {
        // parked records that the body left through ProgramThreadExit, while finished records that
        // the thread's function returned either way.
        std::atomic<bool> parked{false};
        std::atomic<bool> finished{false};
        std::thread program = StartProgram([&] {
            try {
                body();
            } catch (const ProgramThreadExit&) {
                parked = true;
            }
            finished = true;
        });
        // Each pass advances virtual time by 1 ms. Once the program thread has marked itself
        // finished, the stop is requested so that a parked thread can leave.
        while (!finished.load()) {
            if ((Rt_Words().finishedThreads.load() & kFinishedProgram) != 0) Rt_RequestStop();
            clock_.delay_ms(1);
        }
        Join(program);
        return parked.load();
    }

    // A program thread that takes part in the test's virtual clock.
    std::thread StartProgram(std::function<void()> body) {
        // The seat is created on the calling thread and handed over. The new thread takes it
        // before marking itself as the program thread.
        return std::thread(
            [body = std::move(body)](plat::ClockSeat seat) {
                const plat::ClockThread on_clock(std::move(seat));
                Rt_SetProgramThread();
                body();
            },
            plat::ClockSeat(&clock_, "program"));
    }
    void Join(std::thread& thread) {
        // The ClockAway lasts only for the join, while the test thread is blocked.
        const plat::ClockAway away(&clock_);
        thread.join();
    }

    // Virtual time starts at 0 ms.
    plat::VirtualClock clock_{0};
    const plat::ClockThread on_clock_{&clock_, "test"};
    testing_support::ScriptedBox box_;
};

TEST_F(ErrorsTest, MessagesOfTheTable) {
    // Numbers missing from the table, such as 11, 77 and 0, read "Unprintable error".
    EXPECT_STREQ(Err_Message(5), "Illegal function call");
    EXPECT_STREQ(Err_Message(53), "File not found");
    EXPECT_STREQ(Err_Message(62), "Input past end of file");
    EXPECT_STREQ(Err_Message(258), "Invalid handle");
    EXPECT_STREQ(Err_Message(313), "Source and destination memory have been freed");
    EXPECT_STREQ(Err_Message(11), "Unprintable error");
    EXPECT_STREQ(Err_Message(77), "Unprintable error");
    EXPECT_STREQ(Err_Message(0), "Unprintable error");
}

// Every number of the message table with its exact text; every other number is unprintable.
TEST_F(ErrorsTest, EveryMessageOfTheTable) {
    struct Row {
        uint32_t number;
        const char* message;
    };
    static constexpr Row kTable[] = {
        {1, "NEXT without FOR"},
        {2, "Syntax error"},
        {3, "RETURN without GOSUB"},
        {4, "Out of DATA"},
        {5, "Illegal function call"},
        {6, "Overflow"},
        {7, "Out of memory"},
        {8, "Label not defined"},
        {9, "Subscript out of range"},
        {10, "Duplicate definition"},
        {12, "Illegal in direct mode"},
        {13, "Type mismatch"},
        {14, "Out of string space"},
        {16, "String formula too complex"},
        {17, "Cannot continue"},
        {18, "Function not defined"},
        {19, "No RESUME"},
        {20, "RESUME without error"},
        {24, "Device timeout"},
        {25, "Device fault"},
        {26, "FOR without NEXT"},
        {27, "Out of paper"},
        {29, "WHILE without WEND"},
        {30, "WEND without WHILE"},
        {33, "Duplicate label"},
        {35, "Subprogram not defined"},
        {37, "Argument-count mismatch"},
        {38, "Array not defined"},
        {40, "Variable required"},
        {50, "FIELD overflow"},
        {51, "Internal error"},
        {52, "Bad file name or number"},
        {53, "File not found"},
        {54, "Bad file mode"},
        {55, "File already open"},
        {56, "FIELD statement active"},
        {57, "Device I/O error"},
        {58, "File already exists"},
        {59, "Bad record length"},
        {61, "Disk full"},
        {62, "Input past end of file"},
        {63, "Bad record number"},
        {64, "Bad file name"},
        {67, "Too many files"},
        {68, "Device unavailable"},
        {69, "Communication-buffer overflow"},
        {70, "Permission denied"},
        {71, "Disk not ready"},
        {72, "Disk-media error"},
        {73, "Feature unavailable"},
        {74, "Rename across disks"},
        {75, "Path/File access error"},
        {76, "Path not found"},
        {258, "Invalid handle"},
        {300, "Memory region out of range"},
        {301, "Invalid size"},
        {302, "Source memory region out of range"},
        {303, "Destination memory region out of range"},
        {304, "Source and destination memory regions out of range"},
        {305, "Source memory has been freed"},
        {306, "Destination memory has been freed"},
        {307, "Memory already freed"},
        {308, "Memory has been freed"},
        {309, "Memory not initialized"},
        {310, "Source memory not initialized"},
        {311, "Destination memory not initialized"},
        {312, "Source and destination memory not initialized"},
        {313, "Source and destination memory have been freed"},
    };
    // row advances only on a match, so kTable must stay in rising order. The check after the loop
    // fails if any row was skipped.
    size_t row = 0;
    for (uint32_t number = 0; number <= 1000; ++number) {
        if (row < std::size(kTable) && kTable[row].number == number) {
            EXPECT_STREQ(Err_Message(number), kTable[row].message) << number;
            ++row;
        } else {
            EXPECT_STREQ(Err_Message(number), "Unprintable error") << number;
        }
    }
    EXPECT_EQ(row, std::size(kTable));
    EXPECT_STREQ(Err_Message(UINT32_MAX), "Unprintable error");
}

// The box of every kind of critical number, raised through its name.
TEST_F(ErrorsTest, EveryCriticalNumberShowsItsOwnBox) {
    struct Row {
        ErrorNumber number;
        const char* caption;
        const char* text;
    };
    static constexpr Row kTable[] = {
        {ErrorNumber::DivisionByZero, "Critical Error", "Division by zero"},
        {ErrorNumber::OutOfStackSpace, "Critical Error", "Out of stack space"},
        {ErrorNumber::HeapExhausted, "Critical Error #1", "Out of memory"},
        {ErrorNumber::DynamicLibraryMissing, "Critical Error", "Cannot find dynamic library file"},
        {ErrorNumber::DynamicLibraryEntryMissing, "Critical Error",
         "Sub/Function does not exist in dynamic library"},
        {ErrorNumber::DynamicLibraryOrdinalMissing, "Critical Error",
         "Sub/Function does not exist in dynamic library"},
        {ErrorNumber::ImageTableGrowth, "Critical Error #2", "Out of memory"},
        {ErrorNumber::ConventionalRequestTooLarge, "Critical Error #5", "Out of memory"},
        {ErrorNumber::ArenaGrowth, "Critical Error #12", "Out of memory"},
        {ErrorNumber::LastOutOfMemory, "Critical Error #18", "Out of memory"},
    };
    for (const Row& row : kTable) {
        // Because box_ keeps the entries from earlier passes, only its last entry is checked.
        SetUp();
        int reached = 0;
        // A critical number parks the program thread inside Err_Raise, so the line after it never
        // runs.
        EXPECT_TRUE(RunProgram([&] {
            Err_Raise(row.number);
            reached = 1;
        }));
        EXPECT_EQ(reached, 0);
        const auto shown = box_.shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().caption, row.caption);
        EXPECT_EQ(shown.back().text, row.text);
    }
    // Just outside the memory numbers, an error waits for the end of its statement.
    for (const int64_t number : {501, 519}) {
        SetUp();
        Err_Reset();
        int reached = 0;
        // These numbers are not critical, so Err_Raise returns and the number stays pending.
        RunProgram([&] {
            Err_Raise(number);
            reached = 1;
        });
        EXPECT_EQ(reached, 1) << number;
        EXPECT_EQ(Err_Pending(), static_cast<uint32_t>(number));
    }
}

TEST_F(ErrorsTest, OnlyTheFirstErrorOfAStatementCountsAndZeroBecomesFive) {
    // 0 is stored as 5, and the raise sets checkRequest so that the next check sees the error.
    Err_Raise(0);
    EXPECT_EQ(Err_Pending(), 5u);
    EXPECT_EQ(Rt_Words().checkRequest.load(), 1);
    // An error is already pending, so 53 is dropped.
    Err_Raise(53);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    Err_Raise(-7);
    EXPECT_EQ(Err_Pending(), 5u);
    // Numbers beyond 32 bits count as below 1, not as their low bits.
    for (const int64_t beyond : {int64_t{1} << 32, (int64_t{1} << 32) + 53, INT64_MAX}) {
        Err_Reset();
        Err_Raise(beyond);
        EXPECT_EQ(Err_Pending(), 5u) << beyond;
    }
    Err_Reset();
    // UINT32_MAX is kept as it is.
    Err_Raise(int64_t{UINT32_MAX});
    EXPECT_EQ(Err_Pending(), UINT32_MAX);
}

TEST_F(ErrorsTest, YesContinuesWithTheNextStatement) {
    box_.push_answer(plat::BoxAnswer::Yes);
    int reached = 0;
    const bool parked = RunProgram([&] {
        Err_Raise(5);
        Err_Raise(9);  // the second error of the same statement is not shown
        EXPECT_FALSE(Err_CheckPoint(937));
        reached = 1;
    });
    EXPECT_FALSE(parked);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    const auto shown = box_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Unhandled Error #5");
    // The box text is "Line:" with the line number, then the message, then "Continue?".
    EXPECT_EQ(shown[0].text, "Line:937\nIllegal function call\nContinue?");
    EXPECT_EQ(shown[0].buttons, plat::BoxButtons::YesNo);
}

TEST_F(ErrorsTest, NoEndsTheProgram) {
    box_.push_answer(plat::BoxAnswer::No);
    int reached = 0;
    const bool parked = RunProgram([&] {
        Err_Raise(1234);
        // The No answer ends the program: the check does not return, programEnded is set and the
        // thread parks.
        Err_CheckPoint(12);
        reached = 1;
    });
    EXPECT_TRUE(parked);
    EXPECT_EQ(reached, 0);
    EXPECT_EQ(Rt_Words().programEnded.load(), 1);
    const auto shown = box_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Unhandled Error #1234");
    EXPECT_EQ(shown[0].text, "Line:12\nUnprintable error\nContinue?");
}

TEST_F(ErrorsTest, FatalNumbersEndTheProgramWithoutAQuestion) {
    const bool parked = RunProgram([&] {
        // The check shows 307 with its line in an Ok box without a question, and the program ends
        // with exit code 0.
        Err_Raise(307);
        Err_CheckPoint(40);
    });
    EXPECT_TRUE(parked);
    EXPECT_EQ(Rt_Words().exitCode.load(), 0);
    const auto shown = box_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Critical Error #307");
    EXPECT_EQ(shown[0].text, "Line:40\nMemory already freed");
    EXPECT_EQ(shown[0].buttons, plat::BoxButtons::Ok);
}

TEST_F(ErrorsTest, CriticalNumbersEndAtOnce) {
    int reached = 0;
    const bool parked = RunProgram([&] {
        // 11 ends the program inside Err_Raise; its caption has no number and its text has no
        // line.
        Err_Raise(11);
        reached = 1;
    });
    EXPECT_TRUE(parked);
    EXPECT_EQ(reached, 0);
    auto shown = box_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Critical Error");
    EXPECT_EQ(shown[0].text, "Division by zero");

    SetUp();
    // The earlier box is still in the list, so this program's box is entry 1.
    RunProgram([&] { Err_Raise(513); });
    shown = box_.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].caption, "Critical Error #13");
    EXPECT_EQ(shown[1].text, "Out of memory");
}

TEST_F(ErrorsTest, TheCheckWaitsWhileTheWaitMaskIsSetAndGoesOnAtOnceWhenWoken) {
    std::atomic<int> stage{0};
    // With kWaitSound in the wait mask and a check requested, Err_EndStatement blocks the program
    // thread.
    Rt_Words().waitMask = kWaitSound;
    Rt_Words().checkRequest = 1;
    std::thread program = StartProgram([&] {
        Err_EndStatement(1);
        stage = 1;
    });
    // A full virtual minute does not release it while the mask stays set.
    clock_.delay_ms(60'000);
    EXPECT_EQ(stage.load(), 0);
    // Cleared as the sound pump clears it: the program goes on in the same instant.
    const uint32_t cleared_ms = clock_.ticks_ms();
    Rt_Words().waitMask = 0;
    // Clearing the mask and waking the program releases it, and delay_ms(0) lets it run without
    // moving the clock.
    Rt_WakeProgram();
    clock_.delay_ms(0);
    EXPECT_EQ(stage.load(), 1);
    EXPECT_EQ(clock_.ticks_ms(), cleared_ms);
    Join(program);
}

TEST_F(ErrorsTest, TheStopFlagParksTheProgramThreadAtItsNextCheck) {
    // With stop set and a check requested, the statement inside STMT still runs, then the check
    // after it parks the thread. reached therefore ends at 1, not 2.
    Rt_Words().stop = 1;
    Rt_Words().checkRequest = 1;
    int reached = 0;
    EXPECT_TRUE(RunProgram([&] {
        STMT(reached = 1);
        reached = 2;
    }));
    EXPECT_EQ(reached, 1);
    // The parked program thread's bit in finishedThreads is what RunProgram waits for before
    // requesting the stop.
    EXPECT_EQ(Rt_Words().finishedThreads.load() & kFinishedProgram, kFinishedProgram);
}

}  // namespace
