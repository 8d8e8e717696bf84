// The browser's clock: the runtime's threads are fibers on the page's own thread, and every
// wait of the clock seam hands the page back its turn.
// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "clock.h"

namespace plat {

// Real time from the page's high-resolution clock. A fiber that waits gives the page back its
// context; the page's own waits (the display loop's sleep, joins) run the fibers that are due
// and sleep in the browser meanwhile, so that the browser's events and frames keep coming.
class FiberClock final : public Clock {
  public:
    uint32_t ticks_ms() override;
    void delay_ms(uint32_t delay_ms) override;
    TimeOfDay local_time() override;
    void wait(WakeSignal& signal, uint32_t seen_generation, uint32_t timeout_ms) override;
    void notify(WakeSignal& signal) override;

  private:
    const double origin_ms_ = NowMs();
    static double NowMs();
};

}  // namespace plat
