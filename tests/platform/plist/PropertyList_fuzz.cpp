// A bounded fuzz run of the property-list reader and the cached-breakdown decoder, built
// with AddressSanitizer and UBSan: mutated valid files and generated object tables and
// tag soups, a fixed number of each, from a fixed seed so that a failure repeats.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/plist/PropertyList.h"
#include "support/OutsideData.h"
#include "viewmodels/DiskFileSpaceUsageItem.h"

namespace {

using plist::Bytes;

// Each input is tried under all three sets, from loose to tight. The second field is the depth,
// the third the object count and the fourth the string byte limit; the tightest set (depth 3, 64
// objects, 16-byte strings) lets short inputs reach those cut-offs.
constexpr plist::Limits kReaderLimits[] = {
    {1024 * 1024, 8, 4096, 64 * 1024},
    {64 * 1024, 8, 1024, 1024},
    {4096, 3, 64, 16},
};

// If the variable is unset, 20000 inputs are used; text that is not a number makes strtoull return
// 0, which runs no generated inputs.
std::size_t inputsPerKind() {
    const char* text = std::getenv("ORVELIN_FUZZ_INPUTS");
    return text ? std::strtoull(text, nullptr, 10) : 20000;
}

// What every value the reader hands out holds: nesting and texts within the limits.
void expectWithinLimits(const plist::Value& value, const plist::Limits& limits, unsigned depth, const Bytes& input) {
    // Every string handed out, keys included, must fit maxStringBytes and hold no zero byte.
    auto checkText = [&](const std::string& text) {
        ASSERT_LE(text.size(), limits.maxStringBytes);
        ASSERT_EQ(std::memchr(text.data(), 0, text.size()), nullptr) << "NUL handed out";
    };
    if (const auto* text = value.string()) checkText(*text);
    if (const auto* array = value.array()) {
        // depth counts the containers above; with maxDepth 3, containers may sit at depths 0, 1
        // and 2, and a fourth nested one, at depth 3, fails 4 <= 3.
        ASSERT_LE(depth + 1, limits.maxDepth) << input.size();
        for (const auto& element : *array) expectWithinLimits(element, limits, depth + 1, input);
    }
    if (const auto* dictionary = value.dictionary()) {
        ASSERT_LE(depth + 1, limits.maxDepth) << input.size();
        for (const auto& [key, element] : *dictionary) {
            checkText(key);
            expectWithinLimits(element, limits, depth + 1, input);
        }
    }
}

// A value that parses is checked, written as XML and parsed again; inputs that fail to parse are
// skipped. The raw bytes then go to the decoder, where only DecodingError is an allowed failure:
// any other exception leaves the test.
void feed(const Bytes& input) {
    for (const auto& limits : kReaderLimits) {
        auto value = plist::parse(input, limits);
        if (!value) continue;
        expectWithinLimits(*value, limits, 0, input);
        // What was read is written back (the settings file is) and reads again.
        const Bytes xml = plist::toXml(*value);
        // Depth and string limits stay as read, so the XML must keep within them. The first bound
        // is set one above the XML's size, and the object bound is doubled plus 8.
        auto again = plist::parse(xml, {xml.size() + 1, limits.maxDepth, limits.maxObjects * 2 + 8, limits.maxStringBytes});
        ASSERT_TRUE(again.has_value()) << "written XML reads back";
    }
    try {
        // The decoder sees the input whether or not the reader accepted it.
        DiskFileSpaceUsageItem::decode(input);
    } catch (const DiskFileSpaceUsageItem::DecodingError&) {
    }
}

// A missing fixture gives empty bytes, because an iterator over a failed stream already equals the
// end iterator.
Bytes readFixture(const std::string& name) {
    std::ifstream in(std::string(ORVELIN_TEST_SOURCE_DIR) + "/viewmodels/fixtures/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Seven seeds: the encoded breakdown and its XML, three fixture files, and a settings dictionary
// in binary and in XML.
std::vector<Bytes> seeds() {
    std::vector<DiskFileSpaceUsageItem> items;
    for (auto type : InternalDiskUsageTypes::allCases)
        items.emplace_back("0E2B1F6A-9C55-4C7B-8D0E-2A7B3C9D4E11", type, 3.5, "3.50 Гб");
    Bytes breakdown = DiskFileSpaceUsageItem::encode(items);
    // Dereferenced without a check, so the encoded breakdown must parse under the middle limits.
    auto value = plist::parse(breakdown, kReaderLimits[1]);
    std::vector<Bytes> out = {breakdown, plist::toXml(*value), readFixture("diskUsage-plistutil.bplist"),
                              readFixture("diskUsage-python.bplist"), readFixture("diskUsage.xml")};
    // One value of every kind (bool, integer, date, data, array, real, string, Uid), so mutations
    // start from each of them.
    plist::Value settings(plist::Value::Dictionary{
        {"isEnabledAppsStatistics", true},
        {"n", plist::Value::Integer{7}},
        {"when", plist::Value::Date{100, 5}},
        {"diskUsage", breakdown},
        {"list", plist::Value::Array{1.5, "x", plist::Value::Uid{3}}},
    });
    out.push_back(plist::toBinary(settings));
    out.push_back(plist::toXml(settings));
    return out;
}

// Applies 1 to 6 random edits to a copy of the seed: bit flips, chosen bytes, inserts, erases,
// truncation, trailer bytes, duplicated chunks, or a splice with another seed.
Bytes mutate(const Bytes& seed, const std::vector<Bytes>& all, std::mt19937_64& random) {
    Bytes b = seed;
    // Gives 0 to n−1, and 0 for n = 0 so that the modulo never divides by zero.
    auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
    const int rounds = 1 + static_cast<int>(pick(6));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(8)) {
            case 0:
                if (!b.empty()) b[pick(b.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1: {
                static const std::uint8_t interesting[] = {0x00, 0xFF, 0x0F, 0x7F, 0x80, 0x1F, 0xAF, 0xDF, '<', '>', '/'};
                if (!b.empty()) b[pick(b.size())] = interesting[pick(sizeof interesting)];
                break;
            }
            case 2:
                // size + 1 choices, so the byte can also be appended at the end.
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), static_cast<std::uint8_t>(random()));
                break;
            case 3:
                if (!b.empty()) b.erase(b.begin() + static_cast<long>(pick(b.size())));
                break;
            case 4:
                b.resize(pick(b.size() + 1));
                break;
            case 5:
                // The binary trailer: widths, counts, top object and table offset.
                if (b.size() >= 32) b[b.size() - 1 - pick(32)] = static_cast<std::uint8_t>(random());
                break;
            case 6: {
                if (b.empty()) break;
                // length runs from 0 to min(64, bytes left), so the chunk never reaches past the
                // end; e.g. size 10 and from 7 give 0 to 3.
                std::size_t from = pick(b.size()), length = pick(std::min<std::size_t>(64, b.size() - from) + 1);
                Bytes chunk(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(from + length));
                b.insert(b.begin() + static_cast<long>(pick(b.size() + 1)), chunk.begin(), chunk.end());
                break;
            }
            default: {
                const Bytes& other = all[pick(all.size())];
                // E.g. b of 100 bytes and other of 40: cut is 0 to 40, and b keeps its first cut
                // bytes followed by other's bytes from cut on, 40 in all.
                std::size_t cut = pick(std::min(b.size(), other.size()) + 1);
                b.resize(cut);
                b.insert(b.end(), other.begin() + static_cast<long>(std::min(cut, other.size())), other.end());
                break;
            }
        }
    }
    return b;
}

// A random object table: any kind, any reference, loops and dangling ones included.
Bytes randomBinary(std::mt19937_64& random) {
    outsidedata::BinaryPlist p;
    const std::size_t count = 1 + random() % 24;
    // Indexes reach count + 1, so two values point past the table; containers may also refer to
    // themselves or to each other in loops.
    auto ref = [&] { return static_cast<std::size_t>(random() % (count + 2)); };
    for (std::size_t i = 0; i < count; ++i) {
        switch (random() % 7) {
            case 0: p.boolean(random() % 2); break;
            case 1: p.real(static_cast<double>(random() % 1000) / 7); break;
            case 2: p.ascii(std::string(random() % 20, static_cast<char>('a' + random() % 3))); break;
            // Each string repeats a single code unit, zero a third of the time.
            case 3: p.utf16(std::u16string(random() % 5, static_cast<char16_t>(random() % 3 == 0 ? 0 : 0xE9))); break;
            case 4: p.data(Bytes(random() % 9, 1)); break;
            case 5: {
                std::vector<std::size_t> refs(random() % 5);
                for (auto& r : refs) r = ref();
                p.array(refs);
                break;
            }
            default: {
                std::vector<std::pair<std::size_t, std::size_t>> entries(random() % 5);
                for (auto& e : entries) e = {ref(), ref()};
                p.dict(entries);
                break;
            }
        }
    }
    // The top object is drawn the same way and may dangle too.
    return p.finish(ref());
}

Bytes randomXml(std::mt19937_64& random) {
    static const char* const parts[] = {
        "<dict>", "</dict>", "<array>", "</array>", "<key>id</key>", "<key>type</key>", "<key>music</key>",
        "<key>size</key>", "<string>x</string>", "<true/>", "<false/>", "<dict/>", "<array/>", "<integer>-5</integer>",
        "<real>1.5</real>", "<data>AQID</data>", "<date>2020-01-01T00:00:00Z</date>", "<!-- </dict> -->",
        "<![CDATA[</array>]]>", "&#0;", "&amp;", "&#x41;", "<string>", "</string>", "<key>", "</key>", "<", ">",
        "<dict a='/>'>", "<?pi?>", "<!DOCTYPE plist [<!ENTITY a 'b'>]>", "\xC3\xA9", "\xFF",
    };
    // The XML header and plist opening tag, then 0 to 39 fragments in random order.
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) text += parts[random() % std::size(parts)];
    // The closing tag is added three times in four.
    if (random() % 4) text += "</plist>";
    return Bytes(text.begin(), text.end());
}

}  // namespace

TEST(PropertyListFuzz, MutatedFilesNeverCrashTheReaderOrTheDecoder) {
    std::mt19937_64 random(20261216);
    const auto all = seeds();
    // The unmutated seeds run first, so the valid files must pass before any mutation does.
    for (const auto& seed : all) feed(seed);
    const std::size_t inputs = inputsPerKind();
    // Seeds are used in turn; the loop stops at the first fatal failure, since an ASSERT inside a
    // helper only returns from that helper.
    for (std::size_t i = 0; i < inputs && !HasFatalFailure(); ++i) feed(mutate(all[i % all.size()], all, random));
}

TEST(PropertyListFuzz, GeneratedObjectTablesAndTagSoupsNeverCrashTheReader) {
    std::mt19937_64 random(7);
    const std::size_t inputs = inputsPerKind();
    for (std::size_t i = 0; i < inputs && !HasFatalFailure(); ++i) {
        feed(randomBinary(random));
        feed(randomXml(random));
    }
}
