/*
 * The connected-devices card keeps a title row above a list layout and refills that list from the
 * view model's devices. updateContent compares the devices' ids with the ids last shown. Only when
 * they differ, or on the first call, does it delete every row and build new ones. rowTexts reads
 * the shown texts back out of the layout.
 */
#include "views/cards/MonitoringConnectedDevicesView.h"

#include "core/Localized.h"
#include "core/VMFactory.h"
#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"
#include "views/details/MonitoringConnectedDevicesDetailsView.h"
#include "views/Symbols.h"

MonitoringConnectedDevicesView::MonitoringConnectedDevicesView(
    std::shared_ptr<IMonitoringConnectedDevicesViewModel> viewModel, std::shared_ptr<VMFactory> vmFactory,
    QWidget* parent)
    : MonitoringCard(std::move(viewModel), std::move(vmFactory), parent) {
    setObjectName(QStringLiteral("MonitoringConnectedDevicesView"));
    auto* title = CardParts::text(14, false, this);
    title->setText(QString::fromStdString(Localized::connectedDevices()));
    auto* titleRow = CardParts::titleRow(Symbols::externaldrive, title, this);
    titleRow->addStretch(1);

    list_ = new QVBoxLayout;
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(4);
    contentLayout()->setSpacing(8);
    contentLayout()->addLayout(titleRow);
    contentLayout()->addLayout(list_);
    // bind calls updateContent at once, so list_ must exist before it.
    bind(*viewModel_);
}

std::unique_ptr<QWidget> MonitoringConnectedDevicesView::makeDetailsContent() {
    return std::make_unique<MonitoringConnectedDevicesDetailsView>(vmFactory()->makeMonitoringConnectedDevicesDetailsViewModel());
}

void MonitoringConnectedDevicesView::updateContent() {
    auto devices = viewModel_->connectedDevices();
    std::vector<QUuid> ids;
    ids.reserve(devices.size());
    for (const auto& device : devices) ids.push_back(device.id());
    // A change of the card's flags re-reads the list too; only a new list rebuilds rows.
    if (shown_ && ids == shownIds_) return;
    // shown_ makes the first call build the list even when it is empty: with no devices, ids and
    // shownIds_ are both empty and would compare equal.
    shown_ = true;
    shownIds_ = std::move(ids);

    // Each item is either a device row layout or the notice widget. A row's widgets and stretch
    // are deleted first; deleting the item then deletes the row layout itself.
    while (QLayoutItem* item = list_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* part = row->takeAt(0)) {
                delete part->widget();
                delete part;
            }
        }
        delete item->widget();
        delete item;
    }
    if (devices.empty()) {
        auto* notice = CardParts::text(12, false, this);
        notice->setText(QString::fromStdString(Localized::noConnectedDevices()));
        list_->addWidget(notice);
        // Widgets added to a card that is already visible stay hidden until they are shown.
        notice->show();
        return;
    }
    for (const auto& device : devices) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(CardParts::kRowSpacing);
        auto* name = CardParts::text(12, false, this);
        name->setText(QString::fromStdString(device.name()));
        name->setElideMode(Qt::ElideRight);
        auto* capacity = CardParts::text(12, false, this);
        capacity->setText(QString::fromStdString(device.availiableCapacity()));
        capacity->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(name, 0, Qt::AlignVCenter);
        row->addStretch(1);
        row->addWidget(capacity, 0, Qt::AlignVCenter);
        list_->addLayout(row);
        name->show();
        capacity->show();
    }
}

std::vector<QStringList> MonitoringConnectedDevicesView::rowTexts() const {
    std::vector<QStringList> rows;
    for (int i = 0; i < list_->count(); ++i) {
        QLayoutItem* item = list_->itemAt(i);
        QStringList texts;
        auto collect = [&texts](QLayoutItem* part) {
            // Stretch items have no widget, so the cast yields null and they add nothing. A device
            // row gives its name and capacity; the notice row gives one text.
            if (auto* text = qobject_cast<TextView*>(part->widget())) texts << text->text();
        };
        if (QLayout* row = item->layout()) {
            for (int j = 0; j < row->count(); ++j) collect(row->itemAt(j));
        } else {
            collect(item);
        }
        rows.push_back(texts);
    }
    return rows;
}
