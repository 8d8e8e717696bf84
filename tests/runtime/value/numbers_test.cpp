// Tests of the numbers: random sequence and seeding, timer steps and midnight, ties to even,
// number text both ways with exact strings, integer division and error 11.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <string>

#include "errors.h"
#include "platform.h"
#include "rt_clock.h"
#include "shared_words.h"

#if defined(__x86_64__) || defined(__i386__)
#include <fpu_control.h>
#endif

namespace {

// A clock whose tick count the test sets by hand.
class ManualClock final : public plat::Clock {
  public:
    // The tick count comes only from this public field, so each test sets the time exactly and
    // nothing moves between two readings unless the test moves it.
    uint32_t ticks_ms() override { return ticks; }
    // A wait finishes at once by moving the count forward, so code that delays never blocks a
    // test.
    void delay_ms(uint32_t delay_ms) override { ticks += delay_ms; }
    // Returns a default time of day; the timer tests fix the day's time with Rt_SetClockOrigin
    // instead.
    plat::TimeOfDay local_time() override { return {}; }
    uint32_t ticks = 0;
};

// Each test starts with no pending error, no check request, the initial random seed and this
// fixture's manual clock installed as the platform clock.
class NumbersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Several number operations do nothing while an error is pending (see the tests below), so
        // an error left by an earlier test would make them return 0.
        Err_Reset();
        Rt_Words().checkRequest.store(0);
        // The seed goes back to its start so the sequence tests see the same first values in any
        // test order.
        Num_ResetRndSeed();
        // The installed platform holds a pointer to clock_, which lives only as long as this
        // fixture.
        plat::Platform platform;
        platform.clock = &clock_;
        plat::Plat_Install(platform);
    }
    void TearDown() override {
        Err_Reset();
        Rt_Words().checkRequest.store(0);
        // An empty platform is installed so no later test reaches clock_ after this fixture is
        // gone.
        plat::Plat_Install(plat::Platform{});
    }
    ManualClock clock_;
};

// ---- Random numbers -----------------------------------------------------------------------

TEST_F(NumbersTest, FirstThreeValuesFromTheInitialSeed) {
    // The initial seed 327680 is 0x050000; its low byte is 0, which the Randomize tests below rely
    // on.
    EXPECT_EQ(Num_RndSeed(), 327680u);
    const uint32_t seeds[] = {11837123, 8949370, 9722709};
    const char* texts[] = {" .7055475", " .533424", " .5795186"};
    for (int i = 0; i < 3; ++i) {
        // Each draw advances the 24-bit seed first and returns the new seed divided by 2^24, so
        // the value lies in [0, 1): 11837123 / 16777216 is about 0.7055475.
        const float value = Num_Rnd();
        EXPECT_EQ(Num_RndSeed(), seeds[i]);
        EXPECT_EQ(value, static_cast<float>(seeds[i]) / 16777216.0f);
        // Single text keeps seven significant digits, a leading space in place of a plus sign and
        // no zero before the point.
        EXPECT_EQ(Num_ToText(value), texts[i]);
    }
}

TEST_F(NumbersTest, RndOfZeroRepeatsTheLastValue) {
    // A positive argument draws as with no argument; zero then returns that same value again
    // without moving the seed, and the next plain draw moves on.
    const float first = Num_Rnd(1.0f);
    EXPECT_EQ(Num_Rnd(0.0f), first);
    EXPECT_EQ(Num_Rnd(0.0f), first);
    EXPECT_NE(Num_Rnd(), first);
}

TEST_F(NumbersTest, RndOfZeroBeforeAnyDrawGivesTheInitialSeed) {
    // With no draw yet, the last value is the initial seed scaled: 327680 / 16777216 = 0.01953125.
    EXPECT_EQ(Num_Rnd(0.0f), 327680.0f / 16777216.0f);
}

