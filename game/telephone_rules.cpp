// The telephone game's rules without the screen: numbers, the clock, the lines and the call tests.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "telephone_rules.h"

#include <cstdio>

#include "numbers.h"
#include "platform.h"
#include "strings_ops.h"

namespace {

// Implements the screen-free rules: digit sums and the shown number form, a game clock that counts
// minutes against the limit across hour turns, the ten stored lines with their rolls, notices,
// browsing and path grid, and the tests that decide an attempt. Lines_Roll sets freeRoll,
// noticeRoll and noticeLine each pass, and Lines_StartNotice sets notice and freeNumber. The Call_
// tests read these together with currentLine and selectedLine. GameClock_Start must come before
// the first GameClock_Update, which keeps startMinute, elapsed and the last reading in step.
constexpr int16_t kMinutesPerHour = 60;
constexpr int16_t kLastMinute = 59;

}  // namespace

int16_t DigitSum(const RtString& number) {
    int16_t sum = 0;
    for (char c : number) {
        // Only digits count, so "12-34-56" sums to 21.
        if (c >= '0' && c <= '9') sum = static_cast<int16_t>(sum + (c - '0'));
    }
    return sum;
}

bool NumberExists(const RtString& number, int16_t target_sum) {
    return DigitSum(number) == target_sum;
}

RtString ShownNumber(const RtString& number) {
    // Str_Mid is 1-based here, taking characters 3 and 4: "123456" becomes "12-34-56".
    return Str_Left(number, 2) + "-" + Str_Mid(number, 3, 2) + "-" + Str_Right(number, 2);
}

void GameClock_Start(GameClock& clock, int16_t hour, int16_t minute) {
    clock.startMinute = minute;
    clock.lastHour = hour;
    clock.lastMinute = minute;
}

RtString GameClock_Update(GameClock& clock, int16_t hour, int16_t minute, const RtString& seconds,
                          int16_t play_minutes) {
    const bool hour_turned = hour != clock.lastHour;
    // During minute 0 the start moves so that the count stays where the last reading left it;
    // from minute 1 on it goes on from there. That is for a turn of the hour the loop saw, from
    // minute 59 (or the start) on.
    if (minute == 0 && (!hour_turned || clock.lastMinute == kLastMinute)) {
        // For example, with a start at 10:50 and a last read at 10:59, a read at 11:00 gives
        // elapsed 9 and moves startMinute to -9; at 11:05 the count is 5 + 9 = 14.
        clock.startMinute = static_cast<int16_t>(-clock.elapsed);
    }
    // An unseen turn: with a start at 10:50 and a last read at 10:58, a read at 11:03 gives 3 - 50
    // = -47. The carry below moves the start to -10 and the count to 13.
    int16_t elapsed = static_cast<int16_t>(minute - clock.startMinute);
    // Minute 0 passed while the clock was not read: the hour is carried now. The start is at
    // most minute 59, so one hour is enough to make the count whole again.
    if (elapsed < 0 || (hour_turned && elapsed < clock.elapsed)) {
        clock.startMinute = static_cast<int16_t>(clock.startMinute - kMinutesPerHour);
        elapsed = static_cast<int16_t>(elapsed + kMinutesPerHour);
    }
    clock.lastHour = hour;
    clock.lastMinute = minute;
    clock.elapsed = elapsed;
    // remaining is not clamped, so it goes negative once the limit is passed.
    clock.remaining = static_cast<int16_t>(play_minutes - clock.elapsed);
    // For example, 13 minutes with seconds "07" give "1307".
    return Str_TrimLeft(Num_ToText(clock.elapsed)) + seconds;
}

RtString WallClockText() {
    const plat::TimeOfDay now = plat::Plat().clock->local_time();
    char text[16];
    // Each field is reduced modulo 100 and printed as two digits, so ClockHours, ClockMinutes and
    // ClockSeconds can read the fields by position.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hours % 100, now.minutes % 100,
                  now.seconds % 100);
    return text;
}

int16_t ClockHours(const RtString& clock_text) {
    return static_cast<int16_t>(Num_FromText(Str_Left(clock_text, 2)));
}

int16_t ClockMinutes(const RtString& clock_text) {
    return static_cast<int16_t>(Num_FromText(Str_Mid(clock_text, 4, 2)));
}

RtString ClockSeconds(const RtString& clock_text) {
    return Str_Right(clock_text, 2);
}

TelephoneLines::TelephoneLines() {
    for (auto& line : linePath) {
        // Every cell starts as a blank, the value the drawing code treats as empty; index 0 of
        // each dimension is also filled, though paths use 1 on.
        for (auto& column : line) column.fill(' ');
    }
}

char& TelephoneLines::PathCell(int16_t line, int column, int row) {
    // std::array::at throws std::out_of_range for a bad line, column or row.
    return linePath.at(static_cast<size_t>(line))
        .at(static_cast<size_t>(column))
        .at(static_cast<size_t>(row));
}

