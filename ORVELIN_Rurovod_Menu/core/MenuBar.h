#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "core/ClickPace.h"
#include "core/IMenuBar.h"

class StatusNotifierItem;
namespace x11 {
class TrayColors;
}

// Owns the status item and publishes every click on it. The item is the program's own
// status-notifier item while a watcher has it (the hosts of Plasma, LXQt, Xfce, swaybar),
// else a tray icon of the XEmbed tray; never both at once. A watcher that appears later
// takes the item over from the XEmbed tray, one that goes away hands it back. The image is
// a template: the XEmbed icon is drawn in the colour the tray asks for
// (_NET_SYSTEM_TRAY_COLORS), else dark or light after what shows around it; a
// status-notifier host tints the symbolic themed icon itself.
class MenuBar : public QObject, public IMenuBar {
    Q_OBJECT
public:
    MenuBar();
    ~MenuBar() override;

    void setupStatusItem() override;
    combine::PassthroughSubject<StatusItemButton>& didClickButtonItem() override { return didClickButtonItem_; }

    void onActionClickItem();

    // How long the XEmbed tray waits after a watcher went away: a panel that restarts
    // brings its watcher back within it.
    static constexpr int kFallbackDelayMilliseconds = 1500;
    // How long a tray takes to embed a new icon and give it its place.
    static constexpr int kEmbedMilliseconds = 700;

private:
    void hostChanged(bool registered);
    void showTrayIcon();
    void notifierActivated(QPoint position);
    void retint();
    void setTint(const QColor& tint);

    bool installed_ = false;
    bool hostAnswered_ = false;
    std::unique_ptr<QSystemTrayIcon> statusItem_;  // the XEmbed tray's icon, while no watcher has the item
    std::unique_ptr<StatusNotifierItem> notifierItem_;
    std::unique_ptr<x11::TrayColors> trayColors_;
    QColor tint_{0xF2, 0xF2, 0xF2};
    ClickPace clickPace_;
    combine::PassthroughSubject<StatusItemButton> didClickButtonItem_;
};
