// Array bounds, dimensioning and the emulated conventional memory's block placement.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "arrays.h"

#include <gtest/gtest.h>

namespace {

// Every test starts and ends with no pending error and an empty conventional memory, so blocks
// left by one test cannot shift another test's addresses.
class ArraysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Err_Reset();
        Rt_ConventionalReset();
    }
    void TearDown() override {
        Err_Reset();
        Rt_ConventionalReset();
    }
};

// Arr_CheckIndex(index, count) returns the index when it is below count. Otherwise it returns 0
// and raises error 9.
TEST_F(ArraysTest, CheckIndexComparesUnsigned) {
    EXPECT_EQ(Arr_CheckIndex(0, 3), 0u);
    EXPECT_EQ(Arr_CheckIndex(2, 3), 2u);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(Arr_CheckIndex(3, 3), 0u);
    EXPECT_EQ(Err_Pending(), 9u);
    Err_Reset();
    // The comparison is unsigned, so −1 counts as a huge index and also fails.
    EXPECT_EQ(Arr_CheckIndex(-1, 3), 0u);
    EXPECT_EQ(Err_Pending(), 9u);
}

TEST_F(ArraysTest, OutOfBoundsAccessUsesTheFirstElement) {
    RtArray<int16_t> numbers;
    // Bounds 1 to 10 give 10 elements, all starting at 0.
    Arr_Dim(numbers, 1, 10);
    EXPECT_EQ(numbers.count, 10);
    EXPECT_EQ(Arr_Get(numbers, 10), 0);
    Arr_Set<int16_t>(numbers, 1, 7);
    // Index 11 is out of bounds, so after raising error 9 the write goes to offset 0, which is
    // element 1.
    Arr_Set<int16_t>(numbers, 11, 9);  // lands in element 1
    EXPECT_EQ(Err_Pending(), 9u);
    Err_Reset();
    EXPECT_EQ(Arr_Get(numbers, 1), 9);
    // Index 0 is below the lower bound, so it reads element 1's value of 9.
    EXPECT_EQ(Arr_Get(numbers, 0), 9);
    EXPECT_EQ(Err_Pending(), 9u);
}

