#pragma once

#include <QVBoxLayout>
#include <QWidget>

#include "views/BackgroundLayer.h"

class TextView;

// The panel of every details popover: 300 wide and of a fixed height, the popover's
// gradient background, and a column padded 16 at the top and 10 elsewhere of the title
// (bold 14, padded 6 on its leading edge) and the body (centred, spacing 10). The details
// popover takes the panel's size.
class DetailsFrameView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;

    struct Options {
        // The connected-devices list ends the column with its scrolling area instead.
        bool closingSpacer = true;
    };

    DetailsFrameView(int height, const QString& title, Options options, QWidget* parent = nullptr);
    DetailsFrameView(int height, const QString& title, QWidget* parent = nullptr) : DetailsFrameView(height, title, Options{}, parent) {}

    QVBoxLayout* body() const { return body_; }
    TextView* title() const { return title_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TextView* title_;
    QVBoxLayout* body_;
    BackgroundLayer background_;
};
