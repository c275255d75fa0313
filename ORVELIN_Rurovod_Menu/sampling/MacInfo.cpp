#include "sampling/MacInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "core/Resources.h"
#include "platform/files/RegularFile.h"
#include "platform/machine/MachineNames.h"

std::string macModelIdentifier() {
    // Linux has no "hw.model": the firmware's product name (on Macs it is the model
    // identifier itself, "MacBookPro11,1"), else the device tree's model.
    auto model = machine::readHardwareModel();
    if (!model || model->empty()) return "Unknown Device";
    return QString::fromUtf8(model->data(), static_cast<qsizetype>(model->size())).toStdString();
}

std::string macModelName() { return macModelName(Resources::path("mac_info", "json"), [] { return macModelIdentifier(); }); }

std::string macModelName(const std::optional<std::string>& resourceFile, const std::function<std::string()>& identifier) {
    if (!resourceFile) return "Mac";
    // A few hundred models; a file beyond this is not the list.
    auto bytes = files::readRegularFile(*resourceFile, 4 << 20, files::Links::follow);
    if (!bytes) return "Mac";
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return "Mac";
    QJsonObject members = document.object();
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (!it.value().isString()) return "Mac";
    }
    if (members.isEmpty()) return "Mac";
    auto found = members.constFind(QString::fromStdString(identifier()));
    if (found == members.constEnd()) return "Mac";
    return found.value().toString().toStdString();
}

std::optional<std::string> cpuBrandName() { return cpuBrandName(machine::readCpuBrand()); }

std::optional<std::string> cpuBrandName(const std::optional<std::string>& rawBrand) {
    if (!rawBrand) return std::nullopt;
    std::string bytes = *rawBrand;
    if (auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    if (bytes.empty()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}
