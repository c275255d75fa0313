#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sched.h>
#include <set>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include "platform/files/ParallelFileSearch.h"
#include "platform/files/RootFileSystem.h"
#include "support/FileTree.h"

using files::FileSearchResult;
using testsupport::makeFile;

namespace {

files::FileSearchQuery queryFor(const std::string& root) {
    return {root, 102400, std::chrono::system_clock::now() - std::chrono::hours(24 * 30)};
}

std::map<std::string, std::int64_t> byRelativePath(const FileSearchResult& result, const std::string& root) {
    std::map<std::string, std::int64_t> files;
    for (const auto& f : result.files) files[f.path.substr(root.size() + 1)] = f.size;
    return files;
}

// A child's answer when this machine cannot give it the mounts it needs.
constexpr int kCannotHere = 77;

// Runs body in a child process with a mount namespace of its own (inside an unprivileged
// user namespace when not root), so its mounts end with it. The child's exit code.
int inPrivateMountNamespace(const std::function<int()>& body) {
    pid_t child = ::fork();
    if (child == 0) {
        uid_t uid = ::geteuid();
        gid_t gid = ::getegid();
        if (uid != 0) {
            if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(kCannotHere);
            std::ofstream("/proc/self/setgroups") << "deny";
            std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
            std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
        } else if (::unshare(CLONE_NEWNS) != 0) {
            ::_exit(kCannotHere);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) ::_exit(kCannotHere);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For the child: 0 when the search found exactly these paths below base, else 1 and what it found.
int foundExactly(const FileSearchResult& result, const std::string& base, const std::set<std::string>& expected) {
    std::set<std::string> found;
    for (const auto& f : result.files) found.insert(f.path.substr(base.size() + 1));
    if (found == expected) return 0;
    for (const auto& f : found) std::fprintf(stderr, "found %s\n", f.c_str());
    return 1;
}

}  // namespace

TEST(ParallelFileSearch, FindsLargeOldRegularFilesOnly) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    makeFile(root + "/big_old.bin", 200000, 60);
    makeFile(root + "/big_new.bin", 200000, 10);
    makeFile(root + "/exactly_100k.txt", 102400, 60);
    makeFile(root + "/just_over.txt", 102401, 31);
    makeFile(root + "/small.txt", 10, 90);
    makeFile(root + "/a/b/c/d/e/video.MP4", 5000000, 400);
    for (int i = 0; i < 50; ++i) makeFile(root + "/many/" + std::to_string(i % 7) + "/f" + std::to_string(i), 150000 + i, 45);
    ::symlink((root + "/big_old.bin").c_str(), (root + "/link_to_big").c_str());
    ::symlink(root.c_str(), (root + "/a/loop").c_str());

    for (unsigned threads : {1u, 4u}) {
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(threads).search(queryFor(root), stop);
        ASSERT_EQ(result.status, FileSearchResult::Status::finished);
        auto found = byRelativePath(result, root);
        EXPECT_EQ(found.size(), 53u) << threads;
        EXPECT_EQ(found["big_old.bin"], 200000);
        EXPECT_EQ(found["just_over.txt"], 102401);
        EXPECT_EQ(found["a/b/c/d/e/video.MP4"], 5000000);
        EXPECT_EQ(found["many/6/f48"], 150048);
        for (const char* absent : {"big_new.bin", "exactly_100k.txt", "small.txt", "link_to_big"})
            EXPECT_EQ(found.count(absent), 0u) << absent;
    }
}

TEST(ParallelFileSearch, UnreadableFoldersArePassedOver) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    ::chmod(root.c_str(), 0755);
    makeFile(root + "/open/a.bin", 200000, 60);
    makeFile(root + "/closed/b.bin", 200000, 60);
    ::chmod((root + "/closed").c_str(), 0);
    // Root reads every folder: search as an ordinary user in a child process.
    auto searchAsUser = [&]() -> int {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(2).search(queryFor(root), stop);
        bool ok = result.status == FileSearchResult::Status::finished && result.files.size() == 1 &&
                  result.files[0].path == root + "/open/a.bin";
        return ok ? 0 : 1;
    };
    int status = 0;
    if (::geteuid() == 0) {
        pid_t child = ::fork();
        if (child == 0) ::_exit(searchAsUser());
        ::waitpid(child, &status, 0);
        status = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    } else {
        status = searchAsUser();
    }
    ::chmod((root + "/closed").c_str(), 0755);
    EXPECT_EQ(status, 0);
}

