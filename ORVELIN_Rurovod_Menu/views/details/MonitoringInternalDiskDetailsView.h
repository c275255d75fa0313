/*
 * Declares the internal-disk details panel, a DetailsFrameView of fixed height. It holds its
 * factory and view model through shared pointers, keeps raw pointers to the texts card and the
 * chart, and owns the change subscription.
 */
#pragma once

#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "views/details/DetailsFrameView.h"

class VMFactory;
class IMonitoringInternalDiskDetailsViewModel;
class TextsCardView;
class InternalDiskUsageGraphView;

// The internal-disk details: the disk's name, used and available space (changing at
// once), and the disk-usage panel.
class MonitoringInternalDiskDetailsView : public DetailsFrameView {
    Q_OBJECT
public:
    // Passed to DetailsFrameView, which fixes the panel to this height and the fixed width.
    static constexpr int kHeight = 520;

    MonitoringInternalDiskDetailsView(std::shared_ptr<VMFactory> vmFactory,
                                      std::shared_ptr<IMonitoringInternalDiskDetailsViewModel> viewModel,
                                      QWidget* parent = nullptr);

    InternalDiskUsageGraphView* chart() const { return chart_; }

private:
    void refresh();

    // Kept for the view's lifetime even though the constructor alone uses it to make the chart's
    // view model.
    std::shared_ptr<VMFactory> vmFactory_;
    std::shared_ptr<IMonitoringInternalDiskDetailsViewModel> viewModel_;
    TextsCardView* texts_;
    InternalDiskUsageGraphView* chart_;
    // Holds the subscription whose callback calls refresh.
    combine::AnyCancellable changes_;
};
