/*
 * Runs one script file as a child process and turns what it did into a ScriptRun. The constructor
 * fixes the child's environment once. run checks the file, spawns it with standard output and
 * standard error on two pipes, and drains both until they close or the time-out passes. It then
 * kills the child's process group and reaps the child. Only exit status 0 with output within
 * outputLimit counts as finished.
 */
#include "platform/process/ProcessScriptRunner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/strings/Strings.h"

// The caller's own environment, which the constructor copies.
extern char** environ;

namespace process {

namespace {

// An address up to Chromium's limit of 2 MiB and its line break; more is no address and
// fails the run rather than being cut. What went wrong is kept to its first 64 KiB.
constexpr std::size_t outputLimit = 2 * 1024 * 1024 + 1;
constexpr std::size_t errorsLimit = 64 * 1024;

// Owns both ends of one pipe and closes them when it leaves scope. O_CLOEXEC keeps the originals
// out of the child, but the copies that dup2 puts on 1 and 2 do not carry the flag and survive
// exec.
struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
};

ScriptRun failed(std::string text) { return {ScriptRun::Status::failed, std::move(text)}; }

}  // namespace

// Keeps each inherited NAME=value whose name the extras do not set, then appends the extras, so
// each extra name appears once: an inherited PATH is dropped when the extras give PATH.
ProcessScriptRunner::ProcessScriptRunner(std::chrono::milliseconds timeout,
                                         std::map<std::string, std::string> extraEnvironment)
    : timeout_(timeout) {
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        if (eq != std::string::npos && extraEnvironment.count(entry.substr(0, eq))) continue;
        environment_.push_back(std::move(entry));
    }
    for (auto& [name, value] : extraEnvironment) environment_.push_back(name + "=" + value);
}

ScriptRun ProcessScriptRunner::run(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::access(path.c_str(), X_OK) != 0)
        return {ScriptRun::Status::notLoaded, {}};

    Pipe out, err;
    if (!out.open() || !err.open()) return failed(std::strerror(errno));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 puts the child in a new group whose id is its pid, so kill(-pid) reaches it and
    // whatever it starts. The empty mask and the SIGPIPE default stop a blocked signal or an
    // ignored SIGPIPE of the caller from passing through exec.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    std::vector<char*> argv{const_cast<char*>(path.c_str()), nullptr};
    std::vector<char*> envp;
    for (auto& entry : environment_) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno.
    int spawned = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return failed(std::strerror(spawned));
    // Until the parent drops its write ends, read would never see end of file on either pipe.
    out.closeWrite();
    err.closeWrite();

    std::string output, errors;
    auto deadline = std::chrono::steady_clock::now() + timeout_;
    bool timedOut = false;
    pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
    int openCount = 2;
    while (openCount > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        // poll ignores a negative fd, so a stream already at its end stops being watched; a
        // time-out just loops back to the deadline check.
        int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                fds[i].fd = -1;
                --openCount;
                continue;
            }
            std::string& target = i == 0 ? output : errors;
            // Output keeps one byte past outputLimit so too much can be told apart from exactly
            // enough. Bytes past a cap are still read and dropped, so the child never blocks on a
            // full pipe.
            std::size_t limit = i == 0 ? outputLimit + 1 : errorsLimit;
            if (target.size() < limit)
                target.append(buffer, std::min(static_cast<std::size_t>(n), limit - target.size()));
        }
    }

    int status = 0;
    if (timedOut) {
        ::kill(-pid, SIGKILL);
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        return failed("timed out after " + std::to_string(timeout_.count()) + " ms");
    }
    // Both pipes are closed: the script is done or about to be. Its group is killed while
    // the script is still unreaped, so the group id cannot have been handed out again;
    // helpers left behind by the script are not ours to keep.
    while (true) {
        siginfo_t info{};
        // WNOWAIT sees the exit without reaping, so the pid and its group id stay taken until the
        // group kill. With WNOHANG, si_pid stays 0 while the child runs, and the loop checks again
        // each millisecond.
        int waited = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (waited < 0 && errno != EINTR) return failed(std::strerror(errno));
        if (waited == 0 && info.si_pid == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut = true;
            break;
        }
        ::usleep(1000);
    }
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (timedOut) return failed("timed out after " + std::to_string(timeout_.count()) + " ms");

    bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Example: printing 2 MiB + 1 bytes passes; 2 MiB + 2 bytes keeps outputLimit + 1 and fails
    // here.
    if (exited && output.size() > outputLimit)
        return failed("the script printed more than " + std::to_string(outputLimit) + " bytes");
    if (exited) return {ScriptRun::Status::finished, std::string(strings::trimmed(output))};
    std::string reason(strings::trimmed(errors));
    // With nothing on standard error, exit 3 gives "exit status 3" and SIGKILL gives "killed by
    // signal 9".
    if (reason.empty())
        reason = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                   : "killed by signal " + std::to_string(WTERMSIG(status));
    return failed(reason);
}

}  // namespace process
