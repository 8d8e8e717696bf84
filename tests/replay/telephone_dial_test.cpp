// The keys the replay driver types for `dial`.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "telephone_dial.h"

#include <gtest/gtest.h>

namespace {

// The telephone screen with line 1 used and no attempt going on.
GameObservation Telephone() {
    GameObservation state;
    state.game.emplace().culpritIndex = 3;
    TelephoneObservation& t = state.telephone.emplace();
    t.culpritNumber = "726031";
    t.targetSum = 19;
    t.lineNumbers[0] = "111196";
    t.lineSums[0] = 19;
    return state;
}

int Sum(const std::string& n) {
    int s = 0;
    for (char c : n) s += c - '0';
    return s;
}

TEST(TelephoneDial, ReadyOnceTheCulpritsNumberIsDrawn) {
    const GameObservation state = Telephone();
    EXPECT_TRUE(Dial_Ready(*state.telephone));
    GameObservation elsewhere = state;
    elsewhere.telephone.reset();
    std::vector<std::string> keys;
    std::string number;
    EXPECT_EQ(Dial_KeysFromState(elsewhere, "culprit", keys, number),
              "dial works only on the telephone screen");

    // Before the screen's first pass the culprit's number is not drawn: not ready yet.
    TelephoneObservation drawing = *state.telephone;
    drawing.culpritNumber.clear();
    EXPECT_FALSE(Dial_Ready(drawing));
}

TEST(TelephoneDial, WaitsWhileACallGoesOn) {
    // A call through a notice has no digits, so the count alone does not tell.
    GameObservation talking = Telephone();
    talking.telephone->callInProgress = true;
    EXPECT_FALSE(Dial_Ready(*talking.telephone));
    std::vector<std::string> keys;
    std::string number;
    EXPECT_NE(Dial_KeysFromState(talking, "culprit", keys, number), "");
}

TEST(TelephoneDial, ChoosesNumbers) {
    const TelephoneObservation state = *Telephone().telephone;
    std::string number;
    EXPECT_EQ(Dial_ChooseNumber(state, "culprit", number), "");
    EXPECT_EQ(number, "726031");
    EXPECT_EQ(Dial_ChooseNumber(state, "existing", number), "");
    EXPECT_EQ(Sum(number), 19);
    EXPECT_NE(number, "111196");  // stored on line 1: not offered again
    EXPECT_EQ(number.find('0'), std::string::npos);
    EXPECT_EQ(Dial_ChooseNumber(state, "nonexistent", number), "");
    EXPECT_NE(Sum(number), 19);
    EXPECT_EQ(Dial_ChooseNumber(state, "523456", number), "");
    EXPECT_EQ(number, "523456");
    EXPECT_NE(Dial_ChooseNumber(state, "12345", number), "");
    EXPECT_NE(Dial_ChooseNumber(state, "012345", number), "");
}

TEST(TelephoneDial, KeysForEachDigit) {
    const std::vector<std::string> keys = Dial_Keys("201", 1);
    const std::vector<std::string> expected = {"left",  "right", "right", "enter",
                                               "enter", "right", "enter"};
    EXPECT_EQ(keys, expected);
    std::vector<std::string> all;
    std::string number;
    EXPECT_EQ(Dial_KeysFromState(Telephone(), "culprit", all, number), "");
    EXPECT_EQ(all.size(), 19u + 6u);
    GameObservation busy = Telephone();
    busy.telephone->digitCount = 2;
    EXPECT_NE(Dial_KeysFromState(busy, "culprit", all, number), "");
}

}  // namespace
