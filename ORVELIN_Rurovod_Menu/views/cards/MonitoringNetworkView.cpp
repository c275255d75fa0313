/*
 * The network card puts a title row above two speed rows. Each speed row is an arrow icon beside a
 * speed text that fades to its new value.
 */
#include "views/cards/MonitoringNetworkView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "views/details/MonitoringNetworkDetailsView.h"
#include "views/Symbols.h"

namespace {

// An arrow at 10 × 10 beside a speed text, 4 apart. Each caller decides whether its row stretches.
QHBoxLayout* speedRow(const QString& arrow, TextView* speed, QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(CardParts::icon(arrow, 10, parent), 0, Qt::AlignVCenter);
    row->addWidget(speed, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

MonitoringNetworkView::MonitoringNetworkView(std::shared_ptr<IMonitoringNetworkViewModel> viewModel,
                                             std::shared_ptr<VMFactory> vmFactory, QWidget* parent)
    : MonitoringCard(std::move(viewModel), std::move(vmFactory), parent) {
    setObjectName(QStringLiteral("MonitoringNetworkView"));
    auto* title = CardParts::text(14, false, this);
    title->setText(QString::fromStdString(Localized::network()));
    auto* titleRow = CardParts::titleRow(Symbols::network, title, this);
    titleRow->addStretch(1);

    upload_ = CardParts::text(12, true, this);
    download_ = CardParts::text(12, true, this);
    auto* uploadRow = speedRow(Symbols::arrowUp, upload_, this);
    uploadRow->addStretch(1);  // the upload row spans the card
    auto* downloadRow = speedRow(Symbols::arrowDown, download_, this);

    // The two speed rows stack 4 apart, tighter than the card's 8 between the title and the
    // speeds.
    auto* speeds = new QVBoxLayout;
    speeds->setContentsMargins(0, 0, 0, 0);
    speeds->setSpacing(4);
    speeds->addLayout(uploadRow);
    speeds->addLayout(downloadRow);
    // The download row is as wide as its content, at the leading edge.
    speeds->setAlignment(downloadRow, Qt::AlignLeading);

    contentLayout()->setSpacing(8);
    contentLayout()->addLayout(titleRow);
    contentLayout()->addLayout(speeds);
    // bind comes last because it runs updateContent, which writes upload_ and download_.
    bind(*viewModel_);
}

std::unique_ptr<QWidget> MonitoringNetworkView::makeDetailsContent() {
    // Unlike the CPU and internal-disk cards, this details view gets only its new view model, not
    // the factory.
    return std::make_unique<MonitoringNetworkDetailsView>(vmFactory()->makeMonitoringNetworkDetailsViewModel());
}

// Both speeds are reread on every change, flag changes included, and each text animates its own
// change.
void MonitoringNetworkView::updateContent() {
    upload_->setText(QString::fromStdString(viewModel_->uploadSpeedFormatted()));
    download_->setText(QString::fromStdString(viewModel_->downloadSpeedFormatted()));
}
