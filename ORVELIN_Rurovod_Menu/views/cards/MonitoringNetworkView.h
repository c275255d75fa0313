#pragma once

#include "viewmodels/IMonitoringNetworkViewModel.h"
#include "views/cards/MonitoringCard.h"

// The network card: the title row, then the upload speed beside an upward arrow and the
// download speed beside a downward arrow; each speed fades to its new text over 0.1 s.
class MonitoringNetworkView : public MonitoringCard<IMonitoringNetworkViewModel> {
public:
    MonitoringNetworkView(std::shared_ptr<IMonitoringNetworkViewModel> viewModel, std::shared_ptr<VMFactory> vmFactory,
                          QWidget* parent = nullptr);

    TextView* uploadText() const { return upload_; }
    TextView* downloadText() const { return download_; }

protected:
    std::unique_ptr<QWidget> makeDetailsContent() override;
    void updateContent() override;

private:
    TextView* upload_;
    TextView* download_;
};
