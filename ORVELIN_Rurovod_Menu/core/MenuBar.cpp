#include "core/MenuBar.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

#include "core/Resources.h"
#include "platform/dbus/StatusNotifierItem.h"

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

// Any artwork size becomes 24 x 24; a missing asset leaves the item without image.
QIcon menuBarIcon() {
    QIcon icon;
    for (int scale : {1, 2}) {
        QImage image = menuBarImage(24 * scale);
        if (image.isNull()) return QIcon();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    icon.setIsMask(true);  // a template image: the desktop may tint it
    return icon;
}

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
    StatusNotifierItem::Appearance appearance{
        QStringLiteral("ORVELIN_Rurovod_Menu"), QStringLiteral("ORVELIN"), kSymbolicIconName,
        QString::fromStdString(Resources::folder() + "/icons"), menuBarImage(24)};
    notifierItem_ = std::make_unique<StatusNotifierItem>(bus, std::move(appearance));
    connect(notifierItem_.get(), &StatusNotifierItem::hostChanged, this, &MenuBar::hostChanged);
    connect(notifierItem_.get(), &StatusNotifierItem::activated, this, &MenuBar::notifierActivated);
    notifierItem_->start();
}

void MenuBar::hostChanged(bool registered) {
    const bool first = !hostAnswered_;
    hostAnswered_ = true;
    if (registered) {
        statusItem_.reset();
        return;
    }
    if (first) {
        showTrayIcon();
        return;
    }
    QTimer::singleShot(kFallbackDelayMilliseconds, this, [this] {
        if (notifierItem_ && !notifierItem_->isRegistered() && !notifierItem_->isWatcherPresent()) showTrayIcon();
    });
}

void MenuBar::showTrayIcon() {
    if (statusItem_) return;
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    statusItem_->setIcon(menuBarIcon());
    statusItem_->setToolTip(QStringLiteral("ORVELIN"));
    // The XEmbed tray reports Trigger on the left button's press, so the popover opens
    // without waiting for the release; other buttons are ignored.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) onActionClickItem();
    });
    statusItem_->show();
}

void MenuBar::onActionClickItem() {
    if (!statusItem_) return;
    didClickButtonItem_.send(StatusItemButton{statusItem_->geometry()});
}

void MenuBar::notifierActivated(QPoint position) {
    // 0, 0 is what hosts send when they know no position: the popover goes to the pointer.
    QRect at = position.isNull() ? QRect() : QRect(fromScreenPixels(position), QSize(1, 1));
    didClickButtonItem_.send(StatusItemButton{at});
}
