/*
 * Fakes of four card view-model interfaces. Each getter reads a Published field that the test sets
 * directly, and each setter writes that same field, so a view built on a fake is driven by
 * assigning name, freeSpace, devices and the like. Every toggleShowDetails flips showDetails in
 * place through modify. Only the CPU fake also counts its toggles, so a test can tell a click's
 * toggle from a direct setIsShowDetails.
 */
#pragma once

#include <vector>

#include "viewmodels/IMonitoringCPUViewModel.h"
#include "viewmodels/IMonitoringConnectedDevicesViewModel.h"
#include "viewmodels/IMonitoringInternalDiskViewModel.h"
#include "viewmodels/IMonitoringNetworkViewModel.h"

// Card view models with the texts set by the test, and a count of the toggles.
class FakeCPUViewModel : public IMonitoringCPUViewModel {
public:
    // The formatted load is whatever text holds, "0 %" until a test sets it.
    std::string loadPercentFormatted() const override { return text.get(); }
    bool isHover() const override { return hover.get(); }
    void setIsHover(bool value) override { hover.set(value); }
    bool isShowDetails() const override { return showDetails.get(); }
    void setIsShowDetails(bool value) override { showDetails.set(value); }
    // Counts first, then flips. A call to setIsShowDetails changes the state without counting.
    void toggleShowDetails() override {
        ++toggles;
        showDetails.modify([](bool& v) { v = !v; });
    }

    // Each field is tied to this view model by *this and starts from the value given.
    Published<std::string> text{*this, "0 %"};
    Published<bool> hover{*this, false};
    Published<bool> showDetails{*this, false};
    // Only toggleShowDetails raises this; nothing resets it.
    int toggles = 0;
};

class FakeInternalDiskViewModel : public IMonitoringInternalDiskViewModel {
public:
    // Both texts come back exactly as set; the long-name tests rely on this to find the views.
    std::string freeSpaceFormatted() const override { return freeSpace.get(); }
    std::string diskName() const override { return name.get(); }
    bool isHover() const override { return hover.get(); }
    void setIsHover(bool value) override { hover.set(value); }
    bool isShowDetails() const override { return showDetails.get(); }
    void setIsShowDetails(bool value) override { showDetails.set(value); }
    void toggleShowDetails() override { showDetails.modify([](bool& v) { v = !v; }); }

    // Defaults a card shows before a test sets anything.
    Published<std::string> name{*this, "Internal"};
    Published<std::string> freeSpace{*this, "..."};
    Published<bool> hover{*this, false};
    Published<bool> showDetails{*this, false};
};

class FakeNetworkViewModel : public IMonitoringNetworkViewModel {
public:
    std::string downloadSpeedFormatted() const override { return download.get(); }
    std::string uploadSpeedFormatted() const override { return upload.get(); }
    bool isHover() const override { return hover.get(); }
    void setIsHover(bool value) override { hover.set(value); }
    bool isShowDetails() const override { return showDetails.get(); }
    void setIsShowDetails(bool value) override { showDetails.set(value); }
    void toggleShowDetails() override { showDetails.modify([](bool& v) { v = !v; }); }

    // Both speeds start at the same text.
    Published<std::string> upload{*this, "Zero KB/sec"};
    Published<std::string> download{*this, "Zero KB/sec"};
    Published<bool> hover{*this, false};
    Published<bool> showDetails{*this, false};
};

class FakeConnectedDevicesViewModel : public IMonitoringConnectedDevicesViewModel {
public:
    // Returns the list held in devices; the long-name test sets it to a single item.
    std::vector<ITEM> connectedDevices() const override { return devices.get(); }
    bool isHover() const override { return hover.get(); }
    void setIsHover(bool value) override { hover.set(value); }
    bool isShowDetails() const override { return showDetails.get(); }
    void setIsShowDetails(bool value) override { showDetails.set(value); }
    void toggleShowDetails() override { showDetails.modify([](bool& v) { v = !v; }); }

    // Empty by default, so the card starts with no devices.
    Published<std::vector<ITEM>> devices{*this, {}};
    Published<bool> hover{*this, false};
    Published<bool> showDetails{*this, false};
};