TEST(ParallelFileSearch, StoppedAndFailedSearches) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    makeFile(root + "/x/big.bin", 200000, 60);
    std::atomic<bool> stop{true};
    auto stopped = files::ParallelFileSearch(3).search(queryFor(root), stop);
    EXPECT_EQ(stopped.status, FileSearchResult::Status::stopped);
    EXPECT_TRUE(stopped.files.empty());

    stop = false;
    auto failed = files::ParallelFileSearch(3).search(queryFor(root + "/absent"), stop);
    EXPECT_EQ(failed.status, FileSearchResult::Status::failed);
    auto notAFolder = files::ParallelFileSearch(3).search(queryFor(root + "/x/big.bin"), stop);
    EXPECT_EQ(notAFolder.status, FileSearchResult::Status::failed);
}

// Which mounts below the search's start are walked, on the layouts users have: the
// mount table of each and the mount the search starts on.
TEST(RootFileSystem, MountsOfTheStartsFileSystemPerLayout) {
    const std::string btrfs =
        "28 1 0:31 /root / rw - btrfs /dev/nvme0n1p2 rw,subvolid=256,subvol=/root\n"
        "44 28 0:31 /home /home rw - btrfs /dev/nvme0n1p2 rw,subvolid=257,subvol=/home\n"
        "45 28 0:45 / /mnt/data rw - btrfs /dev/sdb1 rw,subvolid=5,subvol=/\n"
        "46 28 0:31 /snapshots /.snapshots rw - btrfs /dev/nvme0n1p2 rw,subvolid=260,subvol=/snapshots\n";
    const std::string ext4 =
        "28 1 259:2 / / rw - ext4 /dev/nvme0n1p2 rw\n"
        "49 28 0:51 / /tmp rw - tmpfs tmpfs rw\n"
        "50 28 0:52 / /run/user/1000 rw - tmpfs tmpfs rw\n"
        "47 28 0:50 / /mnt/nas rw - nfs4 nas.local:/export rw\n"
        "48 28 8:33 / /media/ann/CARD rw - vfat /dev/sdc1 rw\n"
        "51 28 8:33 /DCIM /home/ann/Pictures/Card rw - vfat /dev/sdc1 rw\n"
        "52 28 259:2 /srv/data /home/ann/data rw - ext4 /dev/nvme0n1p2 rw\n"
        "53 49 0:51 /cache /home/ann/.cache rw - tmpfs tmpfs rw\n";
    struct Case {
        const char* layout;
        const std::string& mountinfo;
        unsigned start, mount;
        bool walked;
    } cases[] = {
        {"btrfs subvolume home", btrfs, 28, 44, true},
        {"btrfs snapshots subvolume", btrfs, 28, 46, true},
        {"btrfs nested subvolume, not mounted apart", btrfs, 28, 28, true},
        {"btrfs of another disk", btrfs, 28, 45, false},
        {"search started in the home subvolume", btrfs, 44, 28, true},
        {"tmpfs /tmp on ext4", ext4, 28, 49, false},
        {"second tmpfs", ext4, 49, 50, false},
        {"network share", ext4, 28, 47, false},
        {"bind mount of another device", ext4, 28, 51, false},
        {"bind mount of the root file system", ext4, 28, 52, true},
        {"bind mount of a tmpfs folder", ext4, 28, 53, false},
        {"mount gone since the table was read", ext4, 28, 99, false},
        {"start not in the table", ext4, 99, 28, false},
    };
    for (const auto& c : cases) {
        files::RootFileSystem fileSystem(volumes::parseMountInfo(c.mountinfo), c.start);
        EXPECT_EQ(fileSystem.holdsMount(c.mount), c.walked) << c.layout;
    }
}

