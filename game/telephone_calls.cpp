// The words of a telephone conversation: greeting, introduction, clues and confession.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "telephone_calls.h"

#include <utility>

#include "numbers.h"
#include "strings_ops.h"
#include "texts.h"

namespace {

// Code page 437 letters with accents.
constexpr const char* kAGrave = "\x85";  // à
constexpr const char* kEGrave = "\x8A";  // è
constexpr const char* kEAcute = "\x82";  // é

constexpr int16_t kRetirementAge = 60;
constexpr int kProfessionCut = 22;
constexpr int kRetiredProfessionCut = 20;
// Where every line of a clue begins.
constexpr int16_t kClueColumn = 5;

// Appends one piece in the sentences' colour; ClueLines keeps these apart from the facts so that
// Joined can put every fact after them.
void Sentence(TextPieces& pieces, int16_t row, int16_t column, const RtString& text) {
    pieces.push_back({row, column, kSentenceColour, text});
}
// Appends one piece in the facts' colour. Because facts come after sentences in the joined list, a
// fact is written over whatever sentence text shares its cells.
void Fact(TextPieces& pieces, int16_t row, int16_t column, const RtString& text) {
    pieces.push_back({row, column, kFactColour, text});
}

const Suspect& SuspectAt(const Suspects& suspects, int32_t index) {
    return suspects.at(static_cast<size_t>(index));
}

// Builds initials in the Italian form, e.g. a first name starting with M and a surname starting
// with R give "M. e R.".
RtString Initials(const Suspect& person) {
    return Str_Left(person.firstName, 1) + ". e " + Str_Left(person.surname, 1) + ".";
}

// Num_ToText leaves a blank in front of the number, and this drops it for the translated clues.
// The Italian clues keep it and use it as the space after the preceding word.
RtString Digits(int32_t value) {
    return Str_TrimLeft(Num_ToText(value));
}

// A line of a clue in another language, from its template: the sentence's own placeholders
// filled in; up to the first fact in the sentences' colour, from there on in the facts'.
void TranslatedLine(TextPieces& sentences, TextPieces& facts, int16_t row, const RtString& text,
                    std::initializer_list<Placeholder> fact_values,
                    std::initializer_list<Placeholder> sentence_values = {}) {
    // Sentence placeholders are filled first, so any '{' still left opens the first fact. Example:
    // "Age: {age}" gives "Age: " at column 5 and the filled fact at column 5 + 5 = 10. A template
    // with no fact is written entirely in the sentences' colour, and an empty leading part adds no
    // piece.
    const RtString line = Fill(text, sentence_values);
    const size_t at = line.find('{');
    const RtString before = line.substr(0, at);
    if (!before.empty()) Sentence(sentences, row, kClueColumn, before);
    if (at == RtString::npos) return;
    Fact(facts, row, static_cast<int16_t>(kClueColumn + before.size()),
         Fill(line.substr(at), fact_values));
}

// What a clue is made of: whether it is invented, the suspects, the culprit and its number,
// the days since the sighting and the draws that pick the invented facts. Each kind of clue
// makes its draws in the same order in every language.
struct ClueSource {
    // Every member is a reference except the two scalars, so a ClueSource must not outlive the
    // arguments of the ClueText call that builds it.
    bool invented;
    const Suspects& suspects;
    const Suspect& culprit;
    const RtString& culpritNumber;
    int16_t daysAgo;
    // The last letter of the witness's first name: "a" for a woman.
    const RtString& sexLetter;
    const RandomDraw& draw;

    // Each call makes a fresh draw, so every call advances the random sequence. The Italian and
    // translated writers must call it in the same places for the same draws to give the same
    // facts.
    const Suspect& AnySuspect() const { return SuspectAt(suspects, draw(10, 1)); }
};

// A clue as it is written: its sentences first, then its facts over them.
struct ClueLines {
    TextPieces sentences;
    TextPieces facts;

