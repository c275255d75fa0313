#pragma once

#include "viewmodels/IMonitoringInternalDiskViewModel.h"
#include "views/cards/MonitoringCard.h"

// The internal-disk card: icon, the disk's name as title, and its free space; both
// texts change at once.
class MonitoringInternalDiskView : public MonitoringCard<IMonitoringInternalDiskViewModel> {
public:
    MonitoringInternalDiskView(std::shared_ptr<IMonitoringInternalDiskViewModel> viewModel,
                               std::shared_ptr<VMFactory> vmFactory, QWidget* parent = nullptr);

protected:
    std::unique_ptr<QWidget> makeDetailsContent() override;
    void updateContent() override;

private:
    TextView* title_;
    TextView* value_;
};
