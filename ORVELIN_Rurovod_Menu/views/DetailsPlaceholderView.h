#pragma once

#include <QString>
#include <QWidget>

// A details panel of the given height with the details background and a title only; it
// holds a card's details place until the card's details view is built there.
class DetailsPlaceholderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    DetailsPlaceholderView(const QString& title, int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
