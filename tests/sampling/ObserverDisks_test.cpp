/*
 * Checks the disk sampler, which on each timer tick reads the mounted volumes, makes a disk entry
 * of each usable record, and publishes the first internal one and then the whole list. The
 * fixture's tick sets the source's next answer and fires the timer, and events keeps the order of
 * the two publications. Records without identifier or name, or with an error, are left out, and a
 * tick with nothing usable publishes nothing and keeps the previous list.
 */
#include <gtest/gtest.h>

#include "ManualTimer.h"
#include "sampling/ObserverDisks.h"

using volumes::VolumeRecord;

namespace {

class ScriptedVolumes : public volumes::IVolumeSource {
public:
    // Answers the same until the test replaces it.
    std::optional<std::vector<VolumeRecord>> mountedVolumes() override { return next; }
    std::optional<std::vector<VolumeRecord>> next;
};

// A complete record: url and identifier follow from the name, and the capacities default to 10^9
// total and 5*10^8 available bytes, so tests reset single fields to make one incomplete.
VolumeRecord volume(const std::string& name, bool internal, std::int64_t total = 1000000000,
                    std::int64_t available = 500000000) {
    VolumeRecord r;
    r.url = "file:///" + name + "/";
    r.name = name;
    r.totalCapacity = total;
    r.availableCapacity = available;
    r.isInternal = internal;
    r.identifier = "id-" + name;
    return r;
}

struct Fixture {
    Fixture() : timer(std::make_shared<ManualTimer>()), source(std::make_shared<ScriptedVolumes>()) {
        observer = ObserverDisks::make(timer, source);
        internalSub = observer->didChangeInternalDiskInfo().sink([this](const DiskInfoPtr& d) {
            internal.push_back(d);
            events.push_back("internal");
        });
        listSub = observer->didChangeStorageDisksInfo().sink([this](const std::vector<DiskInfoPtr>& l) {
            lists.push_back(l);
            events.push_back("list");
        });
    }
    ~Fixture() { timer->release(); }
    void tick(std::optional<std::vector<VolumeRecord>> volumes) {
        source->next = std::move(volumes);
        timer->fire();
    }
    std::shared_ptr<ManualTimer> timer;
    std::shared_ptr<ScriptedVolumes> source;
    std::shared_ptr<ObserverDisks> observer;
    std::vector<DiskInfoPtr> internal;
    std::vector<std::vector<DiskInfoPtr>> lists;
    std::vector<std::string> events;
    combine::AnyCancellable internalSub, listSub;
};

}  // namespace

TEST(ObserverDisks, InternalVolumeFirstThenTheList) {
    Fixture f;
    // The sampler starts its timer on creation with these arguments.
    EXPECT_EQ(f.timer->repeating, 5);
    EXPECT_EQ(f.timer->deadline, 0);
    f.tick(std::vector{volume("root", true, 500107862016, 100000000000), volume("usb", false),
                       volume("second", true)});
    EXPECT_EQ(f.events, (std::vector<std::string>{"internal", "list"}));
    ASSERT_EQ(f.internal.size(), 1u);
    EXPECT_EQ(f.internal[0]->name(), "root");
    // Sizes are in units of 10^9 bytes: 500107862016 bytes read 500.107862016, and used is total
    // minus available, 500.107862016 - 100.
    EXPECT_DOUBLE_EQ(f.internal[0]->total(), 500.107862016);
    EXPECT_DOUBLE_EQ(f.internal[0]->avaliable(), 100.0);
    EXPECT_DOUBLE_EQ(f.internal[0]->used(), 400.107862016);
    ASSERT_EQ(f.lists[0].size(), 3u);
    EXPECT_EQ(f.observer->storageDisksInfo().size(), 3u);

    // Unplugging the drive: the next list is without it; the same volume keeps its id.
    auto id = f.internal[0]->identifier();
    f.tick(std::vector{volume("root", true)});
    ASSERT_EQ(f.lists.size(), 2u);
    ASSERT_EQ(f.lists[1].size(), 1u);
    // The root entry keeps the identifier it had in the first list, and another entry of that list
    // has a different one.
    EXPECT_EQ(f.lists[1][0]->identifier(), id);
    EXPECT_NE(f.lists[0][1]->identifier(), id);
}

TEST(ObserverDisks, OnlyExternalVolumes) {
    Fixture f;
    f.tick(std::vector{volume("usb", false)});
    // With no internal volume, only the list is published.
    EXPECT_EQ(f.events, (std::vector<std::string>{"list"}));
}

TEST(ObserverDisks, IncompleteAndFailedVolumesAreLeftOut) {
    Fixture f;
    auto noId = volume("share", false);
    noId.identifier.reset();
    auto noName = volume("x", false);
    noName.name.reset();
    auto stale = volume("nas", false);
    stale.totalCapacity.reset();
    stale.availableCapacity.reset();
    stale.error = "Connection timed out";
    // The failed volume is reported on standard output with its url and error; the incomplete ones
    // are left out silently.
    testing::internal::CaptureStdout();
    f.tick(std::vector{noId, stale, noName, volume("root", true)});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "error fetch info for file:///nas/: Connection timed out\n");
    ASSERT_EQ(f.lists.size(), 1u);
    ASSERT_EQ(f.lists[0].size(), 1u);
    EXPECT_EQ(f.lists[0][0]->name(), "root");
}

TEST(ObserverDisks, NoUsableVolumeKeepsThePreviousList) {
    Fixture f;
    f.tick(std::vector{volume("root", true)});
    auto noId = volume("share", false);
    noId.identifier.reset();
    f.tick(std::vector{noId});
    f.tick(std::nullopt);
    f.tick(std::vector<VolumeRecord>{});
    // An unusable record alone, a failed read and an empty list each publish nothing.
    EXPECT_EQ(f.lists.size(), 1u);
    ASSERT_EQ(f.observer->storageDisksInfo().size(), 1u);
    EXPECT_EQ(f.observer->storageDisksInfo()[0]->name(), "root");
}
