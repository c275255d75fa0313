// Prints the address of the web page shown in the active window of a browser, read over
// the accessibility bus. Takes the browser's executable name; exits with 1 and a reason on
// standard error when the browser has no active window or no page.
//
// The address is the top-level web document's own attribute ("URI" in Chromium, "DocURL"
// in Firefox): the address bar drops the scheme and shows typed text.

#include <atspi/atspi.h>

#include <cstdio>
#include <string>

#include "platform/procfs/ProcessExecutable.h"

namespace {

// Named as the front-application layer names the browser's process.
std::string executableName(int pid) {
    return pid > 0 ? procfs::executableNameOfProcess(static_cast<std::uint32_t>(pid)).value_or("") : std::string();
}

bool hasState(AtspiAccessible* accessible, AtspiStateType state) {
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    bool has = states && atspi_state_set_contains(states, state);
    if (states) g_object_unref(states);
    return has;
}

AtspiAccessible* activeFrame(AtspiAccessible* application) {
    GError* error = nullptr;
    int count = atspi_accessible_get_child_count(application, &error);
    g_clear_error(&error);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(application, i, &error);
        g_clear_error(&error);
        if (!child) continue;
        if (hasState(child, ATSPI_STATE_ACTIVE)) return child;
        g_object_unref(child);
    }
    return nullptr;
}

// The first showing web document below the frame, in tree order: the top-level page,
// not one of its frames.
AtspiAccessible* showingDocument(AtspiAccessible* frame) {
    AtspiCollection* collection = atspi_accessible_get_collection_iface(frame);
    if (!collection) return nullptr;
    GArray* stateList = g_array_new(FALSE, FALSE, sizeof(AtspiStateType));
    AtspiStateType showing = ATSPI_STATE_SHOWING;
    g_array_append_val(stateList, showing);
    AtspiStateSet* states = atspi_state_set_new(stateList);
    GArray* roles = g_array_new(FALSE, FALSE, sizeof(AtspiRole));
    AtspiRole document = ATSPI_ROLE_DOCUMENT_WEB;
    g_array_append_val(roles, document);
    AtspiMatchRule* rule = atspi_match_rule_new(states, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE,
                                                roles, ATSPI_Collection_MATCH_ANY, nullptr, ATSPI_Collection_MATCH_NONE,
                                                FALSE);
    GError* error = nullptr;
    GArray* matches = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    g_clear_error(&error);
    AtspiAccessible* found = nullptr;
    if (matches && matches->len > 0) found = static_cast<AtspiAccessible*>(g_object_ref(g_array_index(matches, AtspiAccessible*, 0)));
    if (matches) {
        for (guint i = 0; i < matches->len; ++i) g_object_unref(g_array_index(matches, AtspiAccessible*, i));
        g_array_free(matches, TRUE);
    }
    g_object_unref(rule);
    g_object_unref(states);
    g_array_free(stateList, TRUE);
    g_array_free(roles, TRUE);
    g_object_unref(collection);
    return found;
}

std::string documentAddress(AtspiAccessible* accessible) {
    AtspiDocument* document = atspi_accessible_get_document_iface(accessible);
    if (!document) return {};
    std::string address;
    for (const char* attribute : {"URI", "DocURL"}) {
        GError* error = nullptr;
        gchar* value = atspi_document_get_document_attribute_value(document, const_cast<gchar*>(attribute), &error);
        g_clear_error(&error);
        if (value && *value) address = value;
        g_free(value);
        if (!address.empty()) break;
    }
    g_object_unref(document);
    return address;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s EXECUTABLE-NAME\n", argv[0]);
        return 2;
    }
    const std::string browser = argv[1];
    if (atspi_init() < 0) {
        std::fprintf(stderr, "no accessibility bus\n");
        return 1;
    }
    // Stay well inside the caller's time-out when a browser does not answer.
    atspi_set_timeout(500, 500);

    std::string reason = "no accessible application of " + browser;
    std::string address;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    GError* error = nullptr;
    int count = desktop ? atspi_accessible_get_child_count(desktop, &error) : 0;
    g_clear_error(&error);
    for (int i = 0; i < count && address.empty(); ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, &error);
        g_clear_error(&error);
        if (!application) continue;
        int pid = static_cast<int>(atspi_accessible_get_process_id(application, &error));
        g_clear_error(&error);
        if (pid <= 0 || executableName(pid) != browser) {
            g_object_unref(application);
            continue;
        }
        // Chromium fills its tree only once a client has asked an object for its attributes.
        if (GHashTable* attributes = atspi_accessible_get_attributes(application, &error)) g_hash_table_unref(attributes);
        g_clear_error(&error);

        if (AtspiAccessible* frame = activeFrame(application)) {
            // Right after launch the page may not be in the tree yet, or have no address.
            for (int attempt = 0; attempt < 2 && address.empty(); ++attempt) {
                if (attempt > 0) g_usleep(200 * 1000);
                if (AtspiAccessible* document = showingDocument(frame)) {
                    address = documentAddress(document);
                    reason = "the page has no address";
                    g_object_unref(document);
                } else {
                    reason = "no showing page in the active window";
                }
            }
            g_object_unref(frame);
        } else {
            reason = "no active window of " + browser;
        }
        g_object_unref(application);
    }
    if (desktop) g_object_unref(desktop);

    if (address.empty()) {
        std::fprintf(stderr, "%s\n", reason.c_str());
        return 1;
    }
    std::printf("%s\n", address.c_str());
    return 0;
}
