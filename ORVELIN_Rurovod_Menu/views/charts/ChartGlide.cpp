#include "views/charts/ChartGlide.h"

#include <algorithm>
#include <cmath>

ChartGlide::ChartGlide(std::function<void(double)> step, QObject* parent) : QObject(parent), step_(std::move(step)) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ChartGlide::tick);
}

int ChartGlide::frames(int milliseconds, double travel) {
    const int most = std::max(1, milliseconds / kDisplayFrameMilliseconds);
    if (!std::isfinite(travel)) return most;
    return std::clamp(int(std::ceil(std::abs(travel) / kPixelsPerFrame)), 1, most);
}

void ChartGlide::start(int milliseconds, double travel) {
    milliseconds_ = std::max(1, milliseconds);
    frames_ = frames(milliseconds_, travel);
    clock_.start();
    scheduleAfter(0);
}

void ChartGlide::stop() { timer_.stop(); }

// Frame k falls at k / frames of the length: the next one is set from the clock, so a
// late frame does not push the later ones back.
void ChartGlide::scheduleAfter(qint64 elapsed) {
    const qint64 next = elapsed * frames_ / milliseconds_ + 1;
    const qint64 due = (next * milliseconds_ + frames_ - 1) / frames_;
    timer_.start(int(std::max<qint64>(1, due - elapsed)));
}

void ChartGlide::tick() {
    const qint64 elapsed = clock_.elapsed();
    const double progress = std::min(1.0, double(elapsed) / milliseconds_);
    if (progress < 1.0) scheduleAfter(elapsed);
    step_(progress);
}
