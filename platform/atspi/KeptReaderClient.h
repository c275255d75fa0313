#pragma once

#include <chrono>
#include <string>

#include "platform/atspi/IPageReader.h"

namespace atspi {

// Asks `orvelin_atspi_reader`, kept running per application and desktop session, over its
// local socket: one connection and one answer per question, no process of its own. When no
// reader answers for that application, binds the socket here (questions made meanwhile wait
// in its backlog) and starts one in a session of its own, which keeps the accessibility-bus
// connection until it has had no question for 10 s or the bus goes away.
class KeptReaderClient : public IPageReader {
public:
    // `readerPath`: the reader's executable. `timeout`: the longest wait for one answer.
    explicit KeptReaderClient(std::string readerPath,
                              std::chrono::milliseconds timeout = std::chrono::milliseconds(1500));

    PageAnswer frontPage(const std::string& application) override;

private:
    std::string readerPath_;
    std::chrono::milliseconds timeout_;
};

}  // namespace atspi