TEST_F(NumbersTest, NegativeArgumentRestartsAtAValueFixedByIt) {
    Num_Rnd();
    // A negative argument reseeds from the bit pattern of the single, so the same negative number
    // restarts the same sequence whatever was drawn before.
    const float a = Num_Rnd(-1.0f);
    // -1 as a single is 0xBF800000: seed 0x800000 + 0xBF, then one step.
    const uint32_t expected_seed = ((0x800000u + 0xBFu) * 16598013u + 12820163u) & 0xFFFFFFu;
    EXPECT_EQ(Num_RndSeed(), expected_seed);
    const float next = Num_Rnd();
    Num_Rnd();
    Num_Rnd();
    // After three more draws, -1 again gives a, and the draw after it repeats next.
    EXPECT_EQ(Num_Rnd(-1.0f), a);
    EXPECT_EQ(Num_Rnd(), next);
    EXPECT_NE(Num_Rnd(-2.0f), a);
}

TEST_F(NumbersTest, RandomizeWithOneGivesTheDocumentedSequence) {
    // The double 1.0 has upper word 0x3FF00000; its two halves XORed give 0x3FF0, which goes into
    // the top two bytes while the seed's low byte (0 from 0x050000) stays.
    Num_Randomize(1.0);
    EXPECT_EQ(Num_RndSeed(), 0x3FF000u);
    EXPECT_EQ(Num_ToText(Num_Rnd()), " .7648737");
}

TEST_F(NumbersTest, RandomizeKeepsTheLowByteOfTheSeed) {
    // The low byte 0xAB is set here so the next two Randomize calls show it kept.
    Num_SetRndSeed(0x1234AB);
    Num_Randomize(1.0);
    EXPECT_EQ(Num_RndSeed(), 0x3FF0ABu);
    // 12345.5: upper word 0x40C81CC0 -> 0x40C8 ^ 0x1CC0 = 0x5C08.
    Num_Randomize(12345.5);
    EXPECT_EQ(Num_RndSeed(), 0x5C08ABu);
}

TEST_F(NumbersTest, ResetFormTakesTheLowByteFromTheInitialSeed) {
    Num_SetRndSeed(0x1234AB);
    // The Reset form builds the seed as above but takes the low byte from the initial seed, 0x00,
    // so earlier draws or seeds make no difference: both resets below give the same first draw.
    Num_Randomize(1.0, RandomizeForm::Reset);
    EXPECT_EQ(Num_RndSeed(), 0x3FF000u);
    const float first = Num_Rnd();
    Num_Rnd();
    Num_SetRndSeed(0xFFFFFF);
    Num_Randomize(1.0, RandomizeForm::Reset);
    EXPECT_EQ(Num_Rnd(), first);
}

TEST_F(NumbersTest, RandomOperationsDoNothingWhileAnErrorIsPending) {
    // With error 5 pending, every call here returns 0 and neither Rnd nor Randomize moves the seed
    // from its initial value.
    Err_Raise(5);
    EXPECT_EQ(Num_Rnd(), 0.0f);
    EXPECT_EQ(Num_RndSeed(), 327680u);
    Num_Randomize(1.0);
    EXPECT_EQ(Num_RndSeed(), 327680u);
    EXPECT_EQ(Num_Timer(), 0.0f);
    EXPECT_EQ(Num_Timer(1.0), 0.0);
}

TEST_F(NumbersTest, IntegerPartOfRndTimesNIsAlwaysInRange) {
    // The game's draws: INT(RND * n) + k never reach n + k.
    Num_SetRndSeed(0);
    for (int i = 0; i < 100000; ++i) {
        const double draw = std::floor(static_cast<double>(Num_Rnd()) * 10.0) + 1.0;
        ASSERT_GE(draw, 1.0);
        ASSERT_LE(draw, 10.0);
    }
}

// ---- Timer ----------------------------------------------------------------------------------

