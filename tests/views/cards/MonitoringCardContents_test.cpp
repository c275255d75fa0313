/*
 * Checks what two monitoring cards show when driven by fake view models. The network card lays out
 * its upload and download speeds and updates each one separately. The connected-devices card shows
 * a notice for an empty list, or one row per disk in the list's order. Each test shows a card at a
 * fixed 250-pixel width and waits for it to be exposed. It then sets the fake's values and polls
 * with waitUntil until the view reflects them.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

#include "FakeCardViewModels.h"
#include "core/Localized.h"
#include "core/VMFactory.h"
#include "support/TestSupport.h"
#include "views/cards/MonitoringConnectedDevicesView.h"
#include "views/cards/MonitoringNetworkView.h"

using testsupport::waitUntil;

namespace {

TEST(MonitoringNetworkView, UploadRowSpansTheCardAboveTheDownloadRowAtTheLeadingEdge) {
    auto viewModel = std::make_shared<FakeNetworkViewModel>();
    viewModel->upload.set("1.2 MB/sec");
    viewModel->download.set("34 KB/sec");
    MonitoringNetworkView card(viewModel, std::make_shared<VMFactory>());
    card.setFixedWidth(250);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    // The view may pick up the model's text only after the window is exposed, so the upload is
    // polled. The download, set at the same time, is then checked directly.
    ASSERT_TRUE(waitUntil([&] { return card.uploadText()->text() == "1.2 MB/sec"; }));
    EXPECT_EQ(card.downloadText()->text(), "34 KB/sec");

    QRect up = card.uploadText()->geometry();
    QRect down = card.downloadText()->geometry();
    EXPECT_LT(up.bottom(), down.top()) << "upload first";
    // QRect::bottom() is top + height - 1, so down.top() - up.bottom() - 1 counts the empty pixel
    // rows between the two texts. Expecting 4 means a 4-pixel gap.
    EXPECT_EQ(down.top() - up.bottom() - 1, 4) << "rows 4 apart";
    EXPECT_EQ(up.left(), down.left()) << "both after their arrows at the leading edge";
    // 22 = 8 of padding + a 10-wide arrow + 4 of spacing.
    EXPECT_EQ(up.left(), 8 + 10 + 4) << "padding, arrow, spacing";

    // Each speed changes on its own.
    viewModel->download.set("35 KB/sec");
    ASSERT_TRUE(waitUntil([&] { return card.downloadText()->text() == "35 KB/sec"; }));
    // Only the changed text fades: right after the change the download's progress is below 1,
    // while the untouched upload stays at exactly 1.0.
    EXPECT_EQ(card.uploadText()->progress(), 1.0);
    EXPECT_LT(card.downloadText()->progress(), 1.0);
}

TEST(MonitoringConnectedDevicesView, ShowsTheNoticeOrOneRowPerDiskInTheListsOrder) {
    auto viewModel = std::make_shared<FakeConnectedDevicesViewModel>();
    MonitoringConnectedDevicesView card(viewModel, std::make_shared<VMFactory>());
    card.setFixedWidth(250);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    QString notice = QString::fromStdString(Localized::noConnectedDevices());
    EXPECT_EQ(card.rowTexts(), std::vector<QStringList>({{notice}}));
    // Kept so the test can later show that three rows make the card taller than the notice alone.
    int emptyHeight = card.height();

    using Item = ConnectedDevicePreviewItem;
    viewModel->devices.set({Item(QUuid::createUuid(), "Backup", "1.20 TB"), Item(QUuid::createUuid(), "", "12 GB"),
                            Item(QUuid::createUuid(), "Camera", "3 GB")});
    ASSERT_TRUE(waitUntil([&] { return card.rowTexts().size() == 3; }));
    // The device with an empty name keeps its row, with an empty first column.
    EXPECT_EQ(card.rowTexts(), std::vector<QStringList>({{"Backup", "1.20 TB"}, {"", "12 GB"}, {"Camera", "3 GB"}}));
    ASSERT_TRUE(waitUntil([&] { return card.height() > emptyHeight; })) << "the card grows with the rows";

    // A shorter list replaces the rows rather than adding to them.
    viewModel->devices.set({Item(QUuid::createUuid(), "Camera", "2 GB")});
    ASSERT_TRUE(waitUntil([&] { return card.rowTexts().size() == 1; }));
    EXPECT_EQ(card.rowTexts(), std::vector<QStringList>({{"Camera", "2 GB"}}));

    // An empty list brings the notice back as the only row.
    viewModel->devices.set({});
    ASSERT_TRUE(waitUntil([&] { return card.rowTexts() == std::vector<QStringList>({{notice}}); }));
}

}  // namespace
