// The catalogues: Italian unless another language is chosen, look-ups and templates, every value
// of the name list in every language, and the same random draws in every edition.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "texts.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "case_generation.h"
#include "telephone_calls.h"

namespace {

// Puts the default language back whatever a test did.
struct Language {
    explicit Language(const char* code) { EXPECT_TRUE(Texts_Choose(code)); }
    ~Language() { Texts_Choose("it"); }
};

TEST(Texts, ItalianUnlessAnotherKnownLanguageIsChosen) {
    EXPECT_TRUE(Texts_Italian());
    EXPECT_EQ(Texts_Codes(), "it|en");
    EXPECT_EQ(Say("Linea"), "Linea");
    EXPECT_EQ(SayValue("hair", "calvo"), "calvo");
    // The Italian model of a text only other languages have.
    EXPECT_EQ(SayId("call.retired"), "Adesso sono pensionato.");
    EXPECT_FALSE(Texts_Choose("de"));
    EXPECT_FALSE(Texts_Choose(""));
    EXPECT_TRUE(Texts_Italian());
    {
        const Language english("en");
        EXPECT_FALSE(Texts_Italian());
        // A text of a fixed place is padded to the Italian's width.
        EXPECT_EQ(Say("Linea"), "Line ");
        EXPECT_EQ(Say("Scelta N\xF8"), "Digit:   ");
        EXPECT_EQ(Say("Per me"), "Per me");  // no entry: as it is
        EXPECT_EQ(SayValue("hair", "calvo"), "bald");
        EXPECT_EQ(SayValue("hair.short", "leggermente brizzolati"), "greyish");
        EXPECT_EQ(SayId("call.retired"), "Now I am retired.");
    }
    EXPECT_TRUE(Texts_Italian());
    EXPECT_EQ(Fill("{a}-{b}-{a}{c}", {{"a", "1"}, {"b", "two"}}), "1-two-1{c}");
    EXPECT_EQ(Fill("{", {{"a", "1"}}), "{");
}

// Items of the name list from `first` (0-based), `count` of them.
std::vector<RtString> NameListItems(int first, int count) {
    NameList_Restore();
    for (int i = 0; i < first; ++i) NameList_Read();
    std::vector<RtString> items;
    for (int i = 0; i < count; ++i) items.push_back(NameList_Read());
    return items;
}
constexpr int kFirstHair = 120;
constexpr int kFirstEyes = 130;
constexpr int kFirstProfession = 140;
constexpr int kProfessions = 33;
constexpr size_t kShortColumn = 9;

TEST(Texts, EveryValueOfTheNameListHasItsWordsInEveryLanguage) {
    struct Values {
        std::vector<RtString> items;
        std::vector<const char*> contexts;
    };
    const Values all[] = {
        {NameListItems(kFirstHair, 10), {"hair", "hair.short"}},
        {NameListItems(kFirstEyes, 10), {"eyes", "eyes.short"}},
        {NameListItems(kFirstProfession, kProfessions), {"profession"}},
    };
    EXPECT_EQ(all[0].items.front(), "biondi");
    EXPECT_EQ(all[1].items.front(), "azzurri");
    EXPECT_EQ(all[2].items.back(), "Muratore");
    for (size_t l = 1; l < kCatalogueLanguageCount; ++l) {
        for (const Values& values : all) {
            for (const RtString& item : values.items) {
                for (const char* context : values.contexts) {
                    const CatalogueEntry* entry = Texts_Find(kCatalogueLanguages[l], context, item);
                    ASSERT_NE(entry, nullptr)
                        << kCatalogueLanguages[l].code << " " << context << " " << item;
                    if (std::string_view(context).ends_with(".short")) {
                        EXPECT_LE(std::string_view(entry->text).size(), kShortColumn) << item;
                    }
                }
            }
        }
    }
}

// Ten suspects with names from the list, so that every draw picks somebody real.
Suspects SomeSuspects() {
    Suspects suspects;
    for (size_t i = 1; i <= 10; ++i) {
        suspects[i] = {"Francesco",      "Mistretta", "Orvieto", i % 2 == 0 ? "calvo" : "biondi",
                       "azzurro chiaro", " 45",       "75"};
    }
    return suspects;
}

TEST(Texts, EveryEditionDrawsTheSameNumbersInTheSameOrder) {
    const Suspects suspects = SomeSuspects();
    for (int16_t kind = 1; kind <= kClueKinds; ++kind) {
        for (const bool invented : {false, true}) {
            std::vector<std::vector<std::pair<int32_t, int32_t>>> draws;
            for (const char* code : {"it", "en"}) {
                const Language language(code);
                draws.emplace_back();
                auto& made = draws.back();
                int32_t turn = 0;
                const RandomDraw draw = [&](int32_t n, int32_t k) {
                    made.emplace_back(n, k);
                    return k + (++turn) % n;
                };
                const TextPieces pieces =
                    ClueText(kind, invented, suspects, 3, "612345", 1, "a", draw);
                EXPECT_FALSE(pieces.empty());
            }
            EXPECT_EQ(draws[0], draws[1]) << "kind " << kind << " invented " << invented;
            EXPECT_EQ(draws[0].empty(), !invented);
        }
    }
}

}  // namespace
