// The storage behind the shared words.
// SPDX-License-Identifier: GPL-2.0-or-later
#include "shared_words.h"

#include "errors.h"
#include "platform.h"

SharedWords& Rt_Words() {
    // Runtime shared words: read and written by the start-up, program and timer threads. Never
    // destroyed: an exit that comes while a thread waits on a wake signal must not take the
    // signal away under it (a condition variable's destruction waits for its waiters).
    static SharedWords& words = *new SharedWords;
    return words;
}

void Rt_ResetWords() {
    SharedWords& words = Rt_Words();
    words.checkRequest = 0;
    words.stop = 0;
    words.programEnded = 0;
    words.finishedThreads = 0;
    words.exitIntercept = 0;
    words.exitRequest = 0;
    words.modeHandshake = Handshake::Idle;
    words.displayEnable = 1;
    words.exitCode = 0;
    words.loopHold = Handshake::Idle;
    words.timerHold = Handshake::Idle;
    words.loopRunning = 0;
    words.fullScreenRequests = 0;
    words.waitMask = 0;
    Err_Reset();
}

namespace {
void Notify(plat::WakeSignal& signal) {
    if (plat::Clock* clock = plat::Plat().clock) clock->notify(signal);
}
}  // namespace

void Rt_WakeProgram() {
    Notify(Rt_Words().programWake);
}

void Rt_RequestCheck() {
    Rt_Words().checkRequest.store(1, std::memory_order_release);
    Rt_WakeProgram();
}

void Rt_RequestStop() {
    SharedWords& words = Rt_Words();
    words.stop.store(1, std::memory_order_release);
    words.checkRequest.store(1, std::memory_order_release);
    Notify(words.programWake);
    Notify(words.timerWake);
}
