#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringCPUViewModel.h"

// The CPU card: user plus system load of the latest sample, without decimals.
class MonitoringCPUViewModel : public IMonitoringCPUViewModel {
public:
    explicit MonitoringCPUViewModel(std::shared_ptr<IObserverCPUWithStorage> observerCPU);
    ~MonitoringCPUViewModel() override;

    std::string loadPercentFormatted() const override { return loadPercentFormatted_.get(); }
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    void toggleShowDetails() override;

    static std::string cardText(const ICPUInfo& info);

private:
    void subscribeToCpuInfo();

    std::shared_ptr<IObserverCPUWithStorage> observerCPU_;
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> loadPercentFormatted_{*this, "0 %"};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
};
