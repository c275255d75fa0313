#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

// Tests that post to the main queue need a Qt application with its event loop; without
// a display they run on the offscreen platform. Run by hand, outside CTest, they read the
// build's resources as they do under it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("ORVELIN_RESOURCES")) setenv("ORVELIN_RESOURCES", ORVELIN_BINARY_DIR "/resources", 1);
    // Without a runtime folder Qt makes /tmp/runtime-<user> and leaves it behind: a private
    // one goes with the run (death tests' children inherit it).
    std::string runtime;
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvelin-tests-runtime-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            runtime = pattern;
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        }
    }
    int result;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!runtime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
    }
    return result;
}
