/*
 * Keeps the last rectangles of the visible workspaces that Sway reported. refresh asks Sway on a
 * pool thread through swayRequest, parse turns the JSON reply into rectangles, and areas returns a
 * copy of the stored list under mutex_. asking_ lets only one question run at a time.
 */
#include "platform/wayland/SwayWorkArea.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>
#include <cstdlib>

#include "platform/wayland/SwayIpc.h"

namespace wayland {

namespace {

constexpr std::uint32_t kGetWorkspaces = 1;
constexpr qsizetype kMaxWorkspaces = 256;
constexpr double kMaxCoordinate = 1 << 20;

}  // namespace

SwayWorkArea& SwayWorkArea::shared() {
    // Never deleted, so the this pointer held by a pool task stays valid even at exit.
    static auto* area = new SwayWorkArea();
    return *area;
}

std::vector<QRect> SwayWorkArea::areas() const {
    std::lock_guard lock(mutex_);
    return areas_;
}

void SwayWorkArea::refresh() {
    const char* socket = std::getenv("SWAYSOCK");
    // exchange(true) tests and claims the flag in one step, so a second refresh while a task runs
    // returns at once; the task clears the flag when it is done.
    if (!socket || !*socket || asking_.exchange(true)) return;
    QThreadPool::globalInstance()->start([this, path = std::string(socket)] {
        auto reply = swayRequest(kGetWorkspaces, path);
        auto areas = reply ? parse(*reply) : std::vector<QRect>{};
        // A failed or empty answer keeps the previous areas rather than clearing them.
        if (!areas.empty()) {
            std::lock_guard lock(mutex_);
            areas_ = std::move(areas);
        }
        asking_ = false;
    });
}

std::vector<QRect> SwayWorkArea::parse(const std::string& json) {
    QJsonParseError error{};
    auto document = QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), static_cast<qsizetype>(json.size())), &error);
    // An array of more than 256 workspaces counts as malformed.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() > kMaxWorkspaces) return {};
    std::vector<QRect> areas;
    for (const auto& value : document.array()) {
        const QJsonObject workspace = value.toObject();
        if (!workspace.value(QLatin1String("visible")).toBool(false)) continue;
        const QJsonObject rect = workspace.value(QLatin1String("rect")).toObject();
        double numbers[4];
        int i = 0;
        for (const char* key : {"x", "y", "width", "height"}) {
            const QJsonValue number = rect.value(QLatin1String(key));
            // Any missing, non-numeric or out-of-range field rejects the whole answer; the 2^20
            // bound keeps qRound within int.
            if (!number.isDouble() || std::abs(number.toDouble()) > kMaxCoordinate) return {};
            numbers[i++] = number.toDouble();
        }
        const QRect area(qRound(numbers[0]), qRound(numbers[1]), qRound(numbers[2]), qRound(numbers[3]));
        // A zero or negative width or height also rejects every workspace, not just this one.
        if (area.isEmpty()) return {};
        areas.push_back(area);
    }
    return areas;
}

}  // namespace wayland
