#include "views/cards/MonitoringCPUView.h"

#include "core/Localized.h"
#include "views/DetailsPlaceholderView.h"
#include "views/Symbols.h"

MonitoringCPUView::MonitoringCPUView(std::shared_ptr<IMonitoringCPUViewModel> viewModel,
                                     std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
    : MonitoringCard(std::move(viewModel), std::move(vmFactory), parent) {
    setObjectName(QStringLiteral("MonitoringCPUView"));
    auto* title = CardParts::text(14, 0, this);
    title->setText(QString::fromStdString(Localized::CPU()));
    value_ = CardParts::text(12, CardParts::kValueFadeMilliseconds, this);
    value_->setAlignment(Qt::AlignTrailing);
    auto* row = CardParts::titleRow(Symbols::cpu, title, this);
    row->addStretch(1);
    row->addWidget(value_, 0, Qt::AlignVCenter);
    contentLayout()->addLayout(row);
    bind(*viewModel_);
}

std::unique_ptr<QWidget> MonitoringCPUView::makeDetailsContent() {
    return std::make_unique<DetailsPlaceholderView>(QString::fromStdString(Localized::CPU()), 340);
}

void MonitoringCPUView::updateContent() { value_->setText(QString::fromStdString(viewModel_->loadPercentFormatted())); }
