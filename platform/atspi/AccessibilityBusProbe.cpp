#include "platform/atspi/AccessibilityBusProbe.h"

#include <systemd/sd-bus.h>

#include "platform/atspi/AccessibilityBusVariable.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace atspi {

namespace {

using Clock = std::chrono::steady_clock;

struct BusDeleter {
    // No flush: what is still queued for a bus that does not read is dropped.
    void operator()(sd_bus* bus) const { sd_bus_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

// One question in flight and its answer.
struct Question {
    explicit Question(const char* what) : what(what) {}
    const char* what;
    bool answered = false;
    bool error = false;
    std::string text;  // a string answer, or a boolean one as "true" / "false" (also inside a variant)
};

int onAnswer(sd_bus_message* message, void* userdata, sd_bus_error*) {
    auto* question = static_cast<Question*>(userdata);
    question->answered = true;
    question->error = sd_bus_message_is_method_error(message, nullptr);
    if (question->error) return 0;
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0) return 0;
    if (type == SD_BUS_TYPE_VARIANT) {
        if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) <= 0) return 0;
        if (sd_bus_message_peek_type(message, &type, nullptr) <= 0) return 0;
    }
    if (type == SD_BUS_TYPE_BOOLEAN) {
        int value = 0;
        if (sd_bus_message_read_basic(message, SD_BUS_TYPE_BOOLEAN, &value) > 0) question->text = value ? "true" : "false";
    } else if (type == SD_BUS_TYPE_STRING) {
        const char* text = nullptr;
        if (sd_bus_message_read_basic(message, SD_BUS_TYPE_STRING, &text) > 0 && text) question->text = text;
    }
    return 0;
}

bool allAnswered(const std::vector<Question*>& questions) {
    for (const Question* question : questions)
        if (!question->answered) return false;
    return true;
}

// Runs the connection until every question has its answer; false at the deadline or when
// the connection broke first.
bool runUntilAnswered(sd_bus* bus, const std::vector<Question*>& questions, Clock::time_point deadline) {
    for (;;) {
        int processed = 0;
        while ((processed = sd_bus_process(bus, nullptr)) > 0) {
        }
        if (allAnswered(questions)) return true;
        if (processed < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        if (sd_bus_wait(bus, static_cast<uint64_t>(left.count())) < 0) return false;
    }
}

bool ask(sd_bus* bus, Question& question, const char* destination, const char* path, const char* interface,
         const char* member, const char* types = nullptr, const char* first = nullptr, const char* second = nullptr) {
    int result = 0;
    if (!types)
        result = sd_bus_call_method_async(bus, nullptr, destination, path, interface, member, onAnswer, &question, nullptr);
    else if (!second)
        result = sd_bus_call_method_async(bus, nullptr, destination, path, interface, member, onAnswer, &question, types, first);
    else
        result = sd_bus_call_method_async(bus, nullptr, destination, path, interface, member, onAnswer, &question, types, first,
                                          second);
    return result >= 0;
}

AccessibilityBus silent(std::string address, std::string reason) {
    return {AccessibilityBus::State::silent, std::move(address), std::move(reason)};
}

// The launcher's address, after the status a bridge reads synchronously first.
AccessibilityBus askLauncher(Clock::time_point deadline) {
    // Before the connection, so that they outlive its pending calls.
    Question owner{"org.a11y.Bus's owner"};
    Question enabled{"org.a11y.Bus IsEnabled"};
    Question screenReader{"org.a11y.Bus ScreenReaderEnabled"};
    Question address{"org.a11y.Bus GetAddress"};
    sd_bus* raw = nullptr;
    if (sd_bus_open_user(&raw) < 0) return {};
    Bus session(raw);
    constexpr const char* service = "org.a11y.Bus";
    constexpr const char* path = "/org/a11y/bus";
    if (!ask(session.get(), owner, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner", "s",
             service))
        return {};
    if (!runUntilAnswered(session.get(), {&owner}, deadline) || owner.error) return {};
    if (owner.text != "true") return {};
    const bool asked = ask(session.get(), enabled, service, path, "org.freedesktop.DBus.Properties", "Get", "ss", "org.a11y.Status",
                           "IsEnabled") &&
                       ask(session.get(), screenReader, service, path, "org.freedesktop.DBus.Properties", "Get", "ss",
                           "org.a11y.Status", "ScreenReaderEnabled") &&
                       ask(session.get(), address, service, path, service, "GetAddress");
    if (!asked) return {};
    const std::vector<Question*> questions{&enabled, &screenReader, &address};
    if (!runUntilAnswered(session.get(), questions, deadline)) {
        for (const Question* question : questions)
            if (!question->answered) return silent({}, question->what);
    }
    if (address.error || address.text.empty()) return {};
    return {AccessibilityBus::State::answered, address.text, {}};
}

}  // namespace

AccessibilityBus probeAccessibilityBus(std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    AccessibilityBus found;
    if (std::string variable = sessionBusVariable(); !variable.empty())
        found = {AccessibilityBus::State::answered, std::move(variable), {}};
    else
        found = askLauncher(deadline);
    if (found.state != AccessibilityBus::State::answered) return found;

    // Its answer comes after Hello's: one answer is both.
    Question registry{"the registry's GetRegisteredEvents"};
    sd_bus* raw = nullptr;
    if (sd_bus_new(&raw) < 0) return silent(found.address, "a connection of the probe's own");
    Bus bus(raw);
    if (sd_bus_set_address(bus.get(), found.address.c_str()) < 0 || sd_bus_set_bus_client(bus.get(), 1) < 0)
        return silent(found.address, "an address the bus library takes");
    if (sd_bus_start(bus.get()) < 0) return silent(found.address, "the connection");
    if (!ask(bus.get(), registry, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
             "GetRegisteredEvents"))
        return silent(found.address, "a question of the probe's own");
    if (!runUntilAnswered(bus.get(), {&registry}, deadline)) return silent(found.address, "Hello");
    return found;
}

}  // namespace atspi
