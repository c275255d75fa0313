#pragma once

#include "viewmodels/IMonitoringCPUViewModel.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringCPUViewModelMockup : public IMonitoringCPUViewModel {
public:
    MonitoringCPUViewModelMockup() = default;

    std::string loadPercentFormatted() const override { return loadPercentFormatted_.get(); }
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    void toggleShowDetails() override {
        isShowDetails_.modify([](bool& value) { value = !value; });
    }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> loadPercentFormatted_{*this, "0 %"};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
    PreviewTimer timer_{2000, [this] { tick(); }};
};
