/*
 * Builds the RAM card's header row (memory-chip symbol, localized title, a stretch, then a
 * right-aligned value label) and keeps that label showing the view model's formatted load percent.
 * updateContent copies the text across. makeDetailsContent builds the RAM details view around a
 * details view model made by the factory.
 */
#include "views/cards/MonitoringRAMView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "viewmodels/IMonitoringRAMDetailsViewModel.h"
#include "views/details/MonitoringRAMDetailsView.h"
#include "views/Symbols.h"

MonitoringRAMView::MonitoringRAMView(std::shared_ptr<IMonitoringRAMViewModel> viewModel,
                                     std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
    : MonitoringCard(std::move(viewModel), std::move(vmFactory), parent) {
    setObjectName(QStringLiteral("MonitoringRAMView"));
    auto* title = CardParts::text(14, false, this);
    title->setText(QString::fromStdString(Localized::RAM()));
    value_ = CardParts::text(12, true, this);
    value_->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    auto* row = CardParts::titleRow(Symbols::memorychip, title, this);
    row->addStretch(1);
    // The stretch added just before pushes the value to the row's trailing edge.
    row->addWidget(value_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    setDisablesInteractiveDismissal(true);
    // Uses the member, not the parameter, since the parameter was moved into the base. Kept after
    // value_ is created, because updateContent reads value_.
    bind(*viewModel_);
}

std::unique_ptr<QWidget> MonitoringRAMView::makeDetailsContent() {
    // Each call asks the factory for a new details view model.
    return std::make_unique<MonitoringRAMDetailsView>(vmFactory(), vmFactory()->makeMonitoringRAMDetailsViewModel());
}

void MonitoringRAMView::updateContent() { value_->setText(QString::fromStdString(viewModel_->loadPercentFormatted())); }
