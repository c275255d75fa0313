#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/applications/DesktopEntryIndex.h"

namespace {

// A user's and a system's application folder with `count` entries between them, each
// of the size of a packaged entry with a few translations.
struct EntryFolders {
    explicit EntryFolders(int count) {
        for (const char* name : {"user", "system"}) {
            folders.push_back(dir.filePath(name).toStdString());
            std::filesystem::create_directories(folders.back());
        }
        for (int i = 0; i < count; ++i) {
            const std::string id = "org.example.App" + std::to_string(i);
            std::ofstream out(folders[i % 10 == 0 ? 0 : 1] + "/" + id + ".desktop");
            out << "[Desktop Entry]\nType=Application\nName=Application " << i << "\n";
            for (const char* language : {"de", "fr", "es", "it", "ja", "pt_BR", "ru", "zh_CN"})
                out << "Name[" << language << "]=Application " << i << "\nComment[" << language
                    << "]=Does what application " << i << " does\n";
            out << "Exec=/usr/bin/app-" << i << " %U\nIcon=" << id << "\nStartupWMClass=App" << i
                << "\nCategories=Utility;\n\n[Desktop Action new]\nName=New window\nExec=/usr/bin/app-" << i
                << " --new\n";
        }
        // Folders last changed an hour ago, as on a desktop between installs.
        const auto hourAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
        for (const auto& folder : folders) std::filesystem::last_write_time(folder, hourAgo);
        // The switched-to program is found by its executable, after every class is tried.
        lastExecutable = "/usr/bin/app-" + std::to_string(count - 1);
    }
    QTemporaryDir dir;
    std::vector<std::string> folders;
    std::string lastExecutable;
};

// The desktop-entry work of one window switch on the main thread: the index read anew
// at each switch, as the workspaces did, against one index kept and brought up to date.
void desktopEntrySwitch(benchmark::State& state, bool kept) {
    EntryFolders entries(static_cast<int>(state.range(0)));
    DesktopEntryIndex index(entries.folders);
    for (auto _ : state) {
        if (kept) {
            index.refresh(entries.folders);
            benchmark::DoNotOptimize(index.find("window", "Window", entries.lastExecutable));
        } else {
            DesktopEntryIndex fresh(entries.folders);
            benchmark::DoNotOptimize(fresh.find("window", "Window", entries.lastExecutable));
        }
    }
}

}  // namespace

BENCHMARK_CAPTURE(desktopEntrySwitch, rebuilt, false)->Arg(45)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(desktopEntrySwitch, kept, true)->Arg(45)->Arg(3000)->Unit(benchmark::kMillisecond);
