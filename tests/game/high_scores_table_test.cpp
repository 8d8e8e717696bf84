// The high-score table: ranking, the rewritten tempo.max, display forms, name entry, faults.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "high_scores_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "errors.h"
#include "files.h"
#include "files_test_support.h"
#include "platform.h"

namespace {

using filetest::ReadWhole;
using filetest::WriteWhole;
using Strings = std::vector<std::string>;

// Answers every error box with "continue" and remembers the captions.
class ContinuingBox final : public plat::MessageBox {
  public:
    // Each error box is answered with Yes, so the code under test goes on after the error. Only
    // the caption is kept; the message text and the buttons are ignored. Tests count the boxes by
    // comparing this list.
    plat::BoxAnswer show(const std::string& caption, const std::string&,
                         plat::BoxButtons) override {
        captions.push_back(caption);
        return plat::BoxAnswer::Yes;
    }
    // Captions in the order the boxes were shown. Tests that check several stages clear it between
    // them, so each stage's expectation covers only its own boxes.
    Strings captions;
};

// One record as tempo.max holds it: the name and the time each in double quotes, a comma between
// them, and CR LF at the end. For example, Record("A", "0300") is 12 bytes: "A" takes 3, the comma
// 1, "0300" takes 6 and CR LF 2.
std::string Record(const std::string& name, const std::string& time) {
    return "\"" + name + "\",\"" + time + "\"\r\n";
}

// Runs each test inside its own scratch directory, where tempo.max is looked up.
class HighScoresTest : public ::testing::Test {
  protected:
    // The working directory is saved before the chdir so that TearDown can go back to it. Error
    // boxes are then routed to `box`, and the pending error and checkRequest are cleared before
    // the test runs.
    void SetUp() override {
        char cwd[PATH_MAX] = {};
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        oldDirectory_ = cwd;
        // tempo.max is opened relative to the working directory, so this chdir gives each test its
        // own table file.
        ASSERT_EQ(::chdir(dir.path().c_str()), 0);
        plat::Platform platform;
        platform.message_box = &box;
        plat::Plat_Install(platform);
        Err_Reset();
        Rt_Words().checkRequest.store(0);
        // The player's own copy of the table, when one is made, goes inside the scratch folder.
        for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
            // A variable that is not set is saved as "", and TearDown unsets every variable saved
            // as "".
            const char* value = std::getenv(name);
            savedEnvironment_.emplace_back(name, value != nullptr ? value : "");
        }
        ::setenv("HOME", (dir / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    }
    // Errors are reset both before and after File_CloseAll. The first reset clears errors left by
    // the test, and the second clears any that the close itself leaves pending.
    void TearDown() override {
        Err_Reset();
        File_CloseAll();
        Err_Reset();
        // An empty Platform replaces the one pointing at `box`, a fixture member, so nothing
        // refers to the box once the fixture is gone.
        plat::Plat_Install(plat::Platform{});
        EXPECT_EQ(::chdir(oldDirectory_.c_str()), 0);
        for (const auto& [name, value] : savedEnvironment_) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }

    // Records are written in the given order and count, with no sorting. This lets tests build
    // unsorted, short or malformed files.
    void WriteTable(const std::vector<std::pair<std::string, std::string>>& records) {
        std::string bytes;
        for (const auto& [name, time] : records) bytes += Record(name, time);
        WriteWhole(dir / "tempo.max", bytes);
    }

    // Reads the whole file back so tests can compare it byte for byte against Record strings.
    std::string Table() { return ReadWhole(dir / "tempo.max"); }

    // The scratch directory also holds the home and data folders that SetUp points HOME and
    // XDG_DATA_HOME into.
    filetest::ScratchDirectory dir;
    ContinuingBox box;

  private:
    std::string oldDirectory_;
    std::vector<std::pair<std::string, std::string>> savedEnvironment_;
};

// The times rise from 0300 to 1100 in ascending order, so the file is already sorted. Five records
// of 12 bytes make 60 bytes.
const std::string kFiveRecords = Record("A", "0300") + Record("B", "0500") + Record("C", "0700") +
                                 Record("D", "0900") + Record("E", "1100");

// ---- Ranking and rewriting ------------------------------------------------------------------

TEST_F(HighScoresTest, NewTimeEqualToAnOldOneRanksBelowIt) {
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    // Places are indexed from 1, so names[1] is first place. The table also reaches a place 6,
    // which holds the entry that drops out.
    EXPECT_EQ(table.names[1], "A");
    EXPECT_EQ(table.times[5], "1100");
    // NEW's time of 500 equals BRUNO's, and the new entry is ranked after the old one. The order
    // becomes A, B, NEW, C, D, which pushes E to place 6.
    MergeNewEntry(table, "NEW", NewTimeFromResult("500"));
    EXPECT_EQ(table.names[6], "E");  // the entry that drops out
    RewriteHighScores(table);
    EXPECT_EQ(Table(), Record("A", "0300") + Record("B", "0500") + Record("NEW", "0500") +
                           Record("C", "0700") + Record("D", "0900"));
    EXPECT_TRUE(box.captions.empty());
    // The folder holds nothing else afterwards, so the rewrite leaves no extra file beside the
    // table.
    EXPECT_EQ(dir.Entries(), Strings{"tempo.max"});
}

TEST_F(HighScoresTest, BestNewTimeTakesFirstPlaceAndWorstIsDropped) {
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "FAST", NewTimeFromResult("259"));
    RewriteHighScores(table);
    EXPECT_EQ(Table(), Record("FAST", "0259") + Record("A", "0300") + Record("B", "0500") +
                           Record("C", "0700") + Record("D", "0900"));
    // A time worse than all five goes to place 6 and is not written.
    ReadHighScores(table);
    MergeNewEntry(table, "SLOW", NewTimeFromResult("1200"));
    // 1200 is worse than all five times, so SLOW sits in place 6. RewriteHighScores writes only
    // places 1 to 5.
    EXPECT_EQ(table.names[6], "SLOW");
    // The time in memory keeps the leading blank that Int16NumberText gives a positive number, as
    // " 42" shows further down.
    EXPECT_EQ(table.times[6], " 1200");
}

TEST_F(HighScoresTest, SortMakesFivePassesOverAnUnsortedFile) {
    // The file is fully reversed, so the sort must carry A from place 5 up to place 2 and the new
    // entry from place 6 up to place 1.
    WriteTable({{"E", "1100"}, {"D", "0900"}, {"C", "0700"}, {"B", "0500"}, {"A", "0300"}});
    HighScoreTable table;
    ReadHighScores(table);
    // MergeNewEntry is given the number directly here rather than through NewTimeFromResult.
    MergeNewEntry(table, "N", 100);
    EXPECT_EQ((Strings{table.names.begin() + 1, table.names.end()}),
              (Strings{"N", "A", "B", "C", "D", "E"}));
}

TEST_F(HighScoresTest, ThreeDigitTimeIsListedFromColumn23AndWrittenBackWithFourDigits) {
    // The minutes are the digits before the last two, and the seconds are the last two. Three
    // digits start at column 23 and four at column 22, so the comma lands at column 24 either way:
    // "7,34" from 23 and "07,34" from 22.
    const ListedTime listed = ListTime("734");
    EXPECT_EQ(listed.minutes, "7");
    EXPECT_EQ(listed.seconds, "34");
    EXPECT_EQ(listed.column, 23);
    EXPECT_EQ(listed.minutes + "," + listed.seconds, "7,34");
    const ListedTime four = ListTime("0734");
    EXPECT_EQ(four.minutes + "," + four.seconds, "07,34");
    EXPECT_EQ(four.column, 22);

    WriteTable({{"ANNA", "734"}, {"B", "0800"}, {"C", "0900"}, {"D", "1000"}, {"E", "1100"}});
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "LAST", 1200);
    RewriteHighScores(table);
    // After the rewrite, the table in memory also holds the padded four-digit form, not only the
    // file.
    EXPECT_EQ(table.times[1], "0734");
    EXPECT_EQ(RewrittenTimeText(table.times[1]), "07,34");
    EXPECT_EQ(Table().substr(0, 15), "\"ANNA\",\"0734\"\r\n");
}

