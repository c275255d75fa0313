/*
 * Holds speed texts, two 30-point histories and total-data texts; tick rewrites the speeds and
 * histories every two seconds once timer() is called, and the totals keep their zero values in the
 * shown code.
 */
#pragma once

#include "viewmodels/IMonitoringNetworkDetailsViewModel.h"
#include "viewmodels/TextFormat.h"
#include "viewmodels/preview/PreviewTimer.h"

// Design-preview stand-in: random speeds every 2 s, the histories keeping their length.
class MonitoringNetworkDetailsViewModelMockup : public IMonitoringNetworkDetailsViewModel {
public:
    std::string downloadSpeedFormatted() const override { return downloadSpeedFormatted_.get(); }
    std::string uploadSpeedFormatted() const override { return uploadSpeedFormatted_.get(); }
    std::vector<double> downloadSpeedHistory() const override { return downloadSpeedHistory_.get(); }
    std::vector<double> uploadSpeedHistory() const override { return uploadSpeedHistory_.get(); }
    std::string totalDownloadDataFormatted() const override { return totalDownloadDataFormatted_.get(); }
    std::string totalUploadDataFormatted() const override { return totalUploadDataFormatted_.get(); }

    // Replaces both histories; their lengths then hold, as each tick adds one value and drops one.
    void setHistories(std::vector<double> upload, std::vector<double> download) {
        uploadSpeedHistory_.set(std::move(upload));
        downloadSpeedHistory_.set(std::move(download));
    }

    QTimer& timer() { return timer_.timer(); }
    void tick();

private:
    Published<std::string> downloadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    Published<std::string> uploadSpeedFormatted_{*this, TextFormat::zeroSpeed()};
    // Thirty zeros, so each history has its final length before any tick.
    Published<std::vector<double>> downloadSpeedHistory_{*this, std::vector<double>(30, 0)};
    Published<std::vector<double>> uploadSpeedHistory_{*this, std::vector<double>(30, 0)};
    Published<std::string> totalDownloadDataFormatted_{*this, TextFormat::zeroMegabytes()};
    Published<std::string> totalUploadDataFormatted_{*this, TextFormat::zeroMegabytes()};
    // Declared last, so it is destroyed first and its timer stops before the fields tick writes
    // are gone.
    PreviewTimer timer_{2000, [this] { tick(); }};
};
