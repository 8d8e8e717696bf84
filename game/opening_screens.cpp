// ShowDisclaimer and ShowIntroAndMenu: the notice that opens the program, then before every
// game the instructions, the case's bank and sum, and the menu of sound, time, exit and play.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "opening_screens.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "case_generation.h"
#include "errors.h"
#include "game_observer.h"
#include "keyboard.h"
#include "numbers.h"
#include "pictures.h"
#include "runtime_main.h"
#include "screen.h"
#include "screen_statements.h"
#include "sound.h"
#include "strings_ops.h"
#include "texts.h"

namespace {

// Code page 437 bytes of the key symbols.
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kShadedBlock = 0xB1;

constexpr int64_t kDisclaimerMode = 7;
constexpr int64_t kMenuMode = 12;
constexpr int kDisclaimerPasses = 14;
constexpr int16_t kFirstPlayMinutes = 14;
constexpr int16_t kFewestPlayMinutes = 5;
constexpr int16_t kMostPlayMinutes = 20;

constexpr int64_t kWhite = 15;
constexpr int64_t kGreen = 2;
constexpr int64_t kLightGreen = 10;
constexpr int64_t kLightCyan = 11;
constexpr int64_t kLightRed = 12;
constexpr int64_t kYellow = 14;
constexpr int64_t kGrey = 7;

void SetMode(int64_t mode) {
    Scr_SetMode(static_cast<int32_t>(mode), 0, 0, 0, 1);
}
void ClearScreen() {
    Scr_Cls(0, 0, 0);
}

// One menu item's frame: top row, left column and inner width.
struct MenuFrame {
    int64_t row = 0;
    int64_t column = 0;
    int64_t width = 0;
};

// Draws a whole frame, clearing its inside (the first drawing of the menu).
void DrawWholeFrame(const MenuFrame& f) {
    STMT(Locate(f.row, f.column));
    STMT(Scr_Print(FrameLine(kTopLeft, f.width, kTopRight), true));
    STMT(Locate(f.row + 1, f.column));
    STMT(Scr_Print(RtString(1, kVertical) + Str_Space(f.width) + RtString(1, kVertical), true));
    STMT(Locate(f.row + 2, f.column));
    STMT(Scr_Print(FrameLine(kBottomLeft, f.width, kBottomRight), true));
}

// Redraws a frame's lines in the current colour, leaving the label inside as it is.
void RedrawFrame(const MenuFrame& f) {
    STMT(Locate(f.row, f.column));
    STMT(Scr_Print(FrameLine(kTopLeft, f.width, kTopRight), true));
    STMT(Locate(f.row + 1, f.column));
    STMT(Scr_Print(RtString(1, kVertical), true));
    STMT(Locate(f.row + 1, f.column + f.width + 1));
    STMT(Scr_Print(RtString(1, kVertical), true));
    STMT(Locate(f.row + 2, f.column));
    STMT(Scr_Print(FrameLine(kBottomLeft, f.width, kBottomRight), true));
}

// The time gauge: a full block per minute, a shaded block for each of the rest up to 20.
void DrawGauge(int16_t play_minutes) {
    STMT(Locate(26, 30));
    STMT(Scr_Print(Str_Repeat(play_minutes, kFullBlock) +
                       Str_Repeat(kMostPlayMinutes - play_minutes, kShadedBlock),
                   true));
}

// After a change of the time: the gauge and the minutes, both in light green.
void RedrawTime(int16_t play_minutes) {
    STMT(Colour(kLightGreen));
    DrawGauge(play_minutes);
    STMT(Locate(26, 50));
    STMT(Scr_Print(Num_ToText(play_minutes) + " ", true));
}

void PrintSoundSwitch(int16_t sound_off) {
    STMT(Locate(23, 18));
    STMT(Scr_Print(sound_off != 0 ? Say("NO") : Say("SI"), true));
}

// The menu's own values, published for the replay driver's state while the menu runs. The
// pointer is the program thread's, like the observer it serves.
struct MenuFields {
    const int16_t* bankCityNumber = nullptr;
    const int16_t* stolenSum = nullptr;
    const int16_t* selected = nullptr;
};
const MenuFields* g_menu_fields = nullptr;

void ObserveMenu(GameObservation& observation) {
    if (g_menu_fields == nullptr) return;
    observation.menu = MenuObservation{*g_menu_fields->bankCityNumber, *g_menu_fields->stolenSum,
                                       *g_menu_fields->selected};
}

// A line of the instructions box in another language: its text padded to the box's width.
void PrintBoxRow(int64_t row, const RtString& text) {
    const RtString bar(1, kVertical);
    STMT(Locate(row, 8));
    STMT(
        Scr_Print(bar + text + Str_Space(std::max<int64_t>(0, 64 - std::ssize(text))) + bar, true));
}

// A line of the keys in another language: each key's placeholder becomes angle brackets in
// the text's colour, with the key's symbol drawn between them afterwards in yellow.
struct KeyGap {
    const char* name;
    RtString symbol;
};
void PrintKeysLine(int64_t row, const RtString& text) {
    const KeyGap gaps[] = {{"{F4}", "F4"},
                           {"{right}", Str_Chr(26)},
                           {"{left}", Str_Chr(27)},
                           {"{enter}", Str_Chr(17) + Str_Chr(0xD9)}};
    RtString line = text;
    std::vector<std::pair<int64_t, RtString>> symbols;
    for (const KeyGap& gap : gaps) {
        const size_t at = line.find(gap.name);
        if (at == RtString::npos) continue;
        line.replace(at, std::strlen(gap.name), "<" + Str_Space(std::ssize(gap.symbol)) + ">");
        symbols.emplace_back(10 + static_cast<int64_t>(at) + 1, gap.symbol);
    }
    STMT(Colour(kLightGreen));
    STMT(Locate(row, 10));
    STMT(Scr_Print(line, true));
    STMT(Colour(kYellow));
    for (const auto& [column, symbol] : symbols) {
        STMT(Locate(row, column));
        STMT(Scr_Print(symbol, true));
    }
}

// The instructions in another language: whole sentences with the city and the sum, and the
// keys in the same colours and boxes as the Italian.
void TranslatedInstructions(const RtString& city, int16_t stolen_sum) {
    PrintBoxRow(11, Fill(SayId("intro.case1"), {{"city", city}}));
    PrintBoxRow(12, Fill(SayId("intro.case2"), {{"sum", Str_TrimLeft(Num_ToText(stolen_sum))}}));
    PrintBoxRow(13, SayId("intro.case3"));
    PrintBoxRow(14, SayId("intro.case4"));
    for (int64_t row = 15; row <= 17; ++row) PrintBoxRow(row, "");
    STMT(Locate(18, 8));
    STMT(Scr_Print(FrameLine(kBottomLeft, 64, kBottomRight), true));
    PrintKeysLine(15, SayId("intro.keys1"));
    PrintKeysLine(16, SayId("intro.keys2"));
    PrintKeysLine(17, SayId("intro.keys3"));
}

// The end of the program from the menu: two falling tones, then the runtime's end prompt.
[[noreturn]] void ExitToDos() {
    STMT(ClearScreen());
    STMT(Colour(kGrey));
    STMT(Snd_Tone(3000, 0.5));
    STMT(Snd_Tone(2000, 0.5));
    Rt_End();
}

// The border: a row of tiles at the top and at the foot, a column at each side; then the title.
void DrawBorderAndTitle(PictureBuffer& frame_tile, PictureBuffer& title_picture) {
    for (int32_t x = 3; x <= 588; x += 45) {
        STMT(PutPicture(x, 1, frame_tile, kPutOverwrite));
        STMT(PutPicture(x, 449, frame_tile, kPutOverwrite));
    }
    for (int32_t y = 29; y <= 421; y += 28) {
        STMT(PutPicture(3, y, frame_tile, kPutOverwrite));
        STMT(PutPicture(588, y, frame_tile, kPutOverwrite));
    }
    STMT(PutPicture(76, 40, title_picture, kPutOverwrite));
}

// The Italian instructions as the game prints them: the city and the sum printed into the
// sentences, the keys with gaps that their symbols fill in another colour.
void ItalianInstructions(const RtString& bar, const RtString& city, int16_t stolen_sum) {
    STMT(Locate(11, 8));
    STMT(Scr_Print(bar + " Un evaso di galera, ha rubato in una banca di ", false));
    STMT(Scr_Print(city, false));
    STMT(Scr_Print(" una somma", false));
    STMT(Scr_Print(Scr_Tab(73), false));
    STMT(Scr_Print(bar, true));
    STMT(Locate(12, 8));
    STMT(Scr_Print(bar + " di", false));
    STMT(Scr_Print(Num_ToText(stolen_sum) + " ", false));
    STMT(Scr_Print("miliardi di lire. Ora si trova rinchiuso nella sua villa " + bar, true));
    STMT(Locate(13, 8));
    STMT(Scr_Print(bar + " in campagna ed esce soltanto per comprarsi da mangiare e bere. " + bar,
                   true));
    STMT(Locate(14, 8));
    STMT(Scr_Print(
        bar + " Saprai scoprire chi \x8A, e qual'\x8A il suo numero di telefono?.... " + bar,
        true));
    for (int64_t row = 15; row <= 17; ++row) {
        STMT(Locate(row, 8));
        STMT(Scr_Print(bar, false));
        STMT(Scr_Print(Scr_Tab(73), false));
        STMT(Scr_Print(bar, true));
    }
    STMT(Locate(18, 8));
    STMT(Scr_Print(FrameLine(kBottomLeft, 64, kBottomRight), true));

    STMT(Colour(kLightGreen));
    STMT(Locate(15, 10));
    STMT(Scr_Print("Telefonando ai dieci testimoni, potrai scoprire informazioni", true));
    STMT(Locate(16, 10));
    STMT(Scr_Print("utili. Prememdo <  > potrai avere l'elenco dei dieci sospetti.", true));
    STMT(Locate(17, 10));
    STMT(Scr_Print("Per comporre un numero di telefono utilizzare < > o < > e <  >", true));
    STMT(Colour(kYellow));
    STMT(Locate(16, 27));
    STMT(Scr_Print("F4", true));
    STMT(Locate(17, 57));
    STMT(Scr_Print(Str_Chr(26), true));
    STMT(Locate(17, 63));
    STMT(Scr_Print(Str_Chr(27), true));
    STMT(Locate(17, 69));
    STMT(Scr_Print(Str_Chr(17) + Str_Chr(0xD9), true));
}

// The instructions box: the convict, the bank's city and the sum, and the keys.
void DrawInstructions(const RtString& bar, const RtString& city, int16_t stolen_sum) {
    STMT(Colour(kWhite));
    STMT(Locate(8, 8));
    STMT(Scr_Print(FrameLine(kTopLeft, 64, kTopRight), true));
    STMT(Locate(9, 8));
    STMT(Scr_Print(
        bar + Say("                      I S T R U Z I O N I                       ") + bar, true));
    STMT(Locate(10, 8));
    STMT(Scr_Print(bar + Str_Space(64) + bar, true));
    if (!Texts_Italian()) {
        TranslatedInstructions(city, stolen_sum);
    } else {
        ItalianInstructions(bar, city, stolen_sum);
    }
}

// The menu box with its title.
void DrawMenuBox(const RtString& bar) {
    STMT(Colour(kLightRed));
    STMT(Locate(19, 8));
    STMT(Scr_Print(FrameLine(kTopLeft, 64, kTopRight), true));
    for (int64_t row = 20; row <= 27; ++row) {
        STMT(Locate(row, 8));
        STMT(Scr_Print(bar, false));
        STMT(Scr_Print(Scr_Tab(73), false));
        STMT(Scr_Print(bar, true));
    }
    STMT(Locate(28, 8));
    STMT(Scr_Print(FrameLine(kBottomLeft, 64, kBottomRight), true));
    STMT(Colour(kYellow));
    STMT(Locate(20, 36));
    STMT(Scr_Print("M  E  N  U", true));
}

// The menu's frames and labels, the selected item's frame in white, the sound switch and the
// time with its gauge.
void DrawMenuItems(const std::array<MenuFrame, 5>& frames, int16_t selected, int16_t sound_off,
                   int16_t play_minutes) {
    for (int16_t item = 1; item <= 3; ++item) {
        STMT(Colour(item == selected ? kWhite : kGreen));
        DrawWholeFrame(frames[static_cast<size_t>(item)]);
    }
    STMT(Colour(kGreen));
    DrawWholeFrame(frames[4]);

    STMT(Colour(kLightGreen));
    STMT(Locate(23, 12));
    STMT(Scr_Print(Say("Suono:"), true));
    STMT(Locate(23, 36));
    STMT(Scr_Print(Say("Esci al DOS"), true));
    STMT(Locate(23, 61));
    STMT(Scr_Print(Say("G I O C O"), true));
    STMT(Locate(26, 24));
    STMT(Scr_Print(Say("Tempo:"), true));
    DrawGauge(play_minutes);

    STMT(Colour(kLightCyan));
    PrintSoundSwitch(sound_off);
    STMT(Locate(26, 50));
    STMT(Scr_Print(Num_ToText(play_minutes) + " ", false));
    // "min." stands in column 54 whatever the number's width, so a later redraw of a
    // two-digit number (which reaches column 53) never covers its first letter.
    STMT(Scr_Print(Scr_Tab(54), false));
    STMT(Scr_Print(Say("min."), true));
}

// What a key leaves the menu to do.
enum class MenuAction : uint8_t { Stay, Move, Play };

// Enter on an item: the sound switched, the program ended, the game begun or a minute more.
MenuAction ChooseItem(MenuItem item, int16_t& sound_off, int16_t& play_minutes) {
    if (item == MenuItem::Sound) {
        STMT(sound_off = sound_off == 0 ? 1 : 0);
        STMT(Colour(kLightCyan));
        PrintSoundSwitch(sound_off);
        STMT(Snd_PlayMacro("L50O4a"));
    } else if (item == MenuItem::ExitToDos) {
        ExitToDos();
    } else if (item == MenuItem::Play) {
        return MenuAction::Play;
    } else {
        if (play_minutes < kMostPlayMinutes) STMT(play_minutes = play_minutes + 1);
        RedrawTime(play_minutes);
        STMT(Snd_PlayMacro("L50O4a"));
    }
    return MenuAction::Stay;
}

// One key of the menu: the last byte of what Kbd_Inkey gave.
MenuAction MenuKey(const RtString& last, MenuItem item, int16_t& direction, int16_t& sound_off,
                   int16_t& play_minutes) {
    if (last == "M") {
        STMT(direction = 1);
        return MenuAction::Move;
    }
    if (last == "K") {
        STMT(direction = -1);
        return MenuAction::Move;
    }
    if (last == "\r") return ChooseItem(item, sound_off, play_minutes);
    if (last == "\b") {
        if (item == MenuItem::Time) {
            if (play_minutes > kFewestPlayMinutes) STMT(play_minutes = play_minutes - 1);
            RedrawTime(play_minutes);
            STMT(Snd_PlayMacro("L50O3c"));
        }
    } else if (last == " ") {
        if (item == MenuItem::ExitToDos) ExitToDos();
        if (item == MenuItem::Play) return MenuAction::Play;
    }
    return MenuAction::Stay;
}

// The selection moves one item on, round the four.
void MoveSelection(const std::array<MenuFrame, 5>& frames, int16_t& selected, int16_t direction) {
    STMT(Colour(kGreen));
    RedrawFrame(frames[static_cast<size_t>(selected)]);
    STMT(selected = static_cast<int16_t>(selected + direction));
    if (selected == 5) STMT(selected = 1);
    if (selected == 0) STMT(selected = 4);
    STMT(Colour(kWhite));
    RedrawFrame(frames[static_cast<size_t>(selected)]);
}

// The menu's keys, until the game is chosen.
void RunMenu(const std::array<MenuFrame, 5>& frames, int16_t& selected, int16_t& sound_off,
             int16_t& play_minutes) {
    int16_t direction = 0;
    END_STATEMENT;
    for (;;) {
        RtString key;
        END_STATEMENT;
        STMT(key = Kbd_Inkey());
        const RtString last = Str_Right(key, 1);
        END_STATEMENT;
        const MenuAction action =
            MenuKey(last, static_cast<MenuItem>(selected), direction, sound_off, play_minutes);
        if (action == MenuAction::Play) return;
        if (action == MenuAction::Move) MoveSelection(frames, selected, direction);
    }
}

// The game begins: a wait notice while the case is made and the pictures load.
void ShowWaitNotice() {
    STMT(ClearScreen());
    STMT(Colour(kWhite));
    STMT(SetMode(kDisclaimerMode));
    STMT(Locate(10, 12));
    STMT(Scr_Print(Say("Attendere prego....."), true));
}

}  // namespace