TEST_F(HighScoresTest, FortyTwoSecondsAreWritten0042AndShown0042) {
    // The full path of a new time: "042" parses to 42, Int16NumberText gives " 42", FourDigitTime
    // drops the blank and pads the left with zeros to "0042", and RewrittenTimeText puts the comma
    // after the second digit.
    EXPECT_EQ(NewTimeFromResult("042"), 42);
    EXPECT_EQ(Int16NumberText(42), " 42");
    EXPECT_EQ(FourDigitTime(" 42"), "0042");
    EXPECT_EQ(RewrittenTimeText("0042"), "00,42");
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "QUICK", NewTimeFromResult("042"));
    RewriteHighScores(table);
    // The first 16 bytes are exactly Record("QUICK", "0042"): 5 name bytes, 4 quotes, 1 comma, 4
    // digits and CR LF.
    EXPECT_EQ(Table().substr(0, 16), Record("QUICK", "0042"));
    EXPECT_EQ(RewrittenTimeText(table.times[1]), "00,42");
}

TEST_F(HighScoresTest, EmptyNameIsWrittenAsTwoDoubleQuotes) {
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "", 200);
    RewriteHighScores(table);
    // An empty name still gets both of its quotes, so the first record is 11 bytes long.
    EXPECT_EQ(Table().substr(0, 11), "\"\",\"0200\"\r\n");
    ReadHighScores(table);
    EXPECT_EQ(table.names[1], "");
    EXPECT_EQ(table.times[1], "0200");
}

