// Case generation: the built-in name list, its read cursor, and the witnesses and suspects.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "case_generation.h"

#include <array>
#include <cmath>
#include <cstddef>

#include "errors.h"
#include "numbers.h"
#include "strings_ops.h"

// Code page 437 throughout: "\x8D" is the i with a grave accent.
const std::string_view kNameList =
    "\"Bari\",\"Venezia\",\"Pisa\",\"Napoli\",\"Torino\",\"Trieste\",\"Palermo\",\"Roma\","
    "\"Genova\",\"Firenze\",\"Milano\",\"Bologna\",\"Perugia\",\"Siena\",\"Catania\","
    "\"Antonio\",\"Carlo\",\"Maurizio\",\"Giuseppe\",\"Sergio\",\"Corrado\",\"Roberto\","
    "\"Mario\",\"Paola\",\"Anna\",\"Marina\",\"Cinzia\",\"Rosalba\",\"Maria\",\"Patrizia\","
    "\"Bianchi\",\"Rossi\",\"Orlando\",\"Rivelli\",\"Fiorentino\",\"Giglio\",\"Rizzi\","
    "\"Basile\",\"De Rienzo\",\"Martelli\",\"Mazzi\",\"Cataldo\",\"D'av\x8D\",\"Franchi\","
    "\"Canino\",\"Verona\",\"Milano\",\"Torino\",\"Trieste\",\"Firenze\",\"Roma\","
    "\"Cagliari\",\"Palermo\",\"Bologna\",\"Genova\",\"Napoli\",\"Bari\",\"Venezia\","
    "\"Pescara\",\"Perugia\",\"Angelo\",\"Vincenzo\",\"Marcello\",\"Giovanni\",\"Enrico\","
    "\"Nicola\",\"Francesco\",\"Davide\",\"Fulvio\",\"Blasco\",\"Renato\",\"Filippo\","
    "\"Annibale\",\"Giuseppe\",\"Mario\",\"Ferruccio\",\"Luigi\",\"Andrea\",\"Pasquale\","
    "\"Salvatore\",\"Mistretta\",\"Lori\",\"Cerri\",\"Nicosia\",\"Trevi\",\"Livigni\","
    "\"Valli\",\"Mancuso\",\"Bozzi\",\"Passeri\",\"Buscetta\",\"Martino\",\"Lago\","
    "\"Billeci\",\"Salice\",\"Di Maggio\",\"Cuppari\",\"Vitale\",\"Lori\",\"Leone\","
    "\"Milano\",\"Rovigo\",\"Roma\",\"Salerno\",\"Foggia\",\"Catania\",\"Ravenna\","
    "\"Novara\",\"Orvieto\",\"Verona\",\"Cuneo\",\"Cremona\",\"Bologna\",\"Napoli\","
    "\"Palermo\",\"Asti\",\"Firenze\",\"Aosta\",\"Torino\",\"Venezia\",\"biondi\",\"rossi\","
    "\"castani\",\"neri\",\"brizzolati\",\"bianchi\",\"calvo\",\"leggermente brizzolati\","
    "\"biondo scuro\",\"castano chiaro\",\"azzurri\",\"neri\",\"verdi\",\"castani\","
    "\"castano chiaro\",\"blu\",\"grigi\",\"verde chiaro\",\"azzurro chiaro\","
    "\"castano scuro\",\"Insegnante di Francese\",\"Insegnante di disegno\","
    "\"Insegnante di fisica\",\"Insegnante di Musica\",\"Insegnante di Matematica\","
    "\"Insegnante di Italiano\",\"Insegnante di Inglese\",\"Insegnante di sostegno\","
    "\"Avvocato\",\"Medico dentista\",\"Ingegnere navale\",\"Ingegnere edile\","
    "\"Ingegnere eletronico\",\"Medico generico\",\"Imprenditore edile\","
    "\"Imprenditore artistico\",\"Medico chirurgo\",\"Ragioniere\",\"Falegname\","
    "\"Operatore ecologico\",\"Fruttivendolo\",\"Pescivendolo\",\"Elettricista\","
    "\"Meccanico\",\"Imbianchino\",\"Poliziotto\",\"Carabiniere\",\"Vigile del fuoco\","
    "\"Architetto\",\"Ceramista\",\"disoccupato\",\"Fotografo\",\"Muratore\"";

