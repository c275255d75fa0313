#pragma once

#include "viewmodels/IMonitoringRAMViewModel.h"
#include "views/cards/MonitoringCard.h"

// The memory card: icon, title, and the load text, whose changes fade over 0.1 s.
class MonitoringRAMView : public MonitoringCard<IMonitoringRAMViewModel> {
public:
    MonitoringRAMView(std::shared_ptr<IMonitoringRAMViewModel> viewModel, std::shared_ptr<VMFactory> vmFactory,
                      QWidget* parent = nullptr);

protected:
    std::unique_ptr<QWidget> makeDetailsContent() override;
    void updateContent() override;

private:
    TextView* value_;
};
