/*
 * Builds the popover's root view in two stages: the constructor only fixes the size and sets up
 * the opaque gradient background, and the first Polish event runs install(), which makes the view
 * model, the title and model-name labels, the card list with its two fade bands, and the footer.
 * The fades, the scroll-signal handler and the cards all depend on cardList_, so the destructor
 * removes them in a set order. The model name arrives through a callback and is cached in a
 * function-local static, so each newly built view starts with the last reading.
 */
#include "views/MainView.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QCursor>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <optional>

#include "core/DeepLink.h"
#include "core/Localized.h"
#include "core/VMFactory.h"
#include "sampling/MacInfo.h"
#include "views/common/TextView.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/MainViewModel.h"
#include "views/PopoverBackground.h"
#include "views/ScrollMaskView.h"
#include "views/Symbols.h"
#include "views/cards/MonitoringCPUView.h"
#include "views/cards/MonitoringConnectedDevicesView.h"
#include "views/cards/MonitoringInternalDiskView.h"
#include "views/cards/MonitoringNetworkView.h"
#include "views/cards/MonitoringRAMView.h"

namespace {

// A deep link is shown only when its text parses as a URL.
std::optional<QUrl> parsedUrl(const char* text) {
    QUrl url(QString::fromLatin1(text), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

// The colour goes through the palette rather than a style sheet, for the reason given at
// makeTransparent; the parent owns the label.
QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::qcolor(Palette::text));
    label->setPalette(palette);
    return label;
}

// The product link: logo and product title; the whole rectangle, gaps included, opens
// the companion application (when it is installed).
class ProductLinkView : public QWidget {
public:
    ProductLinkView(QUrl url, QWidget* parent) : QWidget(parent), url_(std::move(url)) {
        setObjectName(QStringLiteral("ProductLink"));
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* logo = new QLabel(this);
        logo->setPixmap(Symbols::image(QStringLiteral("VEViduvod"), QSize(20, 20), 2.0));
        logo->setFixedSize(20, 20);
        row->addWidget(logo, 0, Qt::AlignVCenter);
        auto* title = new TextView({}, Fonts::font(Fonts::heavy, 13), Palette::qcolor(Palette::text), this);
        title->setLetterSpacing(0.48);
        title->setText(QString::fromStdString(Localized::make("ORVELIN Deradar")));
        row->addWidget(title, 0, Qt::AlignVCenter);
        // With every child transparent to the mouse, presses and releases over the logo, the title
        // or the gaps all reach this widget.
        for (auto* child : findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    // Accepting the press makes this widget the mouse grabber, so the release comes here; the link
    // opens only on a left release still inside the rectangle, so dragging off cancels it.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            DeepLink::open(url_);
    }

private:
    QUrl url_;
};

// Palettes and no filling rather than a style sheet: a style sheet's background, even a
// transparent one, is drawn again under every text frame of a card. After the list's
// content is set (setting it turns filling on).
void makeTransparent(QScrollArea* list) {
    // list->widget() is null when this runs before setWidget, hence the skip.
    for (QWidget* w : {static_cast<QWidget*>(list), list->viewport(), list->widget()}) {
        if (!w) continue;
        QPalette palette = w->palette();
        palette.setBrush(QPalette::Window, Qt::transparent);
        palette.setBrush(QPalette::Base, Qt::transparent);
        w->setPalette(palette);
        w->setAutoFillBackground(false);
    }
}

}  // namespace

// The background callback paints the popover gradient over whatever area the layer asks for,
// mirrored by the view's layout direction.
MainView::MainView(std::shared_ptr<VMFactory> factory, QWidget* parent, Purpose purpose)
    : QWidget(parent),
      factory_(std::move(factory)),
      purpose_(purpose),
      background_([this](QPainter& painter, const QRectF& area) {
          painter.fillRect(area, popoverBackground(area, layoutDirection()));
      }, BackgroundLayer::Coverage::Opaque) {
    setObjectName(QStringLiteral("MainView"));
    // 270 by 370 pixels; the layout fits the labels, the list and the footer inside this.
    setFixedSize(kWidth, kHeight);
    // The gradient covers every pixel: a card's repaint need not fill the window below.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString MainView::menuButtonStyleSheet() {
    // Drops the border, padding, background and menu arrow, so only the 18 by 18 icon shows.
    return QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"
                          "QToolButton::menu-indicator { image: none; width: 0; }");
}

MainView::~MainView() {
    // The cards and their view models go before the view's own model.
    delete topFade_;
    delete bottomFade_;
    delete cardList_;
    cardList_ = nullptr;
}

bool MainView::event(QEvent* event) {
    // Polishing comes first when the view is shown: the moment it is installed.
    if (event->type() == QEvent::Polish && !installed_) install();
    return QWidget::event(event);
}

