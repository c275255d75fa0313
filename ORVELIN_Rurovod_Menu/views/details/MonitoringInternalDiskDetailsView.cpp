/*
 * Fills the frame's body with a texts card of used and available space and the disk-usage chart,
 * whose view model the factory makes. refresh copies the disk's name into the title and the two
 * formatted figures into the card. It runs once in the constructor and again on each change the
 * view model reports.
 */
#include "views/details/MonitoringInternalDiskDetailsView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "viewmodels/IInternalDiskUsageGraphViewModel.h"
#include "viewmodels/IMonitoringInternalDiskDetailsViewModel.h"
#include "views/charts/InternalDiskUsageGraphView.h"
#include "views/common/TextView.h"
#include "views/details/TextsCardView.h"

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
}

MonitoringInternalDiskDetailsView::MonitoringInternalDiskDetailsView(
    std::shared_ptr<VMFactory> vmFactory, std::shared_ptr<IMonitoringInternalDiskDetailsViewModel> viewModel, QWidget* parent)
    : DetailsFrameView(kHeight, text(viewModel->diskName()), parent), vmFactory_(std::move(vmFactory)),
      viewModel_(std::move(viewModel)) {
    texts_ = new TextsCardView(text(Localized::diskUsed()), text(Localized::diskAvaliable()), false);
    body()->addWidget(texts_);
    chart_ = new InternalDiskUsageGraphView(vmFactory_->makeInternalDiskUsageGraphViewModel());
    body()->addWidget(chart_);
    refresh();
    // The subscription follows the first refresh, and changes_ keeps it for as long as the view
    // lives.
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

void MonitoringInternalDiskDetailsView::refresh() {
    // The title is set again on each refresh, so a renamed disk shows its new name.
    title()->setText(text(viewModel_->diskName()));
    texts_->setValues(text(viewModel_->usedSpaceFormatted()), text(viewModel_->avaliableSpaceFormatted()));
}