TEST_F(HighScoresTest, ListingLayout) {
    // The place text is a blank, the digit, byte 0xF8 (the degree sign in code page 437) and
    // another blank. Place w is drawn on row w + 6 in colour w + 10.
    EXPECT_EQ(PlaceText(1), " 1\xF8 ");
    EXPECT_EQ(PlaceText(5), " 5\xF8 ");
    EXPECT_EQ(ListRow(1), 7);
    EXPECT_EQ(ListColour(1), 11);
    EXPECT_EQ(ListColour(5), 15);
}

TEST_F(HighScoresTest, FourDigitTimeRules) {
    // A leading blank is dropped and shorter times are padded with zeros on the left. Five digits
    // are kept as they are, with no padding and no cut.
    EXPECT_EQ(FourDigitTime(" 5"), "0005");
    EXPECT_EQ(FourDigitTime("734"), "0734");
    EXPECT_EQ(FourDigitTime(" 1359"), "1359");
    EXPECT_EQ(FourDigitTime("12345"), "12345");
    // A place without a record is written as the slowest time four digits hold.
    EXPECT_EQ(FourDigitTime(""), "9959");
}

TEST_F(HighScoresTest, NewTimeRoundsToNearestEven) {
    // Halves round to the even neighbour, so 500.5 becomes 500 and 501.5 becomes 502.
    EXPECT_EQ(NewTimeFromResult("1207"), 1207);
    EXPECT_EQ(NewTimeFromResult("500.5"), 500);
    EXPECT_EQ(NewTimeFromResult("501.5"), 502);
    EXPECT_EQ(Err_Pending(), 0u);
    // A value too large for the result gives 0 and leaves error 6 pending.
    EXPECT_EQ(NewTimeFromResult("99999"), 0);
    EXPECT_EQ(Err_Pending(), 6u);
}

TEST_F(HighScoresTest, QualifyingTimeIsTheThirdRecord) {
    WriteWhole(dir / "tempo.max", kFiveRecords);
    int16_t qualifying_time = -1;
    // The qualifying time is the third record's time: C's 0700 gives 700. The file is closed again
    // afterwards.
    ReadQualifyingTime(qualifying_time);
    EXPECT_EQ(qualifying_time, 700);
    EXPECT_TRUE(box.captions.empty());
    EXPECT_EQ(File_Column(kHighScoreFileNumber), 0);  // closed again
    // Three records are enough for the start of a game.
    WriteTable({{"A", "0100"}, {"B", "0200"}, {"C", "734"}});
    // Three records raise no error here, while ReadHighScores raises error 62 for the same short
    // file.
    ReadQualifyingTime(qualifying_time);
    EXPECT_EQ(qualifying_time, 734);
    EXPECT_TRUE(box.captions.empty());
}

