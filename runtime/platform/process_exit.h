// The ways out of the process that do not go through the runtime's own shutdown.
#pragma once

namespace plat {

// While armed (a run's threads work), an exit that is not the run's own, such as a library's
// exit() or the X library's on a display error, ends the process at once with its status:
// the exit handlers and static destructors that would otherwise run beside threads still at
// work, or block on them, never run. Disarmed again once the run has ended its threads.
void ExitGuard_Arm();
void ExitGuard_Disarm();
// Runs `handler` at an exit that the guard lets through (never beside the run's threads).
void ExitGuard_AtNormalExit(void (*handler)());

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

}  // namespace plat
