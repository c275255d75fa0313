#pragma once

#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "platform/combine/AnyCancellable.h"
#include "views/DetailsPopover.h"

class VMFactory;

// What every monitor card shares: the padding, the translucent rounded background that
// lights up under the pointer, the outline while the details are shown, the tap that
// toggles the details, and the details popover beside the card. The two flags live in
// the card's view model; the frame reads them after each change the view model announces
// (at most once per event-loop turn) and follows them.
class MonitoringCardFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPadding = 8;
    static constexpr double kCornerRadius = 12;
    static constexpr double kRestFill = 0.4;
    static constexpr double kLitFill = 0.7;
    static constexpr double kOutlineShown = 0.3;

    ~MonitoringCardFrame() override;

    // What is drawn now (animations included), and the open details popover, if any.
    double fillOpacity() const { return fillOpacity_; }
    double outlineOpacity() const { return outlineOpacity_; }
    DetailsPopover* detailsPopover() const { return detailsPopover_; }
    // The memory and internal-disk cards ask to keep their details popover from being
    // dismissed interactively. The toolkit here honours such a request only on the
    // popover's own content, so the request is recorded on the card and nothing more.
    bool disablesInteractiveDismissal() const { return disablesInteractiveDismissal_; }

    // Takes the pointer's place without waiting for an enter or leave of the card's own:
    // the card is lit when the screen point lies on the part of it that is shown. For
    // the times the card sees no motion: the list scrolled under a still pointer, or an
    // open details popover holds the pointer.
    void followPointer(const QPoint& globalPosition);
    // The same for every card inside root.
    static void cardsFollowPointer(QWidget* root, const QPoint& globalPosition);

protected:
    MonitoringCardFrame(std::shared_ptr<VMFactory> vmFactory, QWidget* parent);

    // The view model's frame members.
    virtual bool isHover() const = 0;
    virtual void setIsHover(bool value) = 0;
    virtual bool isShowDetails() const = 0;
    virtual void setIsShowDetails(bool value) = 0;
    virtual void toggleShowDetails() = 0;
    // The content of the details popover, built anew for every presentation; its view
    // model is made through vmFactory() here, so each presentation starts fresh.
    virtual std::unique_ptr<QWidget> makeDetailsContent() = 0;
    // Re-reads the view model's texts into the content.
    virtual void updateContent() = 0;

    // The subclass calls this once at the end of its constructor: it takes the first
    // state without animation and follows every later change of the view model.
    template <class ViewModel>
    void bind(ViewModel& viewModel) {
        viewModelDidChange(false);
        changes_ = viewModel.observeChanges([this] { viewModelDidChange(true); });
    }

    QVBoxLayout* contentLayout() const { return contentLayout_; }
    const std::shared_ptr<VMFactory>& vmFactory() const { return vmFactory_; }
    void setDisablesInteractiveDismissal(bool value) { disablesInteractiveDismissal_ = value; }

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void viewModelDidChange(bool animated);
    void presentDetails();
    void closeDetails();
    void detailsDismissed();
    bool isUnderPointer(const QPoint& globalPosition) const;

    std::shared_ptr<VMFactory> vmFactory_;
    QVBoxLayout* contentLayout_;
    combine::AnyCancellable changes_;
    double fillOpacity_ = kRestFill;
    double outlineOpacity_ = 0;
    QVariantAnimation fillAnimation_;
    QVariantAnimation outlineAnimation_;
    bool lastHover_ = false;
    bool lastShowDetails_ = false;
    bool pressed_ = false;
    bool disablesInteractiveDismissal_ = false;
    QPointer<DetailsPopover> detailsPopover_;
};
