#include "platform/scripts/PageScriptRunner.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/scripts/PageScript.h"
#include "platform/strings/Strings.h"

namespace scripts {

namespace {

// The file's text, when it is a regular file within the script size limit.
std::optional<std::string> readScript(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= static_cast<off_t>(PageScript::sizeLimit)) {
        std::string read(PageScript::sizeLimit + 1, '\0');
        std::size_t size = 0;
        while (size < read.size()) {
            std::size_t wanted = read.size() - size;
            ssize_t n = ::read(fd, read.data() + size, wanted);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            size += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < wanted) break;  // a regular file's end: no read more to learn it
        }
        read.resize(size);
        text = std::move(read);  // grown since the stat: the parse refuses it
    }
    ::close(fd);
    return text;
}

}  // namespace

PageScriptRunner::PageScriptRunner(std::map<std::string, std::shared_ptr<atspi::IPageReader>> readers)
    : readers_(std::move(readers)) {
    for (const auto& [name, reader] : readers_) readerNames_.insert(name);
}

ScriptRun PageScriptRunner::run(const std::string& path) {
    std::optional<std::string> text = readScript(path);
    if (!text) return {ScriptRun::Status::notLoaded, {}};
    std::optional<PageScript> script = PageScript::parse(*text, readerNames_);
    if (!script) return {ScriptRun::Status::notLoaded, {}};

    atspi::PageAnswer answer = readers_.at(script->reader)->frontPage(script->application);
    if (!answer.found) return {ScriptRun::Status::failed, std::string(strings::trimmed(answer.text))};
    return {ScriptRun::Status::finished, std::string(strings::trimmed(answer.text))};
}

}  // namespace scripts
