#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

// The turning ring: a full track and a tenth of the circle that turns once every
// `duration` seconds, easing in and out on each turn, without end. It starts turning when
// it first comes on screen; while it is hidden or fully transparent nothing is drawn, so
// it does not tick either.
class CircleLoadingView : public QWidget {
    Q_OBJECT
public:
    CircleLoadingView(bool isAnimationEnabled, double duration, QWidget* parent = nullptr);

    static constexpr double kPadding = 16;  // the default padding around the circles
    // Both strokes: an eighth of the frame's width, never under 2.
    static double strokeWidth(double frameWidth);
    // The arc's rotation in radians, t seconds into the turning.
    static double rotation(double seconds, double duration);

    bool isAnimationEnabled() const { return isAnimationEnabled_; }
    bool isTicking() const { return ticker_.isActive(); }

    // Opacity of the whole ring; animated linearly over 0.1 s unless told otherwise.
    void setOpacity(double opacity, bool animated = true);
    double opacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();

    bool isAnimationEnabled_;
    double duration_;
    double opacity_ = 1;
    QElapsedTimer clock_;
    QTimer ticker_;
    QVariantAnimation fade_;
};
