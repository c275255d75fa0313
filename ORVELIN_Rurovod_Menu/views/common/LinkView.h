#pragma once

#include <QUrl>

#include "views/common/TextView.h"

// An underlined text that opens its address with the desktop's handler for the scheme
// when clicked (DeepLink: without a handler nothing opens).
class LinkView : public TextView {
    Q_OBJECT
public:
    LinkView(const QString& text, const QUrl& url, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    const QUrl& url() const { return url_; }

signals:
    void activated(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QUrl url_;
};
