/*
 * Shows disk usage as a doughnut, a legend and a details link, all driven by the view model. The
 * constructor builds the widgets and stacks the loading ring, the scanning text and the total over
 * the doughnut panel. refresh() pulls every state from the view model, once unanimated at
 * construction and then animated on each change it reports. The legend rows are matched to items
 * by id on each refresh. isOnScreen_ pairs each onAppear with one onDisappear.
 */
#include "views/charts/InternalDiskUsageGraphView.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include "core/Localized.h"
#include "viewmodels/IInternalDiskUsageGraphViewModel.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/charts/DiskSpaceUsageItemView.h"
#include "views/charts/DoughnutPanelView.h"
#include "views/charts/DoughnutTotalView.h"
#include "views/common/ActivityIndicatorView.h"
#include "views/common/CircleLoadingView.h"
#include "views/common/LinkView.h"

namespace {
// fromStdString reads the bytes as UTF-8.
QString text(const std::string& s) { return QString::fromStdString(s); }
constexpr int kIndicatorBox = ActivityIndicatorView::kNaturalSize;
// Used both for the chart data and for the hole size, so the total is fitted to the ring that is
// drawn.
constexpr int kStrokeWidth = 30;
}  // namespace

InternalDiskUsageGraphView::InternalDiskUsageGraphView(std::shared_ptr<IInternalDiskUsageGraphViewModel> viewModel, QWidget* parent)
    : DetailsCardBackground(8, parent), viewModel_(std::move(viewModel)) {
    panel_ = new DoughnutPanelView(150, 170);
    loadingRing_ = new CircleLoadingView(false, 1.8);
    // Only the ring has its own size; the scanning text and the total fill the panel.
    panel_->addLayer(loadingRing_, {160, 160});
    scanning_ = new TextView(text(Localized::scanning()), Fonts::font(Fonts::bold, 10), Palette::qcolor(Palette::text));
    scanning_->setAlignment(Qt::AlignCenter);
    panel_->addLayer(scanning_);
    total_ = new DoughnutTotalView(text(Localized::GB()));
    // Set before any data arrives: the hole depends only on the stroke width and the panel's frame
    // height.
    total_->setHoleDiameter(panel_->holeDiameter(kStrokeWidth));
    panel_->addLayer(total_);
    column()->addWidget(panel_);

    legend_ = new QVBoxLayout;
    legend_->setContentsMargins(0, 0, 0, 0);
    legend_->setSpacing(8);
    column()->addLayout(legend_);

    link_ = new LinkView(text(Localized::showDetails()), QUrl(kDetailsLink), Fonts::font(Fonts::bold, 10),
                         Palette::qcolor(Palette::text));
    column()->addWidget(link_, 0, Qt::AlignHCenter);

    // Over the background, in the top-trailing corner: the small indicator of an update.
    updateIndicator_ = new ActivityIndicatorView(0.4, this);
    // Its position is set in resizeEvent.
    updateIndicator_->setFixedSize(kIndicatorBox, kIndicatorBox);

    // The first look appears without fading; only later changes animate. changes_ keeps the
    // subscription.
    refresh(false);
    changes_ = viewModel_->observeChanges([this] { refresh(true); });
}

InternalDiskUsageGraphView::~InternalDiskUsageGraphView() {
    // Destroyed while on screen (the popover went without hiding first): the panel still
    // leaves, once.
    disappear();
}

DoughnutSegment InternalDiskUsageGraphView::makeChartDataPoint(const IDiskFileSpaceUsageItem& item) {
    const auto hex = InternalDiskUsageTypes::colorHex(item.type());
    // A type with no colour still takes its share of the ring, drawn transparent.
    return {item.size(), hex ? Palette::qcolor(*hex) : QColor(Qt::transparent)};
}

