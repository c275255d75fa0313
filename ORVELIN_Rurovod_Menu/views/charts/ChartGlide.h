#pragma once

#include <QObject>
#include <functional>

// The linear glide of a chart from one drawing to the next: the progress handed to the
// chart is the share of the glide's length that has passed. It draws as many frames as
// the drawing moves: one for each half pixel that its farthest-moving part travels, at
// most one per display frame (60 a second). A glide that moves two pixels repaints four
// times instead of sixty; between glides nothing ticks.
// The glides of a thread share one clock and one timer: frames of glides due within half
// a display frame of each other are drawn together, so that charts gliding side by side
// or laid one over the other cost one repaint per frame, not one each.
class ChartGlide : public QObject {
    Q_OBJECT
public:
    static constexpr int kDisplayFrameMilliseconds = 16;
    static constexpr double kPixelsPerFrame = 0.5;
    // How much later than its time a frame may be drawn to share a repaint with another.
    static constexpr int kSharedFrameMilliseconds = kDisplayFrameMilliseconds / 2;

    explicit ChartGlide(std::function<void(double progress)> step, QObject* parent = nullptr);
    ~ChartGlide() override;

    // travel: the farthest distance in device pixels that a part of the drawing moves;
    // not a number or infinite when it is not known (at most one frame per display frame).
    // The caller draws progress 0 itself.
    void start(int milliseconds, double travel);
    void stop();
    bool isRunning() const { return running_; }
    // The frames of the running (or last) glide.
    int frameCount() const { return frames_; }

    // How many frames a glide of that length and travel draws.
    static int frames(int milliseconds, double travel);

private:
    friend class FrameTicker;
    void scheduleAfter(qint64 elapsed);
    void tick(qint64 now);

    std::function<void(double)> step_;
    bool running_ = false;
    qint64 started_ = 0;
    int milliseconds_ = 1;
    int frames_ = 1;
};