// ---- The name entry -------------------------------------------------------------------------

// Feeds keys and returns the actions with their columns, e.g. "Show@15".
Strings Feed(NameEntry& entry, const std::string& keys) {
    // Each byte of `keys` goes through NameEntry_TakeKey in turn. The log names each outcome's
    // action and the column it reports.
    Strings log;
    for (const char key : keys) {
        const NameKeyOutcome outcome = NameEntry_TakeKey(entry, static_cast<uint8_t>(key));
        const char* action = outcome.action == NameKeyAction::Ignore      ? "Ignore"
                             : outcome.action == NameKeyAction::EraseLast ? "EraseLast"
                             : outcome.action == NameKeyAction::Show      ? "Show"
                                                                          : "Finish";
        log.push_back(std::string(action) + "@" + std::to_string(outcome.column));
    }
    return log;
}

TEST_F(HighScoresTest, BackspaceAtTheStartDoesNothing) {
    NameEntry entry;
    // With nothing typed, Backspace is ignored and the cursor stays at column 15.
    EXPECT_EQ(Feed(entry, "\b"), Strings{"Ignore@15"});
    EXPECT_EQ(NameCursorColumn(entry), 15);
    EXPECT_EQ(entry.typedCount, 0);
}

TEST_F(HighScoresTest, FirstCharacterAtColumn15AndEleventhAt25) {
    NameEntry entry;
    // Character n is shown at column 14 + n, so the first is at 15 and the eleventh at 25. The
    // cursor then rests at 26.
    const Strings log = Feed(entry, "ABCDEFGHIJK");
    EXPECT_EQ(log.front(), "Show@15");
    EXPECT_EQ(log.back(), "Show@25");
    EXPECT_EQ(entry.typedName, "ABCDEFGHIJK");
    EXPECT_EQ(NameCursorColumn(entry), 26);
}

TEST_F(HighScoresTest, TwelfthCharacterIsShownAt26ButNotKept) {
    NameEntry entry;
    Feed(entry, "ABCDEFGHIJK");
    // Past eleven characters, each key is still shown at column 26 but is not stored, and
    // typedCount stays at 11.
    EXPECT_EQ(Feed(entry, "LM"), (Strings{"Show@26", "Show@26"}));
    EXPECT_EQ(entry.typedName, "ABCDEFGHIJK");
    EXPECT_EQ(entry.typedCount, 11);
    // Backspace then removes the eleventh character, printing the dot at column 26.
    EXPECT_EQ(Feed(entry, "\b"), Strings{"EraseLast@26"});
    EXPECT_EQ(entry.typedName, "ABCDEFGHIJ");
    EXPECT_EQ(NameCursorColumn(entry), 25);
    EXPECT_EQ(Feed(entry, "\r"), Strings{"Finish@25"});
}

TEST_F(HighScoresTest, OnlyBytes0x30To0x7AAreAccepted) {
    NameEntry entry;
    // The first 12 bytes are given by length, and the NUL byte is appended on its own. Space,
    // comma, quote and '/' lie below 0x30, while '{', '|', '~', 0x7F and the high bytes lie above
    // 0x7A.
    const std::string ignored =
        std::string(" ,\"/{|~\x7f\x80\xf8\t\x1b", 12) + std::string(1, '\0');
    // The init-statement keeps the returned log alive for the whole loop.
    for (const Strings& log = Feed(entry, ignored); const std::string& item : log) {
        EXPECT_EQ(item, "Ignore@15");
    }
    // '0' is 0x30 and 'z' is 0x7A, the two ends of the accepted range. The punctuation between
    // them is accepted too.
    EXPECT_EQ(Feed(entry, "0z:@[_`"), (Strings{"Show@15", "Show@16", "Show@17", "Show@18",
                                               "Show@19", "Show@20", "Show@21"}));
    EXPECT_EQ(entry.typedName, "0z:@[_`");
}

