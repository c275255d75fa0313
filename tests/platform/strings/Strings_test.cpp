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

// Text columns must hold UTF-8: a file name's stray bytes become U+FFFD, valid text is
// left alone, and a bad sequence never swallows the valid byte after it.
TEST(Strings, ValidUtf8) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string bytes;
        std::string valid;
    } cases[] = {
        {"ascii", "xterm", "xterm"},
        {"valid multibyte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Latin-1 file name", "caf\xE9-tool", "caf" + r + "-tool"},
        {"cut at the end", "ab\xE2\x82", "ab" + r},
        {"cut before ascii", "\xE2\x82z", r + "z"},
        {"stray continuation bytes", "\x80\xBFx", r + r + "x"},
        {"overlong slash", "\xC0\xAF", r + r},
        {"overlong three bytes", "\xE0\x80\xAF", r + r + r},
        {"surrogate", "\xED\xA0\x80", r + r + r},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
        {"four-byte lead cut", "\xF0\x9F\x98!", r + "!"},
        {"NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(strings::validUtf8(c.bytes), c.valid) << c.name;
}
