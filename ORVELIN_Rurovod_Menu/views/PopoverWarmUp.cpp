#include "views/PopoverWarmUp.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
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

// The root view's widgets: its labels, the card list and the five
// real cards (their view models follow the samplers for this one drawing), the menu's
// button; polished, laid out and drawn once, then released.
void drawWidgets(QImage& canvas) {
    auto factory = std::make_shared<VMFactory>();
    auto root = std::make_unique<QWidget>();
    root->setFixedSize(MainView::kWidth, MainView::kHeight);
    auto* column = new QVBoxLayout(root.get());
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);
    auto* label = new QLabel(kCharacters, root.get());
    label->setFont(Fonts::font(Fonts::bold, 14));
    column->addWidget(label);
    auto* list = MainView::makeCardList(factory, root.get());
    column->addWidget(list, 1);
    auto* button = new QToolButton(root.get());
    button->setStyleSheet(MainView::menuButtonStyleSheet());
    button->setMenu(new QMenu(button));
    button->setPopupMode(QToolButton::InstantPopup);
    column->addWidget(button);
    root->ensurePolished();
    column->activate();
    root->render(&canvas);
}

// A popup window as the popover's, made on the display and never mapped, with the
// product link's pointer shape.
void makeWindow() {
    QWidget window(nullptr, Qt::Popup | Qt::FramelessWindowHint);
    window.setFixedSize(MainView::kWidth, MainView::kHeight);
    window.setCursor(Qt::PointingHandCursor);
    window.winId();
}

}  // namespace

void run() {
    const qreal ratio = qApp->devicePixelRatio();
    // The format of an opaque window's backing store: glyphs are cached for it.
    QImage canvas(QSize(MainView::kWidth, MainView::kHeight) * ratio, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    renderSymbols(ratio);
    drawTexts(canvas);
    drawWidgets(canvas);
    makeWindow();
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
