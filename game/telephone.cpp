// PlayGame: the telephone screen where a case is played - its passes, each drawing the panel and
// taking keys against the clock until an attempt is complete - and its part of the game's
// snapshot. The drawing, the dialling and the conversations are in telephone_*.cpp.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <array>
#include <optional>

#include "errors.h"
#include "game_observer.h"
#include "game_state.h"
#include "high_scores_table.h"
#include "keyboard.h"
#include "numbers.h"
#include "screen.h"
#include "screen_statements.h"
#include "strings_ops.h"
#include "suspect_list.h"
#include "telephone_game.h"
#include "telephone_rules.h"

namespace {

using phone_detail::Browse;
using phone_detail::DecideCall;
using phone_detail::DialDigit;
using phone_detail::DrawPanel;
using phone_detail::DrawScreen;
using phone_detail::EndProgram;
using phone_detail::kShaded;
using phone_detail::kYellow;
using phone_detail::NextDigitValue;
using phone_detail::PassEnd;
using phone_detail::PreviousDigitValue;
using phone_detail::ShowNotice;
using phone_detail::Telephone;
using phone_detail::TimeOut;
using phone_detail::Trimmed;
using phone_detail::Tune;
using phone_detail::WaitingTone;

// The game on the telephone screen, for the replay driver's state (program thread only; set
// while PlayGame runs).
const Telephone* g_telephone = nullptr;

// Lines and witnesses 1 to 10, listed from index 0.
template <class Value, size_t Size>
std::array<Value, kObservedLines> Listed(const std::array<Value, Size>& values) {
    static_assert(Size > kObservedLines);
    std::array<Value, kObservedLines> listed{};
    for (size_t i = 0; i < kObservedLines; ++i) listed[i] = values[i + 1];
    return listed;
}

void ObserveTelephone(GameObservation& observation) {
    if (g_telephone == nullptr) return;
    const Telephone& t = *g_telephone;
    const TelephoneLines& l = t.lines;
    TelephoneObservation& o = observation.telephone.emplace();
    o.culpritNumber = t.culpritNumber;
    o.targetSum = t.targetSum;
    o.lineNumbers = Listed(l.lineNumbers);
    o.lineSums = Listed(l.lineSums);
    o.currentLine = l.currentLine;
    o.selectedLine = l.selectedLine;
    o.notice = l.notice;
    o.freeNumber = l.freeNumber;
    o.clueKind = Listed(t.memory.clueKind);
    o.daysAgo = Listed(t.memory.daysAgo);
    o.commsCount = t.commsCount;
    o.elapsed = t.clock.elapsed;
    o.remaining = t.clock.remaining;
    o.linesFull = l.linesFull;
    o.freeRoll = l.freeRoll;
    o.digitValue = t.digitValue;
    o.digitCount = t.digitCount;
    o.dialledNumber = t.dialledNumber;
    o.callInProgress = t.callInProgress;
}

// ---- One pass of the main loop ------------------------------------------------------------------

// The game clock brought up to the wall clock and the minutes left shown. Returns false once
// the time has run out, after the time-out's statements.
bool ClockStillRuns(Telephone& t) {
    STMT(Colour(kYellow));
    const RtString clock_text = WallClockText();
    END_STATEMENT;
    STMT(t.resultTime = GameClock_Update(t.clock, ClockHours(clock_text), ClockMinutes(clock_text),
                                         ClockSeconds(clock_text), t.playMinutes));
    PrintAt(26, 73, Num_ToText(t.clock.remaining) + " ");
    if (t.clock.remaining < 1) {
        TimeOut(t);
        return false;
    }
    return true;
}

// The key of this turn: the one that ended the dialling tone first, then the keyboard's.
RtString TakeKey(Telephone& t) {
    RtString key;
    END_STATEMENT;
    if (t.firstKeyTaken != 0) {
        STMT(key = Kbd_Inkey());
    } else {
        STMT(key = t.waitingKey);
    }
    STMT(t.firstKeyTaken = 1);
    return key;
}

// The suspect list over the telephone screen, drawn with the telephone's pictures.
PassEnd ShowSuspects(Telephone& t, bool notice) {
    SuspectListPictures pictures;
    pictures.face = t.pictures.Find("faccia.grh");
    pictures.frame = t.pictures.Find("corni.grh");
    for (size_t i = 0; i < kHairColourCount; ++i) {
        pictures.menHair[i] = t.pictures.Find(kMenHairFiles[i]);
    }
    END_STATEMENT;
    STMT(ShowSuspectList(t.suspects, pictures));
    // The redrawn screen shows no notice, so none stays in force behind it.
    if (notice) STMT(Lines_EndNotice(t.lines, t.culpritNumber));
    return PassEnd::Redraw;
}

// What one key does; returns how the pass ends when the key ends it.
std::optional<PassEnd> HandleKey(Telephone& t, uint8_t c, bool notice, bool number_start) {
    switch (c) {
        case 'H':
            if (notice && number_start) Browse(t, -1);
            break;
        case 'P':
            if (notice && number_start) Browse(t, +1);
            break;
        case 'M':
            if (!notice) NextDigitValue(t);
            break;
        case 'K':
        case 8:
            if (!notice) PreviousDigitValue(t);
            break;
        case 13:
            if (notice) return DecideCall(t);
            if (number_start) {
                Tune(t, "L30O0a", nullptr);
            } else {
                DialDigit(t);
                if (t.pathRow == 13) return DecideCall(t);
            }
            break;
        case ';':
            STMT(t.soundOff = 0);
            break;
        case '<':
            STMT(t.soundOff = 1);
            break;
        case '>':
            return ShowSuspects(t, notice);
        case 27:
            EndProgram();
        default:
            break;
    }
    return std::nullopt;
}

PassEnd KeyLoop(Telephone& t) {
    for (;;) {
        if (!ClockStillRuns(t)) return PassEnd::GameOver;
        const RtString key = TakeKey(t);
        const uint8_t c = key.empty() ? 0 : static_cast<uint8_t>(key.back());
        const bool notice = t.lines.NoticeShowing();
        const bool number_start = t.pathRow == 1 && t.digitValue == 0;
        END_STATEMENT;
        if (const std::optional<PassEnd> end = HandleKey(t, c, notice, number_start)) return *end;
        PrintAt(7, 65, Trimmed(t.digitValue));
    }
}

PassEnd MainLoopPass(Telephone& t) {
    STMT(Colour(6));
    PrintAt(7, 14 + t.dialPos, RtString(1, kShaded));
    PrintAt(3, 33, Str_Space(8));

    STMT(t.panelColour = static_cast<int16_t>(DrawRandom(9, 1)));
    STMT(Lines_Roll(t.lines, DrawRandom));
    if (t.firstPass) {
        STMT(t.culpritNumber = DrawCulpritNumber());
        STMT(t.lines.freeNumber = t.culpritNumber);
    }
    if (Lines_NoticeDue(t.lines)) ShowNotice(t);
    if (t.firstPass) {
        STMT(t.targetSum = DigitSum(t.culpritNumber));
        STMT(t.firstPass = false);
    }
    STMT(Lines_Bound(t.lines));
    DrawPanel(t);

    // A fresh attempt: nothing chosen, nothing dialled.
    STMT(t.pathRow = 1);
    STMT(t.displayStep = 1);
    STMT(t.digitValue = t.pathCol = t.dialPos = t.digitCount = t.displayCol = 0);
    STMT(t.firstKeyTaken = 0);
    STMT(t.dialledNumber.clear());
    STMT(t.dialledSum = 0);
    STMT(Colour(kYellow));

    // During a notice there is no dialling tone, and no earlier key acts again.
    if (!t.lines.NoticeShowing()) {
        STMT(t.waitingKey = WaitingTone(t));
    } else {
        STMT(t.waitingKey.clear());
    }
    return KeyLoop(t);
}

}  // namespace

void PlayGame(Witnesses& witnesses, Suspects& suspects, int16_t& culprit_index, int16_t& sound_off,
              int16_t& play_minutes, RtString& result_time, int16_t& qualifying_time,
              int16_t& timed_out) {
    Telephone t(witnesses, suspects, culprit_index, sound_off, play_minutes, result_time,
                timed_out);
    END_STATEMENT;
    const ScopedScreenFields<Telephone> published(g_telephone, t, ObserveTelephone);
    STMT(ReadQualifyingTime(qualifying_time));
    STMT(const RtString clockText = WallClockText();
         GameClock_Start(t.clock, ClockHours(clockText), ClockMinutes(clockText)));
    t.pictures.Load();

    for (;;) {
        DrawScreen(t);
        PassEnd end = PassEnd::NextPass;
        END_STATEMENT;
        while (end == PassEnd::NextPass) end = MainLoopPass(t);
        if (end == PassEnd::GameOver) return;
    }
}
