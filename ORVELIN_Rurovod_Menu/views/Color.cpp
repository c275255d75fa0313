/*
 * Parses colour texts: it trims non-alphanumerics from both ends, reads the leading hex digits,
 * and picks the channel layout from the trimmed text's grapheme count.
 */
#include "views/Color.h"

#include <QTextBoundaryFinder>
#include <cstdint>

namespace {

// Letters, marks and digits of any script count as alphanumeric.
bool isAlphanumeric(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

QString trimmedToAlphanumerics(const QString& text) {
    // UCS-4 keeps a surrogate pair as one code point, so a character outside the BMP is tested
    // whole.
    auto codepoints = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = codepoints.size();
    while (begin < end && !isAlphanumeric(codepoints[begin])) ++begin;
    while (end > begin && !isAlphanumeric(codepoints[end - 1])) --end;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codepoints.constData()) + begin, end - begin);
}

int hexDigit(QChar c) {
    ushort u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Optional 0x/0X, then hex digits up to the first other character; 0 when none.
// A value that would overflow 64 bits stays at the maximum.
std::uint64_t scanHex(const QString& text) {
    qsizetype i = 0;
    // The prefix is skipped only when a hex digit follows it, so "0x" alone scans as 0.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X') && hexDigit(text[2]) >= 0) i = 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = hexDigit(text[i]);
        if (digit < 0) break;
        // Above this bound a shift would lose the top bits, so the value saturates and stays at
        // the maximum.
        if (value > (UINT64_MAX >> 4)) value = UINT64_MAX;
        else value = (value << 4) | std::uint64_t(digit);
    }
    return value;
}

// User-perceived characters, not code units.
int graphemeCount(const QString& text) {
    if (text.isEmpty()) return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1) ++count;
    return count;
}

}  // namespace

Color Color::fromHex(const QString& hex) {
    QString trimmed = trimmedToAlphanumerics(hex);
    std::uint64_t number = scanHex(trimmed);
    std::uint64_t a, r, g, b;
    // The count is of the trimmed text, not of the digits read: "0x1234" has six graphemes and
    // gives r 0, g 0x12, b 0x34.
    switch (graphemeCount(trimmed)) {
    case 3:
        a = 255;
        // Multiplying by 17 doubles a digit, e.g. "F80" gives 255, 136, 0.
        r = (number >> 8) * 17;
        g = ((number >> 4) & 0xF) * 17;
        b = (number & 0xF) * 17;
        break;
    case 6:
        a = 255;
        r = number >> 16;
        g = (number >> 8) & 0xFF;
        b = number & 0xFF;
        break;
    case 8:
        a = number >> 24;
        r = (number >> 16) & 0xFF;
        g = (number >> 8) & 0xFF;
        b = number & 0xFF;
        break;
    default:
        a = 1;
        r = 1;
        g = 1;
        b = 0;
        break;
    }
    return {double(r) / 255.0, double(g) / 255.0, double(b) / 255.0, double(a) / 255.0};
}
