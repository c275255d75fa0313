#pragma once

#include <QObject>
#include <QTimer>

// Any program of the session may call on the status item or read its properties as often as
// it likes. The answers to a burst of calls are queued faster than the bus takes them, and
// the memory they took, once freed, stays with the allocator in pieces (40 MB after 20 000
// reads of the icon). Watching the calls delivered to one object, this hands freed memory
// back to the system, off the main thread, once a burst of at least kBurst calls has been
// followed by a quiet second. Between bursts it keeps no timer.
class CallBurstRelease : public QObject {
public:
    static constexpr int kBurst = 200;
    static constexpr int kQuietMilliseconds = 1000;

    explicit CallBurstRelease(QObject* watched, int burst = kBurst, int quietMilliseconds = kQuietMilliseconds);

    // How often freed memory was handed back.
    int releases() const { return releases_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void quietCheck();

    const int threshold_;
    QTimer quiet_;
    int burst_ = 0;
    int sinceCheck_ = 0;
    int releases_ = 0;
};
