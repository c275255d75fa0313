#pragma once

#include <QWidget>

// The total in a doughnut's centre: the number in bold 14 and its unit in bold 10, 4
// apart on one baseline, in the accent colour, centred in the widget. Given the hole's
// diameter, both shrink together (never below half their size) until their ink lies
// inside the hole, as a text view with a minimum scale does.
class DoughnutTotalView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTotalPixelSize = 14;
    static constexpr int kUnitPixelSize = 10;
    static constexpr double kMinimumScale = 0.5;
    // Kept clear between the ink and the ring's inner edge, for its antialiased rim.
    static constexpr double kHoleMargin = 2;

    // The sizes the texts are drawn at.
    struct Layout {
        int totalPixelSize = kTotalPixelSize;
        int unitPixelSize = kUnitPixelSize;
        double scale() const { return double(totalPixelSize) / kTotalPixelSize; }
    };
    // The largest sizes (down to the minimum scale) whose ink, centred as paintEvent
    // draws it, lies within holeDiameter / 2 - kHoleMargin of the centre; the minimum
    // when none does. A diameter of 0 or less sets no limit.
    static Layout layoutFor(const QString& total, const QString& unit, double holeDiameter);

    DoughnutTotalView(const QString& unit, QWidget* parent = nullptr);

    void setTotal(const QString& total);
    const QString& total() const { return total_; }
    void setHoleDiameter(double diameter);
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The texts' sizes for the total and the hole, and a repaint.
    void relayout();
    QString total_;
    QString unit_;
    double holeDiameter_ = 0;
    Layout layout_;
    double opacity_ = 1;
};
