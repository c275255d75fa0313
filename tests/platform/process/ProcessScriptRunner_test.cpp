#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <sys/stat.h>

#include "platform/process/ProcessScriptRunner.h"

using process::ProcessScriptRunner;
using process::ScriptRun;
using Status = ScriptRun::Status;

namespace {

struct ScriptFolder : ::testing::Test {
    QTemporaryDir dir;

    std::string script(const std::string& name, const std::string& body, mode_t mode = 0755) {
        std::string path = dir.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path) << body;
        ::chmod(path.c_str(), mode);
        return path;
    }
};

// No such process, or only a zombie whose parent is gone and nobody reaps.
bool isGone(pid_t pid) {
    if (::kill(pid, 0) != 0) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string id, comm, state;
    return !(stat >> id >> comm >> state) || state == "Z";
}

// The kill is sent before the run returns; its delivery takes a moment.
bool becomesGone(pid_t pid) {
    for (int i = 0; i < 500 && !isGone(pid); ++i) ::usleep(10000);
    return isGone(pid);
}

pid_t readPid(const std::string& file) {
    std::ifstream in(file);
    pid_t pid = 0;
    in >> pid;
    return pid;
}

}  // namespace

TEST_F(ScriptFolder, OutcomesOfARun) {
    struct Case {
        const char* name;
        std::string body;
        mode_t mode;
        Status status;
        std::string text;
    };
    const Case cases[] = {
        {"prints", "#!/bin/sh\necho '  https://example.org/a?b=1  '\n", 0755, Status::finished, "https://example.org/a?b=1"},
        {"silent", "#!/bin/sh\nexit 0\n", 0755, Status::finished, ""},
        {"no-arguments", "#!/bin/sh\necho \"$#:$(basename \"$0\")\"\n", 0755, Status::finished, "0:no-arguments"},
        {"fails-with-reason", "#!/bin/sh\necho partial\necho 'no active frame' >&2\nexit 3\n", 0755, Status::failed,
         "no active frame"},
        {"fails-silently", "#!/bin/sh\nexit 4\n", 0755, Status::failed, "exit status 4"},
        {"killed", "#!/bin/sh\nkill -9 $$\n", 0755, Status::failed, "killed by signal 9"},
        {"not-executable", "#!/bin/sh\necho x\n", 0644, Status::notLoaded, ""},
        {"bad-interpreter", "#!/nonexistent/shell\necho x\n", 0755, Status::failed, "No such file or directory"},
    };
    ProcessScriptRunner runner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptRun run = runner.run(script(c.name, c.body, c.mode));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.text, c.text);
    }
    EXPECT_EQ(runner.run(dir.filePath("missing").toStdString()).status, Status::notLoaded);
    EXPECT_EQ(runner.run(dir.path().toStdString()).status, Status::notLoaded);
}

// Addresses up to Chromium's 2 MiB come back whole; a longer output is no address.
TEST_F(ScriptFolder, OutputUpToTwoMebibytesIsKeptWholeAndMoreFailsTheRun) {
    const std::size_t mebibyte = 1024 * 1024;
    auto printsAddressOf = [&](const char* name, std::size_t length) {
        // "https://a.test/?q=" and then x up to the length.
        return script(name, "#!/bin/sh\nprintf 'https://a.test/?q='\nhead -c " + std::to_string(length - 18) +
                                " /dev/zero | tr '\\000' x\necho\n");
    };
    ProcessScriptRunner runner(std::chrono::milliseconds(5000));
    for (std::size_t length : {mebibyte, 2 * mebibyte}) {
        SCOPED_TRACE(length);
        ScriptRun run = runner.run(printsAddressOf("long", length));
        EXPECT_EQ(run.status, Status::finished);
        ASSERT_EQ(run.text.size(), length);
        EXPECT_EQ(run.text.substr(0, 18), "https://a.test/?q=");
        EXPECT_EQ(run.text.find_first_not_of('x', 18), std::string::npos);
    }
    ScriptRun tooLong = runner.run(printsAddressOf("too-long", 2 * mebibyte + 1));
    EXPECT_EQ(tooLong.status, Status::failed);
    EXPECT_EQ(tooLong.text, "the script printed more than 2097153 bytes");
}

TEST_F(ScriptFolder, ExtraVariablesReachTheScriptAndStandardInputIsEmpty) {
    ProcessScriptRunner runner(std::chrono::milliseconds(1500), {{"ORVELIN_HELPERS", "/opt/helpers"}, {"HOME", "/nowhere"}});
    ScriptRun run = runner.run(script("env", "#!/bin/sh\nread line || echo \"$ORVELIN_HELPERS $HOME eof\"\n"));
    EXPECT_EQ(run.status, Status::finished);
    EXPECT_EQ(run.text, "/opt/helpers /nowhere eof");
}

TEST_F(ScriptFolder, ARunPastTheTimeOutIsKilledWithItsHelpers) {
    std::string pidFile = dir.filePath("helper.pid").toStdString();
    // On a busy machine the shell may not have started its helper within a short time-out;
    // then there is no helper to look for, and the run is tried with a longer one.
    pid_t helper = 0;
    for (int timeoutMs : {200, 1000, 5000}) {
        ProcessScriptRunner runner(std::chrono::milliseconds{timeoutMs});
        ScriptRun run = runner.run(script("hangs", "#!/bin/sh\nsleep 30 &\necho $! > '" + pidFile + "'\nwait\n"));
        EXPECT_EQ(run.status, Status::failed);
        EXPECT_EQ(run.text, "timed out after " + std::to_string(timeoutMs) + " ms");
        helper = readPid(pidFile);
        if (helper > 0) break;
    }
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(becomesGone(helper));
}

TEST_F(ScriptFolder, AHelperThatOutlivesTheScriptDoesNotHoldTheRunOrSurviveIt) {
    std::string pidFile = dir.filePath("helper.pid").toStdString();
    // A time-out far beyond the script's own run, so that only a run held by the helper
    // (30 s) reaches it, however busy the machine.
    ProcessScriptRunner runner(std::chrono::milliseconds(10000));
    // The helper lets go of the output pipes; the run ends with the script.
    ScriptRun run = runner.run(
        script("leaves", "#!/bin/sh\nsleep 30 >/dev/null 2>&1 &\necho $! > '" + pidFile + "'\necho done\n"));
    EXPECT_EQ(run.status, Status::finished);
    EXPECT_EQ(run.text, "done");
    pid_t helper = readPid(pidFile);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(becomesGone(helper));
}
