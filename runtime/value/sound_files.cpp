// Sound files and the operations on sound handles (play, stop, pause, volume, place, ...).
// SPDX-License-Identifier: GPL-2.0-or-later
#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <string>

#include "errors.h"
#include "sound.h"
#include "sound_tables.h"

using namespace snd_detail;

namespace {

// ---- Files ----

struct Capabilities {
    // Each flag records one item of the capability list given to Snd_OpenFile; ParseCapabilities
    // sets each one at most once.
    bool sync = false;
    bool volume = false;
    bool pause = false;
    bool length = false;
    bool position = false;
};

// Uppercases the list, splits it at commas and trims spaces from each item; every item must be one
// of the five names and appear only once. "sync, Vol" sets sync and volume, while "SYNC,SYNC",
// "SYNC," (whose last item is empty) and "LOOP" all return false. An empty list succeeds with
// every flag left false.
bool ParseCapabilities(const RtString& list, Capabilities& out) {
    if (list.empty()) return true;
    std::string upper = list;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = upper.find(',', start);
        std::string item =
            upper.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const size_t first = item.find_first_not_of(' ');
        const size_t last = item.find_last_not_of(' ');
        item = first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
        bool* flag = item == "SYNC"     ? &out.sync
                     : item == "VOL"    ? &out.volume
                     : item == "PAUSE"  ? &out.pause
                     : item == "LEN"    ? &out.length
                     : item == "SETPOS" ? &out.position
                                        : nullptr;
        // An unknown name finds no flag, and a repeated name finds its flag already set; both end
        // the parse with false.
        if (flag == nullptr || *flag) return false;
        *flag = true;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

int VolumeValue(double volume) {
    int value = static_cast<int>(volume * 129.0);
    return value == 129 ? 128 : value;
}

// Valid handles for the table operations: the open music stream or a sample not closed.
bool MusicUsable(const SoundRuntime& s) {
    return s.music.loaded && !s.music.closed;
}

// The slot index of a handle, or -1 when no slot holds it or its slot has been marked closed.
int UsableSlot(const SoundRuntime& s, uint32_t handle) {
    const int index = FindSlot(s, handle);
    if (index < 0 || s.slots[static_cast<size_t>(index)].closed != 0) return -1;
    return index;
}

// Turns the slot's place into the mixer's angle (0 straight ahead, clockwise) and distance.
void ApplyPlaceLocked(SoundRuntime& s, int index) {
    const SoundSlot& slot = s.slots[static_cast<size_t>(index)];
    const double x = slot.x;
    const double y = slot.y;
    // With both x and z at zero the sound counts as straight ahead: atan2 gets z = 1, so the angle
    // is 0 and only y adds to the distance.
    const double z = slot.x == 0.0f && slot.z == 0.0f ? 1.0 : double{slot.z};
    // Rounds to whole degrees. x = 1, z = 1 gives 45; x = -1, z = 0 gives -90, which the next line
    // turns into 270.
    double angle = std::nearbyint(std::atan2(x, z) * 180.0 / std::numbers::pi);
    if (angle < 0.0) angle += 360.0;
    if (angle >= 360.0) angle = 0.0;
    // The distance is held to 1..999.9 and then divided by 3.90625 to fit a byte, so 999.9 gives
    // 255 and 1 gives 0.
    const double distance = std::clamp(std::sqrt(x * x + y * y + z * z), 1.0, 999.9);
    s.mixer->set_position(index, static_cast<int16_t>(angle),
                          static_cast<uint8_t>(distance / 3.90625));
}

// Starts or resumes a handle with the table lock held; looping is false for Snd_Play and true for
// Snd_Loop. A plain play on a paused handle resumes it where it stopped; any other call restarts
// it from the beginning.
void PlayLocked(SoundRuntime& s, std::unique_lock<std::mutex>& lock, uint32_t handle,
                bool looping) {
    const uint32_t now = NowTick();
    if (handle == kMusicHandle) {
        MusicStream& m = s.music;
        if (!MusicUsable(s)) return RaiseIllegal();
        if (m.paused && !looping) {
            s.mixer->resume_music();
            // Moves the start forward by the paused time so Snd_Elapsed leaves the pause out:
            // started at tick 1000, paused at 3000 and resumed at 5000, the start becomes 3000 and
            // elapsed reads 2 seconds at tick 5000.
            m.startTick += now - m.pauseTick;
            m.paused = false;
            return;
        }
        // A limit and looping exclude each other, so a stream with a limit can only be played once
        // at a time.
        if (looping && m.limitSeconds > 0.0) return RaiseIllegal();
        s.mixer->halt_music();
        s.mixer->play_music(m.music, looping ? -1 : 0);
        m.paused = false;
        m.looping = looping;
        m.limitActive = m.limitSeconds > 0.0 && !looping;
        m.startTick = now;
        // A position stored by Snd_SetPosition while the stream was stopped is applied now, once
        // the stream has run for a moment.
        if (m.pendingPosition >= 0.0) {
            const double position = m.pendingPosition;
            plat::MixerMusic* music = m.music;
            // The lock is dropped during the wait so the pump and other callers are not held up;
            // meanwhile the stream may be freed or replaced, which the check after relocking
            // catches.
            lock.unlock();
            SleepMs(100);
            lock.lock();
            if (!s.music.loaded || s.music.music != music) return;
            s.mixer->set_music_position(position);
            // Moves the start back by the seek position so elapsed time counts from there: a seek
            // to 2.5 seconds subtracts 2500 ticks.
            s.music.startTick -= static_cast<uint32_t>(std::llround(position * 1000.0));
            s.music.pendingPosition = -1.0;
        }
        s.music.playing = true;
        return;
    }
    const int index = UsableSlot(s, handle);
    if (index < 0) return RaiseIllegal();
    SoundSlot& slot = s.slots[static_cast<size_t>(index)];
    if (slot.paused != 0 && !looping) {
        s.mixer->resume(index);
        slot.startTick += now - slot.pauseTick;
        slot.paused = 0;
        return;
    }
    // As with the music stream, a slot with a limit cannot loop.
    if (looping && slot.limitMs > 0) return RaiseIllegal();
    s.mixer->halt_channel(index);
    slot.paused = 0;
    // The place is applied again because halting the channel forgets it.
    if (slot.x != 0.0f || slot.y != 0.0f || slot.z != 0.0f) ApplyPlaceLocked(s, index);
    // The limit in milliseconds goes to the mixer only for a single play; -1 means no limit.
    const int limit = !looping && slot.limitMs > 0 ? slot.limitMs : -1;
    s.mixer->play_channel_timed(index, slot.chunk, looping ? -1 : 0, limit);
    slot.looping = looping ? 1 : 0;
    slot.startTick = now;
    slot.started = 1;
}

// Halts a handle and clears its started, paused and looping state, so Snd_Elapsed then reads 0 and
// the next play starts over. A handle that cannot be used raises the illegal error.
void StopLocked(SoundRuntime& s, uint32_t handle) {
    if (handle == kMusicHandle) {
        if (!MusicUsable(s)) return RaiseIllegal();
        StopMusicLocked(s);
        return;
    }
    const int index = UsableSlot(s, handle);
    if (index < 0) return RaiseIllegal();
    s.mixer->halt_channel(index);
    SoundSlot& slot = s.slots[static_cast<size_t>(index)];
    slot.started = 0;
    slot.paused = 0;
    slot.looping = 0;
}

// Runs a table operation under the lock after the common checks; false when it must not run.
bool Prepare(SoundRuntime& s) {
    // Returns false when setting up audio left an error pending or no mixer exists. The lock is
    // held only to read the mixer pointer, and each caller takes it again for its own work.
    Snd_EnsureAudio();
    if (Err_IsPending()) return false;
    std::lock_guard<std::mutex> lock(s.tableLock);
    return s.mixer != nullptr;
}

// The capability bits of a valid handle, or -1 after raising error 5.
int CapabilitiesOf(const SoundRuntime& s, uint32_t handle) {
    if (handle == kMusicHandle) {
        if (!MusicUsable(s)) return RaiseIllegal(), -1;
        return s.music.capabilities;
    }
    const int index = UsableSlot(s, handle);
    if (index < 0) return RaiseIllegal(), -1;
    return s.slots[static_cast<size_t>(index)].capabilities;
}

// True when the handle can be used and carries the capability bit. A capability of 0 checks only
// the handle. Either failure raises the illegal error once.
bool Require(const SoundRuntime& s, uint32_t handle, uint8_t capability) {
    const int bits = CapabilitiesOf(s, handle);
    if (bits < 0) return false;
    if (capability != 0 && (bits & capability) == 0) {
        RaiseIllegal();
        return false;
    }
    return true;
}

}  // namespace

// ---- Sound files and the handle operations ----

uint32_t Snd_OpenFile(const RtString& name, const RtString& capabilities) {
    // With SYNC the whole file is decoded into a free sample slot; without it the file becomes the
    // single music stream. A failed load, a full slot table or a SETPOS request that cannot be met
    // returns 0 without raising an error. A bad capability list or a music stream still open
    // raises the illegal error.
    SoundRuntime& s = Sound();
    Snd_EnsureAudio();
    if (Err_IsPending()) return 0;
    Capabilities wanted;
    if (!ParseCapabilities(capabilities, wanted)) return RaiseIllegal(), 0;
    // Up to the first zero byte, as the file system sees it; "/" stays "/" on this platform.
    const std::string path(name.c_str());
    // The mixer decodes a whole sample file, which on a busy machine can take a second: it does
    // so outside the table's lock, which the display loop's pump takes on every pass. Only the
    // program thread opens sounds, so the mixer stays and the pump can only free slots meanwhile.
    plat::Mixer* mixer = nullptr;
    {
        std::lock_guard<std::mutex> lock(s.tableLock);
        if (s.mixer == nullptr) return 0;
        mixer = s.mixer;
        if (wanted.sync) {
            // A sample cannot seek, and without a free slot there is no point decoding the file.
            if (wanted.position || LowestFreeSlot(s) < 0) return 0;
        } else {
            // The program must close the current music stream before it can open another.
            if (s.music.loaded && !s.music.closed) return RaiseIllegal(), 0;
            // Only one music stream exists: opening another cuts the closed one off.
            if (s.music.loaded) FreeMusicLocked(s);
        }
    }
    if (wanted.sync) {
        plat::OwnedChunk chunk(mixer->load_wav(path), plat::ChunkFreer{mixer});
        if (chunk == nullptr) return 0;
        std::lock_guard<std::mutex> lock(s.tableLock);
        // The free slot is looked up again under the lock after the slow decode. If none is left,
        // the OwnedChunk frees the decoded sample on return.
        const int index = LowestFreeSlot(s);
        if (index < 0) return 0;
        mixer->volume(index, kFullVolume);
        mixer->describe_chunk(chunk.get(), "file", path);
        SoundSlot& slot = s.slots[static_cast<size_t>(index)];
        // Resets the slot so nothing from its earlier user, such as place, limit or paused state,
        // carries over.
        slot = SoundSlot{};
        slot.lengthSeconds = ChunkSeconds(*mixer, chunk.get());
        // From here the slot table owns it (FreeSlot).
        slot.chunk = chunk.release();
        slot.handle = TakeHandle(s);
        slot.capabilities =
            static_cast<uint8_t>(kCapSample | (wanted.volume ? kCapVolume : 0) |
                                 (wanted.pause ? kCapPause : 0) | (wanted.length ? kCapLength : 0));
        return slot.handle;
    }
    double length_seconds = -1.0;
    // Only a request for LEN pays for decoding the file as a sample, just to measure its length;
    // otherwise the length stays -1.
    if (wanted.length) {
        const plat::OwnedChunk probe(mixer->load_wav(path), plat::ChunkFreer{mixer});
        if (probe == nullptr) return 0;
        length_seconds = ChunkSeconds(*mixer, probe.get());
    }
    plat::MixerMusic* music = mixer->load_music(path);
    if (music == nullptr) return 0;
    std::lock_guard<std::mutex> lock(s.tableLock);
    mixer->volume_music(kFullVolume);
    const int type = mixer->music_type(music);
    // Only the MP3 music type is treated as seekable, so a SETPOS request on any other type frees
    // the stream and returns 0.
    if (wanted.position && type != plat::kMusicTypeMp3) {
        mixer->free_music(music);
        return 0;
    }
    MusicStream& m = s.music;
    m = MusicStream{};
    m.music = music;
    m.seekable = type == plat::kMusicTypeMp3;
    m.lengthSeconds = length_seconds;
    m.capabilities = static_cast<uint8_t>(
        (wanted.volume ? kCapVolume : 0) | (wanted.pause ? kCapPause : 0) |
        (wanted.length ? kCapLength : 0) | (wanted.position ? kCapPosition : 0));
    m.loaded = true;
    // Only one music stream exists, so its handle is always the fixed kMusicHandle.
    return kMusicHandle;
}

// Opens, plays and closes a file in one call. The value 2 in given_flags tells whether a volume
// was given. With sync = 1 and volume 0.5 the list becomes "SYNC,VOL", and the sound is set to 64
// on the mixer's scale before it starts.
void Snd_PlayFile(const RtString& name, int32_t sync, double volume, int32_t given_flags) {
    Snd_EnsureAudio();
    if (Err_IsPending()) return;
    const bool volume_given = (given_flags & 2) != 0;
    if (volume_given && !(volume >= 0.0 && volume <= 1.0)) return RaiseIllegal();
    // A volume of 1 is what every sound starts with; only another one needs the capability.
    const bool set_volume = volume_given && volume != 1.0;
    RtString capabilities = sync != 0 ? "SYNC" : "";
    if (set_volume) capabilities += sync != 0 ? ",VOL" : "VOL";
    const uint32_t handle = Snd_OpenFile(name, capabilities);
    // A failed open has either raised an error already or returned 0 without one; in both cases
    // nothing plays.
    if (handle == 0) return;
    if (set_volume) Snd_SetVolume(handle, volume);
    Snd_Play(handle);
    // Closing right after the play leaves it to ReclaimLocked to decide when the handle is freed.
    Snd_Close(handle);
}

void Snd_Play(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::unique_lock<std::mutex> lock(s.tableLock);
    PlayLocked(s, lock, handle, false);
}

void Snd_Loop(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::unique_lock<std::mutex> lock(s.tableLock);
    // If the stop raised the illegal error for a bad handle, the play is skipped, so the error is
    // raised only once.
    StopLocked(s, handle);
    if (!Err_IsPending()) PlayLocked(s, lock, handle, true);
}

void Snd_Stop(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::lock_guard<std::mutex> lock(s.tableLock);
    StopLocked(s, handle);
}

void Snd_Close(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (handle == kMusicHandle) {
        if (!MusicUsable(s)) return RaiseIllegal();
        // Closing only marks the handle. ReclaimLocked decides when its resources are freed, and
        // every later operation on the handle raises the illegal error.
        s.music.closed = true;
    } else {
        const int index = UsableSlot(s, handle);
        if (index < 0) return RaiseIllegal();
        s.slots[static_cast<size_t>(index)].closed = 1;
    }
    ReclaimLocked(s);
}

void Snd_Reclaim() {
    SoundRuntime& s = Sound();
    std::lock_guard<std::mutex> lock(s.tableLock);
    // Needs only a mixer and skips Prepare's checks, so it still runs while an error is pending.
    if (s.mixer != nullptr) ReclaimLocked(s);
}

void Snd_Pause(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (!Require(s, handle, kCapPause)) return;
    const uint32_t now = NowTick();
    if (handle == kMusicHandle) {
        MusicStream& m = s.music;
        // Pausing music that is not sounding, or is already paused, does nothing and raises no
        // error.
        if (m.playing && !m.paused && s.mixer->playing_music()) {
            s.mixer->pause_music();
            m.pauseTick = now;
            m.paused = true;
        }
        return;
    }
    const int index = FindSlot(s, handle);
    // A slot that is not sounding is likewise left alone.
    if (SlotSounding(s, index)) {
        s.mixer->pause(index);
        s.slots[static_cast<size_t>(index)].pauseTick = now;
        s.slots[static_cast<size_t>(index)].paused = 1;
    }
}

int32_t Snd_IsPaused(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return 0;
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (!Require(s, handle, kCapPause)) return 0;
    // True is returned as -1 and false as 0, as in the other queries here.
    if (handle == kMusicHandle) return s.music.paused ? -1 : 0;
    return s.slots[static_cast<size_t>(FindSlot(s, handle))].paused != 0 ? -1 : 0;
}

int32_t Snd_IsPlaying(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return 0;
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (!Require(s, handle, 0)) return 0;
    if (handle == kMusicHandle) {
        MusicStream& m = s.music;
        // A one-shot stream that the mixer has finished is marked as no longer playing here, the
        // first time it is asked about.
        if (m.playing && !m.paused && !m.looping && !s.mixer->playing_music()) m.playing = false;
        return m.playing && !m.paused ? -1 : 0;
    }
    return SlotSounding(s, FindSlot(s, handle)) ? -1 : 0;
}

void Snd_SetVolume(uint32_t handle, double volume) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    // The range is checked before the capability, so an out-of-range volume raises the error even
    // for a handle opened without VOL.
    if (!(volume >= 0.0 && volume <= 1.0)) return RaiseIllegal();
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (!Require(s, handle, kCapVolume)) return;
    const int value = VolumeValue(volume);
    if (handle == kMusicHandle) {
        // The plain volume is kept so Snd_Place can apply a new distance to it. The mixer gets the
        // volume scaled by the distance factor: 0.5 with a factor of 0.5 sends 32.
        s.music.volume = static_cast<float>(volume);
        s.mixer->volume_music(static_cast<int>(value * s.music.distanceFactor));
        return;
    }
    const int index = FindSlot(s, handle);
    SoundSlot& slot = s.slots[static_cast<size_t>(index)];
    slot.volume = static_cast<float>(volume);
    s.mixer->volume(index, static_cast<int>(value * slot.volumeFactor));
}

