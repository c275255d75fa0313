#pragma once

#include <QTimer>
#include <functional>
#include <memory>

// The repeating timer of a preview twin: made on first use, on the thread that uses it,
// and gone with its twin, so a tick never reaches a destroyed twin.
class PreviewTimer {
public:
    PreviewTimer(int periodMs, std::function<void()> tick) : periodMs_(periodMs), tick_(std::move(tick)) {}

    QTimer& timer() {
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            timer_->setInterval(periodMs_);
            QObject::connect(timer_.get(), &QTimer::timeout, [this] { tick_(); });
            timer_->start();
        }
        return *timer_;
    }

private:
    int periodMs_;
    std::function<void()> tick_;
    std::unique_ptr<QTimer> timer_;
};
