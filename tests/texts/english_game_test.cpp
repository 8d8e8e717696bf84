// A whole English game, a game that times out and the suspect list, played from a script: every
// line of text they show is read back from the screen and found in the English catalogue, and
// none of the Italian texts appears.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "cp437.h"
#include "game_state.h"
#include "replay_driver.h"
#include "scratch_folder.h"
#include "texts.h"

namespace fs = std::filesystem;

namespace {

const CatalogueLanguage& EnglishCatalogue() {
    for (size_t i = 0; i < kCatalogueLanguageCount; ++i) {
        if (std::string_view(kCatalogueLanguages[i].code) == "en") return kCatalogueLanguages[i];
    }
    return kCatalogueLanguages[0];
}

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Every English text as a pattern: its placeholders stand for any text.
std::vector<std::regex> CataloguePatterns() {
    std::vector<std::regex> patterns;
    const CatalogueLanguage& en = EnglishCatalogue();
    for (size_t i = 0; i < en.count; ++i) {
        const std::string text = Trimmed(en.entries[i].text);
        std::string pattern;
        for (size_t c = 0; c < text.size(); ++c) {
            const size_t close = text.find('}', c);
            if (text[c] == '{' && close != std::string::npos) {
                pattern += "(.+)";
                c = close;
            } else if (std::string("\\^$.|?*+()[]{}").find(text[c]) != std::string::npos) {
                pattern += std::string("\\") + text[c];
            } else {
                pattern += text[c];
            }
        }
        patterns.emplace_back(pattern);
    }
    return patterns;
}

// The rows of a screen file, in code page 437 so that columns are bytes.
std::vector<std::string> ScreenRows(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) rows.push_back(Cp437_FromUtf8(line));
    return rows;
}

// Columns `first` to `last` (1-based) of a row, without the blanks around them.
std::string Cells(const std::vector<std::string>& rows, int row, int first, int last) {
    const std::string& r = rows.at(static_cast<size_t>(row - 1));
    return Trimmed(r.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

class EnglishGame : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = std::make_unique<testsupport::ScratchFolder>();
        out_ = scratch_->path();
        ASSERT_TRUE(Texts_Choose("en"));
        ReplayOptions options;
        options.script_path = std::string(BRUNOLT_TEXTS_SCRIPTS) + "/english_game.replay";
        options.start_directory = out_.string();
        options.main_module = GameMain;
        exit_code_ = Replay_Run(options);
        Texts_Choose("it");
    }
    static void TearDownTestSuite() { scratch_.reset(); }

    // True when the text is an English text of the catalogue, its placeholders filled in.
    bool Known(const std::string& text) const {
        for (const std::regex& pattern : patterns_) {
            if (std::regex_match(text, pattern)) return true;
        }
        return false;
    }
    // Every line inside a frame from `first` to `last` row and column is a catalogue text.
    void ExpectKnownLines(const char* file, int top, int bottom, int first, int last) const {
        const std::vector<std::string> rows = ScreenRows(out_ / file);
        ASSERT_GE(rows.size(), static_cast<size_t>(bottom)) << file;
        for (int row = top; row <= bottom; ++row) {
            const std::string text = Cells(rows, row, first, last);
            if (!text.empty()) {
                EXPECT_TRUE(Known(text)) << file << " row " << row << ": " << text;
            }
        }
    }
    std::vector<std::string> Rows(const char* file) const { return ScreenRows(out_ / file); }

    static inline std::unique_ptr<testsupport::ScratchFolder> scratch_;
    static inline fs::path out_;
    static inline int exit_code_ = -1;
    std::vector<std::regex> patterns_ = CataloguePatterns();
};

TEST_F(EnglishGame, TheScriptPlaysToTheEnd) {
    EXPECT_EQ(exit_code_, 0);
}

TEST_F(EnglishGame, EveryLineOfTheOpeningScreensIsInTheCatalogue) {
    ExpectKnownLines("disclaimer.txt", 9, 11, 5, 37);
    ExpectKnownLines("disclaimer.txt", 18, 18, 13, 40);
    EXPECT_EQ(Cells(Rows("disclaimer.txt"), 15, 5, 40), "For information call 0000-000000");
    // The instructions box, rows 9 to 17 between its frame's sides.
    ExpectKnownLines("menu.txt", 9, 17, 9, 72);
    const std::vector<std::string> menu = Rows("menu.txt");
    EXPECT_EQ(Cells(menu, 23, 11, 20), "Sound:ON");
    EXPECT_EQ(Cells(menu, 23, 35, 47), "Exit to DOS");
    EXPECT_EQ(Cells(menu, 23, 60, 70), "P L A Y");
}

