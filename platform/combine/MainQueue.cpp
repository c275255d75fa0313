#include "platform/combine/MainQueue.h"

#include <QCoreApplication>
#include <QThread>

namespace combine {

void MainQueue::async(std::function<void()> work) {
    auto* app = QCoreApplication::instance();
    if (!app) return;  // no event loop: nobody is left to deliver to
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

bool MainQueue::isMainThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

}  // namespace combine