TEST_F(NumbersTest, TimerCountsFromTheOriginInStepsOfOneEighteenPointTwoth) {
    // The origin pairs a tick count with a time of day in milliseconds: at tick 5000 the day
    // stands at 36,000,000 ms.
    Rt_SetClockOrigin(5000, (10 * 3600) * 1000);  // 10:00:00 at tick 5000
    clock_.ticks = 5000;
    // At the origin no ticks have passed, so the timer reads exactly 36000 s; 36000 × 18.2 =
    // 655200 steps is whole.
    EXPECT_EQ(Num_Timer(), 36000.0f);
    clock_.ticks = 6000;  // 36001 s: 655218.2 steps -> 655218
    // One second later 36001 × 18.2 = 655218.2 steps, rounded to 655218; dividing back by 18.2
    // gives 36000.989..., written as 36000.99 in seven digits.
    EXPECT_EQ(Num_Timer(), static_cast<float>(655218.0 / 18.2));
    EXPECT_EQ(Num_ToText(Num_Timer()), " 36000.99");
}

TEST_F(NumbersTest, TwoReadingsWithinOneStepAreEqual) {
    Rt_SetClockOrigin(0, 0);
    clock_.ticks = 1000;  // 18.2 steps -> 18, that is 0.989011 s
    const float first = Num_Timer();
    // 1020 ms is 18.564 steps, which rounds to 19, so the reading differs.
    clock_.ticks = 1020;  // 18.564 -> 19 is the next step
    EXPECT_NE(Num_Timer(), first);
    clock_.ticks = 1001;  // 18.2182 -> 18
    EXPECT_EQ(Num_Timer(), first);
    // 1027 ms is 18.6914 steps, also rounding to 19, so the reading is 19 / 18.2 s.
    clock_.ticks = 1027;  // 18.6914 -> 19
    EXPECT_EQ(Num_Timer(), static_cast<float>(19 / 18.2));
}

TEST_F(NumbersTest, TimerStepsRoundTiesToEven) {
    // Origin tick 0 at midnight, so the tick count is the time of day in milliseconds.
    Rt_SetClockOrigin(0, 0);
    // accuracy 0.5 s: 0.25 s is 0.5 steps -> 0, 0.75 s is 1.5 steps -> 2.
    clock_.ticks = 250;
    // With an accuracy given, the result is the count of whole accuracy steps times the accuracy,
    // a tie going to the even count.
    EXPECT_EQ(Num_Timer(0.5), 0.0);
    clock_.ticks = 750;
    EXPECT_EQ(Num_Timer(0.5), 1.0);
    clock_.ticks = 1250;  // 2.5 steps -> 2
    EXPECT_EQ(Num_Timer(0.5), 1.0);
    clock_.ticks = 1251;
    // 1.251 s is 2.502 steps, past the tie, so it rounds up to 3 steps, 1.5 s.
    EXPECT_EQ(Num_Timer(0.5), 1.5);
    clock_.ticks = 1234;
    // An accuracy of 0.001 reads the milliseconds: 1234 ms gives 1.234 s.
    EXPECT_EQ(Num_Timer(0.001), 1.234);
}

TEST_F(NumbersTest, TimerWrapsToZeroAtMidnight) {
    // A day is 86,400,000 ms; the origin sits 10 ms short of it.
    Rt_SetClockOrigin(100, 86'399'990);  // ten milliseconds before midnight
    clock_.ticks = 100;
    EXPECT_EQ(Num_Timer(0.001), 86399.99);
    clock_.ticks = 110;
    // Ten milliseconds later the day count reaches 86,400,000 and both forms read 0 rather than
    // 86400.
    EXPECT_EQ(Num_Timer(), 0.0f);
    EXPECT_EQ(Num_Timer(0.001), 0.0);
    clock_.ticks = 1110;
    // The count goes on from the new day: 1000 ms after midnight reads 1 s.
    EXPECT_EQ(Num_Timer(0.001), 1.0);
}

