// The states the screens' differential target lays for each LAN screen and
// widget pair: small records in the rig's scratch block (addresses made
// with twin()), and objects the native rows build on the module's heap as
// the screens build them (a text widget with a printed and split text, a
// label with its marquee set up, a value bar placed), each case placing
// the object's bytes again so that an input may perturb them.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_window.h"
#include "frontend/frontend_scroll_text.h"
#include "frontend/frontend_text_widget.h"
#include "install/category_files.h"
#include "lan/lan_state.h"
#include "network/pc_network_services.h"
#include "runtime/object_records.h"
#include "support/lan_screens_twin_rig.h"
#include "support/lan_screens_twin_routes.h"
#include "support/lan_screens_twin_screen_cases.h"
#include "support/lan_screens_twin_wait_cases.h"
#include "support/network_twin_cases.h"
#include "support/licence_grade_cases.h"
#include "install/race_asset_packs.h"

namespace velora::test_support {

namespace lan_screens_twin_detail {

inline std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

inline TwinBytes zeros(std::uint32_t at, std::uint32_t size) {
    return TwinBytes::raw(at, std::vector<std::uint8_t>(size, 0));
}
inline TwinBytes pattern(std::uint32_t at, std::uint32_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37));
    return TwinBytes::raw(at, std::move(bytes));
}
inline TwinBytes floats(std::uint32_t at, std::initializer_list<float> values) {
    std::vector<std::uint8_t> bytes;
    for (const float f : values)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(bits(f) >> (8 * k)));
    return TwinBytes::raw(at, std::move(bytes));
}

inline std::uint32_t memory_u32(LanScreensTwinRig& rig, std::uint32_t at) { return rig.memory().u32(at); }

}  // namespace lan_screens_twin_detail

