/*
 * Admits a click unless it comes within kMinimumInterval of the previous one. For example, clicks
 * at 0, 60 and 130 ms act only at 0.
 */
#include "core/ClickPace.h"

bool ClickPace::admit(Clock::time_point now) {
    const bool act = !last_ || now - *last_ >= kMinimumInterval;
    last_ = now;
    return act;
}
