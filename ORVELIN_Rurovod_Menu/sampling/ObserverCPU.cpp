#include "sampling/ObserverCPU.h"

std::shared_ptr<ObserverCPU> ObserverCPU::make(std::shared_ptr<ITimerConcurrent> timerConcurent,
                                               std::shared_ptr<procfs::ICpuTicksSource> cpuTicks) {
    std::shared_ptr<ObserverCPU> observer(new ObserverCPU(std::move(timerConcurent), std::move(cpuTicks)));
    observer->timerConcurent_->start(2, 0, [observer] { observer->updateCpuLoad(); });
    return observer;
}

ObserverCPU::ObserverCPU(std::shared_ptr<ITimerConcurrent> timerConcurent,
                         std::shared_ptr<procfs::ICpuTicksSource> cpuTicks)
    : timerConcurent_(std::move(timerConcurent)), cpuTicks_(std::move(cpuTicks)) {}

ObserverCPU::~ObserverCPU() {
    timerConcurent_->stop();
    didChangeCpuInfo_.sendCompletion();
    didChangeStorageCPUInfo_.sendCompletion();
}

std::optional<OVCPUInfo> ObserverCPU::cpuShares(const procfs::CpuTicks& previous, const procfs::CpuTicks& current) {
    double user = static_cast<double>(current.user - previous.user);
    double system = static_cast<double>(current.system - previous.system);
    double idle = static_cast<double>(current.idle - previous.idle);
    double nice = static_cast<double>(current.nice - previous.nice);
    double total = user + system + nice + idle;
    if (total == 0) return std::nullopt;
    return OVCPUInfo(user / total * 100, system / total * 100, idle / total * 100);
}

void ObserverCPU::updateCpuLoad() {
    auto current = cpuTicks_->cpuTicks();
    if (!current) return;
    // The kernel's counters are 64-bit and do not wrap, but they can step back (a
    // processor taken offline drops its ticks from the sum). An unsigned difference would
    // then be huge: take the reading as the new base and publish nothing this tick.
    if (current->user < loadPrevious_.user || current->system < loadPrevious_.system ||
        current->idle < loadPrevious_.idle || current->nice < loadPrevious_.nice) {
        loadPrevious_ = *current;
        return;
    }
    auto shares = cpuShares(loadPrevious_, *current);
    if (!shares) return;
    loadPrevious_ = *current;
    cpuInfoList_.publish(std::make_shared<OVCPUInfo>(*shares), didChangeCpuInfo_, didChangeStorageCPUInfo_);
}