TEST_F(HighScoresTest, EnterWithNothingTypedGivesAnEmptyName) {
    NameEntry entry;
    // Enter finishes at the cursor column, and nothing typed gives an empty name.
    EXPECT_EQ(Feed(entry, "\r"), Strings{"Finish@15"});
    EXPECT_EQ(entry.typedName, "");
}

TEST_F(HighScoresTest, BackspaceAfterOneCharacterPutsTheCursorBack) {
    NameEntry entry;
    EXPECT_EQ(Feed(entry, "X\b\b"), (Strings{"Show@15", "EraseLast@16", "Ignore@15"}));
    EXPECT_EQ(entry.typedName, "");
}

// ---- Faults ---------------------------------------------------------------------------------

TEST_F(HighScoresTest, MissingFileIs53WhenAGameStarts) {
    int16_t qualifying_time = 700;
    // The box always answers Yes, so reading goes on after the failed open. Every read that
    // follows raises 52, giving four boxes in all, and the time comes back as 0.
    ReadQualifyingTime(qualifying_time);
    ASSERT_FALSE(box.captions.empty());
    EXPECT_EQ(box.captions.front(), "Unhandled Error #53");
    // Each read that follows finds no open file; the file number stays free.
    EXPECT_EQ(box.captions, (Strings{"Unhandled Error #53", "Unhandled Error #52",
                                     "Unhandled Error #52", "Unhandled Error #52"}));
    EXPECT_EQ(File_Column(kHighScoreFileNumber), 0);
    EXPECT_EQ(qualifying_time, 0);
}

TEST_F(HighScoresTest, ThreeRecordsAre62AndTheFileIsClosedAfterwards) {
    WriteTable({{"A", "0100"}, {"B", "0200"}, {"C", "0300"}});
    HighScoreTable table;
    ReadHighScores(table);
    // One error 62 for each of records 4 and 5, since both lie past the end of the file.
    EXPECT_EQ(box.captions, (Strings{"Unhandled Error #62", "Unhandled Error #62"}));
    EXPECT_EQ(table.names[3], "C");
    EXPECT_EQ(table.names[4], "");
    EXPECT_EQ(File_Column(kHighScoreFileNumber), 0);
}

TEST_F(HighScoresTest, AMissingRecordRanksAfterEveryRealOne) {
    // Records 4 and 5 lie past the end of the file: two boxes of error 62, then empty places.
    WriteTable({{"A", "0100"}, {"B", "0200"}, {"C", "0300"}});
    HighScoreTable table;
    ReadHighScores(table);
    // The empty places rank after every real time, so NEW with 150 takes place 2 and the two empty
    // places fall to 5 and 6.
    MergeNewEntry(table, "NEW", 150);
    EXPECT_EQ(table.names[6], "");
    RewriteHighScores(table);
    // The empty place that is still kept is written with the time "9959".
    EXPECT_EQ(Table(), Record("A", "0100") + Record("NEW", "0150") + Record("B", "0200") +
                           Record("C", "0300") + Record("", "9959"));
    // The place still empty is the first that a slow time read later takes.
    box.captions.clear();
    ReadHighScores(table);
    EXPECT_TRUE(box.captions.empty());
    // The re-read file holds 9959 in place 5. That is worse than 2000, so SLOW takes place 5.
    MergeNewEntry(table, "SLOW", 2000);
    EXPECT_EQ(table.names[5], "SLOW");
    EXPECT_EQ(table.names[6], "");
}

