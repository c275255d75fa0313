#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/RenderSupport.h"
#include "views/Color.h"
#include "views/Symbols.h"
#include "views/common/LegendDot.h"

using namespace rendersupport;

namespace {

// Points the resources at an empty folder for the scope, so that anything still read
// from disk comes back empty.
class ResourcesGone {
public:
    ResourcesGone() {
        if (const char* old = std::getenv("ORVELIN_RESOURCES")) old_ = old;
        setenv("ORVELIN_RESOURCES", empty_.path().toLocal8Bit().constData(), 1);
    }
    ~ResourcesGone() {
        if (old_) setenv("ORVELIN_RESOURCES", old_->c_str(), 1);
        else unsetenv("ORVELIN_RESOURCES");
    }

private:
    QTemporaryDir empty_;
    std::optional<std::string> old_;
};

// Legend dots repaint with every frame of the chart animations next to them; a repaint
// must not read and parse the symbol's file again.
TEST(LegendDot, RepaintsFromWhatWasRenderedWithoutReadingTheSymbolAgain) {
    const QColor colour = Palette::qcolor("A778F8");
    LegendDot dot(colour);
    QImage first = render(dot);
    ASSERT_GT(countNear(first, first.rect(), colour, 20), 40) << "the dot is drawn at all";

    ResourcesGone gone;
    ASSERT_EQ(countOpaque(Symbols::symbol(Symbols::circle, QSize(12, 12), Palette::qcolor("123456")).toImage(),
                          QRect(0, 0, 12, 12)),
              0)
        << "a symbol never drawn before is read from the (now empty) resources";
    QImage again = render(dot);
    EXPECT_EQ(countNear(again, again.rect(), colour, 20), countNear(first, first.rect(), colour, 20));
}

}  // namespace
