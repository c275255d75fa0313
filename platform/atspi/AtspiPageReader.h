#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/atspi/IPageReader.h"

namespace dispatch {
class DispatchQueue;
}

namespace atspi {

// Asks the accessibility bus from the calling thread, on one connection per application
// kept between checks: no process of its own, no thread that hands replies over. A
// connection is closed once it has had no check for `idle`, or when the bus has gone away
// (noticed by the next check, else by the idle sweep, at most `idle` later).
//
// Chromium crashes when its tree is searched or its objects' attributes are asked for while
// the address bar's popup rebuilds its part of the tree, so the page is reached without
// walking anything: the active frame's "embeds" relation names the document it shows, and
// that document is asked for its address only.
class AtspiPageReader : public IPageReader {
public:
    // Whether the process behind an application on the bus is the named application.
    using ProcessMatch = std::function<bool(const std::string& application, unsigned pid)>;
    // Any build of the browser, by its process's executable name.
    static bool isBrowserProcess(const std::string& application, unsigned pid);

    // `budget`: the longest a check waits for the bus in all; one call waits `callTimeout`
    // at most.
    explicit AtspiPageReader(std::chrono::milliseconds idle = std::chrono::seconds(10),
                             std::chrono::milliseconds budget = std::chrono::milliseconds(1500),
                             std::chrono::milliseconds callTimeout = std::chrono::milliseconds(400),
                             ProcessMatch isApplication = &AtspiPageReader::isBrowserProcess);
    ~AtspiPageReader() override;
    AtspiPageReader(const AtspiPageReader&) = delete;
    AtspiPageReader& operator=(const AtspiPageReader&) = delete;

    PageAnswer frontPage(const std::string& application) override;

    // Connections open now.
    std::size_t openConnections() const;

    // Chromium's own limit for an address; a longer one is reported, never cut.
    static constexpr std::size_t addressLimit = 2 * 1024 * 1024;

    struct State;

private:
    void scheduleSweep();

    std::shared_ptr<State> state_;
    std::shared_ptr<dispatch::DispatchQueue> sweeper_;
};

}  // namespace atspi
