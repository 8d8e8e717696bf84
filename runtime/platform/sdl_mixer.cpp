// The real mixer seam: each call goes straight to SDL_mixer 1.2.
// SPDX-License-Identifier: GPL-2.0-or-later
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <mutex>

#include "mixer.h"
#include "process_exit.h"
#include "sdl_deleters.h"

namespace plat {

namespace {

// The seam's opaque handles are SDL_mixer's own objects; MixerChunk and MixerMusic are never
// defined, so a pointer only travels through them and back.
Mix_Chunk* ToSdl(MixerChunk* chunk) {
    return reinterpret_cast<Mix_Chunk*>(chunk);
}
const Mix_Chunk* ToSdl(const MixerChunk* chunk) {
    return reinterpret_cast<const Mix_Chunk*>(chunk);
}
MixerChunk* FromSdl(Mix_Chunk* chunk) {
    return reinterpret_cast<MixerChunk*>(chunk);
}
Mix_Music* ToSdl(MixerMusic* music) {
    return reinterpret_cast<Mix_Music*>(music);
}
const Mix_Music* ToSdl(const MixerMusic* music) {
    return reinterpret_cast<const Mix_Music*>(music);
}
MixerMusic* FromSdl(Mix_Music* music) {
    return reinterpret_cast<MixerMusic*>(music);
}

void CloseAudioAtExit() {
    Mix_CloseAudio();
}

class SdlMixer final : public Mixer {
  public:
    bool open_audio(int frequency_hz, uint16_t format, int channels, int chunk_frames) override {
        if (Mix_OpenAudio(frequency_hz, format, channels, chunk_frames) == -1) return false;
        // Closing twice is harmless (the library counts its openings), so a later explicit
        // close_audio and this handler do not get in each other's way. Never while the
        // runtime's threads may still play sounds: the exit guard runs it only at a normal end.
        static std::once_flag registered;
        std::call_once(registered, [] { ExitGuard_AtNormalExit(CloseAudioAtExit); });
        return true;
    }

    void close_audio() override { Mix_CloseAudio(); }

    int allocate_channels(int count) override { return Mix_AllocateChannels(count); }

    MixerChunk* quick_load_raw(uint8_t* bytes, uint32_t length_bytes) override {
        return Keep(ChunkPtr(Mix_QuickLoad_RAW(bytes, length_bytes)));
    }

    MixerChunk* load_wav(const std::string& path) override {
        SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
        if (stream == nullptr) return nullptr;
        return Keep(ChunkPtr(Mix_LoadWAV_RW(stream, 1)));  // the mixer frees the stream
    }

    uint32_t chunk_length_bytes(const MixerChunk* chunk) override {
        return chunk == nullptr ? 0 : ToSdl(chunk)->alen;
    }

    void free_chunk(MixerChunk* chunk) override {
        std::lock_guard<std::mutex> lock(owned_mutex_);
        chunks_.erase(ToSdl(chunk));
    }

    int volume(int channel, int volume) override { return Mix_Volume(channel, volume); }

    int play_channel_timed(int channel, MixerChunk* chunk, int loops, int limit_ms) override {
        return Mix_PlayChannelTimed(channel, ToSdl(chunk), loops, limit_ms);
    }

    void halt_channel(int channel) override { Mix_HaltChannel(channel); }
    bool playing(int channel) override { return Mix_Playing(channel) != 0; }
    void pause(int channel) override { Mix_Pause(channel); }
    void resume(int channel) override { Mix_Resume(channel); }

    void set_position(int channel, int16_t angle_degrees, uint8_t distance) override {
        Mix_SetPosition(channel, angle_degrees, distance);
    }

    MixerMusic* load_music(const std::string& path) override {
        return Keep(MusicPtr(Mix_LoadMUS(path.c_str())));
    }

    void free_music(MixerMusic* music) override {
        std::lock_guard<std::mutex> lock(owned_mutex_);
        music_.erase(ToSdl(music));
    }

    int music_type(const MixerMusic* music) override {
        return static_cast<int>(Mix_GetMusicType(ToSdl(music)));
    }

    int play_music(MixerMusic* music, int loops) override {
        return Mix_PlayMusic(ToSdl(music), loops);
    }

    void halt_music() override { Mix_HaltMusic(); }
    void pause_music() override { Mix_PauseMusic(); }
    void resume_music() override { Mix_ResumeMusic(); }
    void rewind_music() override { Mix_RewindMusic(); }
    int set_music_position(double seconds) override { return Mix_SetMusicPosition(seconds); }
    bool playing_music() override { return Mix_PlayingMusic() != 0; }
    int volume_music(int volume) override { return Mix_VolumeMusic(volume); }

  private:
    // The seam hands out plain handles; what they point at stays owned here until freed, and
    // what a run never freed goes with the mixer.
    MixerChunk* Keep(ChunkPtr chunk) {
        if (chunk == nullptr) return nullptr;
        Mix_Chunk* handle = chunk.get();
        std::lock_guard<std::mutex> lock(owned_mutex_);
        chunks_.emplace(handle, std::move(chunk));
        return FromSdl(handle);
    }
    MixerMusic* Keep(MusicPtr music) {
        if (music == nullptr) return nullptr;
        Mix_Music* handle = music.get();
        std::lock_guard<std::mutex> lock(owned_mutex_);
        music_.emplace(handle, std::move(music));
        return FromSdl(handle);
    }

    // Chunks are made on the program thread and freed by the display loop's sound pump.
    std::mutex owned_mutex_;
    std::map<const Mix_Chunk*, ChunkPtr> chunks_;
    std::map<const Mix_Music*, MusicPtr> music_;
};

}  // namespace

std::unique_ptr<Mixer> MakeSdlMixer() {
    return std::make_unique<SdlMixer>();
}

}  // namespace plat
