#pragma once

#include <QColor>
#include <QWidget>

// The legend's dot: a filled circle fitted inside 12 x 12 in its row's colour.
class LegendDot : public QWidget {
    Q_OBJECT
public:
    explicit LegendDot(const QColor& color, QWidget* parent = nullptr);
    const QColor& color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};
