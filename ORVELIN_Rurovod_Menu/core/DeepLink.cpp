#include "core/DeepLink.h"

#include <QDesktopServices>

#include "core/DebugPrint.h"
#include "platform/combine/MainQueue.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/links/SchemeHandler.h"

namespace DeepLink {

void open(const QUrl& url) {
    // The lookup reads the desktop's entries, any of which may sit on a mount that hangs.
    static dispatch::DispatchQueue queue("com.orvelin.links", "links.lookup");
    queue.async([url] {
        const std::string scheme = url.scheme().toStdString();
        const bool handled = links::schemeHandler(scheme, links::XdgFolders::fromEnvironment()).has_value();
        combine::MainQueue::async([url, scheme, handled] {
            if (handled) QDesktopServices::openUrl(url);
            else debugPrint("No application opens " + scheme + " links: " + url.toString().toStdString() + " is not opened");
        });
    });
}

}  // namespace DeepLink
