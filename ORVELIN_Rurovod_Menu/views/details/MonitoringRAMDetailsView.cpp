/*
 * Shows the memory details: a card of used and available memory above the memory chart, whose own
 * view model comes from the factory. The card's texts are filled once in the constructor and again
 * by refresh on each change the view model reports.
 */
#include "views/details/MonitoringRAMDetailsView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "viewmodels/IMonitoringRAMDetailsViewModel.h"
#include "viewmodels/IRAMLoadGraphViewModel.h"
#include "views/charts/RAMLoadGraphView.h"
#include "views/details/TextsCardView.h"

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
}

MonitoringRAMDetailsView::MonitoringRAMDetailsView(std::shared_ptr<VMFactory> vmFactory,
                                                   std::shared_ptr<IMonitoringRAMDetailsViewModel> viewModel, QWidget* parent)
    : DetailsFrameView(kHeight, text(Localized::RAM()), parent), vmFactory_(std::move(vmFactory)), viewModel_(std::move(viewModel)) {
    texts_ = new TextsCardView(text(Localized::ramUsed()), text(Localized::ramAvaliable()), true);
    body()->addWidget(texts_);
    chart_ = new RAMLoadGraphView(vmFactory_->makeRAMLoadGraphViewModel());
    body()->addWidget(chart_);
    // Filled before subscribing, so the card has values before the first change arrives; the
    // subscription is kept in changes_.
    refresh();
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

void MonitoringRAMDetailsView::refresh() {
    texts_->setValues(text(viewModel_->usedMemoryFormatted()), text(viewModel_->avaliableMemoryFormatted()));
}
