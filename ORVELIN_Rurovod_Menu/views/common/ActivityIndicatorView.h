#pragma once

#include <QTimer>
#include <QWidget>

// The platform's small indeterminate activity indicator in its light appearance (a ring
// of spokes, the bright one going round), drawn at a scale about its centre. It ticks
// only while it is on screen and not fully transparent.
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNaturalSize = 16;

    explicit ActivityIndicatorView(double scale, QWidget* parent = nullptr);

    void setOpacity(double opacity);
    double opacity() const { return opacity_; }
    bool isTicking() const { return ticker_.isActive(); }

    QSize sizeHint() const override { return {kNaturalSize, kNaturalSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTicking();

    double scale_;
    double opacity_ = 1;
    int phase_ = 0;
    QTimer ticker_;
};
