/*
 * Checks that a list of disk usage slices survives encoding to a binary property list and back,
 * that decoding also reads lists written by other plist writers, and that any malformed or hostile
 * input ends in DecodingError quickly instead of giving a partial list. Helpers build lists
 * through libplist or a hand-built binary plist and change one element, so each case shows that
 * decode rejects the whole list. The last tests check that ids are fresh upper-case UUIDs that
 * take part in equality, and check the per-type colours, titles and name lookup.
 */
#include "viewmodels/DiskFileSpaceUsageItem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>

#include "core/Localized.h"
#include "platform/files/RegularFile.h"
#include "platform/plist/PropertyList.h"
#include "support/LibplistNode.h"
#include "support/OutsideData.h"

namespace {

using Items = std::vector<DiskFileSpaceUsageItem>;

// Fixture paths come from the source directory fixed at compile time, so the tests read the
// checked-in files wherever the build runs.
std::string fixture(const std::string& name) { return std::string(ORVELIN_TEST_SOURCE_DIR) + "/viewmodels/fixtures/" + name; }

// Builds one item per case of allCases, in that order, with size n * 1.5 and text from
// std::to_string, so the first item is 1.5 with "1.000000 Гб" and the text is not ASCII.
Items nineItems() {
    Items items;
    double size = 1;
    for (auto type : InternalDiskUsageTypes::allCases) {
        items.emplace_back(DiskFileSpaceUsageItem::makeId(), type, size * 1.5, std::to_string(size) + " Гб");
        size += 1;
    }
    // The seventh item keeps its id but becomes other with a negative fractional size, so the
    // round trip also covers negative reals.
    items[6] = DiskFileSpaceUsageItem(items[6].id(), InternalDiskUsageType::other, -12.25, "-12.25 GB");
    return items;
}

TEST(DiskFileSpaceUsageItem, RoundTripsNineItemsInOrderAsABinaryPropertyList) {
    const Items items = nineItems();
    const auto data = DiskFileSpaceUsageItem::encode(items);
    // The length is checked first so that reading the eight-byte header cannot run past a short
    // buffer.
    ASSERT_GE(data.size(), 8u);
    // A binary property list starts with the magic bplist00; an XML one would not.
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "bplist00");
    EXPECT_EQ(DiskFileSpaceUsageItem::decode(data), items);
    // An empty list must survive too, giving an empty vector rather than an error.
    EXPECT_TRUE(DiskFileSpaceUsageItem::decode(DiskFileSpaceUsageItem::encode({})).empty());
}

TEST(DiskFileSpaceUsageItem, EncodesTheTypeAsADictionaryWithOneEmptyDictionary) {
    // The size is passed as the integer 2 but must be written as a real, which the last check
    // confirms.
    const auto data = DiskFileSpaceUsageItem::encode({{"X", InternalDiskUsageType::music, 2, "2 GB"}});
    testsupport::PlistNode root = testsupport::parseNode(data);
    ASSERT_EQ(plist_get_node_type(root.get()), PLIST_ARRAY);
    plist_t element = plist_array_get_item(root.get(), 0);
    // Exactly four keys, id, type, size and sizeFormatted, so the encoder writes no extra ones.
    EXPECT_EQ(plist_dict_get_size(element), 4u);
    plist_t type = plist_dict_get_item(element, "type");
    // The type is a dictionary whose single key names the case and whose value is an empty
    // dictionary.
    ASSERT_EQ(plist_get_node_type(type), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(type), 1u);
    plist_t music = plist_dict_get_item(type, "music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(plist_get_node_type(music), PLIST_DICT);
    EXPECT_EQ(plist_dict_get_size(music), 0u);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(element, "size")), PLIST_REAL);
}

