/*
 * Checks that decodeCategoryList and macInfoName handle resource files replaced by each kind in
 * outsidedata::kOutsideFiles, returning within five seconds with either the valid value or
 * nothing. ScratchResources points the resources variable at a temporary folder for the test's
 * scope and then restores the previous value.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "core/Resources.h"
#include "sampling/MacInfo.h"
#include "statistics/CategoryList.h"
#include "support/OutsideData.h"

using outsidedata::Planted;

namespace {

// The resources folder moved to a scratch folder for the test's scope.
class ScratchResources {
public:
    ScratchResources() {
        // A previous value is saved only if one was set, so the destructor either restores it or
        // unsets the variable.
        if (const char* old = std::getenv("ORVELIN_RESOURCES")) saved_ = old;
        setenv("ORVELIN_RESOURCES", dir_.path().toUtf8().constData(), 1);
    }
    ~ScratchResources() {
        if (saved_) setenv("ORVELIN_RESOURCES", saved_->c_str(), 1);
        else unsetenv("ORVELIN_RESOURCES");
    }
    std::string path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

private:
    // The temporary folder is removed when this object is destroyed.
    QTemporaryDir dir_;
    std::optional<std::string> saved_;
};

}  // namespace

TEST(ResourceReaders, ResourcesPlantedAsFifosDevicesOrHugeFilesAreRefusedWithoutWaiting) {
    ScratchResources resources;
    // These valid files are the link targets for cases whose linkTarget is "valid".
    std::ofstream(resources.path("valid-list.json"), std::ios::binary) << R"({"im": ["chat.desktop"]})";
    std::ofstream(resources.path("valid-models.json"), std::ios::binary) << R"({"M1,1": "Model"})";
    // A spare FIFO, passed to returnsWithin in the cases whose planted kind is not a FIFO.
    ASSERT_EQ(::mkfifo(resources.path("fifo").c_str(), 0600), 0);
    for (const auto& c : outsidedata::kOutsideFiles) {
        SCOPED_TRACE(c.what);
        const std::string list = resources.path("cat_apps.json"), models = resources.path("mac_info.json");
        // "valid" picks the matching valid file for each reader. Any other linkTarget is a name
        // inside the scratch folder.
        const bool valid = std::string(c.linkTarget) == "valid";
        ASSERT_TRUE(outsidedata::plant(c.planted, list, resources.path(valid ? "valid-list.json" : c.linkTarget)));
        ASSERT_TRUE(outsidedata::plant(c.planted, models, resources.path(valid ? "valid-models.json" : c.linkTarget)));
        std::string read;
        ASSERT_TRUE(outsidedata::returnsWithin<std::string>(
            std::chrono::seconds(5),
            [&] {
                // The reader gets the name "cat_apps", not a path, so it finds the list through
                // the resources variable.
                auto decoded = decodeCategoryList("cat_apps", {"im"});
                return decoded ? decoded->at("im").front() : std::string();
            },
            read, c.planted == Planted::fifo ? list : resources.path("fifo")));
        // c.read says whether this case should decode to the valid value or to nothing.
        EXPECT_EQ(read, c.read ? "chat.desktop" : "");
        ASSERT_TRUE(outsidedata::returnsWithin<std::string>(
            std::chrono::seconds(5), [&] { return macInfoName(models, [] { return std::string("M1,1"); }).value_or(""); }, read,
            c.planted == Planted::fifo ? models : resources.path("fifo")));
        EXPECT_EQ(read, c.read ? "Model" : "");
    }
}
