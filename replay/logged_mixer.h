// The real mixer with the virtual mixer's sound log, for replays that time the real one.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "mixer.h"

// Passes every call to the mixer it wraps and writes "<ms> <kind> <what>" for every start to a
// file, as plat::VirtualMixer::stream_log does, with the clock's ticks of the call.
class LoggedMixer final : public plat::Mixer {
  public:
    LoggedMixer(std::unique_ptr<plat::Mixer> inner, std::FILE* log_file);

    bool open_audio(int frequency_hz, uint16_t format, int channels, int chunk_frames) override {
        return inner_->open_audio(frequency_hz, format, channels, chunk_frames);
    }
    void close_audio() override { inner_->close_audio(); }
    int allocate_channels(int count) override { return inner_->allocate_channels(count); }
    plat::MixerChunk* quick_load_raw(uint8_t* bytes, uint32_t length_bytes) override {
        return inner_->quick_load_raw(bytes, length_bytes);
    }
    plat::MixerChunk* load_wav(const std::string& path) override;
    uint32_t chunk_length_bytes(const plat::MixerChunk* chunk) override {
        return inner_->chunk_length_bytes(chunk);
    }
    void free_chunk(plat::MixerChunk* chunk) override;
    void describe_chunk(plat::MixerChunk* chunk, const std::string& kind,
                        const std::string& what) override;
    int volume(int channel, int volume) override { return inner_->volume(channel, volume); }
    int play_channel_timed(int channel, plat::MixerChunk* chunk, int loops, int limit_ms) override;
    void halt_channel(int channel) override { inner_->halt_channel(channel); }
    bool playing(int channel) override { return inner_->playing(channel); }
    void pause(int channel) override { inner_->pause(channel); }
    void resume(int channel) override { inner_->resume(channel); }
    void set_position(int channel, int16_t angle_degrees, uint8_t distance) override {
        inner_->set_position(channel, angle_degrees, distance);
    }
    plat::MixerMusic* load_music(const std::string& path) override;
    void free_music(plat::MixerMusic* music) override;
    int music_type(const plat::MixerMusic* music) override { return inner_->music_type(music); }
    int play_music(plat::MixerMusic* music, int loops) override;
    void halt_music() override { inner_->halt_music(); }
    void pause_music() override { inner_->pause_music(); }
    void resume_music() override { inner_->resume_music(); }
    void rewind_music() override { inner_->rewind_music(); }
    int set_music_position(double seconds) override { return inner_->set_music_position(seconds); }
    bool playing_music() override { return inner_->playing_music(); }
    int volume_music(int volume) override { return inner_->volume_music(volume); }

    // Everything written to the log so far.
    std::string streamed_log() const;

  private:
    void log(const std::string& kind, const std::string& what);

    std::unique_ptr<plat::Mixer> inner_;
    std::FILE* log_file_ = nullptr;
    mutable std::mutex mutex_;
    // What each chunk and music stream is, as described or loaded.
    std::map<const void*, std::pair<std::string, std::string>> names_;
};
