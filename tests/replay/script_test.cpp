// Replay scripts and key names.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "script.h"

#include <gtest/gtest.h>

#include "key_names.h"
#include "replay_driver.h"

namespace {

TEST(ReplayScript, LinesCommentsAndTheRestOfALine) {
    const auto lines =
        Script_Lines("# a comment\n\nkey Enter 3\r\nexpect 2 5 Premi un Tasto...\n  type ab c\n");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].command, "key");
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"Enter", "3"}));
    EXPECT_EQ(lines[1].rest, "2 5 Premi un Tasto...");
    EXPECT_EQ(lines[2].command, "type");
    EXPECT_EQ(lines[2].rest, "ab c");
    // Seconds since midnight: 14:59:07 gives 50400 + 3540 + 7 = 53947; an hour of 24 and a form
    // without seconds both give -1.
    EXPECT_EQ(Replay_ParseClock("14:59:07"), 14 * 3600 + 59 * 60 + 7);
    EXPECT_EQ(Replay_ParseClock("24:00:00"), -1);
    EXPECT_EQ(Replay_ParseClock("10:00"), -1);
}

// Builds the command the parser should produce; the EXPECT flags a key name Keys_Press does not
// know.
KeyCommand Key(const std::string& name, uint32_t count) {
    KeyCommand key;
    key.count = count;
    EXPECT_TRUE(Keys_Press(name, key.press));
    return key;
}

TEST(ReplayScript, EveryCommandGivesTheDriverItsValues) {
    const struct {
        const char* line;
        ScriptCommand command;
    } rows[] = {
        {"key Enter 3", Key("Enter", 3)},
        {"key Alt+F4", Key("Alt+F4", 1)},
        {"type ab c", TypeCommand{"ab c"}},
        {"wait 86400000", WaitCommand{86'400'000}},
        {"idle", IdleCommand{60000}},
        {"idle 0", IdleCommand{0}},
        {"until Premi un Tasto...", UntilCommand{"Premi un Tasto...", 120000}},
        {"until  Tempo scaduto  2500 ", UntilCommand{"Tempo scaduto", 2500}},
        {"expect 2 05 Premi  un", ExpectCommand{2, 5, "Premi  un"}},
        {"expect-colour 255 1 14", ExpectColourCommand{255, 1, 14}},
        {"clock 14:59:07", ClockCommand{14 * 3600 + 59 * 60 + 7}},
        {"answer yes", AnswerCommand{true}},
        {"answer no", AnswerCommand{false}},
        {"close", CloseCommand{}},
        {"exit 255", ExitCommand{255}},
        {"screen a.txt", ScreenCommand{"a.txt"}},
        {"shot b.png", ShotCommand{"b.png"}},
        {"state c.json", StateCommand{"c.json"}},
        {"sounds d.log", SoundsCommand{"d.log"}},
        {"seed 16777215", SeedCommand{16777215}},
        {"note  soak 3 ", NoteCommand{"soak 3"}},
        {"dial culprit", DialCommand{"culprit"}},
    };
    // Commands are compared as whole variants, so the kind and every value must match.
    for (const auto& row : rows) {
        const ParsedScript script = Script_Parse(std::string("# first\n") + row.line + "\n");
        EXPECT_EQ(script.problem, "") << row.line;
        ASSERT_EQ(script.steps.size(), 1u) << row.line;
        EXPECT_EQ(script.steps[0].line, 2) << row.line;
        EXPECT_TRUE(script.steps[0].command == row.command) << row.line;
    }
    // A script with a bad line runs nothing, and names the first bad line.
    const ParsedScript bad = Script_Parse("wait 1\nexpect-colour 1 2 256\nfly\n");
    EXPECT_TRUE(bad.steps.empty());
    EXPECT_EQ(bad.problem_line, 2);
    EXPECT_EQ(bad.problem, "expect-colour ROW COL N (ROW and COL 1 to 255, N 0 to 255)");
    // A failed Script_ParseLine must leave its output command as it was, which is checked below.
    ScriptCommand untouched = CloseCommand{};
    EXPECT_EQ(Script_ParseLine(Script_Lines("fly away")[0], untouched), "unknown command fly");
    EXPECT_EQ(Script_ParseLine(Script_Lines("seed 16777216")[0], untouched),
              "seed N (0 to 16777215)");
    EXPECT_TRUE(std::holds_alternative<CloseCommand>(untouched));
}

// Keys_Press replaces `events` on each call, as the sizes 2 then 4 show: a key gives a press and a
// release, and a modifier is pressed before it and released after it.
TEST(ReplayScript, KeyNamesBecomeTheEventsOfAKeyboard) {
    using Kind = plat::WindowEvent::Kind;
    std::vector<plat::WindowEvent> events;
    ASSERT_TRUE(Keys_Press("Enter", events));
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::KeyDown);
    EXPECT_EQ(events[0].sym, plat::Key::Return);
    EXPECT_EQ(events[0].unicode, 13);
    EXPECT_EQ(events[1].kind, Kind::KeyUp);

    ASSERT_TRUE(Keys_Press("Alt+Enter", events));
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].sym, plat::Key::LeftAlt);
    EXPECT_EQ(events[1].sym, plat::Key::Return);
    EXPECT_NE(events[1].mod & plat::KeyMod::LeftAlt, plat::KeyMod::None);
    EXPECT_EQ(events[3].sym, plat::Key::LeftAlt);
    EXPECT_EQ(events[3].kind, Kind::KeyUp);

    ASSERT_TRUE(Keys_Press("Ctrl+C", events));
    EXPECT_EQ(events[2].sym, plat::CharKey('c'));
    // With Ctrl, the letter's event carries the control code 3 instead of the letter.
    EXPECT_EQ(events[2].unicode, 3);

    ASSERT_TRUE(Keys_Press("Shift+Tab", events));
    EXPECT_EQ(events[0].sym, plat::Key::LeftShift);
    EXPECT_EQ(events[1].sym, plat::Key::Tab);

    ASSERT_TRUE(Keys_Press("F4", events));
    EXPECT_EQ(events[0].sym, plat::Key::F4);
    EXPECT_EQ(events[0].unicode, 0);

    ASSERT_TRUE(Keys_Press("M", events));  // a capital letter is typed with Shift
    EXPECT_EQ(events[0].sym, plat::Key::LeftShift);
    EXPECT_EQ(events[1].sym, plat::CharKey('m'));
    EXPECT_EQ(events[1].unicode, 'M');

    // A space is a single Space key, while '!' carries its character on the second event.
    EXPECT_EQ(Keys_TypeChar(' ')[0].sym, plat::Key::Space);
    EXPECT_EQ(Keys_TypeChar('!')[1].unicode, '!');
    // An unknown modifier or key name is rejected.
    EXPECT_FALSE(Keys_Press("Hyper+X", events));
    EXPECT_FALSE(Keys_Press("F13", events));
}

}  // namespace
