#pragma once

#include <QRect>

#include "platform/combine/PassthroughSubject.h"

// The status item's button as the popover needs it: where it is on the screen.
struct StatusItemButton {
    QRect geometry;  // empty when the tray tells nothing; the popover then uses the cursor
};

class IMenuBarControl {
public:
    virtual ~IMenuBarControl() = default;
    virtual void setupStatusItem() = 0;
};

class IMenuBarOutput {
public:
    virtual ~IMenuBarOutput() = default;
    virtual combine::PassthroughSubject<StatusItemButton>& didClickButtonItem() = 0;
};

class IMenuBar : public IMenuBarControl, public IMenuBarOutput {};
