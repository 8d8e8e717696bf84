// Owning pointers for the SDL libraries' objects, each freed by its library's own call.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <memory>

namespace plat {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// SDL frees the cursor in use when video closes, so ours is freed only while video is open.
struct CursorDeleter {
    void operator()(SDL_Cursor* cursor) const {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_FreeCursor(cursor);
    }
};
using CursorPtr = std::unique_ptr<SDL_Cursor, CursorDeleter>;

// A chunk made by Mix_QuickLoad_RAW frees only itself; its samples stay with their owner.
struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

struct MusicDeleter {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

}  // namespace plat