    // A line of the clue in another language (see TranslatedLine).
    void Line(int16_t row, const RtString& text, std::initializer_list<Placeholder> values) {
        // Passes no sentence values, so this only suits templates whose placeholders are all
        // facts. Lines with a sentence placeholder call TranslatedLine directly.
        TranslatedLine(sentences, facts, row, text, values);
    }
    // Moves the sentences out, so call it once: afterwards the ClueLines no longer holds the clue.
    TextPieces Joined() {
        sentences.insert(sentences.end(), facts.begin(), facts.end());
        return std::move(sentences);
    }
};

// ---- The clues in another language: the facts written into whole sentences ----

void TranslatedNameAndFirstDigit(const ClueSource& s, ClueLines& clue) {
    RtString letter = Str_Left(s.culprit.firstName, 1);
    RtString digit = Str_Left(s.culpritNumber, 1);
    // The suspect draw comes before the digit draw, the same order as the a and b draws of
    // NameAndFirstDigit.
    if (s.invented) {
        letter = Str_Left(s.AnySuspect().firstName, 1);
        // The draw picks a position in "1234567890", with positions counted from 1 as in the other
        // Str_Mid calls here.
        digit = Str_Mid("1234567890", s.draw(9, 1), 1);
    }
    clue.Line(18, SayId("clue1.line1"), {});
    clue.Line(19, SayId("clue1.line2"), {{"letter", letter}});
    clue.Line(20, SayId("clue1.line3"), {});
    clue.Line(21, SayId("clue1.line4"), {{"digit", digit}});
}

void TranslatedEyesAndAge(const ClueSource& s, ClueLines& clue) {
    RtString eyes = s.culprit.eyes;
    // The culprit's age text carries a leading blank, which the translated line must not show.
    RtString age = Str_TrimLeft(s.culprit.age);
    if (s.invented) {
        eyes = s.AnySuspect().eyes;
        // The suspect draw comes first, then the age draw, as in EyesAndAge.
        age = Digits(s.draw(60, 20));
    }
    clue.Line(18, SayId("clue2.line1"), {});
    clue.Line(19, SayId("clue2.line2"), {{"eyes", SayValue("eyes", eyes)}});
    clue.Line(20, SayId("clue2.line3"), {{"age", age}});
}

void TranslatedSurnameAndLastDigits(const ClueSource& s, ClueLines& clue) {
    RtString letter = Str_Left(s.culprit.surname, 1);
    // Takes the 5th and 6th characters of the culprit's number as text, counting from 1.
    RtString fifth = Str_Mid(s.culpritNumber, 5, 1);
    RtString sixth = Str_Mid(s.culpritNumber, 6, 1);
    if (s.invented) {
        letter = Str_Left(s.AnySuspect().surname, 1);
        // Two digit draws after the suspect draw, matching the a, d, e order in
        // SurnameAndLastDigits.
        fifth = Digits(s.draw(10, 0));
        sixth = Digits(s.draw(10, 0));
    }
    clue.Line(18, SayId("clue3.line1"), {});
    clue.Line(19, SayId("clue3.line2"), {{"letter", letter}});
    clue.Line(20, SayId("clue3.line3"), {});
    clue.Line(21, SayId("clue3.line4"), {{"digit5", fifth}, {"digit6", sixth}});
}

void TranslatedCityAndHeight(const ClueSource& s, ClueLines& clue) {
    const Suspect* from = &s.culprit;
    const Suspect* tall = &s.culprit;
    // Two separate draws, so an invented city and height may belong to different suspects.
    if (s.invented) {
        from = &s.AnySuspect();
        tall = &s.AnySuspect();
    }
    clue.Line(18, SayId("clue4.line1"), {{"city", from->city}});
    // The height is filled into its own template first, so its unit wording comes from the
    // catalogue. The result is then given as the single fact of the line.
    clue.Line(19, SayId("clue4.line2"),
              {{"height", Fill(SayId("clue4.height"), {{"cm", tall->height}})}});
}

void TranslatedHairAndFirstDigits(const ClueSource& s, ClueLines& clue) {
    const Suspect* subject = &s.culprit;
    RtString digits = Str_Left(s.culpritNumber, 3);
    if (s.invented) {
        subject = &s.AnySuspect();
        digits = Digits(s.draw(898, 101));
    }
    // The days count is a sentence placeholder, so it is printed in the sentences' colour rather
    // than as a fact. One day takes a singular template.
    TranslatedLine(clue.sentences, clue.facts, 18,
                   s.daysAgo == 1 ? SayId("clue5.line1_one_day") : SayId("clue5.line1"), {},
                   {{"days", Digits(s.daysAgo)}});
    // A bald suspect takes a separate template, because "calvo" is not a colour of hair.
    clue.Line(19, subject->hair == "calvo" ? SayId("clue5.line2_bald") : SayId("clue5.line2"),
              {{"hair", SayValue("hair", subject->hair)}});
    clue.Line(20, SayId("clue5.line3"), {});
    clue.Line(21, SayId("clue5.line4"), {{"digits", digits}});
}

void TranslatedInitialsAndDigitSum(const ClueSource& s, ClueLines& clue) {
    const Suspect* named = &s.culprit;
    // DigitSum is taken over the last three characters of the culprit's number.
    RtString sum = Digits(DigitSum(Str_Right(s.culpritNumber, 3)));
    if (s.invented) {
        named = &s.AnySuspect();
        sum = Digits(s.draw(15, 9));
    }
    clue.Line(18, SayId("clue6.line1"), {});
    clue.Line(19, SayId("clue6.line2"),
              {{"first", Str_Left(named->firstName, 1)}, {"last", Str_Left(named->surname, 1)}});
    clue.Line(20, SayId("clue6.line3"), {});
    clue.Line(21, SayId("clue6.line4"), {{"sum", sum}});
}

// A witness's introduction in another language: whole sentences, the age without its blank
// and the profession as the catalogue says it, uncut.
TextPieces TranslatedIntroduction(const Witness& witness, const RtString& greeting) {
    TextPieces pieces;
    const RtString age = Str_TrimLeft(witness.age);
    const RtString profession = SayValue("profession", witness.profession);
    pieces.push_back({15, 5, 0,
                      Fill(SayId("call.greeting"), {{"greeting", greeting},
                                                    {"first", witness.firstName},
                                                    {"surname", witness.surname},
                                                    {"city", witness.city}})});
    // The age is compared as a number. At 60 or over the witness is spoken of as retired and gets
    // a third line.
    if (Num_FromText(witness.age) < kRetirementAge) {
        // Compares against the Italian catalogue value, before SayValue has translated it.
        const bool unemployed = witness.profession == "disoccupato";
        pieces.push_back({16, 5, 0,
                          Fill(unemployed ? SayId("call.age_unemployed") : SayId("call.age_work"),
                               {{"age", age}, {"profession", profession}})});
    } else {
        pieces.push_back(
            {16, 5, 0, Fill(SayId("call.age_worked"), {{"age", age}, {"profession", profession}})});
        pieces.push_back({17, 5, 0, SayId("call.retired")});
    }
    return pieces;
}

}  // namespace

