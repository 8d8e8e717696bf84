// The real mixer with a sound log.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "logged_mixer.h"

#include "platform.h"

LoggedMixer::LoggedMixer(std::unique_ptr<plat::Mixer> inner, std::FILE* log_file)
    : inner_(std::move(inner)), log_file_(log_file) {}

// Only a successful load is named, keyed by the chunk's address with kind "file" and its path.
plat::MixerChunk* LoggedMixer::load_wav(const std::string& path) {
    plat::MixerChunk* chunk = inner_->load_wav(path);
    if (chunk != nullptr) {
        const std::lock_guard<std::mutex> lock(mutex_);
        names_[chunk] = {"file", path};
    }
    return chunk;
}

// The name goes before the inner mixer frees the chunk, so a chunk loaded at the same address
// afterwards cannot lose its new name to this erase.
void LoggedMixer::free_chunk(plat::MixerChunk* chunk) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        names_.erase(chunk);
    }
    inner_->free_chunk(chunk);
}

// Overwrites any earlier name, including the "file" name that load_wav gave.
void LoggedMixer::describe_chunk(plat::MixerChunk* chunk, const std::string& kind,
                                 const std::string& what) {
    const std::lock_guard<std::mutex> lock(mutex_);
    names_[chunk] = {kind, what};
}

// Logs only when the inner mixer returns a channel (>= 0) and the chunk has a name; a chunk from
// quick_load_raw that was never described plays unlogged.
int LoggedMixer::play_channel_timed(int channel, plat::MixerChunk* chunk, int loops, int limit_ms) {
    const int played = inner_->play_channel_timed(channel, chunk, loops, limit_ms);
    if (played >= 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = names_.find(chunk);
        if (found != names_.end()) log(found->second.first, found->second.second);
    }
    return played;
}

plat::MixerMusic* LoggedMixer::load_music(const std::string& path) {
    plat::MixerMusic* music = inner_->load_music(path);
    if (music != nullptr) {
        const std::lock_guard<std::mutex> lock(mutex_);
        names_[music] = {"file", path};
    }
    return music;
}

void LoggedMixer::free_music(plat::MixerMusic* music) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        names_.erase(music);
    }
    inner_->free_music(music);
}

// Here success is a return of 0, unlike play_channel_timed.
int LoggedMixer::play_music(plat::MixerMusic* music, int loops) {
    const int played = inner_->play_music(music, loops);
    if (played == 0) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = names_.find(music);
        if (found != names_.end()) log(found->second.first, found->second.second);
    }
    return played;
}

// The caller holds the lock.
void LoggedMixer::log(const std::string& kind, const std::string& what) {
    // Without a clock the time is 0. With ticks 1500, kind "file" and what "a.ogg", the line is
    // "1500 file a.ogg"; an empty what leaves no trailing space.
    plat::Clock* clock = plat::Plat().clock;
    std::string line = std::to_string(clock == nullptr ? 0 : clock->ticks_ms()) + " " + kind;
    if (!what.empty()) line += " " + what;
    line += "\n";
    std::fwrite(line.data(), 1, line.size(), log_file_);
}

// Flushes so buffered lines reach the file, reads it from the start, then seeks back to the end so
// later log lines append. The lock keeps log() from writing in between.
std::string LoggedMixer::streamed_log() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    std::fflush(log_file_);
    std::rewind(log_file_);
    char piece[4096];
    size_t got = 0;
    while ((got = std::fread(piece, 1, sizeof piece, log_file_)) > 0) text.append(piece, got);
    std::fseek(log_file_, 0, SEEK_END);
    return text;
}
