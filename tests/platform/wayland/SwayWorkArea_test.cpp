/*
 * Checks which rectangles SwayWorkArea::parse takes from a JSON answer. It keeps the rectangles of
 * visible workspaces in the order they appear. It expects nothing when a rectangle lacks a field,
 * holds a coordinate as large as 1e9, or the answer is not a list or not JSON.
 */
#include <gtest/gtest.h>

#include "platform/wayland/SwayWorkArea.h"

TEST(SwayWorkAreaParse, VisibleWorkspacesOfTheAnswer) {
    // Each case pairs a name, shown by SCOPED_TRACE when it fails, with the answer text and the
    // rectangles expected in order.
    struct Case {
        const char* name;
        std::string json;
        std::vector<QRect> expected;
    } cases[] = {
        {"swaybar at the top",
         R"([{"name":"1","visible":true,"focused":true,"rect":{"x":0,"y":23,"width":1280,"height":777}}])",
         {QRect(0, 23, 1280, 777)}},
        {"a hidden workspace is passed over",
         R"([{"visible":false,"rect":{"x":0,"y":0,"width":1280,"height":800}},
             {"visible":true,"rect":{"x":0,"y":0,"width":1280,"height":766}}])",
         {QRect(0, 0, 1280, 766)}},
        {"two outputs",
         R"([{"visible":true,"rect":{"x":0,"y":0,"width":1280,"height":766}},
             {"visible":true,"rect":{"x":1280,"y":30,"width":1920,"height":1050}}])",
         {QRect(0, 0, 1280, 766), QRect(1280, 30, 1920, 1050)}},
        {"a rectangle without its height", R"([{"visible":true,"rect":{"x":0,"y":0,"width":1280}}])", {}},
        {"a coordinate far off every output", R"([{"visible":true,"rect":{"x":0,"y":0,"width":1e9,"height":800}}])", {}},
        {"no list", R"({"visible":true})", {}},
        {"not JSON", "i3-ipc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expected vector covers malformed and unusable answers alike, so these cases
        // cannot tell an error from an empty answer.
        EXPECT_EQ(wayland::SwayWorkArea::parse(c.json), c.expected);
    }
}
