// Every English text drawn with the longest values its placeholders can take stays inside the
// frame or the cells that its Italian text has.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_generation.h"
#include "telephone_calls.h"
#include "telephone_rules.h"
#include "texts.h"

namespace {

struct English {
    English() { EXPECT_TRUE(Texts_Choose("en")); }
    ~English() { Texts_Choose("it"); }
};

// The conversation box: its frame in rows 12 and 24 and columns 3 and 57 of the 80 x 30 screen.
constexpr int kBoxTop = 12;
constexpr int kBoxBottom = 24;
constexpr int kBoxLeft = 3;
constexpr int kBoxRight = 57;

// A screen of cells with the box drawn on it; pieces are written over it, and whatever crosses
// a frame cell or the screen's edge is counted.
class Screen {
  public:
    Screen() : cells_(31, std::string(81, ' ')) {
        for (int column = kBoxLeft; column <= kBoxRight; ++column) {
            cells_[kBoxTop][column] = '=';
            cells_[kBoxBottom][column] = '=';
        }
        for (int row = kBoxTop; row <= kBoxBottom; ++row) {
            cells_[row][kBoxLeft] = '|';
            cells_[row][kBoxRight] = '|';
        }
    }
    // False when the text covers a frame cell or runs past the last column.
    bool Write(int row, int column, const RtString& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const int at = column + static_cast<int>(i);
            if (at > 80) return false;
            char& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(at)];
            if (cell == '=' || cell == '|') return false;
            cell = text[i];
        }
        return true;
    }

  private:
    std::vector<std::string> cells_;
};

std::vector<RtString> Items(int first, int count) {
    NameList_Restore();
    for (int i = 0; i < first; ++i) NameList_Read();
    std::vector<RtString> items;
    for (int i = 0; i < count; ++i) items.push_back(NameList_Read());
    return items;
}
RtString Longest(const std::vector<RtString>& items) {
    return *std::max_element(items.begin(), items.end(), [](const RtString& a, const RtString& b) {
        return a.size() < b.size();
    });
}

struct NameTables {
    std::vector<RtString> bankCities = Items(0, 15);
    std::vector<RtString> witnessFirst = Items(15, 15);
    std::vector<RtString> witnessSurnames = Items(30, 15);
    std::vector<RtString> witnessCities = Items(45, 15);
    std::vector<RtString> suspectFirst = Items(60, 20);
    std::vector<RtString> suspectSurnames = Items(80, 20);
    std::vector<RtString> suspectCities = Items(100, 20);
    std::vector<RtString> hair = Items(120, 10);
    std::vector<RtString> eyes = Items(130, 10);
    std::vector<RtString> professions = Items(140, 33);
};

void ExpectInsideBox(const TextPieces& pieces, const std::string& what) {
    Screen screen;
    for (const TextPiece& piece : pieces) {
        EXPECT_GT(piece.row, kBoxTop) << what;
        EXPECT_LT(piece.row, kBoxBottom) << what;
        EXPECT_TRUE(screen.Write(piece.row, piece.column, piece.text))
            << what << ": \"" << piece.text << "\" at " << piece.row << "," << piece.column;
    }
}

TEST(Layout, EveryConversationInEnglishStaysInsideItsBox) {
    const English english;
    const NameTables t;
    // The longest names; every hair, eye colour and profession in turn.
    Witness witness{Longest(t.witnessFirst),
                    Longest(t.witnessSurnames),
                    Longest(t.witnessCities),
                    "",
                    "",
                    "",
                    ""};
    for (const RtString& profession : t.professions) {
        for (const char* age : {" 39", " 69"}) {
            witness.profession = profession;
            witness.age = age;
            for (const char* greeting : {"Buongiorno,", "Buonasera,"}) {
                ExpectInsideBox(WitnessIntroduction(witness, Say(greeting)), profession);
            }
        }
    }
    Screen farewell;
    EXPECT_TRUE(farewell.Write(23, 6, Farewell(witness))) << Farewell(witness);

    Suspects suspects;
    for (size_t h = 0; h < t.hair.size(); ++h) {
        for (size_t i = 1; i <= 10; ++i) {
            suspects[i] = {Longest(t.suspectFirst),
                           Longest(t.suspectSurnames),
                           Longest(t.suspectCities),
                           t.hair[h],
                           t.eyes[h],
                           " 69",
                           "98"};
        }
        ExpectInsideBox(ConfessionOpening(suspects[1]), "confession");
        ExpectInsideBox(ConfessionClosing(), "confession");
        for (int16_t kind = 1; kind <= kClueKinds; ++kind) {
            for (const bool invented : {false, true}) {
                for (const int16_t days : {int16_t{1}, int16_t{20}}) {
                    // The largest value of every draw.
                    const RandomDraw draw = [](int32_t n, int32_t k) { return n - 1 + k; };
                    ExpectInsideBox(
                        ClueText(kind, invented, suspects, 1, "859998", days, "a", draw),
                        "kind " + std::to_string(kind) + " " + t.hair[h]);
                }
            }
        }
    }
}