void ShowDisclaimer() {
    STMT(Num_Randomize(Num_Timer()));
    STMT(SetMode(kDisclaimerMode));
    STMT(ClearScreen());
    int pass = 0;
    RtString last_key;
    END_STATEMENT;
    for (;;) {
        STMT(pass = pass + 1);
        if (pass == kDisclaimerPasses + 1 || !last_key.empty()) break;
        STMT(Colour(DrawRandom(5, 10)));
        STMT(Locate(8, 5));
        STMT(Scr_Print("*********************************", true));
        STMT(Locate(9, 5));
        STMT(Scr_Print(Say("* Ogni riferimento a persone  o *"), true));
        STMT(Locate(10, 5));
        STMT(Scr_Print(Say("* cose  e/o a  fatti  realmente *"), true));
        STMT(Locate(11, 5));
        STMT(Scr_Print(Say("* accaduti, \x8A puramente casuale *"), true));
        STMT(Locate(12, 5));
        STMT(Scr_Print("*********************************", true));
        STMT(Colour(kWhite));
        STMT(Locate(15, 5));
        STMT(Scr_Print(Say("Per inf. Telefonare al ") + kInformationNumber, true));
        STMT(Locate(18, 13));
        STMT(Scr_Print(Say("Premi un Tasto..."), true));
        if (pass == 1) {
            // Ten rising tones, 100 Hz to 9100 Hz, heard only when the notice first appears.
            for (int frequency_hz = 100; frequency_hz <= 9100; frequency_hz += 1000) {
                STMT(Snd_Tone(frequency_hz, 0.3));
            }
        }
        STMT(Snd_PlayMacro("P1"));
        STMT(last_key = Kbd_Inkey());
    }
}

