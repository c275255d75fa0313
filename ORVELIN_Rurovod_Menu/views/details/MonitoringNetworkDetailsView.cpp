/*
 * Builds two load cards, upload above download. Each card is a card background holding a caption,
 * an 80-high chart and a line with the total and the speed. addLoadCard appends the card to the
 * body and returns pointers to its chart and two texts. refresh pushes each direction's speed
 * history into its chart and the formatted figures into its texts, once at construction and on
 * each change.
 */
#include "views/details/MonitoringNetworkDetailsView.h"

#include <QHBoxLayout>

#include "core/Localized.h"
#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/charts/LoadGraphView.h"
#include "views/common/TextView.h"
#include "views/details/DetailsCardBackground.h"

namespace {
QString text(const std::string& s) { return QString::fromStdString(s); }
}

MonitoringNetworkDetailsView::MonitoringNetworkDetailsView(std::shared_ptr<IMonitoringNetworkDetailsViewModel> viewModel, QWidget* parent)
    : DetailsFrameView(kHeight, text(Localized::network()), parent), viewModel_(std::move(viewModel)) {
    upload_ = addLoadCard(text(Localized::upload()), Palette::qcolor(Palette::secondaryLine));
    download_ = addLoadCard(text(Localized::download()), Palette::qcolor(Palette::accent));
    refresh();
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

MonitoringNetworkDetailsView::LoadCard MonitoringNetworkDetailsView::addLoadCard(const QString& label, const QColor& lineColor) {
    const QColor color = Palette::qcolor(Palette::text);
    auto* card = new DetailsCardBackground(8);
    auto* direction = new TextView(label, Fonts::font(Fonts::medium, 12), color);
    card->column()->addWidget(direction);
    // Value-initialising LoadCard leaves all three pointers null until they are set below.
    LoadCard out{};
    // The chart starts with no values; the first refresh fills it.
    out.chart = new LoadGraphView({}, lineColor, true);
    out.chart->setFixedHeight(80);
    card->column()->addWidget(out.chart);
    auto* figures = new QHBoxLayout;
    figures->setSpacing(8);
    out.total = new TextView({}, Fonts::font(Fonts::medium, 10), color);
    out.speed = new TextView({}, Fonts::font(Fonts::medium, 10), color);
    out.speed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only the speed cross-fades when it changes; the total switches at once.
    out.speed->setAnimatesChanges(true);
    figures->addWidget(out.total);
    // The stretch pushes the speed to the far edge, and its right alignment keeps it there as its
    // width changes.
    figures->addStretch(1);
    figures->addWidget(out.speed);
    card->column()->addLayout(figures);
    // Cards stack in the order of the calls, so the upload card sits above the download card.
    body()->addWidget(card);
    return out;
}

void MonitoringNetworkDetailsView::refresh() {
    upload_.chart->setPercents(viewModel_->uploadSpeedHistory());
    upload_.total->setText(text(viewModel_->totalUploadDataFormatted()));
    upload_.speed->setText(text(viewModel_->uploadSpeedFormatted()));
    download_.chart->setPercents(viewModel_->downloadSpeedHistory());
    download_.total->setText(text(viewModel_->totalDownloadDataFormatted()));
    download_.speed->setText(text(viewModel_->downloadSpeedFormatted()));
}
