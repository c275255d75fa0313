#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <plist/plist.h>

namespace plist {

// Owns one libplist node tree.
class Node {
public:
    Node() = default;
    explicit Node(plist_t node) : node_(node) {}
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    Node(Node&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
    Node& operator=(Node&& other) noexcept {
        if (this != &other) {
            reset();
            node_ = other.node_;
            other.node_ = nullptr;
        }
        return *this;
    }
    ~Node() { reset(); }

    plist_t get() const { return node_; }
    plist_t release() {
        plist_t n = node_;
        node_ = nullptr;
        return n;
    }
    explicit operator bool() const { return node_ != nullptr; }
    void reset() {
        if (node_) plist_free(node_);
        node_ = nullptr;
    }

private:
    plist_t node_ = nullptr;
};

using Bytes = std::vector<std::uint8_t>;

// Parses XML or binary property lists; null on anything that is neither.
Node parse(const Bytes& bytes);
// Reads a whole file; nullopt when it cannot be read.
std::optional<Bytes> readFile(const std::string& path);
// Reads and parses; null when the file is missing or malformed.
Node parseFile(const std::string& path);

Bytes toXml(plist_t node);
Bytes toBinary(plist_t node);

// Writes the bytes to path whole or not at all: a private temporary file in the same
// folder is renamed over the target, so a link planted at the target is replaced,
// never followed. replaceExisting false keeps an existing target untouched.
bool writeFileAtomically(const std::string& path, const Bytes& bytes, unsigned mode, bool replaceExisting = true);

}  // namespace plist