TEST_F(NumbersTest, TimerFollowsTheTickCounterAcrossItsWrap) {
    // The origin lies 256 ticks below the 32-bit wrap, at 1 s into the day.
    Rt_SetClockOrigin(0xFFFFFF00u, 1000);
    clock_.ticks = 0x100;  // 512 ms after the origin
    // The elapsed ticks come from unsigned subtraction, 0x100 - 0xFFFFFF00 = 0x200 modulo 2^32, so
    // 1000 + 512 ms gives 1.512 s.
    EXPECT_EQ(Num_Timer(0.001), 1.512);
}

TEST_F(NumbersTest, TimerAccuracyMustBePositive) {
    Rt_SetClockOrigin(0, 0);
    clock_.ticks = 5000;
    // A zero, negative or NaN accuracy gives 0 and raises error 5; the error is reset so each case
    // is checked from none.
    EXPECT_EQ(Num_Timer(0.0), 0.0);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    EXPECT_EQ(Num_Timer(-1.0), 0.0);
    EXPECT_EQ(Err_Pending(), 5u);
    Err_Reset();
    EXPECT_EQ(Num_Timer(std::nan("")), 0.0);
    EXPECT_EQ(Err_Pending(), 5u);
}

// ---- Rounding -------------------------------------------------------------------------------

TEST_F(NumbersTest, RoundToIntTiesToEven) {
    const struct {
        double in;
        int32_t out;
    } cases[] = {{2.5, 2},
                 {3.5, 4},
                 {-2.5, -2},
                 {-3.5, -4},
                 {0.5, 0},
                 {1.5, 2},
                 {-0.5, 0},
                 {0.49999999999999994, 0},
                 {2.4999, 2},
                 {2.5001, 3},
                 {-1.2, -1},
                 {-1.7, -2},
                 {7.0, 7},
                 {32767.5, 32768},
                 {2147483646.5, 2147483646}};
    // Ties go to the even integer in both directions (2.5 to 2, 3.5 to 4, -2.5 to -2), and
    // 0.49999999999999994, the largest double below 0.5, goes to 0.
    for (const auto& c : cases) EXPECT_EQ(Num_RoundToInt(c.in), c.out) << c.in;
}

TEST_F(NumbersTest, RoundToInt64TiesToEven) {
    // These halves are exact only where long double keeps a 64-bit significand: 4503599627370497.5
    // is 2^52 + 1.5, and its tie goes to the even 2^52 + 2.
    EXPECT_EQ(Num_RoundToInt64(4503599627370497.5L), 4503599627370498LL);
    EXPECT_EQ(Num_RoundToInt64(-4503599627370496.5L), -4503599627370496LL);
    // 2^63 - 1.5 ties to the even 2^63 - 2.
    EXPECT_EQ(Num_RoundToInt64(9223372036854775807.0L - 0.5L), 9223372036854775807LL - 1);
    // Beyond int32 range but inside int64, 3000000000.5 ties to the even 3000000000.
    EXPECT_EQ(Num_RoundToInt64(3000000000.5), 3000000000LL);
}

