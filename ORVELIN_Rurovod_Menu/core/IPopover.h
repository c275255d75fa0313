#pragma once

#include <QWidget>
#include <memory>

#include "core/IMenuBar.h"

class IPopover {
public:
    virtual ~IPopover() = default;
    virtual void show(const StatusItemButton& button, QWidget* contentViewController) = 0;
    virtual void close() = 0;
    virtual bool isShowing() const = 0;
    // Takes ownership of the content to show next, releasing the previous one.
    virtual void setContentViewController(std::unique_ptr<QWidget> controller) = 0;
    virtual QWidget* contentViewController() const = 0;
};
