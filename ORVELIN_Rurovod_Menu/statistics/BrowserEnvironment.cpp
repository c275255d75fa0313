#include "statistics/BrowserEnvironment.h"

#include "core/Resources.h"
#include "platform/atspi/AtspiPageReader.h"
#include "platform/scripts/PageScriptRunner.h"
#include "platform/session/DesktopSession.h"
#include "statistics/DispatchPollingTimer.h"

std::shared_ptr<scripts::IScriptRunner> BrowserEnvironment::pageScriptRunner() {
    // A budget below the polling period, so a browser that does not answer delays no second check.
    auto atspiReader = std::make_shared<atspi::AtspiPageReader>(std::chrono::seconds(10), std::chrono::milliseconds(1500));
    return std::make_shared<scripts::PageScriptRunner>(
        std::map<std::string, std::shared_ptr<atspi::IPageReader>>{{"atspi", atspiReader}});
}

BrowserEnvironment BrowserEnvironment::system() {
    BrowserEnvironment environment;
    environment.windowList = DesktopSession::shared().windowList;
    environment.scriptRunner = pageScriptRunner();
    environment.resourcePath = [](const std::string& name, const std::string& type) { return Resources::path(name, type); };
    environment.makeTimer = [](const std::string& label) { return std::make_shared<DispatchPollingTimer>(label); };
    return environment;
}