// Hours 1 to 13 give the morning greeting; hour 0 and hours 14 to 23 give the evening one. So 13
// gives "Buongiorno," and 14 gives "Buonasera,".
RtString Greeting(int16_t hour) {
    return hour >= 1 && hour < 14 ? Say("Buongiorno,") : Say("Buonasera,");
}

TextPieces WitnessIntroduction(const Witness& witness, const RtString& greeting) {
    if (!Texts_Italian()) return TranslatedIntroduction(witness, greeting);
    TextPieces pieces;
    // Taken from the first name's last letter; a final "a" makes the retired line feminine.
    const RtString sex_letter = Str_Right(witness.firstName, 1);
    pieces.push_back({15, 5, 0,
                      greeting + " sono " + witness.firstName + " " + witness.surname + " di " +
                          witness.city + "."});
    // There is no space after "Ho" because the age text carries its own leading blank: an age of "
    // 45" gives "Ho 45 anni".
    RtString line = "Ho" + witness.age + " anni";
    if (Num_FromText(witness.age) < kRetirementAge) {
        line += witness.profession == "disoccupato"
                    ? RtString(",sono ")
                    : RtString(",la mia attivit") + kAGrave + " " + kEGrave + " ";
        // The Italian line cuts the profession to 22 characters; the translated introduction
        // leaves it uncut.
        line += Str_Left(witness.profession, kProfessionCut) + ".";
        pieces.push_back({16, 5, 0, line});
    } else {
        line += RtString(",la mia attivit") + kAGrave + " era " +
                Str_Left(witness.profession, kRetiredProfessionCut) + ".";
        pieces.push_back({16, 5, 0, line});
        pieces.push_back(
            {17, 5, 0,
             RtString("Adesso sono ") + (sex_letter == "a" ? "pensionata" : "pensionato") + "."});
    }
    return pieces;
}

