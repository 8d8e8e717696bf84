// The chosen language and the look-up of its texts.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "texts.h"

#include <cstring>

namespace {

// The language of the run: chosen once, before the runtime's threads start, and only read
// afterwards.
const CatalogueLanguage* g_language = &kCatalogueLanguages[0];

// Looks an entry up by its id alone, comparing the id with each entry's context in catalogue
// order; the first match wins, and nullptr comes back when none matches.
const CatalogueEntry* FindById(const CatalogueLanguage& language, const char* id) {
    for (size_t i = 0; i < language.count; ++i) {
        if (std::strcmp(language.entries[i].context, id) == 0) return &language.entries[i];
    }
    return nullptr;
}

}  // namespace

bool Texts_Choose(std::string_view code) {
    for (size_t i = 0; i < kCatalogueLanguageCount; ++i) {
        if (code == kCatalogueLanguages[i].code) {
            g_language = &kCatalogueLanguages[i];
            return true;
        }
    }
    return false;
}

// Italian is recognised by a catalogue without entries, not by its code, so any language whose
// entries pointer is null counts as Italian.
bool Texts_Italian() {
    return g_language->entries == nullptr;
}

std::string Texts_Codes() {
    std::string codes;
    for (size_t i = 0; i < kCatalogueLanguageCount; ++i) {
        // The separator goes only between codes, so the result has no leading or trailing "|".
        if (i > 0) codes += "|";
        codes += kCatalogueLanguages[i].code;
    }
    return codes;
}

// A linear scan where context and Italian text must both match exactly; the first match wins.
const CatalogueEntry* Texts_Find(const CatalogueLanguage& language, std::string_view context,
                                 std::string_view italian) {
    for (size_t i = 0; i < language.count; ++i) {
        const CatalogueEntry& e = language.entries[i];
        if (context == e.context && italian == e.original) return &e;
    }
    return nullptr;
}

RtString Say(const char* italian) {
    if (Texts_Italian()) return italian;
    // Plain texts have an empty context, so Say matches only entries without an id.
    const CatalogueEntry* entry = Texts_Find(*g_language, "", italian);
    // The build refuses a catalogue without an entry for a text the game says.
    return entry != nullptr ? entry->text : italian;
}

RtString SayId(const char* id) {
    // A non-Italian language that lacks the id falls through to the Italian model below rather
    // than to the bare id.
    if (!Texts_Italian()) {
        if (const CatalogueEntry* entry = FindById(*g_language, id)) return entry->text;
    }
    // Every catalogue carries the Italian model of its ids.
    for (size_t i = 1; i < kCatalogueLanguageCount; ++i) {
        if (const CatalogueEntry* entry = FindById(kCatalogueLanguages[i], id)) {
            return entry->original;
        }
    }
    return id;
}

RtString SayValue(const char* context, const RtString& italian) {
    if (Texts_Italian()) return italian;
    const CatalogueEntry* entry =
        Texts_Find(*g_language, context, std::string_view(italian.data(), italian.size()));
    return entry != nullptr ? entry->text : italian;
}

// Scans once from left to right; at each '{' every placeholder is tried in list order. Values are
// not rescanned, so braces inside a value are copied as they are. Unknown names and a lone '{' are
// copied one character at a time. Example: "{a}b" with a = "X": at i = 0 the length is 1, 4 > 2,
// the name matches and text[2] is '}', so out becomes "X" and i becomes 3; then 'b' is copied,
// giving "Xb".
RtString Fill(const RtString& text, std::initializer_list<Placeholder> values) {
    RtString out;
    for (size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '{') {
            for (const Placeholder& p : values) {
                const size_t length = std::strlen(p.name);
                // The size test comes first, so text[i + length + 1] is a valid index before it is
                // read.
                if (text.size() > i + length + 1 && text.compare(i + 1, length, p.name) == 0 &&
                    text[i + length + 1] == '}') {
                    out += p.value;
                    i += length + 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}
