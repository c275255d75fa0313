#pragma once

#include <QObject>
#include <QSystemTrayIcon>
#include <memory>

#include "core/IMenuBar.h"

// Owns the status item (a tray icon) and publishes every click on it.
class MenuBar : public QObject, public IMenuBar {
    Q_OBJECT
public:
    MenuBar();
    ~MenuBar() override;

    void setupStatusItem() override;
    combine::PassthroughSubject<StatusItemButton>& didClickButtonItem() override { return didClickButtonItem_; }

    void onActionClickItem();

private:
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    combine::PassthroughSubject<StatusItemButton> didClickButtonItem_;
};
