#pragma once

#include "viewmodels/IMonitoringNetworkViewModel.h"
#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringNetworkViewModelMockup : public IMonitoringNetworkViewModel {
public:
    MonitoringNetworkViewModelMockup() = default;

    std::string downloadSpeedFormatted() const override { return downloadSpeedFormatted_.get(); }
    std::string uploadSpeedFormatted() const override { return uploadSpeedFormatted_.get(); }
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
    Published<std::string> downloadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::string> uploadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
    PreviewTimer timer_{2000, [this] { tick(); }};
};
