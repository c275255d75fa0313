#include "statistics/CategoryList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "core/Resources.h"

std::optional<CategoryList> decodeCategoryList(const std::string& resourceName, const std::vector<std::string>& keys) {
    auto bytes = Resources::contents(resourceName, "json");
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    auto document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    auto object = document.object();
    CategoryList list;
    for (const auto& key : keys) {
        auto value = object.value(QString::fromStdString(key));
        if (!value.isArray()) return std::nullopt;
        auto& entries = list[key];
        for (const auto& element : value.toArray()) {
            if (!element.isString()) return std::nullopt;
            entries.push_back(element.toString().toStdString());
        }
    }
    return list;
}

bool categoryListContains(const std::string& resourceName, const std::vector<std::string>& keys,
                          const std::string& key, const std::string& text) {
    auto list = decodeCategoryList(resourceName, keys);
    if (!list) return false;
    const auto& entries = (*list)[key];
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}
