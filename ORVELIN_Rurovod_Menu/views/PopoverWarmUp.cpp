#include "views/PopoverWarmUp.h"

#include <QApplication>
#include <QLayout>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <memory>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/MainView.h"
#include "core/VMFactory.h"
#include "views/Symbols.h"

namespace PopoverWarmUp {

namespace {

// Every character the root popover's texts use: titles, units, figures.
const QString kCharacters = QStringLiteral(
    "0123456789 %.,:/-()ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");

void drawTexts(QImage& canvas) {
    struct Face {
        const QString& name;
        double size;
        double letterSpacing;
    };
    const Face faces[] = {{Fonts::bold, 14, 0},   {Fonts::regular, 10, 0}, {Fonts::medium, 14, 0},
                          {Fonts::medium, 12, 0}, {Fonts::heavy, 13, 0.48}, {Fonts::bold, 10, 0},
                          {Fonts::medium, 10, 0}};
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Palette::qcolor(Palette::text));
    int y = 0;
    for (const Face& face : faces) {
        QFont font = Fonts::font(face.name, face.size);
        if (face.letterSpacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, face.letterSpacing);
        painter.setFont(font);
        painter.drawText(QPointF(0, y += 16), kCharacters);
    }
}

void renderSymbols(qreal ratio) {
    const QColor text = Palette::qcolor(Palette::text);
    const qreal sharp = std::max<qreal>(ratio, 2.0);
    for (const QString& name : {Symbols::cpu, Symbols::memorychip, Symbols::internaldrive, Symbols::externaldrive,
                                Symbols::network})
        Symbols::symbol(name, QSize(14, 14), text, sharp);
    for (const QString& name : {Symbols::arrowUp, Symbols::arrowDown}) Symbols::symbol(name, QSize(10, 10), text, sharp);
    Symbols::symbol(Symbols::ellipsisCircle, QSize(18, 18), text, 2.0);
    Symbols::image(QStringLiteral("VEViduvod"), QSize(20, 20), 2.0);
}

// The root view itself, as an opening builds it (its labels, the five real cards, whose
// view models follow the samplers for this one drawing, the footer and its menu), without
// its own view model: polished, laid out and drawn once, then released.
void drawRootView(QImage& canvas) {
    MainView view(std::make_shared<VMFactory>(), nullptr, MainView::Purpose::warmUp);
    view.ensurePolished();
    if (view.layout()) view.layout()->activate();
    view.render(&canvas);
}

// A popup window as the popover's, made on the display and never mapped, with the
// product link's pointer shape.
void makeWindow() {
    QWidget window(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    window.setFixedSize(MainView::kWidth, MainView::kHeight);
    window.setCursor(Qt::PointingHandCursor);
    window.winId();
}

// The allocator gives the first image of a popover's size memory of its own, fresh from
// the system, and keeps such memory for later ones only once one has been released:
// the first opening then pays a page fault per 4 KiB of the window's backing store and
// of its background (about a millisecond each here). Two such images made, written and
// released leave that memory with the allocator for it.
void keepImageMemory(const QSize& pixels) {
    QImage backingStore(pixels, QImage::Format_RGB32);
    QImage background(pixels, QImage::Format_RGB32);
    backingStore.fill(Qt::white);
    background.fill(Qt::white);
}

}  // namespace

void run() {
    const qreal ratio = qApp->devicePixelRatio();
    const QSize pixels = QSize(MainView::kWidth, MainView::kHeight) * ratio;
    {
        // The format of an opaque window's backing store: glyphs are cached for it.
        QImage canvas(pixels, QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(Qt::white);
        renderSymbols(ratio);
        drawTexts(canvas);
        drawRootView(canvas);
        makeWindow();
    }
    keepImageMemory(pixels);
}

void schedule() {
    QTimer::singleShot(kDelayMilliseconds, qApp, [] {
        // Not while the popover is open: it has paid for itself.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->findChild<MainView*>()) return;
        run();
    });
}

}  // namespace PopoverWarmUp
