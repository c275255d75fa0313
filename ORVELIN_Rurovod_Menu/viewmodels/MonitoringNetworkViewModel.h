#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "sampling/ObserverProtocols.h"
#include "viewmodels/IMonitoringNetworkViewModel.h"
#include "viewmodels/TextFormat.h"

// The network card: download and upload speed of the latest period.
class MonitoringNetworkViewModel : public IMonitoringNetworkViewModel {
public:
    explicit MonitoringNetworkViewModel(std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic);
    ~MonitoringNetworkViewModel() override;

    std::string downloadSpeedFormatted() const override { return downloadSpeedFormatted_.get(); }
    std::string uploadSpeedFormatted() const override { return uploadSpeedFormatted_.get(); }
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    void toggleShowDetails() override;

private:
    void subscribeToNetTraffic();
    void updateSpeeds(const INetTrafficInfo& info);

    std::shared_ptr<IObserverNetTrafficWithStorage> observerNetTraffic_;
    combine::CancellableSet subscriptionCancellable_;
    Published<std::string> downloadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::string> uploadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
};
