/*
 * Gathers the machine's names for display: the hardware model identifier, a model line, and the
 * processor's brand text. The model line comes from the bundled JSON map of identifiers to names,
 * else from the firmware's vendor and model, else from a localised fallback. Each no-argument
 * function reads the machine and passes what it read to an overload that takes its inputs as
 * arguments. readMacModelName runs the model-line lookup on a queue and returns the result through
 * the main queue.
 */
#include "sampling/MacInfo.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "core/Localized.h"
#include "core/Resources.h"
#include "platform/combine/MainQueue.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/files/RegularFile.h"
#include "platform/machine/MachineNames.h"

std::string macModelIdentifier() {
    // Linux has no "hw.model": the firmware's product name (on Macs it is the model
    // identifier itself, "MacBookPro11,1"), else the device tree's model.
    auto model = machine::readHardwareModel();
    // A missing reading and an empty one both give the fixed placeholder.
    if (!model || model->empty()) return "Unknown Device";
    // Going through QString replaces byte sequences that are not valid UTF-8 instead of passing
    // them on.
    return QString::fromUtf8(model->data(), static_cast<qsizetype>(model->size())).toStdString();
}

std::string macModelName() {
    // The identifier is passed as a lambda, so the firmware is read only when the map exists,
    // parses and has members.
    return macModelName(macInfoName(Resources::path("mac_info", "json"), [] { return macModelIdentifier(); }),
                        machine::readHardwareNames(), Localized::make("computer"));
}

void readMacModelName(std::function<void(const std::string&)> done) {
    // A function-local static: it is built on the first call and shared by every later call.
    static dispatch::DispatchQueue queue("com.orvelin.machine", "machine.names");
    queue.async([done = std::move(done)] {
        std::string line = macModelName();
        // done runs on the main queue with its own copy of the line.
        combine::MainQueue::async([done, line = std::move(line)] { done(line); });
    });
}

std::optional<std::string> macInfoName(const std::optional<std::string>& resourceFile,
                                       const std::function<std::string()>& identifier) {
    // With no resource path, nothing is read and identifier is never called.
    if (!resourceFile) return std::nullopt;
    // A few hundred models; a file beyond this is not the list.
    auto bytes = files::readRegularFile(*resourceFile, 4 << 20, files::Links::follow);
    if (!bytes) return std::nullopt;
    QJsonParseError error{};
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())), &error);
    // A parse error, or a top level that is an array or a scalar, rejects the whole file.
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    QJsonObject members = document.object();
    // One value that is not a string voids the whole map, not just that entry.
    for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
        if (!it.value().isString()) return std::nullopt;
    }
    // This is checked after the type loop, so an empty object also returns before identifier() is
    // called.
    if (members.isEmpty()) return std::nullopt;
    // The key must match exactly and is case-sensitive, as in "MacBookPro11,1".
    auto found = members.constFind(QString::fromStdString(identifier()));
    if (found == members.constEnd()) return std::nullopt;
    return found.value().toString().toStdString();
}

std::string macModelName(const std::optional<std::string>& macName, const machine::HardwareNames& names,
                         const std::string& neutral) {
    if (macName) return *macName;
    // With no model, the vendor alone is used, or neutral if there is no vendor either.
    if (!names.model) return names.vendor.value_or(neutral);
    if (!names.vendor) return *names.model;
    const QString vendor = QString::fromStdString(*names.vendor);
    // For example, vendor "VMware, Inc." gives firstWord "VMware", and model "VMware Virtual
    // Platform" starts with it, so the model is used alone. Vendor "Dell Inc." with model "XPS 13"
    // gives "Dell Inc. XPS 13".
    const QString firstWord = vendor.section(QLatin1Char(' '), 0, 0).remove(QLatin1Char(','));
    // This is a plain prefix test, so the model needs no word break after the matched word.
    if (!firstWord.isEmpty() && QString::fromStdString(*names.model).startsWith(firstWord, Qt::CaseInsensitive))
        return *names.model;
    return *names.vendor + " " + *names.model;
}

std::optional<std::string> cpuBrandName() { return cpuBrandName(machine::readCpuBrand()); }

std::optional<std::string> cpuBrandName(const std::optional<std::string>& rawBrand) {
    if (!rawBrand) return std::nullopt;
    std::string bytes = *rawBrand;
    // Everything from the first zero byte on is dropped, so "Intel\0\0" keeps only "Intel".
    if (auto zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
    // A brand that starts with a zero byte ends up empty here and gives nullopt.
    if (bytes.empty()) return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // One invalid byte rejects the whole brand instead of having it replaced.
    if (decoder.hasError()) return std::nullopt;
    return text.toStdString();
}
