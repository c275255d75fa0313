#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <memory>

#include "views/Color.h"
#include "views/DetailsPopover.h"
#include "views/charts/LoadGraphView.h"
#include "views/details/DetailsFrameView.h"

namespace {

std::vector<double> someHistory() {
    std::vector<double> values;
    for (int i = 0; i < 30; ++i) values.push_back(20 + (i * 37) % 60);
    return values;
}

// One frame of a chart's glide inside an open details popover: what each of the 60
// frames a second of the CPU and network charts' glides costs.
void BM_DetailsChartFrameRepaint(benchmark::State& state) {
    QWidget anchor(nullptr, Qt::FramelessWindowHint);
    anchor.setGeometry(700, 300, 250, 40);
    anchor.show();
    auto frame = std::make_unique<DetailsFrameView>(340, QStringLiteral("CPU"));
    auto* chart = new LoadGraphView(someHistory(), Palette::qcolor(Palette::accent), true);
    chart->setFixedHeight(150);
    frame->body()->addWidget(chart);
    auto* popover = new DetailsPopover(&anchor, std::move(frame));
    popover->present();
    QApplication::processEvents();
    for (auto _ : state) chart->repaint();
    delete popover;
}
BENCHMARK(BM_DetailsChartFrameRepaint)->Unit(benchmark::kMicrosecond);

// The chart's own drawing, without (0) and with (1) its grid.
void BM_LoadGraphPaint(benchmark::State& state) {
    LoadGraphView chart(someHistory(), Palette::qcolor(Palette::accent), state.range(0) != 0);
    chart.resize(260, 150);
    QImage image(chart.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) chart.render(&image);
}
BENCHMARK(BM_LoadGraphPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
