#pragma once

#include <QUrl>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/combine/AnyCancellable.h"
#include "viewmodels/DiskFileSpaceUsageItem.h"
#include "views/charts/DoughnutChartData.h"
#include "views/details/DetailsCardBackground.h"

class IInternalDiskUsageGraphViewModel;
class ActivityIndicatorView;
class CircleLoadingView;
class DiskSpaceUsageItemView;
class DoughnutPanelView;
class DoughnutTotalView;
class TextView;

// The disk-usage panel of the internal-disk details: the doughnut of the disk's usage by
// category with the total in its centre, a legend row per category and the link into the
// cleaner. Three looks: loading (turning ring and "scanning"), updating (the stored
// breakdown, a small indicator in the top-trailing corner) and loaded.
//
// The view model hears onAppear whenever the panel comes on screen and onDisappear exactly
// once when it leaves it: hidden, or destroyed while still on screen.
class InternalDiskUsageGraphView : public DetailsCardBackground {
    Q_OBJECT
public:
    static inline const QString kDetailsLink = QStringLiteral("ovc://outd");

    explicit InternalDiskUsageGraphView(std::shared_ptr<IInternalDiskUsageGraphViewModel> viewModel, QWidget* parent = nullptr);
    ~InternalDiskUsageGraphView() override;

    static DoughnutChartData makeChartData(const std::vector<DiskFileSpaceUsageItem>& items);
    static DoughnutSegment makeChartDataPoint(const IDiskFileSpaceUsageItem& item);

    const std::optional<DoughnutChartData>& data() const { return data_; }
    CircleLoadingView* loadingRing() const { return loadingRing_; }
    TextView* scanningText() const { return scanning_; }
    DoughnutTotalView* total() const { return total_; }
    DoughnutPanelView* panel() const { return panel_; }
    ActivityIndicatorView* updateIndicator() const { return updateIndicator_; }
    TextView* detailsLink() const { return link_; }
    std::vector<DiskSpaceUsageItemView*> legendRows() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh(bool animated);
    void rebuildLegend();
    void disappear();

    std::shared_ptr<IInternalDiskUsageGraphViewModel> viewModel_;
    std::optional<DoughnutChartData> data_;
    std::vector<DiskFileSpaceUsageItem> dataItems_;
    bool isOnScreen_ = false;
    DoughnutPanelView* panel_;
    CircleLoadingView* loadingRing_;
    TextView* scanning_;
    DoughnutTotalView* total_;
    QVBoxLayout* legend_;
    std::vector<std::pair<std::string, DiskSpaceUsageItemView*>> rows_;
    TextView* link_;
    ActivityIndicatorView* updateIndicator_;
    combine::AnyCancellable changes_;
};
