#include "statistics/Md5.h"

#include <QCryptographicHash>

#include "platform/strings/Strings.h"

// The digest of the text as it is stored: a name with bytes that are not UTF-8 is stored
// with them replaced, and the companion finds the icon by the stored name.
std::string md5(const std::string& text) {
    auto digest = QCryptographicHash::hash(QByteArray::fromStdString(strings::validUtf8(text)), QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}