// A clue kind of 0 means the witness has given no clue yet. Then the kind and the days since the
// sighting are drawn, and the days are stored at once. The kind itself is stored only by
// DrawReliability, so if that call is skipped the next call draws a new kind. Later calls repeat
// the stored kind with reliability 1.
ClueChoice ChooseClueKind(WitnessMemory& memory, int16_t witness, const RandomDraw& draw) {
    ClueChoice choice;
    const auto k = static_cast<size_t>(witness);
    if (memory.clueKind.at(k) == 0) {
        choice.kind = static_cast<int16_t>(draw(kClueKinds, 1));
        memory.daysAgo.at(k) = static_cast<int16_t>(draw(20, 1));
        choice.first = true;
    } else {
        choice.kind = memory.clueKind.at(k);
        choice.reliability = 1;
    }
    return choice;
}

void DrawReliability(ClueChoice& choice, WitnessMemory& memory, int16_t witness,
                     const RandomDraw& draw) {
    // Only a first conversation draws a reliability and stores its kind. A repeated one keeps the
    // reliability of 1 that ChooseClueKind set.
    if (!choice.first) return;
    choice.reliability = static_cast<int16_t>(draw(9, 1));
    memory.clueKind.at(static_cast<size_t>(witness)) = choice.kind;
}