TEST_F(EnglishGame, EveryLineOfTheConversationsIsInTheCatalogue) {
    for (const char* file : {"witness.txt", "again.txt", "confession.txt"}) {
        // Rows 15 to 23 of the box, below the portrait, between its sides in columns 3 and 57.
        ExpectKnownLines(file, 15, 23, 4, 56);
        const std::vector<std::string> rows = Rows(file);
        EXPECT_EQ(Cells(rows, 11, 60, 77), "Busy numbers:") << file;
        EXPECT_EQ(Cells(rows, 24, 60, 74), "Conversations:") << file;
        EXPECT_EQ(Cells(rows, 26, 60, 72), "Time: (min.)") << file;
    }
    // The same witness a second time: the same words, the true clue.
    EXPECT_EQ(Cells(Rows("witness.txt"), 15, 4, 56), Cells(Rows("again.txt"), 15, 4, 56));
    EXPECT_EQ(Cells(Rows("witness.txt"), 3, 46, 77), "It is ringing !!!");
    EXPECT_EQ(Cells(Rows("confession.txt"), 17, 4, 56),
              "It's all over for me!!!.....................");
}

TEST_F(EnglishGame, TheTelephonesMessagesAreInTheCatalogue) {
    EXPECT_EQ(Cells(Rows("nonexistent.txt"), 3, 46, 77), "No such number!!");
    const std::vector<std::string> busy = Rows("busy.txt");
    EXPECT_EQ(Cells(busy, 3, 46, 77), "Number busy!!");
    // The owner of the number: the label, then a name of the name list.
    const std::string owner = Cells(busy, 27, 3, 57);
    EXPECT_EQ(owner.rfind("Telephone number of:  ", 0), 0u) << owner;
    EXPECT_TRUE(Known(owner.substr(std::string("Telephone number of:  ").size()))) << owner;
    EXPECT_EQ(Cells(Rows("notice.txt"), 3, 46, 77), "A number is free !!");
    EXPECT_EQ(Cells(Rows("timeout.txt"), 27, 3, 57), "Time is up!!!");
}

TEST_F(EnglishGame, TheSuspectListIsInEnglishWithItalianNames) {
    const std::vector<std::string> rows = Rows("list.txt");
    EXPECT_EQ(Cells(rows, 2, 1, 80), "List of suspects:");
    const char* const headings[] = {"NAME",   "SURNAME", "CITY", "AGE",
                                    "HEIGHT", "HAIR",    "EYES", "PHOTO"};
    const int dividers[] = {1, 13, 25, 35, 41, 51, 62, 73, 80};
    std::vector<std::string> hairs;
    std::vector<std::string> eyes;
    const CatalogueLanguage& en = EnglishCatalogue();
    for (size_t i = 0; i < en.count; ++i) {
        if (std::string_view(en.entries[i].context) == "hair.short")
            hairs.emplace_back(en.entries[i].text);
        if (std::string_view(en.entries[i].context) == "eyes.short")
            eyes.emplace_back(en.entries[i].text);
    }
    for (size_t c = 0; c < std::size(headings); ++c) {
        EXPECT_EQ(Cells(rows, 5, dividers[c] + 1, dividers[c + 1] - 1), headings[c]);
    }
    for (int row = 8; row <= 26; row += 2) {
        EXPECT_TRUE(std::regex_match(Cells(rows, row, 42, 50), std::regex("1\\.[4-9][0-9] m")))
            << Cells(rows, row, 42, 50);
        EXPECT_NE(std::find(hairs.begin(), hairs.end(), Cells(rows, row, 52, 61)), hairs.end())
            << Cells(rows, row, 52, 61);
        EXPECT_NE(std::find(eyes.begin(), eyes.end(), Cells(rows, row, 63, 72)), eyes.end())
            << Cells(rows, row, 63, 72);
    }
}

TEST_F(EnglishGame, TheHighScoreScreenIsInTheCatalogue) {
    const std::vector<std::string> rows = Rows("scores.txt");
    EXPECT_EQ(Cells(rows, 5, 6, 35), "Best five times:");
    EXPECT_EQ(Cells(rows, 7, 6, 35), "1. ENGLISH    00,08 Minutes");
    EXPECT_EQ(Cells(rows, 18, 6, 35), "Type in your name:");
}

TEST_F(EnglishGame, NoItalianTextAppearsAnywhere) {
    const CatalogueLanguage& en = EnglishCatalogue();
    std::vector<std::string> italian;
    for (size_t i = 0; i < en.count; ++i) {
        const std::string original = Trimmed(en.entries[i].original);
        if (original.size() >= 5 && original.find('{') == std::string::npos &&
            original != Trimmed(en.entries[i].text)) {
            italian.push_back(original);
        }
    }
    ASSERT_GT(italian.size(), 100u);
    for (const auto& file : fs::directory_iterator(out_)) {
        if (file.path().extension() != ".txt") continue;
        for (const std::string& row : ScreenRows(file.path())) {
            for (const std::string& text : italian) {
                EXPECT_EQ(row.find(text), std::string::npos)
                    << file.path().filename() << ": " << Cp437_ToUtf8(text);
            }
        }
    }
}

}  // namespace
