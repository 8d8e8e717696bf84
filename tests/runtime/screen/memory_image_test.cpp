// Rt_SetSegment and Rt_LoadMemoryImage: destinations, the header checks, the rule for a length
// of 0, and that a refused file writes nothing and is closed.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "memory_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "errors.h"
#include "files_os.h"
#include "low_memory.h"
#include "picture_files.h"
#include "shared_words.h"

namespace {

// Counts opens and closes, and can make reads fail after a number of bytes.
class CountingCalls : public FileSystemCalls {
  public:
    // Only a successful open is counted, so a path that fails to open needs no matching Close for
    // the open/close balance that TearDown checks.
    int Open(const char* path, int flags, mode_t permissions) override {
        const int fd = FileSystemCalls::Open(path, flags, permissions);
        if (fd >= 0) ++opened;
        return fd;
    }
    // Every Close is counted, even one that fails underneath, so closing one descriptor twice
    // leaves closed above opened.
    int Close(int fd) override {
        ++closed;
        return FileSystemCalls::Close(fd);
    }
    int64_t Read(int fd, void* bytes, size_t count) override {
        // Once fail_after is set, a read that would cross it is cut to the bytes still allowed,
        // and a read with none left returns -5. With fail_after 50, a first 100-byte read delivers
        // 50 and the next read fails.
        if (fail_after >= 0 && read_so_far + static_cast<int64_t>(count) > fail_after) {
            const int64_t allowed = fail_after - read_so_far;
            if (allowed <= 0) return -5;  // EIO
            count = static_cast<size_t>(allowed);
        }
        const int64_t got = FileSystemCalls::Read(fd, bytes, count);
        // Only bytes actually delivered use up the budget; an error or end of file leaves it where
        // it was.
        if (got > 0) read_so_far += got;
        return got;
    }
    int opened = 0;
    int closed = 0;
    // A negative fail_after means reads never fail.
    int64_t fail_after = -1;
    int64_t read_so_far = 0;
};

class MemoryImageTest : public ::testing::Test {
  protected:
    // The low memory is zeroed before each test so that AllZero can prove a refused load wrote
    // nothing. The segment is reset with (0, 0), which SegmentBases shows gives base 0x500.
    void SetUp() override {
        Err_Reset();
        Rt_Words().checkRequest = 0;
        Rt_ClearLowMemory();
        Rt_SetSegment(0, 0);
        File_SetSystemCalls(&calls);
    }
    // Comparing opened with closed here catches any load, refused ones included, that returned
    // without closing its file.
    void TearDown() override {
        File_SetSystemCalls(nullptr);
        EXPECT_EQ(calls.opened, calls.closed) << "a file was left open";
        Err_Reset();
        Rt_Words().checkRequest = 0;
    }
    // from is an absolute offset into the low memory, not relative to the segment; a count of 0
    // yields true.
    static bool AllZero(size_t from, size_t count) {
        const uint8_t* memory = Rt_LowMemory() + from;
        return std::all_of(memory, memory + count, [](uint8_t b) { return b == 0; });
    }
    CountingCalls calls;
    ScratchFolder folder;
};

// Byte i is seed + 7 * i modulo 256. Because 7 is odd, the pattern repeats only every 256 bytes,
// so a copy that is shifted or cut short fails memcmp; Bytes(4, 1) is 1, 8, 15, 22.
std::vector<uint8_t> Bytes(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// The base is the segment times 16, with negative segments taken modulo 65536: -1 gives 0xFFFF0
// and -65536 gives 0. A segment outside -65536..65535 raises 6 and keeps the previous base.
TEST_F(MemoryImageTest, SegmentBases) {
    EXPECT_EQ(Rt_SegmentBase(), 0x500u);
    Rt_SetSegment(0x9FB5, 1);
    EXPECT_EQ(Rt_SegmentBase(), 0x9FB50u);
    Rt_SetSegment(-1, 1);
    EXPECT_EQ(Rt_SegmentBase(), 0xFFFF0u);
    Rt_SetSegment(-65536, 1);
    EXPECT_EQ(Rt_SegmentBase(), 0u);
    Rt_SetSegment(0, 0);
    EXPECT_EQ(Rt_SegmentBase(), 0x500u);
    Rt_SetSegment(65536, 1);
    EXPECT_EQ(Err_Pending(), 6u);
    EXPECT_EQ(Rt_SegmentBase(), 0x500u);
    Err_Reset();
    Rt_SetSegment(-65537, 1);
    EXPECT_EQ(Err_Pending(), 6u);
}

TEST_F(MemoryImageTest, LoadsToTheSegmentAndOffsetGiven) {
    const std::vector<uint8_t> body = Bytes(100, 3);
    const std::string file = folder.Write("a.grh", ImageFile(body, 100, 0x1234, 0x5678));
    // Given offset 0x10, the body lands at 0x2000 * 16 + 0x10 = 0x20010 and the header's own
    // 0x1234:0x5678 is ignored. The 16 bytes before it and the 100 after it must stay zero.
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(file, 0x10, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(std::memcmp(Rt_LowMemory() + 0x20010, body.data(), body.size()), 0);
    EXPECT_TRUE(AllZero(0x20000, 0x10));
    EXPECT_TRUE(AllZero(0x20010 + 100, 100));
    // A negative offset counts from the segment's top.
    Rt_LoadMemoryImage(file, -0x100, 1);
    // 0x20000 + 0x10000 - 0x100 = 0x2FF00.
    EXPECT_EQ(std::memcmp(Rt_LowMemory() + 0x2FF00, body.data(), body.size()), 0);
    Rt_LoadMemoryImage(file, 65536, 1);
    EXPECT_EQ(Err_Pending(), 6u);
}

TEST_F(MemoryImageTest, WithoutAnOffsetTheFileNamesItsPlace) {
    const std::vector<uint8_t> body = Bytes(20, 9);
    const std::string file = folder.Write("b.grh", ImageFile(body, 20, 0x3000, 0x0024));
    // With the last argument 0, the header decides the place: 0x3000 * 16 + 0x24 = 0x30024.
    Rt_LoadMemoryImage(file, 0, 0);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(std::memcmp(Rt_LowMemory() + 0x30024, body.data(), body.size()), 0);
}

// An absent file, an empty path and a path naming a folder all raise 53.
TEST_F(MemoryImageTest, MissingFileIs53) {
    Rt_LoadMemoryImage(folder.PathOf("none.grh"), 0, 1);
    EXPECT_EQ(Err_Pending(), 53u);
    Err_Reset();
    Rt_LoadMemoryImage("", 0, 1);
    EXPECT_EQ(Err_Pending(), 53u);
    Err_Reset();
    Rt_LoadMemoryImage(folder.PathOf(""), 0, 1);  // the folder itself
    EXPECT_EQ(Err_Pending(), 53u);
}

TEST_F(MemoryImageTest, WrongMarkerIs54EvenForAValidPicture) {
    const std::vector<uint8_t> body = SolidPicture(8, 2, 5);
    const std::string file =
        folder.Write("c.grh", ImageFile(body, static_cast<uint16_t>(body.size()), 0, 0, 0xFE));
    Rt_SetSegment(0x2000, 1);
    // The marker is refused with 54 even though the body is a valid picture, and the destination
    // stays zero.
    Rt_LoadMemoryImage(file, 0, 1);
    EXPECT_EQ(Err_Pending(), 54u);
    EXPECT_TRUE(AllZero(0x20000, 64));
}

TEST_F(MemoryImageTest, ShortHeaderIs54) {
    // Each header length from 0 to 6 bytes is refused; the same file name is rewritten on every
    // pass.
    for (size_t bytes = 0; bytes < 7; ++bytes) {
        std::vector<uint8_t> file = Header(0, 0, 0);
        file.resize(bytes);
        Rt_LoadMemoryImage(folder.Write("d.grh", file), 0, 1);
        EXPECT_EQ(Err_Pending(), 54u) << bytes;
        Err_Reset();
    }
}

TEST_F(MemoryImageTest, ShortBodyIs54AndWritesNothing) {
    // The header promises 100 bytes but the file holds 99. Nothing may be copied before the whole
    // body is in hand, so the 200 bytes at the destination stay zero.
    const std::string file = folder.Write("e.grh", ImageFile(Bytes(99, 1), 100));
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(file, 0, 1);
    EXPECT_EQ(Err_Pending(), 54u);
    EXPECT_TRUE(AllZero(0x20000, 200));
}

TEST_F(MemoryImageTest, ReadFailureIs54AndWritesNothing) {
    const std::string file = folder.Write("f.grh", ImageFile(Bytes(100, 1), 100));
    // The injected read fault strikes after 50 bytes, partway through the file, and still nothing
    // reaches memory.
    calls.fail_after = 50;
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(file, 0, 1);
    EXPECT_EQ(Err_Pending(), 54u);
    EXPECT_TRUE(AllZero(0x20000, 200));
}

TEST_F(MemoryImageTest, ExtraBytesAfterTheBodyAreNotLoaded) {
    std::vector<uint8_t> body = Bytes(30, 2);
    // Thirty body bytes sit behind a length of 20: only the first 20 are copied, and the next 20
    // addresses stay zero.
    std::vector<uint8_t> file = ImageFile(body, 20);
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(folder.Write("g.grh", file), 0, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(std::memcmp(Rt_LowMemory() + 0x20000, body.data(), 20), 0);
    EXPECT_TRUE(AllZero(0x20000 + 20, 20));
}

TEST_F(MemoryImageTest, LengthZeroOnASmallFileLoadsNothing) {
    // A length of 0 with a 65,535-byte body loads nothing and raises nothing; the whole 64 KiB
    // from the segment base stays zero.
    const std::string file = folder.Write("h.grh", ImageFile(Bytes(65535, 1), 0));
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(file, 0, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_TRUE(AllZero(0x20000, 65536));
}

TEST_F(MemoryImageTest, LengthZeroOnALargeFileLoadsTheRest) {
    const std::vector<uint8_t> body = Bytes(70000, 4);
    // The same length of 0 with a 70,000-byte body loads all 70,000 bytes.
    const std::string file = folder.Write("i.grh", ImageFile(body, 0));
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(file, 0, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(std::memcmp(Rt_LowMemory() + 0x20000, body.data(), body.size()), 0);
    EXPECT_TRUE(AllZero(0x20000 + 70000, 16));
}

TEST_F(MemoryImageTest, NothingIsWrittenPastTheCapacityGiven) {
    const std::string file = folder.Write("j.grh", ImageFile(Bytes(101, 1), 101));
    Rt_SetSegment(0x2000, 1);
    // The fourth argument caps how many bytes may be written. A 101-byte body against a cap of 100
    // is refused with 54 and writes nothing, while a cap of 101 accepts it.
    Rt_LoadMemoryImage(file, 0, 1, 100);
    EXPECT_EQ(Err_Pending(), 54u);
    EXPECT_TRUE(AllZero(0x20000, 200));
    Err_Reset();
    Rt_LoadMemoryImage(file, 0, 1, 101);
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(MemoryImageTest, NothingIsWrittenPastTheEndOfTheMemory) {
    // Segment 0xFFFF, offset 0xFFFF: 1,114,095; the memory ends 4 bytes later.
    const std::string fits = folder.Write("k.grh", ImageFile(Bytes(4, 1), 4));
    const std::string too_long = folder.Write("l.grh", ImageFile(Bytes(5, 1), 5));
    Rt_SetSegment(0xFFFF, 1);
    Rt_LoadMemoryImage(fits, 0xFFFF, 1);
    EXPECT_EQ(Err_Pending(), 0u);
    // The fourth byte, Bytes(4, 1)[3] = 22, lands at 1,114,098, the last address.
    EXPECT_EQ(Rt_LowMemory()[kLowMemorySize - 1], Bytes(4, 1)[3]);
    // Five bytes would reach 1,114,099, one past the end, so the load is refused.
    Rt_LoadMemoryImage(too_long, 0xFFFF, 1);
    EXPECT_EQ(Err_Pending(), 54u);
    Err_Reset();
    const std::string own_place = folder.Write("m.grh", ImageFile(Bytes(5, 1), 5, 0xFFFF, 0xFFFF));
    // The same end is enforced when the header, not the caller, names 0xFFFF:0xFFFF.
    Rt_LoadMemoryImage(own_place, 0, 0);
    EXPECT_EQ(Err_Pending(), 54u);
}

TEST_F(MemoryImageTest, NothingHappensWhileAnErrorIsPending) {
    const std::string file = folder.Write("n.grh", ImageFile(Bytes(10, 1), 10));
    // While error 5 is pending, both calls do nothing: the base stays 0x500, memory stays zero and
    // no file is even opened.
    Err_Raise(5);
    Rt_SetSegment(0x2000, 1);
    Rt_LoadMemoryImage(file, 0, 1);
    EXPECT_EQ(Err_Pending(), 5u);
    EXPECT_EQ(Rt_SegmentBase(), 0x500u);
    EXPECT_TRUE(AllZero(0x500, 10));
    EXPECT_EQ(calls.opened, 0);
}

}  // namespace