double Snd_Length(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return 0.0;
    std::lock_guard<std::mutex> lock(s.tableLock);
    // A handle opened without LEN fails here, so a music handle that gets this far always returns
    // its measured length rather than -1.
    if (!Require(s, handle, kCapLength)) return 0.0;
    if (handle == kMusicHandle) return s.music.lengthSeconds;
    return s.slots[static_cast<size_t>(FindSlot(s, handle))].lengthSeconds;
}

double Snd_Elapsed(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return 0.0;
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (!Require(s, handle, 0)) return 0.0;
    const uint32_t now = NowTick();
    if (handle == kMusicHandle) {
        const MusicStream& m = s.music;
        if (!m.playing) return 0.0;
        // Unsigned tick difference in milliseconds; while paused, the clock stops at the pause
        // tick. Started at 1000 and read at 4500, it gives 3.5 seconds.
        return static_cast<double>((m.paused ? m.pauseTick : now) - m.startTick) / 1000.0;
    }
    const int index = FindSlot(s, handle);
    // Refreshes the slot's started state before it is read.
    UpdateStarted(s, index);
    const SoundSlot& slot = s.slots[static_cast<size_t>(index)];
    if (slot.started == 0) return 0.0;
    return static_cast<double>((slot.paused != 0 ? slot.pauseTick : now) - slot.startTick) / 1000.0;
}

