#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

// Tests that post to the main queue need a Qt application with its event loop; without
// a display they run on the offscreen platform. Run by hand, outside CTest, they read the
// build's resources as they do under it.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!std::getenv("ORVELIN_RESOURCES")) setenv("ORVELIN_RESOURCES", ORVELIN_BINARY_DIR "/resources", 1);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
