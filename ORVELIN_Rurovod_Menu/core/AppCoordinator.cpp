/*
 * Builds the coordinator only through make, which subscribes it to status-item clicks after a
 * shared_ptr owns it; inside the constructor, weak_from_this would still be empty. Each click
 * installs a new MainView. It then closes the popover if it is showing, and otherwise shows it at
 * the clicked button. The subscription captures only a weak pointer and is cancelled in the
 * destructor.
 */
#include "core/AppCoordinator.h"

#include "views/MainView.h"

std::shared_ptr<AppCoordinator> AppCoordinator::make(std::shared_ptr<IMenuBar> menuBar,
                                                     std::shared_ptr<IPopover> popover) {
    std::shared_ptr<AppCoordinator> coordinator(new AppCoordinator(std::move(menuBar), std::move(popover)));
    coordinator->subscribeToMenuBar();
    return coordinator;
}

AppCoordinator::AppCoordinator(std::shared_ptr<IMenuBar> menuBar, std::shared_ptr<IPopover> popover)
    : menuBar_(std::move(menuBar)), popover_(std::move(popover)), vmFactory_(std::make_shared<VMFactory>()) {}

AppCoordinator::~AppCoordinator() { cancelSubscriptions(); }

void AppCoordinator::subscribeToMenuBar() {
    std::weak_ptr<AppCoordinator> weak = weak_from_this();
    menuBar_->didClickButtonItem()
        .sink([weak](const StatusItemButton& button) {
            // A click delivered after the coordinator is destroyed finds the weak pointer expired
            // and is ignored.
            if (auto self = weak.lock()) self->onClickStatusItem(button);
        })
        .store(subscriptionCancellable_);
}

void AppCoordinator::start() { menuBar_->setupStatusItem(); }

void AppCoordinator::onClickStatusItem(const StatusItemButton& button) {
    // Every click builds a fresh view tree, also the click that closes.
    popover_->setContentViewController(std::make_unique<MainView>(vmFactory_));
    if (popover_->isShowing()) {
        popover_->close();
    } else if (auto* controller = popover_->contentViewController()) {
        popover_->show(button, controller);
    }
}

void AppCoordinator::cancelSubscriptions() { combine::cancelAll(subscriptionCancellable_); }
