#pragma once

#include <QObject>
#include <functional>

// The linear glide of a chart from one drawing to the next: the progress handed to the
// chart is the share of the glide's length that has passed. It draws as many frames as
// the drawing moves: one for each whole half pixel that its farthest-moving part travels,
// at most one per frame of the display. A glide that moves two pixels repaints four times
// instead of sixty; between glides nothing ticks. A frame that comes late is not followed
// at once by the next: a frame is drawn only when the drawing has moved half a device
// pixel since the last one (or the glide ends), and never sooner than a display frame
// after it, so that no frame shows what the one before showed.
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
    // The display's frame: from the primary screen's refresh rate, 16 ms without one.
    static int displayFrameMilliseconds();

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

    // How many frames a glide of that length and travel draws (at most one per frame of
    // a display of that many milliseconds).
    static int frames(int milliseconds, double travel, int displayFrame = kDisplayFrameMilliseconds);

private:
    friend class FrameTicker;
    void scheduleAfter(qint64 elapsed);
    void tick(qint64 now);

    std::function<void(double)> step_;
    bool running_ = false;
    qint64 started_ = 0;
    int milliseconds_ = 1;
    int frames_ = 1;
    int displayFrame_ = kDisplayFrameMilliseconds;
    // The progress and the clock of the last frame drawn.
    double drawnProgress_ = 0;
    qint64 drawnAt_ = 0;
};