TEST_F(ArraysTest, StringArraysStartEmpty) {
    RtArray<RtString> names;
    Arr_Dim(names, 1, 10);
    EXPECT_EQ(Arr_Ref(names, 10), "");
    Arr_Ref(names, 3) = "Rossi";
    EXPECT_EQ(Arr_Get(names, 3), "Rossi");
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(ArraysTest, SecondDimensioningIsDuplicateDefinition) {
    RtArray<double> values;
    Arr_Dim(values, 0, 4);
    EXPECT_EQ(Err_Pending(), 0u);
    // Dimensioning a second time raises error 10 and keeps the first size: bounds 0 to 4, 5
    // elements.
    Arr_Dim(values, 0, 8);
    EXPECT_EQ(Err_Pending(), 10u);
    EXPECT_EQ(values.count, 5);
    Err_Reset();
    RtArray<double> flagged;
    // The kArrCountsAsAllocated flag alone is enough for the array to count as dimensioned.
    flagged.flags = kArrCountsAsAllocated;
    Arr_Dim(flagged, 0, 1);
    EXPECT_EQ(Err_Pending(), 10u);
    Err_Reset();
    // After Arr_Erase the array can be dimensioned again, now 0 to 8.
    Arr_Erase(values);
    Arr_Dim(values, 0, 8);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(values.count, 9);
}

TEST_F(ArraysTest, AccessWithoutElementsDoesNotCrash) {
    RtArray<int32_t> never;
    // An array that was never dimensioned reads 0 and refuses writes with error 9.
    EXPECT_EQ(Arr_Get(never, 1), 0);
    Arr_Set(never, 1, 5);
    EXPECT_EQ(Err_Pending(), 9u);
}

TEST_F(ArraysTest, ConventionalBlocksComeFromTheTopDown) {
    // Blocks grow downward from 0xA0000. A request of 0 returns the top and takes no block.
    EXPECT_EQ(Rt_ConventionalAlloc(0), 0xA0000u);
    EXPECT_EQ(Rt_ConventionalBlockCount(), 0u);
    const uint32_t a = Rt_ConventionalAlloc(1);  // rounded to 16
    EXPECT_EQ(a, 0xA0000u - 16);
    const uint32_t b = Rt_ConventionalAlloc(1200);
    EXPECT_EQ(b, a - 1200);
    const uint32_t c = Rt_ConventionalAlloc(40000);
    EXPECT_EQ(c, b - 40000);
    Rt_ConventionalFree(b);
    // The gap left by b is searched first, and the new block lies at its top.
    const uint32_t d = Rt_ConventionalAlloc(100);
    EXPECT_EQ(d, a - 112);
    // Too big for what remains of that gap: goes below c.
    const uint32_t e = Rt_ConventionalAlloc(1200);
    // 1088 bytes is too few for 1200, so e is placed below c.
    EXPECT_EQ(e, c - 1200);
    Rt_ConventionalFree(e + 16);  // not a block's start: nothing happens
    // Blocks a, c, d and e remain.
    EXPECT_EQ(Rt_ConventionalBlockCount(), 4u);
}

TEST_F(ArraysTest, PictureBufferInConventionalMemory) {
    {
        RtArray<int16_t> picture;
        // The last argument places the array in conventional memory, where 600 two-byte elements
        // take the 1200 bytes just below 0xA0000.
        Arr_Dim(picture, 1, 600, true);
        EXPECT_EQ(picture.flags, kArrAllocated | kArrConventional);
        EXPECT_EQ(picture.address, 0xA0000u - 1200);
        EXPECT_EQ(Arr_Bytes(picture), Rt_LowMemory() + picture.address);
        EXPECT_EQ(Arr_SizeBytes(picture), 1200u);
        Arr_Set<int16_t>(picture, 2, 0x1234);
        // Element 2 is at offset 1 and occupies bytes 2 and 3. Its low byte, 0x34, comes first.
        EXPECT_EQ(Rt_LowMemory()[picture.address + 2], 0x34);
        EXPECT_EQ(Arr_Get(picture, 2), 0x1234);
        // Taking a reference to a conventional element is refused with error 5.
        Arr_Ref(picture, 2);
        EXPECT_EQ(Err_Pending(), 5u);
        EXPECT_EQ(Rt_ConventionalBlockCount(), 1u);
    }
    // Leaving the scope frees the array's block.
    EXPECT_EQ(Rt_ConventionalBlockCount(), 0u);
}

TEST_F(ArraysTest, ConventionalMemoryFillsUpExactly) {
    // 0x8FB00 bytes between 0x10500 and 0xA0000: eight blocks of 65536 and one of 0xFB00.
    for (int i = 0; i < 8; ++i) Rt_ConventionalAlloc(65536);
    // Eight 64 KiB blocks bring the top down to 0x20000, and 0x20000 − 0xFB00 = 0x10500, the
    // lowest address.
    EXPECT_EQ(Rt_ConventionalAlloc(0xFB00), 0x10500u);
}

using ArraysDeathTest = ArraysTest;

TEST_F(ArraysDeathTest, RequestAbove64KiBIsCritical5) {
    // The critical error ends the process, with exit code 0 and this message.
    EXPECT_EXIT(Rt_ConventionalAlloc(65537), ::testing::ExitedWithCode(0),
                "Critical Error #5: Out of memory");
}

TEST_F(ArraysDeathTest, NoRoomIsCritical6) {
    // The ninth 64 KiB request finds only 0xFB00 bytes left and ends the process.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 10; ++i) Rt_ConventionalAlloc(65536);
        },
        ::testing::ExitedWithCode(0), "Critical Error #6: Out of memory");
}

}  // namespace
