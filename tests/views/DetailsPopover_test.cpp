#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include "support/TestSupport.h"
#include "views/DetailsPopover.h"

namespace {

// A details body of one flat colour, the colour of the popover's margin beside it.
class FlatBody : public QWidget {
public:
    explicit FlatBody(int height = 340) { setFixedSize(300, height); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xE1, 0xD5, 0xFF)); }
};

int brightness(QColor c) { return c.red() + c.green() + c.blue(); }

}  // namespace

// The details popover lies over the popover's margin in nearly its colour: its edge and
// its arrow's sides carry a line darker than what they enclose, yet not the opaque
// interface colour.
TEST(DetailsPopover, EdgeAndArrowStandApartFromWhatTheyLieOver) {
    QWidget host;
    host.setGeometry(700, 100, 270, 370);
    auto* card = new QWidget(&host);
    card->setGeometry(10, 100, 250, 40);
    host.show();
    DetailsPopover popover(card, std::make_unique<FlatBody>());
    popover.present();
    ASSERT_EQ(popover.arrowEdge(), Qt::RightEdge);
    testsupport::spinEventLoop(5);
    const QImage image = popover.grab().toImage();
    const int middle = popover.height() / 2, arrow = popover.arrowOffset();
    const int tip = popover.width() - 1, base = popover.bodyRect().right() + 1;

    struct Probe {
        const char* where;
        QPoint edge, inside;
    } probes[] = {
        {"left edge", {0, middle}, {6, middle}},
        {"top edge", {150, 0}, {150, 6}},
        {"bottom edge", {150, popover.height() - 1}, {150, popover.height() - 7}},
        {"arrow's upper side", {base + 5, arrow - (tip - base - 5)}, {base + 3, arrow}},
        {"arrow's lower side", {base + 5, arrow + (tip - base - 6)}, {base + 3, arrow}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        const QColor edge = image.pixelColor(p.edge), inside = image.pixelColor(p.inside);
        EXPECT_GT(brightness(inside) - brightness(edge), 60) << "edge " << qPrintable(edge.name()) << " inside "
                                                               << qPrintable(inside.name());
        EXPECT_GT(brightness(edge), brightness(QColor(0x47, 0x4A, 0x66)) + 150) << "a faint line, not the text colour";
    }
}

// Repaints of part of the popover (a chart's frame inside the body, a row along its
// edge, a corner, where the arrow leaves the body) show what a whole drawing shows: the edge is left out only
// where it covers nothing.
TEST(DetailsPopover, RepaintsOfPartsShowTheEdgeAsAWholeDrawingDoes) {
    QWidget host;
    host.setGeometry(700, 100, 270, 370);
    auto* card = new QWidget(&host);
    card->setGeometry(10, 100, 250, 40);
    host.show();
    DetailsPopover popover(card, std::make_unique<FlatBody>());
    popover.present();
    testsupport::spinEventLoop(5);
    const QImage whole = popover.grab().toImage();
    const QRect body = popover.bodyRect();
    struct Case {
        const char* where;
        QRect area;
    };
    for (const Case& c : {Case{"inside the body", QRect(40, 60, 200, 120)}, Case{"across the left edge", QRect(0, 50, 30, 100)},
                          Case{"the top left corner", QRect(0, 0, 24, 24)},
                          Case{"the arrow's base", QRect(body.right() - 20, popover.arrowOffset() - 12, 20, 24)},
                          Case{"along the bottom", QRect(10, popover.height() - 3, 280, 3)}}) {
        // The screen held something else there before.
        QImage screen(whole.size(), whole.format());
        screen.fill(Qt::black);
        popover.render(&screen, c.area.topLeft(), c.area);
        int differ = 0;
        for (int y = c.area.top(); y <= c.area.bottom(); ++y)
            for (int x = c.area.left(); x <= c.area.right(); ++x)
                if (popover.mask().contains(QPoint(x, y)) && screen.pixel(x, y) != whole.pixel(x, y)) ++differ;
        EXPECT_EQ(differ, 0) << c.where;
    }
}

// Details taller than the screen's work area: the popover stays inside the area and its
// content scrolls under the wheel.
TEST(DetailsPopover, TallerThanTheWorkAreaShrinksToItAndScrolls) {
    QWidget host;
    host.setGeometry(450, 100, 270, 370);
    auto* card = new QWidget(&host);
    card->setGeometry(10, 100, 250, 40);
    host.show();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto body = std::make_unique<FlatBody>(area.height() + 200);
    QWidget* content = body.get();
    DetailsPopover popover(card, std::move(body));
    popover.present();
    testsupport::spinEventLoop(5);
    EXPECT_TRUE(area.contains(popover.geometry())) << "popover at " << popover.geometry().y() << "+"
                                                   << popover.height() << " in " << area.height();
    const int top = content->mapTo(&popover, QPoint(0, 0)).y();
    const QPointF at(150, 100);
    QWheelEvent wheel(at, content->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // A wheel event of the test's own does not propagate: it goes to the content's holder,
    // where one from the pointer would arrive after the content ignored it.
    QApplication::sendEvent(content->parentWidget(), &wheel);
    EXPECT_LT(content->mapTo(&popover, QPoint(0, 0)).y(), top) << "the content did not scroll";
}

