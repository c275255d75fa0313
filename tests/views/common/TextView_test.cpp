#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <memory>

#include "support/RenderSupport.h"
#include "support/TestSupport.h"
#include "views/Color.h"
#include "views/Fonts.h"
#include "views/common/TextView.h"

using namespace rendersupport;

namespace {

// A value that cross-fades to the next (the details' percentages every 2 s) repaints once
// per frame of its fade, and each of those frames changes pixels: the fade's start shows
// the old text as it was, which is no frame to send. Also when the new value is wider or
// narrower, so that the text's box changes with it.
TEST(TextView, EveryRepaintOfAFadeChangesPixels) {
    struct Case {
        const char* name;
        QString from, to;
    };
    for (const Case& c : {Case{"as wide", QStringLiteral("12 %"), QStringLiteral("13 %")},
                          Case{"wider", QStringLiteral("9 %"), QStringLiteral("100 %")},
                          Case{"narrower", QStringLiteral("100 %"), QStringLiteral("9 %")}}) {
        // As a legend's value: after a stretch, at the row's end.
        QWidget window;
        window.resize(120, 30);
        auto* row = new QHBoxLayout(&window);
        row->addStretch(1);
        auto* text = new TextView(c.from, Fonts::font(Fonts::medium, 12), Palette::qcolor(Palette::text));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setAnimatesChanges(true);
        row->addWidget(text);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        testsupport::spinEventLoop(30);

        QImage before = window.grab().toImage();
        auto log = std::make_unique<PaintLog>(&window);
        text->setText(c.to);
        int frames = 0, unchanged = 0;
        auto compare = [&] {
            if (log->painted.isEmpty()) return;
            log.reset();
            const QImage after = window.grab().toImage();
            log = std::make_unique<PaintLog>(&window);
            ++frames;
            if (after == before) ++unchanged;
            before = after;
        };
        while (text->isFading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            compare();
        }
        testsupport::spinEventLoop(30);
        compare();
        EXPECT_GT(frames, 1) << c.name;
        EXPECT_EQ(unchanged, 0) << c.name << ": of " << frames << " repaints";
        EXPECT_EQ(text->progress(), 1.0) << c.name;
    }
}

}  // namespace