DoughnutChartData InternalDiskUsageGraphView::makeChartData(const std::vector<DiskFileSpaceUsageItem>& items) {
    DoughnutChartData data;
    for (const auto& item : items) data.segments.push_back(makeChartDataPoint(item));
    data.strokeWidth = kStrokeWidth;
    data.animationMilliseconds = 1000;
    return data;
}

std::vector<DiskSpaceUsageItemView*> InternalDiskUsageGraphView::legendRows() const {
    std::vector<DiskSpaceUsageItemView*> out;
    // rows_ is in the order rebuildLegend left it, the sorted one.
    for (const auto& [id, row] : rows_) out.push_back(row);
    return out;
}

void InternalDiskUsageGraphView::showEvent(QShowEvent* event) {
    DetailsCardBackground::showEvent(event);
    // A repeated show while already on screen does not call onAppear again.
    if (isOnScreen_) return;
    isOnScreen_ = true;
    viewModel_->onAppear();
}

void InternalDiskUsageGraphView::hideEvent(QHideEvent* event) {
    DetailsCardBackground::hideEvent(event);
    // A hide of the popover window reaches this panel as a spontaneous event, a hide of the
    // panel itself as a direct one: either way it has left the screen.
    if (!isVisible()) disappear();
}

void InternalDiskUsageGraphView::disappear() {
    if (!isOnScreen_) return;
    isOnScreen_ = false;
    viewModel_->onDisappear();
}

void InternalDiskUsageGraphView::resizeEvent(QResizeEvent* event) {
    DetailsCardBackground::resizeEvent(event);
    // Pinned to the top-trailing corner: x = width - box, y = 0.
    updateIndicator_->move(event->size().width() - kIndicatorBox, 0);
}

void InternalDiskUsageGraphView::refresh(bool animated) {
    const bool loading = viewModel_->isLoading();
    // Only the ring fades; the scanning text and the total switch at once.
    loadingRing_->setOpacity(loading ? 1 : 0, animated);
    scanning_->setOpacity(loading ? 1 : 0);
    total_->setTotal(text(viewModel_->totalSpaceFormatted()));
    total_->setOpacity(loading ? 0 : 1);
    updateIndicator_->setOpacity(viewModel_->isUpdating() ? 1 : 0);

    auto items = viewModel_->fileSpaceItems();
    // Only a new list rebuilds the doughnut; an unchanged one leaves it as it is.
    if (!items.empty() || !dataItems_.empty()) {
        if (items != dataItems_) {
            dataItems_ = items;
            data_ = makeChartData(dataItems_);
            panel_->setChartData(*data_);
        }
    }
    // The legend is matched to the items on every refresh, even when the doughnut kept its data.
    rebuildLegend();
    link_->setVisible(!items.empty() && QUrl(kDetailsLink).isValid());
}

void InternalDiskUsageGraphView::rebuildLegend() {
    // The legend follows the sorted list; the doughnut follows fileSpaceItems().
    const auto sorted = viewModel_->sortedFileSpaceItems();
    // Rows are known by their item's id: a row whose id stays is kept and updated.
    std::vector<std::pair<std::string, DiskSpaceUsageItemView*>> next;
    for (const auto& item : sorted) {
        auto found = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == item.id(); });
        DiskSpaceUsageItemView* row = nullptr;
        if (found != rows_.end()) {
            row = found->second;
            row->setItem(item);
            // Erasing the match leaves in rows_ only the rows whose ids are gone. A second item
            // with the same id finds nothing and gets a new row.
            rows_.erase(found);
        } else {
            row = new DiskSpaceUsageItemView(item);
        }
        next.emplace_back(item.id(), row);
    }
    // Rows for vanished items are deleted.
    for (auto& [id, row] : rows_) delete row;
    rows_ = std::move(next);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Removing and then inserting at i puts each row, kept or new, at its sorted place.
        legend_->removeWidget(rows_[i].second);
        legend_->insertWidget(int(i), rows_[i].second);
    }
}