void Lines_Roll(TelephoneLines& lines, const RandomDraw& draw) {
    // The notice roll (1-20) is drawn only from currentLine 4 and the free roll (1-6) only from 2;
    // below those, each keeps its earlier value. noticeLine falls among the stored lines: with
    // currentLine 5 it is 1 to 4.
    if (lines.currentLine >= 4) lines.noticeRoll = static_cast<int16_t>(draw(20, 1));
    if (lines.currentLine >= 2) lines.freeRoll = static_cast<int16_t>(draw(6, 1));
    lines.noticeLine = static_cast<int16_t>(draw(lines.currentLine - 1, 1));
}

bool Lines_NoticeDue(const TelephoneLines& lines) {
    // Eleven of the twenty notice-roll values qualify.
    return lines.noticeRoll >= 10;
}

RtString Lines_StartNotice(TelephoneLines& lines) {
    lines.freeNumber = lines.lineNumbers.at(static_cast<size_t>(lines.noticeLine));
    lines.notice = ShownNumber(lines.freeNumber);
    return lines.notice;
}

void Lines_Bound(TelephoneLines& lines) {
    if (lines.currentLine == 0) lines.currentLine = 1;
    if (lines.currentLine == kLineCount + 1) {
        lines.currentLine = kLineCount;
        lines.linesFull = true;
    }
}

void Lines_StoreOnCurrent(TelephoneLines& lines, const RtString& number, int16_t sum) {
    if (lines.linesFull) return;
    const auto line = static_cast<size_t>(lines.currentLine);
    lines.lineNumbers.at(line) = number;
    lines.lineSums.at(line) = sum;
    lines.currentLine = static_cast<int16_t>(lines.currentLine + 1);
}

void Lines_BlankPath(TelephoneLines& lines, int columns) {
    for (int row = 1; row <= kPathRows; ++row) {
        for (int column = 1; column <= columns && column <= kPathColumns; ++column) {
            lines.PathCell(lines.currentLine, column, row) = ' ';
        }
    }
}

void Lines_BrowseStep(TelephoneLines& lines, int direction) {
    lines.previousSelected = lines.selectedLine;
    lines.selectedLine = static_cast<int16_t>(lines.selectedLine + direction);
    if (lines.currentLine == kLineCount && !lines.lineNumbers[kLineCount].empty()) {
        lines.browseExtra = 1;
    }
    const int16_t end = static_cast<int16_t>(lines.currentLine + lines.browseExtra);
    if (lines.selectedLine >= end) lines.selectedLine = 1;
    if (lines.selectedLine < 1) lines.selectedLine = static_cast<int16_t>(end - 1);
}

void Lines_EndNotice(TelephoneLines& lines, const RtString& culprit_number) {
    lines.notice.clear();
    lines.freeNumber = culprit_number;
}

bool Call_IsNonexistent(const TelephoneLines& lines, const RtString& number,
                        const RtString& culprit_number, int16_t dialled_sum, int16_t target_sum) {
    // During a notice no number is nonexistent. When the lines are full, any number but the
    // culprit's is nonexistent even with the right sum.
    return number != culprit_number && (dialled_sum != target_sum || lines.linesFull) &&
           !lines.NoticeShowing();
}

bool Call_IsAnswered(const TelephoneLines& lines, const RtString& number,
                     const RtString& culprit_number, bool announced_nonexistent) {
    if (number == culprit_number) return true;
    if (announced_nonexistent) return false;
    // With a notice the call goes to the selected line; before any browse there is none.
    if (lines.NoticeShowing() && lines.selectedLine < 1) return false;
    // freeRoll 5 answers whatever was dialled, otherwise only the selected line holding the free
    // number.
    return lines.freeRoll == 5 ||
           lines.lineNumbers.at(static_cast<size_t>(lines.selectedLine)) == lines.freeNumber;
}

bool Call_IsNewAnswered(const TelephoneLines& lines) {
    return lines.freeRoll == 5 && !lines.NoticeShowing();
}

void Lines_TakeAnsweredNew(TelephoneLines& lines, const RtString& number, int16_t sum) {
    // The line being taken becomes the selection, so the conversation and the busy-list row use
    // it.
    lines.selectedLine = lines.currentLine;
    const auto line = static_cast<size_t>(lines.currentLine);
    lines.lineNumbers.at(line) = number;
    lines.lineSums.at(line) = sum;
    lines.currentLine = static_cast<int16_t>(lines.currentLine + 1);
    Lines_Bound(lines);
}

bool Call_IsBusyStoredLine(const TelephoneLines& lines) {
    // During a notice, a free roll other than 5 with a selected line that differs from the
    // announced number gives the busy signal.
    return lines.freeRoll != 5 && lines.NoticeShowing() &&
           lines.lineNumbers.at(static_cast<size_t>(lines.selectedLine)) != lines.freeNumber;
}

RtString PersonNameText(const RtString& first_name, const RtString& surname, const RtString& city) {
    return first_name + " " + surname + " di " + city;
}
