#pragma once

#include "viewmodels/IMonitoringInternalDiskViewModel.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random values every 2 s once its timer is used.
class MonitoringInternalDiskViewModelMokup : public IMonitoringInternalDiskViewModel {
public:
    MonitoringInternalDiskViewModelMokup() = default;

    std::string freeSpaceFormatted() const override { return freeSpaceFormatted_.get(); }
    bool isHover() const override { return isHover_.get(); }
    void setIsHover(bool value) override { isHover_.set(value); }
    bool isShowDetails() const override { return isShowDetails_.get(); }
    void setIsShowDetails(bool value) override { isShowDetails_.set(value); }
    std::string diskName() const override { return diskName_; }
    void setDiskName(std::string name) { diskName_ = std::move(name); }
    void toggleShowDetails() override {
        isShowDetails_.modify([](bool& value) { value = !value; });
    }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> freeSpaceFormatted_{*this, "..."};
    Published<bool> isHover_{*this, false};
    Published<bool> isShowDetails_{*this, false};
    std::string diskName_ = "Internal";
    PreviewTimer timer_{2000, [this] { tick(); }};
};
