#include "core/MenuBar.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

#include "core/DebugPrint.h"
#include "core/CallBurstRelease.h"
#include "core/Resources.h"
#include "platform/dbus/StatusNotifierItem.h"
#include "platform/x11/TrayColors.h"

namespace {

// The themed icon a status-notifier host looks up and tints (resources/icons).
const QString kSymbolicIconName = QStringLiteral("orvelin-rurovod-menu-symbolic");

// The artwork "MenuBar" drawn into a square of the given side; null when it is missing.
QImage menuBarImage(int side) {
    auto svg = Resources::contents("MenuBar", "svg");
    if (!svg) return {};
    QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(svg->data()), static_cast<qsizetype>(svg->size())));
    if (!renderer.isValid()) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return image;
}

// A template image: only the artwork's coverage counts, drawn in the colour given.
QImage tinted(QImage image, const QColor& colour) {
    if (image.isNull()) return image;
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    return image;
}

// Any artwork size becomes 24 x 24; a missing asset leaves the item without image.
QIcon menuBarIcon(const QColor& tint) {
    QIcon icon;
    for (int scale : {1, 2}) {
        QImage image = tinted(menuBarImage(24 * scale), tint);
        if (image.isNull()) return QIcon();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    icon.setIsMask(true);
    return icon;
}

// Without the tray's colour: the artwork's own light grey, for the dark panels most
// trays come with, or a dark grey where the tray shows light around the icon.
const QColor kLightTemplate(0xF2, 0xF2, 0xF2);
const QColor kDarkTemplate(0x2E, 0x34, 0x36);
// The themed icon's own grey, which shows on light and dark panels alike: the image for
// a status-notifier host that finds no icon by name, and so draws it as it is.
const QColor kNeutralTemplate(0x80, 0x80, 0x80);

// The host's screen coordinates are the display's pixels; Qt places windows in its
// device-independent ones, which keep each screen's top-left corner.
QPoint fromScreenPixels(QPoint pixel) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect geometry = screen->geometry();
        const qreal ratio = screen->devicePixelRatio();
        const QRect pixels(geometry.topLeft(), geometry.size() * ratio);
        if (pixels.contains(pixel)) return geometry.topLeft() + (pixel - geometry.topLeft()) / ratio;
    }
    return pixel;
}

}  // namespace

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() { didClickButtonItem_.sendCompletion(); }

void MenuBar::setupStatusItem() {
    if (installed_) return;
    installed_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        showTrayIcon();
        return;
    }
    // Until the bus has said whether a watcher is there, no item: shown on the XEmbed
    // tray first, it would be a second one the moment the watcher takes the first.
    // No title: the hosts show it as the tooltip when the item has none, and the item has
    // no tooltip.
    StatusNotifierItem::Appearance appearance{
        QStringLiteral("ORVELIN_Rurovod_Menu"), QString(), kSymbolicIconName,
        QString::fromStdString(Resources::folder() + "/icons"), tinted(menuBarImage(24), kNeutralTemplate)};
    notifierItem_ = std::make_unique<StatusNotifierItem>(bus, std::move(appearance));
    connect(notifierItem_.get(), &StatusNotifierItem::hostChanged, this, &MenuBar::hostChanged);
    connect(notifierItem_.get(), &StatusNotifierItem::activated, this, &MenuBar::notifierActivated);
    new CallBurstRelease(notifierItem_.get());
    notifierItem_->start();
}

void MenuBar::hostChanged(bool registered) {
    const bool first = !hostAnswered_;
    hostAnswered_ = true;
    if (registered) {
        statusItem_.reset();
        return;
    }
    // Without a watcher the XEmbed tray is the desktop's own way; a watcher that shows
    // nothing is worth the user's knowing.
    const QString refusal = notifierItem_->refusal();
    if (!refusal.isEmpty())
        debugPrint("Status item: no status-notifier host shows it (" + refusal.toStdString() + "); it goes to the XEmbed tray");
    if (first) {
        showTrayIcon();
        return;
    }
    QTimer::singleShot(kFallbackDelayMilliseconds, this, [this] {
        if (notifierItem_ && !notifierItem_->isRegistered() &&
            (!notifierItem_->isWatcherPresent() || !notifierItem_->refusal().isEmpty()))
            showTrayIcon();
    });
}

void MenuBar::showTrayIcon() {
    if (statusItem_) return;
    if (!trayColors_) {
        trayColors_ = std::make_unique<x11::TrayColors>();
        connect(trayColors_.get(), &x11::TrayColors::changed, this, &MenuBar::retint);
    }
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(menuBarIcon(tint_));
    // The XEmbed tray reports Trigger on the left button's press, so the popover opens
    // without waiting for the release; other buttons are ignored.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) onActionClickItem();
    });
    statusItem_->show();
    retint();
}

void MenuBar::retint() {
    if (!statusItem_ || !trayColors_) return;
    if (auto foreground = trayColors_->foreground()) {
        setTint(*foreground);
        return;
    }
    // The tray tells no colour: what shows around the icon decides, once the tray has
    // embedded it and so given it a place.
    QTimer::singleShot(kEmbedMilliseconds, this, [this] {
        if (!statusItem_ || !trayColors_ || trayColors_->foreground()) return;
        const QRect at = statusItem_->geometry();
        QScreen* screen = QGuiApplication::screenAt(at.center());
        if (!screen || at.isEmpty()) return;
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        const QRect pixels(origin + (at.topLeft() - origin) * ratio, at.size() * ratio);
        if (auto luminance = trayColors_->luminanceAround(pixels)) setTint(*luminance > 0.5 ? kDarkTemplate : kLightTemplate);
    });
}

void MenuBar::setTint(const QColor& tint) {
    if (tint == tint_ || !statusItem_) return;
    tint_ = tint;
    statusItem_->setIcon(menuBarIcon(tint_));
}

void MenuBar::onActionClickItem() {
    if (!statusItem_ || !clickPace_.admit(ClickPace::Clock::now())) return;
    didClickButtonItem_.send(StatusItemButton{statusItem_->geometry()});
}

void MenuBar::notifierActivated(QPoint position) {
    if (!clickPace_.admit(ClickPace::Clock::now())) return;
    // 0, 0 is what hosts send when they know no position: the popover goes to the pointer.
    QRect at = position.isNull() ? QRect() : QRect(fromScreenPixels(position), QSize(1, 1));
    didClickButtonItem_.send(StatusItemButton{at});
}
