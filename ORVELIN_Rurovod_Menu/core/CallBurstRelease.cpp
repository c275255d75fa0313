#include "core/CallBurstRelease.h"

#include <QEvent>
#include <thread>

#include "platform/allocator/FreedMemory.h"

CallBurstRelease::CallBurstRelease(QObject* watched, int burst, int quietMilliseconds)
    : QObject(watched), threshold_(burst) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMilliseconds);
    connect(&quiet_, &QTimer::timeout, this, &CallBurstRelease::quietCheck);
    watched->installEventFilter(this);
}

bool CallBurstRelease::eventFilter(QObject* watched, QEvent* event) {
    // The bus delivers each call and each property read to its object as a meta-call event.
    if (event->type() == QEvent::MetaCall) {
        ++burst_;
        ++sinceCheck_;
        if (!quiet_.isActive()) quiet_.start();
    }
    return QObject::eventFilter(watched, event);
}

void CallBurstRelease::quietCheck() {
    if (sinceCheck_ > 0) {
        // Still coming: looked at again a second later, not at every call.
        sinceCheck_ = 0;
        quiet_.start();
        return;
    }
    const bool burst = burst_ >= threshold_;
    burst_ = 0;
    if (!burst) return;
    ++releases_;
    std::thread(allocator::releaseFreedMemory).detach();
}