namespace {

// The read cursor of the name list: the byte where the next item starts. Like the running
// program's other tables it is touched only by the program thread (the game's one thread).
size_t g_name_list_cursor = 0;

// Sizes of the tables read by the case generator, places 1 to n.
constexpr int kWitnessNameCount = 15;
// Read in GenerateCase's order after the 15 bank cities of DrawCaseStart, these tables use up the
// rest of kNameList: 15 + 3 × 15 + 3 × 20 + 10 + 10 + 33 = 173 items, kNameListItems.
constexpr int kSuspectNameCount = 20;
constexpr int kHairCount = 10;
constexpr int kEyeCount = 10;
constexpr int kProfessionCount = 33;
constexpr int kWomensProfessionCount = 10;
// Witnesses and suspects are drawn into places 1 to kPeople, so each table must have at least 11
// places.
constexpr int kPeople = 10;

// Reads n items into places 1 to n of a table.
template <size_t Places>
void ReadTable(std::array<RtString, Places>& table, int n) {
    // Place 0 stays unused, so each table holds n + 1 places. Once the list runs out,
    // NameList_Read raises error 4, and every later read gives an empty text while the error stays
    // pending.
    for (int i = 1; i <= n; ++i) {
        STMT(table[static_cast<size_t>(i)] = NameList_Read());
    }
}

// A table entry at a drawn index; the index comes from DrawRandom, so it lies in 1..n.
template <size_t Places>
const RtString& At(const std::array<RtString, Places>& table, int32_t index) {
    // A drawn index lies in 1..n, and the tables have n + 1 places, so it always falls inside.
    return table[static_cast<size_t>(index)];
}

}  // namespace

// Byte 0 of kNameList is the opening quote of the first item, so reading starts over from the
// beginning.
void NameList_Restore() {
    g_name_list_cursor = 0;
}

RtString NameList_Read() {
    // With an error already pending, the cursor stays where it is and nothing is read.
    if (Err_IsPending()) return RtString();
    size_t at = g_name_list_cursor;
    // The cursor must sit on an opening quote. After the last item the cursor equals the list's
    // size, so one more read raises OutOfData.
    if (at >= kNameList.size() || kNameList[at] != '"') {
        Err_Raise(ErrorNumber::OutOfData);
        return RtString();
    }
    // No item contains a double quote, so the next quote closes the item.
    const size_t close = kNameList.find('"', at + 1);
    if (close == std::string_view::npos) {
        Err_Raise(ErrorNumber::OutOfData);
        return RtString();
    }
    // For the first item, at = 0 and close = 5, so substr(1, 4) gives Bari; the cursor then skips
    // the comma at 6 and stops on the quote at 7.
    RtString item(kNameList.substr(at + 1, close - at - 1));
    at = close + 1;
    // The list has no blanks after commas, so skipping one comma lands on the next opening quote.
    if (at < kNameList.size() && kNameList[at] == ',') ++at;
    g_name_list_cursor = at;
    return item;
}

int32_t DrawRandom(int32_t n, int32_t k) {
    // The product of a 24-bit fraction and a small whole number is exact in the extended
    // float, so the whole part never rounds up to n.
    const ExtendedFloat scaled = static_cast<ExtendedFloat>(Num_Rnd()) * n;
    // With Num_Rnd in [0, 1), DrawRandom(10, 1) gives 1..10 and DrawRandom(89, 10) gives 10..98.
    return static_cast<int32_t>(std::floor(scaled)) + k;
}

void DrawCaseStart(BankCities& bank_cities, int16_t& culprit_index, int16_t& bank_city_number,
                   int16_t& stolen_sum) {
    // Restoring first makes the bank cities the first 15 items, whatever earlier reads moved the
    // cursor.
    STMT(NameList_Restore());
    ReadTable(bank_cities, kBankCityCount);
    STMT(culprit_index = static_cast<int16_t>(DrawRandom(10, 1)));
    STMT(bank_city_number = static_cast<int16_t>(DrawRandom(15, 1)));
    STMT(stolen_sum = static_cast<int16_t>(DrawRandom(89, 10)));
}

void StartCase(BankCities& bank_cities, int16_t& culprit_index, int16_t& bank_city_number,
               int16_t& stolen_sum) {
    // Seeding comes before any draw; DrawCaseStart alone draws from whatever seed the generator
    // already holds.
    STMT(Num_Randomize(Num_Timer()));
    DrawCaseStart(bank_cities, culprit_index, bank_city_number, stolen_sum);
}

