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
