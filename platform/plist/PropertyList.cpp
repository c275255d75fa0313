/*
 * parse never hands raw bytes to libplist before checking them itself. Input that starts with the
 * binary magic goes through BinaryCheck, and anything else goes through checkXml. Only then does
 * libplist build a tree, which fromNode copies into a Value under the same Limits, while Node
 * frees the tree afterwards. toXml and toBinary reverse this: toNode builds a libplist tree from
 * the Value, libplist writes it out, and the buffer is copied into Bytes and released with the
 * matching free function. Dictionaries are ordered vectors of pairs, searched linearly by find and
 * set.
 */
#include "platform/plist/PropertyList.h"

#include <cstdlib>
#include <cstring>

#include <plist/plist.h>

#include "platform/files/RegularFile.h"

namespace plist {

namespace {

// Only its first 8 characters are compared, not the terminating NUL.
constexpr char kBinaryMagic[] = "bplist00";

// Owns one libplist tree.
struct Node {
    plist_t node = nullptr;
    explicit Node(plist_t n) : node(n) {}
    // Without copies, every tree has exactly one owner and is freed exactly once.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() {
        if (node) plist_free(node);
    }
};

// Buffers libplist wrote out: 2.3 frees them all with plist_mem_free and dropped the
// per-format functions.
#ifdef ORVELIN_PLIST_HAS_MEM_FREE
void freeXml(char* out) { plist_mem_free(out); }
void freeBinary(char* out) { plist_mem_free(out); }
#else
void freeXml(char* out) { plist_to_xml_free(out); }
void freeBinary(char* out) { plist_to_bin_free(out); }
#endif

// Binary property lists: walks the object table the way libplist will, without
// recursion, and refuses what it could not parse safely or quickly: nesting deeper than
// the limit (libplist recurses per level), more objects than the limit (a shared object
// is copied per reference, so references are counted, not objects), NUL in a string
// (libplist's getters assert on it) and object kinds it does not know.
class BinaryCheck {
public:
    BinaryCheck(const Bytes& bytes, const Limits& limits) : b_(bytes), limits_(limits) {}

    bool run() {
        const std::size_t size = b_.size();
        // The 8-byte header plus the 32-byte trailer set the minimum; anything under 40 bytes is
        // refused.
        if (size < 8 + 32) return false;
        const std::uint8_t* trailer = b_.data() + size - 32;
        // Trailer bytes 6 and 7 hold the offset width and reference width. Bytes 8–15 hold the
        // object count, 16–23 the top index and 24–31 the table offset, all big-endian.
        offsetSize_ = trailer[6];
        refSize_ = trailer[7];
        if (!validWidth(offsetSize_) || !validWidth(refSize_)) return false;
        const std::uint64_t count = be(trailer + 8, 8);
        const std::uint64_t top = be(trailer + 16, 8);
        tableOffset_ = be(trailer + 24, 8);
        if (count == 0 || count > limits_.maxObjects || top >= count) return false;
        // The offset table must start after the header and end before the trailer.
        if (tableOffset_ < 8 || tableOffset_ > size - 32) return false;
        // For a 100-byte file with tableOffset 60 and offsetSize 2, there is room for
        // (100-32-60)/2 = 4 entries, so count may be at most 4.
        if ((size - 32 - tableOffset_) / offsetSize_ < count) return false;
        objectCount_ = count;

        // The walk uses an explicit stack of index and depth pairs, starting with the top object
        // at depth 0.
        std::vector<std::pair<std::uint64_t, unsigned>> pending{{top, 0}};
        std::size_t visits = 0;
        while (!pending.empty()) {
            auto [index, depth] = pending.back();
            pending.pop_back();
            // Visits count references, not distinct objects: an object referenced three times
            // counts three times, matching the copies libplist makes.
            if (++visits > limits_.maxObjects) return false;
            if (!visit(index, depth, pending, visits)) return false;
        }
        return true;
    }

private:
    static bool validWidth(unsigned w) { return w == 1 || w == 2 || w == 4 || w == 8; }

    // Reads width bytes big-endian: 01 02 at width 2 gives 258.
    static std::uint64_t be(const std::uint8_t* p, unsigned width) {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < width; ++i) v = (v << 8) | p[i];
        return v;
    }

    // Bytes [at, at + length) lie inside the object area.
    bool inside(std::uint64_t at, std::uint64_t length) const {
        // Written as a subtraction so that at plus length cannot overflow. With tableOffset 60 and
        // at 58, a length of 2 fits and a length of 3 does not.
        return at <= tableOffset_ && length <= tableOffset_ - at;
    }

