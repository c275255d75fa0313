#pragma once

#include <QUuid>
#include <memory>
#include <vector>

#include "platform/combine/AnyCancellable.h"
#include "views/details/DetailsFrameView.h"

class IMonitoringConnectedDevicesDetailsViewModel;
class ConnectedDiskItemView;
class TextView;

// The connected-devices details: one row per external disk in a scrolling area, or the
// "noConnectedDevices" text when there is none.
class MonitoringConnectedDevicesDetailsView : public DetailsFrameView {
    Q_OBJECT
public:
    static constexpr int kHeight = 300;

    explicit MonitoringConnectedDevicesDetailsView(std::shared_ptr<IMonitoringConnectedDevicesDetailsViewModel> viewModel,
                                                   QWidget* parent = nullptr);

    std::vector<ConnectedDiskItemView*> rows() const;
    TextView* emptyText() const { return empty_; }

private:
    void refresh();

    std::shared_ptr<IMonitoringConnectedDevicesDetailsViewModel> viewModel_;
    QVBoxLayout* list_;
    TextView* empty_;
    std::vector<std::pair<QUuid, ConnectedDiskItemView*>> rows_;
    combine::AnyCancellable changes_;
};
