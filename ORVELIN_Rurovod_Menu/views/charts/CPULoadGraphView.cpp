/*
 * Shows CPU load as two history charts stacked in one frame, user below and system on top, with a
 * legend row of colour, label and latest formatted value for each. The constructor seeds the
 * charts and rows from the view model, then subscribes to its changes. Each change calls refresh,
 * which pushes both histories and both values again. The subscription token is held in changes_.
 */
#include "views/charts/CPULoadGraphView.h"

#include <QResizeEvent>

#include "core/Localized.h"
#include "viewmodels/ICPULoadGraphViewModel.h"
#include "views/Color.h"
#include "views/charts/LegendRowView.h"
#include "views/charts/LoadGraphView.h"

namespace {

// Two charts laid one over the other, the second on top, 10 below the frame's top edge.
class OverlaidCharts : public QWidget {
public:
    OverlaidCharts(QWidget* below, QWidget* above) : below_(below), above_(above) {
        // Reparenting puts both charts under this widget, and Qt parents delete their children.
        below_->setParent(this);
        above_->setParent(this);
        // Raising makes the second chart paint on top whatever order the children were added in.
        above_->raise();
        setFixedHeight(150);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        // Both charts get the same rectangle: full width, all but the top 10 pixels. For example,
        // a 300×150 frame gives (0, 10, 300, 140).
        QRect area(0, 10, event->size().width(), event->size().height() - 10);
        below_->setGeometry(area);
        above_->setGeometry(area);
    }

private:
    QWidget* below_;
    QWidget* above_;
};

}  // namespace

CPULoadGraphView::CPULoadGraphView(std::shared_ptr<ICPULoadGraphViewModel> viewModel, QWidget* parent)
    : DetailsCardBackground(8, parent), viewModel_(std::move(viewModel)) {
    // Each colour is used for both a chart and its legend row, so a line and its dot match.
    const QColor user = Palette::qcolor(Palette::accent);
    const QColor system = Palette::qcolor(Palette::secondaryLine);
    userChart_ = new LoadGraphView(viewModel_->userLoadPercentHistory(), user, true);
    systemChart_ = new LoadGraphView(viewModel_->systemLoadPercentHistory(), system, false);
    column()->addWidget(new OverlaidCharts(userChart_, systemChart_));
    userRow_ = new LegendRowView(user, QString::fromStdString(Localized::user()));
    systemRow_ = new LegendRowView(system, QString::fromStdString(Localized::system()));
    column()->addWidget(userRow_);
    column()->addWidget(systemRow_);
    userRow_->setValue(QString::fromStdString(viewModel_->userLoadPercentFormatted()));
    systemRow_->setValue(QString::fromStdString(viewModel_->systemLoadPercentFormatted()));
    // The callback captures this, so it runs refresh only while the token in changes_ keeps the
    // subscription.
    changes_ = viewModel_->observeChanges([this] { refresh(); });
}

void CPULoadGraphView::refresh() {
    userChart_->setPercents(viewModel_->userLoadPercentHistory());
    systemChart_->setPercents(viewModel_->systemLoadPercentHistory());
    userRow_->setValue(QString::fromStdString(viewModel_->userLoadPercentFormatted()));
    systemRow_->setValue(QString::fromStdString(viewModel_->systemLoadPercentFormatted()));
}