    // The count of a container or string: in the marker, or an integer object after it.
    bool length(std::uint64_t& at, unsigned info, std::uint64_t& out) const {
        // Counts 0 to 14 sit in the marker itself; 0x0F means an integer object follows.
        if (info != 0x0F) {
            out = info;
            return true;
        }
        if (!inside(at, 1)) return false;
        const std::uint8_t marker = b_[at];
        // Only a 0x1N marker with N up to 3 is accepted, giving 1, 2, 4 or 8 bytes. For example,
        // 0x10 followed by 0x20 gives a count of 32, and at moves 2 bytes past it.
        if ((marker >> 4) != 0x1 || (marker & 0x0F) > 3) return false;
        const unsigned width = 1u << (marker & 0x0F);
        if (!inside(at + 1, width)) return false;
        out = be(b_.data() + at + 1, width);
        at += 1 + width;
        return true;
    }

    bool isString(std::uint64_t index) const {
        std::uint64_t at = 0;
        if (!objectAt(index, at)) return false;
        const unsigned kind = b_[at] >> 4;
        return kind == 0x5 || kind == 0x6;
    }

    // index below objectCount_ keeps the read inside the offset table, whose size run() already
    // checked. The offset read must point past the header and before the table.
    bool objectAt(std::uint64_t index, std::uint64_t& at) const {
        if (index >= objectCount_) return false;
        at = be(b_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
        return at >= 8 && at < tableOffset_;
    }

    bool visit(std::uint64_t index, unsigned depth, std::vector<std::pair<std::uint64_t, unsigned>>& pending,
               std::size_t visits) {
        std::uint64_t at = 0;
        if (!objectAt(index, at)) return false;
        const std::uint8_t marker = b_[at];
        const unsigned kind = marker >> 4;
        const unsigned info = marker & 0x0F;
        // From here at points at the payload, or at the extended length.
        ++at;
        switch (kind) {
            case 0x0:
                return marker == 0x08 || marker == 0x09;
            case 0x1:
                // These fixed-size payloads take 1<<info bytes, so up to 16 bytes for info 4.
                return info <= 4 && inside(at, 1u << info);
            case 0x2:
                return (info == 2 || info == 3) && inside(at, 1u << info);
            case 0x3:
                return info == 3 && inside(at, 8);
            case 0x4: {
                std::uint64_t n = 0;
                return length(at, info, n) && inside(at, n);
            }
            case 0x5: {
                std::uint64_t n = 0;
                if (!length(at, info, n) || n > limits_.maxStringBytes || !inside(at, n)) return false;
                return std::memchr(b_.data() + at, 0, n) == nullptr;
            }
            case 0x6: {
                std::uint64_t n = 0;
                // Two bytes per unit; a unit whose two bytes are both zero is a NUL and is
                // refused.
                if (!length(at, info, n) || n > limits_.maxStringBytes / 2 || !inside(at, n * 2)) return false;
                for (std::uint64_t i = 0; i < n; ++i)
                    if (b_[at + 2 * i] == 0 && b_[at + 2 * i + 1] == 0) return false;
                return true;
            }
            case 0x8:
                // The payload is info + 1 bytes long.
                return inside(at, info + 1);
            case 0xA:
            case 0xD: {
                // Uses the same rule as fromNode, so both stages refuse the same depth: with
                // maxDepth 1, a top-level container passes and a nested one fails.
                if (depth + 1 > limits_.maxDepth) return false;
                std::uint64_t n = 0;
                if (!length(at, info, n)) return false;
                // A 0xD object holds n key references followed by n value references.
                const std::uint64_t refs = kind == 0xD ? n * 2 : n;
                if (n > limits_.maxObjects || !inside(at, refs * refSize_)) return false;
                // What is already waiting counts as well: every reference becomes a node.
                if (refs > limits_.maxObjects - visits || pending.size() + refs > limits_.maxObjects) return false;
                for (std::uint64_t i = 0; i < refs; ++i) {
                    const std::uint64_t child = be(b_.data() + at + i * refSize_, refSize_);
                    // Only the first n references, the keys, must point at string objects.
                    if (kind == 0xD && i < n && !isString(child)) return false;
                    pending.emplace_back(child, depth + 1);
                }
                return true;
            }
            default:
                return false;
        }
    }

    const Bytes& b_;
    const Limits& limits_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t objectCount_ = 0;
};

// XML property lists: element nesting and count from the tags, skipping comments,
// CDATA, declarations and processing instructions as an XML reader does. A NUL byte
// anywhere is refused (libplist keeps it inside the text and its getters assert on it).
bool checkXml(const Bytes& bytes, const Limits& limits) {
    const char* p = reinterpret_cast<const char*>(bytes.data());
    const char* end = p + bytes.size();
    // A NUL byte anywhere refuses the whole document.
    if (std::memchr(p, 0, bytes.size())) return false;
    // Returns the position just past marker, or nullptr when marker is not found, in which case
    // the final check returns false.
    auto skipPast = [&](const char* from, const char* marker) -> const char* {
        const std::size_t n = std::strlen(marker);
        for (const char* q = from; q + n <= end; ++q)
            if (std::memcmp(q, marker, n) == 0) return q + n;
        return nullptr;
    };
    auto startsWith = [&](const char* q, const char* marker) {
        const std::size_t n = std::strlen(marker);
        return static_cast<std::size_t>(end - q) >= n && std::memcmp(q, marker, n) == 0;
    };
    // plist, then containers, then one value element inside the deepest container.
    const std::size_t maxElementDepth = std::size_t(limits.maxDepth) + 2;
    // depth counts open elements; elements counts every start tag, including self-closing ones.
    std::size_t depth = 0;
    std::size_t elements = 0;
    while (p < end) {
        const char* open = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!open) break;
        const char* q = open + 1;
        if (startsWith(q, "!--")) {
            p = skipPast(q + 3, "-->");
        } else if (startsWith(q, "![CDATA[")) {
            p = skipPast(q + 8, "]]>");
        } else if (startsWith(q, "?")) {
            p = skipPast(q + 1, "?>");
        } else if (startsWith(q, "!")) {
            // A declaration; an internal subset in brackets may hold '>'.
            const char* close = q;
            int brackets = 0;
            // In "<!DOCTYPE x [<!ENTITY a 'b>'>]>", the '>' characters inside the brackets do not
            // end the declaration.
            while (close < end && !(*close == '>' && brackets == 0)) {
                if (*close == '[') ++brackets;
                if (*close == ']') --brackets;
                ++close;
            }
            p = close < end ? close + 1 : nullptr;
        } else {
            // The tag's end: the first '>' outside a quoted attribute value.
            const char* close = q;
            char quote = 0;
            // In "<key a=\"x>y\">", the first '>' lies inside quotes and is skipped.
            while (close < end && (quote || *close != '>')) {
                if (quote && *close == quote) quote = 0;
                else if (!quote && (*close == '"' || *close == '\'')) quote = *close;
                ++close;
            }
            if (close == end) return false;
            if (*q == '/') {
                // A closing tag with nothing open is refused.
                if (depth == 0) return false;
                --depth;
            } else if (close[-1] != '/') {
                if (++depth > maxElementDepth) return false;
                ++elements;
            } else {
                ++elements;
            }
            // The +1 allows for the plist element itself.
            if (elements > limits.maxObjects + 1) return false;
            p = close + 1;
        }
        if (!p) return false;
    }
    return true;
}

