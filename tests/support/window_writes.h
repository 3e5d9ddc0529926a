// A frontend window record as the rows state its writes: the window's four
// text widgets where its constructor lays them out, and the tables its
// destruction leaves on the window and on each of them.
#pragma once

#include <cstdint>

#include "support/guest_ranges.h"

namespace velora::test_support {

// The window's four text widgets, by their offset in the window record.
inline constexpr std::uint32_t kWindowTexts[] = {0x48, 0x4D4, 0x960, 0xDEC};

// The window at `window` once its destructor has run: `window_table` on the
// window and `text_table` on each of its text widgets.
inline GuestWrites& window_ended(GuestWrites& w, std::uint32_t window, std::uint32_t window_table,
                                 std::uint32_t text_table) {
    w.u32(window, window_table);
    for (const std::uint32_t text : kWindowTexts) w.u32(window + text, text_table);
    return w;
}
// The same where one table ends all five (the frontend base's, when its
// destructor runs last over each of them).
inline GuestWrites& window_ended(GuestWrites& w, std::uint32_t window, std::uint32_t table) {
    return window_ended(w, window, table, table);
}

}  // namespace velora::test_support
