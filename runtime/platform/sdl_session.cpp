// The SDL libraries' lifetime for one run of the runtime.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "sdl_session.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>

#include "sdl_deleters.h"
#include "x11_display.h"

namespace plat {

struct SdlSession::State {
    bool sdl = false;
    bool ttf = false;
    SurfacePtr scratch;
};

std::string SdlLibraryName() {
    // The library over SDL 2 numbers itself 1.2.50 and up.
    constexpr int kFirstPatchOverSdl2 = 50;
    const SDL_version* linked = SDL_Linked_Version();
    if (linked == nullptr) return "SDL 1.2";
    std::string name = "SDL " + std::to_string(linked->major) + "." +
                       std::to_string(linked->minor) + "." + std::to_string(linked->patch);
    if (linked->patch >= kFirstPatchOverSdl2) name += " over SDL 2";
    return name;
}

SdlSession::SdlSession() : state_(std::make_unique<State>()) {}

SdlSession::~SdlSession() {
    state_->scratch.reset();
    if (state_->ttf) TTF_Quit();
    if (state_->sdl) SDL_Quit();
}

bool SdlSession::start_sdl(std::string& error) {
    // The window sits in the middle of the screen after every change of size, as it does on
    // the system the game was made for; and where the SDL 1.2 library is the one over SDL 2,
    // whatever it scales shows whole pixels of the palette's colours, never blends of them.
    // The classic library ignores the second. The player's own settings win.
    if (std::getenv("SDL_VIDEO_WINDOW_POS") == nullptr) setenv("SDL_VIDEO_CENTERED", "1", 0);
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_CDROM) < 0) {
        error = SDL_GetError();
        return false;
    }
    state_->sdl = true;
    EndOnDisplayLoss();
    return true;
}

bool SdlSession::start_ttf() {
    if (TTF_Init() < 0) return false;
    state_->ttf = true;
    return true;
}

bool SdlSession::make_scratch_surface() {
    state_->scratch.reset(
        SDL_CreateRGBSurface(SDL_SWSURFACE, 2048, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000));
    return state_->scratch != nullptr;
}

void SdlSession::enable_unicode() {
    SDL_EnableUNICODE(1);
}

}  // namespace plat
