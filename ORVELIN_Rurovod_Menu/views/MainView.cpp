#include "views/MainView.h"

MainView::MainView(std::shared_ptr<VMFactory> factory, QWidget* parent) : QWidget(parent), factory_(std::move(factory)) {
    setObjectName(QStringLiteral("MainView"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
}
