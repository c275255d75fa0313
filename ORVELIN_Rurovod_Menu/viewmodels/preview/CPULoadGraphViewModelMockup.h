/*
 * Declares a preview CPU graph model whose two histories start as 30 zeros. setHistories replaces
 * them, and the 2-second timer, exposed through timer(), calls tick.
 */
#pragma once

#include "viewmodels/ICPULoadGraphViewModel.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: both histories move on by one random value every 2 s.
class CPULoadGraphViewModelMockup : public ICPULoadGraphViewModel {
public:
    std::vector<double> systemLoadPercentHistory() const override { return systemLoadPercentHistory_.get(); }
    std::vector<double> userLoadPercentHistory() const override { return userLoadPercentHistory_.get(); }

    void setHistories(std::vector<double> system, std::vector<double> user) {
        systemLoadPercentHistory_.set(std::move(system));
        userLoadPercentHistory_.set(std::move(user));
    }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::vector<double>> systemLoadPercentHistory_{*this, std::vector<double>(30, 0)};
    Published<std::vector<double>> userLoadPercentHistory_{*this, std::vector<double>(30, 0)};
    // Declared last, so it is constructed after, and destroyed before, the histories that tick
    // changes.
    PreviewTimer timer_{2000, [this] { tick(); }};
};
