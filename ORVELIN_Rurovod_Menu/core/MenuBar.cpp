#include "core/MenuBar.h"

#include <QCursor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#include "core/Resources.h"

namespace {

// Any artwork size becomes 24 x 24; a missing asset leaves the item without image.
QIcon menuBarIcon() {
    auto svg = Resources::contents("MenuBar", "svg");
    if (!svg) return QIcon();
    QSvgRenderer renderer(QByteArray::fromRawData(reinterpret_cast<const char*>(svg->data()), static_cast<qsizetype>(svg->size())));
    if (!renderer.isValid()) return QIcon();
    QIcon icon;
    for (int scale : {1, 2}) {
        QPixmap pixmap(24 * scale, 24 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter, QRectF(0, 0, 24 * scale, 24 * scale));
        painter.end();
        icon.addPixmap(pixmap);
    }
    icon.setIsMask(true);  // a template image: the desktop may tint it
    return icon;
}

}  // namespace

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() { didClickButtonItem_.sendCompletion(); }

void MenuBar::setupStatusItem() {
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