// Builds the objects on the rig's module (before it saves its state) and
// gives the cases over them.
inline std::vector<TwinCase> lan_screens_twin_cases(LanScreensTwinRig& rig) {
    using namespace lan_screens_twin_detail;
    using u32 = std::uint32_t;
    namespace vp = platform;
    constexpr u32 kAll = 0xFFFFFFFF, kAl = 0xFF;
    const u32 rec = twin(0x100);  // a small record in the scratch block
    const u32 other = twin(0x800);
    const u32 said = twin(0x1800);  // a text in the scratch block
    const TwinBytes text = TwinBytes::text(said, "Host 7 has %d players");

    // A text widget holding a printed text of three lines, split into the
    // shared line table.
    const u32 widget = rig.alloc(vp::text_widget::kSize);
    rig.native(0x48E590, widget);
    const u32 plain = rig.text("%s");
    rig.native(0x48EE80, 0, {widget, plain, rig.text("first line\nsecond\nthird and last")});
    rig.native(0x48EA50, widget, {rig.text("first line\nsecond\nthird and last")});
    const u32 wrapped = rig.alloc(vp::text_widget::kSize);
    rig.native(0x48E590, wrapped);
    rig.native(0x48EE80, 0, {wrapped, plain, rig.text("a text that wraps over a narrow box of the screen")});
    // A style record: its own text as the format, then its shape.
    const u32 style = rig.alloc(vp::text_widget::kSize);
    rig.native(0x48E590, style);
    rig.native(0x48EE80, 0, {style, plain, rig.text("Styled %%")});
    // A label with its marquee set up.
    const u32 label = rig.alloc(vp::scroll_text::kSize);
    rig.native(0x4EDC80, label);
    rig.native(0x4EDAF0, label, {rig.text("A label that runs past its width"), 40, 60, 120, 0xFF00FF00});
    // A value bar placed.
    const u32 bar = rig.alloc(vp::item_bar::kSize);
    rig.native(0x51F570, bar);
    rig.native(0x51F580, bar, {bits(100.0f), bits(200.0f), 64, 3});

    // List rows and panels built as the screens build them.
    const u32 choice_row = rig.alloc(vp::choice_item::kSize);
    rig.native(0x48DAD0, choice_row);
    const u32 menu_row = rig.alloc(vp::list_item::kSize);
    rig.native(0x4ED100, menu_row);
    const u32 panel = rig.alloc(vp::frontend_window::kSize);
    rig.native(0x48C490, panel);
    // A panel opened as a screen opens one, with its title, message and
    // both buttons, for its message scroll over a text of a few lines.
    const u32 opened = rig.alloc(vp::frontend_window::kSize);
    rig.native(0x48C490, opened);
    rig.native(0x48D0C0, opened, {rig.text("Title"), rig.text("A message"), 3, bits(40.0f), bits(60.0f), bits(320.0f),
                                  bits(220.0f), 10, 0});
    const u32 scrolled = twin(0x1900);
    const TwinBytes scrolled_text = TwinBytes::text(
        scrolled, "a message that scrolls over the panel, line after line of words, until it runs past the bottom of "
                  "the box and leaves some lines below it, more than the box shows at once");

    // A host list of five text rows, three shown, scrolling, and a menu of
    // five text rows, three shown, both set up without a sprite table, as
    // the host list and the rooms set theirs up; their host objects made
    // anew for each run.
    const u32 list = rig.alloc(vp::choice_list::kSize), format = rig.alloc(vp::text_format::kSize);
    rig.native(0x48E310, list);
    rig.native(0x48D570, format);
    rig.native(0x48D970, list, {0, 1, kAll, kAll, 1, 3, format, 1});
    for (u32 i = 0; i < 5; ++i) rig.native(0x48DB30, list, {rig.text("Host " + std::to_string(i))});
    const u32 menu = rig.alloc(vp::frontend_list::kSize);
    rig.native(0x4ED950, menu);
    rig.native(0x4ECFB0, menu, {0, bits(200.0f), 1, 1, 3});
    for (u32 i = 0; i < 5; ++i) rig.native(0x4ED160, menu, {rig.text("Row " + std::to_string(i)), 0});
    rig.made_anew_each_run(list);
    rig.made_anew_each_run(menu);
    std::vector<TwinBytes> list_bytes{rig.record(list, vp::choice_list::kSize)};
    for (u32 row = memory_u32(rig, list + vp::choice_list::kFirst); row != 0 && list_bytes.size() < 7;
         row = memory_u32(rig, row + vp::choice_item::kNext))
        list_bytes.push_back(rig.record(row, vp::choice_item::kSize));
    std::vector<TwinBytes> menu_bytes{rig.record(menu, vp::frontend_list::kSize)};
    for (u32 item = memory_u32(rig, menu + vp::frontend_list::kFirst); item != 0 && menu_bytes.size() < 7;
         item = memory_u32(rig, item + vp::list_item::kNext))
        menu_bytes.push_back(rig.record(item, vp::list_item::kSize));

    // The message box: one built, and two set up over the shared message
    // (a question with its two answers, a long notice that scrolls), their
    // answer menus made anew for each run.
    constexpr u32 kBoxSize = 4900, kBoxMenu = 52;
    constexpr u32 kMessageId = 0x65D008, kMessageText = 0x65D00C, kMessageKind = 0x65E00C, kMessageLayer = 0x65E010;
    auto message = [&](const std::string& t, u32 kind) {
        vp::PcRaceMemory& m = rig.memory();
        for (std::size_t i = 0; i <= t.size(); ++i)
            m.put8(kMessageText + static_cast<u32>(i), i < t.size() ? static_cast<std::uint8_t>(t[i]) : 0);
        m.put32(kMessageId, 7);
        m.put32(kMessageKind, kind);
        m.put32(kMessageLayer, 10);
    };
    const u32 built_box = rig.alloc(kBoxSize);
    rig.native(0x4926F0, built_box);
    rig.made_anew_each_run(built_box + kBoxMenu);
    const std::string notice(1100, 'n');
    const u32 long_box = rig.alloc(kBoxSize);
    rig.native(0x4926F0, long_box);
    message(notice, 24);
    rig.native(0x4927B0, long_box);
    rig.made_anew_each_run(long_box + kBoxMenu);
    const u32 box = rig.alloc(kBoxSize);
    rig.native(0x4926F0, box);
    message("Leave the room?", 3);
    rig.native(0x4927B0, box);
    rig.made_anew_each_run(box + kBoxMenu);
    // The boxes' slots are called through their class tables, as a
    // screen's are: the input leaves their class words.
    for (const u32 b : {built_box, long_box, box}) rig.keeps_its_object(b);
    auto box_bytes = [&](u32 at, u32 kind) {
        std::vector<TwinBytes> v{rig.record(at, kBoxSize), TwinBytes::words(kMessageKind, {kind}),
                                 TwinBytes::words(kMessageLayer, {10})};
        for (u32 item = memory_u32(rig, at + kBoxMenu + vp::frontend_list::kFirst); item != 0 && v.size() < 8;
             item = memory_u32(rig, item + vp::list_item::kNext))
            v.push_back(rig.record(item, vp::list_item::kSize));
        return v;
    };

    const TwinBytes w = rig.record(widget, vp::text_widget::kSize);
    const TwinBytes wr = rig.record(wrapped, vp::text_widget::kSize);
    const TwinBytes st = rig.record(style, vp::text_widget::kSize);
    const TwinBytes lb = rig.record(label, vp::scroll_text::kSize);
    const TwinBytes br = rig.record(bar, vp::item_bar::kSize);
    // The allocation-state stack: four slots and the count after them.
    TwinBytes stack = TwinBytes::words(0x7B1194, {0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 2});

    std::vector<TwinCase> c;
    auto add = [&](const char* name, u32 routine, u32 self, std::vector<u32> args, std::vector<TwinBytes> placed,
                   u32 mask) {
        TwinCase t{name, routine, self, std::move(args), std::move(placed), {}, 0, mask, 0, {}};
        c.push_back(std::move(t));
    };
    // ---- Field setters and readers of the screens' records
    add("word +4 set", 0x440DF0, rec, {5}, {zeros(rec, 64)}, kAll);
    add("flag bit read", 0x4474E0, rec, {13}, {pattern(rec, 80)}, kAl);
    add("flag bit past the bytes", 0x4474E0, rec, {300}, {pattern(rec, 80)}, kAl);
    // An unlock cell below the two it tests for (never, always) is a
    // negative bit number: its byte is the signed eighth, its bit the low
    // three bits.
    add("flag bit -3, in the first byte", 0x4474E0, rec, {static_cast<u32>(-3)}, {pattern(rec, 80)}, kAl);
    add("flag bit -9, in the byte before", 0x4474E0, rec, {static_cast<u32>(-9)}, {pattern(rec, 80)}, kAl);
    add("word +32 set", 0x48E250, rec, {7}, {zeros(rec, 64)}, 0);
    add("words +36 +40 set", 0x48E260, rec, {7, 9}, {zeros(rec, 64)}, 0);
    add("words +1116 +1120 set", 0x48E280, rec, {7, 9}, {zeros(rec, 1200)}, 0);
    add("word +44 set", 0x48E2A0, rec, {7}, {zeros(rec, 64)}, kAll);
    add("table word set", 0x48E500, rec, {}, {zeros(rec, 16)}, 0);
    add("words +52 +56 set", 0x48E510, rec, {7, 9}, {zeros(rec, 64)}, 0);
    add("table word set again", 0x48E630, rec, {}, {zeros(rec, 16)}, 0);
    add("nothing to do", 0x49A650, rec, {}, {}, kAll);
    add("word +136 set", 0x4EDDA0, rec, {7}, {zeros(rec, 160)}, kAll);
    add("first word set", 0x4F1CE0, rec, {7}, {zeros(rec, 8)}, kAll);
    add("bar flags cleared", 0x51F560, rec, {}, {pattern(rec, 64)}, kAll);
    // A release: its answer is read by no caller.
    add("bar released", 0x51F570, rec, {}, {pattern(rec, 64)}, 0);
    add("bar flag set", 0x51F6A0, rec, {1}, {zeros(rec, 64)}, 0);
    add("the object itself", 0x570AC0, rec, {}, {}, kAll);
    // ---- The allocation-state stack, vectors and motion
    add("state pushed", 0x440D50, 0, {0x55}, {stack}, 0);
    add("state popped", 0x440D70, 0, {}, {stack}, kAll);
    add("vectors added", 0x40EF10, 0, {rec, other}, {floats(rec, {1.5f, -2.0f, 3.25f}), floats(other, {0.5f, 4.0f, -1.0f})}, 0);
    add("vector scaled", 0x40F050, 0, {rec, other, bits(2.5f)},
        {floats(rec, {1.5f, -2.0f, 3.25f}), floats(other, {0.5f, 4.0f, -1.0f})}, 0);
    add("motion towards a point", 0x445E60, rec, {bits(50.0f), bits(-10.0f), bits(4.0f)},
        {floats(rec, {10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})}, 0);
    add("motion at once", 0x445E60, rec, {bits(7.0f), bits(8.0f), bits(0.0f)},
        {floats(rec, {10.0f, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})}, 0);
    add("course open", 0x447520, rec, {3}, {pattern(rec, 80)}, kAll);
    add("course past the table", 0x447520, rec, {99}, {pattern(rec, 80)}, kAll);
    // ---- Text widgets, the label and the bar
    add("text width", 0x42C370, 0, {said}, {text}, kAll);
    add("placed widget built", 0x48E4D0, rec, {}, {zeros(rec, vp::kPlacedWidgetSize)}, kAll);
    add("widget styled", 0x48F2D0, widget, {style}, {w, st}, 0);
    add("text scrolled", 0x48E6D0, widget, {said, 0, 0, 200, 400, 1}, {w, text}, kAll);
    // A scale of 0.0 leaves the 1.0 the font's selection set.
    add("text scrolled at scales of 0.0", 0x48E6D0, widget, {said, 0, 0, 200, 400, 1},
        {w, text, floats(widget + vp::text_widget::kScaleX, {0.0f, -0.0f})}, kAll);
    rig.draws_in_callers_style(0x48F040);
    rig.draws_in_callers_style(0x48F0B0);
    add("split lines drawn", 0x48F040, widget, {}, {w}, 0);
    add("wrapped lines drawn", 0x48F0B0, wrapped, {}, {wr}, 0);
    add("label built", 0x4EDC80, rec, {}, {zeros(rec, vp::scroll_text::kSize)}, kAll);
    add("label text", 0x4EDD50, label, {said}, {lb, text}, 0);
    add("bar placed", 0x51F580, bar, {bits(10.0f), bits(20.0f), 100, 3}, {br}, 0);
    add("bar drawn", 0x51F5B0, bar, {}, {br}, 0);
    // ---- Grades, the race's reset and a room's resource
    add("group grade", 0x4E82A0, 0, {2, 0}, {}, kAll);
    add("group grade past the groups", 0x4E82A0, 0, {7, 0}, {}, kAll);
    add("group grade of a licence", 0x4E82A0, 0, {3, rec}, {pattern(rec, 0x700)}, kAll);
    add("new race", 0x4F50D0, 0, {}, {}, 0);
    add("room resource reset", 0x4EE380, rec, {}, {zeros(rec, 1300)}, 0);
    // ---- List rows, menus and panels
    add("choice row built", 0x48DAD0, rec, {}, {zeros(rec, vp::choice_item::kSize)}, kAll);
    add("choice row released", 0x48DA20, choice_row, {}, {rig.record(choice_row, vp::choice_item::kSize)}, 0);
    add("choice row linked", 0x48DA80, rec, {choice_row},
        {zeros(rec, vp::choice_list::kSize), rig.record(choice_row, vp::choice_item::kSize)}, 0);
    add("menu row built", 0x4ED100, rec, {}, {zeros(rec, vp::list_item::kSize)}, kAll);
    add("menu row released", 0x4ED020, menu_row, {}, {rig.record(menu_row, vp::list_item::kSize)}, 0);
    add("menu row linked", 0x4ED080, rec, {menu_row},
        {zeros(rec, vp::frontend_list::kSize), rig.record(menu_row, vp::list_item::kSize)}, 0);
    add("menu built", 0x4ED950, rec, {}, {zeros(rec, vp::frontend_list::kSize)}, kAll);
    add("panel built", 0x48C490, rec, {}, {zeros(rec, vp::frontend_window::kSize)}, kAll);
    add("panel released", 0x48C520, panel, {}, {rig.record(panel, vp::frontend_window::kSize)}, 0);
    add("panel deleted", 0x48CED0, panel, {1}, {rig.record(panel, vp::frontend_window::kSize)}, kAll);
    add("panel released, kept", 0x48CED0, panel, {0}, {rig.record(panel, vp::frontend_window::kSize)}, kAll);
    for (const auto& [first, narrow] : {std::pair<u32, u32>{0, 0}, {2, 1}, {0, 0x100}})
        add("panel's message scrolled", 0x48CE20, opened, {scrolled, first, narrow},
            {rig.record(opened, vp::frontend_window::kSize), scrolled_text}, kAll);
    // The message widget's scales of 0.0, down alone and both: each keeps
    // the 1.0 the font's selection set.
    for (const auto& [across, down] : {std::pair<float, float>{1.0f, 0.0f}, {0.0f, 0.0f}})
        add("panel's message scrolled at a scale of 0.0", 0x48CE20, opened, {scrolled, 0, 0x100},
            {rig.record(opened, vp::frontend_window::kSize), scrolled_text,
             floats(opened + vp::frontend_window::kMessage + vp::text_widget::kScaleX, {across, down})},
            kAll);
    // ---- The message box
    add("message box made", 0x441C90, 0, {}, {}, kAll);
    add("message box built", 0x4926F0, rec, {}, {zeros(rec, kBoxSize)}, kAll);
    {
        std::vector<TwinBytes> question = box_bytes(built_box, 3);
        question.push_back(TwinBytes::text(kMessageText, "Leave the room?"));
        add("message box set up", 0x4927B0, built_box, {}, question, kAl);
        std::vector<TwinBytes> long_notice = box_bytes(built_box, 24);
        long_notice.push_back(TwinBytes::text(kMessageText, notice));
        add("message box set up for a long notice", 0x4927B0, built_box, {}, long_notice, kAl);
    }
    for (const u32 answer : {0u, 1u, 2u, 4u, 8u, 9u, 10u})
        add("an answer passed on", 0x491FE0, rec, {answer, 0}, {zeros(rec, 64)}, 0);
    add("message box freed", 0x492750, box, {}, box_bytes(box, 3), 0);
    add("message box ready to close", 0x492A00, box, {}, box_bytes(box, 3), kAll);
    add("message box back to the title", 0x492A40, 0, {}, {}, 0);
    add("message box back to the title, the game byte clear", 0x492A40, 0, {}, {}, 0);
    c.back().game_byte = 0;
    for (const u32 kind : {0u, 1u, 3u, 15u, 29u, 40u})
        add("message box cancelled", 0x492A80, box, {}, box_bytes(box, kind), kAll);
    add("message box suspended", 0x492B50, box, {}, box_bytes(box, 3), kAll);
    add("message box deleted", 0x492B70, box, {1}, box_bytes(box, 3), kAll);
    add("message box taken down, kept", 0x492B70, box, {0}, box_bytes(box, 3), kAll);
    add("message box controlled", 0x492B90, box, {}, box_bytes(box, 3), kAll);
    add("message box controlled over a long notice", 0x492B90, long_box, {}, box_bytes(long_box, 24), kAll);
    // The pad's up or down held over a long notice: the notice scrolls
    // while it has lines above (0x65E018) or more below (0x65E014), the
    // menu moves otherwise; and over a short box, confirm and back.
    for (const auto& [buttons, more, first] :
         {std::tuple<u32, std::uint8_t, u32>{0x800, 1, 3}, {0x800, 0, 3}, {0x400, 1, 3}, {0x400, 1, 0}}) {
        std::vector<TwinBytes> scrolled = box_bytes(long_box, 24);
        scrolled.push_back(TwinBytes::raw(0x65E014, {more, 0, 0, 0, static_cast<std::uint8_t>(first), 0, 0, 0}));
        add("message box scrolled by the pad", 0x492B90, long_box, {}, scrolled, kAll);
        c.back().buttons = buttons;
    }
    for (const u32 buttons : {0x1u, 0x8u, 0x800u}) {
        add("message box answered by the pad", 0x492B90, box, {}, box_bytes(box, 3), kAll);
        c.back().buttons = buttons;
    }
    // Closing (+4896) with an answer given: ready outside the variants 3
    // and 4 when no answer is kept (+4897), back to the title; in variant
    // 3 with the answer kept, ready when the owner shows nothing over it,
    // the answer state set.
    for (const auto& [kept, variant] : {std::pair<std::uint8_t, u32>{0, 0}, {1, 3}, {1, 0}}) {
        std::vector<TwinBytes> closing = box_bytes(box, 3);
        closing.push_back(TwinBytes::raw(box + 4896, {1, kept}));
        closing.push_back(TwinBytes::words(0x65994C, {1}));
        closing.push_back(TwinBytes::words(0x780258, {variant}));
        closing.push_back(TwinBytes::raw(0x830C00, {0}));
        add("message box closing with an answer", 0x492B90, box, {}, closing, kAll);
    }
    {
        std::vector<TwinBytes> question = box_bytes(box, 3);
        question.push_back(TwinBytes::text(kMessageText, "Leave the room?"));
        add("message box drawn", 0x492FB0, box, {}, question, 0);
        std::vector<TwinBytes> long_notice = box_bytes(long_box, 24);
        long_notice.push_back(TwinBytes::text(kMessageText, notice));
        add("message box drawn over a long notice", 0x492FB0, long_box, {}, long_notice, 0);
        // Its message widget at another scale: each side measures the
        // notice in its own style, and every byte but the more-below one is
        // compared.
        long_notice.push_back(TwinBytes::words(long_box + 0x70 + 0x4D4 + 0x478, {0x40000000}));
        add("message box drawn over a long notice at another scale", 0x492FB0, long_box, {}, long_notice, 0);
    }
    // ---- The LAN screens' factories and constructors
    for (const u32 factory : {0x441690u, 0x4416F0u, 0x441750u, 0x441D50u, 0x441DB0u})
        add("a screen made", factory, 0, {}, {}, kAll);
    // Each factory over a heap with no block left: no object, and nothing
    // built or called.
    for (const u32 factory : {0x441C90u, 0x441690u, 0x4416F0u, 0x441750u, 0x441D50u, 0x441DB0u}) {
        add("a screen made with the heap full", factory, 0, {}, {}, kAll);
        c.back().heap_full = true;
    }
    for (const auto& [constructor, size] : {std::pair<u32, u32>{0x4C6300, 8704}, {0x4C6FD0, 12744}, {0x4C8030, 7952},
                                            {0x4DC080, 216}, {0x4DCC00, 4840}}) {
        const u32 at = rig.alloc(size);
        add("a screen built", constructor, at, {}, {zeros(at, size)}, kAll);
    }
    // The wait and error screens, as their factories make them: each slot
    // over the screen's bytes.
    {
        const u32 wait = rig.native(0x441D50, 0), error = rig.native(0x441DB0, 0);
        const std::vector<TwinBytes> wait_bytes{rig.record(wait, 216)}, error_bytes{rig.record(error, 4840)};
        for (const u32 slot : {0x4DC0E0u, 0x4DC140u, 0x4DC1A0u, 0x4DCBC0u})
            add("the wait screen's slot", slot, wait, {}, wait_bytes, kAll);
        for (const u32 flags : {0u, 1u}) add("the wait screen deleted", 0x4DCBE0, wait, {flags}, wait_bytes, kAll);
        // Its animation held for a few frames (the resource's keep word):
        // not ready, though it has no sprite yet.
        std::vector<TwinBytes> held = wait_bytes;
        held.push_back(TwinBytes::words(wait + 0x38 + 8, {0xFFFFFFFF}));
        held.push_back(TwinBytes::words(wait + 0x38 + 36, {5}));
        add("the wait screen's frame, its animation held", 0x4DC1A0, wait, {}, held, kAll);
        // A session closing (0x7D68BF) with no session left: its close
        // ready or not (0x7D68BE), the frontend busy or not (0x830C00), in
        // a lobby state that waits (5), one of the closing ones (10) or
        // the one that holds the close (19).
        for (const auto& [ready, busy, state] : {std::tuple<std::uint8_t, std::uint8_t, u32>{1, 0, 5}, {1, 1, 5},
                                                 {0, 0, 10}, {1, 1, 10}, {1, 0, 19}}) {
            std::vector<TwinBytes> closing = wait_bytes;
            closing.push_back(TwinBytes::raw(0x7D68BC, {0, 0, ready, 1}));
            closing.push_back(TwinBytes::raw(0x830C00, {busy}));
            closing.push_back(TwinBytes::words(0x7D68D8, {state}));
            closing.push_back(TwinBytes::words(0x7D68AC, {0}));
            add("the wait screen's frame, a session closing", 0x4DC1A0, wait, {}, closing, kAll);
        }
        for (const u32 slot : {0x4DCC60u, 0x4DCCC0u, 0x4DCD60u, 0x4DD190u, 0x4DD1B0u})
            add("the error screen's slot", slot, error, {}, error_bytes, kAll);
        // The error whose text is the table's format (its last text): the
        // copy takes a zero word for each of its conversions.
        {
            std::vector<TwinBytes> formatted = error_bytes;
            formatted.push_back(TwinBytes::words(0x7D68CC, {lan_screens_twin_rulings_detail::kScreensTwinTexts - 1 - 568}));
            add("the error screen opened over a text of conversions", 0x4DCCC0, error, {}, formatted, kAll);
        }
        // The owner's stack, two screens deep: the one under the top (the
        // owner's previous state) and the top (its last), whose classes
        // decide where a screen goes after a shutdown or a lost session.
        const u32 under = rig.owner_screen(), top = rig.owner_screen();
        const auto stacked = [&](u32 below, u32 last) {
            namespace ol = velora::driving::owner_layout;
            const u32 owner = velora::platform::lan::kOwnerWindow;
            return std::vector<TwinBytes>{TwinBytes::words(owner + ol::kStack + 4, {under, top}),
                                          TwinBytes::words(owner + ol::kStackDepth, {2}),
                                          TwinBytes::words(under, {0, 0, below, 0}),
                                          TwinBytes::words(top, {0, 0, last, 0})};
        };
        // A service shut down while the wait screen is up (event pair B
        // with its shutdown byte, no session busy): the next screen by the
        // owner's last and previous classes.
        for (const auto& [below, last] : {std::pair<u32, u32>{3, 7}, {3, 8}, {3, 11}, {3, 13}, {12, 21}, {3, 21}, {3, 5}}) {
            std::vector<TwinBytes> shut = wait_bytes;
            shut.push_back(TwinBytes::raw(wait + 52, {1}));
            std::vector<std::uint8_t> lobby(32, 0);
            lobby[2] = lobby[3] = 1;  // 0x7D68BE, 0x7D68BF
            lobby[0x15] = 1;          // 0x7D68D1
            lobby[0x1C] = 5;          // the lobby state, 0x7D68D8
            shut.push_back(TwinBytes::raw(0x7D68BC, lobby));
            shut.push_back(TwinBytes::words(0x7D68AC, {0, 0}));
            shut.push_back(TwinBytes::raw(0x830C00, {0}));
            shut.push_back(TwinBytes::words(0x63AA70, {0xFFFFFFFF}));
            for (TwinBytes& b : stacked(below, last)) shut.push_back(std::move(b));
            add("the wait screen's frame after a shutdown", 0x4DC1A0, wait, {}, shut, kAll);
        }
        // The error screen confirmed (the pad's confirm held) with a notice
        // up: a drop requested in a lobby state that takes it (5) or not
        // (31: the owner's last class decides), the states that reset (28)
        // or only wait (30), and the error that leaves the session (9).
        for (const auto& [state, request, code, last] :
             {std::tuple<u32, std::uint8_t, u32, u32>{5, 1, 0, 3}, {5, 0, 0, 3}, {31, 1, 0, 12}, {31, 0, 0, 8},
              {28, 0, 0, 3}, {30, 0, 0, 3}, {6, 0, 9, 3}}) {
            std::vector<TwinBytes> confirmed = error_bytes;
            std::vector<std::uint8_t> lobby(16, 0);
            for (std::size_t k = 0; k < 4; ++k) lobby[k] = static_cast<std::uint8_t>(code >> (8 * k));
            lobby[4] = 1;        // the notice, 0x7D68D0
            lobby[7] = request;  // 0x7D68D3
            for (std::size_t k = 0; k < 4; ++k) lobby[12 + k] = static_cast<std::uint8_t>(state >> (8 * k));
            confirmed.push_back(TwinBytes::raw(0x7D68CC, lobby));
            for (TwinBytes& b : stacked(3, last)) confirmed.push_back(std::move(b));
            add("the error screen's frame, confirmed", 0x4DCD60, error, {}, confirmed, kAll);
            c.back().buttons = 0x1;
        }
        for (const u32 flags : {0u, 1u}) add("the error screen deleted", 0x4DD1C0, error, {flags}, error_bytes, kAll);
    }
    add("host list drawn", 0x48DDA0, list, {}, list_bytes, 0);
    // With its scroll arrows on (+29), the cursor (+0) past the rows shown
    // first: an arrow up, and one down while rows lie below.
    for (const u32 selected : {3u, 4u}) {
        std::vector<TwinBytes> scrolled = list_bytes;
        scrolled.push_back(TwinBytes::raw(list + 29, {1}));
        scrolled.push_back(TwinBytes::words(list, {selected}));
        add("host list drawn with its arrows, scrolled", 0x48DDA0, list, {}, scrolled, 0);
    }
    // A scrolling window whose first row and row count sum past the sign
    // bit: the game's 32-bit sum wraps below the cursor, so the window
    // steps on towards the row count rather than back.
    {
        std::vector<TwinBytes> wrapped = list_bytes;
        wrapped.push_back(TwinBytes::raw(list + 1132, {1}));
        // As bytes: a word laid by value would be read as a scratch address.
        wrapped.push_back(TwinBytes::raw(list + 1136, {0xF0, 0xFF, 0xFF, 0x7F, 0xF0, 0xFF, 0xFF, 0x7F}));
        wrapped.push_back(TwinBytes::words(list, {3}));
        add("host list drawn with its window summing past the sign bit", 0x48DDA0, list, {}, wrapped, 0);
    }
    // Rows that lie over each other: the chain starts at the second row
    // (A), whose link names a hidden row B laid before it so that B's link
    // is the word A's sprite reset clears (its +40); B's link names the
    // fourth row (C), whose sprite holds a mark in that word. The draw reads
    // each link once its row is done, so A's reset ends the chain at B and
    // C keeps its mark; a draw that took the links first would reset C. B
    // holds a built row's head and resources over the first row's bytes.
    {
        constexpr u32 kDropped = velora::driving::ui_record::kDropped;
        std::vector<u32> rows;
        for (u32 row = memory_u32(rig, list + vp::choice_list::kFirst); row != 0 && rows.size() < 4;
             row = memory_u32(rig, row + vp::choice_item::kNext))
            rows.push_back(row);
        if (rows.size() == 4) {
            const u32 a = rows[1], c = rows[3];
            const u32 b = a + vp::choice_item::kSprite + kDropped - vp::choice_item::kNext;
            const TwinBytes built = rig.record(choice_row, vp::choice_item::kSize);
            std::vector<TwinBytes> over = list_bytes;
            over.push_back(TwinBytes::raw(b, std::vector<std::uint8_t>(built.bytes.begin(), built.bytes.begin() + 336)));
            over.push_back(TwinBytes::words(list + vp::choice_list::kFirst, {a}));
            over.push_back(TwinBytes::words(a + vp::choice_item::kNext, {b}));
            over.push_back(TwinBytes::words(a + vp::choice_item::kSprite + kDropped, {c}));
            over.push_back(TwinBytes::words(c + vp::choice_item::kSprite + kDropped, {0x1234}));
            add("host list drawn over rows that lie over each other", 0x48DDA0, list, {}, over, 0);
        }
    }
    // A list of sprite rows without markers, set up with a table of more
    // entries than the 64 the native list copies (each word its own): a
    // row naming an entry of the copy, one just past it (64), and one
    // below the table (-2).
    {
        const u32 table = rig.alloc(12 * 66), sprites = rig.alloc(vp::choice_list::kSize);
        for (u32 i = 0; i < 3 * 66; ++i) rig.memory().put32(table + 4 * i, 0x1000 + i);
        rig.native(0x48E310, sprites);
        rig.native(0x48D970, sprites, {table, 0, kAll, kAll, 0, 3, 0, 1});
        for (u32 i = 0; i < 3; ++i) rig.native(0x48DB30, sprites, {rig.text("Sprite " + std::to_string(i))});
        std::vector<TwinBytes> drawn{rig.record(sprites, vp::choice_list::kSize)};
        std::vector<u32> rows;
        for (u32 row = memory_u32(rig, sprites + vp::choice_list::kFirst); row != 0 && rows.size() < 3;
             row = memory_u32(rig, row + vp::choice_item::kNext))
            rows.push_back(row);
        for (const u32 row : rows) drawn.push_back(rig.record(row, vp::choice_item::kSize));
        drawn.push_back(rig.record(table, 12 * 66));
        for (const u32 entry : {5u, 64u, 0xFFFFFFFEu}) {
            std::vector<TwinBytes> named = drawn;
            for (std::size_t r = 0; r < rows.size(); ++r)
                named.push_back(TwinBytes::words(rows[r] + vp::choice_item::kEntry, {r == 1 ? entry : u32{2}}));
            add("sprite list drawn", 0x48DDA0, sprites, {}, named, 0);
        }
        // A scrolling window near the top of its word: its end, added in
        // 32 bits, wraps below the selection, which moves the window on.
        for (const u32 first : {0x7FFFFFF0u, 0x7FFFFFFFu}) {
            std::vector<TwinBytes> scrolled = drawn;
            scrolled.push_back(TwinBytes::raw(sprites + vp::choice_list::kScrolling, {1}));
            // As bytes: a word laid by value would be read as a scratch address.
            scrolled.push_back(TwinBytes::raw(sprites + vp::choice_list::kFirstVisible,
                                              {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8),
                                               static_cast<std::uint8_t>(first >> 16),
                                               static_cast<std::uint8_t>(first >> 24), 0x20, 0, 0, 0}));
            add("sprite list scrolled past the top of its word", 0x48DDA0, sprites, {}, scrolled, 0);
        }
    }
    add("host list destroyed", 0x48E490, list, {}, list_bytes, 0);
    add("menu destroyed", 0x4EDAB0, menu, {}, menu_bytes, 0);
    // The network-race flag: the network set holds no body of it, the bulk
    // set's body runs as the translation half.
    for (const u32 flag : {0u, 1u, 0xFFFFFFFFu}) {
        add("the network-race flag", 0x49B450, 0, {flag}, {TwinBytes::words(0x8369C0, {0x5A5A5A5A})}, kAll);
        c.back().bulk = true;
    }
    const LanScreensLaid screens = lan_screens_twin_screen_cases(rig, c);
    // ---- Laid after the screens' cases, so that the cases before keep
    // their numbers (the seeds name some by number).
    // A text of 100 characters or more through the kept-scroll setter:
    // both keep 99 and end the text at the buffer's last byte.
    {
        const u32 long_name = twin(0x1A00);
        add("label text of 120 characters", 0x4EDD50, label, {long_name},
            {lb, TwinBytes::text(long_name, std::string(120, 'L'))}, 0);
    }
    // The question's first answer indented off the screen: 24,064 pixels
    // (its label far right) and 65,280 (past the pen's 16 bits, its label
    // lands left of the screen). The answer menu's draw is the module's on
    // both sides; its glyphs are compared as the clip span shows them.
    for (const u32 indent : {0x5E00u, 0xFF00u}) {
        std::vector<TwinBytes> question = box_bytes(box, 3);
        question.push_back(TwinBytes::text(kMessageText, "Leave the room?"));
        for (u32 k = 0; k < 4; ++k) question[3].bytes[vp::list_item::kIndent + k] = static_cast<std::uint8_t>(indent >> (8 * k));
        add("message box drawn over an answer indented off the screen", 0x492FB0, box, {}, question, 0);
    }
    // The host list (arrows on, three rows shown, scrolling) with its
    // window at the top of its word and the selection past the count, so
    // that the window stays: its end, added in 32 bits, wraps past the sign
    // bit, and the down arrow shows.
    {
        std::vector<TwinBytes> topped = list_bytes;
        topped.push_back(TwinBytes::raw(list + vp::choice_list::kSelected, {5, 0, 0, 0}));
        topped.push_back(TwinBytes::raw(list + vp::choice_list::kArrows, {1}));
        topped.push_back(TwinBytes::raw(list + vp::choice_list::kScrolling, {1}));
        // As bytes: a word laid by value would be read as a scratch address.
        topped.push_back(TwinBytes::raw(list + vp::choice_list::kFirstVisible, {0xFF, 0xFF, 0xFF, 0x7F, 3, 0, 0, 0}));
        add("host list drawn with its window's end past the sign bit", 0x48DDA0, list, {}, topped, 0);
    }
    // The scrolling draw with a line height past the sign bit (0x8000003F)
    // and with a bottom far below zero: the last row a line fits from, the
    // bottom less the height, is the game's 32-bit difference.
    for (const auto& [height, bottom] : {std::pair<u32, u32>{0x8000003Fu, 400}, {0x20645869u, 0xA0000070u}}) {
        std::vector<std::uint8_t> h(4);
        for (u32 k = 0; k < 4; ++k) h[k] = static_cast<std::uint8_t>(height >> (8 * k));
        add("text scrolled past the word's ends", 0x48E6D0, widget, {said, 0, 0, 200, bottom, 1},
            {w, text, TwinBytes::raw(widget + vp::text_widget::kLineHeight, h)}, kAll);
    }
    // The vector add and scale over vectors one word apart: each component
    // is read and written before the next, so a later one reads what an
    // earlier one wrote.
    add("vectors added over each other", 0x40EF10, 0, {rec + 4, rec}, {floats(rec, {1.0f, 2.0f, 4.0f, 8.0f})}, 0);
    add("vector scaled over its source", 0x40F050, 0, {rec + 4, rec, bits(3.0f)},
        {floats(rec, {1.0f, 2.0f, 4.0f, 8.0f})}, 0);
    // The message box confirmed on its first answer (+52 the menu's
    // selection 0) or past its two (2), over each kind of message a screen
    // posts, with no session, one idle, one in a lobby (+5), and the game's
    // own LAN session hosting or joined, the owner's settings mode (+536)
    // 3 or not and its previous screen the network menu (8) or not.
    {
        namespace ol = velora::driving::owner_layout;
        const u32 owner = velora::platform::lan::kOwnerWindow;
        const u32 under = rig.owner_screen(), top = rig.owner_screen();
        struct Lobby {
            u32 session;
            std::uint8_t in_lobby, hosting;
        };
        const Lobby lobbies[] = {{0, 0, 0}, {screens.session, 0, 0}, {screens.session, 1, 0}, {0x98A650, 1, 0},
                                 {0x98A650, 1, 1}};
        for (const u32 kind : {0u, 1u, 2u, 3u, 14u, 19u, 20u, 22u, 23u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 31u, 40u})
            for (const Lobby& l : lobbies) {
                if (l.session != screens.session && l.session != 0 && kind != 1 && kind != 3) continue;
                std::vector<TwinBytes> v = box_bytes(box, kind);
                v.push_back(TwinBytes::raw(box + kBoxMenu, {0, 0, 0, 0}));
                v.push_back(TwinBytes::words(0x7D68AC, {l.session}));
                if (l.session != 0) v.push_back(TwinBytes::raw(l.session + 5, {l.in_lobby, 0, l.hosting}));
                add("message box confirmed on its first answer", 0x492B90, box, {}, v, kAll);
                c.back().buttons = 0x1;
            }
        for (const auto& [mode, previous] : {std::pair<std::uint8_t, u32>{3, 8}, {0, 8}, {3, 5}}) {
            for (const u32 kind : {3u, 20u}) {
                std::vector<TwinBytes> v = box_bytes(box, kind);
                v.push_back(TwinBytes::raw(box + kBoxMenu, {0, 0, 0, 0}));
                v.push_back(TwinBytes::words(0x7D68AC, {0x98A650}));
                v.push_back(TwinBytes::raw(0x98A650 + 5, {1, 0, 0}));
                v.push_back(TwinBytes::raw(owner + 536, {mode, 0, 0, 0}));
                v.push_back(TwinBytes::words(owner + static_cast<u32>(ol::kStack) + 4, {under, top}));
                v.push_back(TwinBytes::words(owner + static_cast<u32>(ol::kStackDepth), {2}));
                v.push_back(TwinBytes::words(under, {0, 0, previous, 0}));
                v.push_back(TwinBytes::words(top, {0, 0, 7, 0}));
                add("message box confirmed by the owner's mode and previous screen", 0x492B90, box, {}, v, kAll);
                c.back().buttons = 0x1;
            }
        }
        for (const u32 kind : {3u, 15u}) {
            std::vector<TwinBytes> v = box_bytes(box, kind);
            v.push_back(TwinBytes::raw(box + kBoxMenu, {2, 0, 0, 0}));
            add("message box confirmed past its answers", 0x492B90, box, {}, v, kAll);
            c.back().buttons = 0x1;
        }
        // Closing with the answer state clear.
        {
            std::vector<TwinBytes> v = box_bytes(box, 3);
            v.push_back(TwinBytes::raw(box + 4896, {1, 0}));
            v.push_back(TwinBytes::words(0x65994C, {0}));
            add("message box closing with its answer state clear", 0x492B90, box, {}, v, kAll);
        }
    }
    // The course test over the two courses always open, and the cancel
    // over the kinds of message it has no step of its own for.
    for (const u32 course : {1u, 4u, 0u, 14u, 29u, 30u})
        add("course open", 0x447520, rec, {course}, {pattern(rec, 80)}, kAll);
    for (const u32 kind : {2u, 5u, 7u, 19u})
        add("message box cancelled", 0x492A80, box, {}, box_bytes(box, kind), kAll);
    // A question of the lobby's query (kind 0) cancelled while the query
    // waits on its answer (0x98A5F4 set).
    {
        std::vector<TwinBytes> v = box_bytes(box, 0);
        v.push_back(TwinBytes::raw(0x98A5F4, {1}));
        add("message box cancelled while the query waits", 0x492A80, box, {}, v, kAll);
    }
    // An answer passed on over the session's players: none, the row named
    // past the list or within it; the kinds without a step; and the asks
    // about an entry whose record (+8, or the list's first word) is there.
    add("an answer passed on with no session", 0x491FE0, rec, {0, 0}, {zeros(rec, 64), TwinBytes::words(0x7D68AC, {0})}, 0);
    // The players' records are laid with their identities apart, so that
    // the mark lands on the one the row names.
    for (const u32 row : {1u, 2u, 3u, 5u, 0xFFFFFFFFu}) {
        std::vector<TwinBytes> v{zeros(rec, 64),
                                 TwinBytes::raw(0x659940, {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row >> 8),
                                                           static_cast<std::uint8_t>(row >> 16),
                                                           static_cast<std::uint8_t>(row >> 24)})};
        for (u32 k = 0; k < 3; ++k) {
            TwinBytes player = rig.record(0x7D6958 + 2160 * k, 2160);
            player.bytes[0] = static_cast<std::uint8_t>(0x41 + k);
            v.push_back(std::move(player));
        }
        add("an answer passed on over a player's row", 0x491FE0, rec, {0, 3}, std::move(v), 0);
    }
    for (const u32 answer : {3u, 5u, 11u})
        add("an answer passed on", 0x491FE0, rec, {answer, 0}, {zeros(rec, 64)}, 0);
    for (const u32 answer : {1u, 4u})
        add("an answer asking about an entry", 0x491FE0, rec, {answer, 0},
            {TwinBytes::words(rec, {other, 0, other, 0}), pattern(other, 64)}, 0);
    // The box set up over a question of kind 13; the pad's up and down
    // over a short box's answers, and over a long notice with its second
    // answer chosen.
    {
        std::vector<TwinBytes> question = box_bytes(built_box, 13);
        question.push_back(TwinBytes::text(kMessageText, "Leave the room?"));
        add("message box set up for a question of kind 13", 0x4927B0, built_box, {}, question, kAl);
    }
    for (const u32 buttons : {0x400u, 0x800u}) {
        add("message box's answers moved by the pad", 0x492B90, box, {}, box_bytes(box, 3), kAll);
        c.back().buttons = buttons;
        std::vector<TwinBytes> v = box_bytes(long_box, 24);
        v.push_back(TwinBytes::raw(long_box + kBoxMenu, {1, 0, 0, 0}));
        add("message box scrolled by the pad on its second answer", 0x492B90, long_box, {}, v, kAll);
        c.back().buttons = buttons;
    }
    std::vector<TwinCase> wait_cases_last = lan_screens_twin_wait_cases(rig, c);
    lan_screens_twin_room_cases(rig, c, screens);
    // Laid after the screens' cases, so that theirs keep their numbers.
    // The message box's close over each variant (3 and 4 wait for the
    // answer's state to settle), an answer kept or not, the close blocked
    // (0x830C00) or not; the control while such a close is not ready.
    for (const u32 variant : {3u, 4u, 0u})
        for (const std::uint8_t kept : {0, 1})
            for (const std::uint8_t blocked : {0, 1}) {
                std::vector<TwinBytes> closing = box_bytes(box, 3);
                closing.push_back(TwinBytes::raw(box + 4896, {1, kept}));
                closing.push_back(TwinBytes::words(0x780258, {variant}));
                closing.push_back(TwinBytes::raw(0x830C00, {blocked}));
                add("message box ready to close by its variant", 0x492A00, box, {}, closing, kAll);
                closing.push_back(TwinBytes::words(0x65994C, {1}));
                add("message box closing by its variant", 0x492B90, box, {}, closing, kAll);
            }
    // Its display while the owner holds a message over it (+1304), short
    // and long; its control by the pad's other buttons.
    {
        const u32 owner = velora::platform::lan::kOwnerWindow;
        std::vector<TwinBytes> question = box_bytes(box, 3);
        question.push_back(TwinBytes::text(kMessageText, "Leave the room?"));
        question.push_back(TwinBytes::words(owner + 1304, {1}));
        add("message box drawn under the owner's message", 0x492FB0, box, {}, question, 0);
        std::vector<TwinBytes> long_notice = box_bytes(long_box, 24);
        long_notice.push_back(TwinBytes::text(kMessageText, notice));
        long_notice.push_back(TwinBytes::words(owner + 1304, {1}));
        add("message box drawn under the owner's message", 0x492FB0, long_box, {}, long_notice, 0);
    }
    for (const u32 buttons : {0x10u, 0x20u, 0x2000u}) {
        add("message box controlled by another button", 0x492B90, box, {}, box_bytes(box, 3), kAll);
        c.back().buttons = buttons;
    }
    // The wrapped lines drawn raised by their block's height (0x2000, and
    // 0x3000), or by half of it (0x1000): a text set bottom or centre.
    for (const u32 flags : {0x1000u, 0x2000u, 0x3000u}) {
        TwinBytes raised = wr;
        const u32 at = vp::text_widget::kFlags;
        const u32 was = static_cast<u32>(raised.bytes[at]) | (static_cast<u32>(raised.bytes[at + 1]) << 8) |
                        (static_cast<u32>(raised.bytes[at + 2]) << 16) | (static_cast<u32>(raised.bytes[at + 3]) << 24);
        const u32 now = (was & ~0x3000u) | flags;
        for (u32 k = 0; k < 4; ++k) raised.bytes[at + k] = static_cast<std::uint8_t>(now >> (8 * k));
        add("wrapped lines drawn raised", 0x48F0B0, wrapped, {}, {raised}, 0);
    }
    // The panel's message scrolled over each pair of its button bytes: any
    // set byte keeps the button row free, none leaves it to the text.
    for (const auto& [back, confirm] : {std::pair<std::uint8_t, std::uint8_t>{0, 0}, {0, 1}, {1, 0}, {0, 2}}) {
        TwinBytes panel_bytes = rig.record(opened, vp::frontend_window::kSize);
        panel_bytes.bytes[vp::frontend_window::kBack] = back;
        panel_bytes.bytes[vp::frontend_window::kConfirm] = confirm;
        add("panel's message scrolled by its buttons", 0x48CE20, opened, {scrolled, 0, 0}, {panel_bytes, scrolled_text},
            kAll);
    }
    // A scrolling draw over a text of line breaks (an empty line among
    // them), in the box and in a box narrower than any character, where
    // each character is a line of its own.
    for (const u32 right : {200u, 3u}) {
        add("text scrolled over its line breaks", 0x48E6D0, widget, {said, 0, 0, right, 400, 1},
            {w, TwinBytes::text(said, "first\nsecond line\n\nthird")}, kAll);
        add("text scrolled, a word past the box", 0x48E6D0, widget, {said, 0, 0, right, 400, 1},
            {w, TwinBytes::text(said, "an extraordinarily long word")}, kAll);
    }
    // The mission groups' grades (4 to 6) and a group below zero.
    for (const u32 group : {4u, 6u, 0xFFFFFFFFu}) add("group grade of the missions", 0x4E82A0, 0, {group, 0}, {}, kAll);
    // The measures and the scrolling draws over an installation whose font
    // pack did not load: each first case of theirs again, the pack missing.
    // (The split and wrapped draws are left out: the native row refuses
    // them before it looks at the lines, where the game's draws meet the
    // missing font only at a line to draw.)
    for (const u32 routine : {0x42C370u, 0x48E6D0u, 0x4EDD50u, 0x48CE20u})
        for (std::size_t i = 0, n = c.size(); i < n; ++i)
            if (c[i].routine == routine) {
                TwinCase missing = c[i];
                missing.name = "measured or drawn with no font pack";
                missing.no_font_pack = true;
                c.push_back(std::move(missing));
                break;
            }
    add_lan_screens_twin_routes(c);
    // The split and wrapped draws with no font pack: the split text is
    // refused at its first line to draw and the wrap at its first measure;
    // a widget whose text leaves no line answers, drawing nothing.
    {
        TwinCase missing{"split lines drawn with no font pack", 0x48F040, widget, {}, {w}, {}, 0, 0, 0, {}};
        missing.no_font_pack = true;
        c.push_back(missing);
        TwinBytes empty = w;
        empty.bytes[vp::text_widget::kText] = 0;
        missing.name = "split lines of no text drawn with no font pack";
        missing.placed = {empty};
        c.push_back(missing);
        TwinCase wrapped_missing{"wrapped lines drawn with no font pack", 0x48F0B0, wrapped, {}, {wr}, {}, 0, 0, 0, {}};
        wrapped_missing.no_font_pack = true;
        c.push_back(std::move(wrapped_missing));
    }
    // A push on a full stack (four slots taken) and on a count an unbalanced
    // pop wrapped below zero: both dropped.
    for (const u32 count : {4u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> full(48, 0);
        for (u32 i = 0; i < 4; ++i) full[4 * i] = static_cast<std::uint8_t>(0x11 * (i + 1));
        for (u32 k = 0; k < 4; ++k) full[44 + k] = static_cast<std::uint8_t>(count >> (8 * k));
        add("state pushed on a full stack", 0x440D50, 0, {0x55}, {TwinBytes::raw(0x7B1194, full)}, 0);
    }
    // The message box's close while the owner waits to show the network
    // overlay (the network gate byte set): not ready; and its control
    // closing then.
    {
        std::vector<TwinBytes> closing = box_bytes(box, 3);
        closing.push_back(TwinBytes::raw(box + 4896, {1, 1}));
        closing.push_back(TwinBytes::words(0x780258, {3}));
        closing.push_back(TwinBytes::raw(0x830C00, {0}));
        closing.push_back(TwinBytes::raw(0x7D68D4, {1}));
        add("message box ready to close while the owner waits on the network", 0x492A00, box, {}, closing, kAll);
        closing.push_back(TwinBytes::words(0x65994C, {1}));
        add("message box closing while the owner waits on the network", 0x492B90, box, {}, closing, kAll);
    }
    // Leaving (kind 1) the game's own LAN session joined, with the record
    // the leave compares against its own (0x7DCBC8 against 0x989328) the
    // same or not.
    for (const std::uint8_t other : {std::uint8_t{0x15}, std::uint8_t{0x16}}) {
        std::vector<TwinBytes> v = box_bytes(box, 1);
        v.push_back(TwinBytes::raw(box + kBoxMenu, {0, 0, 0, 0}));
        v.push_back(TwinBytes::words(0x7D68AC, {0x98A650}));
        v.push_back(TwinBytes::raw(0x98A650 + 5, {1, 0, 0}));
        v.push_back(TwinBytes::raw(0x7DCBC8, {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}));
        v.push_back(TwinBytes::raw(0x989328, {0x11, 0x12, 0x13, 0x14, other, 0x16, 0x17, 0x18}));
        add("message box leaving the joined session it names", 0x492B90, box, {}, v, kAll);
        c.back().buttons = 0x1;
    }
    // A widget styled by a record whose box is wide and of no height (its
    // wrap byte left as it was), and wrapped lines drawn inside a box that
    // holds them, raised or not.
    {
        namespace tf = vp::text_format;
        namespace tw = vp::text_widget;
        add("widget styled by a box of no height", 0x48F2D0, widget, {style},
            {w, st, TwinBytes::raw(style + tf::kClipX0, {0, 0, 0, 0, 10, 0, 0, 0, 100, 0, 0, 0, 10, 0, 0, 0})}, 0);
        for (const u32 flags : {0u, 0x1000u, 0x2000u}) {
            TwinBytes boxed = wr;
            const std::uint8_t clip[16] = {10, 0, 0, 0, 10, 0, 0, 0, 0x90, 0, 0, 0, 200, 0, 0, 0};
            for (u32 k = 0; k < 16; ++k) boxed.bytes[tw::kClipX0 + k] = clip[k];
            boxed.bytes[tw::kWrap] = 1;
            for (u32 k = 0; k < 4; ++k) boxed.bytes[tw::kFlags + k] = static_cast<std::uint8_t>(flags >> (8 * k));
            add("wrapped lines drawn inside their box", 0x48F0B0, wrapped, {}, {boxed}, 0);
        }
    }
    // A mission group's grade (5, the second mission) over progress tables
    // that know the mission's fifteen stages and the same stages in the
    // game's stage records, graded from a licence of each sum around the 41:
    // the licence given and the active one (0); the first mission, which
    // neither knows.
    {
        namespace tc = test_support;
        const u32 stage_records = twin(0x800);
        auto tables = std::make_shared<platform::LicenseProgressTables>();
        for (u32 i = 0; i < 15; ++i) tables->championship_types[15 + i] = tc::kMissionCourses[i];
        tables->flags = {0, 1, 0, 1};
        std::vector<std::uint8_t> stages(15 * 120, 0);
        for (u32 i = 0; i < 15; ++i)
            for (u32 k = 0; k < 4; ++k) stages[120 * i + 28 + k] = static_cast<std::uint8_t>(tc::kMissionCourses[i] >> (8 * k));
        for (const tc::MissionCase& m : tc::mission_cases())
            for (const u32 group : {5u, 4u})
                for (const bool active : {false, true}) {
                    if ((active || group == 4) && m.grade != 6) continue;
                    TwinCase t{"group grade of a mission", 0x4E82A0, 0, {group, active ? 0u : rec},
                               {TwinBytes::raw(active ? 0x7C23E0u : rec, tc::mission_licence(m)),
                                TwinBytes::raw(stage_records, stages), TwinBytes::words(0x84B7E0, {0, stage_records, 0, 0})},
                               {}, 0, kAll, 0, {}};
                    t.progress = tables;
                    c.push_back(std::move(t));
                }
    }
    // An answer about the selected player passed on over a session that
    // lists none, and over one whose count is past the sign bit.
    for (const u32 listed : {0u, 0x80000002u}) {
        std::vector<std::uint8_t> count(4);
        for (u32 k = 0; k < 4; ++k) count[k] = static_cast<std::uint8_t>(listed >> (8 * k));
        add("an answer passed on over a session listing no player", 0x491FE0, rec, {0, 3},
            {zeros(rec, 64), TwinBytes::words(0x7D68AC, {screens.session}), TwinBytes::raw(screens.session + 20, count),
             TwinBytes::raw(0x659940, {0, 0, 0, 0})},
            0);
    }
    // The ready marks over the session's players each in the other style
    // (+2148), as a player of the other kind shows.
    {
        constexpr u32 kPlayers = 0x7D6958, kPlayerBytes = 2160, kStyle = 2148;
        std::vector<TwinBytes> styled = screens.guest_room_bytes;
        for (TwinBytes& b : styled)
            for (u32 k = 0; k < 10; ++k)
                if (b.at == kPlayers + kPlayerBytes * k && b.bytes.size() > kStyle) b.bytes[kStyle] = 1;
        add("the ready marks of players in the other style", 0x4465E0, 0, {100, 40, 3}, styled, kAll);
        // The first player in the room not marked ready (+2140 clear): no
        // mark of its own, the others' drawn.
        std::vector<TwinBytes> unready = screens.guest_room_bytes;
        for (TwinBytes& b : unready)
            if (b.at == kPlayers && b.bytes.size() > 2140) b.bytes[2140] = 0;
        add("the ready marks with the first player not ready", 0x4465E0, 0, {100, 40, 3}, unready, kAll);
    }
    // The value bar drawn hidden.
    {
        TwinBytes hidden = br;
        hidden.bytes[vp::item_bar::kShown] = 0;
        add("bar drawn hidden", 0x51F5B0, bar, {}, {hidden}, 0);
    }
    // The box confirmed on its first answer over kinds that stay up.
    for (const u32 kind : {5u, 12u, 16u, 21u}) {
        std::vector<TwinBytes> v = box_bytes(box, kind);
        v.push_back(TwinBytes::raw(box + kBoxMenu, {0, 0, 0, 0}));
        add("message box confirmed on a kind that stays", 0x492B90, box, {}, v, kAll);
        c.back().buttons = 0x1;
    }
    // A scrolling draw whose line reaches the 255 characters a line holds
    // inside a box wide enough for them: one word of 300 characters, and
    // words of two with their spaces.
    {
        std::string words;
        while (words.size() < 300) words += "ab ";
        for (const std::string& t : {std::string(300, 'w'), words})
            add("text scrolled over a line of 255 characters", 0x48E6D0, widget, {said, 0, 0, 100000, 400, 0},
                {w, TwinBytes::text(said, t)}, kAll);
    }
    // The panel's message scroll over a panel placed at an infinite y, and
    // over a message widget naming no font of the pack.
    {
        namespace fw = vp::frontend_window;
        const TwinBytes panel_bytes = rig.record(opened, fw::kSize);
        add("panel's message scrolled at an infinite y", 0x48CE20, opened, {scrolled, 0, 0},
            {panel_bytes, scrolled_text, floats(opened + fw::kY, {std::numeric_limits<float>::infinity()})}, kAll);
        add("panel's message scrolled in a font the pack lacks", 0x48CE20, opened, {scrolled, 0, 0},
            {panel_bytes, scrolled_text, TwinBytes::raw(opened + fw::kMessage + vp::text_widget::kFont, {12, 0, 0, 0})},
            kAll);
    }
    // The host list scrolling (three rows shown of five) with its cursor
    // above the window, with the window's first row below zero, and hidden
    // with its arrows and the window one row down; shown without markers.
    {
        namespace cl = vp::choice_list;
        auto window = [&](u32 first, u32 selected, std::uint8_t hidden) {
            std::vector<TwinBytes> v = list_bytes;
            v.push_back(TwinBytes::raw(list + cl::kScrolling, {1}));
            v.push_back(TwinBytes::raw(list + cl::kFirstVisible,
                                       {static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(first >> 8),
                                        static_cast<std::uint8_t>(first >> 16), static_cast<std::uint8_t>(first >> 24),
                                        3, 0, 0, 0}));
            v.push_back(TwinBytes::raw(list + cl::kSelected,
                                       {static_cast<std::uint8_t>(selected), static_cast<std::uint8_t>(selected >> 8),
                                        static_cast<std::uint8_t>(selected >> 16),
                                        static_cast<std::uint8_t>(selected >> 24)}));
            v.push_back(TwinBytes::raw(list + cl::kHidden, {hidden}));
            v.push_back(TwinBytes::raw(list + cl::kArrows, {1}));
            return v;
        };
        add("host list drawn with its cursor above the window", 0x48DDA0, list, {}, window(2, 0, 0), 0);
        add("host list drawn with its window before the first row", 0x48DDA0, list, {}, window(0xFFFFFFFEu, 0, 0), 0);
        add("host list hidden with its arrows", 0x48DDA0, list, {}, window(1, 1, 1), 0);
        std::vector<TwinBytes> plain_rows = list_bytes;
        plain_rows.push_back(TwinBytes::raw(list + cl::kMarkers, {0}));
        add("host list drawn without markers", 0x48DDA0, list, {}, plain_rows, 0);
    }
    // A list with its markers (each row framed) over a sprite table of four
    // entries, its texts byte clear: text rows that so show no text, and a
    // row of a sprite entry; with its arrows as well.
    {
        namespace cl = vp::choice_list;
        const u32 table = rig.alloc(12 * 4), framed = rig.alloc(cl::kSize);
        for (u32 i = 0; i < 3 * 4; ++i) rig.memory().put32(table + 4 * i, 0x2000 + i);
        rig.native(0x48E310, framed);
        rig.native(0x48D970, framed, {table, 0, 0, 1, 0, 3, 0, 0});
        for (u32 i = 0; i < 3; ++i) rig.native(0x48DB30, framed, {rig.text("Framed " + std::to_string(i))});
        std::vector<TwinBytes> drawn{rig.record(framed, cl::kSize), rig.record(table, 12 * 4)};
        std::vector<u32> rows;
        for (u32 row = memory_u32(rig, framed + cl::kFirst); row != 0 && rows.size() < 3;
             row = memory_u32(rig, row + vp::choice_item::kNext))
            rows.push_back(row);
        for (const u32 row : rows) drawn.push_back(rig.record(row, vp::choice_item::kSize));
        if (rows.size() == 3) drawn.push_back(TwinBytes::raw(rows[1] + vp::choice_item::kEntry, {2, 0, 0, 0}));
        add("framed list drawn over text and sprite rows", 0x48DDA0, framed, {}, drawn, 0);
        drawn.push_back(TwinBytes::raw(framed + cl::kArrows, {1}));
        add("framed list drawn with its arrows", 0x48DDA0, framed, {}, drawn, 0);
    }
    // Wrapped lines over a text of percent signs (a peer's name may hold
    // any): "%%", directives the draw takes no value for, one it does not
    // know and a lone "%" at the end, drawn inside a box that holds them.
    {
        namespace tw = vp::text_widget;
        TwinBytes boxed = wr;
        const std::uint8_t clip[16] = {10, 0, 0, 0, 10, 0, 0, 0, 0x90, 0, 0, 0, 200, 0, 0, 0};
        for (u32 k = 0; k < 16; ++k) boxed.bytes[tw::kClipX0 + k] = clip[k];
        boxed.bytes[tw::kWrap] = 1;
        add("wrapped lines drawn over percent signs", 0x48F0B0, wrapped, {},
            {boxed, TwinBytes::text(wrapped + tw::kText, "5%% of %s, 50% d, %q and 9%")}, 0);
    }
    for (TwinCase& k : wait_cases_last) c.push_back(std::move(k));
    // A category group's grade (group 0, categories 0 to 4) over the race
    // data as the game's race category holds it and the frontend's tables
    // count it from the same races (the race data loaded): categories with
    // stages and without, graded and not, from the licence given and from
    // the active one (0).
    {
        namespace tc = test_support;
        const u32 index = twin(0x600), base_at = twin(0x800), selectors_at = twin(0xC00);
        const auto put32 = [](std::vector<std::uint8_t>& v, u32 at, u32 word) {
            for (u32 k = 0; k < 4; ++k) v.at(at + k) = static_cast<std::uint8_t>(word >> (8 * k));
        };
        std::string name;
        for (u32 a = 0x5C1D6C; name.size() < 64 && platform::native_network_u8(a) != 0; ++a)
            name.push_back(static_cast<char>(platform::native_network_u8(a)));
        for (const tc::GroupCase& g : tc::group_cases())
            for (const bool active : {false, true}) {
                const auto tables = std::make_shared<const platform::LicenseProgressTables>();
                std::vector<std::uint8_t> licence(tc::kLicenceBytes, 7), base(0x40, 0), selectors(8 * 41, 0);
                put32(base, 0, 1);
                for (u32 k = 0; k < 41; ++k) put32(selectors, 8 * k, 100 + k);
                u32 records = 0;
                for (u32 k = 0; k < 5; ++k) {
                    for (u32 j = 0; j < 5; ++j) licence[tc::kCategoryGradeBytes + 5 * k + j] = g.grade_of[k];
                    for (u32 j = 0; j < g.stages[k]; ++j, ++records) {
                        base.resize(base.size() + 68, 0);
                        put32(base, 0x40 + 68 * records, 100 + k);
                    }
                }
                TwinCase t{"a category group's grade over the race data", 0x4E82A0, 0, {0, active ? 0u : rec},
                           {TwinBytes::raw(active ? 0x7C23E0u : rec, licence),
                            TwinBytes::words(index, {driving::runtime_category_hash_4f1260(name.c_str()), records, 0x40}),
                            TwinBytes::raw(base_at, base), TwinBytes::raw(selectors_at, selectors),
                            TwinBytes::words(0x836350, {index, base_at, 3}), TwinBytes::words(0x836370, {selectors_at})},
                           {}, g.grade, kAll, 0, {}};
                t.progress = tables;
                t.counts_of_the_race_category = true;
                c.push_back(std::move(t));
            }
    }
    // States made over the cases above, laid after every other case so
    // that the cases before keep their numbers (the named seeds pick them
    // by number).
    {
        namespace scr = vp::lan::screen;
        constexpr u32 kHostTable = 0x659930, kLanSession = 0x98A650, kSessionClass = 0x627EB8, kGate = 0x7D68D4;
        const auto word_at = [](const TwinBytes& b, u32 offset) {
            u32 w = 0;
            for (u32 k = 0; k < 4 && offset + k < b.bytes.size(); ++k) w |= u32{b.bytes[offset + k]} << (8 * k);
            return w;
        };
        const auto put_word = [](TwinBytes& b, u32 offset, u32 w) {
            for (u32 k = 0; k < 4; ++k) b.bytes.at(offset + k) = static_cast<std::uint8_t>(w >> (8 * k));
        };
        const auto named = [](const TwinCase& t, const char* name) { return std::string(t.name) == name; };
        std::vector<TwinCase> more;
        for (const TwinCase& t : c) {
            // The search's states over a host table the new search emptied,
            // the index of the host the last search took left standing: the
            // step rewrites the index only when it has hosts to walk.
            if (named(t, "the search's state over the host table")) {
                for (const TwinBytes& b : t.placed)
                    if (b.at == kHostTable && word_at(b, 0) == 0) {
                        TwinCase emptied = t;
                        emptied.name = "the search's state over an emptied host table, the last index kept";
                        for (TwinBytes& e : emptied.placed)
                            if (e.at == kHostTable) put_word(e, 4, 2);
                        more.push_back(std::move(emptied));
                    }
            }
            // A room's back out of the game's own LAN session with its class
            // word as the session's start sets it (the session's close is
            // then a call both make) and the gate byte clear: the gate is
            // raised unless the session hosts.
            if (named(t, "a room's frame, backed out")) {
                for (const TwinBytes& b : t.placed)
                    if (b.at == 0x7D68AC && word_at(b, 0) == kLanSession) {
                        TwinCase backed = t;
                        backed.name = "a room's frame, backed out of the LAN session as its start made it";
                        backed.placed.push_back(TwinBytes::words(kLanSession, {kSessionClass}));
                        backed.placed.push_back(TwinBytes::raw(kGate, {0}));
                        more.push_back(std::move(backed));
                    }
            }
            // A room suspended while a leave's result waits for the next
            // frame to answer it: the suspension clears the result.
            if ((t.routine == 0x4C7AB0 && named(t, "the host room's slot")) ||
                (t.routine == 0x4C87F0 && named(t, "the guest room's slot"))) {
                TwinCase kept = t;
                kept.name = "a room suspended with a leave's result kept";
                kept.placed[0].bytes.at(scr::kDone) = 1;
                put_word(kept.placed[0], scr::kResult, 3);
                more.push_back(std::move(kept));
            }
        }
        // The setting line of the race's category (line 1) under each
        // category word the settings refresh leaves, 0 to 3 with their text
        // bases and past them (4, and -1 from a host's kind byte of 0xFF,
        // sign-extended), over the host room's laid screen.
        bool categories = false;
        for (const TwinCase& t : c) {
            if (categories || t.routine != 0x4EDE20 || t.args.size() != 1 || t.args[0] != 1 || t.placed.empty() ||
                t.placed[0].at != t.self)
                continue;
            categories = true;
            for (const u32 category : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) {
                TwinCase line = t;
                line.name = "the screen base's setting text of the race's category";
                put_word(line.placed[0], vp::lan::screen::kWords, category);
                more.push_back(std::move(line));
            }
        }
        // The setup checked over a chosen course at the halves' border: 14,
        // which the course group 3 lists (kinds 17 and 18), kept, under no
        // fixed group word: the course is of the first half.
        for (const TwinCase& t : c)
            if (named(t, "the setup checked over the group words")) {
                TwinCase border = t;
                border.name = "the setup checked over course 14 kept by its group";
                border.placed.push_back(TwinBytes::raw(0x65A7A4 + 7, {3, 0}));
                border.placed.push_back(TwinBytes::words(0x84B390, {0, 0}));
                border.placed.push_back(TwinBytes::raw(0x655B59, {14, 1}));
                more.push_back(std::move(border));
                break;
            }
        for (TwinCase& t : more) c.push_back(std::move(t));
    }
    add_lan_screens_twin_frontend_routes(c);
    return c;
}

}  // namespace velora::test_support
