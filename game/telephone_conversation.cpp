// Conversations on the telephone: the outcome of a dialled number - not existing, busy or
// answered - and, when answered, the witness's clue or the culprit's confession.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"
#include "graphics.h"
#include "keyboard.h"
#include "numbers.h"
#include "pictures.h"
#include "screen.h"
#include "screen_statements.h"
#include "sound.h"
#include "strings_ops.h"
#include "telephone_calls.h"
#include "telephone_game.h"
#include "texts.h"

namespace phone_detail {

namespace {

// Decides and plays out the outcome of a complete dialling attempt. DecideCall raises
// callInProgress around DecideOutcome, which asks the rules' tests whether the number is
// nonexistent, answered or unanswered and passes control to NonexistentNumber, AnsweredCall or
// UnansweredCall, then to EndAttempt unless the game is over. An answered call opens the
// conversation box and portrait, then either plays the culprit's confession or has the witness on
// the selected line give a clue drawn against WitnessMemory. The texts built by the calls header
// are printed through PrintPieces, where a piece with colour 0 keeps the colour last set.
void PrintPieces(const TextPieces& pieces) {
    for (const TextPiece& piece : pieces) {
        if (piece.colour != 0) STMT(Colour(piece.colour));
        PrintAt(piece.row, piece.column, piece.text);
    }
}

// Waits for one key, polling, so that every turn ends with the statement check.
void WaitForKey() {
    RtString key;
    END_STATEMENT;
    do {
        STMT(key = Kbd_Inkey());
    } while (key.empty());
}

// The conversation box and the portrait of whoever answered.
void OpenConversation(Telephone& t, bool culprit, int16_t line) {
    // The box spans rows 12 to 24 with 53 columns inside.
    PrintAt(12, 3, FrameLine(kTopLeft, 53, kTopRight));
    for (int row = 13; row <= 23; ++row) PrintAt(row, 3, Boxed(53));
    PrintAt(24, 3, FrameLine(kBottomLeft, 53, kBottomRight));
    // The ╤ on the bottom border stands at column targetSum + 2, the same offset the dialling path
    // uses (path column + 2), so it marks where a path with the right digit sum ends.
    PrintAt(24, t.targetSum + 2, RtString(1, kLineTop));
    STMT(PutPicture(206, 190, t.pictures.Get("corni.grh"), kPutOverwrite));

    // The line's witness is read even for the culprit, so `line` must index a valid witness in
    // both cases; the culprit's values then replace these.
    const Witness& witness = t.witnesses.at(static_cast<size_t>(line));
    // The last letter of the first name picks the portrait: "a" selects the women's hair picture.
    // The culprit is forced to "o" and so always gets the men's picture.
    RtString sex_letter = Str_Right(witness.firstName, 1);
    RtString hair = witness.hair;
    RtString eyes = witness.eyes;
    END_STATEMENT;
    if (culprit) {
        const Suspect& s = t.suspects.at(static_cast<size_t>(t.culpritIndex));
        STMT(sex_letter = "o");
        STMT(PutPicture(208, 190, t.pictures.Get("factri.grh"), kPutExclusiveOr));
        STMT(hair = s.hair);
        STMT(eyes = s.eyes);
    } else {
        STMT(PutPicture(208, 190, t.pictures.Get("faccia.grh"), kPutExclusiveOr));
    }
    const HairPicture picture = PortraitHair(hair, sex_letter == "a");
    // A file name that is not among the loaded pictures gives null, and then no hair is drawn.
    PictureBuffer* hair_buffer = t.pictures.Find(picture.file);
    END_STATEMENT;
    if (hair_buffer != nullptr) STMT(PutPicture(208, picture.y, *hair_buffer, kPutExclusiveOr));
    STMT(Colour(PortraitEyeColour(eyes)));
    // Four dashes at y 202, each from x to x + 1, drawn in the eye colour that was just set.
    for (int32_t x : {221, 224, 235, 238}) {
        STMT(Scr_Line(static_cast<float>(x), 202, static_cast<float>(x + 1), 202, 0, kShapeLine, 0,
                      kLineFirstGiven));
    }
}

void Confession(Telephone& t) {
    const Suspect& culprit = t.suspects.at(static_cast<size_t>(t.culpritIndex));
    STMT(Colour(kYellow));
    PrintPieces(ConfessionOpening(culprit));
    PrintAt(3, 50, Chars(22, '-'));
    // With sound off, this pause stands in for the siren's time. With sound on, the closing lines
    // come at once and the sound follows them.
    if (t.soundOff != 0) Pause("P1");
    PrintPieces(ConfessionClosing());
    if (t.soundOff == 0) {
        STMT(Snd_PlayFile("scoperto.ogg", 0, 0, 0));
        for (int32_t pitch : SirenPitches()) STMT(Snd_Tone(pitch, 0.5));
    }
    WaitForKey();
    // timedOut is a reference into the game flow's state, the flag that TimeOut sets; it is
    // cleared after a confession.
    STMT(t.timedOut = 0);
}

void WitnessTalks(Telephone& t, int16_t k) {
    const Witness& witness = t.witnesses.at(static_cast<size_t>(k));
    // One draw feeds ChooseClueKind, DrawReliability and ClueText in that order, so a scripted
    // draw must supply kind and days first, then reliability, then the invented facts' numbers.
    const RandomDraw draw = DrawRandom;
    ClueChoice choice = ChooseClueKind(t.memory, k, draw);
    END_STATEMENT;
    const int16_t hour = ClockHours(WallClockText());
    END_STATEMENT;
    if (t.soundOff == 0) STMT(Snd_PlayFile("telibero.ogg", 0, 0, 0));
    const RtString greeting = Greeting(hour);
    END_STATEMENT;
    STMT(Colour(kYellow));
    PrintPieces(WitnessIntroduction(witness, greeting));
    // Reliability is drawn only after the introduction is printed; the days passed to ClueText
    // come from memory, where ChooseClueKind keeps them.
    STMT(DrawReliability(choice, t.memory, k, draw));
    const TextPieces clue = ClueText(
        choice.kind, ClueInvented(choice.reliability), t.suspects, t.culpritIndex, t.culpritNumber,
        t.memory.daysAgo.at(static_cast<size_t>(k)), Str_Right(witness.firstName, 1), draw);
    END_STATEMENT;
    PrintPieces(clue);
    STMT(Colour(kFactColour));
    Tune(t, "L20O4ac", nullptr);
    PrintAt(23, 6, Farewell(witness));
    WaitForKey();

    // After the farewell the conversation counter is shown at row 24, the lamp is cleared, and
    // dialledSum starts again from 0 for the next attempt.
    STMT(t.commsCount = static_cast<int16_t>(t.commsCount + 1));
    PrintAt(24, 75, Trimmed(t.commsCount));
    PrintAt(7, 76, " ");
    STMT(t.dialledSum = 0);
    if (t.lines.NoticeShowing()) PrintAt(12, 61, Str_Space(14));
}

// Each signal shows the shaded lamp during the tone (or pause P10 with sound off), then blanks it
// for another P10.
void BusySignals(Telephone& t, int count) {
    for (int signal = 0; signal < count; ++signal) {
        PrintAt(7, 76, RtString(1, kShaded));
        Tune(t, "O2L10a", "P10");
        PrintAt(7, 76, " ");
        Pause("P10");
    }
}

// ---- The outcome of an attempt ------------------------------------------------------------------

// A number that does not exist: its notice and tones; the path of an unfinished line is wiped.
void NonexistentNumber(Telephone& t) {
    PrintAt(3, 50, Say("  Numero inesistente!! "));
    for (int signal = 0; signal < 5; ++signal) Tune(t, "L10O0aP16", "P5");
    // The path is stored only while the lines are not full (see StorePath), so it is wiped only
    // then: columns 1 to targetSum of the current line.
    if (!t.lines.linesFull) STMT(Lines_BlankPath(t.lines, t.targetSum));
}

// An answered call: the rings, whose number it is, and the conversation. Returns GameOver when
// the culprit answered, NextPass otherwise.
PassEnd AnsweredCall(Telephone& t, const RtString& number, bool culprit) {
    TelephoneLines& l = t.lines;
    // Read once, before the line is taken, and reused after the rings to print the busy-list row.
    const bool new_number = Call_IsNewAnswered(l);
    END_STATEMENT;
    if (new_number) STMT(Lines_TakeAnsweredNew(l, number, t.dialledSum));
    PrintAt(3, 50, Say("    Numero libero !!!   "));
    // For a new number this runs after Lines_TakeAnsweredNew, so selectedLine already names the
    // line just taken.
    const RtString name = culprit ? CulpritNameText(t) : LineNameText(t, l.selectedLine);
    END_STATEMENT;
    if (t.soundOff == 0) {
        // Thirteen tones, 38 Hz up to 4838 Hz in steps of 400 Hz.
        for (int32_t frequency_hz = 38; frequency_hz <= 4838; frequency_hz += 400) {
            STMT(Snd_Tone(frequency_hz, 0.5));
        }
        Pause("P1");
    }
    PrintAt(27, 3, Say("Numero di telefono di:"));
    STMT(Scr_Print(name, false));
    for (int ring = 0; ring < 3; ++ring) {
        PrintAt(7, 76, " ");
        Tune(t, "L2O2a", "P2");
        PrintAt(7, 76, RtString(1, kFullBlock));
        Pause("P1");
    }
    PrintAt(7, 76, " ");
    // The new number's row in the busy list is that of the line it took.
    if (new_number) PrintAt(l.selectedLine + 12, 61, NumberMark() + ShownNumber(number));
    PrintAt(27, 3, Str_Space(55));
    OpenConversation(t, culprit, l.selectedLine);
    if (culprit) {
        Confession(t);
        // Returning here skips EndAttempt, leaving the conversation on screen.
        return PassEnd::GameOver;
    }
    WitnessTalks(t, l.selectedLine);
    return PassEnd::NextPass;
}

// A call nobody answered: a line found busy on the target sum is stored with its number, and a
// stored line that is dialled again is busy.
void UnansweredCall(Telephone& t, const RtString& number, bool notice_showing) {
    TelephoneLines& l = t.lines;
    if (!notice_showing && t.dialledSum == t.targetSum) {
        PrintAt(3, 50, Say("    Numero occupato!!  "));
        PrintAt(27, 3, Say("Numero di telefono di:"));
        STMT(Colour(11));
        STMT(Scr_Print(LineNameText(t, l.currentLine), false));
        BusySignals(t, 10);
        STMT(Lines_StoreOnCurrent(l, number, t.dialledSum));
        STMT(Colour(kYellow));
        PrintAt(l.currentLine + 11, 61, NumberMark() + ShownNumber(number));
    }
    PrintAt(27, 3, Str_Space(55));
    // This test needs a notice showing, so it never runs together with the block above.
    if (Call_IsBusyStoredLine(l)) {
        PrintAt(3, 50, Say("    Numero occupato!!   "));
        BusySignals(t, 5);
    }
}

// The attempt's traces cleared, and a notice in force ended.
void EndAttempt(Telephone& t, bool notice_showing) {
    PrintAt(3, 50, Str_Space(24));
    // spaz.grh goes where the small telephone stands for the target sum, 8 × targetSum + 11, the x
    // that Browse uses for tel.grh.
    STMT(PutPicture(8 * t.targetSum + 11, kTelephoneY, t.pictures.Get("spaz.grh"), kPutOverwrite));
    PrintAt(12, 61, Str_Space(14));
    // The notice ends only here, after every test of this attempt has read it.
    if (notice_showing) STMT(Lines_EndNotice(t.lines, t.culpritNumber));
    STMT(t.dialledNumber.clear());
}

PassEnd DecideOutcome(Telephone& t) {
    TelephoneLines& l = t.lines;
    const RtString number = t.dialledNumber;
    // Every test reads the state from before the outcome changes anything, so these values are
    // taken first.
    const bool notice_showing = l.NoticeShowing();
    const bool culprit = number == t.culpritNumber;
    const bool nonexistent =
        Call_IsNonexistent(l, number, t.culpritNumber, t.dialledSum, t.targetSum);
    END_STATEMENT;
    // The nonexistent flag also reaches Call_IsAnswered, so an announced number is never answered.
    if (nonexistent) NonexistentNumber(t);
    if (l.linesFull && !notice_showing) {
        // With all lines used and no notice, a freeRoll of 0 closes the free-roll route to an
        // answer for this attempt, and the sum restarts.
        STMT(l.freeRoll = 0);
        STMT(l.freeNumber.clear());
        STMT(t.dialledSum = 0);
    }
    if (Call_IsAnswered(l, number, t.culpritNumber, nonexistent)) {
        if (AnsweredCall(t, number, culprit) == PassEnd::GameOver) return PassEnd::GameOver;
    } else {
        UnansweredCall(t, number, notice_showing);
    }
    EndAttempt(t, notice_showing);
    return PassEnd::NextPass;
}

}  // namespace

PassEnd DecideCall(Telephone& t) {
    // The flag stays raised for the whole outcome, including the conversation and its key wait.
    t.callInProgress = true;
    const PassEnd end = DecideOutcome(t);
    t.callInProgress = false;
    return end;
}

}  // namespace phone_detail
