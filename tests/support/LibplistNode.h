/*
 * Wraps libplist nodes for tests so that each parsed node has exactly one owner, who frees it
 * once. parseNode picks the parser from the leading magic and hands the result to PlistNode;
 * binaryOf turns a node back into binary bytes.
 */
#pragma once

#include <cstring>
#include <plist/plist.h>

#include "platform/plist/PropertyList.h"

// Fixtures built with libplist itself, independent of the program's own layer.
namespace testsupport {

class PlistNode {
public:
    explicit PlistNode(plist_t node = nullptr) : node_(node) {}
    // Copying is deleted so only one object calls plist_free; parseNode returns a prvalue, which
    // guaranteed copy elision lets through without a copy or move constructor.
    PlistNode(const PlistNode&) = delete;
    PlistNode& operator=(const PlistNode&) = delete;
    ~PlistNode() {
        if (node_) plist_free(node_);
    }
    plist_t get() const { return node_; }
    explicit operator bool() const { return node_ != nullptr; }

private:
    plist_t node_;
};

inline PlistNode parseNode(const plist::Bytes& bytes) {
    plist_t node = nullptr;
    const char* data = reinterpret_cast<const char*>(bytes.data());
    auto length = static_cast<uint32_t>(bytes.size());
    // Input shorter than eight bytes or without the bplist00 magic goes to the XML parser; a
    // failed parse leaves node null, so the wrapper tests false.
    if (bytes.size() >= 8 && std::memcmp(data, "bplist00", 8) == 0) plist_from_bin(data, length, &node);
    else plist_from_xml(data, length, &node);
    return PlistNode(node);
}

inline plist::Bytes binaryOf(plist_t node) {
    char* out = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &out, &length);
    // The bytes are copied out of libplist's buffer before the buffer is released with the
    // library's own free function.
    plist::Bytes bytes(out, out + length);
#ifdef ORVELIN_PLIST_HAS_MEM_FREE
    plist_mem_free(out);
#else
    plist_to_bin_free(out);
#endif
    return bytes;
}

}  // namespace testsupport
