#include "views/charts/ChartGlide.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

// Wakes for the earliest due frame, or a little later when another glide's frame falls
// due within kSharedFrameMilliseconds of it: both are then drawn in the same pass of
// the event loop, so their updates meet in one repaint. Never earlier than a frame's time.
class FrameTicker : public QObject {
public:
    static FrameTicker& instance() {
        static QPointer<FrameTicker> ticker;
        if (!ticker) ticker = new FrameTicker(QCoreApplication::instance());
        return *ticker;
    }

    qint64 now() const { return clock_.elapsed(); }

    void schedule(ChartGlide* glide, qint64 due) {
        due_[glide] = due;
        arm();
    }

    void remove(ChartGlide* glide) {
        if (due_.erase(glide)) arm();
    }

private:
    explicit FrameTicker(QObject* parent) : QObject(parent) {
        clock_.start();
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, &FrameTicker::fire);
    }

    void arm() {
        if (due_.empty()) {
            timer_.stop();
            return;
        }
        qint64 first = due_.begin()->second;
        for (const auto& entry : due_) first = std::min(first, entry.second);
        qint64 at = first;
        for (const auto& entry : due_)
            if (entry.second <= first + ChartGlide::kSharedFrameMilliseconds) at = std::max(at, entry.second);
        timer_.start(int(std::max<qint64>(0, at - now())));
    }

    void fire() {
        const qint64 at = now();
        std::vector<QPointer<ChartGlide>> due;
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->second <= at) {
                due.emplace_back(it->first);
                it = due_.erase(it);
            } else {
                ++it;
            }
        }
        // A step may stop or release another glide of the same pass.
        for (const auto& glide : due)
            if (glide && glide->running_) glide->tick(at);
        arm();
    }

    QElapsedTimer clock_;
    QTimer timer_;
    std::map<ChartGlide*, qint64> due_;
};

ChartGlide::ChartGlide(std::function<void(double)> step, QObject* parent) : QObject(parent), step_(std::move(step)) {}

ChartGlide::~ChartGlide() { stop(); }

int ChartGlide::displayFrameMilliseconds() {
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    const double rate = screen ? screen->refreshRate() : 0;
    if (!(rate >= 1 && rate <= 1000)) return kDisplayFrameMilliseconds;
    return std::max(1, int(std::ceil(1000 / rate)));
}

int ChartGlide::frames(int milliseconds, double travel, int displayFrame) {
    const int most = std::max(1, milliseconds / std::max(1, displayFrame));
    if (!std::isfinite(travel)) return most;
    // Each frame moves at least half a pixel: a smaller move may leave every pixel as it was.
    return std::clamp(int(std::floor(std::abs(travel) / kPixelsPerFrame)), 1, most);
}

void ChartGlide::start(int milliseconds, double travel) {
    milliseconds_ = std::max(1, milliseconds);
    displayFrame_ = displayFrameMilliseconds();
    frames_ = frames(milliseconds_, travel, displayFrame_);
    started_ = FrameTicker::instance().now();
    // The caller drew progress 0.
    drawnProgress_ = 0;
    drawnAt_ = started_;
    running_ = true;
    scheduleAfter(0);
}

void ChartGlide::stop() {
    if (!running_) return;
    running_ = false;
    FrameTicker::instance().remove(this);
}

// Frame k falls at k / frames of the length: the next one is set from the clock, so a
// late frame does not push the later ones back; it is the first one at least a display
// frame after the last one drawn and a frame's share of the travel past it.
void ChartGlide::scheduleAfter(qint64 elapsed) {
    const qint64 drawn = drawnAt_ - started_;
    const qint64 earliest = std::max({elapsed + 1, drawn + displayFrame_,
                                      qint64(std::ceil((drawnProgress_ + 1.0 / frames_) * milliseconds_ - 1e-9))});
    qint64 next = (earliest * frames_ + milliseconds_ - 1) / milliseconds_;
    qint64 due = (next * milliseconds_ + frames_ - 1) / frames_;
    FrameTicker::instance().schedule(this, started_ + std::min<qint64>(milliseconds_, std::max(earliest, due)));
}

void ChartGlide::tick(qint64 now) {
    const qint64 elapsed = now - started_;
    const double progress = std::min(1.0, double(elapsed) / milliseconds_);
    drawnProgress_ = progress;
    drawnAt_ = now;
    if (progress < 1.0) scheduleAfter(elapsed);
    else running_ = false;
    step_(progress);
}
