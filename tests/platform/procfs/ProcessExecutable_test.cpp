#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

#include "platform/procfs/ProcessExecutable.h"

// A browser upgraded by the package manager while it runs keeps running from a deleted
// file: it must still go by its name, or its window and page are never found.
TEST(ProcessExecutable, ProgramReplacedOnDiskKeepsItsName) {
    QTemporaryDir dir;
    QString copy = dir.filePath("chromium");
    ASSERT_TRUE(QFile::copy("/bin/sleep", copy));
    QProcess process;
    process.start(copy, {"30"});
    ASSERT_TRUE(process.waitForStarted());
    auto pid = static_cast<std::uint32_t>(process.processId());
    EXPECT_EQ(procfs::executableOfProcess(pid), copy.toStdString());
    ASSERT_TRUE(QFile::remove(copy));

    EXPECT_EQ(procfs::executableOfProcess(pid), copy.toStdString());
    EXPECT_EQ(procfs::executableNameOfProcess(pid), "chromium");
    process.kill();
    process.waitForFinished();
}

TEST(ProcessExecutable, NoNameWithoutAProcess) {
    EXPECT_EQ(procfs::executableNameOfProcess(0), std::nullopt);
    EXPECT_EQ(procfs::executableNameOfProcess(0x7ffffff0u), std::nullopt);
    EXPECT_EQ(procfs::executableNameOfProcess(static_cast<std::uint32_t>(::getpid())), "tests_platform");
}

// A window of another user's process is credited by what anyone may read of it: its
// command line, where that agrees with the process's name.
TEST(ProcessExecutable, OtherUsersProcessByItsCommandLine) {
    const std::string path = "/usr/local/bin:/usr/bin:/bin";
    struct Case {
        const char* name;
        std::string cmdline;
        std::string comm;
        std::optional<std::string> executable;
    } cases[] = {
        {"absolute path", std::string("/usr/bin/sleep\0" "30\0", 18), "sleep", "/usr/bin/sleep"},
        {"name on the search path", std::string("sleep\0" "30\0", 9), "sleep", "/usr/bin/sleep"},
        {"name cut by the kernel", "/usr/bin/dbus-update-activation-environment", "dbus-update-act",
         "/usr/bin/dbus-update-activation-environment"},
        {"rewritten command line", "sshd: alice@pts/0", "sshd", std::nullopt},
        {"command line naming another program", "/usr/bin/sleep", "xterm", std::nullopt},
        {"no such file", "/usr/bin/no-such-program-here", "no-such-program", std::nullopt},
        {"relative path", "bin/sleep", "sleep", std::nullopt},
        {"empty", "", "sleep", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(procfs::executableOfCommandLine(c.cmdline, c.comm, path), c.executable) << c.name;
}
