// The seeds of the frontend differential target (twins_frontend_fuzz.cpp),
// a function for each kind of state they lay, each seed in the target's
// input form.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/seed_writer.h"
#include "fuzz/twins/shared/twins_seed_writer.h"

namespace velora::fuzz::seeds {
namespace {

using namespace velora::test_support;

// The frontend's recorded calls (byte 0 0xFF picks the flows' calls).
void frontend_recorded_call_seeds(const std::string& folder) {
    write_recorded_picks(folder, "frontend", "twins_frontend_fuzz", 0xFF);
}

// The frontend twins target: an option widget over 2..6 at 4 (wrap
// clear, then set, then at each end), a licence whose course grades
// hold every nibble, and stage category counts of 1 to 4.
void frontend_pick_state_seeds(const std::string& folder) {
    std::vector<std::uint8_t> in(44 + 158 + 60, 0);
    const auto put32 = [&in](std::size_t at, std::uint32_t v) { std::memcpy(in.data() + at, &v, 4); };
    for (std::uint32_t c = 0; c < 79; ++c) {
        const std::uint16_t grades = static_cast<std::uint16_t>(0x7000u * (c % 3 == 0) + 0x0123u * (c % 5) + c);
        std::memcpy(in.data() + 44 + 2 * c, &grades, 2);
    }
    for (std::uint32_t st = 0; st < 15; ++st) put32(202 + 4 * st, 1 + st % 4);
    struct Option {
        const char* name;
        std::uint32_t value;
        std::uint8_t wrap;
    };
    for (std::uint8_t pick = 0; pick < 8; ++pick)
        for (const Option& o : {Option{"mid", 4, 0}, Option{"top_wrap", 6, 1}, Option{"bottom_wrap", 2, 1},
                                Option{"top", 6, 0}}) {
            in[0] = pick;
            put32(20, 2), put32(24, 6), put32(28, o.value), put32(32, 4), in[36] = o.wrap, put32(40, 9);
            // Arguments: min 1, max 3 (or x, y, width), wrap 1, layer 7;
            // the stage and course of the grade rows.
            put32(4, pick >= 6 ? 3 : 1), put32(8, pick >= 6 ? 12 : 3), put32(12, 1), put32(16, 7);
            write(folder, "twins_frontend_fuzz", std::string(o.name) + "_" + std::to_string(pick), in, false);
        }
    // The option set (pick 5) handed an index before the span, as a
    // step left from the first value asks, and one far past it.
    for (const std::uint32_t index : {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu}) {
        in[0] = 5;
        put32(20, 2), put32(24, 6), put32(28, 4), put32(32, 4), in[36] = 0, put32(40, 9);
        put32(4, index), put32(8, 3), put32(12, 1), put32(16, 7);
        write(folder, "twins_frontend_fuzz", "option_set_" + std::to_string(index), in, false);
    }
    // The carousel steps (picks 8 and 9): ten entries over items 0 to 4,
    // from each item, at an end and between, with a group, position and
    // scale of its own.
    std::vector<std::uint8_t> step(4 + 280 + 120, 0);
    const auto put = [&step](std::size_t at, std::uint32_t v) { std::memcpy(step.data() + at, &v, 4); };
    for (std::uint32_t e = 0; e < 10; ++e) {
        step[4 + 280 + 12 * e] = 0xDD;
        put(4 + 280 + 12 * e + 4, 20 * (e / 2)), put(4 + 280 + 12 * e + 8, 20 * ((e + 1) / 2));
    }
    put(4 + 0xA4, 0), put(4 + 0xA8, 9);  // first 0, in use 10: items 0 to 4
    put(4 + 0xB8, 3);
    const float place[4] = {120.0f, 80.0f, 1.0f, 1.0f};
    std::memcpy(step.data() + 4 + 0xBC, place, 8);
    std::memcpy(step.data() + 4 + 0xE0, place + 2, 8);
    for (std::uint8_t pick = 8; pick <= 9; ++pick)
        for (std::uint32_t from = 0; from < 5; ++from) {
            step[0] = pick;
            put(4 + 0xB0, 0x55), put(4 + 0xB4, from);
            write(folder, "twins_frontend_fuzz", "carousel_" + std::to_string(pick) + "_" + std::to_string(from), step,
                  false);
        }
    // A step between the ends under a menu sound player that refuses
    // (byte 1 odd), as over a sound bank without the effect.
    for (std::uint8_t pick = 8; pick <= 9; ++pick) {
        step[0] = pick, step[1] = 1;
        put(4 + 0xB0, 0x55), put(4 + 0xB4, 2);
        write(folder, "twins_frontend_fuzz", "carousel_muted_" + std::to_string(pick), step, false);
        step[1] = 0;
    }
    // A step between the ends over a scale word that is not a number:
    // the UI's configure refuses the play it asks for.
    for (std::uint8_t pick = 8; pick <= 9; ++pick) {
        step[0] = pick;
        put(4 + 0xB0, 0x55), put(4 + 0xB4, 2), put(4 + 0xE0, 0xFFFFFFFFu);
        write(folder, "twins_frontend_fuzz", "carousel_scale_nan_" + std::to_string(pick), step, false);
        std::memcpy(step.data() + 4 + 0xE0, place + 2, 4);
    }
    // The network menus' inits (picks 10 to 12) and controls (13 to
    // 15): every item and a step past each end, under confirm, back,
    // left, right and no button, with the network there or not and
    // ready or not, kind 8 past its intro or in it; names of 4 and of
    // 16 characters. Byte 21 is the item plus one.
    std::vector<std::uint8_t> menu(22 + 63 + 40 + 12, 0);
    const auto mput = [&menu](std::size_t at, std::uint32_t v) { std::memcpy(menu.data() + at, &v, 4); };
    const char* names[2] = {"Rook", "PADDOCKSTANDARD!"};
    const std::uint32_t buttons[5] = {4, 8, 0x1000, 0x2000, 0};
    // Then the constructs (19 to 21) over those bytes, the destructors
    // (22 to 24) and kind 8's leave (25).
    for (std::uint8_t pick = 10; pick <= 25; ++pick)
        for (std::uint32_t item = 0; item < 5; ++item)
            for (std::uint32_t b = 0; b < ((pick >= 13 && pick <= 15) || pick == 25 ? 10u : 1u); ++b) {
                if (pick >= 16 && pick <= 18) continue;  // the fixed-choice screens' picks, below
                std::fill(menu.begin(), menu.end(), 0);
                menu[0] = pick;
                menu[1] = static_cast<std::uint8_t>(item != 4);  // kind 8 past its intro but in one input
                mput(12, buttons[b % 5]);
                menu[20] = 12;
                menu[21] = static_cast<std::uint8_t>(item);  // items -1 to 3
                menu[22] = static_cast<std::uint8_t>(b / 5);                         // the network there
                mput(23, 0), mput(27, 9), menu[31] = 0, mput(32, 5);                  // offline, choice, room, lobby
                std::memcpy(menu.data() + 52, names[item & 1], std::strlen(names[item & 1]));  // the entered name
                menu[68] = static_cast<std::uint8_t>((item >> 1) & 1);                // ready
                std::memcpy(menu.data() + 69, names[(item + 1) & 1], std::strlen(names[(item + 1) & 1]));
                mput(125, 4);
                const float place[2] = {320.0f, 1.0f};  // position x, scale x
                std::memcpy(menu.data() + 129, place, 8);
                write(folder, "twins_frontend_fuzz",
                      "menu_" + std::to_string(pick) + "_" + std::to_string(item) + "_" + std::to_string(b), menu,
                      false);
            }
    // Kind 8's control once its leave ran and the outro played out
    // (byte 1's bit 1): under no button and under confirm, on either
    // item, the network there.
    for (const std::uint32_t button : {0u, 4u})
        for (const std::uint8_t item : {1, 2}) {
            std::fill(menu.begin(), menu.end(), 0);
            menu[0] = 15, menu[1] = 3;
            mput(12, button);
            menu[20] = 12, menu[21] = item, menu[22] = 1;
            mput(27, 9), mput(32, 5), mput(125, 4);
            const float place[2] = {320.0f, 1.0f};
            std::memcpy(menu.data() + 129, place, 8);
            write(folder, "twins_frontend_fuzz", "menu_left_" + std::to_string(button) + "_" + std::to_string(item),
                  menu, false);
        }
    // Kind 8's first item confirmed past its intro with the network there
    // and ready: the host's session started.
    {
        std::fill(menu.begin(), menu.end(), 0);
        menu[0] = 15, menu[1] = 1;
        mput(12, 4);
        menu[20] = 12, menu[21] = 1, menu[22] = 1;
        mput(27, 9), mput(32, 5);
        std::memcpy(menu.data() + 69, names[0], std::strlen(names[0]));  // the licence's name
        menu[68] = 1;
        mput(125, 4);
        const float place[2] = {320.0f, 1.0f};
        std::memcpy(menu.data() + 129, place, 8);
        write(folder, "twins_frontend_fuzz", "menu_ready_first_item_confirmed", menu, false);
    }
    // The fixed-choice inits (picks 16 and 17) and kind 1's suspend (18):
    // every remembered item of either kind beside the other kind's bits.
    std::vector<std::uint8_t> fixed(26 + 40, 0);
    for (std::uint8_t pick = 16; pick <= 18; ++pick)
        for (std::uint32_t bits = 0; bits < 8; ++bits) {
            fixed[0] = pick;
            fixed[21] = static_cast<std::uint8_t>(bits & 1);  // the chosen flag a suspend finds
            const std::uint32_t memory = pick == 16 ? (bits << 2) | 0xE0 | 0x100 : (bits << 5) | 0x1C | 0x100;
            std::memcpy(fixed.data() + 22, &memory, 4);
            write(folder, "twins_frontend_fuzz", "fixed_" + std::to_string(pick) + "_" + std::to_string(bits), fixed,
                  false);
            // The inits again once a deeper screen closed over the
            // screen's suspend (byte 20 odd), chosen flag set or not.
            if (pick == 18 || bits > 3) continue;
            std::vector<std::uint8_t> back = fixed;
            back[20] = 1;
            write(folder, "twins_frontend_fuzz", "fixed_back_" + std::to_string(pick) + "_" + std::to_string(bits), back,
                  false);
        }
    // The screen transition's active byte (pick 26): clear, set, and a
    // byte of other bits, among other network bytes; asked by the
    // vehicle menu and (byte 17 odd) by the showroom.
    for (const std::uint8_t active : {0, 1, 0xFF}) {
        std::vector<std::uint8_t> t = {26, 0x11, 0x22, 0x33, 0x44, 0x55, active, 0x66, 0x77, 0, 0, 1, 2, 3, 4, 5, 6};
        write(folder, "twins_frontend_fuzz", "transition_" + std::to_string(active), t, false);
        t.push_back(1);
        write(folder, "twins_frontend_fuzz", "transition_showroom_" + std::to_string(active), t, false);
    }
    // The list rows (picks 27 to 29): lists of 0, 1, 3 and 8 items, some
    // hidden or not selectable, the selection before, on and past them,
    // scrolling or not under a row limit of 4.
    for (std::uint8_t pick = 27; pick <= 29; ++pick)
        for (const std::uint8_t items : {0, 1, 3, 8})
            for (const std::uint8_t selected : {0, 2, 3, 12}) {  // -2, 0, 1 and 10
                std::vector<std::uint8_t> l(8 + 16, 0);
                l[0] = pick, l[1] = items, l[2] = selected, l[3] = selected & 1, l[4] = 4;
                for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 != 1, l[9 + 2 * i] = i % 4 != 2;
                write(folder, "twins_frontend_fuzz",
                      "list_" + std::to_string(pick) + "_" + std::to_string(items) + "_" + std::to_string(selected), l,
                      false);
            }
    // The same rows over lists whose first items a selection must pass:
    // one hidden, then one shown but not selectable, before the first
    // item that is both.
    for (std::uint8_t pick = 27; pick <= 29; ++pick)
        for (const std::uint8_t items : {3, 8}) {
            std::vector<std::uint8_t> l(8 + 16, 0);
            l[0] = pick, l[1] = items, l[2] = 2, l[4] = 4;
            for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i != 0, l[9 + 2 * i] = i != 1;
            write(folder, "twins_frontend_fuzz", "list_passed_" + std::to_string(pick) + "_" + std::to_string(items), l,
                  false);
        }
    // Showing an item (pick 34): lists of 0, 1, 3 and 8 items, some
    // hidden or not selectable, the index on the first and last item
    // and past the chain.
    for (const std::uint8_t items : {0, 1, 3, 8})
        for (const std::uint8_t index : {0, 2, 7, 8, 10}) {
            std::vector<std::uint8_t> l(8 + 16, 0);
            l[0] = 34, l[1] = items, l[2] = 3, l[4] = 4, l[5] = index;
            for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 == 1, l[9 + 2 * i] = i % 4 == 2;
            write(folder, "twins_frontend_fuzz", "show_" + std::to_string(items) + "_" + std::to_string(index), l,
                  false);
        }
    // The same show as the configuration screen makes it (bit 0 of byte
    // 6): 1, 3 and 8 rows (byte 1 one less), the first and the last row
    // shown, the selection none, on the first row and one past the rows.
    for (const std::uint8_t rows : {1, 3, 8})
        for (const std::uint8_t index : {std::uint8_t{0}, static_cast<std::uint8_t>(rows - 1)})
            for (const std::uint8_t selected : {std::uint8_t{0}, std::uint8_t{1}, static_cast<std::uint8_t>(rows + 1)}) {
                std::vector<std::uint8_t> l(8 + 16, 0);
                l[0] = 34, l[1] = rows - 1, l[2] = selected, l[5] = index, l[6] = 1;
                for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 == 1, l[9 + 2 * i] = i % 4 != 2;
                write(folder, "twins_frontend_fuzz",
                      "config_show_" + std::to_string(rows) + "_" + std::to_string(index) + "_" +
                          std::to_string(selected),
                      l, false);
            }
    // The same over the frames the screen makes first (bit 1 of byte
    // 6): its init's placing, row height and draw layer, a draw, and
    // no move, one move down, three up and seven down, over 3 and 8
    // rows with the last row shown.
    for (const std::uint8_t rows : {3, 8})
        for (const std::uint8_t moves : {0x00, 0x2A, 0x67, 0xE2}) {
            std::vector<std::uint8_t> l(8 + 16, 0);
            l[0] = 34, l[1] = rows - 1, l[2] = 1, l[5] = rows - 1, l[6] = 3, l[7] = moves;
            for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 != 1, l[9 + 2 * i] = i % 4 != 2;
            write(folder, "twins_frontend_fuzz",
                  "config_framed_" + std::to_string(rows) + "_" + std::to_string(moves), l, false);
        }
    // The profile defaults (picks 30 and 31): a record and the common
    // block over a short and a long run of bytes.
    for (std::uint8_t pick = 30; pick <= 31; ++pick)
        for (const std::size_t n : {7u, 301u}) {
            std::vector<std::uint8_t> r(1 + n);
            r[0] = pick;
            for (std::size_t i = 1; i <= n; ++i) r[i] = static_cast<std::uint8_t>(i * 37 + 11);
            write(folder, "twins_frontend_fuzz", "profile_" + std::to_string(pick) + "_" + std::to_string(n), r, false);
        }
    // The text clip span (picks 32 and 33): the whole screen set to a
    // column span, and a span back to the whole screen.
    for (std::uint8_t pick = 32; pick <= 33; ++pick) {
        std::vector<std::uint8_t> c(17, 0);
        const std::uint32_t words[4] = {pick == 32 ? 0u : 100u, pick == 32 ? 640u : 300u, 24, 616};
        c[0] = pick;
        std::memcpy(c.data() + 1, words, 16);
        write(folder, "twins_frontend_fuzz", "clip_" + std::to_string(pick), c, false);
    }
    // The screen objects (picks 35 to 54): each factory over a heap of
    // zeros and of old bytes, and with the heap exhausted; the
    // constructors over old bytes; the destroyers with and without the
    // delete bit, the menu list's first item word (+424 + 8 of class 17,
    // +52 + 8 of class 19) left as built and set to a stray address.
    for (std::uint8_t pick = 35; pick <= 54; ++pick)
        for (std::uint8_t flags = 0; flags < 4; ++flags) {
            std::vector<std::uint8_t> o = {pick, flags, 0, 0, 0, 0, 0, 0, 0x5A, 0xA5, 0x3C};
            const std::uint16_t list_first = pick == 51 || pick == 52 ? 432 : 60;
            if (pick >= 51 && flags >= 2) std::memcpy(o.data() + 2, &list_first, 2), o[7] = 0x0D;
            write(folder, "twins_frontend_fuzz", "screen_" + std::to_string(pick) + "_" + std::to_string(flags), o,
                  false);
        }
    // The destroyers with the delete bit over the object as built (its
    // first word, which the base destructor writes again, cleared).
    for (std::uint8_t pick = 51; pick <= 54; ++pick) {
        const std::vector<std::uint8_t> o = {pick, 2, 0, 0, 0, 0, 0, 0, 0x5A, 0xA5, 0x3C};
        write(folder, "twins_frontend_fuzz", "screen_deleted_" + std::to_string(pick), o, false);
    }
    // The destroyers over a menu list holding one item, a clear block
    // past the object on the heap (its link 0), without and (byte 1's
    // bit 2) with the session's menu sound player.
    for (std::uint8_t pick = 51; pick <= 54; ++pick)
        for (const std::uint8_t flags : {0, 2, 4, 6}) {
            const std::uint16_t list_first = pick == 51 || pick == 52 ? 432 : 60;
            const std::uint8_t page = pick == 51 || pick == 52 ? 0x30 : 0x20;
            std::vector<std::uint8_t> o = {pick, flags, 0, 0, 0, page, 0, 0x0D, 0x5A, 0xA5, 0x3C};
            std::memcpy(o.data() + 2, &list_first, 2);
            write(folder, "twins_frontend_fuzz",
                  "screen_listed_" + std::to_string(pick) + "_" + std::to_string(flags), o, false);
        }
    // The glyph advance (pick 55): a font of 16 glyphs from 'A' with and
    // without kerning, a pair and a lone character, scales of a half,
    // one and a quarter; the base destructor and the tint (56, 57); the
    // top screen (58) at depths 0, 1, 3 and 128 and past each end.
    for (const std::uint8_t kerned : {0, 1})
        for (const std::uint8_t next : {0, 5})
            for (const std::uint8_t scale : {8, 16, 20}) {
                std::vector<std::uint8_t> a(13 + 32 + 256, 0);
                a[0] = 55, a[1] = 'A', a[2] = 15, a[3] = static_cast<std::uint8_t>(kerned | next << 1), a[4] = 3;
                a[5] = scale, a[9] = 4, a[12] = 0;
                for (std::size_t i = 0; i < 32; ++i) a[13 + i] = static_cast<std::uint8_t>(i % 2 ? 5 + i % 7 : i);
                for (std::size_t i = 0; i < 256; ++i) a[45 + i] = static_cast<std::uint8_t>(i % 3);
                write(folder, "twins_frontend_fuzz",
                      "advance_" + std::to_string(kerned) + "_" + std::to_string(next) + "_" + std::to_string(scale),
                      a, false);
            }
    // The same kerned font with a character or a following character
    // just outside it, below 'A' and past its sixteenth glyph, as a peer's
    // name may hold.
    for (const auto& [c, next] : {std::pair<std::uint8_t, std::uint8_t>{0, 0}, {17, 0}, {17, 5}, {3, 1}, {3, 18}}) {
        std::vector<std::uint8_t> a(13 + 32 + 256, 0);
        a[0] = 55, a[1] = 'A', a[2] = 15, a[3] = static_cast<std::uint8_t>(1 | next << 1), a[4] = c;
        a[5] = 16, a[9] = 4, a[12] = 0;
        for (std::size_t i = 0; i < 32; ++i) a[13 + i] = static_cast<std::uint8_t>(i % 2 ? 5 + i % 7 : i);
        for (std::size_t i = 0; i < 256; ++i) a[45 + i] = static_cast<std::uint8_t>(i % 3);
        write(folder, "twins_frontend_fuzz", "advance_outside_" + std::to_string(c) + "_" + std::to_string(next), a,
              false);
    }
    for (std::uint8_t pick = 56; pick <= 57; ++pick) {
        std::vector<std::uint8_t> r(2 + 160, 0);
        r[0] = pick, r[1] = 3;
        for (std::size_t i = 2; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 13);
        r[2] = 7, r[3] = 0, r[4] = 0, r[5] = 0;  // the tint's sprite handle
        write(folder, "twins_frontend_fuzz", "owner_call_" + std::to_string(pick), r, false);
    }
    // The base destroyed after a network screen's frames (byte 54 odd):
    // its input mapped over the old bytes and over a base built again;
    // no button, confirm (a new action, its feedback asked) and the
    // second word's action; without and with the menu sound player,
    // over an owner outside and in its menu phase, a hint level inside
    // the sets and past them; feedback arguments -1 and 1.
    {
        struct Frame {
            std::uint8_t flags;
            std::uint32_t buttons;
            std::uint8_t second, level, argument;
        };
        const Frame frames[] = {{1, 0, 0, 0, 0xFF},     {1, 8, 0, 0, 0xFF},    {3, 8, 0, 0, 1},
                                {3, 0, 0x10, 0, 1},     {7, 8, 0, 3, 0xFF},    {15, 8, 0, 3, 0xFF},
                                {15, 0x400, 0, 5, 1},   {15, 8, 0, 35, 0xFF},  {11, 8, 0, 32, 1},
                                {13, 0x1000, 0, 0, 1}};
        std::size_t n = 0;
        for (const Frame& fr : frames) {
            std::vector<std::uint8_t> r(2 + 160, 0);
            r[0] = 56, r[1] = 5;
            for (std::size_t i = 2; i < 54; ++i) r[i] = static_cast<std::uint8_t>(i * 13);
            r[54] = fr.flags, r[55] = fr.argument, r[60] = fr.second, r[61] = fr.level;
            std::memcpy(r.data() + 56, &fr.buttons, 4);
            write(folder, "twins_frontend_fuzz", "base_frames_" + std::to_string(n++), r, false);
        }
    }
    for (const std::uint16_t depth : {4, 5, 7, 132, 3, 133}) {  // -4 from each: 0, 1, 3, 128, -1, 129
        std::vector<std::uint8_t> t(7 + 129, 0);
        t[0] = 58, t[1] = static_cast<std::uint8_t>(depth), t[2] = 0;
        t[3] = 7, t[4] = 12, t[5] = 44, t[6] = 20;
        for (std::size_t i = 7; i < t.size(); ++i) t[i] = static_cast<std::uint8_t>(i % 6);
        write(folder, "twins_frontend_fuzz", "top_screen_" + std::to_string(depth), t, false);
    }
    // A picture item added (pick 59) to lists of 0, 1, 3 and 8 items,
    // the first and last picture of a table of four, an indent of -3,
    // and the heap exhausted once.
    for (const std::uint8_t items : {0, 1, 3, 8})
        for (const std::uint8_t picture : {0, 3})
            for (const std::uint8_t exhausted : {0, 4}) {
                if (exhausted != 0 && picture != 0) continue;
                std::vector<std::uint8_t> l(26 + 64, 0);
                l[0] = 59, l[1] = items, l[2] = 2, l[3] = exhausted, l[4] = 4, l[6] = picture, l[7] = 3;
                for (std::size_t i = 0; i < 8; ++i) l[8 + 2 * i] = i % 3 != 1, l[9 + 2 * i] = 1;
                l[24] = 0xFD, l[25] = items % 4;
                for (std::size_t i = 26; i < l.size(); ++i) l[i] = static_cast<std::uint8_t>(i * 7);
                write(folder, "twins_frontend_fuzz",
                      "add_" + std::to_string(items) + "_" + std::to_string(picture) + "_" + std::to_string(exhausted),
                      l, false);
            }
    // The title's confirmation display (pick 60): no answer given (the
    // window drawn) and the answers 1, 2 and 0x80000000.
    for (const std::uint32_t confirmation : {0u, 1u, 2u, 0x80000000u}) {
        std::vector<std::uint8_t> t(26, 0);
        t[0] = 60, t[5] = confirmation != 0;
        std::memcpy(t.data() + 1, &confirmation, 4);
        for (std::size_t i = 6; i < 20; ++i) t[i] = static_cast<std::uint8_t>(i % 8 == 7 ? 0 : 33 + i);
        t[22] = 10, t[23] = 20, t[24] = 30, t[25] = 40;
        write(folder, "twins_frontend_fuzz", "title_" + std::to_string(confirmation), t, false);
        // The same after the frame's display slot asked the widgets
        // for the title owner's display (byte 26 odd).
        t.push_back(1);
        write(folder, "twins_frontend_fuzz", "title_after_slot_" + std::to_string(confirmation), t, false);
    }
    // The requests screen (picks 61 to 65: init, selection, control,
    // display, suspend): the map's first, a middle and the last
    // position, either mode, cursors 0 and 2, no button, confirm, back
    // and right; courses 30 to 33 graded in some categories; course
    // records in two of the four categories.
    // The screen's bytes over those courses, its pick, position and
    // mode byte given.
    const auto graded_requests = [](std::uint8_t pick, std::uint8_t position, std::uint8_t flags) {
        std::vector<std::uint8_t> q(40 + 16, 0);
        q[0] = pick, q[1] = position, q[2] = flags;
        q[3] = static_cast<std::uint8_t>(position % 3);
        for (std::size_t i = 4; i < 36; ++i) q[i] = 0x77;
        q[4] = 0x71, q[6] = 0x32, q[7] = 0x74, q[8] = 0x60, q[10] = 0x55;
        q[36] = 5, q[37] = 1;
        for (std::size_t i = 40; i < q.size(); ++i) q[i] = static_cast<std::uint8_t>(i * 3 + 1);
        return q;
    };
    // The control's buttons over these screens are its steering seeds
    // below (cursor 2 in either mode's bits, the map's cursor 4).
    for (std::uint8_t pick = 61; pick <= 65; ++pick)
        for (const std::uint8_t position : {0, 3, 15})
            for (const std::uint8_t mode : {0, 1})
                write(folder, "twins_frontend_fuzz",
                      "requests_" + std::to_string(pick) + "_" + std::to_string(position) + "_" + std::to_string(mode),
                      graded_requests(pick, position, static_cast<std::uint8_t>(mode | (mode << 2))), false);
    // The same screens over stages of one, three and four categories
    // (bytes 100 to 115: the map start's rows and each stage's count).
    for (std::uint8_t pick = 61; pick <= 65; ++pick)
        for (const std::uint8_t position : {0, 3, 15})
            for (const std::uint8_t mode : {0, 1})
                for (const std::uint8_t rows : {1, 3, 4}) {
                    std::vector<std::uint8_t> q =
                        graded_requests(pick, position, static_cast<std::uint8_t>(mode | (mode << 2) | 1 << 3));
                    q.resize(116, static_cast<std::uint8_t>(rows - 1));
                    write(folder, "twins_frontend_fuzz",
                          "requests_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                              std::to_string(mode) + "_rows_" + std::to_string(rows),
                          q, false);
                }
    // The same screens with the map position's stage on course 60 or 61
    // (byte 116), the codes past the loaded course data, in the map and
    // at each category cursor.
    for (std::uint8_t pick = 61; pick <= 65; ++pick)
        for (const std::uint8_t position : {0, 3, 15})
            for (const std::uint8_t cursor : {0, 1, 2, 4})  // 4: the map mode
                for (const std::uint8_t code : {0x80, 0x81}) {
                    const std::uint8_t mode = cursor < 4 ? 1 : 0;
                    std::vector<std::uint8_t> q = graded_requests(
                        pick, position, static_cast<std::uint8_t>(mode | (cursor & 3) << 1 | 1 << 3));
                    q.resize(116, 2);
                    q.push_back(code);
                    write(folder, "twins_frontend_fuzz",
                          "requests_past_loaded_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                              std::to_string(cursor) + "_" + std::to_string(code & 1),
                          q, false);
                }
    // The display with the frontend's texts as its files can leave them
    // (byte 117): no font 9 in the pack, descriptions and captions too
    // long for a text buffer, or holding a character the font has no
    // glyph for; in the map and in category mode, at the map's start and
    // on a stage.
    for (const std::uint8_t position : {0, 3})
        for (const std::uint8_t mode : {0, 1})
            for (const std::uint8_t texts : {1, 2, 3}) {
                std::vector<std::uint8_t> q = graded_requests(64, position, mode);
                q.resize(116, 2);
                q.push_back(0);
                q.push_back(texts);
                write(folder, "twins_frontend_fuzz",
                      "requests_texts_" + std::to_string(position) + "_" + std::to_string(mode) + "_" +
                          std::to_string(texts),
                      q, false);
            }
    // A category file that relocates no category's last record: the
    // display in category mode at a category of one record and at one of
    // five (of which it shows three), and the caption of that record.
    for (const std::uint8_t cursor : {0, 1}) {
        std::vector<std::uint8_t> q = graded_requests(64, 3, static_cast<std::uint8_t>(1 | cursor << 1));
        q.resize(116, 2);
        q.insert(q.end(), {0, 0, 1});
        write(folder, "twins_frontend_fuzz", "requests_unrelocated_" + std::to_string(cursor), q, false);
    }
    {
        std::vector<std::uint8_t> q = graded_requests(66, 0, 0);
        q[1] = 31, q[2] = 1, q[3] = 0;
        q.resize(116, 2);
        q.insert(q.end(), {0, 0, 1});
        write(folder, "twins_frontend_fuzz", "requests_caption_unrelocated", q, false);
    }
    // The requests screen's control over up, down and left as well, in
    // the map and at each category cursor (the first has nothing to its
    // left, the last reached nothing to its right); then the display
    // and control over every map position and menu category with a
    // licence whose first category is ungraded below a graded second
    // one (a reached row without a grade), in either mode.
    for (const std::uint8_t position : {0, 3, 15})
        for (const std::uint8_t cursor : {0, 1, 2, 4})  // 4: the map mode
            for (std::uint8_t pad = 1; pad <= 6; ++pad) {
                const std::uint8_t mode = cursor < 4 ? 1 : 0;
                const std::vector<std::uint8_t> q =
                    graded_requests(63, position, static_cast<std::uint8_t>(mode | (cursor & 3) << 1 | pad << 3));
                write(folder, "twins_frontend_fuzz",
                      "requests_steer_" + std::to_string(position) + "_" + std::to_string(cursor) + "_" +
                          std::to_string(pad),
                      q, false);
            }
    for (const std::uint8_t pick : {61, 63, 64})
        for (std::uint8_t position = 0; position < 16; ++position)
            for (std::uint8_t menu = 0; menu < 3; ++menu)
                for (const std::uint8_t mode : {0, 1}) {
                    std::vector<std::uint8_t> q(40 + 24, 0);
                    q[0] = pick, q[1] = position;
                    q[2] = static_cast<std::uint8_t>(mode | (pick == 63 ? 1 << 3 : 0));
                    q[3] = menu;
                    for (std::size_t i = 4; i < 36; i += 2) q[i] = 0x27, q[i + 1] = 0x77;
                    q[36] = 4, q[37] = 2, q[38] = 3, q[39] = 1;
                    for (std::size_t i = 40; i < q.size(); ++i) q[i] = static_cast<std::uint8_t>(i * 5 + 2);
                    write(folder, "twins_frontend_fuzz",
                          "requests_ungraded_first_" + std::to_string(pick) + "_" + std::to_string(position) + "_" +
                              std::to_string(menu) + "_" + std::to_string(mode),
                          q, false);
                }
    // A confirm in category mode over a settings word whose category
    // bits an earlier choice left set (byte 3's bits 2 to 6).
    for (const std::uint8_t cursor : {0, 1, 2})
        for (const std::uint8_t left : {0x04, 0x20, 0x7C}) {
            std::vector<std::uint8_t> q(40 + 16, 0);
            q[0] = 63, q[1] = 3, q[2] = static_cast<std::uint8_t>(1 | cursor << 1 | 1 << 3);
            q[3] = static_cast<std::uint8_t>(left | 1);
            for (std::size_t i = 4; i < 36; ++i) q[i] = 0x71;
            q[36] = 2;
            write(folder, "twins_frontend_fuzz",
                  "requests_confirm_over_settings_" + std::to_string(cursor) + "_" + std::to_string(left), q, false);
        }
    // A licence graded past seven (as a profile may hold it): the first
    // category 8 and the second 6, whose mean over two categories is the
    // grade past the last one shown.
    for (std::uint8_t position = 0; position < 16; ++position) {
        std::vector<std::uint8_t> q(40 + 16, 0);
        q[0] = 64, q[1] = position, q[3] = 0x80;
        for (std::size_t i = 4; i < 36; i += 2) q[i] = 0x68, q[i + 1] = 0x77;
        q[36] = 1;
        write(folder, "twins_frontend_fuzz", "requests_graded_past_seven_" + std::to_string(position), q, false);
    }
    // A request record's caption (pick 66): each category's first and
    // a later record of courses 30 and 59, records of every type.
    for (const std::uint8_t course : {30, 59})
        for (std::uint8_t category = 0; category < 4; ++category) {
            std::vector<std::uint8_t> q(40 + 40, 0);
            q[0] = 66, q[1] = course, q[2] = category, q[3] = category;
            q[36] = 5, q[37] = 5, q[38] = 5, q[39] = 5;
            for (std::size_t e = 0; e < 20; ++e) q[40 + 2 * e] = static_cast<std::uint8_t>(e + 1 + 4 * category), q[41 + 2 * e] = static_cast<std::uint8_t>(e);
            write(folder, "twins_frontend_fuzz", "caption_" + std::to_string(course) + "_" + std::to_string(category), q,
                  false);
        }
    // Every type's caption, and those that turn on the record's
    // parameter (types 3, 5, 11 and 16's table of seven, a parameter
    // past it) at every parameter a file holds.
    for (std::uint8_t type = 0; type < 26; ++type)
        for (std::uint8_t parameter = 0; parameter < 8; ++parameter) {
            if (parameter != 0 && type != 3 && type != 5 && type != 11 && type != 16) continue;
            std::vector<std::uint8_t> q(40 + 2, 0);
            q[0] = 66, q[1] = 30, q[36] = 1, q[40] = type, q[41] = parameter;
            write(folder, "twins_frontend_fuzz", "caption_type_" + std::to_string(type) + "_" + std::to_string(parameter), q,
                  false);
        }
    // The licence's completion (pick 67): inside the licence state and
    // outside it, tables counting races for every category and marking
    // every mission, a licence graded in some categories.
    for (const std::uint8_t state : {1, 8})
        for (const std::uint8_t flags : {0, 1}) {
            std::vector<std::uint8_t> c(46 + 79, 0);  // the licence repeats these 79 bytes
            c[0] = 67, c[1] = state;
            for (std::size_t i = 2; i < 46; ++i) c[i] = flags;
            for (std::size_t i = 46; i < c.size(); ++i) c[i] = static_cast<std::uint8_t>(i % 5 == 0 ? 0x12 : i % 3 ? 0x77 : 0x30);
            write(folder, "twins_frontend_fuzz", "completion_" + std::to_string(state) + "_" + std::to_string(flags), c,
                  false);
        }
    // A licence a profile file holds with course grade nibbles past
    // seven (byte 1's bit 1 keeps them), inside the licence state.
    for (const std::uint8_t grades : {0x88, 0x9F}) {
        std::vector<std::uint8_t> c(46 + 79, 0);
        c[0] = 67, c[1] = 3;
        for (std::size_t i = 2; i < 46; ++i) c[i] = 1;
        for (std::size_t i = 46; i < c.size(); ++i) c[i] = grades;
        write(folder, "twins_frontend_fuzz", "completion_past_seven_" + std::to_string(grades), c, false);
    }
    // The title pause's rating step (pick 68): the owner in the penalty
    // state and in another, no step, one, three and a negative count,
    // ratings of 0, 40, 1,500 and 9,000 points.
    for (const std::uint8_t owner : {1, 4})
        for (const std::uint8_t steps : {0, 1, 3, 0xFF})
            for (const std::uint16_t points : {0, 40, 1500, 9000}) {
                std::vector<std::uint8_t> r(19, 0);
                r[0] = 68, r[1] = owner, r[2] = steps;
                if (steps == 0xFF) r[2] = 0xFE, r[3] = r[4] = r[5] = 0xFF;  // an even word: -2 steps
                std::memcpy(r.data() + 6, &points, 2);
                r[11] = 2, r[15] = 5;
                write(folder, "twins_frontend_fuzz",
                      "rating_" + std::to_string(owner) + "_" + std::to_string(steps) + "_" + std::to_string(points), r,
                      false);
            }
    // The same after the quit's ask for the game flag (byte 19 odd).
    for (const std::uint8_t owner : {1, 4}) {
        std::vector<std::uint8_t> r(20, 0);
        r[0] = 68, r[1] = owner, r[2] = 3, r[6] = 0xDC, r[7] = 0x05, r[11] = 2, r[15] = 5, r[19] = 1;
        write(folder, "twins_frontend_fuzz", "rating_after_flag_" + std::to_string(owner), r, false);
    }
    // The owner's second overlay (pick 69): screens of the status and
    // network kinds and another, the second overlay empty, showing each
    // and open or not, the factory making each or nothing, the init
    // taking it or not, each request alone and together, the first
    // overlay showing the status kind, in phase 3 and 2.
    for (const std::uint8_t bits : {0x00, 0x01, 0x04, 0x05, 0x02, 0x06, 0x0C, 0x0E, 0x24, 0x26, 0x2C, 0x2E, 0x3E,
                                    0x40 | 0x80 | 0x20, 0x10 | 0x20 | 0x04})
        for (const std::uint8_t child : {4, 0, 1, 2})
            for (const std::uint8_t made : {0, 1, 2, 4}) {
                std::vector<std::uint8_t> o = {69, bits, child, static_cast<std::uint8_t>(bits & 0x10 ? 0 : 4),
                                               made, 0, 1, 27, 4, static_cast<std::uint8_t>(bits & 8 ? 2 : 3), 3, 0};
                write(folder, "twins_frontend_fuzz",
                      "second_overlay_" + std::to_string(bits) + "_" + std::to_string(child) + "_" +
                          std::to_string(made),
                      o, false);
            }
    // The same step through the frontend's own row (byte 13, bit 0), with
    // the network memory mapped and not: the requests alone and
    // together, the loading request, the gate, the child showing a
    // status or a network screen or none and open or not, the overlay
    // open, the factory making a screen or nothing, a session or none.
    for (const std::uint8_t mapped : {0, 1})
        for (const std::uint8_t bits : {0x00, 0x02, 0x04, 0x30, 0x24, 0x64, 0x2E, 0xF0, 0x32})
            for (const std::uint8_t child : {4, 0, 1})
                for (const std::uint8_t made : {0, 1, 4}) {
                    std::vector<std::uint8_t> o = {69, static_cast<std::uint8_t>(bits | mapped), child, 4, made, 0, 1,
                                                   27, 4, 3, 3, 0, static_cast<std::uint8_t>(child == 0 ? 1 : 0), 1};
                    write(folder, "twins_frontend_fuzz",
                          "second_overlay_row_" + std::to_string(mapped) + "_" + std::to_string(bits) + "_" +
                              std::to_string(child) + "_" + std::to_string(made),
                          o, false);
                }
    // The first overlay (pick 70): the status and network classes and one
    // without a screen factory, over no overlay, an open one and both
    // open, the factory making a screen or nothing, the init taking it or
    // not.
    for (const std::uint8_t cls : {14, 15, 0x59})
        for (const std::uint8_t bits : {0, 1, 3, 4, 5, 7})
            for (const std::uint8_t made : {0, 2, 4}) {
                std::vector<std::uint8_t> o = {70, cls, bits, 1, 3, made, 14, 15, 27, 44, 2, 3};
                write(folder, "twins_frontend_fuzz",
                      "first_overlay_" + std::to_string(cls) + "_" + std::to_string(bits) + "_" +
                          std::to_string(made),
                      o, false);
            }
    // Back to the root screens (pick 71): an empty stack, one with a
    // gap and a full one of six, refreshed or opened, the top kept or
    // not, the overlay dropped while up and asked dropped while down;
    // the factory making every root screen, none of them, or all but
    // the last; pair stack depths 0, 3, 30, 31 and 32.
    for (const std::uint8_t bits : {0x00, 0x01, 0x02, 0x03, 0x0C, 0x1C, 0x3E, 0x2D, 0x12, 0x06})
        for (const std::uint8_t depth : {0, 2, 6})
            for (const std::uint8_t pairs : {0, 3, 30, 31, 32}) {
                const std::uint8_t makes = static_cast<std::uint8_t>(pairs == 3 ? 4 : pairs == 30 ? 0 : 1);
                std::vector<std::uint8_t> o = {71, bits, depth, 0, 4, 1, 2, 3, 0, 2, pairs,
                                               makes, static_cast<std::uint8_t>(makes == 4 ? 4 : 2),
                                               static_cast<std::uint8_t>(makes == 4 ? 4 : 3),
                                               static_cast<std::uint8_t>(makes == 1 ? 4 : makes),
                                               14, 15, 27, 44, 5};
                write(folder, "twins_frontend_fuzz",
                      "root_screens_" + std::to_string(bits) + "_" + std::to_string(depth) + "_" +
                          std::to_string(pairs),
                      o, false);
            }
    // The staged loader's step (pick 72), from every stage and one out
    // of range: nothing listed, one object listed (its control answering
    // in turn not yet, still loading and finished), the wait byte with
    // the saved screens or the first screen's init accepted, an active
    // profile with the save option; the UI bank requests done or the
    // resources busy; the shared loader at its first step over no races
    // pack or at its last over a relocated one; the factory making each
    // screen or none, the loader sprite made (played out or not) or a
    // handle of none.
    for (std::uint8_t stage = 0; stage < 17; ++stage)
        for (const std::uint8_t bits : {0x00, 0x01, 0x28, 0x30, 0xE0, 0x21})
            for (const std::uint8_t requests : {0x03, 0x40})
                for (const std::uint8_t shared : {0x00, 0x1E}) {
                    std::vector<std::uint8_t> o = {72, stage, bits, static_cast<std::uint8_t>(stage % 3),
                                                   requests, shared, static_cast<std::uint8_t>(stage % 5), 1, 2,
                                                   static_cast<std::uint8_t>(stage % 2 == 0 ? 0x07 : 0x05), 9,
                                                   14, 15, 27, 44, static_cast<std::uint8_t>(stage % 4), 0, 3, 2,
                                                   0x5A, 0};
                    for (std::uint8_t i = 0; i < 52; ++i) o.push_back(static_cast<std::uint8_t>(3 * i + stage));
                    write(folder, "twins_frontend_fuzz",
                          "staged_loader_" + std::to_string(stage) + "_" + std::to_string(bits) + "_" +
                              std::to_string(requests) + "_" + std::to_string(shared),
                          o, false);
                }
    // Stages 12 and 13 with an active profile whose options do not ask
    // for its save.
    for (const std::uint8_t stage : {12, 13})
        for (const std::uint8_t bits : {0x80, 0xA1}) {
            std::vector<std::uint8_t> o = {72, stage, bits, static_cast<std::uint8_t>(stage % 3), 0x03, 0x00, 3, 1, 2,
                                           0x07, 9, 14, 15, 27, 44, 1, 0, 3, 2, 0x5A, 0};
            for (std::uint8_t i = 0; i < 52; ++i) o.push_back(static_cast<std::uint8_t>(3 * i + stage));
            write(folder, "twins_frontend_fuzz",
                  "staged_loader_unsaved_" + std::to_string(stage) + "_" + std::to_string(bits), o, false);
        }
    // Stages 0 to 7 over the loader's assets: the three shared parts,
    // with the morph table, the sprite records and the shared models
    // joining in turn; nothing asked yet or the morph table asked; the
    // shared loader at its first step, at its bank requests or at their
    // commit over a relocated races pack.
    for (std::uint8_t stage = 0; stage < 8; ++stage)
        for (const std::uint8_t assets : {0x07, 0x0F, 0x1F, 0x67, 0x7F})
            for (const std::uint8_t requests : {0x00, 0x08})
                for (const std::uint8_t shared : {0x00, 0x02, 0x1B}) {
                    std::vector<std::uint8_t> o = {72, stage, 0, 2, requests, shared, 1, 1, 2, 0x07, 9,
                                                   14, 15, 27, 44, 1, 0, 3, 2, 0x5A, 0};
                    o.resize(73, 0);
                    o.push_back(assets);
                    write(folder, "twins_frontend_fuzz",
                          "staged_loader_assets_" + std::to_string(stage) + "_" + std::to_string(assets) + "_" +
                              std::to_string(requests) + "_" + std::to_string(shared),
                          o, false);
                }
    // Stage 7 once the bulk loader's groups and items were loaded by the
    // frames before (byte 74 odd), over every asset and the shared
    // loader at each of its steps over a relocated races pack.
    for (const std::uint8_t shared : {0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x00, 0x08, 0x10})
        for (const std::uint8_t requests : {0x03, 0x00}) {
            std::vector<std::uint8_t> o = {72, 7, 0, 2, requests, shared, 1, 1, 2, 0x07, 9, 14, 15, 27, 44, 1, 0, 3, 2,
                                           0x5A, 0};
            o.resize(73, 0);
            o.push_back(0x7F);
            o.push_back(1);
            write(folder, "twins_frontend_fuzz",
                  "staged_loader_bulk_done_" + std::to_string(shared) + "_" + std::to_string(requests), o, false);
        }
    // Stage 6 with the sound on and no bank in its slots yet (byte 74
    // bit 1): the first request of the sound bank has the loader wait
    // in stage 6, over the shared parts alone and over every asset,
    // the bulk loader's items loaded by the frames before or not.
    for (const std::uint8_t assets : {0x07, 0x7F})
        for (const std::uint8_t loaded : {0x02, 0x03}) {
            std::vector<std::uint8_t> o = {72, 6, 0, 2, 0x03, 0x00, 1, 1, 2, 0x07, 9, 14, 15, 27, 44, 1, 0, 3, 2,
                                           0x5A, 0};
            o.resize(73, 0);
            o.push_back(assets);
            o.push_back(loaded);
            write(folder, "twins_frontend_fuzz",
                  "staged_loader_sound_" + std::to_string(assets) + "_" + std::to_string(loaded), o, false);
        }
}

}  // namespace

void twins_frontend_seeds(const std::string& folder) {
    frontend_recorded_call_seeds(folder);
    frontend_pick_state_seeds(folder);
}

}  // namespace velora::fuzz::seeds