std::optional<Value> fromNode(plist_t node, const Limits& limits, unsigned depth);

// Refuses a null text, one longer than maxStringBytes, or one with an embedded NUL; otherwise
// copies it into a std::string.
std::optional<std::string> textOf(const char* text, std::uint64_t length, const Limits& limits) {
    if (!text || length > limits.maxStringBytes || std::memchr(text, 0, length)) return std::nullopt;
    return std::string(text, length);
}

std::optional<Value> fromNode(plist_t node, const Limits& limits, unsigned depth) {
    // Node types without a case below give nullopt, which fails the whole parse.
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t flag = 0;
            plist_get_bool_val(node, &flag);
            return Value(flag != 0);
        }
        case PLIST_UINT: {
            Value::Integer number;
            plist_get_uint_val(node, &number.bits);
            return Value(number);
        }
        case PLIST_REAL: {
            double number = 0;
            plist_get_real_val(node, &number);
            return Value(number);
        }
        case PLIST_DATE: {
            Value::Date date;
            plist_get_date_val(node, &date.seconds, &date.microseconds);
            return Value(date);
        }
        case PLIST_UID: {
            Value::Uid uid;
            plist_get_uid_val(node, &uid.value);
            return Value(uid);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            auto string = textOf(text, length, limits);
            if (!string) return std::nullopt;
            return Value(std::move(*string));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            // A null pointer with length 0 becomes empty Bytes.
            if (!bytes && length) return std::nullopt;
            return Value(Bytes(bytes, bytes + length));
        }
        case PLIST_ARRAY: {
            if (depth + 1 > limits.maxDepth) return std::nullopt;
            Value::Array array;
            const std::uint32_t count = plist_array_get_size(node);
            // Capacity is reserved up front from libplist's element count.
            array.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                auto element = fromNode(plist_array_get_item(node, i), limits, depth + 1);
                if (!element) return std::nullopt;
                array.push_back(std::move(*element));
            }
            return Value(std::move(array));
        }
        case PLIST_DICT: {
            if (depth + 1 > limits.maxDepth) return std::nullopt;
            Value::Dictionary dictionary;
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            // If no iterator was made, ok stays false and the dictionary is refused.
            bool ok = iter != nullptr;
            while (ok) {
                // Keys are read through their node: the key getter asserts on a NUL,
                // which the byte checks have already refused.
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, nullptr, &item);
                if (!item) break;
                char* key = nullptr;
                plist_get_key_val(plist_dict_item_get_key(item), &key);
                // The key comes back as a heap copy, freed right after textOf has copied it.
                auto text = key ? textOf(key, std::strlen(key), limits) : std::nullopt;
                std::free(key);
                // The first bad key or value ends the loop and refuses the whole dictionary.
                auto value = text ? fromNode(item, limits, depth + 1) : std::nullopt;
                if (!value) ok = false;
                else dictionary.emplace_back(std::move(*text), std::move(*value));
            }
            std::free(iter);
            if (!ok) return std::nullopt;
            return Value(std::move(dictionary));
        }
        default:
            return std::nullopt;
    }
}