TEST(DiskFileSpaceUsageItem, DecodesListsWrittenByOtherWriters) {
    // Written by plistutil (libplist-utils) from diskUsage.xml, and by Python's plistlib
    // (an integer size, an extra key, other key orders).
    auto fromPlistutil = DiskFileSpaceUsageItem::decode(*files::readRegularFile(fixture("diskUsage-plistutil.bplist"), 1 << 20));
    // The plistutil file holds two elements; the first has the whole-number size 3 while its text
    // reads 3.22 GB, and the comparison includes the id.
    ASSERT_EQ(fromPlistutil.size(), 2u);
    EXPECT_EQ(fromPlistutil[0], DiskFileSpaceUsageItem("0E2B1F6A-9C55-4C7B-8D0E-2A7B3C9D4E11",
                                                       InternalDiskUsageType::documents, 3, "3.22 GB"));
    EXPECT_EQ(fromPlistutil[1].type(), InternalDiskUsageType::other);
    EXPECT_EQ(fromPlistutil[1].size(), 395.5);
    EXPECT_EQ(fromPlistutil[1].sizeFormatted(), "395.50 Гб");  // a UTF-16 string
    // The XML source of the same data decodes to the same list, so decode accepts XML property
    // lists as well as binary ones.
    EXPECT_EQ(DiskFileSpaceUsageItem::decode(*files::readRegularFile(fixture("diskUsage.xml"), 1 << 20)), fromPlistutil);

    // Python's file differs in key order, has an extra key and an integer size, and decode must
    // accept all of these.
    auto fromPython = DiskFileSpaceUsageItem::decode(*files::readRegularFile(fixture("diskUsage-python.bplist"), 1 << 20));
    ASSERT_EQ(fromPython.size(), 2u);
    EXPECT_EQ(fromPython[0], DiskFileSpaceUsageItem("A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", InternalDiskUsageType::music,
                                                    2, "2.50 GB"));
    EXPECT_EQ(fromPython[1].type(), InternalDiskUsageType::available);
    EXPECT_EQ(fromPython[1].size(), 100.25);
}

// One element built by the case, the rest of a valid list around it.
plist::Bytes listWith(const std::function<void(plist_t element, plist_t type)>& change) {
    // Both elements start valid and only the second is changed, so a failure shows that one bad
    // element rejects the list even after a good one.
    testsupport::PlistNode array(plist_new_array());
    for (int i = 0; i < 2; ++i) {
        plist_t element = plist_new_dict();
        plist_dict_set_item(element, "id", plist_new_string("ID"));
        plist_t type = plist_new_dict();
        plist_dict_set_item(type, "music", plist_new_dict());
        plist_dict_set_item(element, "type", type);
        plist_dict_set_item(element, "size", plist_new_real(1));
        plist_dict_set_item(element, "sizeFormatted", plist_new_string("1 GB"));
        // The change runs after all four keys are set, so it can remove, replace or add keys on
        // the element or on its type dictionary.
        if (i == 1) change(element, type);
        plist_array_append_item(array.get(), element);
    }
    return testsupport::binaryOf(array.get());
}

// One malformed-element case: a label for the failure report, the edit applied to the second
// element and its type dictionary, and the expected DecodingError text.
struct StrictCase {
    const char* name;
    std::function<void(plist_t, plist_t)> change;
    const char* message;  // null: any failure
};

TEST(DiskFileSpaceUsageItem, DecodingFailsTheWholeListOnAnyMalformedElement) {
    // Shared by the three cases where the type dictionary ends up with zero or two recognised case
    // keys.
    const char* keys = "Invalid number of keys found, expected one.";
    const StrictCase cases[] = {
        {"two case keys", [](plist_t, plist_t t) { plist_dict_set_item(t, "videos", plist_new_dict()); }, keys},
        {"no case key", [](plist_t, plist_t t) { plist_dict_remove_item(t, "music"); }, keys},
        {"other capitals",
         [](plist_t, plist_t t) {
             // Case names are matched exactly, so "Music" is skipped as an unknown key and the
             // dictionary has no case key left, which gives the same message.
             plist_dict_remove_item(t, "music");
             plist_dict_set_item(t, "Music", plist_new_dict());
         },
         keys},
        {"case value not a dictionary", [](plist_t, plist_t t) { plist_dict_set_item(t, "music", plist_new_string("")); },
         nullptr},
        {"no sizeFormatted", [](plist_t e, plist_t) { plist_dict_remove_item(e, "sizeFormatted"); }, nullptr},
        {"no id", [](plist_t e, plist_t) { plist_dict_remove_item(e, "id"); }, nullptr},
        {"size as text", [](plist_t e, plist_t) { plist_dict_set_item(e, "size", plist_new_string("1")); }, nullptr},
        {"type as text", [](plist_t e, plist_t) { plist_dict_set_item(e, "type", plist_new_string("music")); }, nullptr},
    };
    // A case that decodes is reported with its item count, a DecodingError passes, and any other
    // exception escapes and fails the test.
    for (const auto& c : cases) {
        try {
            auto items = DiskFileSpaceUsageItem::decode(listWith(c.change));
            ADD_FAILURE() << c.name << ": decoded " << items.size() << " items";
        } catch (const DiskFileSpaceUsageItem::DecodingError& error) {
            if (c.message) {
                EXPECT_STREQ(error.what(), c.message) << c.name;
            }
        }
    }
}

