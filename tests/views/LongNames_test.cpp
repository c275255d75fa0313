/*
 * Checks, for four views of the popover, that a long disk or device name is cut with a trailing
 * ellipsis while the value beside it keeps its full width, and that a short name is shown whole.
 * Each entry of kPlaces builds its view from a fake view model or an item and fixes its width.
 * laidOut then shows the view, waits for it to be exposed, and finds the name and value TextViews
 * by their text, so both tests run the same checks over every place.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>
#include <functional>
#include <memory>

#include "cards/FakeCardViewModels.h"
#include "core/VMFactory.h"
#include "viewmodels/ConnectedDiskItem.h"
#include "views/cards/MonitoringConnectedDevicesView.h"
#include "views/cards/MonitoringInternalDiskView.h"
#include "views/common/TextView.h"
#include "views/details/ConnectedDiskItemView.h"
#include "views/details/DetailsFrameView.h"

namespace {

// A name and the value beside it in one of the popover's views, laid out at the width the
// popover gives that view.
struct Row {
    // Owns the widget; name and value point into it and stay valid only while it lives.
    std::unique_ptr<QWidget> view;
    // Null when no TextView carries the name, which the tests assert against.
    TextView* name = nullptr;
    TextView* value = nullptr;  // none for a details title
};

// Returns the first descendant TextView whose full text matches, or nullptr. It compares text()
// and not shownText(), so a view whose name is shown cut is still found.
TextView* textView(QWidget& root, const QString& text) {
    for (auto* view : root.findChildren<TextView*>())
        if (view->text() == text) return view;
    return nullptr;
}

Row laidOut(std::unique_ptr<QWidget> view, const QString& name, const QString& value) {
    Row row;
    row.view = std::move(view);
    // Showing the view and waiting for exposure lets the layout run, so the geometries read later
    // are final.
    row.view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(row.view.get()));
    row.name = textView(*row.view, name);
    // An empty value means the view has no value to look up, as with a details title.
    row.value = value.isEmpty() ? nullptr : textView(*row.view, value);
    return row;
}

Row internalDiskCard(const QString& name) {
    auto model = std::make_shared<FakeInternalDiskViewModel>();
    model->name.set(name.toStdString());
    model->freeSpace.set("72.83 GB");
    auto card = std::make_unique<MonitoringInternalDiskView>(model, std::make_shared<VMFactory>());
    card->setFixedWidth(250);  // the popover's width less the list's margins
    return laidOut(std::move(card), name, "72.83 GB");
}

Row connectedDevicesCardRow(const QString& name) {
    auto model = std::make_shared<FakeConnectedDevicesViewModel>();
    model->devices.set({ConnectedDevicePreviewItem(QUuid::createUuid(), name.toStdString(), "1.20 TB")});
    auto card = std::make_unique<MonitoringConnectedDevicesView>(model, std::make_shared<VMFactory>());
    card->setFixedWidth(250);
    return laidOut(std::move(card), name, "1.20 TB");
}

Row connectedDiskDetailsRow(const QString& name) {
    auto row = std::make_unique<ConnectedDiskItemView>(
        ConnectedDiskItem(QUuid::createUuid(), name.toStdString(), "245.12 GB", "16 GB", "48 GB", 25));
    row->setFixedWidth(280);  // the details panel's width less its padding
    return laidOut(std::move(row), name, "245.12 GB");
}

// Unlike the other places, the width goes to the constructor rather than to setFixedWidth.
Row detailsTitle(const QString& name) { return laidOut(std::make_unique<DetailsFrameView>(340, name), name, {}); }

struct Place {
    const char* what;
    std::function<Row(const QString&)> make;
};

// Both tests iterate this table, so a new place is covered by adding one entry.
const Place kPlaces[] = {
    {"internal-disk card", internalDiskCard},
    {"connected-devices card row", connectedDevicesCardRow},
    {"connected-disk row of the details", connectedDiskDetailsRow},
    {"details title", detailsTitle},
};

const QString kLongName = QStringLiteral("Debian GNU/Linux Bookworm Workstation Edition Family Photo Archive");

TEST(LongNames, TheValueKeepsItsFullWidthAndTheNameEndsInAnEllipsis) {
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(place.what);
        Row row = place.make(kLongName);
        ASSERT_NE(row.name, nullptr);
        // The name's rectangle in the coordinates of its view, comparable with rect().
        const QRect name(row.name->mapTo(row.view.get(), QPoint()), row.name->size());
        EXPECT_TRUE(row.view->rect().contains(name)) << "the name stays inside its view";
        EXPECT_TRUE(row.name->shownText().endsWith(QStringLiteral("…")));
        // chopped(1) drops the ellipsis. What remains must be the start of the full name, so
        // cutting only removes characters from the end.
        EXPECT_TRUE(kLongName.startsWith(row.name->shownText().chopped(1)));
        if (!row.value) continue;
        const QRect value(row.value->mapTo(row.view.get(), QPoint()), row.value->size());
        // A width at least the size hint means the value's text was not squeezed.
        EXPECT_GE(value.width(), row.value->sizeHint().width()) << "the value is never cut";
        EXPECT_TRUE(row.view->rect().contains(value));
        // right() is the last pixel column, so a strict comparison also forbids touching.
        EXPECT_LT(name.right(), value.left()) << "the name ends before the value";
        EXPECT_EQ(row.value->shownText(), row.value->text());
    }
}

TEST(LongNames, AShortNameIsShownWhole) {
    for (const auto& place : kPlaces) {
        SCOPED_TRACE(place.what);
        Row row = place.make(QStringLiteral("Backup"));
        ASSERT_NE(row.name, nullptr);
        EXPECT_EQ(row.name->shownText(), QStringLiteral("Backup"));
        // At least its size hint, so the short name had all the room it asks for.
        EXPECT_GE(row.name->width(), row.name->sizeHint().width());
    }
}

}  // namespace
