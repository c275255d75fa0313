#pragma once

#include <QWidget>

// The total in a doughnut's centre: the number in bold 14 and its unit in bold 10, 4
// apart on one baseline, in the accent colour, centred in the widget.
class DoughnutTotalView : public QWidget {
    Q_OBJECT
public:
    DoughnutTotalView(const QString& unit, QWidget* parent = nullptr);

    void setTotal(const QString& total);
    const QString& total() const { return total_; }
    void setOpacity(double opacity);
    double opacity() const { return opacity_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString total_;
    QString unit_;
    double opacity_ = 1;
};
