#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

#include "platform/strings/Strings.h"

TEST(Strings, LastPathComponent) {
    struct Case {
        std::string_view path;
        std::string_view name;
    } cases[] = {
        {"/usr/bin/firefox-esr", "firefox-esr"},
        {"firefox-esr", "firefox-esr"},
        {"/usr/share/applications/", ""},
        {"/", ""},
        {"", ""},
        {"/media/usb//stick", "stick"},
        {"/home/me/.local/share/applications/org.kde.dolphin.desktop", "org.kde.dolphin.desktop"},
        {"/opt/my app/run me", "run me"},
        {"/usr/bin/caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strings::lastPathComponent(c.path), c.name) << c.path;
        // The application and window layers took Qt's file name before: the same answers.
        auto qt = QFileInfo(QString::fromUtf8(c.path.data(), static_cast<qsizetype>(c.path.size()))).fileName();
        EXPECT_EQ(qt.toStdString(), c.name) << c.path;
    }
    // A name that is not UTF-8 stays as its bytes, so it still equals what /proc reports.
    EXPECT_EQ(strings::lastPathComponent("/usr/bin/caf\xe9"), "caf\xe9");
}

TEST(Strings, Trimmed) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
    } cases[] = {
        {"https://example.org/\n", "https://example.org/"},
        {"\r\n  https://example.org/ \t\r\n", "https://example.org/"},
        {"model name\t", "model name"},
        {" Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz\r", "Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz"},
        {"inner  blanks\tstay", "inner  blanks\tstay"},
        {" \t\r\n", ""},
        {"", ""},
        {"x", "x"},
        // Only the four blanks: other control bytes are part of the text.
        {"\v\fpage\f", "\v\fpage\f"},
    };
    for (const auto& c : cases) EXPECT_EQ(strings::trimmed(c.text), c.trimmed) << c.text;
}
