#pragma once

#include "viewmodels/IMonitoringCPUViewModel.h"
#include "views/cards/MonitoringCard.h"

// The CPU card: icon, title, and the load text, whose changes fade over 0.1 s.
class MonitoringCPUView : public MonitoringCard<IMonitoringCPUViewModel> {
public:
    MonitoringCPUView(std::shared_ptr<IMonitoringCPUViewModel> viewModel, std::shared_ptr<VMFactory> vmFactory,
                      QWidget* parent = nullptr);

protected:
    std::unique_ptr<QWidget> makeDetailsContent() override;
    void updateContent() override;

private:
    TextView* value_;
};
