#pragma once

#include "platform/combine/PassthroughSubject.h"
#include "statistics/IBrowsersUrlInfo.h"

// The browser usage observer as the page recorder sees it.
class IObserverBrowsers {
public:
    virtual ~IObserverBrowsers() = default;
    // One record per finished page span, delivered on the thread that closed it.
    virtual combine::PassthroughSubject<BrowsersUrlInfoPtr>& didChangeBrowsersUrlInfo() = 0;
};
