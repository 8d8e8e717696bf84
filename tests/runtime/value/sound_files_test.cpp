// Sound files on the virtual mixer: capability lists, samples, the one music stream, limits.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "sound_test_support.h"

namespace {

// The time of one mixer callback (1024 frames at 22050 Hz), rounded up.
constexpr uint32_t kChunkMs = 47;

// The shared sound fixture, plus a check that the game's five Ogg files are present before any
// test runs.
class FilesTest : public sound_test::SoundFixture {
  protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // The game's files lie beside the test executable, which is the working directory.
        for (const char* name :
             {"Presenta.ogg", "telibero.ogg", "scoperto.ogg", "scaduto.ogg", "finale.ogg"}) {
            // Opening each file for reading only checks that it is there; the ASSERT ends the test
            // in SetUp when one is missing.
            std::FILE* file = std::fopen(name, "rb");
            ASSERT_NE(file, nullptr) << name;
            std::fclose(file);
        }
    }

    // Checks that the call before raised error 5, then clears it so the next check starts with no
    // error pending.
    void ExpectIllegal(const std::string& what) {
        EXPECT_EQ(Err_Pending(), 5u) << what;
        Err_Reset();
    }
};

TEST_F(FilesTest, CapabilityLists) {
    // Capability names match without regard to case, with spaces around each ignored; the first
    // handle given out is at least 2.
    const uint32_t handle = Snd_OpenFile("telibero.ogg", " sync , vol ");
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_GE(handle, 2u);

    // A repeated name, an unknown name and an empty name after a trailing comma each fail with
    // handle 0 and error 5.
    EXPECT_EQ(Snd_OpenFile("telibero.ogg", "SYNC,SYNC"), 0u);
    ExpectIllegal("SYNC,SYNC");
    EXPECT_EQ(Snd_OpenFile("telibero.ogg", "LOUD"), 0u);
    ExpectIllegal("LOUD");
    EXPECT_EQ(Snd_OpenFile("telibero.ogg", "SYNC,"), 0u);
    ExpectIllegal("SYNC,");
    // A valid list takes the next handle, one past the last one given.
    EXPECT_EQ(Snd_OpenFile("telibero.ogg", "sync,pause,len,vol"), handle + 1);
    EXPECT_EQ(Err_Pending(), 0u);
    // SETPOS needs a music stream whose position can be set; an Ogg stream's cannot.
    EXPECT_EQ(Snd_OpenFile("telibero.ogg", "SYNC,SETPOS"), 0u);
    EXPECT_EQ(Snd_OpenFile("telibero.ogg", "SETPOS"), 0u);
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(FilesTest, SetVolumeScalesTo128) {
    // A SYNC file plays on a mixer channel, whose volume the mixer reports.
    const uint32_t handle = Snd_OpenFile("scoperto.ogg", "SYNC,VOL");
    const int channel = Snd_ChannelOf(handle);
    ASSERT_GE(channel, 0);
    // Volume 0 to 1 maps onto the mixer's 0 to 128, so 0.5 gives 64.
    Snd_SetVolume(handle, 1.0);
    EXPECT_EQ(mixer_.channel_volume(channel), 128);
    Snd_SetVolume(handle, 0.5);
    EXPECT_EQ(mixer_.channel_volume(channel), 64);
    Snd_SetVolume(handle, 0.0);
    EXPECT_EQ(mixer_.channel_volume(channel), 0);
    EXPECT_EQ(Err_Pending(), 0u);
    // A volume above 1 is refused with error 5.
    Snd_SetVolume(handle, 1.5);
    ExpectIllegal("volume 1.5");

    // Without SYNC the file opens as the music stream on kMusicHandle, and its volume goes to the
    // mixer's music volume.
    const uint32_t music = Snd_OpenFile("finale.ogg", "VOL");
    ASSERT_EQ(music, kMusicHandle);
    Snd_SetVolume(music, 0.5);
    EXPECT_EQ(mixer_.music_volume(), 64);
    Snd_SetVolume(music, 1.0);
    EXPECT_EQ(mixer_.music_volume(), 128);

    // Without the capability the volume cannot be set.
    const uint32_t plain = Snd_OpenFile("scoperto.ogg", "SYNC");
    Snd_SetVolume(plain, 0.5);
    ExpectIllegal("no VOL");
}

TEST_F(FilesTest, SecondMusicFileCutsTheFirst) {
    // With 0 the file plays as the music stream; 200 ms later a second one replaces it, and the
    // mixer log records each start with its time in milliseconds.
    Snd_PlayFile("scaduto.ogg", 0, 0.0, 0);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(mixer_.music_playing_name(), "scaduto.ogg");
    clock_.advance(200);
    Snd_PlayFile("telibero.ogg", 0, 0.0, 0);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(mixer_.music_playing_name(), "telibero.ogg");
    // Only one music stream is alive afterwards, so the first was freed when cut.
    EXPECT_EQ(mixer_.live_music(), 1u);
    const std::vector<std::string> log = mixer_.log_lines();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "0 file scaduto.ogg");
    EXPECT_EQ(log[1], "200 file telibero.ogg");
}

