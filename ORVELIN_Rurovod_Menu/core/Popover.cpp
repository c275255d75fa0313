#include "core/Popover.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHideEvent>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/WorkArea.h"
#include "platform/wayland/WlrToplevelList.h"

// The popup window: frameless, closed by Qt when the user clicks outside it. Bypassing
// the window manager, its activation sets the input focus itself: a window manager
// ignores activation requests of unmanaged (popup) windows.
class PopoverWindow : public QWidget {
public:
    explicit PopoverWindow(Popover& owner)
        : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint), owner_(owner) {
        setAttribute(Qt::WA_TranslucentBackground, false);
        setObjectName(QStringLiteral("Popover"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    void setContent(QWidget* content) {
        content->setParent(this);
        layout()->addWidget(content);
        content->show();
        adjustSize();
    }
    void detachContent(QWidget* content) {
        if (content && content->parent() == this) {
            layout()->removeWidget(content);
            content->hide();
            content->setParent(nullptr);
        }
    }
    bool closedBySystem = true;

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        owner_.popoverWillShow();
    }
    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        if (closedBySystem) owner_.popoverDidClose();
    }

private:
    Popover& owner_;
};

namespace {

// Under the item when there is room, else above it (a panel at the screen's bottom);
// inside the work area of the item's monitor, off every dock.
QPoint placeUnder(const QRect& anchor, const QSize& size) {
    QRect item = anchor.isValid() && !anchor.isEmpty() ? anchor : QRect(QCursor::pos(), QSize(1, 1));
    const QRect area = WorkArea::at(item.center());
    int x = item.center().x() - size.width() / 2;
    int y = item.bottom() + 1;
    if (y + size.height() > area.bottom() + 1) y = item.top() - size.height();
    x = std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - size.width()));
    y = std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - size.height()));
    return {x, y};
}

// A wlroots compositor (Sway) puts back at once any X input focus that it did not give
// itself, and it gives none to an override-redirect popup. Qt closes every popup of an
// application that loses the focus, so a popup that takes the focus, or that lets go of
// the keyboard grab Qt took for it (its only focus there), is closed as soon as it shows.
bool onWlrootsCompositor() {
    static const bool focuses = QGuiApplication::platformName() == QLatin1String("xcb") &&
                                !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
                                wayland::WlrToplevelList::shared()->isSupported();
    return focuses;
}

}  // namespace

Popover::Popover() {
    WorkArea::follow();
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &Popover::focusWindowChanged);
}

Popover::~Popover() {
    if (qApp) qApp->removeEventFilter(this);
    if (popover_) {
        popover_->closedBySystem = false;
        popover_->detachContent(contentViewController_.get());
    }
    popover_.reset();
    contentViewController_.reset();
}

QWidget* Popover::popoverWindow() const { return popover_.get(); }

void Popover::setContentViewController(std::unique_ptr<QWidget> controller) {
    if (popover_) popover_->detachContent(contentViewController_.get());
    contentViewController_ = std::move(controller);
}

void Popover::show(const StatusItemButton& button, QWidget* contentViewController) {
    if (popover_) {
        popover_->closedBySystem = false;
        popover_->hide();
    }
    popover_ = std::make_unique<PopoverWindow>(*this);
    popover_->setAttribute(Qt::WA_ShowWithoutActivating, onWlrootsCompositor());
    hadFocus_ = false;
    // Qt grabs the keyboard for the first popup it opens, and again for the popover when
    // a popup over it (a card's details) closes; each grab is let go at once.
    qApp->installEventFilter(this);
    popover_->setContent(contentViewController);
    ++generation_;
    QPointer<PopoverWindow> window = popover_.get();
    QRect anchor = button.geometry;
    QTimer::singleShot(0, this, [this, window, anchor] {
        // A close (or a newer show) before this step ran has released this window.
        if (!window || window != popover_.get()) return;
        window->move(placeUnder(anchor, window->sizeHint()));
        window->show();
        if (!window->testAttribute(Qt::WA_ShowWithoutActivating)) window->activateWindow();
        releaseKeyboardGrab();
    });
    isShowing_ = true;
}

void Popover::close() {
    isShowing_ = false;
    ++generation_;
    releaseAll();
}

void Popover::popoverWillShow() { isShowing_ = true; }

bool Popover::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        // Qt takes the grab after the popup's show or hide is delivered.
        if (widget->isWindow() && widget->windowType() == Qt::Popup)
            QTimer::singleShot(0, this, [this] { releaseKeyboardGrab(); });
    }
    return QObject::eventFilter(watched, event);
}

void Popover::releaseKeyboardGrab() {
    if (!popover_ || !popover_->isVisible()) return;
    // Under a wlroots compositor the grab is all the focus the popup has: let go, it
    // leaves the application without focus, and Qt closes the popup.
    if (onWlrootsCompositor()) return;
    // The pointer grab stays: it is how a click outside the popup closes it.
    for (QWidget* popup : {QApplication::activePopupWidget(), static_cast<QWidget*>(popover_.get())})
        if (popup && popup->windowHandle()) popup->windowHandle()->setKeyboardGrabEnabled(false);
}

void Popover::focusWindowChanged(QWindow* window) {
    if (!popover_ || !popover_->isVisible()) return;
    QWindow* own = popover_->windowHandle();
    if (window && own && (window == own || own->isAncestorOf(window, QWindow::IncludeTransients))) {
        hadFocus_ = true;
        return;
    }
    // A window of another program (or none) has the focus now: the user moved on.
    if (hadFocus_ && !(window && window->flags().testFlag(Qt::Popup))) popover_->close();
}

void Popover::popoverDidClose() {
    auto generation = generation_;
    QTimer::singleShot(kSettleMilliseconds, this, [this, generation] {
        if (generation != generation_) return;  // a later show or close took over
        isShowing_ = false;
        releaseAll();
    });
}

void Popover::releaseAll() {
    if (qApp) qApp->removeEventFilter(this);
    if (popover_) {
        popover_->closedBySystem = false;
        popover_->detachContent(contentViewController_.get());
        popover_->hide();
        // The window may be mid-event (its own hide): delete it from the event loop.
        popover_.release()->deleteLater();
    }
    contentViewController_.reset();
}
