// The virtual mixer: sounds that last their length on the clock seam, and a log of every start.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "virtual_mixer.h"

#include <vorbis/vorbisfile.h>

#include <utility>

#include "platform.h"

namespace plat {

// A raw chunk points at the caller's samples; a chunk measured from a file has no bytes, only a
// length. kind and what label its starts in the log.
struct VirtualMixer::Chunk {
    const uint8_t* bytes = nullptr;  // the caller's samples (raw chunks only)
    uint32_t length_bytes = 0;
    std::string kind;
    std::string what;
    std::vector<uint8_t> kept;  // copy of the samples when the mixer keeps them
};

// length_bytes is frames at the output rate times 2 bytes times the output channels.
struct VirtualMixer::Music {
    std::string name;
    int64_t length_bytes = 0;  // at the output rate and channels
};

namespace {
constexpr int kMusicTypeOgg = 5;  // what SDL_mixer 1.2 reports for an Ogg Vorbis stream

// Looks the handle up by address among the owned objects, so a handle this mixer never made, or
// one already freed, gives null instead of being dereferenced.
template <typename T>
T* Own(const std::map<const T*, std::unique_ptr<T>>& owned, const void* handle) {
    const auto found = owned.find(static_cast<const T*>(handle));
    return found == owned.end() ? nullptr : found->second.get();
}

// Builds "<ms> <kind> <what>", dropping the last part when what is empty: start_ms 1500, kind
// "file", what "a.ogg" gives "1500 file a.ogg".
std::string LogLine(const VirtualStart& start) {
    std::string line = std::to_string(start.start_ms) + " " + start.kind;
    if (!start.what.empty()) line += " " + start.what;
    return line;
}

}  // namespace

// Starts with eight channels until allocate_channels changes the count.
VirtualMixer::VirtualMixer(bool keep_samples) : keep_samples_(keep_samples), channels_(8) {}

VirtualMixer::~VirtualMixer() = default;

// With no clock installed, time reads as 0.
int64_t VirtualMixer::now_ms() const {
    Clock* clock = Plat().clock;
    return clock == nullptr ? 0 : int64_t{clock->ticks_ms()};
}

// Counts callbacks on a grid that starts at open_ms_, one every chunk_frames_/frequency_hz_
// seconds, and returns 0 before the opening. For example, opened at 0 with 22050 Hz and 1024
// frames, ms 0 to 46 give 1 (only the opening callback), while ms 47 gives 1036350/1024000 + 1 =
// 2.
int64_t VirtualMixer::callbacks_run(int64_t now_ms) const {
    if (now_ms < open_ms_) return 0;
    // Callback k runs k chunks' time after the opening, in whole milliseconds of the clock.
    return (now_ms - open_ms_) * frequency_hz_ / (int64_t{chunk_frames_} * 1000) + 1;
}

// Each callback after first_callback takes one chunk of chunk_frames_ × 2 bytes × output channels.
// With 1024 frames in stereo that is 4096 bytes, so two callbacks past first_callback add 8192
// bytes. A paused sound keeps the bytes it had when paused.
int64_t VirtualMixer::played_bytes(const Playback& playback, int64_t now_ms) const {
    if (playback.paused) return playback.played_bytes;
    const int64_t callbacks = callbacks_run(now_ms) - playback.first_callback;
    const int64_t chunk_bytes = int64_t{chunk_frames_} * 2 * output_channels_;
    return playback.played_bytes + (callbacks > 0 ? callbacks * chunk_bytes : 0);
}

// A paused sound counts as sounding. A total of -1 never runs out. With a 4096-byte total, one
// callback past the start takes 4096 bytes, and that is no longer less than the total, so the
// sound ends there.
bool VirtualMixer::sounding(const Playback& playback, int64_t now_ms) const {
    if (playback.paused) return true;
    // The time limit ends it at the first callback after the limit has passed.
    if (playback.limit_ms >= 0 &&
        callbacks_run(now_ms) > callbacks_run(playback.start_ms + playback.limit_ms)) {
        return false;
    }
    return playback.total_bytes < 0 || played_bytes(playback, now_ms) < playback.total_bytes;
}

// first_callback is the number of callbacks already run, so nothing is taken before the next
// callback.
VirtualMixer::Playback VirtualMixer::start_playback(int64_t total_bytes, int limit_ms,
                                                    int64_t now_ms) const {
    Playback playback;
    playback.first_callback = callbacks_run(now_ms);
    playback.total_bytes = total_bytes;
    playback.start_ms = now_ms;
    playback.limit_ms = limit_ms;
    return playback;
}

// start_ms becomes minus the time already played; resume adds the new now back. Started at 1000,
// paused at 1300, resumed at 2000: start_ms becomes -300, then 1700, so the limit is shifted by
// the 700 ms pause.
void VirtualMixer::pause_playback(Playback& playback, int64_t now_ms) const {
    if (playback.paused) return;
    playback.played_bytes = played_bytes(playback, now_ms);
    playback.paused = true;
    playback.start_ms -= now_ms;  // the time limit stands still while paused
}

// Counting restarts from the callbacks run so far, so the frozen played_bytes grows again from the
// next callback.
void VirtualMixer::resume_playback(Playback& playback, int64_t now_ms) const {
    if (!playback.paused) return;
    playback.paused = false;
    playback.first_callback = callbacks_run(now_ms);
    playback.start_ms += now_ms;
}

// While paused, played_bytes is returned as it stands and resume resets first_callback, so only a
// sound that is playing needs its callback origin moved.
void VirtualMixer::seek_playback(Playback& playback, int64_t played_bytes, int64_t now_ms) const {
    playback.played_bytes = played_bytes;
    if (!playback.paused) playback.first_callback = callbacks_run(now_ms);
}

// The time is truncated to 32 bits. When a log file is set, the start is written at once and not
// kept, so starts_ never sees it.
void VirtualMixer::record_start(int channel, const std::string& kind, const std::string& what,
                                uint32_t length_bytes, const std::vector<uint8_t>& bytes) {
    VirtualStart start;
    start.start_ms = static_cast<uint32_t>(now_ms());
    start.channel = channel;
    start.kind = kind;
    start.what = what;
    start.length_bytes = length_bytes;
    start.bytes = bytes;
    if (log_file_ != nullptr) {
        const std::string line = LogLine(start) + "\n";
        std::fwrite(line.data(), 1, line.size(), log_file_);
        return;
    }
    starts_.push_back(std::move(start));
}

// Opens the file only to read its headers: total PCM frames of the whole stream and the rate. Both
// are scaled to the output rate with truncation, so 88200 frames at 44100 Hz opened at 22050 Hz
// give 44100. It reads frequency_hz_, so the caller holds the lock.
int64_t VirtualMixer::file_frames(const std::string& path) const {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return -1;
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    const vorbis_info* info = ov_info(&file, -1);
    const long rate = info == nullptr ? 0 : info->rate;
    ov_clear(&file);
    if (frames < 0 || rate <= 0) return -1;
    return static_cast<int64_t>(frames) * frequency_hz_ / rate;
}

// The format is ignored. A refused or invalid open leaves the previous settings. A successful one
// moves the callback grid to start now, and open_count_ counts only these.
bool VirtualMixer::open_audio(int frequency_hz, uint16_t /*format*/, int channels,
                              int chunk_frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (refuse_open_ || frequency_hz <= 0 || channels <= 0 || chunk_frames <= 0) return false;
    open_ = true;
    ++open_count_;
    frequency_hz_ = frequency_hz;
    output_channels_ = channels;
    chunk_frames_ = chunk_frames;
    open_ms_ = now_ms();
    return true;
}

// Clears every channel, including its volume, but keeps the channel count and all loaded chunks
// and music. Music stops because current_music_ is cleared.
void VirtualMixer::close_audio() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
    for (Channel& channel : channels_) channel = Channel{};
    current_music_ = nullptr;
}

