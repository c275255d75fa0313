#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "views/BackgroundLayer.h"

// The details cards' background: white at opacity 0.7 in a rounded rectangle of radius
// 10, behind a column padded by 10 on every edge. The texts card, the network load cards,
// the connected-disk rows and the chart panels lie on it.
class DetailsCardBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 10;
    static constexpr double kCornerRadius = 10;

    explicit DetailsCardBackground(int spacing, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
    BackgroundLayer background_;
};
