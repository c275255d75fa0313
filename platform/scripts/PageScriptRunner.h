#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/atspi/IPageReader.h"
#include "platform/scripts/IScriptRunner.h"

namespace scripts {

// Runs page scripts (see PageScript.h) in the calling thread: reads the file anew at every
// run, then asks the reader it names for its application's front page. Not loaded: the
// file cannot be read or is no page script; failed: the reader found no page, with its
// reason; finished: the address, without surrounding blanks.
class PageScriptRunner : public IScriptRunner {
public:
    explicit PageScriptRunner(std::map<std::string, std::shared_ptr<atspi::IPageReader>> readers);

    ScriptRun run(const std::string& path) override;

private:
    std::map<std::string, std::shared_ptr<atspi::IPageReader>> readers_;
    std::set<std::string> readerNames_;
};

}  // namespace scripts
