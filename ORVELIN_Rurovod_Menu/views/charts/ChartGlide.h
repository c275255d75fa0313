#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

// The linear glide of a chart from one drawing to the next: the progress handed to the
// chart is the share of the glide's length that has passed. It draws as many frames as
// the drawing moves: one for each half pixel that its farthest-moving part travels, at
// most one per display frame (60 a second). A glide that moves two pixels repaints four
// times instead of sixty; between glides nothing ticks.
class ChartGlide : public QObject {
    Q_OBJECT
public:
    static constexpr int kDisplayFrameMilliseconds = 16;
    static constexpr double kPixelsPerFrame = 0.5;

    explicit ChartGlide(std::function<void(double progress)> step, QObject* parent = nullptr);

    // travel: the farthest distance in device pixels that a part of the drawing moves;
    // not a number or infinite when it is not known (at most one frame per display frame).
    // The caller draws progress 0 itself.
    void start(int milliseconds, double travel);
    void stop();
    bool isRunning() const { return timer_.isActive(); }
    // The frames of the running (or last) glide.
    int frameCount() const { return frames_; }

    // How many frames a glide of that length and travel draws.
    static int frames(int milliseconds, double travel);

private:
    void scheduleAfter(qint64 elapsed);
    void tick();

    std::function<void(double)> step_;
    QTimer timer_;
    QElapsedTimer clock_;
    int milliseconds_ = 1;
    int frames_ = 1;
};
