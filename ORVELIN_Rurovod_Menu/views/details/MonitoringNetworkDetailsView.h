#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "views/details/DetailsFrameView.h"

class IMonitoringNetworkDetailsViewModel;
class LoadGraphView;
class TextView;

// The network details: a load card for upload (above) and one for download, each with
// the speed history as a line chart, the running total and the current speed.
class MonitoringNetworkDetailsView : public DetailsFrameView {
    Q_OBJECT
public:
    static constexpr int kHeight = 360;

    struct LoadCard {
        LoadGraphView* chart;
        TextView* total;
        TextView* speed;
    };

    explicit MonitoringNetworkDetailsView(std::shared_ptr<IMonitoringNetworkDetailsViewModel> viewModel, QWidget* parent = nullptr);

    const LoadCard& upload() const { return upload_; }
    const LoadCard& download() const { return download_; }

private:
    LoadCard addLoadCard(const QString& label, const QColor& lineColor);
    void refresh();

    std::shared_ptr<IMonitoringNetworkDetailsViewModel> viewModel_;
    LoadCard upload_;
    LoadCard download_;
    combine::AnyCancellable changes_;
};
