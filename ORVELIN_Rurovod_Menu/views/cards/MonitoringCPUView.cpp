/*
 * The CPU card: a title row with the load value at its trailing edge. The load text is reread on
 * each view-model change, and every details popover gets a freshly made details view model.
 */
#include "views/cards/MonitoringCPUView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "viewmodels/IMonitoringCPUDetailsViewModel.h"
#include "views/details/MonitoringCPUDetailsView.h"
#include "views/Symbols.h"

MonitoringCPUView::MonitoringCPUView(std::shared_ptr<IMonitoringCPUViewModel> viewModel,
                                     std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
    : MonitoringCard(std::move(viewModel), std::move(vmFactory), parent) {
    setObjectName(QStringLiteral("MonitoringCPUView"));
    auto* title = CardParts::text(14, false, this);
    title->setText(QString::fromStdString(Localized::CPU()));
    value_ = CardParts::text(12, true, this);
    value_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    auto* row = CardParts::titleRow(Symbols::cpu, title, this);
    row->addStretch(1);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    // bind runs updateContent at once, so it must come last, after value_ exists.
    bind(*viewModel_);
}

std::unique_ptr<QWidget> MonitoringCPUView::makeDetailsContent() {
    return std::make_unique<MonitoringCPUDetailsView>(vmFactory(), vmFactory()->makeMonitoringCPUDetailsViewModel());
}

// Runs after every view-model change, hover and details flags included, not only after a change of
// the load.
void MonitoringCPUView::updateContent() { value_->setText(QString::fromStdString(viewModel_->loadPercentFormatted())); }
