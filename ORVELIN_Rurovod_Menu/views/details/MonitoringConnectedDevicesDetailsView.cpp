/*
 * Shows the external disks as rows in a transparent scroll area and reconciles them with the view
 * model on each change. refresh matches incoming items to existing rows by id, updates and reuses
 * those rows, and creates rows for new ids. It then deletes the rows whose ids are gone and
 * reorders the layout to the items' order. The empty-state text and a closing stretch always
 * follow the rows.
 */
#include "views/details/MonitoringConnectedDevicesDetailsView.h"

#include <QScrollArea>
#include <algorithm>

#include "core/Localized.h"
#include "viewmodels/IMonitoringConnectedDevicesDetailsViewModel.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/common/OverlayScrollBar.h"
#include "views/common/TextView.h"
#include "views/details/ConnectedDiskItemView.h"

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
}

MonitoringConnectedDevicesDetailsView::MonitoringConnectedDevicesDetailsView(
    std::shared_ptr<IMonitoringConnectedDevicesDetailsViewModel> viewModel, QWidget* parent)
    : DetailsFrameView(kHeight, text(Localized::connectedDevices()), Options{.closingSpacer = false}, parent),
      viewModel_(std::move(viewModel)) {
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Both the area and the content widget inside its viewport are made transparent, so the
    // frame's gradient shows through behind the rows.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    list_ = new QVBoxLayout(content);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(10);
    empty_ = new TextView(text(Localized::noConnectedDevices()), Fonts::font(Fonts::medium, 12), Palette::qcolor(Palette::text));
    empty_->setAlignment(Qt::AlignCenter);
    list_->addWidget(empty_);
    list_->addStretch(1);
    scroll->setWidget(content);
    // Over the rows' edge rather than beside them, seen while scrolling or under the pointer.
    new OverlayScrollBar(scroll);
    body()->addWidget(scroll, 1);
    refresh();
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

std::vector<ConnectedDiskItemView*> MonitoringConnectedDevicesDetailsView::rows() const {
    std::vector<ConnectedDiskItemView*> out;
    for (const auto& [id, row] : rows_) out.push_back(row);
    return out;
}

void MonitoringConnectedDevicesDetailsView::refresh() {
    const auto disks = viewModel_->connectedDisks();
    // A row is known by its item's id; an item with a new id is a new row.
    std::vector<std::pair<QUuid, ConnectedDiskItemView*>> next;
    for (const auto& disk : disks) {
        // The search is linear. If two items share an id, the first one takes the existing row and
        // erases it, so the second one gets a new row.
        auto found = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == disk.id(); });
        ConnectedDiskItemView* row;
        if (found != rows_.end()) {
            row = found->second;
            row->setItem(disk);
            // Erasing each matched entry leaves in rows_ only the rows whose ids have disappeared,
            // which the loop after this one deletes.
            rows_.erase(found);
        } else {
            row = new ConnectedDiskItemView(disk);
        }
        next.emplace_back(disk.id(), row);
    }
    // Deleting a row widget also takes it out of list_.
    for (auto& [id, row] : rows_) delete row;
    rows_ = std::move(next);
    // Each row is removed and inserted again at index i, which puts the rows in the items' order.
    // A new row is simply inserted, so that is where it joins the layout.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        list_->removeWidget(rows_[i].second);
        list_->insertWidget(int(i), rows_[i].second);
    }
    // Without disks only the text is there, without the closing spacer's pull.
    empty_->setVisible(rows_.empty());
    // The last layout item is the stretch added in the constructor. With no rows the count is 2
    // (the text, the stretch), so index 1 gets stretch 0.
    list_->setStretch(list_->count() - 1, rows_.empty() ? 0 : 1);
    // The empty text sits at the top of its cell rather than centred in the area.
    if (rows_.empty()) list_->setAlignment(empty_, Qt::AlignTop);
}
