/*
 * Runs GETs through one lazily created QNetworkAccessManager on the main thread. get() hops to the
 * main thread when needed, and start() issues the request. Each reply carries its own abort timer
 * and size watcher, and its finished handler turns it into an HttpResponse before deleting it
 * later.
 */
#include "platform/network/QtHttpClient.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "platform/combine/MainQueue.h"

QtHttpClient::QtHttpClient() : QtHttpClient(Options{}) {}

QtHttpClient::QtHttpClient(Options options) : options_(std::move(options)) {}

QtHttpClient::~QtHttpClient() = default;

// A single client for the whole process, created on the first call.
std::shared_ptr<IHttpClient> QtHttpClient::shared() {
    static auto client = std::make_shared<QtHttpClient>();
    return client;
}

void QtHttpClient::get(const QUrl& url, std::function<void(const HttpResponse&)> completion) {
    // Callers may be on any queue; the manager lives on the main thread.
    if (combine::MainQueue::isMainThread()) {
        start(url, std::move(completion));
        return;
    }
    combine::MainQueue::async([this, url, completion = std::move(completion)]() mutable { start(url, std::move(completion)); });
}

void QtHttpClient::start(const QUrl& url, std::function<void(const HttpResponse&)> completion) {
    // Because start only runs on the main thread, the manager is created there and always used
    // from there.
    if (!manager_) manager_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setTransferTimeout(options_.transferTimeoutMs);
    if (options_.ssl) request.setSslConfiguration(*options_.ssl);
    QNetworkReply* reply = manager_->get(request);
    auto tooLarge = std::make_shared<bool>(false);
    // The reply owns the timer: it goes with the reply.
    QTimer::singleShot(options_.requestTimeoutMs, reply, [reply] { reply->abort(); });
    qint64 limit = options_.maxBodyBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge, limit](qint64 received, qint64 total) {
        // total is -1 when no length is announced, so received is checked too; with the 4 MiB
        // default, an announced 5 MiB body aborts at the first progress signal.
        if (received > limit || total > limit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, tooLarge, completion = std::move(completion)] {
        HttpResponse response;
        QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!*tooLarge && reply->error() != QNetworkReply::OperationCanceledError &&
            reply->error() != QNetworkReply::TimeoutError && status.isValid()) {
            // Error codes below ContentAccessDenied are the connection and proxy ones. A 404 gives
            // ContentNotFoundError, which is above that threshold, so it still arrives with isHttp
            // true, status 404 and its body.
            bool transportFailed = reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied;
            if (!transportFailed) {
                response.isHttp = true;
                response.status = status.toInt();
                response.body = reply->readAll();
            }
        }
        // The reply is only freed after control returns to the event loop; the body has already
        // been copied into response.
        reply->deleteLater();
        completion(response);
    });
}
