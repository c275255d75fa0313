/*
 * The internal-disk card shows the disk's name as its title and its free space beside it. Both
 * texts are reread on each view-model change and are set without fading.
 */
#include "views/cards/MonitoringInternalDiskView.h"

#include "core/VMFactory.h"
#include "viewmodels/IMonitoringInternalDiskDetailsViewModel.h"
#include "views/details/MonitoringInternalDiskDetailsView.h"
#include "views/Symbols.h"

MonitoringInternalDiskView::MonitoringInternalDiskView(std::shared_ptr<IMonitoringInternalDiskViewModel> viewModel,
                                                       std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
    : MonitoringCard(std::move(viewModel), std::move(vmFactory), parent) {
    setObjectName(QStringLiteral("MonitoringInternalDiskView"));
    title_ = CardParts::text(14, false, this);
    value_ = CardParts::text(12, false, this);
    value_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    auto* row = CardParts::titleRow(Symbols::internaldrive, title_, this);
    row->addStretch(1);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    setDisablesInteractiveDismissal(true);
    // bind runs updateContent at once, so title_ and value_ must be created before it.
    bind(*viewModel_);
}

std::unique_ptr<QWidget> MonitoringInternalDiskView::makeDetailsContent() {
    // Each presentation gets a new details view model, and the details view receives the factory
    // as well.
    return std::make_unique<MonitoringInternalDiskDetailsView>(vmFactory(), vmFactory()->makeMonitoringInternalDiskDetailsViewModel());
}

void MonitoringInternalDiskView::updateContent() {
    // The title has no fixed text; the disk's name replaces it on every update.
    title_->setText(QString::fromStdString(viewModel_->diskName()));
    value_->setText(QString::fromStdString(viewModel_->freeSpaceFormatted()));
}