void Snd_SetLimit(uint32_t handle, double seconds) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::lock_guard<std::mutex> lock(s.tableLock);
    if (!Require(s, handle, 0)) return;
    // 2147483 seconds is the most that still fits in int32 milliseconds (2147483000). A NaN fails
    // the check too.
    if (!(seconds >= 0.0 && seconds <= 2147483.0)) return RaiseIllegal();
    // The limit takes effect at the next play, where PlayLocked reads it. Music keeps it in
    // seconds, a slot in milliseconds.
    if (handle == kMusicHandle) {
        s.music.limitSeconds = seconds;
        return;
    }
    s.slots[static_cast<size_t>(FindSlot(s, handle))].limitMs =
        static_cast<int32_t>(std::llround(seconds * 1000.0));
}

void Snd_SetPosition(uint32_t handle, double seconds) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::unique_lock<std::mutex> lock(s.tableLock);
    if (handle != kMusicHandle) return RaiseIllegal();
    if (!Require(s, handle, kCapPosition)) return;
    // Seeking needs a stream of the seekable type; a negative or NaN position raises the error.
    if (!s.music.seekable || !(seconds >= 0.0)) return RaiseIllegal();
    // A stream that is not playing keeps the position until PlayLocked starts it.
    if (!s.music.playing) {
        s.music.pendingPosition = seconds;
        return;
    }
    // The decoder needs a moment between stopping, rewinding and seeking.
    plat::MixerMusic* music = s.music.music;
    lock.unlock();
    SleepMs(100);
    lock.lock();
    // Each wait drops the lock, so afterwards the code checks that the same stream is still
    // loaded.
    if (s.music.music != music || !s.music.loaded) return;
    s.mixer->rewind_music();
    lock.unlock();
    SleepMs(100);
    lock.lock();
    if (s.music.music != music || !s.music.loaded) return;
    s.mixer->set_music_position(seconds);
    // Elapsed time then reads the new position: a seek to 30 seconds sets the start 30000 ticks
    // back.
    s.music.startTick = NowTick() - static_cast<uint32_t>(std::llround(seconds * 1000.0));
}

