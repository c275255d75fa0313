#pragma once

#include "platform/combine/Publisher.h"

struct ScreenLockNotification {};

// The session's screen-lock and screen-unlock notifications, on the main thread.
class IScreenLockNotifier {
public:
    virtual ~IScreenLockNotifier() = default;
    virtual combine::Publisher<ScreenLockNotification> screenIsLocked() = 0;
    virtual combine::Publisher<ScreenLockNotification> screenIsUnlocked() = 0;
};
