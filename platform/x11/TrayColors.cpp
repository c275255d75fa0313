#include "platform/x11/TrayColors.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xcb/xcb.h>

namespace x11 {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t intern(xcb_connection_t* c, const char* name) {
    auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

std::optional<QColor> TrayColors::foregroundOf(const std::uint32_t* values, std::size_t count) {
    if (!values || count < 12) return std::nullopt;
    auto channel = [](std::uint32_t v) { return static_cast<int>(std::min<std::uint32_t>(v, 65535) >> 8); };
    return QColor(channel(values[0]), channel(values[1]), channel(values[2]));
}

TrayColors::TrayColors() {
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        xcb_disconnect(connection_);
        connection_ = nullptr;
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    root_ = screens.data->root;
    const std::string selection = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
    selection_ = intern(connection_, selection.c_str());
    colors_ = intern(connection_, "_NET_SYSTEM_TRAY_COLORS");
    manager_ = intern(connection_, "MANAGER");
    // A new tray manager announces itself to the root window's structure listeners.
    uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    followManager();
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

TrayColors::~TrayColors() {
    notifier_.reset();
    if (connection_) xcb_disconnect(connection_);
}

void TrayColors::followManager() {
    Reply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, selection_), nullptr), &std::free);
    owner_ = owner ? owner->owner : 0;
    foreground_.reset();
    if (!owner_) return;
    // Its property changes, and its going away, come as events on this connection.
    uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, owner_, XCB_CW_EVENT_MASK, &mask);
    Reply<xcb_get_property_reply_t> colors(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, owner_, colors_, XCB_ATOM_CARDINAL, 0, 12), nullptr),
        &std::free);
    if (colors && colors->format == 32)
        foreground_ = foregroundOf(static_cast<const std::uint32_t*>(xcb_get_property_value(colors.get())),
                                   static_cast<std::size_t>(xcb_get_property_value_length(colors.get())) / 4);
    xcb_flush(connection_);
}

void TrayColors::readEvents() {
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            changed |= property->window == owner_ && property->atom == colors_;
        } else if (type == XCB_CLIENT_MESSAGE) {
            auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
            changed |= message->type == manager_ && message->data.data32[1] == selection_;
        } else if (type == XCB_DESTROY_NOTIFY) {
            changed |= reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == owner_;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
        notifier_->setEnabled(false);
        return;
    }
    if (changed) {
        followManager();
        emit this->changed();
    }
}

std::optional<double> TrayColors::luminanceAround(const QRect& rect) {
    if (!connection_ || rect.width() < 3 || rect.height() < 3 || rect.width() > 512 || rect.height() > 512)
        return std::nullopt;
    Reply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(rect.x()),
                                          static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                                          static_cast<uint16_t>(rect.height()), ~0u),
                            nullptr),
        &std::free);
    // 24- and 32-bit visuals keep a pixel in 4 bytes, blue first.
    if (!image || image->depth < 24) return std::nullopt;
    const auto length = static_cast<std::size_t>(xcb_get_image_data_length(image.get()));
    const std::size_t stride = length / static_cast<std::size_t>(rect.height());
    if (stride < static_cast<std::size_t>(rect.width()) * 4) return std::nullopt;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    std::vector<double> ring;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x) {
            if (y != 0 && y != rect.height() - 1 && x != 0 && x != rect.width() - 1) continue;
            const std::uint8_t* p = data + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 4;
            ring.push_back((0.0722 * p[0] + 0.7152 * p[1] + 0.2126 * p[2]) / 255.0);
        }
    std::nth_element(ring.begin(), ring.begin() + static_cast<long>(ring.size() / 2), ring.end());
    return ring[ring.size() / 2];
}

}  // namespace x11
