#pragma once

// The first opening of the popover would otherwise pay for loading the faces and
// rasterising their glyphs, rendering the symbols, parsing the style sheets, the first
// native popup window with its pointer shape, and the widgets' first polish and layout.
// The warm-up does that work once, offscreen, at idle time after start-up: nothing is
// shown (the window is never mapped), the root view's own model is not made (so nothing
// is printed), and the cards' view models it makes for its one drawing go with it.
namespace PopoverWarmUp {

inline constexpr int kDelayMilliseconds = 1500;  // after start-up, once the first samples are in

// Draws the popover's pieces offscreen (main thread).
void run();
// Runs it once, kDelayMilliseconds after the call (not while the popover is open).
void schedule();

}  // namespace PopoverWarmUp
