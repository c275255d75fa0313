/*
 * Fills the frame's body with a texts card of used and available percentages and the CPU load
 * chart, whose view model the factory makes. refresh copies the title and the two formatted
 * percentages into the views. It runs once in the constructor and again on each change the view
 * model reports.
 */
#include "views/details/MonitoringCPUDetailsView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "sampling/MacInfo.h"
#include "viewmodels/ICPULoadGraphViewModel.h"
#include "viewmodels/IMonitoringCPUDetailsViewModel.h"
#include "views/charts/CPULoadGraphView.h"
#include "views/common/TextView.h"
#include "views/details/TextsCardView.h"

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
}

MonitoringCPUDetailsView::MonitoringCPUDetailsView(std::shared_ptr<VMFactory> vmFactory,
                                                   std::shared_ptr<IMonitoringCPUDetailsViewModel> viewModel, QWidget* parent)
    : DetailsFrameView(kHeight, titleText(), parent), vmFactory_(std::move(vmFactory)), viewModel_(std::move(viewModel)) {
    texts_ = new TextsCardView(text(Localized::used()), text(Localized::avaliable()), true);
    body()->addWidget(texts_);
    chart_ = new CPULoadGraphView(vmFactory_->makeCPULoadGraphViewModel());
    // The chart's view model comes from the factory once, at construction; refresh never touches
    // the chart.
    body()->addWidget(chart_);
    refresh();
    // The subscription is made only after texts_ exists and the first refresh has run, and
    // changes_ keeps it for as long as the view lives.
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

QString MonitoringCPUDetailsView::titleText() {
    auto name = cpuBrandName();
    return name ? text(*name) : QStringLiteral("CPU");
}

void MonitoringCPUDetailsView::refresh() {
    // The name is asked for again on each refresh, so the title follows what cpuBrandName returns
    // at that moment.
    title()->setText(titleText());
    texts_->setValues(text(viewModel_->totalUsedPercentFormatted()), text(viewModel_->totalAvaliablePercentFormatted()));
}
