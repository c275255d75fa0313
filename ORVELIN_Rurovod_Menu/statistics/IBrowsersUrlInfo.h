#pragma once

#include <QUrl>
#include <memory>
#include <string>

// One finished span of one web page, as the page recorder reads it.
class IBrowsersUrlInfo {
public:
    virtual ~IBrowsersUrlInfo() = default;
    virtual const QUrl& url() const = 0;
    virtual const std::string& name() const = 0;
    virtual double useTime() const = 0;
    virtual double nonUseTime() const = 0;
};

using BrowsersUrlInfoPtr = std::shared_ptr<const IBrowsersUrlInfo>;