TEST_F(HighScoresTest, ATimeThatIsNotOneToFourDigitsIsNoRecord) {
    // A negative time (as a game once wrote after an unseen turn of the hour), a fifth digit and
    // garbage rank after every real time, are listed empty and are written back as no record.
    WriteTable({{"BUG", "-4412"}, {"A", "0300"}, {"HUGE", "99999"}, {"B", "734"}, {"X", "1e3"}});
    HighScoreTable table;
    ReadHighScores(table);
    EXPECT_TRUE(box.captions.empty());
    EXPECT_EQ(table.times[1], "");
    EXPECT_EQ(table.times[3], "");
    EXPECT_EQ(table.times[4], "734");
    EXPECT_EQ(table.times[5], "");
    MergeNewEntry(table, "NEW", 150);
    // The records with no time keep their file order among themselves: BUG, HUGE, then X. X lands
    // in place 6 and is dropped.
    EXPECT_EQ(table.names[6], "X");
    RewriteHighScores(table);
    EXPECT_EQ(Table(), Record("NEW", "0150") + Record("A", "0300") + Record("B", "0734") +
                           Record("BUG", "9959") + Record("HUGE", "9959"));
    // At the start of a game such a third time qualifies nothing, as a missing one, and no
    // longer overflows.
    for (const char* third : {"-4412", "99999", "12:00"}) {
        // Only the third record decides the qualifying time, so the bad values sit there while the
        // other records stay valid.
        WriteTable({{"A", "0100"}, {"B", "0200"}, {"C", third}, {"D", "0400"}, {"E", "0500"}});
        int16_t qualifying_time = 700;
        ReadQualifyingTime(qualifying_time);
        EXPECT_EQ(qualifying_time, 0) << third;
    }
    EXPECT_TRUE(box.captions.empty());
}

TEST_F(HighScoresTest, ReadOnlyTableOrFolderWithoutAHomeShowsOneBoxAndTheOldTableStays) {
    // Permissions are checked first, because this user may not be stopped by them. HOME and
    // XDG_DATA_HOME are then unset so that no player's copy can be made.
    if (!filetest::PermissionsApply(dir.path())) {
        GTEST_SKIP() << "file permissions do not stop this user (superuser); the same "
                        "failures are injected in the tests of the table's places";
    }
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);
    ::chmod((dir / "tempo.max").c_str(), 0444);
    // The read-only file makes RewriteHighScores return false with one error 70, and the old bytes
    // stay.
    EXPECT_FALSE(RewriteHighScores(table));
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #70"});
    EXPECT_EQ(Table(), kFiveRecords);

    // A writable table in a read-only folder is rewritten in place.
    box.captions.clear();
    ::chmod((dir / "tempo.max").c_str(), 0644);
    ::chmod(dir.path().c_str(), 0500);
    // The folder is made read-only while the file itself stays writable, and the rewrite still
    // succeeds.
    EXPECT_TRUE(RewriteHighScores(table));
    ::chmod(dir.path().c_str(), 0700);
    EXPECT_TRUE(box.captions.empty());
    // The old table without its last 12-byte record, E, with the new first record in front.
    EXPECT_EQ(Table(), Record("NEW", "0100") + kFiveRecords.substr(0, kFiveRecords.size() - 12));
    EXPECT_EQ(dir.Entries(), Strings{"tempo.max"});
}

TEST_F(HighScoresTest, InjectedFailuresShowOneBoxAndTheOldTableStays) {
    // The failing calls are installed for the rest of this test. The open failure is set only
    // after the read, so ReadHighScores still opens the file.
    filetest::FailingCalls calls;
    filetest::InstalledCalls installed(calls);
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);
    // The file refuses writing although the test found it writable: the open's error, once.
    calls.failOpenEndingWith = "tempo.max";
    EXPECT_FALSE(RewriteHighScores(table));
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #70"});
    EXPECT_EQ(Table(), kFiveRecords);
    EXPECT_EQ(dir.Entries(), Strings{"tempo.max"});
    // File_Column 0 shows that the file number is free again after the failure.
    EXPECT_EQ(File_Column(kHighScoreFileNumber), 0);
}

// ---- Where the table is kept ----------------------------------------------------------------

// The five records after "NEW" in 01,00 has been ranked in.
const std::string kNewFirst = Record("NEW", "0100") + Record("A", "0300") + Record("B", "0500") +
                              Record("C", "0700") + Record("D", "0900");

