#pragma once

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// A folder shown through a FUSE file system that holds requests like a network mount
// whose server is gone, until release(): orvelin_hanging_fs at mountPoint, showing
// sourceFolder. Needs /dev/fuse and the right to mount (root); available() says whether
// it came up. Unmounted (lazily, so a request still held cannot stop it) when it ends.
class HangingMount {
public:
    enum class Holds { everything, pngFiles };

    // The bound is a safety net: a fault in the code under test must not hang the run.
    HangingMount(const std::string& sourceFolder, const std::string& mountPoint, Holds holds,
                 int boundSeconds = 60)
        : mountPoint_(mountPoint), gate_(mountPoint + ".released") {
#ifdef ORVELIN_HANGING_FS
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::geteuid() != 0) return;
        ::mkdir(mountPoint.c_str(), 0755);
        ::unlink(gate_.c_str());
        const std::string bound = std::to_string(boundSeconds);
        server_ = ::fork();
        if (server_ == 0) {
            int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 1);
            ::execl(ORVELIN_HANGING_FS, ORVELIN_HANGING_FS, sourceFolder.c_str(), mountPoint.c_str(), gate_.c_str(),
                    holds == Holds::everything ? "all" : "png", bound.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!mounted() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        available_ = mounted();
#else
        (void)sourceFolder;
        (void)holds;
        (void)boundSeconds;
#endif
    }
    ~HangingMount() {
        release();
        if (server_ > 0) {
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
            int status = 0;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (::waitpid(server_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > until) {
                    ::kill(server_, SIGKILL);
                    ::waitpid(server_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        ::unlink(gate_.c_str());
    }
    HangingMount(const HangingMount&) = delete;
    HangingMount& operator=(const HangingMount&) = delete;

    bool available() const { return available_; }
    // Held requests go on, and no new one is held.
    void release() { std::ofstream(gate_) << "go"; }

private:
    // Read from the mount table, never from the mount, which would hang.
    bool mounted() const {
        std::ifstream table("/proc/self/mountinfo");
        std::string line;
        while (std::getline(table, line))
            if (line.find(" " + mountPoint_ + " ") != std::string::npos && line.find("fuse") != std::string::npos)
                return true;
        return false;
    }

    std::string mountPoint_;
    std::string gate_;
    pid_t server_ = -1;
    bool available_ = false;
};

}  // namespace testsupport
