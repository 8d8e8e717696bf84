// The exit guard: ways out of the process that do not go through the runtime's own shutdown.
// SPDX-License-Identifier: GPL-2.0-or-later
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

}  // namespace plat