void MainView::install() {
    installed_ = true;
    // A warm-up view leaves viewModel_ null, so its drawing makes and prints no model.
    if (purpose_ == Purpose::popover) viewModel_ = std::make_unique<MainViewModel>();

    auto* column = new QVBoxLayout(this);
    // No side margins: the list spans the full width, and the labels get their 16-pixel indent
    // from their own contents margins.
    column->setContentsMargins(0, 16, 0, 0);
    column->setSpacing(0);

    auto* title = textLabel(QString::fromStdString(Localized::systemMonitoring()), Fonts::font(Fonts::bold, 14), this);
    title->setContentsMargins(16, 0, 0, 0);
    column->addWidget(title);
    // Read anew for every view, off the main thread; the last reading shows meanwhile.
    static QString lastModelLine;
    auto* model = textLabel(lastModelLine, Fonts::font(Fonts::regular, 10), this);
    model->setObjectName(QStringLiteral("ModelLine"));
    // The QPointer lets a reading that arrives after the view is deleted still update the cache
    // without touching a dead label.
    readMacModelName([label = QPointer<QLabel>(model)](const std::string& line) {
        lastModelLine = QString::fromStdString(line);
        if (label) label->setText(lastModelLine);
    });
    model->setContentsMargins(16, 0, 0, 0);
    column->addWidget(model);

    cardList_ = makeCardList(factory_, this);
    // The wheel moves the cards under a still pointer, which sends them no enter or leave.
    connect(cardList_->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { MonitoringCardFrame::cardsFollowPointer(cardList_, QCursor::pos()); });
    // Stretch 1 gives the list all the height the labels and footer leave.
    column->addWidget(cardList_, 1);
    // The fade of both ends, laid over the list.
    topFade_ = new ScrollMaskView(true, kFadeHeight, cardList_, this);
    bottomFade_ = new ScrollMaskView(false, kFadeHeight, cardList_, this);

    column->addWidget(makeFooter());
}

QWidget* MainView::makeFooter() {
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("Footer"));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    // The link is left out when the URL does not parse.
    if (auto url = parsedUrl("ovc://opn")) {
        row->addWidget(new ProductLinkView(*url, footer), 0, Qt::AlignVCenter);
    }
    row->addStretch(1);

    auto* menuButton = new QToolButton(footer);
    menuButton->setObjectName(QStringLiteral("MenuButton"));
    menuButton->setAutoRaise(true);
    menuButton->setStyleSheet(menuButtonStyleSheet());
    menuButton->setIcon(QIcon(Symbols::symbol(Symbols::ellipsisCircle, QSize(18, 18), Palette::qcolor(Palette::text), 2.0)));
    menuButton->setIconSize(QSize(18, 18));
    menuButton->setFixedSize(18, 18);
    // A click opens the menu at once instead of triggering a default action.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(menuButton);
    if (auto url = parsedUrl("ovc://set")) {
        // The URL is copied into the lambda, which then owns it for the menu's lifetime.
        QUrl target = *url;
        menu->addAction(QString::fromStdString(Localized::settings()), [target] { DeepLink::open(target); });
    }
    // Quit ends the application's event loop.
    menu->addAction(QString::fromStdString(Localized::quit()), [] { QCoreApplication::quit(); });
    menuButton->setMenu(menu);
    row->addWidget(menuButton, 0, Qt::AlignVCenter);
    return footer;
}

QScrollArea* MainView::makeCardList(const std::shared_ptr<VMFactory>& factory, QWidget* parent) {
    auto* list = new QScrollArea(parent);
    list->setObjectName(QStringLiteral("CardList"));
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both bars stay hidden; the wheel still scrolls, and the fades show where content lies
    // beyond.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards' container then follows the viewport's width.
    list->setWidgetResizable(true);

    // Made without a parent; setWidget reparents it into the list's viewport.
    auto* cards = new QWidget;
    auto* stack = new QVBoxLayout(cards);
    stack->setContentsMargins(10, 10, 10, 10);
    stack->setSpacing(10);
    // Each card gets its own view model from the factory, plus the factory itself; the stack shows
    // them in this order.
    for (QWidget* card : std::initializer_list<QWidget*>{
             new MonitoringCPUView(factory->makeMonitoringCPUViewModel(), factory, cards),
             new MonitoringRAMView(factory->makeMonitoringRAMViewModel(), factory, cards),
             new MonitoringInternalDiskView(factory->makeMonitoringInternalDiskViewModel(), factory, cards),
             new MonitoringNetworkView(factory->makeMonitoringNetworkViewModel(), factory, cards),
             new MonitoringConnectedDevicesView(factory->makeMonitoringConnectedDevicesViewModel(), factory, cards)})
        stack->addWidget(card);
    // When the cards are shorter than the viewport, the trailing stretch keeps them packed at the
    // top.
    stack->addStretch(1);
    list->setWidget(cards);
    makeTransparent(list);
    return list;
}

// The layer fills only the event's region with the gradient; WA_OpaquePaintEvent relies on it
// covering that region.
void MainView::paintEvent(QPaintEvent* event) { background_.paint(*this, *event); }
