#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The one place that talks to libplist. Property lists here come from files any program
// of the user can write, so every input is bounded (size, nesting, object count, text
// length) on its raw bytes before libplist sees it, and read back without the library's
// getters that abort on unusual values.
namespace plist {

using Bytes = std::vector<std::uint8_t>;

struct Limits {
    std::size_t maxBytes;
    // Containers inside containers; the top container is level 1.
    unsigned maxDepth;
    // Every value, dictionary keys included, as libplist would build them.
    std::size_t maxObjects;
    // Bytes of one string or key.
    std::size_t maxStringBytes;
};

class Value {
public:
    using Array = std::vector<Value>;
    // Entries in file order.
    using Dictionary = std::vector<std::pair<std::string, Value>>;
    struct Integer {
        // libplist keeps negative integers in two's complement.
        std::uint64_t bits = 0;
    };
    struct Date {
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
    };
    struct Uid {
        std::uint64_t value = 0;
    };

    Value(bool flag) : content_(flag) {}
    Value(Integer number) : content_(number) {}
    Value(double number) : content_(number) {}
    Value(std::string text) : content_(std::move(text)) {}
    Value(const char* text) : content_(std::string(text)) {}
    Value(Bytes data) : content_(std::move(data)) {}
    Value(Date date) : content_(date) {}
    Value(Uid uid) : content_(uid) {}
    Value(Array array) : content_(std::move(array)) {}
    Value(Dictionary dictionary) : content_(std::move(dictionary)) {}

    const bool* boolean() const { return std::get_if<bool>(&content_); }
    const Integer* integer() const { return std::get_if<Integer>(&content_); }
    const double* real() const { return std::get_if<double>(&content_); }
    const std::string* string() const { return std::get_if<std::string>(&content_); }
    const Bytes* data() const { return std::get_if<Bytes>(&content_); }
    const Array* array() const { return std::get_if<Array>(&content_); }
    const Dictionary* dictionary() const { return std::get_if<Dictionary>(&content_); }

    // The entry under key of a dictionary; null for a missing key or no dictionary.
    const Value* find(std::string_view key) const;
    // Replaces the entry under key, or appends it; a no-op on anything but a dictionary.
    void set(const std::string& key, Value value);

    const auto& content() const { return content_; }

private:
    std::variant<bool, Integer, double, std::string, Bytes, Date, Uid, Array, Dictionary> content_;
};

// XML or binary; nullopt for anything else and for anything beyond the limits.
std::optional<Value> parse(const Bytes& bytes, const Limits& limits);
// Reads a regular file (never a link, FIFO or device, never waiting on one: see
// files::readRegularFile) of at most limits.maxBytes and parses it; nullopt otherwise.
std::optional<Value> readFile(const std::string& path, const Limits& limits);

// Empty on failure.
Bytes toXml(const Value& value);
Bytes toBinary(const Value& value);

}  // namespace plist
