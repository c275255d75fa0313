// What reaches the X server from one window: its DAMAGE events, grouped into frames (a
// frame's requests come within a few milliseconds, frames at least a display frame
// apart), and per frame the pixels repainted and the pixels that really changed, read
// back from the server and compared with what the window showed before.
//
//   orvelin_damage_probe WINDOW SECONDS
//
// Prints one line: frames, frames per second, repainted and changed pixels per frame
// (mean and largest), and the frames that changed no pixel at all.
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Rect {
    int x, y, w, h;
};

// The window's pixels as the server holds them now, within its size.
bool readBack(xcb_connection_t* c, xcb_window_t window, Rect r, int width, int height, std::vector<uint32_t>& out) {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(width, r.x + r.w), y1 = std::min(height, r.y + r.h);
    out.clear();
    if (x1 <= x0 || y1 <= y0) return true;
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x0), int16_t(y0), uint16_t(x1 - x0), uint16_t(y1 - y0), ~0u),
        nullptr);
    if (!reply) return false;
    const int length = xcb_get_image_data_length(reply);
    const int w = x1 - x0, h = y1 - y0;
    if (length < w * h * 4) {  // a depth the probe does not read
        free(reply);
        return false;
    }
    const uint8_t* data = xcb_get_image_data(reply);
    const int stride = length / h;
    out.resize(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) std::memcpy(&out[std::size_t(y) * w], data + y * stride, std::size_t(w) * 4);
    free(reply);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WINDOW SECONDS\n", argv[0]);
        return 2;
    }
    const xcb_window_t window = xcb_window_t(std::strtoul(argv[1], nullptr, 0));
    const double seconds = std::atof(argv[2]);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X server\n");
        return 1;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "the X server has no DAMAGE\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    const int width = geometry->width, height = geometry->height;
    free(geometry);

    // What the window shows, kept up to date frame by frame.
    std::vector<uint32_t> shown;
    if (!readBack(c, window, {0, 0, width, height}, width, height, shown)) {
        std::fprintf(stderr, "cannot read the window back\n");
        return 1;
    }
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(c);

    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    std::vector<Rect> frame;
    long frames = 0, unchanged = 0;
    double repaintedSum = 0, changedSum = 0;
    long repaintedMost = 0, changedMost = 0;
    std::vector<uint32_t> now;
    std::vector<uint8_t> counted(std::size_t(width) * height);
    auto finish = [&] {
        long repainted = 0, changed = 0;
        std::fill(counted.begin(), counted.end(), 0);
        for (const Rect& r : frame) {
            if (!readBack(c, window, r, width, height, now)) continue;
            const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
            const int w = std::min(width, r.x + r.w) - x0, h = std::min(height, r.y + r.h) - y0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t at = std::size_t(y0 + y) * width + x0 + x;
                    if (counted[at]) continue;  // a pixel painted twice in one frame counts once
                    counted[at] = 1;
                    ++repainted;
                    const uint32_t pixel = now[std::size_t(y) * w + x] & 0xffffffu;
                    if ((shown[at] & 0xffffffu) != pixel) ++changed;
                    shown[at] = pixel;
                }
        }
        frame.clear();
        if (repainted == 0) return;
        ++frames;
        if (changed == 0) ++unchanged;
        repaintedSum += repainted;
        changedSum += changed;
        repaintedMost = std::max(repaintedMost, repainted);
        changedMost = std::max(changedMost, changed);
    };
    const int fd = xcb_get_file_descriptor(c);
    while (Clock::now() < end) {
        // A frame ends when 4 ms pass without a request of it.
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, frame.empty() ? 50 : 4);
        bool any = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            if ((event->response_type & 0x7f) == ext->first_event + XCB_DAMAGE_NOTIFY) {
                auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                frame.push_back({notify->area.x, notify->area.y, notify->area.width, notify->area.height});
                any = true;
            }
            free(event);
        }
        if (xcb_connection_has_error(c)) break;  // the window went away
        if (ready == 0 && !any && !frame.empty()) finish();
    }
    finish();
    std::printf("%ld frames in %.0f s = %.1f frames/s; repainted %.0f px/frame (most %ld); changed %.0f px/frame (most %ld); "
                "%ld frames changed no pixel\n",
                frames, seconds, frames / seconds, frames ? repaintedSum / frames : 0.0, repaintedMost,
                frames ? changedSum / frames : 0.0, changedMost, unchanged);
    xcb_disconnect(c);
    return 0;
}
