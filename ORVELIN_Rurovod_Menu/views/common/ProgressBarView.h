#pragma once

#include <QVariantAnimation>
#include <QWidget>

// A percentage bar with the value printed over it: the track, the fill from the leading
// edge, both with fully round ends. A change of percent glides over 0.1 s; the label
// changes at once. A percent below 0, above 100 or not a number keeps the fill inside
// the track (clamped; not a number draws no fill) and is printed as it is.
class ProgressBarView : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBarView(double percent = 0, QWidget* parent = nullptr);

    void setPercent(double percent);
    double percent() const { return percent_; }

    // "%.2f" of the percent followed by " %".
    static QString labelText(double percent);
    // The share of the track the fill covers, 0 to 1.
    static double fillFraction(double percent);

    QSize sizeHint() const override { return {100, 10}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double percent_;
    double shownFraction_;
    QVariantAnimation animation_;
};