void ShowIntroAndMenu(BankCities& bank_cities, int16_t& culprit_index, int16_t& sound_off,
                      int16_t& play_minutes) {
    PictureBuffer frame_tile(kTileWords);
    END_STATEMENT;
    PictureBuffer title_picture(kTitlePictureWords);
    END_STATEMENT;
    STMT(LoadPicture("tel2.grh", frame_tile));
    STMT(LoadPicture("simgra.grh", title_picture));

    int16_t bank_city_number = 0;
    int16_t stolen_sum = 0;
    int16_t selected = 0;
    END_STATEMENT;
    const MenuFields fields{&bank_city_number, &stolen_sum, &selected};
    const ScopedScreenFields<MenuFields> published(g_menu_fields, fields, ObserveMenu);
    StartCase(bank_cities, culprit_index, bank_city_number, stolen_sum);

    STMT(ClearScreen());
    STMT(SetMode(kMenuMode));
    DrawBorderAndTitle(frame_tile, title_picture);
    const RtString bar(1, kVertical);
    END_STATEMENT;
    DrawInstructions(bar, bank_cities[static_cast<size_t>(bank_city_number)], stolen_sum);
    DrawMenuBox(bar);

    STMT(selected = static_cast<int16_t>(MenuItem::Sound));
    if (play_minutes == 0) STMT(play_minutes = kFirstPlayMinutes);
    const std::array<MenuFrame, 5> frames = {MenuFrame{}, MenuFrame{22, 10, 10},
                                             MenuFrame{22, 34, 13}, MenuFrame{22, 59, 11},
                                             MenuFrame{25, 22, 35}};
    END_STATEMENT;
    DrawMenuItems(frames, selected, sound_off, play_minutes);
    STMT(Snd_PlayFile("Presenta.ogg", 1, 0, 1));
    RunMenu(frames, selected, sound_off, play_minutes);
    ShowWaitNotice();
}