TEST_F(HighScoresTest, AWritableTableInAReadOnlyFolderIsRewrittenInPlace) {
    // LockedCalls marks the folder as locked without changing any real permission. The file itself
    // is left writable.
    filetest::LockedCalls calls;
    filetest::InstalledCalls installed(calls);
    calls.lockedFolders = {dir.path()};
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);
    EXPECT_TRUE(RewriteHighScores(table));
    EXPECT_TRUE(box.captions.empty());
    EXPECT_EQ(Table(), kNewFirst);
    EXPECT_EQ(dir.Entries(), Strings{"tempo.max"});
}

TEST_F(HighScoresTest, AReadOnlyInstallKeepsThePlayersOwnCopy) {
    filetest::LockedCalls calls;
    filetest::InstalledCalls installed(calls);
    calls.lockedFolders = {dir.path()};
    calls.lockedFiles = {dir / "tempo.max"};
    WriteWhole(dir / "tempo.max", kFiveRecords);
    // A data folder named by a relative path does not count: the home folder's is used.
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::mkdir((dir / "home").c_str(), 0700);
    ::mkdir((dir / "data").c_str(), 0700);
    // Where the player's copy is expected. XDG_DATA_HOME is relative here, so the path falls under
    // HOME.
    const std::string copy = dir / "home/.local/share/brunolt/tempo.max";

    // Before the first save the installed table is read, and nothing is made.
    int16_t qualifying_time = 0;
    ReadQualifyingTime(qualifying_time);
    // 700 is C's time, the third record of the installed table, and no folder is made by this
    // read.
    EXPECT_EQ(qualifying_time, 700);
    EXPECT_EQ(dir.Entries(), (Strings{"data", "home", "tempo.max"}));
    EXPECT_EQ(filetest::ScratchDirectory::EntriesOf(dir / "home"), Strings{});

    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);
    EXPECT_TRUE(RewriteHighScores(table));
    EXPECT_EQ(ReadWhole(copy), kNewFirst);
    EXPECT_EQ(Table(), kFiveRecords);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "home/.local").c_str(), &info), 0);
    // The new .local folder is created with mode 0700.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // From now on the copy is read and saved again.
    ReadQualifyingTime(qualifying_time);
    // The copy is read now: its third record is B with 0500.
    EXPECT_EQ(qualifying_time, 500);
    HighScoreTable again;
    ReadHighScores(again);
    EXPECT_EQ(again.names[1], "NEW");
    MergeNewEntry(again, "BEST", 50);
    EXPECT_TRUE(RewriteHighScores(again));
    EXPECT_EQ(ReadWhole(copy).substr(0, 15), Record("BEST", "0050"));
    EXPECT_EQ(filetest::ScratchDirectory::EntriesOf(dir / "home/.local/share/brunolt"),
              Strings{"tempo.max"});
    EXPECT_TRUE(box.captions.empty());

    // An absolute data folder is used as it is.
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    // Once XDG_DATA_HOME is an absolute path, the copy is written under it.
    EXPECT_TRUE(RewriteHighScores(again));
    EXPECT_EQ(ReadWhole(dir / "data/brunolt/tempo.max").substr(0, 15), Record("BEST", "0050"));
    EXPECT_TRUE(box.captions.empty());
}

TEST_F(HighScoresTest, NoPlaceToSaveShowsOneBoxAndTheTableOnDiskStays) {
    filetest::LockedCalls calls;
    filetest::InstalledCalls installed(calls);
    calls.lockedFolders = {dir.path()};
    calls.lockedFiles = {dir / "tempo.max"};
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);

    // No home folder: the installed table's own refusal.
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    // With no home folder there is nowhere else to save, so the locked file's own error 70 is
    // shown.
    EXPECT_FALSE(RewriteHighScores(table));
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #70"});

    // A home folder that cannot be made.
    box.captions.clear();
    ::setenv("HOME", (dir / "home").c_str(), 1);
    calls.lockedFolders.push_back(dir / "home");
    ::mkdir((dir / "home").c_str(), 0700);
    EXPECT_FALSE(RewriteHighScores(table));
    // The home folder is locked, so making the folders under it fails with 76.
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #76"});

    // A full disk: neither the copy nor the new table can be written.
    box.captions.clear();
    calls.lockedFolders.pop_back();
    // No write succeeds from here on, so writing the copy fails with 75 and leaves no file in the
    // copy's folder.
    calls.writesBeforeFailure = 0;
    EXPECT_FALSE(RewriteHighScores(table));
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #75"});
    EXPECT_EQ(filetest::ScratchDirectory::EntriesOf(dir / "home/.local/share/brunolt"), Strings{});
    EXPECT_EQ(Table(), kFiveRecords);

    // The next game reads the installed table, without a box.
    box.captions.clear();
    HighScoreTable next;
    // No copy was made, so the next read finds the installed table and shows no box.
    ReadHighScores(next);
    EXPECT_EQ(next.names[1], "A");
    EXPECT_TRUE(box.captions.empty());
}