namespace {

// ---- The clues in Italian, as the game prints them ----

void NameAndFirstDigit(const ClueSource& s, ClueLines& clue) {
    Sentence(clue.sentences, 18, 5, "Ho scoperto che il nome del colpevole");
    Sentence(clue.sentences, 19, 5, "inizia con la lettera ");
    Sentence(clue.sentences, 20, 5, "IL suo numero di telefono ");
    Sentence(clue.sentences, 21, 5, "dovrebbe iniziare col numero ");
    if (s.invented) {
        const int32_t a = s.draw(10, 1);
        const int32_t b = s.draw(9, 1);
        Fact(clue.facts, 19, 27, Str_Left(SuspectAt(s.suspects, a).firstName, 1) + ".");
        Fact(clue.facts, 21, 34, Str_Mid("1234567890", b, 1) + ".");
    } else {
        Fact(clue.facts, 19, 27, Str_Left(s.culprit.firstName, 1) + ".");
        Fact(clue.facts, 21, 34, Str_Left(s.culpritNumber, 1) + ".");
    }
}

// The witness's "certo" turns into "certa" when she is a woman.
void EyesAndAge(const ClueSource& s, ClueLines& clue) {
    // The Italian clues use fixed columns, one piece per screen row; a later piece on the same row
    // overwrites earlier text.
    Sentence(clue.sentences, 18, 5, "Sono certo che il colpevole ha gli occhi");
    // Column 14 is the final "o" of "certo" (S at 5, the space at 9, c at 10), so the "a" turns it
    // into "certa".
    if (s.sexLetter == "a") Sentence(clue.sentences, 18, 14, "a");
    Sentence(clue.sentences, 20, 5, RtString("La sua et") + kAGrave + " " + kEGrave);
    if (s.invented) {
        const int32_t a = s.draw(10, 1);
        const int32_t g = s.draw(60, 20);
        Fact(clue.facts, 19, 5, SuspectAt(s.suspects, a).eyes);
        // Num_ToText's leading blank gives the space between "è" and the age, just as the
        // culprit's age text does.
        Fact(clue.facts, 20, 17, Num_ToText(g) + " " + "anni.");
    } else {
        Fact(clue.facts, 19, 5, s.culprit.eyes);
        Fact(clue.facts, 20, 17, s.culprit.age + " anni.");
    }
}

void SurnameAndLastDigits(const ClueSource& s, ClueLines& clue) {
    Sentence(clue.sentences, 18, 5, "Ho scoperto che il cognome del colpevole");
    Sentence(clue.sentences, 19, 5, "inizia con la lettera");
    Sentence(clue.sentences, 20, 5, "Le cifre finali del suo numero di");
    Sentence(clue.sentences, 21, 5, "telefono sono");
    if (s.invented) {
        const int32_t a = s.draw(10, 1);
        const int32_t d = s.draw(10, 0);
        const int32_t e = s.draw(10, 0);
        Fact(clue.facts, 19, 27, Str_Left(SuspectAt(s.suspects, a).surname, 1));
        // Both numbers keep their leading blank, so " 3 e 7." at column 18 puts its first digit at
        // column 19. That is where the culprit's "3 e 7." starts.
        Fact(clue.facts, 21, 18, Num_ToText(d) + " " + "e" + Num_ToText(e) + ".");
    } else {
        Fact(clue.facts, 19, 27, Str_Left(s.culprit.surname, 1));
        Fact(clue.facts, 21, 19,
             Str_Mid(s.culpritNumber, 5, 1) + " e " + Str_Mid(s.culpritNumber, 6, 1) + ".");
    }
}

void CityAndHeight(const ClueSource& s, ClueLines& clue) {
    Sentence(clue.sentences, 18, 5, RtString("Il colpevole ") + kEGrave + " di");
    Sentence(clue.sentences, 19, 5, RtString("Secondo me ") + kEGrave + " alto");
    if (s.invented) {
        const int32_t a = s.draw(10, 1);
        const int32_t b = s.draw(10, 1);
        Fact(clue.facts, 18, 23, SuspectAt(s.suspects, a).city + ".");
        // The height text is what follows "1 metro e ": a height of "75" reads "1 metro e 75.".
        Fact(clue.facts, 19, 23, "1 metro e " + SuspectAt(s.suspects, b).height + ".");
    } else {
        Fact(clue.facts, 18, 23, s.culprit.city + ".");
        Fact(clue.facts, 19, 23, "1 metro e " + s.culprit.height + ".");
    }
}

void HairAndFirstDigits(const ClueSource& s, ClueLines& clue) {
    const Suspect* subject = &s.culprit;
    int32_t n = 0;
    if (s.invented) {
        subject = &s.AnySuspect();
        n = s.draw(898, 101);
    }
    const bool bald = subject->hair == "calvo";
    // The leading blank of the days count separates it from "colpevole".
    Sentence(clue.sentences, 18, 5,
             "Ho visto il colpevole" + Num_ToText(s.daysAgo) + " " + "giorni fa, egli");
    // With " 1" after "colpevole", which ends at column 25, the word "giorni" spans columns 29 to
    // 34. The "o" at 34 replaces its final "i", giving "giorno".
    if (s.daysAgo == 1) Sentence(clue.sentences, 18, 34, "o");
    // The bald wording is "è" at column 5 with the fact at 7. Otherwise "ha i capelli" fills
    // columns 5 to 16 and the fact starts at 18.
    Sentence(clue.sentences, 19, 5, bald ? RtString(kEGrave) : RtString("ha i capelli"));
    Sentence(clue.sentences, 20, 5, "Le prime tre cifre del suo numero di");
    Sentence(clue.sentences, 21, 5, "telefono sono");
    Fact(clue.facts, 19, bald ? 7 : 18, subject->hair + ".");
    if (s.invented) {
        // Num_ToText's blank supplies the space after "-", so both branches read "- 345 -" for the
        // same digits.
        Fact(clue.facts, 21, 19, "-" + Num_ToText(n) + " " + "-");
    } else {
        Fact(clue.facts, 21, 19, "- " + Str_Left(s.culpritNumber, 3) + " -");
    }
}

void InitialsAndDigitSum(const ClueSource& s, ClueLines& clue) {
    Sentence(clue.sentences, 18, 5, "Ho saputo che le iniziali del colpevole sono:");
    Sentence(clue.sentences, 20, 5, "La somma delle ultime tre cifre del suo");
    Sentence(clue.sentences, 21, 5, RtString("numero di telefono ") + kEAcute);
    if (s.invented) {
        const int32_t a = s.draw(10, 1);
        const int32_t sum = s.draw(15, 9);
        Fact(clue.facts, 19, 5, Initials(SuspectAt(s.suspects, a)));
        Fact(clue.facts, 21, 25, Num_ToText(sum) + ".");
    } else {
        Fact(clue.facts, 19, 5, Initials(s.culprit));
        Fact(clue.facts, 21, 25, Num_ToText(DigitSum(Str_Right(s.culpritNumber, 3))) + ".");
    }
}

// Who writes each kind of clue, in Italian as the game prints it and in another language (the
// facts written into whole sentences, from the same draws in the same order).
using ClueWriter = void (*)(const ClueSource&, ClueLines&);
struct ClueWriters {
    ClueWriter italian;
    ClueWriter translated;
};
// Indexed by kind minus 1, so the rows must stay in the order of the clue kinds 1 to 6.
constexpr ClueWriters kClueWriters[kClueKinds] = {
    {NameAndFirstDigit, TranslatedNameAndFirstDigit},
    {EyesAndAge, TranslatedEyesAndAge},
    {SurnameAndLastDigits, TranslatedSurnameAndLastDigits},
    {CityAndHeight, TranslatedCityAndHeight},
    {HairAndFirstDigits, TranslatedHairAndFirstDigits},
    {InitialsAndDigitSum, TranslatedInitialsAndDigitSum},
};

}  // namespace