RtString DrawAgeForHair(const RtString& hair) {
    int32_t shift = 0;
    int32_t cut = 30;
    if (hair == "bianchi") {
        shift = 40;
        cut = 0;
    } else if (hair == "calvo") {
        shift = 20;
        cut = 0;
    } else if (hair == "brizzolati") {
        shift = 30;
        cut = 0;
    } else if (hair == "leggermente brizzolati") {
        shift = 25;
        cut = 0;
    }
    // Without a special hair colour this is DrawRandom(20, 20), giving 20..39. The special colours
    // set cut to 0, so the range ends at 69: white hair gives DrawRandom(10, 60) = 60..69, bald
    // gives 40..69, greying gives 50..69, slightly greying gives 45..69.
    const int32_t age = DrawRandom(50 - shift - cut, 20 + shift);
    // The text keeps the blank Num_ToText puts before a positive number, as in " 34".
    return Num_ToText(static_cast<int16_t>(age));
}

RtString DrawCulpritNumber() {
    const int32_t number = DrawRandom(459999, 400000);
    // DrawRandom(459999, 400000) gives 400000..859998. Trimming drops the leading blank and leaves
    // six digits.
    return Str_TrimLeft(Num_ToText(number));
}

void GenerateCase(Witnesses& witnesses, Suspects& suspects) {
    std::array<RtString, kWitnessNameCount + 1> witness_names;
    std::array<RtString, kWitnessNameCount + 1> witness_surnames;
    std::array<RtString, kWitnessNameCount + 1> witness_cities;
    std::array<RtString, kSuspectNameCount + 1> suspect_names;
    std::array<RtString, kSuspectNameCount + 1> suspect_surnames;
    std::array<RtString, kSuspectNameCount + 1> suspect_cities;
    std::array<RtString, kHairCount + 1> hair_colours;
    std::array<RtString, kEyeCount + 1> eye_colours;
    std::array<RtString, kProfessionCount + 1> professions;
    END_STATEMENT;

    // The cursor is not restored here. Reading goes on from where it stands, which after
    // DrawCaseStart is the first witness first name, so the order of these reads must follow the
    // order of the list.
    ReadTable(witness_names, kWitnessNameCount);
    ReadTable(witness_surnames, kWitnessNameCount);
    ReadTable(witness_cities, kWitnessNameCount);
    ReadTable(suspect_names, kSuspectNameCount);
    ReadTable(suspect_surnames, kSuspectNameCount);
    ReadTable(suspect_cities, kSuspectNameCount);
    ReadTable(hair_colours, kHairCount);
    ReadTable(eye_colours, kEyeCount);
    ReadTable(professions, kProfessionCount);

    for (size_t i = 1; i <= kPeople; ++i) {
        Witness& w = witnesses[i];
        // Every field takes one draw in this fixed order. Moving or adding a draw changes every
        // case made from a given seed.
        STMT(w.firstName = At(witness_names, DrawRandom(kWitnessNameCount, 1)));
        STMT(w.surname = At(witness_surnames, DrawRandom(kWitnessNameCount, 1)));
        STMT(w.city = At(witness_cities, DrawRandom(kWitnessNameCount, 1)));
        STMT(w.hair = At(hair_colours, DrawRandom(kHairCount, 1)));
        STMT(w.eyes = At(eye_colours, DrawRandom(kEyeCount, 1)));
        // Women (first names ending in "a") have one of the first ten professions.
        if (Str_Right(w.firstName, 1) == "a") {
            STMT(w.profession = At(professions, DrawRandom(kWomensProfessionCount, 1)));
        } else {
            STMT(w.profession = At(professions, DrawRandom(kProfessionCount, 1)));
        }
        // The age is drawn last because its range depends on the hair just drawn.
        STMT(w.age = DrawAgeForHair(w.hair));
    }

    for (size_t i = 1; i <= kPeople; ++i) {
        Suspect& s = suspects[i];
        STMT(s.firstName = At(suspect_names, DrawRandom(kSuspectNameCount, 1)));
        STMT(s.surname = At(suspect_surnames, DrawRandom(kSuspectNameCount, 1)));
        STMT(s.city = At(suspect_cities, DrawRandom(kSuspectNameCount, 1)));
        STMT(s.hair = At(hair_colours, DrawRandom(kHairCount, 1)));
        STMT(s.eyes = At(eye_colours, DrawRandom(kEyeCount, 1)));
        // DrawRandom(59, 40) gives 40..98. Unlike the age, the height text is trimmed of its
        // leading blank.
        STMT(s.height = Str_TrimLeft(Num_ToText(static_cast<int16_t>(DrawRandom(59, 40)))));
        STMT(s.age = DrawAgeForHair(s.hair));
    }
}
