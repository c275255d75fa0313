// Tells the compositor the user is active (KDE's idle protocol, which KWin and wlroots
// compositors both offer), for the checks on compositors without a virtual keyboard.
#include <cstdio>
#include <cstring>
#include <wayland-client.h>

#include "idle-client-protocol.h"

namespace {

struct Globals {
    wl_seat* seat = nullptr;
    org_kde_kwin_idle* idle = nullptr;
};

void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* globals = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat)
        globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0 && !globals->idle)
        globals->idle = static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}
void globalRemove(void*, wl_registry*, uint32_t) {}

}  // namespace

int main() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "no compositor\n");
        return 1;
    }
    Globals globals;
    static const wl_registry_listener listener{&global, &globalRemove};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, &globals);
    wl_display_roundtrip(display);
    if (!globals.seat || !globals.idle) {
        std::fprintf(stderr, "no idle protocol\n");
        return 1;
    }
    auto* timeout = org_kde_kwin_idle_get_idle_timeout(globals.idle, globals.seat, 60000);
    org_kde_kwin_idle_timeout_simulate_user_activity(timeout);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