TEST_F(HighScoresTest, WriteFailingHalfwayLeavesTheOldTableWhole) {
    filetest::FailingCalls calls;
    filetest::InstalledCalls installed(calls);
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);
    // Each record takes three writes, so six writes finish records 1 and 2 and the third record's
    // first write fails. The old table remains, and nothing else is left in the folder.
    calls.writesBeforeFailure = 6;  // three writes a record: the third record fails
    RewriteHighScores(table);
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #75"});
    EXPECT_EQ(Table(), kFiveRecords);
    EXPECT_EQ(dir.Entries(), Strings{"tempo.max"});
    EXPECT_EQ(File_Column(kHighScoreFileNumber), 0);
}

TEST_F(HighScoresTest, FailedFlushAtCloseLeavesTheOldTableWhole) {
    filetest::FailingCalls calls;
    filetest::InstalledCalls installed(calls);
    WriteWhole(dir / "tempo.max", kFiveRecords);
    HighScoreTable table;
    ReadHighScores(table);
    MergeNewEntry(table, "NEW", 100);
    // Every write succeeds here and only the flush at close fails, which gives the same error 75
    // and the same untouched table.
    calls.syncError = ENOSPC;
    RewriteHighScores(table);
    EXPECT_EQ(box.captions, Strings{"Unhandled Error #75"});
    EXPECT_EQ(Table(), kFiveRecords);
    EXPECT_EQ(dir.Entries(), Strings{"tempo.max"});
}

// ---- The table shipped with the game --------------------------------------------------------

TEST_F(HighScoresTest, ShippedTableHoldsFiveRecordsInTheFileFormat) {
    // The table shipped with the game is copied into the scratch folder, so the shipped file
    // itself is never rewritten.
    const std::string shipped = ReadWhole(BRUNOLT_DATA_DIR "/tempo.max");
    ASSERT_FALSE(shipped.empty());
    WriteWhole(dir / "tempo.max", shipped);
    HighScoreTable table;
    ReadHighScores(table);
    EXPECT_TRUE(box.captions.empty());
    for (int w = 1; w <= 5; ++w) {
        // Names are held to the entry's rules: at most 11 characters, each byte between 0x30 and
        // 0x7A.
        EXPECT_LE(table.names[w].size(), 11u);
        for (const char c : table.names[w]) {
            EXPECT_TRUE(c >= 0x30 && c <= 0x7A) << table.names[w];
        }
        ASSERT_EQ(table.times[w].size(), 4u);
        // substr(2) takes the seconds, and these must stay below 60. The check after it requires
        // the times not to decrease from one place to the next.
        EXPECT_LT(std::stoi(table.times[w].substr(2)), 60) << table.times[w];
        if (w > 1) {
            EXPECT_LE(std::stoi(table.times[w - 1]), std::stoi(table.times[w]));
        }
    }
    // The file is exactly what the game itself writes for that table.
    RewriteHighScores(table);
    // Rewriting the table read from the shipped file gives back the same bytes.
    EXPECT_EQ(Table(), shipped);
    // Beatable at the first try: with the 14 minutes the game starts with, a finished game
    // under the third place's time enters the table.
    int16_t qualifying_time = 0;
    ReadQualifyingTime(qualifying_time);
    // The third place's time must lie between 1200 and 1400.
    EXPECT_GE(qualifying_time, 1200);
    EXPECT_LE(qualifying_time, 1400);
}

}  // namespace