// A negative count only asks for the number. Shrinking drops the last channels, and growing adds
// channels in their default state.
int VirtualMixer::allocate_channels(int count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count >= 0) channels_.resize(static_cast<size_t>(count));
    return static_cast<int>(channels_.size());
}

// Keeps the caller's pointer, and copies the bytes only when keeping samples. The handle is the
// Chunk's own address. kind and what stay empty until describe_chunk sets them.
MixerChunk* VirtualMixer::quick_load_raw(uint8_t* bytes, uint32_t length_bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || bytes == nullptr) return nullptr;
    auto chunk = std::make_unique<Chunk>();
    chunk->bytes = bytes;
    chunk->length_bytes = length_bytes;
    if (keep_samples_) chunk->kept.assign(bytes, bytes + length_bytes);
    Chunk* handle = chunk.get();
    chunks_.emplace(handle, std::move(chunk));
    return reinterpret_cast<MixerChunk*>(handle);
}

// Not guarded by the lock, so it must be set before other threads use the mixer.
void VirtualMixer::set_file_open_wait(std::function<void()> wait) {
    file_open_wait_ = std::move(wait);
}

// A slow decode keeps the caller busy, not the mixer: the wait holds no lock.
void VirtualMixer::wait_as_decoding() const {
    if (file_open_wait_) file_open_wait_();
}