// A kind outside 1 to kClueKinds writes nothing and returns no pieces. The culprit is still looked
// up by culprit_index.
TextPieces ClueText(int16_t kind, bool invented, const Suspects& suspects, int16_t culprit_index,
                    const RtString& culprit_number, int16_t days_ago, const RtString& sex_letter,
                    const RandomDraw& draw) {
    const Suspect& culprit = SuspectAt(suspects, culprit_index);
    const ClueSource source{
        invented, suspects, culprit, culprit_number, days_ago, sex_letter, draw,
    };
    ClueLines clue;
    if (kind >= 1 && kind <= kClueKinds) {
        const ClueWriters& writers = kClueWriters[static_cast<size_t>(kind - 1)];
        (Texts_Italian() ? writers.italian : writers.translated)(source, clue);
    }
    return clue.Joined();
}

RtString Farewell(const Witness& witness) {
    if (!Texts_Italian()) {
        return Fill(SayId("call.farewell"),
                    {{"first", witness.firstName}, {"surname", witness.surname}});
    }
    return "--- Distinti saluti da " + witness.firstName + " " + witness.surname + " ---";
}

TextPieces ConfessionOpening(const Suspect& culprit) {
    if (!Texts_Italian()) {
        return {
            {15, 5, kSentenceColour,
             Fill(SayId("confession.line1"), {{"first", culprit.firstName},
                                              {"surname", culprit.surname},
                                              {"city", culprit.city}})},
            {16, 5, 0, Say("Mi avete scoperto.....sono rovinato!!!..")},
            {17, 5, 0, SayId("confession.line3")},
        };
    }
    return {
        {15, 5, kSentenceColour,
         "Salve, sono " + culprit.firstName + " " + culprit.surname + " di " + culprit.city},
        {16, 5, 0, Say("Mi avete scoperto.....sono rovinato!!!..")},
        {17, 5, 0, RtString("Per me ") + kEGrave + " la fine!!!" + RtString(21, '.')},
    };
}