// A text from a column that must end by a last column (the next divider or frame, less one).
struct Place {
    RtString text;
    int column;
    int lastColumn;
};

TEST(Layout, EveryOtherEnglishTextStaysInItsPlace) {
    const English english;
    const NameTables t;
    const RtString city = Longest(t.bankCities);
    const auto keys = [](RtString line) {
        // The keys' placeholders become "<F4>", "<x>" and "<xx>" on the screen.
        for (const auto& [name, shown] : {std::pair{"{F4}", "<F4>"},
                                          {"{right}", "<x>"},
                                          {"{left}", "<x>"},
                                          {"{enter}", "<xx>"}}) {
            const size_t at = line.find(name);
            if (at != RtString::npos) line.replace(at, std::string_view(name).size(), shown);
        }
        return line;
    };
    const RtString person = Say("Numero di telefono di:") +
                            Fill(SayId("phone.person"), {{"first", Longest(t.witnessFirst)},
                                                         {"surname", Longest(t.witnessSurnames)},
                                                         {"city", Longest(t.witnessCities)}});
    const std::vector<Place> places = {
        // The disclaimer and the wait notice: 40 columns.
        {Say("Per inf. Telefonare al ") + "0000-000000", 5, 40},
        {Say("Premi un Tasto..."), 13, 40},
        {Say("Attendere prego....."), 12, 40},
        // The instructions box, inside its frame in columns 8 and 73.
        {Fill(SayId("intro.case1"), {{"city", city}}), 9, 72},
        {Fill(SayId("intro.case2"), {{"sum", "98"}}), 9, 72},
        {SayId("intro.case3"), 9, 72},
        {SayId("intro.case4"), 9, 72},
        {keys(SayId("intro.keys1")), 10, 72},
        {keys(SayId("intro.keys2")), 10, 72},
        {keys(SayId("intro.keys3")), 10, 72},
        // The sound switch's answer inside its menu frame, the minutes inside theirs.
        {Say("SI"), 18, 20},
        {Say("NO"), 18, 20},
        {Say("min."), 54, 57},
        // The telephone screen: the owner of a number on row 27, erased by 55 blanks.
        {person, 3, 57},
        // The suspect list: the title, each heading and value before the next divider.
        {Say("Elenco sospetti:"), 32, 80},
        {Say("NOME"), 5, 12},
        {Say("COGNOME"), 16, 24},
        {Say("CITTA'"), 28, 34},
        {Say("ETA'"), 37, 40},
        {Say("ALTEZZA"), 43, 50},
        {Say("CAPELLI"), 54, 61},
        {Say("OCCHI"), 65, 72},
        {Say("FOTO"), 75, 79},
        {Fill(SayId("list.height"), {{"cm", "98"}}), 43, 50},
        // The high-score screen: inside the border, which starts at column 36.
        {Say("Primi cinque posti:"), 12, 35},
        {Say("Minuti"), 28, 35},
        {" 5" + Say("\xF8 ") + "ABCDEFGHIJK", 7, 21},
    };
    for (const Place& place : places) {
        EXPECT_LE(place.column + static_cast<int>(place.text.size()) - 1, place.lastColumn)
            << "\"" << place.text << "\" from column " << place.column;
    }
}

}  // namespace