// The walk itself across real mounts, in a private mount namespace (root, or an
// unprivileged user namespace): tmpfs and bind mounts below the tree. btrfs subvolumes
// need a loop device; scripts/layouts-check.sh walks one.
TEST(ParallelFileSearch, StaysOnTheStartsFileSystemAcrossMounts) {
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    makeFile(root + "/tree/own.bin", 200000, 60);
    makeFile(root + "/tree/inner/deep.bin", 300000, 60);
    std::filesystem::create_directories(root + "/tree/scratch");
    std::filesystem::create_directories(root + "/tree/bound");
    std::filesystem::create_directories(root + "/tree/foreign");
    std::filesystem::create_directories(root + "/outside");
    makeFile(root + "/outside/also_ours.bin", 400000, 60);

    int outcome = inPrivateMountNamespace([&] {
        if (::mount("none", (root + "/tree/scratch").c_str(), "tmpfs", 0, "size=8m") != 0) return kCannotHere;
        makeFile(root + "/tree/scratch/in_tmpfs.bin", 200000, 60);
        std::filesystem::create_directories(root + "/tree/scratch/shared");
        makeFile(root + "/tree/scratch/shared/bound_tmpfs.bin", 200000, 60);
        // A folder of the same file system bound below the tree is walked (as find -xdev
        // does); a folder of the tmpfs bound there is not.
        if (::mount((root + "/outside").c_str(), (root + "/tree/bound").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount((root + "/tree/scratch/shared").c_str(), (root + "/tree/foreign").c_str(), nullptr, MS_BIND,
                    nullptr) != 0)
            return kCannotHere;
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(3).search(queryFor(root + "/tree"), stop);
        return foundExactly(result, root + "/tree", {"own.bin", "inner/deep.bin", "bound/also_ours.bin"});
    });
    if (outcome == kCannotHere) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(outcome, 0);
}

// A folder shown again by a bind mount of the same file system below the start, or the
// file system's whole tree bound there, is read once; a sparse file counts the space it
// takes, never its apparent size. So the files found never add up to more than the file
// system's used space. On a tmpfs of its own, whose used space is known.
TEST(ParallelFileSearch, EachFileOnceAndNeverMoreThanItTakesOnDisk) {
    QTemporaryDir dir;
    std::string disk = dir.path().toStdString() + "/disk";
    std::filesystem::create_directories(disk);
    int outcome = inPrivateMountNamespace([&] {
        if (::mount("none", disk.c_str(), "tmpfs", 0, "size=64m") != 0) return kCannotHere;
        makeFile(disk + "/own.bin", 2000000, 60);
        makeFile(disk + "/data/x.bin", 3000000, 60);
        makeFile(disk + "/hole.img", 500LL * 1000 * 1000, 60, testsupport::Blocks::sparse);
        // 1 GiB long, its first MiB written.
        makeFile(disk + "/sparse.img", 1LL << 30, 60, testsupport::Blocks::sparse);
        {
            int fd = ::open((disk + "/sparse.img").c_str(), O_WRONLY | O_CLOEXEC);
            std::string mib(1 << 20, 'd');
            if (fd < 0 || ::pwrite(fd, mib.data(), mib.size(), 0) != static_cast<ssize_t>(mib.size())) return 2;
            auto old = std::chrono::duration_cast<std::chrono::seconds>(
                           (std::chrono::system_clock::now() - std::chrono::hours(24 * 60)).time_since_epoch())
                           .count();
            struct timespec times[2] = {{old, 0}, {old, 0}};
            ::futimens(fd, times);
            ::close(fd);
        }
        std::filesystem::create_directories(disk + "/again");
        std::filesystem::create_directories(disk + "/whole");
        if (::mount((disk + "/data").c_str(), (disk + "/again").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(disk.c_str(), (disk + "/whole").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return kCannotHere;
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(3).search(queryFor(disk), stop);
        const std::map<std::string, std::int64_t> expected = {
            {"own.bin", 2000000}, {"data/x.bin", 3000000}, {"hole.img", 0}, {"sparse.img", 1 << 20}};
        const auto found = byRelativePath(result, disk);
        std::int64_t sum = 0;
        for (const auto& f : result.files) sum += f.size;
        struct statvfs fs {};
        if (::statvfs(disk.c_str(), &fs) != 0) return 2;
        const auto used = static_cast<std::int64_t>((fs.f_blocks - fs.f_bfree) * fs.f_frsize);
        if (found == expected && result.files.size() == expected.size() && sum <= used) return 0;
        for (const auto& f : result.files) std::fprintf(stderr, "found %s %lld\n", f.path.c_str(), (long long)f.size);
        std::fprintf(stderr, "sum %lld, used %lld\n", (long long)sum, (long long)used);
        return 1;
    });
    if (outcome == kCannotHere) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(outcome, 0);
}

// The Fedora layout for real (as root, with loop devices and btrfs-progs): "/" is the
// subvolume root, /home a subvolume mounted apart, a snapshot subvolume nested inside;
// a tmpfs and a second btrfs disk below are other file systems.
TEST(ParallelFileSearch, EntersTheSubvolumesOfItsBtrfsOnly) {
    if (::geteuid() != 0) GTEST_SKIP() << "loop mounts need root";
    if (std::system("command -v mkfs.btrfs >/dev/null && command -v btrfs >/dev/null") != 0)
        GTEST_SKIP() << "btrfs-progs is missing";
    QTemporaryDir dir;
    std::string root = dir.path().toStdString();
    int outcome = inPrivateMountNamespace([&] {
        auto run = [](const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; };
        std::string a = root + "/a.img", b = root + "/b.img", top = root + "/top", t = root + "/t";
        std::filesystem::create_directories(top);
        std::filesystem::create_directories(t);
        if (!run("truncate -s 128M " + a + " " + b) || !run("mkfs.btrfs -q " + a) || !run("mkfs.btrfs -q " + b) ||
            !run("mount -o loop " + a + " " + top))
            return kCannotHere;  // no loop devices or no btrfs in this kernel
        if (!run("btrfs subvolume create " + top + "/root") || !run("btrfs subvolume create " + top + "/home") ||
            !run("btrfs subvolume create " + top + "/root/snapshot") || !run("umount " + top))
            return 2;
        std::filesystem::create_directories(top + "/root/home");
        if (!run("mount -o loop,subvol=root " + a + " " + t)) return 2;
        std::filesystem::create_directories(t + "/home");
        std::filesystem::create_directories(t + "/tmp");
        std::filesystem::create_directories(t + "/disk2");
        if (!run("mount -o loop,subvol=home " + a + " " + t + "/home") || !run("mount -t tmpfs none " + t + "/tmp") ||
            !run("mount -o loop " + b + " " + t + "/disk2"))
            return 2;
        makeFile(t + "/system.bin", 200000, 60);
        makeFile(t + "/home/ann/report.pdf", 300000, 60);
        makeFile(t + "/snapshot/old.bin", 400000, 60);
        makeFile(t + "/tmp/scratch.bin", 200000, 60);
        makeFile(t + "/disk2/backup.tar", 200000, 60);
        std::atomic<bool> stop{false};
        auto result = files::ParallelFileSearch(3).search(queryFor(t), stop);
        run("umount " + t + "/disk2");
        run("umount " + t + "/tmp");
        run("umount " + t + "/home");
        run("umount " + t);
        return foundExactly(result, t, {"system.bin", "home/ann/report.pdf", "snapshot/old.bin"});
    });
    if (outcome == kCannotHere) GTEST_SKIP() << "no loop device or btrfs here";
    EXPECT_EQ(outcome, 0);
}
