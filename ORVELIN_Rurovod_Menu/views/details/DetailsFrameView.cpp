/*
 * Builds the fixed-size panel shared by the details views. Its gradient is painted through a
 * BackgroundLayer marked as opaque. The panel's column holds the eliding title and then the body
 * layout, which subclasses fill through body().
 */
#include "views/details/DetailsFrameView.h"

#include <QPainter>

#include "views/Color.h"
#include "views/Fonts.h"
#include "views/PopoverBackground.h"
#include "views/common/TextView.h"

namespace {
constexpr int kDefaultSpacing = 8;
}

DetailsFrameView::DetailsFrameView(int height, const QString& title, Options options, QWidget* parent)
    : QWidget(parent), title_(new TextView(title, Fonts::font(Fonts::bold, 14), Palette::qcolor(Palette::text))),
      body_(new QVBoxLayout), background_([this](QPainter& painter, const QRectF& area) {
          // The gradient takes the layout direction, so it follows right-to-left layouts.
          painter.fillRect(area, popoverBackground(area, layoutDirection()));
      }, BackgroundLayer::Coverage::Opaque) {
    setFixedSize(kWidth, height);
    // The gradient covers every pixel: a chart's frame need not repaint the popover below.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 16, 10, 10);
    column->setSpacing(kDefaultSpacing);
    title_->setContentsMargins(6, 0, 0, 0);
    title_->setElideMode(Qt::ElideRight);  // a CPU's or a disk's name can be long
    column->addWidget(title_);
    body_->setSpacing(10);
    body_->setContentsMargins(0, 0, 0, 0);
    // With closingSpacer the body keeps its natural height and the trailing stretch takes the
    // slack, so the body sits under the title. Without it the body gets stretch 1 and fills the
    // rest of the panel, as a scrolling list needs.
    column->addLayout(body_, options.closingSpacer ? 0 : 1);
    if (options.closingSpacer) column->addStretch(1);
}

void DetailsFrameView::paintEvent(QPaintEvent* event) { background_.paint(*this, *event); }
