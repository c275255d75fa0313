#pragma once

#include <QWidget>
#include <memory>

#include "views/BackgroundLayer.h"

class MainViewModel;
class QScrollArea;
class ScrollMaskView;
class QToolButton;
class QMenu;
class VMFactory;
class MonitoringCPUView;
class MonitoringRAMView;
class MonitoringInternalDiskView;
class MonitoringNetworkView;
class MonitoringConnectedDevicesView;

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

    explicit MainView(std::shared_ptr<VMFactory> factory, QWidget* parent = nullptr);

    // The card list shows the popover's background through it; after its content is set.
    static void makeTransparent(QScrollArea* list);
    // The style sheet of the menu's button.
    static QString menuButtonStyleSheet();
    ~MainView() override;

    bool isInstalled() const { return viewModel_ != nullptr; }
    QScrollArea* cardList() const { return cardList_; }
    QWidget* productLink() const { return productLink_; }
    QToolButton* menuButton() const { return menuButton_; }
    QMenu* menu() const { return menu_; }
    MonitoringCPUView* cpuCard() const { return cpuCard_; }
    MonitoringRAMView* ramCard() const { return ramCard_; }
    MonitoringInternalDiskView* internalDiskCard() const { return internalDiskCard_; }
    MonitoringNetworkView* networkCard() const { return networkCard_; }
    MonitoringConnectedDevicesView* connectedDevicesCard() const { return connectedDevicesCard_; }
    ScrollMaskView* topFade() const { return topFade_; }
    ScrollMaskView* bottomFade() const { return bottomFade_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void install();
    QWidget* makeFooter();

    std::shared_ptr<VMFactory> factory_;
    BackgroundLayer background_;
    std::unique_ptr<MainViewModel> viewModel_;
    QScrollArea* cardList_ = nullptr;
    ScrollMaskView* topFade_ = nullptr;
    ScrollMaskView* bottomFade_ = nullptr;
    QWidget* productLink_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QMenu* menu_ = nullptr;
    MonitoringCPUView* cpuCard_ = nullptr;
    MonitoringRAMView* ramCard_ = nullptr;
    MonitoringInternalDiskView* internalDiskCard_ = nullptr;
    MonitoringNetworkView* networkCard_ = nullptr;
    MonitoringConnectedDevicesView* connectedDevicesCard_ = nullptr;
};
