#pragma once

#include <QSslConfiguration>
#include <memory>
#include <optional>

#include "platform/network/IHttpClient.h"

class QNetworkAccessManager;

// GET through Qt Network on the main thread's event loop, with the protocol's default
// caching. A transfer during which no data arrives for transferTimeoutMs is abandoned,
// and so is one still running after requestTimeoutMs however it trickles, and a body
// beyond maxBodyBytes.
class QtHttpClient : public IHttpClient {
public:
    struct Options {
        int transferTimeoutMs = 60000;
        int requestTimeoutMs = 60000;
        qint64 maxBodyBytes = 4 * 1024 * 1024;
        std::optional<QSslConfiguration> ssl;  // tests trust their own certificate
    };

    QtHttpClient();
    explicit QtHttpClient(Options options);
    ~QtHttpClient() override;

    void get(const QUrl& url, std::function<void(const HttpResponse&)> completion) override;

    static std::shared_ptr<IHttpClient> shared();

private:
    void start(const QUrl& url, std::function<void(const HttpResponse&)> completion);

    Options options_;
    std::unique_ptr<QNetworkAccessManager> manager_;
};
