// The differences the project keeps between a LAN screen or widget row's
// native body and its translation: each a predicate over the call (the
// routine, its object and argument words, the guest state before it) with
// what it lets differ and why. Read by the screens' differential target,
// which passes exactly the calls a ruling names, and by the screens' twin
// table, whose cases of a ruled call check each side's own answer.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::test_support {

struct ScreensRulingInput {
    std::uint32_t routine = 0, self = 0;
    const std::uint32_t* args = nullptr;
    std::uint32_t count = 0;
    const platform::PcRaceMemory* memory = nullptr;  // the state before the call
};

// What a ruling lets differ.
inline constexpr unsigned kScreensRuledAnswer = 1, kScreensRuledBytes = 2, kScreensRuledCalls = 4,
                          kScreensRuledRefusal = 8, kScreensRuledDraws = 16, kScreensRuledClippedGlyphs = 32;

struct ScreensTwinRuling {
    std::uint32_t routine;
    unsigned what;
    bool (*applies)(const ScreensRulingInput&);
    const char* reason;
};

namespace lan_screens_twin_rulings_detail {
inline bool always(const ScreensRulingInput&) { return true; }
// The scrolling draw's widget, unless it is in font 9 at scale 1.
inline bool measured_otherwise(const ScreensRulingInput& in) {
    if (in.memory == nullptr) return true;
    const std::uint32_t widget = in.self;
    if (in.memory->find(widget, 1164) == nullptr) return true;
    return in.memory->u32(widget + 0x450) != 9 || in.memory->u32(widget + 0x478) != 0x3F800000u;
}
}  // namespace lan_screens_twin_rulings_detail

inline constexpr const char* kClipped = "the native draw's glyphs are not cut to the text layer's clip span";

inline constexpr ScreensTwinRuling kScreensTwinRulings[] = {
    // The scrolling draw measures its words with the text layer's width
    // routine, which the module's call service answers as the labels
    // measure, in font 9 at scale 1; the native row measures them in the
    // widget's own font and scale. For a widget of another font or scale
    // the two break the text at other places (the lines, the glyphs and
    // the count below the box differ); the screens draw their scrolling
    // messages in font 9 at scale 1.
    // The native text draws lay every glyph out where the pen puts it; the
    // game's text routine, which the translations call, cuts the glyphs to
    // the text layer's clip span (0 to 640 after a reset). What reaches the
    // screen is the same, and every native text draw of the frontend is of
    // the first kind: the glyphs are compared as the span shows them.
    {0x48E6D0, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48F040, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48F0B0, kScreensRuledClippedGlyphs, lan_screens_twin_rulings_detail::always, kClipped},
    {0x48E6D0, kScreensRuledAnswer | kScreensRuledDraws | kScreensRuledCalls | kScreensRuledRefusal,
     lan_screens_twin_rulings_detail::measured_otherwise,
     "the width calls are answered in font 9 at scale 1, the native row measures in the widget's style"},
};

// What the rulings let differ for this call (0: nothing).
inline unsigned lan_screens_twin_ruled(const ScreensRulingInput& input) {
    unsigned what = 0;
    for (const ScreensTwinRuling& r : kScreensTwinRulings)
        if (r.routine == input.routine && r.applies(input)) what |= r.what;
    return what;
}

// The reason of the first ruling of a routine, or null.
inline const char* lan_screens_twin_ruling_reason(std::uint32_t routine) {
    for (const ScreensTwinRuling& r : kScreensTwinRulings)
        if (r.routine == routine) return r.reason;
    return nullptr;
}

}  // namespace velora::test_support
