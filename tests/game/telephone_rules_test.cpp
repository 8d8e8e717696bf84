// The telephone rules: digit sums, the clock over the hour, the result time, the rolls, the line
// counter, browsing and the tests that decide an attempt.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "telephone_rules.h"

#include <gtest/gtest.h>

#include "telephone_test_support.h"

namespace {

using Asked = std::vector<std::pair<int32_t, int32_t>>;

// Digit sums add each digit: 8+4+2+9+5+4 = 32, and the empty number gives 0. A number exists when
// its sum matches the given target, so 999500 (9+9+9+5 = 32) exists and 842955 (33) does not. The
// shown form splits the six digits into dashed pairs.
TEST(PhoneNumbers, DigitSumAndExistence) {
    EXPECT_EQ(DigitSum("842954"), 32);
    EXPECT_EQ(DigitSum("400000"), 4);
    EXPECT_EQ(DigitSum(""), 0);
    EXPECT_TRUE(NumberExists("999500", 32));
    EXPECT_TRUE(NumberExists("842954", 32));
    EXPECT_FALSE(NumberExists("842955", 32));
    EXPECT_EQ(ShownNumber("842954"), "84-29-54");
}

TEST(PhoneClock, ElapsedMinutesCarryOverTheHour) {
    GameClock clock;
    GameClock_Start(clock, 14, 58);
    // The result is the elapsed minutes followed by the seconds text: 0 minutes and "10" give
    // "010". Remaining is the limit less the elapsed minutes, here 14 - 0.
    EXPECT_EQ(GameClock_Update(clock, 14, 58, "10", 14), "010");
    EXPECT_EQ(clock.elapsed, 0);
    EXPECT_EQ(clock.remaining, 14);
    EXPECT_EQ(GameClock_Update(clock, 14, 59, "59", 14), "159");
    // 14:59 -> 15:00: nothing is added for the change of hour, and minute 0 stays put.
    EXPECT_EQ(GameClock_Update(clock, 15, 0, "00", 14), "100");
    EXPECT_EQ(clock.elapsed, 1);
    // Across the hour the start minute is rebased to minute 0 less the elapsed count, so 0 - (-1)
    // = 1 keeps the count from jumping, and at 15:01 it gives 1 - (-1) = 2.
    EXPECT_EQ(clock.startMinute, -1);
    EXPECT_EQ(GameClock_Update(clock, 15, 0, "45", 14), "145");
    EXPECT_EQ(clock.elapsed, 1);
    EXPECT_EQ(GameClock_Update(clock, 15, 1, "02", 14), "202");
    EXPECT_EQ(clock.elapsed, 2);
    // 14 - 2 = 12.
    EXPECT_EQ(clock.remaining, 12);
}

TEST(PhoneClock, AnHourTurnedUnseenIsCarriedWhenTheClockIsReadAgain) {
    // Started at 10:57, the clock next read at 11:13 (a long dialling tone, a conversation or
    // the suspect list in between): 16 minutes, not -44.
    GameClock clock;
    GameClock_Start(clock, 10, 57);
    // 13 - 57 = -44, plus an hour is 16 minutes, so the result is "16" then "05" and remaining is
    // 14 - 16 = -2, which may go negative.
    EXPECT_EQ(GameClock_Update(clock, 11, 13, "05", 14), "1605");
    EXPECT_EQ(clock.remaining, -2);
    EXPECT_EQ(GameClock_Update(clock, 11, 14, "00", 14), "1700");

    // Started at 23:50, read at 23:55, then at 00:52 after midnight: the count would go back
    // from 5 to 2 without going below 0, and is carried as well.
    GameClock night;
    GameClock_Start(night, 23, 50);
    EXPECT_EQ(GameClock_Update(night, 23, 55, "30", 20), "530");
    // 52 - 50 = 2 is below the 5 already counted, so an hour is added: 62.
    EXPECT_EQ(GameClock_Update(night, 0, 52, "30", 20), "6230");
    EXPECT_EQ(night.elapsed, 62);

    // Read again in minute 0, but not from minute 59: the hour turned unseen all the same.
    GameClock zero;
    GameClock_Start(zero, 17, 24);
    EXPECT_EQ(GameClock_Update(zero, 17, 28, "00", 11), "400");
    // 0 - 24 = -24, plus 60 is 36.
    EXPECT_EQ(GameClock_Update(zero, 18, 0, "15", 11), "3615");
    EXPECT_EQ(GameClock_Update(zero, 18, 1, "00", 11), "3700");

    // Within the same hour a clock put back does not add an hour unless the count would go
    // below 0.
    GameClock back;
    GameClock_Start(back, 9, 10);
    EXPECT_EQ(GameClock_Update(back, 9, 20, "00", 14), "1000");
    // 15 - 10 = 5 goes back from 10 but stays at or above 0, so no hour is added; at 9:09, 9 - 10
    // = -1 becomes 59.
    EXPECT_EQ(GameClock_Update(back, 9, 15, "00", 14), "500");
    EXPECT_EQ(GameClock_Update(back, 9, 9, "00", 14), "5900");
}

TEST(PhoneClock, ResultTimeIsMinutesThenTheSecondsDigits) {
    GameClock clock;
    GameClock_Start(clock, 12, 10);
    // 22 - 10 = 12 minutes with seconds "07" gives "1207", leaving 14 - 12 = 2.
    EXPECT_EQ(GameClock_Update(clock, 12, 22, "07", 14), "1207");
    EXPECT_EQ(clock.remaining, 2);
    EXPECT_EQ(GameClock_Update(clock, 12, 10, "42", 5), "042");
    GameClock late;
    GameClock_Start(late, 12, 30);
    GameClock_Update(late, 12, 35, "00", 5);
    // 35 - 30 = 5 against a limit of 5 leaves 0.
    EXPECT_EQ(late.remaining, 0);  // the time is up: below 1
}

TEST(PhoneClock, ClockTextParts) {
    EXPECT_EQ(ClockHours("14:59:07"), 14);
    EXPECT_EQ(ClockMinutes("14:59:07"), 59);
    // Seconds stay text so their leading zero survives into the result time.
    EXPECT_EQ(ClockSeconds("14:59:07"), "07");
    EXPECT_EQ(ClockHours("00:30:00"), 0);
}

TEST(PhoneLines, RollsInTheirOrderAndOnlyFromTheirLines) {
    TelephoneLines lines;
    ScriptedDraws draws;
    // A draw (n, k) yields k to n - 1 + k, so (6, 1) spans 1 to 6 and (20, 1) spans 1 to 20. The
    // last draw always has n = currentLine - 1, so at currentLine 0 it is asked with -1.
    Lines_Roll(lines, draws.Draw());  // currentLine 0: only the notice line, with n = -1
    EXPECT_EQ(draws.asked, (Asked{{-1, 1}}));
    lines.currentLine = 1;
    draws.asked.clear();
    // At currentLine 1 only the line draw is asked and the free roll stays 0.
    Lines_Roll(lines, draws.Draw());
    EXPECT_EQ(draws.asked, (Asked{{0, 1}}));
    EXPECT_EQ(lines.freeRoll, 0);  // no answer before a line is used

    lines.currentLine = 2;
    draws.asked.clear();
    draws.results = {5, 1};
    Lines_Roll(lines, draws.Draw());
    // From currentLine 2 the free roll (1 to 6) comes first, then the line draw over the lines
    // already stored.
    EXPECT_EQ(draws.asked, (Asked{{6, 1}, {1, 1}}));
    EXPECT_EQ(lines.freeRoll, 5);
    EXPECT_EQ(lines.noticeRoll, 0);

    lines.currentLine = 3;
    draws.asked.clear();
    draws.results = {2, 2};
    Lines_Roll(lines, draws.Draw());
    EXPECT_EQ(draws.asked, (Asked{{6, 1}, {2, 1}}));
    EXPECT_FALSE(Lines_NoticeDue(lines));  // notices only from currentLine 4

    lines.currentLine = 4;
    draws.asked.clear();
    draws.results = {10, 3, 2};
    Lines_Roll(lines, draws.Draw());
    // From currentLine 4 the notice roll (1 to 20) is drawn before the free roll, and the line
    // draw 2 of 1 to 3 becomes the noticed line.
    EXPECT_EQ(draws.asked, (Asked{{20, 1}, {6, 1}, {3, 1}}));
    EXPECT_EQ(lines.noticeRoll, 10);
    EXPECT_EQ(lines.freeRoll, 3);
    EXPECT_EQ(lines.noticeLine, 2);
    EXPECT_TRUE(Lines_NoticeDue(lines));
    // A notice roll of 10 is due, 9 is not.
    lines.noticeRoll = 9;
    EXPECT_FALSE(Lines_NoticeDue(lines));
}

TEST(PhoneLines, NoticeAnnouncesTheNoticedLine) {
    TelephoneLines lines;
    lines.lineNumbers[2] = "123488";
    lines.noticeLine = 2;
    // Starting a notice returns the noticed line's number in dashed form and makes it the free
    // number; ending it puts back the number given.
    EXPECT_EQ(Lines_StartNotice(lines), "12-34-88");
    EXPECT_EQ(lines.freeNumber, "123488");
    EXPECT_TRUE(lines.NoticeShowing());
    Lines_EndNotice(lines, "842954");
    EXPECT_FALSE(lines.NoticeShowing());
    EXPECT_EQ(lines.freeNumber, "842954");
}

TEST(PhoneLines, CounterBounds) {
    TelephoneLines lines;
    // Bounding raises a counter of 0 to 1 and lowers 11 to 10 with the lines marked full.
    Lines_Bound(lines);
    EXPECT_EQ(lines.currentLine, 1);
    lines.currentLine = 10;
    // Storing writes on the current line and then advances it, even to 11.
    Lines_StoreOnCurrent(lines, "999500", 32);
    EXPECT_EQ(lines.currentLine, 11);
    EXPECT_EQ(lines.lineNumbers[10], "999500");
    EXPECT_FALSE(lines.linesFull);
    Lines_Bound(lines);
    EXPECT_EQ(lines.currentLine, 10);
    EXPECT_TRUE(lines.linesFull);
    Lines_StoreOnCurrent(lines, "999410", 32);  // nothing is stored any more
    EXPECT_EQ(lines.lineNumbers[10], "999500");
    EXPECT_EQ(lines.currentLine, 10);
}

TEST(PhoneLines, PathStartsBlankAndIsBlankedUpToTheTargetSum) {
    TelephoneLines lines;
    lines.currentLine = 3;
    // Path cells start blank; blanking clears columns up to the target sum, so with 32, column 5
    // clears and 33 keeps its mark.
    EXPECT_EQ(lines.PathCell(3, 1, 1), ' ');
    lines.PathCell(3, 5, 7) = '\xC2';
    lines.PathCell(3, 33, 7) = '\xC2';
    Lines_BlankPath(lines, 32);
    EXPECT_EQ(lines.PathCell(3, 5, 7), ' ');
    EXPECT_EQ(lines.PathCell(3, 33, 7), '\xC2');  // beyond the target sum it stays
}

TEST(PhoneLines, BrowsingWrapsBothWays) {
    TelephoneLines lines;
    lines.currentLine = 4;  // lines 1 to 3 stored
    Lines_BrowseStep(lines, +1);
    EXPECT_EQ(lines.selectedLine, 1);
    EXPECT_EQ(lines.previousSelected, 0);
    Lines_BrowseStep(lines, +1);
    Lines_BrowseStep(lines, +1);
    EXPECT_EQ(lines.selectedLine, 3);
    Lines_BrowseStep(lines, +1);
    EXPECT_EQ(lines.selectedLine, 1);
    EXPECT_EQ(lines.previousSelected, 3);
    Lines_BrowseStep(lines, -1);
    EXPECT_EQ(lines.selectedLine, 3);
}

TEST(PhoneLines, BrowsingReachesLineTenOnlyWhenItHoldsANumber) {
    TelephoneLines lines;
    lines.currentLine = 10;
    lines.selectedLine = 9;
    Lines_BrowseStep(lines, +1);
    EXPECT_EQ(lines.selectedLine, 1);
    Lines_BrowseStep(lines, -1);
    EXPECT_EQ(lines.selectedLine, 9);
    lines.lineNumbers[10] = "999500";
    Lines_BrowseStep(lines, +1);
    EXPECT_EQ(lines.selectedLine, 10);
    EXPECT_EQ(lines.browseExtra, 1);
    Lines_BrowseStep(lines, +1);
    EXPECT_EQ(lines.selectedLine, 1);
    Lines_BrowseStep(lines, -1);
    EXPECT_EQ(lines.selectedLine, 10);
}

constexpr const char* kCulprit = "842954";

TEST(PhoneCalls, NonexistentNumbers) {
    TelephoneLines lines;
    lines.currentLine = 1;
    // Arguments are the lines, the dialled number, the culprit's number, its sum and the target: a
    // sum of 6 misses 32.
    EXPECT_TRUE(Call_IsNonexistent(lines, "111111", kCulprit, 6, 32));
    EXPECT_FALSE(Call_IsNonexistent(lines, "999500", kCulprit, 32, 32));
    EXPECT_FALSE(Call_IsNonexistent(lines, kCulprit, kCulprit, 32, 32));
    lines.linesFull = true;
    // With every line used, a matching sum is nonexistent too, but the culprit's number never is.
    EXPECT_TRUE(Call_IsNonexistent(lines, "999500", kCulprit, 32, 32));
    EXPECT_FALSE(Call_IsNonexistent(lines, kCulprit, kCulprit, 32, 32));
    lines.notice = "99-95-00";  // a call through a notice is never nonexistent
    EXPECT_FALSE(Call_IsNonexistent(lines, "", kCulprit, 0, 32));
}

TEST(PhoneCalls, TheFirstExistingNumberIsBusy) {
    TelephoneLines lines;
    lines.freeNumber = kCulprit;
    Lines_Bound(lines);
    ScriptedDraws draws;
    draws.results = {5, 5, 5};
    Lines_Roll(lines, draws.Draw());
    EXPECT_EQ(lines.freeRoll, 0);
    EXPECT_FALSE(Call_IsAnswered(lines, "999500", kCulprit, false));
    EXPECT_FALSE(Call_IsBusyStoredLine(lines));
    Lines_StoreOnCurrent(lines, "999500", 32);
    EXPECT_EQ(lines.currentLine, 2);
}

TEST(PhoneCalls, AFreeRollOfFiveAnswersANewNumberOnTheCurrentLine) {
    TelephoneLines lines;
    lines.freeNumber = kCulprit;
    lines.currentLine = 2;
    lines.lineNumbers[1] = "999500";
    lines.freeRoll = 5;
    // A free roll of 5 answers a new number; 4 does not.
    EXPECT_TRUE(Call_IsAnswered(lines, "999410", kCulprit, false));
    EXPECT_TRUE(Call_IsNewAnswered(lines));
    // Taking an answered new number selects the current line, stores number and sum there and
    // advances.
    Lines_TakeAnsweredNew(lines, "999410", 32);
    EXPECT_EQ(lines.selectedLine, 2);
    EXPECT_EQ(lines.lineNumbers[2], "999410");
    EXPECT_EQ(lines.lineSums[2], 32);
    EXPECT_EQ(lines.currentLine, 3);
    lines.freeRoll = 4;
    EXPECT_FALSE(Call_IsAnswered(lines, "999320", kCulprit, false));
}

TEST(PhoneCalls, AnAnswerOnLineTenFillsTheLines) {
    TelephoneLines lines;
    lines.currentLine = 10;
    lines.freeRoll = 5;
    Lines_TakeAnsweredNew(lines, "999500", 32);
    EXPECT_EQ(lines.selectedLine, 10);
    EXPECT_EQ(lines.currentLine, 10);
    EXPECT_TRUE(lines.linesFull);
}

TEST(PhoneCalls, TheCulpritAnswersEvenWithAllLinesUsed) {
    TelephoneLines lines;
    lines.currentLine = 10;
    lines.linesFull = true;
    lines.freeRoll = 0;
    lines.freeNumber.clear();
    lines.selectedLine = 3;
    lines.lineNumbers[3] = "999500";
    // The culprit answers even with no free roll and every line used; the last argument set to
    // true refuses any other number.
    EXPECT_TRUE(Call_IsAnswered(lines, kCulprit, kCulprit, false));
    EXPECT_FALSE(Call_IsAnswered(lines, "999410", kCulprit, true));
}

TEST(PhoneCalls, ANumberAnnouncedNonexistentIsNotAnswered) {
    TelephoneLines lines;
    lines.currentLine = 3;
    lines.freeRoll = 5;
    lines.freeNumber = kCulprit;
    // A number flagged as announced nonexistent stays unanswered even with a free roll of 5.
    EXPECT_FALSE(Call_IsAnswered(lines, "111111", kCulprit, true));
    // With every line used and no line ever selected, the emptied free number would match the
    // empty line 0: still no answer.
    lines.linesFull = true;
    lines.freeRoll = 0;
    lines.freeNumber.clear();
    lines.selectedLine = 0;
    EXPECT_FALSE(Call_IsAnswered(lines, "999500", kCulprit, true));
}

TEST(PhoneCalls, ANoticeCallsTheSelectedLine) {
    TelephoneLines lines;
    lines.currentLine = 5;
    for (int k = 1; k <= 4; ++k)
        lines.lineNumbers[static_cast<size_t>(k)] = "99950" + std::to_string(k);
    lines.noticeLine = 2;
    Lines_StartNotice(lines);
    lines.freeRoll = 3;
    lines.selectedLine = 2;
    // Through a notice the dialled number is empty and the selected line is called: with a free
    // roll of 3 only the noticed line answers, and it counts as neither new nor busy.
    EXPECT_TRUE(Call_IsAnswered(lines, "", kCulprit, false));
    EXPECT_FALSE(Call_IsNewAnswered(lines));
    EXPECT_FALSE(Call_IsBusyStoredLine(lines));
    lines.selectedLine = 3;
    EXPECT_FALSE(Call_IsAnswered(lines, "", kCulprit, false));
    // Another stored line is busy instead.
    EXPECT_TRUE(Call_IsBusyStoredLine(lines));
    lines.freeRoll = 5;  // any selected line answers then
    EXPECT_TRUE(Call_IsAnswered(lines, "", kCulprit, false));
    EXPECT_FALSE(Call_IsNewAnswered(lines));
    EXPECT_FALSE(Call_IsBusyStoredLine(lines));
    lines.selectedLine = 0;  // before any browse no line is selected: nobody answers
    EXPECT_FALSE(Call_IsAnswered(lines, "", kCulprit, false));
}

TEST(PhoneNames, NameText) {
    // First name, surname, "di" and city joined by spaces.
    EXPECT_EQ(PersonNameText("Mario", "Rossi", "Roma"), "Mario Rossi di Roma");
}

}  // namespace