// Waits before taking the lock, so other threads can use the mixer during the simulated decode.
// The byte length is truncated to 32 bits.
MixerChunk* VirtualMixer::load_wav(const std::string& path) {
    wait_as_decoding();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return nullptr;
    const int64_t frames = file_frames(path);
    if (frames < 0) return nullptr;
    auto chunk = std::make_unique<Chunk>();
    chunk->length_bytes = static_cast<uint32_t>(frames * 2 * output_channels_);
    chunk->kind = "file";
    chunk->what = path;
    Chunk* handle = chunk.get();
    chunks_.emplace(handle, std::move(chunk));
    return reinterpret_cast<MixerChunk*>(handle);
}

// Gives 0 for an unknown or freed handle.
uint32_t VirtualMixer::chunk_length_bytes(const MixerChunk* chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Chunk* own = Own(chunks_, chunk);
    return own == nullptr ? 0 : own->length_bytes;
}

void VirtualMixer::free_chunk(MixerChunk* chunk) {
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk* own = Own(chunks_, chunk);
    if (own == nullptr) return;
    // Like the real mixer, freeing a chunk stops every channel that plays it.
    for (Channel& channel : channels_) {
        if (channel.chunk == own) {
            channel.chunk = nullptr;
            channel.playback = Playback{};
        }
    }
    // Erasing destroys the Chunk and any copy of its samples, so the handle must not be used
    // afterwards.
    chunks_.erase(own);
}

// The new labels apply to starts made after this call; starts already logged keep their old ones.
void VirtualMixer::describe_chunk(MixerChunk* chunk, const std::string& kind,
                                  const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk* own = Own(chunks_, chunk);
    if (own == nullptr) return;
    own->kind = kind;
    own->what = what;
}

// A volume above 128 is clamped, and a negative one only reads. With a negative channel, it
// returns the average of the previous volumes (128 and 64 give 96) and sets all of them. A channel
// out of range gives 0.
int VirtualMixer::volume(int channel, int volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int clamped = volume > 128 ? 128 : volume;
    if (channel < 0) {
        int total = 0;
        for (Channel& each : channels_) {
            total += each.volume;
            if (clamped >= 0) each.volume = clamped;
        }
        return channels_.empty() ? 0 : total / static_cast<int>(channels_.size());
    }
    if (static_cast<size_t>(channel) >= channels_.size()) return 0;
    const int previous = channels_[static_cast<size_t>(channel)].volume;
    if (clamped >= 0) channels_[static_cast<size_t>(channel)].volume = clamped;
    return previous;
}

