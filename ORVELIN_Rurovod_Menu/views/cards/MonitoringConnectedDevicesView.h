#pragma once

#include <QVBoxLayout>

#include "viewmodels/IMonitoringConnectedDevicesViewModel.h"
#include "views/cards/MonitoringCard.h"

// The connected-devices card: the title row, then one row per external disk (name at
// the leading edge, available capacity at the trailing edge), or a notice when there is
// none. A list with other texts replaces the rows at once.
class MonitoringConnectedDevicesView : public MonitoringCard<IMonitoringConnectedDevicesViewModel> {
public:
    MonitoringConnectedDevicesView(std::shared_ptr<IMonitoringConnectedDevicesViewModel> viewModel,
                                   std::shared_ptr<VMFactory> vmFactory, QWidget* parent = nullptr);

    // The texts shown in the list, row by row (name and capacity, or the notice alone).
    std::vector<QStringList> rowTexts() const;

protected:
    std::unique_ptr<QWidget> makeDetailsContent() override;
    void updateContent() override;

private:
    QVBoxLayout* list_;
    std::vector<std::pair<std::string, std::string>> shownTexts_;
    bool shown_ = false;
};
