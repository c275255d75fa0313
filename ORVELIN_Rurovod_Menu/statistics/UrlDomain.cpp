#include "statistics/UrlDomain.h"

std::string urlDomain(const QUrl& url) {
    QString text = url.toString(QUrl::FullyEncoded);
    QUrl parsed(text, QUrl::TolerantMode);
    QString domain;
    if (parsed.isValid() && !parsed.host().isEmpty()) {
        // As the address has it: an internationalised host stays in its ASCII form, so a
        // look-alike of another site's name is not stored as that name.
        domain = parsed.host(QUrl::FullyEncoded);
    } else {
        qsizetype slash = text.indexOf(QLatin1Char('/'));
        domain = slash < 0 ? QString() : text.mid(slash);
    }
    if (domain.startsWith(QLatin1String("www."))) domain.remove(0, 4);
    return domain.toStdString();
}