// A negative channel takes the first one that is empty or has finished, and gives -1 when none is.
// Loops n plays the chunk n+1 times: 4096 bytes with loops 2 is 12288. Loops -1 plays without end.
int VirtualMixer::play_channel_timed(int channel, MixerChunk* chunk, int loops, int limit_ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    Chunk* own = Own(chunks_, chunk);
    if (!open_ || own == nullptr) return -1;
    const int64_t now = now_ms();
    if (channel < 0) {
        for (size_t i = 0; i < channels_.size(); ++i) {
            if (channels_[i].chunk == nullptr || !sounding(channels_[i].playback, now)) {
                channel = static_cast<int>(i);
                break;
            }
        }
        if (channel < 0) return -1;
    }
    if (static_cast<size_t>(channel) >= channels_.size()) return -1;
    Channel& target = channels_[static_cast<size_t>(channel)];
    target.chunk = own;
    const int64_t total_bytes = loops < 0 ? -1 : int64_t{own->length_bytes} * (loops + 1);
    target.playback = start_playback(total_bytes, limit_ms, now);
    record_start(channel, own->kind, own->what, own->length_bytes, own->kept);
    return channel;
}

// A negative channel halts them all.
void VirtualMixer::halt_channel(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channel < 0 || static_cast<size_t>(channel) == i) {
            channels_[i].chunk = nullptr;
            channels_[i].playback = Playback{};
        }
    }
}

// A negative channel asks whether any channel is sounding.
bool VirtualMixer::playing(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = now_ms();
    for (size_t i = 0; i < channels_.size(); ++i) {
        if ((channel < 0 || static_cast<size_t>(channel) == i) && channels_[i].chunk != nullptr &&
            sounding(channels_[i].playback, now)) {
            return true;
        }
    }
    return false;
}

// Only channels still sounding are paused, because a paused playback counts as sounding and a
// finished one would otherwise look alive again.
void VirtualMixer::pause(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = now_ms();
    for (size_t i = 0; i < channels_.size(); ++i) {
        Channel& each = channels_[i];
        if ((channel < 0 || static_cast<size_t>(channel) == i) && each.chunk != nullptr &&
            sounding(each.playback, now)) {
            pause_playback(each.playback, now);
        }
    }
}

// resume_playback does nothing on a playback that is not paused, so empty or playing channels are
// left as they are.
void VirtualMixer::resume(int channel) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int64_t now = now_ms();
    for (size_t i = 0; i < channels_.size(); ++i) {
        if (channel < 0 || static_cast<size_t>(channel) == i) {
            resume_playback(channels_[i].playback, now);
        }
    }
}

// Only stored; position has no effect on timing or on the log.
void VirtualMixer::set_position(int channel, int16_t angle_degrees, uint8_t distance) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return;
    channels_[static_cast<size_t>(channel)].angle_degrees = angle_degrees;
    channels_[static_cast<size_t>(channel)].distance = distance;
}

// Measured like load_wav, but the length is kept in 64 bits.
MixerMusic* VirtualMixer::load_music(const std::string& path) {
    wait_as_decoding();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_) return nullptr;
    const int64_t frames = file_frames(path);
    if (frames < 0) return nullptr;
    auto music = std::make_unique<Music>();
    music->name = path;
    music->length_bytes = frames * 2 * output_channels_;
    Music* handle = music.get();
    music_.emplace(handle, std::move(music));
    return reinterpret_cast<MixerMusic*>(handle);
}

void VirtualMixer::free_music(MixerMusic* music) {
    std::lock_guard<std::mutex> lock(mutex_);
    Music* own = Own(music_, music);
    if (own == nullptr) return;
    if (current_music_ == own) current_music_ = nullptr;  // freeing the playing music stops it
    music_.erase(own);
}

// Every loaded stream was measured as Ogg Vorbis, so any known handle reports that type; an
// unknown one gives 0.
int VirtualMixer::music_type(const MixerMusic* music) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Own(music_, music) == nullptr ? 0 : kMusicTypeOgg;
}

