#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>

#include "platform/procfs/ProcessSandbox.h"

using procfs::ProcessSandbox;

namespace {

std::string described(const std::optional<ProcessSandbox>& sandbox) {
    if (!sandbox) return "none";
    return std::string(sandbox->kind == ProcessSandbox::Kind::flatpak ? "flatpak " : "snap ") + sandbox->appId +
           (sandbox->installation.empty() ? "" : " in " + sandbox->installation);
}

}  // namespace

TEST(ProcessSandbox, FromFlatpakInfo) {
    struct Case {
        const char* name;
        std::string text;
        std::string sandbox;
    } cases[] = {
        {"system installation",
         "[Application]\nname=org.gnome.Calculator\nruntime=runtime/org.gnome.Platform/x86_64/45\n\n[Instance]\n"
         "instance-id=123\napp-path=/var/lib/flatpak/app/org.gnome.Calculator/x86_64/stable/ab12/files\n",
         "flatpak org.gnome.Calculator in /var/lib/flatpak"},
        {"user installation",
         "[Instance]\napp-path=/home/u/.local/share/flatpak/app/org.example.App/x86_64/master/cd/files\n"
         "[Application]\nname = org.example.App\n",
         "flatpak org.example.App in /home/u/.local/share/flatpak"},
        {"no app-path", "[Application]\nname=org.example.App\n", "flatpak org.example.App"},
        // A runtime's own info names no application; a name outside [Application] is not one.
        {"runtime only", "[Runtime]\nname=org.gnome.Platform\n", "none"},
        {"id with a path in it", "[Application]\nname=../../etc/passwd\n", "none"},
        {"id without a dot", "[Application]\nname=calculator\n", "none"},
        {"empty", "", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(described(procfs::sandboxOfFlatpakInfo(c.text)), c.sandbox) << c.name;
}

TEST(ProcessSandbox, FromCgroupAndExecutable) {
    struct Case {
        const char* name;
        std::string cgroup;
        std::string sandbox;
    } cases[] = {
        {"Flatpak's scope",
         "0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.mozilla.firefox-2231.scope\n",
         "flatpak org.mozilla.firefox"},
        {"id with dashes", "0::/user.slice/app-flatpak-com.example.my-app-77.scope\n", "flatpak com.example.my-app"},
        {"a desktop application's scope", "0::/user.slice/app-gnome-org.gnome.Terminal-2211.scope\n", "none"},
        {"plain session", "0::/user.slice/user-1000.slice/session-2.scope\n", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(described(procfs::sandboxOfCgroup(c.cgroup)), c.sandbox) << c.name;

    EXPECT_EQ(described(procfs::sandboxOfExecutable("/snap/firefox/3206/usr/lib/firefox/firefox")), "snap firefox");
    EXPECT_EQ(described(procfs::sandboxOfExecutable("/snap/bin/firefox")), "none");
    EXPECT_EQ(described(procfs::sandboxOfExecutable("/usr/lib/firefox/firefox")), "none");
}

// The /proc side: the sandbox's own file first, the scope where that cannot be read.
TEST(ProcessSandbox, ReadsTheProcessFiles) {
    QTemporaryDir proc;
    auto write = [&](const std::string& relative, const std::string& text) {
        auto path = proc.filePath(QString::fromStdString(relative));
        QDir().mkpath(QFileInfo(path).path());
        std::ofstream(path.toStdString()) << text;
    };
    write("40/root/.flatpak-info", "[Application]\nname=org.example.Info\n");
    write("40/cgroup", "0::/app.slice/app-flatpak-org.example.Scope-1.scope\n");
    write("41/cgroup", "0::/app.slice/app-flatpak-org.example.Scope-1.scope\n");
    write("42/cgroup", "0::/user.slice/session-2.scope\n");
    const auto root = proc.path().toStdString();
    EXPECT_EQ(described(procfs::sandboxOfProcess(40, root)), "flatpak org.example.Info");
    EXPECT_EQ(described(procfs::sandboxOfProcess(41, root)), "flatpak org.example.Scope");
    EXPECT_EQ(described(procfs::sandboxOfProcess(42, root)), "none");
    EXPECT_EQ(described(procfs::sandboxOfProcess(0, root)), "none");
}
