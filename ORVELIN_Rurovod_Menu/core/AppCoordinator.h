/*
 * Declares the coordinator between the status item and the popover. The private constructor forces
 * creation through make, so the object is always shared-owned before it subscribes. It shares the
 * menu bar and the popover, and holds one view-model factory that every new root view receives.
 * Its click subscription lives in its cancellable set.
 */
#pragma once

#include <memory>

#include "core/ICoordinator.h"
#include "core/IMenuBar.h"
#include "core/IPopover.h"
#include "core/VMFactory.h"
#include "platform/combine/AnyCancellable.h"

// Connects the status item and the popover: every click builds a fresh root view.
class AppCoordinator : public ICoordinator, public std::enable_shared_from_this<AppCoordinator> {
public:
    static std::shared_ptr<AppCoordinator> make(std::shared_ptr<IMenuBar> menuBar, std::shared_ptr<IPopover> popover);
    ~AppCoordinator() override;

    void start() override;
    void onClickStatusItem(const StatusItemButton& button);
    void cancelSubscriptions();

    VMFactory& vmFactory() { return *vmFactory_; }

private:
    AppCoordinator(std::shared_ptr<IMenuBar> menuBar, std::shared_ptr<IPopover> popover);
    void subscribeToMenuBar();

    std::shared_ptr<IMenuBar> menuBar_;
    std::shared_ptr<IPopover> popover_;
    std::shared_ptr<VMFactory> vmFactory_;
    combine::CancellableSet subscriptionCancellable_;
};