TEST_F(FilesTest, SyncFilePlaysBesideTheMusic) {
    // With 1 the file starts on a channel of its own while the music goes on.
    Snd_PlayFile("finale.ogg", 0, 0.0, 0);
    Snd_PlayFile("Presenta.ogg", 1, 0.0, 0);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_EQ(mixer_.music_playing_name(), "finale.ogg");
    const std::vector<plat::VirtualStart> starts = mixer_.starts();
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1].what, "Presenta.ogg");
    EXPECT_GE(starts[1].channel, 0);
    // Files do not go through the queue and nothing waits for them.
    EXPECT_EQ(Rt_Words().waitMask.load(), 0);
    EXPECT_EQ(Snd_QueuedCount(), 1u);  // only the start-up silence
}

TEST_F(FilesTest, MissingFilePlaysNothing) {
    // A file that is not there starts nothing and raises no error, in either mode or with a path;
    // opening it gives handle 0, also without error.
    Snd_PlayFile("manca.ogg", 0, 0.0, 0);
    Snd_PlayFile("manca.ogg", 1, 0.0, 0);
    Snd_PlayFile("dir/manca.ogg", 1, 0.5, 2);
    EXPECT_EQ(Err_Pending(), 0u);
    EXPECT_TRUE(mixer_.starts().empty());
    EXPECT_EQ(Snd_OpenFile("manca.ogg"), 0u);
    EXPECT_EQ(Snd_OpenFile("manca.ogg", "SYNC"), 0u);
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(FilesTest, PlayFileVolume) {
    // The fourth argument 2 makes the third one a volume: 0.5 gives 64 on the file's channel.
    Snd_PlayFile("scoperto.ogg", 1, 0.5, 2);
    EXPECT_EQ(Err_Pending(), 0u);
    const std::vector<plat::VirtualStart> starts = mixer_.starts();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(mixer_.channel_volume(starts[0].channel), 64);
    // A volume of 1 needs no capability and leaves the sound at full volume.
    Snd_PlayFile("scoperto.ogg", 1, 1.0, 2);
    EXPECT_EQ(Err_Pending(), 0u);
    // Volume 2 is refused with error 5 when the volume is in use.
    Snd_PlayFile("scoperto.ogg", 1, 2.0, 2);
    ExpectIllegal("volume 2");
    Snd_PlayFile("scoperto.ogg", 1, 2.0, 0);  // no volume given: the number is not looked at
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(FilesTest, OpenMusicWhileOneIsOpenIsIllegal) {
    // While a music file is open, opening a second one is refused with handle 0 and error 5.
    ASSERT_EQ(Snd_OpenFile("finale.ogg"), kMusicHandle);
    EXPECT_EQ(Snd_OpenFile("scaduto.ogg"), 0u);
    ExpectIllegal("second open");
    // After the close the handle is free: closing it again and playing it both raise error 5.
    Snd_Close(kMusicHandle);
    EXPECT_EQ(Err_Pending(), 0u);
    Snd_Close(kMusicHandle);
    ExpectIllegal("closed twice");
    Snd_Play(kMusicHandle);
    ExpectIllegal("play after close");
    EXPECT_EQ(mixer_.live_music(), 0u);  // never played: freed at once
}

TEST_F(FilesTest, HandleOperationsNeedTheirCapabilities) {
    // A handle with only SYNC may play, stop and be asked whether it plays; pause, paused state,
    // length, place and position each raise error 5 on it.
    const uint32_t handle = Snd_OpenFile("scaduto.ogg", "SYNC");
    Snd_Pause(handle);
    ExpectIllegal("pause");
    Snd_IsPaused(handle);
    ExpectIllegal("is paused");
    Snd_Length(handle);
    ExpectIllegal("length");
    Snd_Place(handle, 1, 0, 0);
    ExpectIllegal("place");
    Snd_SetPosition(handle, 1.0);
    ExpectIllegal("position of a sample");
    // 99 and 0 are handles no open call gave out here.
    Snd_Play(99);
    ExpectIllegal("handle not in use");
    Snd_Close(0);
    ExpectIllegal("handle 0");
    // Snd_IsPlaying answers -1 for true and 0 for false.
    EXPECT_EQ(Snd_IsPlaying(handle), 0);
    Snd_Play(handle);
    EXPECT_EQ(Snd_IsPlaying(handle), -1);
    Snd_Stop(handle);
    EXPECT_EQ(Snd_IsPlaying(handle), 0);
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(FilesTest, PauseLengthAndElapsed) {
    // PAUSE and LEN let the handle be paused and measured; this file's length lies between 10 and
    // 30 s.
    const uint32_t handle = Snd_OpenFile("Presenta.ogg", "SYNC,PAUSE,LEN");
    const double length = Snd_Length(handle);
    EXPECT_GE(length, 10.0);
    EXPECT_LE(length, 30.0);
    Snd_Play(handle);
    // Elapsed time follows the virtual clock: 1.5 s after the play.
    clock_.advance(1500);
    EXPECT_DOUBLE_EQ(Snd_Elapsed(handle), 1.5);
    Snd_Pause(handle);
    EXPECT_EQ(Snd_IsPaused(handle), -1);
    EXPECT_EQ(Snd_IsPlaying(handle), 0);
    // While paused the clock moves 5 s but elapsed stays at 1.5 s; after resuming, 0.5 s more
    // gives 2.0.
    clock_.advance(5000);
    EXPECT_DOUBLE_EQ(Snd_Elapsed(handle), 1.5);
    Snd_Play(handle);  // resumes
    EXPECT_EQ(Snd_IsPaused(handle), 0);
    clock_.advance(500);
    EXPECT_DOUBLE_EQ(Snd_Elapsed(handle), 2.0);
    // Moving the clock by the full length takes the sound past its end, so it no longer plays.
    clock_.advance(static_cast<uint32_t>(length * 1000));
    EXPECT_EQ(Snd_IsPlaying(handle), 0);
    EXPECT_EQ(Err_Pending(), 0u);

    const uint32_t music = Snd_OpenFile("finale.ogg", "LEN,PAUSE");
    EXPECT_GT(Snd_Length(music), 1.0);
    // The music pauses and resumes alike.
    Snd_Play(music);
    clock_.advance(1500);
    Snd_Pause(music);
    EXPECT_EQ(Snd_IsPaused(music), -1);
    clock_.advance(5000);
    EXPECT_DOUBLE_EQ(Snd_Elapsed(music), 1.5);
    Snd_Play(music);
    clock_.advance(500);
    EXPECT_DOUBLE_EQ(Snd_Elapsed(music), 2.0);
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(FilesTest, MusicLimitIsEnforcedByTheLoop) {
    const uint32_t music = Snd_OpenFile("Presenta.ogg");
    // A 2 s limit on the music is checked only when Snd_EnforceLimits runs: at 1999 ms the music
    // still plays, at 2000 ms the call stops it.
    Snd_SetLimit(music, 2.0);
    Snd_Play(music);
    EXPECT_EQ(mixer_.music_playing_name(), "Presenta.ogg");
    clock_.advance(1999);
    Snd_EnforceLimits();
    EXPECT_EQ(Snd_IsPlaying(music), -1);
    clock_.advance(1);
    Snd_EnforceLimits();
    EXPECT_EQ(Snd_IsPlaying(music), 0);
    EXPECT_EQ(mixer_.music_playing_name(), "");
    // Looping a handle that has a limit raises error 5.
    Snd_Loop(music);
    ExpectIllegal("looping with a limit");
}

TEST_F(FilesTest, SampleLimitAndLoop) {
    const uint32_t handle = Snd_OpenFile("Presenta.ogg", "SYNC");
    // Without a limit a looped sample still plays after 100 s.
    Snd_Loop(handle);
    clock_.advance(100'000);
    EXPECT_EQ(Snd_IsPlaying(handle), -1);
    Snd_Stop(handle);
    Snd_SetLimit(handle, 0.25);
    Snd_Play(handle);
    // The mixer ends it at its first callback after the limit: within one chunk's time.
    clock_.advance(250);
    EXPECT_EQ(Snd_IsPlaying(handle), -1);
    // One chunk past the 250 ms limit the mixer has had a callback after the limit, so the sample
    // has stopped without any call to Snd_EnforceLimits.
    clock_.advance(kChunkMs);
    EXPECT_EQ(Snd_IsPlaying(handle), 0);
    Snd_Loop(handle);
    ExpectIllegal("looping with a limit");
}

TEST_F(FilesTest, CopySharesTheChunk) {
    const uint32_t handle = Snd_OpenFile("telibero.ogg", "SYNC,VOL");
    // The number of decoded chunks the mixer holds before the copy.
    const size_t chunks = mixer_.live_chunks();
    // A copy takes the next handle and shares the decoded chunk, so the count does not grow.
    const uint32_t copy = Snd_Copy(handle);
    EXPECT_EQ(copy, handle + 1);
    EXPECT_EQ(mixer_.live_chunks(), chunks);
    Snd_SetVolume(copy, 0.5);  // the capabilities came along
    EXPECT_EQ(Err_Pending(), 0u);
    Snd_Close(handle);
    EXPECT_EQ(mixer_.live_chunks(), chunks);  // the copy still holds it
    // Closing the last handle that holds the chunk frees it.
    Snd_Close(copy);
    EXPECT_EQ(mixer_.live_chunks(), chunks - 1);
    // The music stream cannot be copied: error 5.
    Snd_Copy(kMusicHandle);
    ExpectIllegal("copy of the music");
}

TEST_F(FilesTest, PlaceSetsAngleAndDistance) {
    const uint32_t music = Snd_OpenFile("finale.ogg", "VOL");
    // Distance lowers the volume: 128 × (1000 - 500) / 1000 = 64.
    Snd_Place(music, 0, 0, 500);
    EXPECT_EQ(mixer_.music_volume(), 64);  // 128 x (1000 - 500) / 1000
    // At distance 0.5 the product is 127.936, which comes out as 128.
    Snd_Place(music, 0, 0, 0.5);
    EXPECT_EQ(mixer_.music_volume(), 128);
    EXPECT_EQ(Err_Pending(), 0u);
}

TEST_F(FilesTest, StopAllFreesEverything) {
    // A sample, the music, a macro and an open handle are all live before the stop.
    Snd_PlayFile("Presenta.ogg", 1, 0.0, 0);
    Snd_PlayFile("finale.ogg", 0, 0.0, 0);
    Snd_PlayMacro("MBC");
    const uint32_t held = Snd_OpenFile("scoperto.ogg", "SYNC");
    EXPECT_GE(held, 2u);
    EXPECT_GT(mixer_.live_chunks(), 0u);
    // Snd_StopAll frees every chunk and the music, empties the queue and leaves no music playing.
    Snd_StopAll();
    EXPECT_EQ(mixer_.live_chunks(), 0u);
    EXPECT_EQ(mixer_.live_music(), 0u);
    EXPECT_EQ(Snd_QueuedCount(), 0u);
    EXPECT_EQ(mixer_.music_playing_name(), "");
}

TEST_F(FilesTest, PlayedFileIsReclaimedAfterItEnds) {
    Snd_PlayFile("telibero.ogg", 1, 0.0, 0);
    const size_t chunks = mixer_.live_chunks();
    // After 60 s the sample has ended, and Snd_Reclaim frees its chunk.
    clock_.advance(60'000);
    Snd_Reclaim();
    EXPECT_EQ(mixer_.live_chunks(), chunks - 1);
}

// Every decode of a file lasts until a stand-in for the display loop has pumped the queue three
// times more: the loop must go on while the program thread decodes. A loop held by the decode
// would never get there, and the decode gives up after five seconds.
TEST(FileDecode, TheLoopGoesOnWhileAFileIsDecoded) {
    // The test builds its own platform with a scaled clock and a virtual mixer, since it runs
    // without the fixture.
    plat::ScaledClock clock(1, 10 * 3600);
    plat::VirtualMixer mixer;
    plat::Platform platform;
    platform.clock = &clock;
    platform.mixer = &mixer;
    plat::Plat_Install(platform);
    // Sound state and runtime words are reset so nothing left by other tests is queued or waited
    // on.
    Snd_Reset();
    Rt_ResetWords();

    std::atomic<uint32_t> passes{0};
    std::vector<bool> loop_went_on;
    // The hook runs while a file is opened: it waits until the loop thread has made three more
    // passes or five seconds have gone, and records which came first.
    mixer.set_file_open_wait([&passes, &loop_went_on] {
        const uint32_t first = passes.load();
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (passes.load() < first + 3 && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        loop_went_on.push_back(passes.load() >= first + 3);
    });
    std::atomic<bool> playing{true};
    std::thread loop([&] {
        while (playing) {
            clock.delay_ms(16);
            Snd_PumpQueue();
            ++passes;
        }
    });
    Snd_PlayFile("Presenta.ogg", 1, 0.0, 0);  // a sample: decoded whole before it plays
    Snd_PlayFile("telibero.ogg", 0, 0.0, 0);  // the music stream
    // Both plays have returned, so the loop thread can stop.
    playing = false;
    loop.join();

    // Each of the two opens saw the loop go on, and both files reached the mixer as starts of kind
    // "file".
    EXPECT_EQ(loop_went_on, std::vector<bool>(2, true));
    size_t files_started = 0;
    for (const plat::VirtualStart& start : mixer.starts()) files_started += start.kind == "file";
    EXPECT_EQ(files_started, 2u);
    // Sound state is reset and an empty platform installed before clock and mixer go out of scope.
    Snd_Reset();
    plat::Plat_Install(plat::Platform{});
}

}  // namespace
