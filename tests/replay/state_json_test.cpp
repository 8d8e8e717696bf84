// The `state` command's JSON: every part of a snapshot, in order, with its texts escaped.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "state_json.h"

#include <gtest/gtest.h>

namespace {

// An observation with no parts writes "{}". The game part writes its fields in order, turns code
// page 437 text into UTF-8 and escapes quotes and backslashes, and writes every witness and
// suspect in full, empty fields included.
TEST(StateJson, WritesTheGameThenTheScreensPart) {
    GameObservation state;
    EXPECT_EQ(State_Json(state), "{}");

    GameState& game = state.game.emplace();
    game.culpritIndex = 4;
    game.resultTime = "5 \x82";  // code page 437: e with an acute accent
    // The first element of the JSON's bankCities holds index 1, so the array is written from index
    // 1.
    game.bankCities[1] = "a\"b\\c";
    game.witnesses[10].age = " 62";
    game.suspects[1].height = "98";
    // The scores part comes after the game part and closes the object with typedName, typedCount
    // and newTime.
    state.scores = ScoresObservation{"PHO", 3, 512};
    const std::string json = State_Json(state);
    const std::string empty_witness =
        R"({"firstName": "", "surname": "", "city": "", "hair": "", "eyes": "", "age": "", )"
        R"("profession": ""})";
    const std::string start =
        R"({"culpritIndex": 4, "soundOff": 0, "playMinutes": 0, "resultTime": "5 é", )"
        R"("qualifyingTime": 0, "timedOut": 0, "bankCities": ["a\"b\\c", "", )";
    EXPECT_EQ(json.substr(0, start.size()), start);
    EXPECT_NE(json.find(R"(, "witnesses": [)" + empty_witness + ", "), std::string::npos);
    EXPECT_NE(json.find(R"("age": " 62", "profession": ""}], "suspects": [{"firstName": "")"),
              std::string::npos);
    EXPECT_NE(json.find(R"("age": "", "height": "98"}, {)"), std::string::npos);
    const std::string end =
        R"("height": ""}], "typedName": "PHO", "typedCount": 3, "newTime": 512})";
    EXPECT_EQ(json.substr(json.size() - end.size()), end);

    // A menu part alone writes just its three fields.
    GameObservation menu;
    menu.menu = MenuObservation{2, 36, 4};
    EXPECT_EQ(State_Json(menu), R"({"bankCityNumber": 2, "stolenSum": 36, "menuItem": 4})");

    // Every telephone field is written, unset ones included: ten-item arrays in full, an empty
    // freeNumber, a negative remaining as it is, and the flags as true or false.
    GameObservation telephone;
    TelephoneObservation& t = telephone.telephone.emplace();
    t.culpritNumber = "726031";
    t.targetSum = 19;
    t.lineNumbers[0] = "111196";
    t.lineSums = {19, 0, 0, 0, 0, 0, 0, 0, 0, 7};
    t.currentLine = 2;
    t.selectedLine = 1;
    t.notice = "11-11-96";
    t.clueKind[1] = 5;
    t.daysAgo[9] = 16;
    t.commsCount = 1;
    t.elapsed = 3;
    t.remaining = -1;
    t.linesFull = true;
    t.freeRoll = 8;
    t.digitValue = 6;
    t.digitCount = 2;
    t.dialledNumber = "50";
    t.callInProgress = true;
    EXPECT_EQ(State_Json(telephone),
              R"({"culpritNumber": "726031", "targetSum": 19, "lineNumbers": ["111196", "", "", )"
              R"("", "", "", "", "", "", ""], "lineSums": [19, 0, 0, 0, 0, 0, 0, 0, 0, 7], )"
              R"("currentLine": 2, "selectedLine": 1, "notice": "11-11-96", "freeNumber": "", )"
              R"("clueKind": [0, 5, 0, 0, 0, 0, 0, 0, 0, 0], "daysAgo": [0, 0, 0, 0, 0, 0, 0, )"
              R"(0, 0, 16], "commsCount": 1, "elapsed": 3, "remaining": -1, "linesFull": true, )"
              R"("freeRoll": 8, "digitValue": 6, "digitCount": 2, "dialledNumber": "50", )"
              R"("callInProgress": true})");
}

}  // namespace
