// The input configuration screen's row list laid once for both twins. The
// native screen forwards a list routine, with the owner offset ECX gives,
// to the title widgets, whose list record lies in their state block and
// whose items lie in the list's own item heap; the translation works on
// the same record and items in guest memory. One state is laid in the
// widgets' list (rows, which of them are shown and which can be chosen,
// the selected row) and copied byte for byte to the guest; after the run
// a caller reads the selected row, the item count and each row's two
// flags.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "frontend/frontend_title_widgets.h"
#include "input/pc_input_config.h"
#include "input/pc_input_devices.h"
#include "runtime/native_runtime_context.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/input/input_test_image.h"
#include "tests/support/synthetic_image.h"

namespace velora::test::modules_startup {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using platform::PcRaceMemory;

namespace fl = platform::frontend_list;
namespace li = platform::list_item;

// The row list's record where the screen maps the widgets' state block,
// and the list's own item heap.
inline constexpr u32 kListOffset = platform::title_state::kMenuList;
inline constexpr u32 kList = platform::title_state::kConfigBase + kListOffset;
inline constexpr u32 kItems = platform::FrontendItemStore::kOwnBase, kMostRows = 8;
inline constexpr u32 kItemBytes = 0x2000;

// The widgets of one configuration screen over the input devices of a
// small synthetic game, made once.
struct Screen {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    std::vector<u8> state = std::vector<u8>(platform::title_state::kSize, 0);
    std::vector<u8> owner = std::vector<u8>(4096, 0);
    platform::FrontendSprites sprites;
    platform::FrontendFontPack fonts = widget_fixture::font_pack();
    platform::FrontendTextTable texts;
    platform::FrontendInputSnapshot input;
    unsigned input_word = 12;
    std::unique_ptr<platform::FrontendTitleWidgets> widgets = std::make_unique<platform::FrontendTitleWidgets>(
        state.data(), state.size(), driving::Bytes(owner.data(), owner.size()), sprites, fonts, texts, input,
        input_word);

    Screen() {
        // The devices are made over the synthetic image's tables, which go
        // again once they stand.
        const test_support::ImageStateScope scope;
        test_support::SyntheticImage image;
        test_support::place_input_tables(image);
        std::string error;
        if (!test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error)) {
            std::fprintf(stderr, "twins_modules: the input image: %s\n", error.c_str());
            std::abort();
        }
        if (platform::native_pc_input_create_403de0(*context) == 0) {
            std::fprintf(stderr, "twins_modules: the input devices were not made\n");
            std::abort();
        }
    }
    bool call(u32 routine, std::vector<u32> words, std::vector<std::string> strings = {}) {
        u32 result = 0;
        words.resize(12, 0);
        return widgets->config_call(routine, kListOffset, words.data(), words.size(), strings, result);
    }
    // A list routine the way the screen's own bodies call it: through the
    // screen's call hook, ECX the list's guest address.
    bool screen_call(u32 routine, const std::vector<u32>& words) {
        u32 result = 0;
        return platform::pc_input_config_testing::hook(*context, *widgets, routine, kList, words, result);
    }
    platform::FrontendList& list() { return *widgets->list(kListOffset); }
};

inline Screen& screen() {
    static Screen* s = new Screen();
    return *s;
}

// The rows the input's words lay: word 0 their number (1 to 8); word 1's
// bit 2i whether row i is shown and bit 2i + 1 whether it can be chosen;
// word 2 the selected row (-1 to the number, one past the rows too); word 3
// the row the call hides, always one of the rows, as the screen's callers
// hand it; word 4's bit 0 whether the call shows that row again in place
// of hiding it, as the screen's row switch does with the other device's
// rows; word 5 the list's left edge (its low byte) and its draw layer (bits
// 8 to 10).
struct Rows {
    u32 count = 1;
    i32 selected = 0;
    i32 hidden = 0;
    u32 routine = 0x4ED360;
};
inline Rows rows_of(const u32 (&w)[8]) {
    Rows r;
    r.count = 1 + w[0] % kMostRows;
    r.selected = static_cast<i32>(w[2] % (r.count + 2)) - 1;
    r.hidden = static_cast<i32>(w[3] % r.count);
    r.routine = (w[4] & 1) != 0 ? 0x4ED390 : 0x4ED360;
    return r;
}

