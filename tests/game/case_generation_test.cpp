// Case generation: the name list, the draws of a case for fixed seeds, and its invariants.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "case_generation.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "errors.h"
#include "numbers.h"
#include "shared_words.h"

namespace {

// The tables as the game's documentation lists them, written out again here so that the test
// does not read them back from the code it checks. "\x8D" is the i with a grave accent.
const std::vector<std::vector<std::string>> kTables = {
    {"Bari", "Venezia", "Pisa", "Napoli", "Torino", "Trieste", "Palermo", "Roma", "Genova",
     "Firenze", "Milano", "Bologna", "Perugia", "Siena", "Catania"},
    {"Antonio", "Carlo", "Maurizio", "Giuseppe", "Sergio", "Corrado", "Roberto", "Mario", "Paola",
     "Anna", "Marina", "Cinzia", "Rosalba", "Maria", "Patrizia"},
    {"Bianchi", "Rossi", "Orlando", "Rivelli", "Fiorentino", "Giglio", "Rizzi", "Basile",
     "De Rienzo", "Martelli", "Mazzi", "Cataldo", "D'av\x8D", "Franchi", "Canino"},
    {"Verona", "Milano", "Torino", "Trieste", "Firenze", "Roma", "Cagliari", "Palermo", "Bologna",
     "Genova", "Napoli", "Bari", "Venezia", "Pescara", "Perugia"},
    {"Angelo", "Vincenzo",  "Marcello", "Giovanni", "Enrico",   "Nicola",   "Francesco",
     "Davide", "Fulvio",    "Blasco",   "Renato",   "Filippo",  "Annibale", "Giuseppe",
     "Mario",  "Ferruccio", "Luigi",    "Andrea",   "Pasquale", "Salvatore"},
    {"Mistretta", "Lori",      "Cerri",   "Nicosia",  "Trevi",   "Livigni", "Valli",
     "Mancuso",   "Bozzi",     "Passeri", "Buscetta", "Martino", "Lago",    "Billeci",
     "Salice",    "Di Maggio", "Cuppari", "Vitale",   "Lori",    "Leone"},
    {"Milano",  "Rovigo",  "Roma",    "Salerno", "Foggia",  "Catania", "Ravenna",
     "Novara",  "Orvieto", "Verona",  "Cuneo",   "Cremona", "Bologna", "Napoli",
     "Palermo", "Asti",    "Firenze", "Aosta",   "Torino",  "Venezia"},
    {"biondi", "rossi", "castani", "neri", "brizzolati", "bianchi", "calvo",
     "leggermente brizzolati", "biondo scuro", "castano chiaro"},
    {"azzurri", "neri", "verdi", "castani", "castano chiaro", "blu", "grigi", "verde chiaro",
     "azzurro chiaro", "castano scuro"},
    {"Insegnante di Francese",
     "Insegnante di disegno",
     "Insegnante di fisica",
     "Insegnante di Musica",
     "Insegnante di Matematica",
     "Insegnante di Italiano",
     "Insegnante di Inglese",
     "Insegnante di sostegno",
     "Avvocato",
     "Medico dentista",
     "Ingegnere navale",
     "Ingegnere edile",
     "Ingegnere eletronico",
     "Medico generico",
     "Imprenditore edile",
     "Imprenditore artistico",
     "Medico chirurgo",
     "Ragioniere",
     "Falegname",
     "Operatore ecologico",
     "Fruttivendolo",
     "Pescivendolo",
     "Elettricista",
     "Meccanico",
     "Imbianchino",
     "Poliziotto",
     "Carabiniere",
     "Vigile del fuoco",
     "Architetto",
     "Ceramista",
     "disoccupato",
     "Fotografo",
     "Muratore"},
};
// Each enumerator is the index of its table in kTables, so the order here must follow the order of
// the tables above.
enum Table { KBank, KWName, KWSurname, KWCity, KSName, KSSurname, KSCity, KHair, KEyes, KJob };

// The generator again, from its constants: seed' = (seed * 0xFD43FD + 0xC39EC3) mod 2^24, and
// INT(RND * n) + k is the whole part of seed' * n / 2^24 (exact in integers).
struct ModelGenerator {
    // The 24-bit state: Draw replaces it before using it, so the very first draw already works on
    // the next value of the recurrence.
    uint32_t seed;
    // The result always lies in k to k + n - 1 because the new seed is below 2^24; e.g. n = 10, k
    // = 1 and a new seed of 0x800000 (half of 2^24) give (0x800000 * 10) >> 24 = 5, plus 1 = 6.
    int Draw(int n, int k) {
        seed = static_cast<uint32_t>((uint64_t{seed} * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu);
        return static_cast<int>((uint64_t{seed} * static_cast<uint64_t>(n)) >> 24) + k;
    }
    // Draw(n, 1) - 1 is a zero-based index from 0 to n - 1, so an n smaller than the table only
    // reaches its first n items.
    const std::string& Pick(Table table, int n) {
        return kTables[table][static_cast<size_t>(Draw(n, 1) - 1)];
    }
};

// A blank goes before the digits, so an age of 34 becomes " 34", the three characters the
// invariant test checks.
std::string TwoDigitsWithBlank(int value) {
    return " " + std::to_string(value);
}

// Ages default to 20 to 39; the listed hair colours move the range to low to low + count - 1.
// Exactly one draw is used whatever the hair.
std::string ModelAge(ModelGenerator& g, const std::string& hair) {
    int low = 20;
    int count = 20;
    if (hair == "bianchi") low = 60, count = 10;
    if (hair == "calvo") low = 40, count = 30;
    if (hair == "brizzolati") low = 50, count = 20;
    if (hair == "leggermente brizzolati") low = 45, count = 25;
    return TwoDigitsWithBlank(g.Draw(count, low));
}

// The arrays are indexed from 1 to 10 like the game's records; index 0 stays empty.
struct ModelCase {
    int culprit = 0;
    int bankCity = 0;
    int sum = 0;
    // No "{}" after the nested arrays of strings: clang 14 crashes on that initialiser, and
    // every string starts empty by its own constructor anyway.
    std::array<std::array<std::string, 7>, 11> witnesses;
    // Same seven places as the witnesses, except that place 6 holds the height instead of the job.
    std::array<std::array<std::string, 7>, 11> suspects;
    std::string number;
};

// The draw order is the whole model: 3 start draws, then for each witness name, surname, city,
// hair, eyes, job, age, then the same for each suspect with height in place of job, then the
// number. Swapping any two draws changes every later value.
ModelCase ModelFor(uint32_t seed) {
    ModelGenerator g{seed};
    ModelCase c;
    c.culprit = g.Draw(10, 1);
    c.bankCity = g.Draw(15, 1);
    c.sum = g.Draw(89, 10);
    for (size_t i = 1; i <= 10; ++i) {
        auto& w = c.witnesses[i];
        w[0] = g.Pick(KWName, 15);
        w[1] = g.Pick(KWSurname, 15);
        w[2] = g.Pick(KWCity, 15);
        w[3] = g.Pick(KHair, 10);
        w[4] = g.Pick(KEyes, 10);
        // A first name ending in 'a' draws only from the first 10 jobs; every other name draws
        // from all 33.
        w[6] = g.Pick(KJob, w[0].back() == 'a' ? 10 : 33);
        // The age is drawn after the job even though it is stored before it, because the hair it
        // depends on is already known.
        w[5] = ModelAge(g, w[3]);
    }
    for (size_t i = 1; i <= 10; ++i) {
        auto& s = c.suspects[i];
        s[0] = g.Pick(KSName, 20);
        s[1] = g.Pick(KSSurname, 20);
        s[2] = g.Pick(KSCity, 20);
        s[3] = g.Pick(KHair, 10);
        s[4] = g.Pick(KEyes, 10);
        // Heights run from 40 to 98, written without a blank, so they are always two digits.
        s[6] = std::to_string(g.Draw(59, 40));
        s[5] = ModelAge(g, s[3]);
    }
    // The number runs from 400000 to 859998, always six digits.
    c.number = std::to_string(g.Draw(459999, 400000));
    return c;
}

// One case made by the game's code from a seed: steps 1 to 3 without the seeding.
struct GameCase {
    // Filled by DrawCaseStart with the 15 bank cities at indices 1 to 15; index 0 stays empty.
    BankCities bankCities{};
    int16_t culprit = 0;
    int16_t bankCity = 0;
    int16_t sum = 0;
    Witnesses witnesses{};
    Suspects suspects{};
    RtString number;
};

// The seed is set directly, so no timer is involved, and the three calls run in the same order as
// the draws in ModelFor.
GameCase RunGame(uint32_t seed) {
    GameCase c;
    Num_SetRndSeed(seed);
    DrawCaseStart(c.bankCities, c.culprit, c.bankCity, c.sum);
    GenerateCase(c.witnesses, c.suspects);
    c.number = DrawCulpritNumber();
    return c;
}

// Puts the record's fields in the model's order (age at 5, job or height at 6), so that whole
// arrays can be compared.
std::array<std::string, 7> Fields(const Witness& w) {
    return {w.firstName, w.surname, w.city, w.hair, w.eyes, w.age, w.profession};
}
std::array<std::string, 7> Fields(const Suspect& s) {
    return {s.firstName, s.surname, s.city, s.hair, s.eyes, s.age, s.height};
}

// Error state, check request and seed are reset both before and after each test, so no test sees
// another's draws; TearDown also fails any test that leaves an error pending.
class CaseGeneration : public testing::Test {
  protected:
    void SetUp() override {
        Err_Reset();
        Rt_Words().checkRequest = 0;
        Num_ResetRndSeed();
    }
    void TearDown() override {
        EXPECT_EQ(Err_Pending(), 0u);
        Err_Reset();
        Rt_Words().checkRequest = 0;
        Num_ResetRndSeed();
    }
};

// 173 items written as quoted strings joined by commas with no spaces make 1955 characters; the
// game's list must match that byte for byte.
TEST_F(CaseGeneration, TheNameListHoldsTheTablesInOrderAsQuotedItems) {
    std::string joined;
    size_t count = 0;
    for (const auto& table : kTables) {
        for (const auto& item : table) {
            joined += (joined.empty() ? "\"" : ",\"") + item + "\"";
            ++count;
        }
    }
    EXPECT_EQ(count, 173u);
    EXPECT_EQ(joined.size(), 1955u);
    EXPECT_EQ(std::string(kNameList), joined);
    EXPECT_EQ(kNameListItems, 173);
}

// Reading past the last item gives an empty string and leaves error 4 pending. The error and the
// check request have to be cleared before the list is used again.
TEST_F(CaseGeneration, ReadingTakesTheItemsOneByOneAndEndsWithError4) {
    NameList_Restore();
    for (const auto& table : kTables) {
        for (const auto& item : table) EXPECT_EQ(NameList_Read(), item);
    }
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(NameList_Read(), "");
    EXPECT_EQ(Err_Pending(), 4u);
    Err_Reset();
    Rt_Words().checkRequest = 0;
    // After a restore the list reads again from its first item.
    NameList_Restore();
    EXPECT_EQ(NameList_Read(), "Bari");
    EXPECT_EQ(NameList_Read(), "Venezia");
}

TEST_F(CaseGeneration, FromTheInitialSeedTheFirstDrawsAreKnown) {
    // 0.7055475, 0.5334240, 0.5795186 times 10, 15 and 89.
    BankCities cities{};
    int16_t culprit = 0, bank = 0, sum = 0;
    DrawCaseStart(cities, culprit, bank, sum);
    EXPECT_EQ(culprit, 8);
    EXPECT_EQ(bank, 9);
    EXPECT_EQ(sum, 61);
    EXPECT_EQ(cities[9], "Genova");
    EXPECT_EQ(cities[1], "Bari");
    EXPECT_EQ(cities[15], "Catania");
    // Index 0 is never filled.
    EXPECT_EQ(cities[0], "");
}

TEST_F(CaseGeneration, FixedSeedsGiveTheCaseTheGeneratorDescribes) {
    // Among the seeds are both ends of the 24-bit range, 0 and 0xFFFFFF, as well as the seed the
    // written-out case below uses.
    for (uint32_t seed : {327680u, 0u, 1u, 0x3FF000u, 0xFFFFFFu, 123456u, 8388608u, 0xABCDEFu}) {
        SCOPED_TRACE(seed);
        const ModelCase want = ModelFor(seed);
        const GameCase got = RunGame(seed);
        EXPECT_EQ(got.culprit, want.culprit);
        EXPECT_EQ(got.bankCity, want.bankCity);
        EXPECT_EQ(got.sum, want.sum);
        // The bank cities come from the list, not from draws, so they are the same for every seed.
        for (size_t i = 1; i <= 15; ++i) EXPECT_EQ(got.bankCities[i], kTables[KBank][i - 1]);
        for (size_t i = 1; i <= 10; ++i) {
            EXPECT_EQ(Fields(got.witnesses[i]), want.witnesses[i]) << "witness " << i;
            EXPECT_EQ(Fields(got.suspects[i]), want.suspects[i]) << "suspect " << i;
        }
        EXPECT_EQ(got.number, want.number);
        // Index 0 of both arrays must stay empty in the game too.
        EXPECT_EQ(Fields(got.witnesses[0]), (std::array<std::string, 7>{}));
        EXPECT_EQ(Fields(got.suspects[0]), (std::array<std::string, 7>{}));
    }
}

TEST_F(CaseGeneration, TheCaseOfTheInitialSeedWrittenOut) {
    // Worked out by hand from the recurrence, as a check on the model above as well.
    const GameCase c = RunGame(327680u);
    // The first and last records of each kind cover both ends of the draw sequence: one draw
    // slipped anywhere in between would shift the tenth records.
    EXPECT_EQ(Fields(c.witnesses[1]),
              (std::array<std::string, 7>{"Sergio", "Fiorentino", "Bari", "biondi", "verde chiaro",
                                          " 34", "Carabiniere"}));
    EXPECT_EQ(Fields(c.witnesses[10]),
              (std::array<std::string, 7>{"Maurizio", "De Rienzo", "Milano", "brizzolati",
                                          "castano scuro", " 65", "Avvocato"}));
    EXPECT_EQ(Fields(c.suspects[1]), (std::array<std::string, 7>{"Davide", "Livigni", "Torino",
                                                                 "calvo", "grigi", " 42", "65"}));
    EXPECT_EQ(Fields(c.suspects[10]), (std::array<std::string, 7>{"Pasquale", "Buscetta", "Rovigo",
                                                                  "leggermente brizzolati",
                                                                  "castano chiaro", " 57", "67"}));
    // The number is the final draw of the case.
    EXPECT_EQ(c.number, "495508");
}

// The seed is stepped once per draw the model makes; if the game made a draw more or fewer, the
// two seeds would differ.
TEST_F(CaseGeneration, ACaseUses141DrawsInAll) {
    // 3 at the start, 7 per witness and per suspect, 1 for the number.
    RunGame(4242u);
    uint32_t seed = 4242u;
    for (int i = 0; i < 3 + 70 + 70 + 1; ++i) seed = (seed * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    EXPECT_EQ(Num_RndSeed(), seed);
}

TEST_F(CaseGeneration, InvariantsHoldOverManySeeds) {
    // These are the first 10 entries of the job table, the ones Pick reaches with n = 10.
    const std::set<std::string> womens_jobs(kTables[KJob].begin(), kTables[KJob].begin() + 10);
    std::set<int> culprits, sums, heights, bank_cities;
    bool saw_unemployed = false;
    for (uint32_t n = 0; n < 3000; ++n) {
        // Multiplying by 5591 and masking spreads the 3000 seeds over the 24-bit range.
        const uint32_t seed = (n * 5591u + 17u) & 0xFFFFFFu;
        const GameCase c = RunGame(seed);
        ASSERT_GE(c.culprit, 1);
        ASSERT_LE(c.culprit, 10);
        ASSERT_GE(c.bankCity, 1);
        ASSERT_LE(c.bankCity, 15);
        ASSERT_GE(c.sum, 10);
        ASSERT_LE(c.sum, 98);
        culprits.insert(c.culprit);
        sums.insert(c.sum);
        bank_cities.insert(c.bankCity);
        ASSERT_EQ(c.number.size(), 6u);
        const int number = std::stoi(c.number);
        ASSERT_GE(number, 400000);
        // 859998 = 400000 + 459999 - 1, the largest value Draw(459999, 400000) can give.
        ASSERT_LE(number, 859998);
        // high is low + count - 1 from ModelAge; e.g. calvo gives 40 + 30 - 1 = 69.
        auto check_age = [](const std::string& hair, const std::string& age) {
            ASSERT_EQ(age.size(), 3u);
            ASSERT_EQ(age[0], ' ');
            const int years = std::stoi(age.substr(1));
            int low = 20, high = 39;
            if (hair == "bianchi") low = 60, high = 69;
            if (hair == "calvo") low = 40, high = 69;
            if (hair == "brizzolati") low = 50, high = 69;
            if (hair == "leggermente brizzolati") low = 45, high = 69;
            ASSERT_GE(years, low) << hair;
            ASSERT_LE(years, high) << hair;
        };
        for (size_t i = 1; i <= 10; ++i) {
            const Witness& w = c.witnesses[i];
            check_age(w.hair, w.age);
            if (w.firstName.back() == 'a') {
                ASSERT_TRUE(womens_jobs.count(w.profession)) << w.firstName << " " << w.profession;
            }
            if (w.profession == "disoccupato") saw_unemployed = true;
            const Suspect& s = c.suspects[i];
            check_age(s.hair, s.age);
            ASSERT_EQ(s.height.size(), 2u);
            // The first digit can only be 4 to 9 because heights run from 40 to 98.
            ASSERT_TRUE(s.height[0] >= '4' && s.height[0] <= '9');
            ASSERT_TRUE(s.height[1] >= '0' && s.height[1] <= '9');
            const int h = std::stoi(s.height);
            ASSERT_GE(h, 40);
            ASSERT_LE(h, 98);
            heights.insert(h);
        }
    }
    // Every value of each range turns up.
    EXPECT_EQ(culprits.size(), 10u);
    // These counts are the sizes of the ranges: 15 cities, 89 sums from 10 to 98, and 59 heights
    // from 40 to 98.
    EXPECT_EQ(bank_cities.size(), 15u);
    EXPECT_EQ(sums.size(), 89u);
    EXPECT_EQ(heights.size(), 59u);
    EXPECT_TRUE(saw_unemployed);
}

// Each game restores the list before reading it; reading on from where the first game stopped
// would run past the end and raise error 4.
TEST_F(CaseGeneration, ASecondGameReadsTheSameTables) {
    const GameCase first = RunGame(99u);
    const GameCase second = RunGame(99u);
    EXPECT_EQ(first.bankCities, second.bankCities);
    for (size_t i = 1; i <= 10; ++i) {
        EXPECT_EQ(Fields(first.witnesses[i]), Fields(second.witnesses[i]));
        EXPECT_EQ(Fields(first.suspects[i]), Fields(second.suspects[i]));
    }
    // A different seed after the same list: still the same bank cities.
    const GameCase third = RunGame(100u);
    EXPECT_EQ(first.bankCities, third.bankCities);
}

// The model's draws are compared with those of StartCase after rebuilding the seed the timer
// should have given.
TEST_F(CaseGeneration, StartCaseSeedsFromTheTimer) {
    // The seed's upper 16 bits come from the timer's value; the low byte stays. Without a
    // clock seam the timer stands still at the start-up origin, so it can be read afterwards.
    Num_SetRndSeed(0x1234AB);
    BankCities cities{};
    int16_t culprit = 0, bank = 0, sum = 0;
    StartCase(cities, culprit, bank, sum);
    // Read after StartCase: the timer stands still, so it still holds the value StartCase used.
    const float timer = Num_Timer();
    uint64_t bits = 0;
    // The float is widened to a double, the upper 32 bits of its bit pattern are folded into 16 by
    // XOR and shifted up a byte, and the low byte 0xAB is kept from the seed set before.
    const double as_double = timer;
    std::memcpy(&bits, &as_double, sizeof bits);
    const uint32_t high = static_cast<uint32_t>(bits >> 32);
    const uint32_t seed = (((high ^ (high >> 16)) & 0xFFFFu) << 8) | 0xABu;
    ModelGenerator g{seed};
    EXPECT_EQ(culprit, g.Draw(10, 1));
    EXPECT_EQ(bank, g.Draw(15, 1));
    EXPECT_EQ(sum, g.Draw(89, 10));
    EXPECT_EQ(cities[15], "Catania");
}

// The game and the model start from the same seed and each call advances both by one draw, so the
// expectations must stay in this order.
TEST_F(CaseGeneration, AgesFollowTheHairExactly) {
    // Bald: INT(RND * 30) + 40 from the next seed.
    Num_SetRndSeed(777u);
    ModelGenerator g{777u};
    EXPECT_EQ(DrawAgeForHair("calvo"), TwoDigitsWithBlank(g.Draw(30, 40)));
    EXPECT_EQ(DrawAgeForHair("bianchi"), TwoDigitsWithBlank(g.Draw(10, 60)));
    EXPECT_EQ(DrawAgeForHair("brizzolati"), TwoDigitsWithBlank(g.Draw(20, 50)));
    EXPECT_EQ(DrawAgeForHair("leggermente brizzolati"), TwoDigitsWithBlank(g.Draw(25, 45)));
    // Hair outside the four special colours uses the default range of 20 to 39.
    EXPECT_EQ(DrawAgeForHair("castani"), TwoDigitsWithBlank(g.Draw(20, 20)));
    EXPECT_EQ(DrawAgeForHair("biondo scuro"), TwoDigitsWithBlank(g.Draw(20, 20)));
}

TEST_F(CaseGeneration, TheLargestFractionNeverReachesTheNextWholeNumber) {
    // The draw whose seed becomes 2^24 - 1 gives the largest fraction: INT(RND * n) must stay
    // n - 1. The recurrence is a bijection on 24 bits, so exactly one seed leads there.
    uint32_t before = 0;
    // The search covers at most 2^24 seeds and stops at the single one that leads to 0xFFFFFF.
    for (uint32_t s = 0; s < (1u << 24); ++s) {
        if (((uint64_t{s} * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu) == 0xFFFFFFu) {
            before = s;
            break;
        }
    }
    for (int n : {10, 15, 33, 59, 89, 459999}) {
        Num_SetRndSeed(before);
        // With the seed at 2^24 - 1, (2^24 - 1) * n >> 24 is n - 1; e.g. n = 10 gives 167772150 /
        // 16777216 = 9.99, so 9.
        EXPECT_EQ(DrawRandom(n, 0), n - 1) << n;
    }
}

}  // namespace
