// The telephone screen's drawing: its pictures, frames, dial and panels, the notice, the
// dialling tone, the time-out and the end of the program, and the small statements they share.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"
#include "graphics.h"
#include "keyboard.h"
#include "numbers.h"
#include "runtime_main.h"
#include "screen.h"
#include "screen_statements.h"
#include "sound.h"
#include "strings_ops.h"
#include "telephone_game.h"
#include "texts.h"

namespace phone_detail {

namespace {

// The pictures the screen loads, in their order, with their buffer sizes.
struct PictureFile {
    const char* name;
    int32_t words;
};
constexpr PictureFile kPictureFiles[] = {
    {"tel.grh", kTileWords},     {"lin.grh", kLinePieceWords}, {"spaz.grh", kTileWords},
    {"faccia.grh", kTileWords},  {"capbi.grh", kTileWords},    {"capro.grh", kTileWords},
    {"capcas.grh", kTileWords},  {"capner.grh", kTileWords},   {"capbri.grh", kTileWords},
    {"capbia.grh", kTileWords},  {"calvo.grh", kTileWords},    {"legbri.grh", kTileWords},
    {"bioscu.grh", kTileWords},  {"cachi.grh", kTileWords},    {"corni.grh", kPortraitFrameWords},
    {"capbid.grh", kTileWords},  {"caprod.grh", kTileWords},   {"capcasd.grh", kTileWords},
    {"capnerd.grh", kTileWords}, {"capbrid.grh", kTileWords},  {"capbiad.grh", kTileWords},
    {"legbrid.grh", kTileWords}, {"bioscud.grh", kTileWords},  {"cachid.grh", kTileWords},
    {"factri.grh", kTileWords},
};

}  // namespace

void TelephonePictures::Load() {
    for (const PictureFile& file : kPictureFiles) {
        buffers_.emplace_back(file.words);
        names_.emplace_back(file.name);
        END_STATEMENT;
        STMT(LoadPicture(file.name, buffers_.back()));
    }
}

// ---- Small statements ---------------------------------------------------------------------------

RtString Chars(int64_t count, char c) {
    return Str_Repeat(count, static_cast<uint8_t>(c));
}
RtString Boxed(int64_t width) {
    return RtString(1, kVertical) + Str_Space(width) + RtString(1, kVertical);
}
// A box of three rows with `width` columns inside.
void SmallBox(int64_t row, int64_t column, int64_t width) {
    PrintAt(row, column, FrameLine(kTopLeft, width, kTopRight));
    PrintAt(row + 1, column, Boxed(width));
    PrintAt(row + 2, column, FrameLine(kBottomLeft, width, kBottomRight));
}
RtString Trimmed(int16_t value) {
    return Str_TrimLeft(Num_ToText(value));
}

// A tune heard only with sound on; with sound off the named pause (if any) keeps the pacing.
void Tune(const Telephone& t, const char* with_sound, const char* without_sound) {
    if (t.soundOff == 0) {
        STMT(Snd_PlayMacro(with_sound));
    } else if (without_sound != nullptr) {
        STMT(Snd_PlayMacro(without_sound));
    }
}
void Pause(const char* pause) {
    STMT(Snd_PlayMacro(pause));
}

// The mark before a number of the busy list.
RtString NumberMark() {
    return Say("N\xF8 ");
}

RtString NameText(const RtString& first_name, const RtString& surname, const RtString& city) {
    if (Texts_Italian()) return PersonNameText(first_name, surname, city);
    return Fill(SayId("phone.person"),
                {{"first", first_name}, {"surname", surname}, {"city", city}});
}
RtString LineNameText(const Telephone& t, int16_t line) {
    const Witness& w = t.witnesses.at(static_cast<size_t>(line));
    return NameText(w.firstName, w.surname, w.city);
}
RtString CulpritNameText(const Telephone& t) {
    const Suspect& s = t.suspects.at(static_cast<size_t>(t.culpritIndex));
    return NameText(s.firstName, s.surname, s.city);
}

// ---- The screen ---------------------------------------------------------------------------------

namespace {

// The outer frame, the keypad's box (open at its foot where the dialling path starts) and the
// boxes of the number, the messages and the line lamp.
void DrawFrames() {
    STMT(Colour(10));
    PrintAt(1, 1, FrameLine(kTopLeft, 78, kTopRight));
    for (int row = 2; row <= 27; ++row) {
        PrintAt(row, 1, RtString(1, kVertical));
        PrintAt(row, 80, RtString(1, kVertical));
    }
    PrintAt(28, 1, FrameLine(kBottomLeft, 78, kBottomRight));
    // Keypad box, open at its foot where the dialling path starts.
    PrintAt(2, 2, FrameLine(kTopLeft, 7, kTopRight));
    for (int row = 3; row <= 10; ++row) PrintAt(row, 2, Boxed(7));
    PrintAt(11, 2, FrameLine(kLeftT, 7, kBottomRight));
    PrintAt(12, 2, "\xC7");
    SmallBox(2, 12, 30);  // the number
    SmallBox(2, 45, 32);  // messages
    SmallBox(6, 69, 8);   // the line lamp
    STMT(Colour(11));
    PrintAt(7, 71, Say("Linea"));
}

// The right panel: busy numbers, conversations and time.
void DrawRightPanel(const Telephone& t) {
    PrintAt(10, 59, FrameLine(kTopLeft, 18, kTopRight));
    for (int row = 11; row <= 26; ++row) {
        PrintAt(row, 59, RtString(1, kVertical));
        PrintAt(row, 78, RtString(1, kVertical));
    }
    PrintAt(23, 59, FrameLine(kLeftT, 18, kRightT));
    PrintAt(25, 59, FrameLine(kLeftT, 18, kRightT));
    PrintAt(27, 59, FrameLine(kBottomLeft, 18, kBottomRight));
    PrintAt(11, 61, Say("Numeri occupati:"));
    PrintAt(24, 61, Say("Comunicazioni:") + Trimmed(t.commsCount));
    PrintAt(26, 61, Say("Tempo:"));
    STMT(Colour(kYellow));
    STMT(Scr_Print(Say("minuti") + Num_ToText(t.playMinutes) + " ", false));
}

// The dial: its frame, the strip of digit windows and the track of the pulse marker.
void DrawDial() {
    STMT(Colour(12));
    PrintAt(6, 12, FrameLine(kTopLeft, 39, kTopRight));
    PrintAt(7, 12, Boxed(39));
    PrintAt(8, 12, RtString(1, kLeftT) + Str_Space(39) + RtString(1, kRightT));
    PrintAt(9, 12, RtString(1, kVertical));
    PrintAt(9, 52, RtString(1, kVertical));
    PrintAt(10, 12, RtString(1, kBottomLeft));
    for (int k = 0; k <= 8; ++k) {
        PrintAt(8, 13 + 4 * k, Chars(3, kHorizontal) + "\xCB");
        PrintAt(9, 16 + 4 * k, RtString(1, kVertical));
        PrintAt(10, 13 + 4 * k, Chars(3, kHorizontal) + "\xCA");
    }
    PrintAt(8, 49, Chars(3, kHorizontal));
    PrintAt(10, 49, Chars(3, kHorizontal) + RtString(1, kBottomRight));
    STMT(Colour(kYellow));
    PrintAt(9, 14, "1");
    for (int d = 2; d <= 9; ++d) PrintAt(9, 18 + 4 * (d - 2), Trimmed(static_cast<int16_t>(d)));
    PrintAt(9, 50, "0");
    for (int column = 13; column <= 51; ++column) {
        if (column % 2 == 1) {
            STMT(Colour(2));
            PrintAt(7, column, RtString(1, kSingleLine));
        } else if ((column - 14) % 4 == 0) {
            STMT(Colour(6));
            PrintAt(7, column, RtString(1, kShaded));
        } else {
            STMT(Colour(7));
            PrintAt(7, column, RtString(1, kSingleLine));
        }
    }
}

// The number's caption, the keypad's digits, the box of the digit being chosen and the busy
// numbers stored so far.
void DrawKeypadAndNumbers(const Telephone& t) {
    STMT(Colour(10));
    PrintAt(3, 14, Say("Numero di telefono:"));
    STMT(Colour(kYellow));
    PrintAt(3, 6, "0");
    PrintAt(5, 4, "1 2 3");
    PrintAt(7, 4, "4 5 6");
    PrintAt(9, 4, "7 8 9");
    SmallBox(6, 54, 12);  // the digit being chosen
    for (int16_t k = 1; k <= kLineCount; ++k) {
        const RtString& number = t.lines.lineNumbers[static_cast<size_t>(k)];
        if (!number.empty()) PrintAt(12 + k, 61, NumberMark() + ShownNumber(number));
    }
    STMT(Colour(10));
    PrintAt(7, 56, Say("Scelta N\xF8"));
    PrintAt(7, 65, Trimmed(t.digitValue));
}

}  // namespace

void DrawScreen(Telephone& t) {
    STMT(Scr_Cls(0, 0, 0));
    STMT(Scr_SetMode(kTelephoneMode, 0, 0, 0, 1));
    DrawFrames();
    DrawRightPanel(t);
    DrawDial();
    DrawKeypadAndNumbers(t);
    STMT(Num_Randomize(Num_Timer()));
}

// The left panel: the target block in the pass's colour, the rest in light green; then the
// line along the foot and the small telephone at the end of the target block.
void DrawPanel(Telephone& t) {
    for (int row = 12; row <= 24; ++row) {
        STMT(Colour(t.panelColour));
        PrintAt(row, 3, Chars(t.targetSum, kShaded));
        STMT(Colour(10));
        PrintAt(row, 3 + t.targetSum, Chars(55 - t.targetSum, kShaded));
    }
    for (int32_t x = 8; x <= 416; x += 34) {
        STMT(PutPicture(x, 399, t.pictures.Get("lin.grh"), kPutOverwrite));
    }
    STMT(PutPicture(420, 399, t.pictures.Get("lin.grh"), kPutOverwrite));
    STMT(PutPicture(8 * t.targetSum + 11, kTelephoneY, t.pictures.Get("tel.grh"), kPutOverwrite));
}

// The free-number notice of this pass.
void ShowNotice(Telephone& t) {
    const RtString shown = Lines_StartNotice(t.lines);
    END_STATEMENT;
    STMT(Colour(kYellow));
    PrintAt(3, 51, Say("C'e un numero libero !!"));
    STMT(Colour(kHighlight));
    PrintAt(12, 61, "** " + shown + " **");
    Tune(t, "L30O4abc", nullptr);
}

// The dialling tone with the lamp blinking, until a key comes.
RtString WaitingTone(Telephone& t) {
    RtString key;
    END_STATEMENT;
    for (;;) {
        PrintAt(7, 76, " ");
        Tune(t, "O2L15a", "P15");
        STMT(key = Kbd_Inkey());
        if (!key.empty()) break;
        PrintAt(7, 76, RtString(1, kLightShade));
        Pause("P10");
        PrintAt(7, 76, " ");
        Tune(t, "L3a", "P3");
        PrintAt(7, 76, RtString(1, kShaded));
        Pause("P5P4");
        STMT(key = Kbd_Inkey());
        if (!key.empty()) break;
    }
    PrintAt(7, 76, " ");
    return key;
}

void TimeOut(Telephone& t) {
    PrintAt(27, 3, Say("Tempo scaduto!!!") + Str_Space(35));
    if (t.soundOff == 0) {
        STMT(Snd_PlayFile("scaduto.ogg", 0, 0, 0));
        for (int32_t frequency_hz = 10000; frequency_hz >= 100; frequency_hz -= 150) {
            STMT(Snd_Tone(frequency_hz, 0.7));
        }
    } else {
        Pause("P1P30");
    }
    STMT(t.timedOut = 1);
}

[[noreturn]] void EndProgram() {
    STMT(Colour(7));
    STMT(Snd_Tone(3000, 0.5));
    STMT(Snd_Tone(2000, 0.5));
    STMT(Snd_PlayFile("finale.ogg", 0, 0, 0));
    Rt_End();
}

}  // namespace phone_detail