int VirtualMixer::play_music(MixerMusic* music, int loops) {
    std::lock_guard<std::mutex> lock(mutex_);
    Music* own = Own(music_, music);
    if (!open_ || own == nullptr) return -1;
    current_music_ = own;
    // The music's loops count its plays (0 and 1 both once), unlike a channel's repeats.
    music_playback_ =
        start_playback(loops < 0 ? -1 : own->length_bytes * (loops == 0 ? 1 : loops), -1, now_ms());
    // Music is logged as channel -1 with length 0 and no samples, and it has no time limit. Loops
    // 3 on a 1000-byte stream gives a total of 3000.
    record_start(-1, "file", own->name, 0, {});
    return 0;
}

void VirtualMixer::halt_music() {
    std::lock_guard<std::mutex> lock(mutex_);
    current_music_ = nullptr;
    music_playback_ = Playback{};
}

// Without current music there is nothing to pause.
void VirtualMixer::pause_music() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_music_ != nullptr) pause_playback(music_playback_, now_ms());
}

// No check for current music is needed: a playback that is not paused is left alone.
void VirtualMixer::resume_music() {
    std::lock_guard<std::mutex> lock(mutex_);
    resume_playback(music_playback_, now_ms());
}

void VirtualMixer::rewind_music() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_music_ != nullptr) seek_playback(music_playback_, 0, now_ms());
}

// Seconds become frames at the output rate, truncated: 1.5 s at 22050 Hz in stereo is 33075
// frames, or 132300 bytes. A position past the end makes the music stop sounding at once.
int VirtualMixer::set_music_position(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (current_music_ == nullptr) return -1;
    const auto frames = static_cast<int64_t>(seconds * frequency_hz_);
    seek_playback(music_playback_, frames * 2 * output_channels_, now_ms());
    return 0;
}

// The caller holds the lock.
bool VirtualMixer::music_sounding(int64_t now_ms) const {
    return current_music_ != nullptr && sounding(music_playback_, now_ms);
}

bool VirtualMixer::playing_music() {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_sounding(now_ms());
}

// A negative volume only reads.
int VirtualMixer::volume_music(int volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    const int previous = music_volume_;
    if (volume >= 0) music_volume_ = volume > 128 ? 128 : volume;
    return previous;
}

void VirtualMixer::refuse_open(bool refuse) {
    std::lock_guard<std::mutex> lock(mutex_);
    refuse_open_ = refuse;
}

bool VirtualMixer::is_open() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

int VirtualMixer::open_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_count_;
}

// Returns a copy taken under the lock.
std::vector<VirtualStart> VirtualMixer::starts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return starts_;
}

// Covers only the starts kept in memory, not those streamed to a file.
std::vector<std::string> VirtualMixer::log_lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> lines;
    lines.reserve(starts_.size());
    for (const VirtualStart& start : starts_) lines.push_back(LogLine(start));
    return lines;
}

void VirtualMixer::stream_log(std::FILE* file) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_file_ = file;
}

// Reads the file back from its start, so it must be open for reading as well as writing. It then
// seeks to the end so that later lines append.
std::string VirtualMixer::streamed_log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string log;
    if (log_file_ == nullptr) return log;
    std::fflush(log_file_);
    std::rewind(log_file_);
    char piece[4096];
    size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, log_file_)) > 0) log.append(piece, got);
    // The next line goes after the last, as before.
    std::fseek(log_file_, 0, SEEK_END);
    return log;
}

// Gives -1 for a channel out of range.
int VirtualMixer::channel_volume(int channel) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return -1;
    return channels_[static_cast<size_t>(channel)].volume;
}

int VirtualMixer::music_volume() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_volume_;
}

// A stream that is loaded but has run out, or is halted, gives "".
std::string VirtualMixer::music_playing_name() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_sounding(now_ms()) ? current_music_->name : std::string();
}

// Chunks made and not yet freed.
size_t VirtualMixer::live_chunks() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return chunks_.size();
}

size_t VirtualMixer::live_music() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return music_.size();
}

}  // namespace plat