void Snd_Place(uint32_t handle, double x, double y, double z) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return;
    std::lock_guard<std::mutex> lock(s.tableLock);
    // Placing changes loudness, so it requires the VOL capability rather than one of its own.
    if (!Require(s, handle, kCapVolume)) return;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return RaiseIllegal();
    if (handle == kMusicHandle) {
        // Music gets no direction, only a distance that fades it linearly. A distance of 500 gives
        // a factor of 0.5; distances below 1 count as 0, and anything from 1000 on silences it.
        double distance = std::sqrt(x * x + y * y + z * z);
        if (distance < 1.0) distance = 0.0;
        if (distance > 1000.0) distance = 1000.0;
        s.music.distanceFactor = static_cast<float>((1000.0 - distance) / 1000.0);
        const int volume = VolumeValue(s.music.volume);
        s.mixer->volume_music(static_cast<int>(volume * s.music.distanceFactor));
        return;
    }
    const int index = FindSlot(s, handle);
    SoundSlot& slot = s.slots[static_cast<size_t>(index)];
    slot.x = static_cast<float>(x);
    slot.y = static_cast<float>(y);
    slot.z = static_cast<float>(z);
    // The place stays on the slot so PlayLocked can apply it again after halting the channel.
    ApplyPlaceLocked(s, index);
}

// Puts a new handle in the lowest free slot. The new slot shares the source's chunk pointer and
// takes its samples, length and capabilities. Place, volume, limit and playing state start from
// SoundSlot's defaults. Returns 0 without an error when no slot is free.
uint32_t Snd_Copy(uint32_t handle) {
    SoundRuntime& s = Sound();
    if (!Prepare(s)) return 0;
    std::lock_guard<std::mutex> lock(s.tableLock);
    // Only samples carry kCapSample, so the music stream cannot be copied.
    if (handle == kMusicHandle) return RaiseIllegal(), 0;
    if (!Require(s, handle, kCapSample)) return 0;
    const int from = FindSlot(s, handle);
    const int index = LowestFreeSlot(s);
    if (index < 0) return 0;
    const SoundSlot& source = s.slots[static_cast<size_t>(from)];
    SoundSlot copy;
    copy.chunk = source.chunk;
    copy.samples = source.samples;
    copy.lengthSeconds = source.lengthSeconds;
    copy.capabilities = source.capabilities;
    copy.handle = TakeHandle(s);
    s.mixer->volume(index, kFullVolume);
    s.slots[static_cast<size_t>(index)] = std::move(copy);
    return s.slots[static_cast<size_t>(index)].handle;
}
