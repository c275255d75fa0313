#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/IPopover.h"

class PopoverWindow;
class QWindow;

// Shows the content in a transient popup under the status item. After the popup was
// closed by a click outside it still counts as showing for 1 s, so a click on the
// status item in that second closes instead of opening. The popup takes the keyboard
// focus, never a keyboard grab: when another window becomes active (alt+Tab, a window a
// program raises) the focus leaves it, and that closes it the way a click outside does.
// On XWayland under a wlroots compositor (Sway), which lets no client set the focus, it
// keeps the keyboard grab instead and asks for no focus. Its place is inside the work
// area of the item's monitor (core/WorkArea).
class Popover : public QObject, public IPopover {
    Q_OBJECT
public:
    Popover();
    ~Popover() override;

    void show(const StatusItemButton& button, QWidget* contentViewController) override;
    void close() override;
    bool isShowing() const override { return isShowing_; }
    void setContentViewController(std::unique_ptr<QWidget> controller) override;
    QWidget* contentViewController() const override { return contentViewController_.get(); }

    QWidget* popoverWindow() const;
    static constexpr int kSettleMilliseconds = 1000;

    // Delegate steps, called by the popup window.
    void popoverWillShow();
    void popoverDidClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void releaseAll();
    void focusWindowChanged(QWindow* window);
    void releaseKeyboardGrab();

    std::unique_ptr<QWidget> contentViewController_;
    std::unique_ptr<PopoverWindow> popover_;
    bool isShowing_ = false;
    bool hadFocus_ = false;  // the shown popup has been the focus window
    std::uint64_t generation_ = 0;
};