TextPieces ConfessionClosing() {
    if (!Texts_Italian()) {
        return {
            {20, 5, 0, Say("--- altro che Distinti Saluti ---")},
            {21, 5, 0, SayId("confession.line5")},
        };
    }
    return {
        {20, 5, 0, Say("--- altro che Distinti Saluti ---")},
        {21, 5, 0,
         "--- andate a fa....!!!?"
         "?!!!!?"
         "?!!? ---"},
    };
}

// Builds 20 pitches that climb by 100 to 700, fall back to 100 and climb again. The sequence is
// 100 … 700, 600 … 100, 200 … 700, and it ends on 600.
std::vector<int32_t> SirenPitches() {
    std::vector<int32_t> pitches;
    int32_t pitch = 0;
    int32_t step = 100;
    for (int tone = 0; tone < 20; ++tone) {
        pitch += step;
        // The turn is checked after the step is added, so 700 and 100 each appear once at every
        // turn.
        if (pitch == 700) step = -100;
        if (pitch == 100) step = 100;
        pitches.push_back(pitch);
    }
    return pitches;
}

// Women's pictures are the men's file names with a "d" added, except for bald: a woman listed as
// "calvo" gets the same picture as "brizzolati". A hair text not in the table gives a default
// HairPicture.
HairPicture PortraitHair(const RtString& hair, bool woman) {
    struct Row {
        const char* hair;
        HairPicture man;
        HairPicture woman;
    };
    static const Row kRows[] = {
        {"biondi", {"capbi.grh", 190}, {"capbid.grh", 190}},
        {"rossi", {"capro.grh", 190}, {"caprod.grh", 191}},
        {"castani", {"capcas.grh", 190}, {"capcasd.grh", 191}},
        {"neri", {"capner.grh", 190}, {"capnerd.grh", 191}},
        {"brizzolati", {"capbri.grh", 190}, {"capbrid.grh", 190}},
        {"bianchi", {"capbia.grh", 190}, {"capbiad.grh", 191}},
        {"leggermente brizzolati", {"legbri.grh", 190}, {"legbrid.grh", 190}},
        {"biondo scuro", {"bioscu.grh", 190}, {"bioscud.grh", 190}},
        {"castano chiaro", {"cachi.grh", 190}, {"cachid.grh", 190}},
        {"calvo", {"calvo.grh", 190}, {"capbrid.grh", 190}},
    };
    for (const Row& row : kRows) {
        if (hair == row.hair) return woman ? row.woman : row.man;
    }
    return {};
}

// A text not in the table gives 0, the same value as "neri". "castani" and "castano scuro" share
// one colour.
int16_t PortraitEyeColour(const RtString& eyes) {
    struct Row {
        const char* eyes;
        int16_t colour;
    };
    static const Row kRows[] = {
        {"azzurri", 3},       {"neri", 0},          {"verdi", 2},
        {"castani", 6},       {"grigi", 7},         {"castano chiaro", 14},
        {"blu", 1},           {"verde chiaro", 10}, {"azzurro chiaro", 11},
        {"castano scuro", 6},
    };
    for (const Row& row : kRows) {
        if (eyes == row.eyes) return row.colour;
    }
    return 0;
}