// Only keys naming a case count toward the one-key rule: an unknown key in the type dictionary and
// an extra key on the element are both skipped, and music is still read.
TEST(DiskFileSpaceUsageItem, DecodingIgnoresKeysThatAreNoCaseName) {
    auto items = DiskFileSpaceUsageItem::decode(
        listWith([](plist_t e, plist_t t) {
            plist_dict_set_item(t, "tune", plist_new_dict());
            plist_dict_set_item(e, "extra", plist_new_bool(1));
        }));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].type(), InternalDiskUsageType::music);
}

TEST(DiskFileSpaceUsageItem, DecodingFailsOnWhatIsNoListOfDictionaries) {
    testsupport::PlistNode dict(plist_new_dict());
    testsupport::PlistNode arrayOfText(plist_new_array());
    plist_array_append_item(arrayOfText.get(), plist_new_string("x"));
    // Covers an empty buffer, bytes that are no property list, a valid plist whose root is a
    // dictionary, and an array whose element is a string instead of a dictionary.
    const plist::Bytes inputs[] = {{}, {'n', 'o', 'p', 'e'}, testsupport::binaryOf(dict.get()), testsupport::binaryOf(arrayOfText.get())};
    for (const auto& input : inputs) {
        // The input size is streamed into the failure message to tell the four cases apart.
        EXPECT_THROW(DiskFileSpaceUsageItem::decode(input), DiskFileSpaceUsageItem::DecodingError) << input.size();
    }
}

// The cached breakdown comes from a file any program of the user can write: each kind
// of hostile data is undecodable, quickly, and never brings the program down.
TEST(DiskFileSpaceUsageItem, OutsideDataOfEveryKindIsUndecodableQuickly) {
    using outsidedata::BinaryPlist;
    // One valid element around which each case is built.
    auto element = [](BinaryPlist& p, std::size_t idKey, std::size_t id, std::size_t formatted) {
        // Builds one element from objects already added and returns its index in the object table;
        // the id key, id and text are passed in so cases can swap in odd strings.
        return p.dict({{idKey, id},
                       {p.ascii("type"), p.dict({{p.ascii("music"), p.dict({})}})},
                       {p.ascii("size"), p.real(1)},
                       {p.ascii("sizeFormatted"), formatted}});
    };
    // Each list has a valid first element and the case's odd second one, so the rejection must
    // come from the odd element.
    auto list = [&](const std::function<std::size_t(BinaryPlist&)>& odd) {
        BinaryPlist p;
        std::size_t good = element(p, p.ascii("id"), p.ascii("ID"), p.ascii("1 GB"));
        return p.finish(p.array({good, odd(p)}));
    };
    // The valid nine-item encoding; it is asserted to decode below, so the truncated copy fails
    // only because it is cut.
    const auto valid = DiskFileSpaceUsageItem::encode(nineItems());
    struct Case {
        const char* what;
        outsidedata::Bytes data;
    };
    auto bytesOf = [](const std::string& text) { return outsidedata::Bytes(text.begin(), text.end()); };
    const Case cases[] = {
        {"empty", {}},
        {"truncated", outsidedata::Bytes(valid.begin(), valid.begin() + valid.size() / 2)},
        {"huge: 100 000 items",
         [&] {
             BinaryPlist p;
             std::vector<std::size_t> elements;
             // 100 000 separate elements make a large file that decode must refuse rather than
             // build into a list.
             for (int i = 0; i < 100000; ++i) elements.push_back(element(p, p.ascii("id"), p.ascii("ID"), p.ascii("1 GB")));
             return p.finish(p.array(elements));
         }()},
        {"many items within the size: 33 slices", DiskFileSpaceUsageItem::encode(Items(33, nineItems()[0]))},
        {"many items within the size: one element referenced 100 000 times",
         [&] {
             // Like the 33-slice case, which encode itself produced, this keeps the bytes small
             // while the item count is large; decode accepts nine items but rejects 33, so the
             // item count, not the file size, must stop it.
             BinaryPlist p;
             std::size_t one = element(p, p.ascii("id"), p.ascii("ID"), p.ascii("1 GB"));
             return p.finish(p.array(std::vector<std::size_t>(100000, one)));
         }()},
        {"deep XML", bytesOf(outsidedata::xmlPlist(outsidedata::repeat("<array>", 100000) +
                                                    outsidedata::repeat("</array>", 100000)))},
        {"deep binary",
         [] {
             // Nests 100 000 empty arrays by wrapping the index of each level in the next, so the
             // root heads the whole chain.
             BinaryPlist p;
             std::size_t inner = p.array({});
             for (int i = 1; i < 100000; ++i) inner = p.array({inner});
             return p.finish(inner);
         }()},
        {"deep inside an element",
         list([&](BinaryPlist& p) {
             // Only twenty levels of nesting under the case value, inside an otherwise valid
             // element.
             std::size_t inner = p.dict({});
             for (int i = 0; i < 20; ++i) inner = p.dict({{p.ascii("x"), inner}});
             return p.dict({{p.ascii("id"), p.ascii("ID")},
                            {p.ascii("type"), p.dict({{p.ascii("music"), inner}})},
                            {p.ascii("size"), p.real(1)},
                            {p.ascii("sizeFormatted"), p.ascii("1 GB")}});
         })},
        {"NUL in a string",
         list([&](BinaryPlist& p) { return element(p, p.ascii("id"), p.utf16({u'I', u'\0', u'D'}), p.ascii("1 GB")); })},
        {"NUL in an ASCII string",
         list([&](BinaryPlist& p) { return element(p, p.ascii("id"), p.ascii(std::string("I\0D", 3)), p.ascii("1 GB")); })},
        {"NUL in a key",
         list([&](BinaryPlist& p) { return element(p, p.utf16({u'i', u'd', u'\0', u'x'}), p.ascii("ID"), p.ascii("1 GB")); })},
        {"NUL in a case key",
         list([&](BinaryPlist& p) {
             // The case key music carries a trailing NUL, so it must not be read as music.
             return p.dict({{p.ascii("id"), p.ascii("ID")},
                            {p.ascii("type"), p.dict({{p.utf16({u'm', u'u', u's', u'i', u'c', u'\0'}), p.dict({})}})},
                            {p.ascii("size"), p.real(1)},
                            {p.ascii("sizeFormatted"), p.ascii("1 GB")}});
         })},
        {"NUL in XML", bytesOf(outsidedata::xmlPlist("<array><dict><key>id</key><string>I" + std::string(1, '\0') +
                                                      "D</string></dict></array>"))},
        {"a long string", list([&](BinaryPlist& p) {
             // A 4096-character id must be rejected, so decode has to limit string length.
             return element(p, p.ascii("id"), p.ascii(std::string(4096, 'I')), p.ascii("1 GB"));
         })},
        {"a reference out of the table", list([&](BinaryPlist& p) { return p.array({999999}); })},
        {"an element holding itself", list([&](BinaryPlist& p) { return p.array({2}); })},
    };
    // Guards the cases: the untouched valid list must decode to nine items, so each failure below
    // comes from that case's change.
    ASSERT_EQ(DiskFileSpaceUsageItem::decode(valid).size(), 9u);
    for (const auto& c : cases) {
        // steady_clock does not jump with wall-clock changes, so the elapsed time measures only
        // the decode.
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(DiskFileSpaceUsageItem::decode(c.data), DiskFileSpaceUsageItem::DecodingError) << c.what;
        // Generous: the worst of these took minutes or crashed before.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.what;
    }
}

