#include "statistics/Md5.h"

#include <QCryptographicHash>

std::string md5(const std::string& text) {
    auto digest = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}
