#include <gtest/gtest.h>

#include <QHBoxLayout>
#include <QTest>
#include <functional>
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

// Each text is measured once and the size given from that: the size follows every new
// text, the longer of the two while they cross-fade, and a new face (underline, letter
// spacing) measures both again.
TEST(TextView, SizeFollowsTheTextsAndTheirFace) {
    struct Case {
        const char* name;
        std::function<void(TextView&)> change;
        QString widest;  // the text whose width the view takes
        bool underline;
        double spacing;
    };
    const Case cases[] = {
        {"a wider value", [](TextView& v) { v.setText(QStringLiteral("100 %")); }, QStringLiteral("100 %"), false, 0},
        {"a narrower value, while fading", [](TextView& v) { v.setText(QStringLiteral("9 %")); }, QStringLiteral("12 %"), false, 0},
        {"underlined", [](TextView& v) { v.setUnderline(true); }, QStringLiteral("12 %"), true, 0},
        {"letter-spaced", [](TextView& v) { v.setLetterSpacing(3); }, QStringLiteral("12 %"), false, 3},
        {"letter-spaced, then a new value", [](TextView& v) {
             v.setLetterSpacing(2);
             v.setText(QStringLiteral("13.5 %"));
         }, QStringLiteral("13.5 %"), false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFont font = Fonts::font(Fonts::medium, 12);
        TextView view(QStringLiteral("12 %"), font, Palette::qcolor(Palette::text));
        view.setAnimatesChanges(true);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        c.change(view);
        font.setUnderline(c.underline);
        if (c.spacing > 0) font.setLetterSpacing(QFont::AbsoluteSpacing, c.spacing);
        const QFontMetrics metrics(font);
        EXPECT_EQ(view.sizeHint(), QSize(metrics.horizontalAdvance(c.widest) + 1, metrics.height()));
        testsupport::spinEventLoop(TextView::kFadeMilliseconds + 100);
        EXPECT_EQ(view.sizeHint(), QSize(metrics.horizontalAdvance(view.text()) + 1, metrics.height())) << "after the fade";
    }
}

}  // namespace
