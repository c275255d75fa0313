#include "statistics/UrlDomain.h"

std::string urlDomain(const QUrl& url) {
    QString text = url.toString(QUrl::FullyEncoded);
    QUrl parsed(text, QUrl::StrictMode);
    QString domain;
    if (parsed.isValid() && !parsed.host().isEmpty()) {
        domain = parsed.host();
    } else {
        qsizetype slash = text.indexOf(QLatin1Char('/'));
        domain = slash < 0 ? QString() : text.mid(slash);
    }
    if (domain.startsWith(QLatin1String("www."))) domain.remove(0, 4);
    return domain.toStdString();
}
