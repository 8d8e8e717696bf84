// What the telephone screen's files share: the game being played, its pictures, its small
// statements and the steps each file gives the others (private to this folder).
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "case_generation.h"
#include "game_state.h"
#include "pictures.h"
#include "rt_string.h"
#include "telephone_calls.h"
#include "telephone_rules.h"

namespace phone_detail {

// Code page 437 characters of the screen.
constexpr char kLeftT = '\xCC';
constexpr char kRightT = '\xB9';
constexpr char kShaded = '\xB1';      // ▒
constexpr char kLightShade = '\xB0';  // ░
constexpr char kFullBlock = '\xDB';   // █
constexpr char kPathStep = '\xC2';    // ┬
constexpr char kPathCorner = '\xBF';  // ┐
constexpr char kPathBranch = '\xC3';  // ├
constexpr char kPathDown = '\xB3';    // │
constexpr char kLineTop = '\xD1';     // ╤
constexpr char kSingleLine = '\xC4';  // ─

constexpr int32_t kTelephoneMode = 12;
constexpr int32_t kTelephoneY = 384;
constexpr int16_t kHighlight = 15;
constexpr int16_t kYellow = 14;

// The 25 picture buffers of one game, found by file name.
class TelephonePictures {
  public:
    // Loads every picture of the screen, one statement each.
    void Load();
    PictureBuffer* Find(const std::string& name) {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == name) return &buffers_[i];
        }
        return nullptr;
    }
    PictureBuffer& Get(const char* name) { return *Find(name); }

  private:
    std::deque<PictureBuffer> buffers_;
    std::vector<std::string> names_;
};

// Everything one game on the telephone screen keeps; the shared values are the game flow's.
struct Telephone {
    Telephone(Witnesses& w, Suspects& s, int16_t& culprit, int16_t& sound, int16_t& minutes,
              RtString& result, int16_t& time_out)
        : witnesses(w),
          suspects(s),
          culpritIndex(culprit),
          soundOff(sound),
          playMinutes(minutes),
          resultTime(result),
          timedOut(time_out) {}

    Witnesses& witnesses;
    Suspects& suspects;
    int16_t& culpritIndex;
    int16_t& soundOff;
    int16_t& playMinutes;
    RtString& resultTime;
    int16_t& timedOut;

    TelephonePictures pictures;
    TelephoneLines lines;
    WitnessMemory memory;
    GameClock clock;
    RtString culpritNumber;
    int16_t targetSum = 0;
    int16_t panelColour = 0;
    int16_t digitValue = 0;
    int16_t pathCol = 0;
    int16_t pathRow = 0;
    int16_t digitCount = 0;
    int16_t displayCol = 0;
    int16_t displayStep = 0;
    RtString dialledNumber;
    int16_t dialledSum = 0;
    int16_t dialPos = 0;
    int16_t firstKeyTaken = 0;
    int16_t commsCount = 0;
    RtString waitingKey;
    bool firstPass = true;
    bool callInProgress = false;  // from a complete attempt to the end of its outcome
};

// How a pass of the main loop ends: the next pass, the screen drawn anew, or the game over.
enum class PassEnd : uint8_t { NextPass, Redraw, GameOver };

// ---- Small statements (telephone_screen.cpp) ----

RtString Chars(int64_t count, char c);
RtString Boxed(int64_t width);
// A box of three rows with `width` columns inside.
void SmallBox(int64_t row, int64_t column, int64_t width);
RtString Trimmed(int16_t value);
// A tune heard only with sound on; with sound off the named pause (if any) keeps the pacing.
void Tune(const Telephone& t, const char* with_sound, const char* without_sound);
void Pause(const char* pause);
// The mark before a number of the busy list.
RtString NumberMark();
RtString LineNameText(const Telephone& t, int16_t line);
RtString CulpritNameText(const Telephone& t);

// ---- The screen (telephone_screen.cpp) ----

// The whole screen: frames, panels, the dial and the busy numbers stored so far.
void DrawScreen(Telephone& t);
// The left panel: the target block, the line along the foot and the small telephone.
void DrawPanel(Telephone& t);
// The free-number notice of this pass.
void ShowNotice(Telephone& t);
// The dialling tone with the lamp blinking, until a key comes; returns the key.
RtString WaitingTone(Telephone& t);
// The time has run out: its notice and sound, and the game marked as timed out.
void TimeOut(Telephone& t);
// Esc: two tones, the closing tune and the runtime's end prompt.
[[noreturn]] void EndProgram();

// ---- Choosing and dialling digits, browsing the lines (telephone_dialling.cpp) ----

void NextDigitValue(Telephone& t);
void PreviousDigitValue(Telephone& t);
void DialDigit(Telephone& t);
// One step through the stored lines during a notice (direction -1 or +1).
void Browse(Telephone& t, int direction);

// ---- Conversations (telephone_conversation.cpp) ----

// The outcome of a complete attempt, marked as going on for the replay driver's state.
PassEnd DecideCall(Telephone& t);

}  // namespace phone_detail
