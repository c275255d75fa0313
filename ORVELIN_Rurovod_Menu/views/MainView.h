#pragma once

#include <QWidget>
#include <memory>

#include "views/BackgroundLayer.h"

class MainViewModel;
class QScrollArea;
class ScrollMaskView;
class VMFactory;

// The popover's root view: the title with the machine's model name, the five monitor
// cards in a scrolling column whose ends fade out, and the footer with the link to the
// companion application and the menu (its settings, quit). Built anew for every click on
// the status item; its model and the cards' view models are made when it is first
// installed in the shown popover, so a view that is never shown makes none.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 370;
    static constexpr int kFadeHeight = 10;

    // warmUp: drawn once offscreen before the first opening (PopoverWarmUp), without the
    // view model of its own that an opening makes.
    enum class Purpose { popover, warmUp };
    explicit MainView(std::shared_ptr<VMFactory> factory, QWidget* parent = nullptr, Purpose purpose = Purpose::popover);

    ~MainView() override;

    bool isInstalled() const { return installed_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void install();
    QWidget* makeFooter();
    // The scrolling column of the five cards, their view models made by the factory; it
    // shows the popover's background through it.
    static QScrollArea* makeCardList(const std::shared_ptr<VMFactory>& factory, QWidget* parent);
    // The style sheet of the menu's button.
    static QString menuButtonStyleSheet();

    std::shared_ptr<VMFactory> factory_;
    Purpose purpose_;
    bool installed_ = false;
    BackgroundLayer background_;
    std::unique_ptr<MainViewModel> viewModel_;
    QScrollArea* cardList_ = nullptr;
    ScrollMaskView* topFade_ = nullptr;
    ScrollMaskView* bottomFade_ = nullptr;
};
