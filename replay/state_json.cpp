// The one writer of the game's snapshot as JSON.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "state_json.h"

#include <array>
#include <cstdio>

#include "cp437.h"

namespace {

// A JSON string literal of a code page 437 text.
std::string Text(const RtString& text) {
    std::string out = "\"";
    for (char c : Cp437_ToUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Plain decimal through std::to_string, so a negative value keeps its minus sign: -3 is written
// -3.
std::string Number(int value) {
    return std::to_string(value);
}
std::string Flag(bool value) {
    return value ? "true" : "false";
}

// An object's members, each after a comma but the first.
class Members {
  public:
    void add(const char* name, const std::string& value) {
        // The text holds only "{" until the first member, so a size above one means a member comes
        // before. After add("a", "1") the text is {"a": 1, and the next add puts ", " first.
        if (text_.size() > 1) text_ += ", ";
        text_ += '"';
        text_ += name;
        text_ += "\": ";
        // The value goes in unchanged, so callers pass text that is already JSON: a quoted string,
        // a number, a flag, a list or an object.
        text_ += value;
    }
    // Leaves the members as they are; with no member added the result is {}.
    std::string close() const { return text_ + "}"; }

  private:
    std::string text_ = "{";
};

template <class Item, class Write>
std::string List(const Item* begin, const Item* end, Write write) {
    std::string list = "[";
    for (const Item* item = begin; item != end; ++item) {
        // A comma goes before every item but the one at begin, and an empty range gives [].
        if (item != begin) list += ", ";
        list += write(*item);
    }
    return list + "]";
}
// A list of every place of an array from `first` on (the game's arrays leave place 0 unused).
template <class Item, size_t Size, class Write>
std::string List(const std::array<Item, Size>& items, size_t first, Write write) {
    // first must not exceed Size; with first equal to Size the list is [].
    return List(items.data() + first, items.data() + Size, write);
}

void AddGame(Members& json, const GameState& s) {
    // The order of these add calls is the order of the keys in the output.
    json.add("culpritIndex", Number(s.culpritIndex));
    json.add("soundOff", Number(s.soundOff));
    json.add("playMinutes", Number(s.playMinutes));
    json.add("resultTime", Text(s.resultTime));
    json.add("qualifyingTime", Number(s.qualifyingTime));
    json.add("timedOut", Number(s.timedOut));
    json.add("bankCities", List(s.bankCities, 1, Text));
    json.add("witnesses", List(s.witnesses, 1, [](const Witness& w) {
                 Members r;
                 r.add("firstName", Text(w.firstName));
                 r.add("surname", Text(w.surname));
                 r.add("city", Text(w.city));
                 r.add("hair", Text(w.hair));
                 r.add("eyes", Text(w.eyes));
                 r.add("age", Text(w.age));
                 r.add("profession", Text(w.profession));
                 return r.close();
             }));
    json.add("suspects", List(s.suspects, 1, [](const Suspect& p) {
                 Members r;
                 r.add("firstName", Text(p.firstName));
                 r.add("surname", Text(p.surname));
                 r.add("city", Text(p.city));
                 r.add("hair", Text(p.hair));
                 r.add("eyes", Text(p.eyes));
                 r.add("age", Text(p.age));
                 r.add("height", Text(p.height));
                 return r.close();
             }));
}

void AddMenu(Members& json, const MenuObservation& m) {
    json.add("bankCityNumber", Number(m.bankCityNumber));
    json.add("stolenSum", Number(m.stolenSum));
    json.add("menuItem", Number(m.menuItem));
}

void AddTelephone(Members& json, const TelephoneObservation& t) {
    json.add("culpritNumber", Text(t.culpritNumber));
    json.add("targetSum", Number(t.targetSum));
    json.add("lineNumbers", List(t.lineNumbers, 0, Text));
    json.add("lineSums", List(t.lineSums, 0, Number));
    json.add("currentLine", Number(t.currentLine));
    json.add("selectedLine", Number(t.selectedLine));
    json.add("notice", Text(t.notice));
    json.add("freeNumber", Text(t.freeNumber));
    json.add("clueKind", List(t.clueKind, 0, Number));
    json.add("daysAgo", List(t.daysAgo, 0, Number));
    json.add("commsCount", Number(t.commsCount));
    json.add("elapsed", Number(t.elapsed));
    json.add("remaining", Number(t.remaining));
    json.add("linesFull", Flag(t.linesFull));
    json.add("freeRoll", Number(t.freeRoll));
    json.add("digitValue", Number(t.digitValue));
    json.add("digitCount", Number(t.digitCount));
    json.add("dialledNumber", Text(t.dialledNumber));
    json.add("callInProgress", Flag(t.callInProgress));
}

void AddScores(Members& json, const ScoresObservation& s) {
    json.add("typedName", Text(s.typedName));
    json.add("typedCount", Number(s.typedCount));
    json.add("newTime", Number(s.newTime));
}

}  // namespace

// Each part is written only when the observation holds it, all into one flat object. No key name
// of the four parts recurs in another, so no key appears twice, and an observation with no part
// gives {}.
std::string State_Json(const GameObservation& observation) {
    Members json;
    if (observation.game) AddGame(json, *observation.game);
    if (observation.menu) AddMenu(json, *observation.menu);
    if (observation.telephone) AddTelephone(json, *observation.telephone);
    if (observation.scores) AddScores(json, *observation.scores);
    return json.close();
}
