#pragma once

#include <QByteArray>
#include <QUrl>
#include <functional>

struct HttpResponse {
    bool isHttp = false;  // false on any transport failure (no network, time-out, TLS)
    int status = 0;
    QByteArray body;
};

// One GET per call; the completion runs later on the main thread and nobody waits for it.
class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual void get(const QUrl& url, std::function<void(const HttpResponse&)> completion) = 0;
};
