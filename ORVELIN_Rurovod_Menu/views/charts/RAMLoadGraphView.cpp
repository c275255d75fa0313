/*
 * Builds the memory card: a doughnut panel with the total layered in its hole, and three legend
 * rows, all fed from the view model. Each view model change refreshes the labels. The doughnut
 * data is built only on the first show, and after that only when the view model's item carries a
 * new id.
 */
#include "views/charts/RAMLoadGraphView.h"

#include "core/Localized.h"
#include "viewmodels/IRAMLoadGraphViewModel.h"
#include "views/Color.h"
#include "views/charts/DoughnutPanelView.h"
#include "views/charts/DoughnutTotalView.h"
#include "views/charts/LegendRowView.h"

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
constexpr int kStrokeWidth = 30;
}  // namespace

RAMLoadGraphView::RAMLoadGraphView(std::shared_ptr<IRAMLoadGraphViewModel> viewModel, QWidget* parent)
    : DetailsCardBackground(8, parent), viewModel_(std::move(viewModel)) {
    panel_ = new DoughnutPanelView(130, 150);
    total_ = new DoughnutTotalView(text(Localized::GB()));
    // The hole is sized from the same 30-pixel stroke the doughnut data uses, so the total fits
    // inside the ring.
    total_->setHoleDiameter(panel_->holeDiameter(kStrokeWidth));
    panel_->addLayer(total_);
    column()->addWidget(panel_);
    appRow_ = new LegendRowView(Palette::qcolor(Palette::appMemory), text(Localized::appMemory()));
    wiredRow_ = new LegendRowView(Palette::qcolor(Palette::wiredMemory), text(Localized::reservedMemory()));
    compressedRow_ = new LegendRowView(Palette::qcolor(Palette::compressedMemory), text(Localized::compressedMemory()));
    column()->addWidget(appRow_);
    column()->addWidget(wiredRow_);
    column()->addWidget(compressedRow_);
    // Filling the labels before subscribing shows values at once; data_ is still empty here, so no
    // doughnut data is built yet.
    refresh();
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

DoughnutChartData RAMLoadGraphView::makeChartData(const IRAMLoadItem& item) {
    DoughnutChartData data;
    // The transparent fourth segment takes the available memory, leaving that share of the ring
    // empty while the three used amounts keep their proportions.
    data.segments = {
        {item.appMemoryGb(), Palette::qcolor(Palette::appMemory)},
        {item.reservedGb(), Palette::qcolor(Palette::wiredMemory)},
        {item.compressedGb(), Palette::qcolor(Palette::compressedMemory)},
        {item.avaliableGb(), Qt::transparent},
    };
    data.strokeWidth = kStrokeWidth;
    data.animationMilliseconds = 1000;
    return data;
}

void RAMLoadGraphView::showEvent(QShowEvent* event) {
    DetailsCardBackground::showEvent(event);
    // Only the first show builds data; later shows keep it, and refresh rebuilds it from then on.
    if (!data_) rebuildData();
}

void RAMLoadGraphView::rebuildData() {
    const auto item = viewModel_->ramLoadItem();
    dataItem_ = item.id();
    data_ = makeChartData(item);
    ++dataBuilds_;
    panel_->setChartData(*data_);
}

void RAMLoadGraphView::refresh() {
    total_->setTotal(text(viewModel_->totalMemory()));
    appRow_->setValue(text(viewModel_->appMemoryGbFormatted()));
    wiredRow_->setValue(text(viewModel_->reservedMemoryGbFormatted()));
    compressedRow_->setValue(text(viewModel_->compressedMemoryGbFormatted()));
    // Every sample brings a new item (a new id), equal amounts or not.
    if (data_ && viewModel_->ramLoadItem().id() != dataItem_) rebuildData();
}