TEST(DiskFileSpaceUsageItem, IdsAreFreshUpperCaseUuidsAndTakePartInEquality) {
    const std::string a = DiskFileSpaceUsageItem::makeId(), b = DiskFileSpaceUsageItem::makeId();
    // Five groups of 8, 4, 4, 4 and 12 upper-case hex digits; lower-case digits would not match.
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_NE(a, b);
    // Two items equal in type, size and text but with different ids must compare unequal.
    EXPECT_FALSE(DiskFileSpaceUsageItem(a, InternalDiskUsageType::music, 1, "x") ==
                 DiskFileSpaceUsageItem(b, InternalDiskUsageType::music, 1, "x"));
}

TEST(InternalDiskUsageType, CasesColoursTitlesAndNames) {
    // available has no colour, while the two other types checked here have six-digit hex strings.
    EXPECT_EQ(InternalDiskUsageTypes::colorHex(InternalDiskUsageType::available), std::nullopt);
    EXPECT_EQ(InternalDiskUsageTypes::colorHex(InternalDiskUsageType::other), "C8B6FF");
    EXPECT_EQ(InternalDiskUsageTypes::colorHex(InternalDiskUsageType::applications), "8CACFF");
    EXPECT_EQ(InternalDiskUsageTypes::title(InternalDiskUsageType::music), Localized::catMusic());
    EXPECT_EQ(InternalDiskUsageTypes::allCases.front(), InternalDiskUsageType::applications);
    EXPECT_EQ(InternalDiskUsageTypes::allCases.back(), InternalDiskUsageType::available);
    // name and fromName must round-trip for every case, while fromName is case-sensitive and
    // rejects "Music".
    for (auto type : InternalDiskUsageTypes::allCases) {
        EXPECT_EQ(InternalDiskUsageTypes::fromName(InternalDiskUsageTypes::name(type)), type);
    }
    EXPECT_EQ(InternalDiskUsageTypes::fromName("Music"), std::nullopt);
}

}  // namespace
