// What the game does with its X display beyond what the SDL 1.2 libraries do: ending when the
// display or the window goes away, and keeping the window on the screen.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace plat {

// Exit code of a process whose display went away.
constexpr int kExitDisplayLost = 1;

// Once the video driver has opened its display: losing the connection to an X server ends the
// process with kExitDisplayLost and one line on standard error, instead of the X library's
// exit. Nothing happens where no X library is loaded (other video drivers). Safe to call again
// after each video mode, in case the SDL library installed its own handler meanwhile.
void EndOnDisplayLoss();
// Asks the X server whether the game's window still exists, and ends the process as above
// (with its own line) when it was destroyed under the game: otherwise a window that nobody
// draws into would go unnoticed until its next picture. One round trip; nothing without X.
void EndIfWindowGone();

// Moves the game's window (width x height) to the middle of a screen of screen_width x
// screen_height, where the SDL library does not keep it there itself on a change of size.
void CentreWindow(int width, int height, int screen_width, int screen_height);

}  // namespace plat