// One call of the screen's call hook on the row list, as the screen's
// bodies make it (ECX the list's guest address).
inline bool hooked(u32 routine, const std::vector<u32>& words) { return screen().screen_call(routine, words); }

// The rows as `lay` makes them; with `as_screen` the list is cleared, made,
// placed, spaced and layered through the screen's call hook, as the
// screen's leaving and opening do, in place of the widgets' own calls.
inline bool lay_rows(const u32 (&w)[8], bool as_screen) {
    Screen& s = screen();
    const Rows r = rows_of(w);
    if (as_screen) {
        // The screen's leaving clears the last opening's list; its opening
        // makes the list, places it, spaces and layers its rows and adds them.
        if (!hooked(0x4EDA60, {}) || !hooked(0x4ECFB0, {0, std::bit_cast<u32>(200.0f), 1}) ||
            !hooked(0x4ED8A0, {std::bit_cast<u32>(17.0f + static_cast<float>(w[5] & 0xFF)), std::bit_cast<u32>(64.0f)}) ||
            !hooked(0x4ED880, {std::bit_cast<u32>(17.0f)}) || !hooked(0x4ED8C0, {w[5] >> 8 & 7}))
            return false;
    } else if (!s.call(0x4EDA60, {}) || !s.call(0x4ECFB0, {0, std::bit_cast<u32>(200.0f), 1, 0, 0})) {
        return false;
    }
    for (u32 i = 0; i < r.count; ++i)
        if (!s.call(0x4ED160, {0, 2 * i}, {"R"})) return false;
    platform::FrontendList& list = s.list();
    for (u32 i = 0; i < r.count; ++i) {
        driving::Bytes item = list.item(static_cast<i32>(i));
        if (item.data == nullptr) return false;
        item.puti(li::kShown, static_cast<i32>(w[1] >> (2 * i) & 1));
        item.puti(li::kSelectable, static_cast<i32>(w[1] >> (2 * i + 1) & 1));
    }
    list.list().puti(fl::kSelected, r.selected);
    return true;
}

// Copies the widgets' list record and its items to the guest at the same
// addresses.
inline bool copy_to_guest(PcRaceMemory& m, const u32 (&w)[8]) {
    Screen& s = screen();
    const Rows r = rows_of(w);
    platform::FrontendList& list = s.list();
    const driving::Bytes record = list.list();
    for (u32 i = 0; i < fl::kSize; ++i) m.put8(kList + i, record.data[i]);
    u32 at = record.u32(fl::kFirst);
    for (u32 i = 0; i < r.count && at != 0; ++i) {
        const driving::Bytes item = list.item(static_cast<i32>(i));
        if (at < kItems || at + li::kSize > kItems + kItemBytes) return false;
        for (u32 b = 0; b < li::kSize; ++b) m.put8(at + b, item.data[b]);
        at = item.u32(li::kNext);
    }
    return true;
}

// Lays the rows as the screen does, each frame drawing the list before the
// row switch hides or shows a row, then copies its record and items to the
// guest at the same addresses.
inline bool lay(PcRaceMemory& m, const u32 (&w)[8]) {
    return lay_rows(w, true) && hooked(0x4ED3E0, {}) && copy_to_guest(m, w);
}

// What a caller reads: the selected row, the item count, each row's shown
// and choosable words; from the guest after the translation.
inline std::vector<u32> guest_reads(const PcRaceMemory& m, u32 count) {
    std::vector<u32> out{m.u32(kList + fl::kSelected), m.u32(kList + fl::kCount)};
    u32 at = m.u32(kList + fl::kFirst);
    for (u32 i = 0; i < count && at != 0; ++i) {
        out.push_back(m.u32(at + li::kShown));
        out.push_back(m.u32(at + li::kSelectable));
        at = m.u32(at + li::kNext);
    }
    return out;
}
// The same from the widgets' list after the native body.
inline std::vector<u32> native_reads(u32 count) {
    platform::FrontendList& list = screen().list();
    const driving::Bytes record = list.list();
    std::vector<u32> out{record.u32(fl::kSelected), record.u32(fl::kCount)};
    for (u32 i = 0; i < count; ++i) {
        const driving::Bytes item = list.item(static_cast<i32>(i));
        if (item.data == nullptr) break;
        out.push_back(item.u32(li::kShown));
        out.push_back(item.u32(li::kSelectable));
    }
    return out;
}

}  // namespace velora::test::modules_startup
