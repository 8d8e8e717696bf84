// The game's texts in the player's language: Italian as the game writes it, or the texts of a
// catalogue of po/ compiled into the game (code page 437).
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "rt_string.h"

// One text of a catalogue: its id (or empty), the Italian text or model it stands for, and the
// text in the catalogue's language.
struct CatalogueEntry {
    const char* context;
    const char* original;
    const char* text;
};
struct CatalogueLanguage {
    const char* code;  // "it" has no entries: the game's own texts
    const CatalogueEntry* entries;
    size_t count;
};
// Every language, Italian first; made from po/*.po at build time.
extern const CatalogueLanguage kCatalogueLanguages[];
extern const size_t kCatalogueLanguageCount;

// Chooses the language of the texts by its code; false (and nothing changed) for an unknown
// code. Called before the runtime starts: the choice stays for the whole run.
bool Texts_Choose(std::string_view code);
bool Texts_Italian();
// The codes of every language, joined by "|" ("it|en"), for usages.
std::string Texts_Codes();

// The text the Italian game shows as `italian`, in the chosen language.
RtString Say(const char* italian);
// A text that only other languages have (their whole sentences where Italian changes letters
// in place), by its id; the Italian model of it in the Italian edition.
RtString SayId(const char* id);
// A value of the name list (a hair or eye colour, a profession) in the chosen language, as
// `context` lists it; unchanged when the catalogue has none.
RtString SayValue(const char* context, const RtString& italian);
// The entry of `context` and `italian` in a language, or nullptr.
const CatalogueEntry* Texts_Find(const CatalogueLanguage& language, std::string_view context,
                                 std::string_view italian);

// A template with every {name} replaced by its value.
struct Placeholder {
    const char* name;  // without the braces
    RtString value;
};
RtString Fill(const RtString& text, std::initializer_list<Placeholder> values);
