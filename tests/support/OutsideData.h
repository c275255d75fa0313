#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Hostile property lists and files, as any program of the user could leave them where
// the program reads its settings.
namespace outsidedata {

using Bytes = std::vector<std::uint8_t>;

// A binary property list written object by object, so that a test can make what no
// regular writer would: nesting, sharing, NUL characters.
class BinaryPlist {
public:
    std::size_t boolean(bool flag) { return add({static_cast<std::uint8_t>(flag ? 0x09 : 0x08)}); }
    std::size_t real(double number) {
        Bytes object{0x23};
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof number);
        std::memcpy(&bits, &number, sizeof bits);
        appendBig(object, bits, 8);
        return add(std::move(object));
    }
    std::size_t ascii(const std::string& text) {
        Bytes object = marker(0x5, text.size());
        object.insert(object.end(), text.begin(), text.end());
        return add(std::move(object));
    }
    std::size_t utf16(const std::u16string& text) {
        Bytes object = marker(0x6, text.size());
        for (char16_t unit : text) appendBig(object, unit, 2);
        return add(std::move(object));
    }
    std::size_t data(const Bytes& bytes) {
        Bytes object = marker(0x4, bytes.size());
        object.insert(object.end(), bytes.begin(), bytes.end());
        return add(std::move(object));
    }
    std::size_t array(const std::vector<std::size_t>& elements) {
        Bytes object = marker(0xA, elements.size());
        for (auto ref : elements) appendBig(object, ref, 4);
        return add(std::move(object));
    }
    std::size_t dict(const std::vector<std::pair<std::size_t, std::size_t>>& entries) {
        Bytes object = marker(0xD, entries.size());
        for (const auto& entry : entries) appendBig(object, entry.first, 4);
        for (const auto& entry : entries) appendBig(object, entry.second, 4);
        return add(std::move(object));
    }
    Bytes finish(std::size_t top) const {
        Bytes out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const auto& object : objects_) {
            offsets.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        const std::uint64_t table = out.size();
        for (auto offset : offsets) appendBig(out, offset, 8);
        Bytes trailer(6, 0);
        trailer.push_back(8);  // offset width
        trailer.push_back(4);  // reference width
        appendBig(trailer, objects_.size(), 8);
        appendBig(trailer, top, 8);
        appendBig(trailer, table, 8);
        out.insert(out.end(), trailer.begin(), trailer.end());
        return out;
    }

private:
    static void appendBig(Bytes& out, std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    static Bytes marker(std::uint8_t kind, std::size_t count) {
        if (count < 15) return {static_cast<std::uint8_t>(kind << 4 | count)};
        Bytes out{static_cast<std::uint8_t>(kind << 4 | 0x0F), 0x13};
        appendBig(out, count, 8);
        return out;
    }
    std::size_t add(Bytes object) {
        objects_.push_back(std::move(object));
        return objects_.size() - 1;
    }
    std::vector<Bytes> objects_;
};

// Arrays inside arrays, levels deep, as the value of key in a dictionary that also
// holds flagKey = true.
inline Bytes deepBinary(const std::string& flagKey, int levels) {
    BinaryPlist p;
    std::size_t inner = p.array({});
    for (int i = 1; i < levels; ++i) inner = p.array({inner});
    return p.finish(p.dict({{p.ascii(flagKey), p.boolean(true)}, {p.ascii("deep"), inner}}));
}

inline std::string xmlPlist(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
}

inline std::string repeat(const std::string& text, std::size_t times) {
    std::string out;
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += text;
    return out;
}

inline std::string deepXml(const std::string& entry, int levels) {
    return xmlPlist("<dict>" + entry + "<key>deep</key>" + repeat("<array>", levels) + repeat("</array>", levels) +
                    "</dict>");
}

inline std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// What is planted at the path instead of a regular file.
enum class Planted { none, fifo, directory, link, device, huge };

// A file of 4 GiB that takes no space: beyond every bound a reader sets.
inline constexpr off_t kHugeBytes = off_t(4) << 30;

inline bool plant(Planted kind, const std::string& path, const std::string& linkTarget) {
    ::unlink(path.c_str());
    ::rmdir(path.c_str());
    switch (kind) {
        case Planted::none: return true;
        case Planted::fifo: return ::mkfifo(path.c_str(), 0600) == 0;
        case Planted::directory: return ::mkdir(path.c_str(), 0700) == 0;
        case Planted::link: return ::symlink(linkTarget.c_str(), path.c_str()) == 0;
        // /dev/zero itself where the test may make device nodes, else a link to it: a
        // read of either never ends.
        case Planted::device:
            return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0 ||
                   ::symlink("/dev/zero", path.c_str()) == 0;
        case Planted::huge: {
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0) return false;
            bool grown = ::ftruncate(fd, kHugeBytes) == 0;
            ::close(fd);
            return grown;
        }
    }
    return false;
}

// What a program of the user can leave at a file a reader opens, and whether the reader
// takes it: a link to a regular file is read, since packages install files as links.
// linkTarget names a file of the test's folder ("valid": the test's valid file).
struct OutsideFile {
    const char* what;
    Planted planted;
    const char* linkTarget;
    bool read;
};
inline constexpr OutsideFile kOutsideFiles[] = {
    {"FIFO", Planted::fifo, "", false},
    {"device", Planted::device, "", false},
    {"directory", Planted::directory, "", false},
    {"huge sparse file", Planted::huge, "", false},
    {"link to a FIFO", Planted::link, "fifo", false},
    {"link to a valid file", Planted::link, "valid", true},
};

// Runs the read on a thread of its own; false when it has not returned within the
// bound. A read stuck on a FIFO is set free by opening the FIFO for writing.
template <typename Result>
bool returnsWithin(std::chrono::seconds bound, const std::function<Result()>& read, Result& result,
                   const std::string& fifoPath = {}) {
    auto future = std::async(std::launch::async, read);
    if (future.wait_for(bound) == std::future_status::ready) {
        result = future.get();
        return true;
    }
    if (!fifoPath.empty()) {
        int fd = ::open(fifoPath.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    future.wait();
    return false;
}

}  // namespace outsidedata
