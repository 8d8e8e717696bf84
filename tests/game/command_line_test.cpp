// The game's command line: --help and --version are answered, the display options read, a
// wrong scale refused, every other argument ignored.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The program name is put in front as argv[0], so the parser sees the same layout main receives.
CommandLine Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "Brunolt");
    return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, HelpAndVersionAreAnsweredAndOtherArgumentsIgnored) {
    EXPECT_EQ(Parse({}).action, CommandLineAction::Play);
    // Options are matched whole and exactly: near misses such as --helpme, -h or --Version are
    // ignored and the game plays.
    EXPECT_EQ(Parse({"a", "b", "-x", "--helpme", "-h", "--Version", "--scales", "-s"}).action,
              CommandLineAction::Play);
    EXPECT_EQ(Parse({"--help"}).action, CommandLineAction::ShowHelp);
    // Of --version and --help the first one given is answered, and a help request is answered even
    // when a wrong scale comes before it.
    EXPECT_EQ(Parse({"a", "--version", "--help"}).action, CommandLineAction::ShowVersion);
    EXPECT_EQ(Parse({"--scale", "0", "--help"}).action, CommandLineAction::ShowHelp);
    // PROJECT_VERSION is a string literal joined to the text around it.
    EXPECT_EQ(CommandLineVersion(), "Brunolt " PROJECT_VERSION "\n");
    const std::string help = CommandLineHelp();
    // rfind with position 0 can only match at the start, so comparing its result with 0 tests that
    // the help begins with the usage line.
    EXPECT_EQ(help.rfind("Usage: brunolt [--scale N] [--fullscreen] [--lang it|en] [--help] "
                         "[--version]\n",
                         0),
              0u);
    EXPECT_EQ(help.rfind(CommandLineUsage(), 0), 0u);
    EXPECT_NE(help.find("--scale N"), std::string::npos);
    EXPECT_NE(help.find("--fullscreen"), std::string::npos);
    // The help names where the player's table is kept.
    EXPECT_NE(help.find("~/.local/share/brunolt/tempo.max"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
}

TEST(CommandLine, DisplayOptionsAreReadAndAWrongScaleRefused) {
    // Without options the window is at scale 1 and not full screen.
    const CommandLine plain = Parse({"x"});
    EXPECT_EQ(plain.display.window_scale, 1);
    EXPECT_FALSE(plain.display.desktop_full_screen);

    const CommandLine both = Parse({"--scale", "3", "--fullscreen"});
    EXPECT_EQ(both.action, CommandLineAction::Play);
    EXPECT_EQ(both.display.window_scale, 3);
    EXPECT_TRUE(both.display.desktop_full_screen);
    EXPECT_EQ(Parse({"--scale=8"}).display.window_scale, 8);
    // A leading zero is accepted as long as the value is still 1 to 8.
    EXPECT_EQ(Parse({"--scale", "04"}).display.window_scale, 4);
    // When --scale appears more than once, the last one wins.
    EXPECT_EQ(Parse({"--scale=2", "--scale", "1"}).display.window_scale, 1);  // the last counts

    // Each case is refused: a missing value, values out of range, signs, trailing text, overflow,
    // empty values, fractions, an option taken as the value, and a bad scale after a good one.
    for (const std::vector<const char*>& wrong : {std::vector<const char*>{"--scale"},
                                                  {"--scale", "0"},
                                                  {"--scale", "9"},
                                                  {"--scale", "-2"},
                                                  {"--scale", "+2"},
                                                  {"--scale", "2x"},
                                                  {"--scale", "99999999999"},
                                                  {"--scale", ""},
                                                  {"--scale="},
                                                  {"--scale=1.5"},
                                                  {"--scale", "--fullscreen"},
                                                  {"--scale=3", "--scale=100"}}) {
        const CommandLine line = Parse(wrong);
        // The size and last argument of the case identify it when the check fails.
        EXPECT_EQ(line.action, CommandLineAction::Refuse) << wrong.size() << " " << wrong.back();
        EXPECT_EQ(line.error, "brunolt: --scale takes a whole number from 1 to 8\n");
    }
}

TEST(CommandLine, TheLanguageIsItalianUnlessAKnownOneIsChosen) {
    EXPECT_EQ(Parse({}).language, "it");
    EXPECT_EQ(Parse({"--lang", "en"}).language, "en");
    EXPECT_EQ(Parse({"--lang=en", "--scale", "2"}).language, "en");
    EXPECT_EQ(Parse({"--lang=en", "--lang", "it"}).language, "it");  // the last counts
    EXPECT_NE(CommandLineHelp().find("--lang CODE"), std::string::npos);
    // Only it and en in lower case are accepted; EN, a missing value or an option taken as the
    // value is refused.
    for (const std::vector<const char*>& wrong : {std::vector<const char*>{"--lang"},
                                                  {"--lang", "de"},
                                                  {"--lang", "EN"},
                                                  {"--lang="},
                                                  {"--lang", "--fullscreen"}}) {
        const CommandLine line = Parse(wrong);
        EXPECT_EQ(line.action, CommandLineAction::Refuse) << wrong.back();
        EXPECT_EQ(line.error, "brunolt: --lang takes one of it|en\n");
    }
    // The first wrong option names itself.
    EXPECT_EQ(Parse({"--scale", "0", "--lang", "xx"}).error,
              "brunolt: --scale takes a whole number from 1 to 8\n");
}

}  // namespace
