#include "statistics/BrowserEnvironment.h"

#include "core/Resources.h"
#include "platform/process/ProcessScriptRunner.h"
#include "platform/session/DesktopSession.h"
#include "statistics/DispatchPollingTimer.h"

BrowserEnvironment BrowserEnvironment::system() {
    BrowserEnvironment environment;
    environment.windowList = DesktopSession::shared().windowList;
    environment.scriptRunner = std::make_shared<process::ProcessScriptRunner>(
        std::chrono::milliseconds(1500), std::map<std::string, std::string>{{"ORVELIN_HELPERS", Resources::helperFolder()}});
    environment.resourcePath = [](const std::string& name, const std::string& type) { return Resources::path(name, type); };
    environment.makeTimer = [](const std::string& label) { return std::make_shared<DispatchPollingTimer>(label); };
    return environment;
}