TEST_F(NumbersTest, RoundOutOfRangeGivesTheIndefiniteInteger) {
    // Results outside int32 come back as INT32_MIN, the integer-indefinite value; 2147483647.5
    // ties to 2147483648, one past the limit.
    EXPECT_EQ(Num_RoundToInt(2147483647.5), std::numeric_limits<int32_t>::min());
    // For these two negatives the rounded result, -2147483648, is itself INT32_MIN, so the
    // expected value is the same either way.
    EXPECT_EQ(Num_RoundToInt(-2147483648.5), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Num_RoundToInt(-2147483648.4), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Num_RoundToInt(2147483647.4), 2147483647);
    EXPECT_EQ(Num_RoundToInt(1e300), std::numeric_limits<int32_t>::min());
    // NaN and 1e300 have no int32 result and give the same value; 1e19 is past int64 range and
    // gives INT64_MIN.
    EXPECT_EQ(Num_RoundToInt(std::nan("")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Num_RoundToInt64(1e19), std::numeric_limits<int64_t>::min());
}

// ---- Number text ----------------------------------------------------------------------------

TEST_F(NumbersTest, IntegerText) {
    // Integers print with a space for a plus sign and a minus for negatives; the widest signed and
    // unsigned types print their full range.
    EXPECT_EQ(Num_ToText(int16_t{0}), " 0");
    EXPECT_EQ(Num_ToText(int16_t{100}), " 100");
    EXPECT_EQ(Num_ToText(int16_t{-7}), "-7");
    EXPECT_EQ(Num_ToText(int16_t{-32768}), "-32768");
    EXPECT_EQ(Num_ToText(int8_t{-128}), "-128");
    EXPECT_EQ(Num_ToText(int32_t{14}), " 14");
    EXPECT_EQ(Num_ToText(int32_t{-2147483647 - 1}), "-2147483648");
    EXPECT_EQ(Num_ToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(Num_ToText(std::numeric_limits<int64_t>::max()), " 9223372036854775807");
    EXPECT_EQ(Num_ToText(uint8_t{255}), " 255");
    EXPECT_EQ(Num_ToText(uint16_t{65535}), " 65535");
    EXPECT_EQ(Num_ToText(uint32_t{4000000000u}), " 4000000000");
    EXPECT_EQ(Num_ToText(std::numeric_limits<uint64_t>::max()), " 18446744073709551615");
}

TEST_F(NumbersTest, SingleText) {
    const struct {
        float in;
        const char* out;
    } cases[] = {
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {0.5f, " .5"},
        {-0.25f, "-.25"},
        {1.0f, " 1"},
        {-1.5f, "-1.5"},
        {100.0f, " 100"},
        {-7.0f, "-7"},
        {1234567.0f, " 1234567"},
        {9999999.0f, " 9999999"},
        {1000000.0f, " 1000000"},
        {1e7f, " 1E+07"},
        {12345678.0f, " 1.234568E+07"},
        {16777216.0f, " 1.677722E+07"},
        {-12345678.0f, "-1.234568E+07"},
        {0.00001f, " .00001"},
        {0.0000001f, " .0000001"},
        {0.0000015f, " .0000015"},
        {1e-8f, " 1E-08"},
        {1.5e-7f, " 1.5E-07"},
        {-1.5e-7f, "-1.5E-07"},
        {0.1f, " .1"},
        {1.0f / 3.0f, " .3333333"},
        {2.0f / 3.0f, " .6666667"},
        {123.456f, " 123.456"},
        {36000.99f, " 36000.99"},
        {1e20f, " 1E+20"},
        {1e-20f, " 1E-20"},
        {3e38f, " 3E+38"},
        {1e-40f, " 9.999946E-41"},
        {0.99999994f, " .9999999"},
    };
    // In these cases a single is written in fixed form while its digits fit in seven places
    // (9999999, .0000015) and turns to E with seven significant digits otherwise (1e7, 1e-8,
    // 1.5e-7); the denormal 1e-40 shows its stored value, 9.999946E-41.
    for (const auto& c : cases) EXPECT_EQ(Num_ToText(c.in), c.out) << c.in;
}

TEST_F(NumbersTest, DoubleText) {
    const struct {
        double in;
        const char* out;
    } cases[] = {
        {0.0, " 0"},
        {-0.0, " 0"},
        {0.5, " .5"},
        {-0.25, "-.25"},
        {0.1, " .1"},
        {0.1 + 0.2, " .3"},
        {0.1 + 0.7, " .8"},
        {1.0 / 3.0, " .3333333333333333"},
        {-2.0 / 3.0, "-.6666666666666666"},
        {1234567890123456.0, " 1234567890123456"},
        {1e15, " 1000000000000000"},
        {1e16, " 1D+16"},
        {12345678901234567.0, " 1.234567890123457D+16"},
        {1e-16, " .0000000000000001"},
        {1e-17, " 1D-17"},
        {2.5e-17, " 2.5D-17"},
        {1e100, " 1D+100"},
        {-1e-100, "-1D-100"},
        {1.5e300, " 1.5D+300"},
        {12345678.0, " 12345678"},
        {36000.989010989011, " 36000.98901098901"},
    };
    // Doubles follow the same pattern with sixteen places and D for the exponent: 0.1 + 0.2 is
    // 0.30000000000000004, which rounds to .3 at sixteen digits, while 1e16 needs seventeen places
    // and becomes 1D+16.
    for (const auto& c : cases) EXPECT_EQ(Num_ToText(c.in), c.out) << c.in;
}

TEST_F(NumbersTest, ExtendedTextGoesThroughDouble) {
    // Long doubles print with the double's sixteen digits, so 1/3 gives sixteen 3s.
    EXPECT_EQ(Num_ToText(2.5L), " 2.5");
    EXPECT_EQ(Num_ToText(1.0L / 3.0L), " .3333333333333333");
}

TEST_F(NumbersTest, NonFiniteText) {
    // Infinities and NaN print as INF and NAN behind the same sign column.
    EXPECT_EQ(Num_ToText(std::numeric_limits<float>::infinity()), " INF");
    EXPECT_EQ(Num_ToText(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(Num_ToText(std::nan("")), " NAN");
}

TEST_F(NumbersTest, TextToNumber) {
    const struct {
        const char* in;
        long double out;
    } cases[] = {
        {"", 0},
        {" 1 2 3", 123},
        {"-.5E1", -5},
        {"&HFF", 255},
        {"&hff", 255},
        {"& H 1 f", 31},
        {"&HFFFFFFFFFFFFFFFF", -1},
        {"&H8000000000000000", -9223372036854775807.0L - 1.0L},
        {"&H00000000000000000001", 1},
        {"&H", 0},
        {"&HG", 0},
        {"&O777", 511},
        {"&o17", 15},
        {"&O12345678", 342391},
        {"&O1777777777777777777777", -1},
        {"&X12", 0},
        {"&", 0},
        {"-&H1", 0},
        {"1e", 1},
        {"1e+", 1},
        {".", 0},
        {"--1", 0},
        {"+-1", 0},
        {"12abc", 12},
        {"1.5", 1.5L},
        {"+5", 5},
        {"\t-\t3", -3},
        {"00012", 12},
        {"0.000", 0},
        {"-0", 0},
        {"1.2.3", 1.2L},
        {"1e+-2", 1},
        {"1e5.5", 100000},
        {"1ee5", 1},
        {"1E1 0", 1e10L},
        {"1D2", 100},
        {"1d-2", 0.01L},
        {".5", 0.5L},
        {"5.", 5},
        {"0.05", 0.05L},
        {"12.5", 12.5L},
        {"100e0", 100},
        {"1e0000000000000000001", 1},
        {"E5", 0},
        {"1E19", 1e19L},
        {"9223372036854775807", 9223372036854775807.0L},
        {"-9223372036854775808", -9223372036854775807.0L - 1.0L},
        {"18446744073709551617", 1},
        {"12345678901234567890", -6101065172474983726.0L},
        {"abc", 0},
        {"0.1", 0.1L},
    };
    // Hex and octal digits build a 64-bit pattern read as signed, so sixteen F's give -1 and &H8
    // with fifteen zeros gives INT64_MIN; leading zeros do not count toward the limit, and an 8
    // ends an octal number, so &O12345678 reads as &O1234567 = 342391.
    for (const auto& c : cases) {
        // Spaces and tabs are skipped anywhere, even inside the digits and the &H prefix, so " 1 2
        // 3" reads 123 and "1E1 0" reads 1e10; reading stops at the first character that cannot
        // continue the number, keeping what came before ("12abc" is 12, "1.2.3" is 1.2, "1e5.5" is
        // 100000).
        EXPECT_EQ(Num_FromTextExtended(c.in), c.out) << '"' << c.in << '"';
        // None of these raises an error, not even text with no digits or a sign before &H, which
        // reads as 0.
        EXPECT_FALSE(Err_IsPending()) << c.in;
    }
    // Num_FromText gives a double: "0.1" comes back as the double nearest to 0.1.
    EXPECT_EQ(Num_FromText("0.1"), 0.1);
    EXPECT_EQ(Num_FromText("0014"), 14.0);
}

TEST_F(NumbersTest, TextToNumberKeepsSixtyFourBitIntegersExact) {
    // Whole numbers keep 64-bit integer precision, so 2^53 + 1, which no double holds, comes back
    // exact; in the table above they also wrap modulo 2^64, so "18446744073709551617" reads 1.
    EXPECT_EQ(static_cast<int64_t>(Num_FromTextExtended("9007199254740993")), 9007199254740993LL);
    EXPECT_EQ(static_cast<int64_t>(Num_FromTextExtended("-9223372036854775807")),
              -9223372036854775807LL);
}

TEST_F(NumbersTest, TextToNumberWithMoreDigitsThanTheWorkBuffer) {
    // 1 with 299 zeros, then .5: the half lies far below the precision of the result, which equals
    // 1e299.
    const std::string big = "1" + std::string(299, '0') + ".5";
    EXPECT_EQ(Num_FromTextExtended(big), 1e299L);
    // Three hundred 3s after the point still land within 1e-17 of one third.
    const std::string third = "0." + std::string(300, '3');
    EXPECT_NEAR(static_cast<double>(Num_FromTextExtended(third)), 1.0 / 3.0, 1e-17);
    // The 300 zeros before 25 all count, placing the value at 2.5e-301.
    const std::string tiny = "0." + std::string(300, '0') + "25";
    EXPECT_EQ(Num_FromTextExtended(tiny), 2.5e-301L);
}

TEST_F(NumbersTest, TooManyHexOrOctalDigitsIsOverflow) {
    // Seventeen hex digits, the octal 2^64 and the octal 2^67 - 1 each give 0 with error 6.
    for (const char* text :
         {"&H10000000000000000", "&O2000000000000000000000", "&O17777777777777777777777"}) {
        Err_Reset();
        EXPECT_EQ(Num_FromTextExtended(text), 0) << text;
        EXPECT_EQ(Err_Pending(), 6u) << text;
    }
}

TEST_F(NumbersTest, TextToNumberDoesNothingWhileAnErrorIsPending) {
    // A pending error leaves the text unread: the result is 0 and error 5 stays as it was.
    Err_Raise(5);
    EXPECT_EQ(Num_FromText("12"), 0.0);
    EXPECT_EQ(Err_Pending(), 5u);
}

TEST_F(NumbersTest, TextRoundTripsThroughSingle) {
    for (float value : {0.5f, -0.25f, 123.456f, 1.5e-7f, 1234567.0f, 0.7055475f}) {
        // Seven significant digits are enough for each of these singles to come back bit for bit
        // after writing and reading.
        EXPECT_EQ(static_cast<float>(Num_FromText(Num_ToText(value))), value) << value;
    }
}

// ---- Integer division -----------------------------------------------------------------------

TEST_F(NumbersTest, IntegerDivisionTruncatesAndModKeepsTheDividendsSign) {
    EXPECT_EQ(Num_IntDiv(7, 2), 3);
    EXPECT_EQ(Num_IntDiv(-7, 2), -3);
    EXPECT_EQ(Num_Mod(-7, 2), -1);
    EXPECT_EQ(Num_Mod(7, -2), 1);
    EXPECT_EQ(Num_IntDiv(int16_t{100}, int16_t{7}), int16_t{14});
    EXPECT_EQ(Num_IntDiv(int64_t{1} << 40, 1024), int64_t{1} << 30);
    EXPECT_FALSE(Err_IsPending());
}

TEST_F(NumbersTest, QuotientThatDoesNotFitIsOverflow) {
    // INT32_MIN / -1 would be 2^31, one past the int32 maximum, so it gives 0 with error 6; MOD of
    // INT16_MIN by -1 fails the same way even though its remainder would be 0.
    EXPECT_EQ(Num_IntDiv(std::numeric_limits<int32_t>::min(), -1), 0);
    EXPECT_EQ(Err_Pending(), 6u);
    Err_Reset();
    EXPECT_EQ(Num_Mod(std::numeric_limits<int16_t>::min(), int16_t{-1}), 0);
    EXPECT_EQ(Err_Pending(), 6u);
}

TEST_F(NumbersTest, DivisionDoesNothingWhileAnErrorIsPending) {
    Err_Raise(5);
    // With error 5 pending, even a zero divisor returns 0 without the critical error.
    EXPECT_EQ(Num_IntDiv(7, 0), 0);
    EXPECT_EQ(Err_Pending(), 5u);
}

using NumbersDeathTest = NumbersTest;

// The critical error ends the process with exit code 0 after writing its message, so each call
// runs in a child process and its output is matched.
TEST_F(NumbersDeathTest, IntegerDivisionByZeroIsCriticalError11) {
    // The threadsafe style runs the test binary afresh for the child rather than forking the
    // current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Num_IntDiv(7, 0), ::testing::ExitedWithCode(0), "Critical Error: Division by zero");
    EXPECT_EXIT(Num_Mod(int64_t{7}, int64_t{0}), ::testing::ExitedWithCode(0), "Division by zero");
}

#if defined(__x86_64__) || defined(__i386__)
// A division fault of the processor itself (not through Num_IntDiv), as code outside the
// runtime's checks could cause it.
void DivideByZeroInTheProcessor() {
    int quotient = 7;
    int divisor = 0;
    // cltd sign-extends eax into edx, and idivl then divides edx:eax by the zero held in a
    // register, so the processor raises its divide error, which arrives as SIGFPE.
    asm volatile("cltd\n\tidivl %[d]" : "+a"(quotient), [d] "+r"(divisor) : : "edx", "cc");
    // Printing the quotient keeps it in use after the asm.
    std::printf("%d\n", quotient);
}

TEST_F(NumbersDeathTest, ProcessorDivisionFaultIsCriticalError11) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Num_StartFloatingPoint runs inside the child first, and the processor fault must then end
    // with the same message and exit code as Num_IntDiv.
    EXPECT_EXIT(
        {
            Num_StartFloatingPoint();
            DivideByZeroInTheProcessor();
        },
        ::testing::ExitedWithCode(0), "Critical Error: Division by zero");
}

TEST_F(NumbersTest, FloatingPointUnitUsesTheSixtyFourBitSignificand) {
    Num_StartFloatingPoint();
    fpu_control_t control = 0;
    _FPU_GETCW(control);
    // Both precision-control bits must be set, which selects the 64-bit significand.
    EXPECT_EQ(control & _FPU_EXTENDED, _FPU_EXTENDED);
    volatile long double one = 1.0L;
    volatile long double tiny = std::ldexp(1.0L, -63);
    // 2^-63 is the last bit a 64-bit significand can add to 1, so the sum differs from 1 only at
    // that precision.
    EXPECT_NE(one + tiny, one);
    // Floating-point exceptions stay masked: a division by zero gives infinity.
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
    // SIGFPE goes back to its default action for the tests that run after this one in the same
    // process.
    std::signal(SIGFPE, SIG_DFL);
}
#endif

}  // namespace
