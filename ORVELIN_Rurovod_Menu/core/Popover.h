#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "core/IPopover.h"

class PopoverWindow;

// Shows the content in a transient popup under the status item. After the popup was
// closed by a click outside it still counts as showing for 1 s, so a click on the
// status item in that second closes instead of opening.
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

private:
    void releaseAll();

    std::unique_ptr<QWidget> contentViewController_;
    std::unique_ptr<PopoverWindow> popover_;
    bool isShowing_ = false;
    std::uint64_t generation_ = 0;
};