// Builds a new libplist tree recursively; the caller owns the root.
plist_t toNode(const Value& value) {
    struct Visitor {
        plist_t operator()(bool flag) const { return plist_new_bool(flag ? 1 : 0); }
        plist_t operator()(Value::Integer number) const { return plist_new_uint(number.bits); }
        plist_t operator()(double number) const { return plist_new_real(number); }
        plist_t operator()(const std::string& text) const { return plist_new_string(text.c_str()); }
        plist_t operator()(const Bytes& data) const {
            return plist_new_data(reinterpret_cast<const char*>(data.data()), data.size());
        }
        plist_t operator()(Value::Date date) const { return plist_new_date(date.seconds, date.microseconds); }
        plist_t operator()(Value::Uid uid) const { return plist_new_uid(uid.value); }
        plist_t operator()(const Value::Array& array) const {
            plist_t node = plist_new_array();
            // Each child tree is appended into its parent, so freeing the root frees the children
            // too.
            for (const auto& element : array) plist_array_append_item(node, toNode(element));
            return node;
        }
        plist_t operator()(const Value::Dictionary& dictionary) const {
            plist_t node = plist_new_dict();
            for (const auto& [key, element] : dictionary) plist_dict_set_item(node, key.c_str(), toNode(element));
            return node;
        }
    };
    return std::visit(Visitor{}, value.content());
}

}  // namespace

// Linear search returning the first matching key; nullptr when the key is missing or this Value is
// not a dictionary.
const Value* Value::find(std::string_view key) const {
    const auto* entries = dictionary();
    if (!entries) return nullptr;
    for (const auto& [name, value] : *entries)
        if (name == key) return &value;
    return nullptr;
}

// Replaces the first entry with this key, otherwise appends; does nothing when this Value is not a
// dictionary.
void Value::set(const std::string& key, Value value) {
    auto* entries = std::get_if<Dictionary>(&content_);
    if (!entries) return;
    for (auto& [name, existing] : *entries) {
        if (name == key) {
            existing = std::move(value);
            return;
        }
    }
    entries->emplace_back(key, std::move(value));
}

std::optional<Value> parse(const Bytes& bytes, const Limits& limits) {
    // libplist takes a 32-bit length, so larger inputs are refused here along with empty ones and
    // those over maxBytes.
    if (bytes.empty() || bytes.size() > limits.maxBytes || bytes.size() > UINT32_MAX) return std::nullopt;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    const auto length = static_cast<std::uint32_t>(bytes.size());
    plist_t node = nullptr;
    // The eight magic bytes alone choose binary; everything else is treated as XML.
    if (bytes.size() >= 8 && std::memcmp(data, kBinaryMagic, 8) == 0) {
        if (!BinaryCheck(bytes, limits).run()) return std::nullopt;
        plist_from_bin(data, length, &node);
    } else {
        if (!checkXml(bytes, limits)) return std::nullopt;
        plist_from_xml(data, length, &node);
    }
    // A libplist parse failure leaves node null.
    if (!node) return std::nullopt;
    // fromNode copies every string and byte buffer into the Value, so owner can free the tree on
    // return.
    Node owner(node);
    return fromNode(node, limits, 0);
}

std::optional<Value> readFile(const std::string& path, const Limits& limits) {
    // The read is capped at maxBytes, matching the limit parse enforces.
    auto bytes = files::readRegularFile(path, limits.maxBytes);
    if (!bytes) return std::nullopt;
    return parse(*bytes, limits);
}

Bytes toXml(const Value& value) {
    Node node(toNode(value));
    char* out = nullptr;
    std::uint32_t length = 0;
    plist_to_xml(node.node, &out, &length);
    Bytes bytes;
    // When libplist writes nothing, the result is empty Bytes.
    if (out) {
        bytes.assign(out, out + length);
        freeXml(out);
    }
    return bytes;
}

Bytes toBinary(const Value& value) {
    Node node(toNode(value));
    char* out = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(node.node, &out, &length);
    Bytes bytes;
    if (out) {
        bytes.assign(out, out + length);
        freeBinary(out);
    }
    return bytes;
}

}  // namespace plist
