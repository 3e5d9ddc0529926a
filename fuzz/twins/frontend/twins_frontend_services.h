// The frontend target's services that the native frontend answers on host
// records and the game's routines on guest ones: the glyph advance over one
// font laid both ways (0x42C410), the base destructor (0x48F4D0) and the UI
// resource's sprite tint (0x465770) through the frontend owner call, and
// the top screen of the owner's stack (0x442EF0) and the title owner's
// confirmation display (0x4D6510), and the licence's completion (0x447400)
// over one licence and one set of progress tables, and the title pause's
// rating step (0x4EEF20). Each lays one state,
// the host record from it and the guest record from it, and compares what
// a caller then reads: the answer, the record's bytes, the sprites' colours.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "frontend/font_pack.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_stack_services.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_title_pause.h"
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_window.h"
#include "runtime/event_metadata.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "support/pack_writers_frontend.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_frontend.h"
#include "tests/frontend/widget_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "twins_frontend_recorded.h"

namespace twins_frontend_services {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using velora::test::TranslatedFixture;
namespace vp = velora::platform;

inline u32 word(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (at + i < size) v |= u32{data[at + i]} << (8 * i);
    return v;
}
inline u8 byte(const u8* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }

// The native side's copy of the network memory the owner call views: one
// block, as the network module maps it.
constexpr u32 kNetworkBlock = 0x0C800000, kNetworkBytes = 0x1000;
inline std::array<u8, kNetworkBytes>& network_block() {
    static std::array<u8, kNetworkBytes> block{};
    return block;
}
inline std::uint8_t* network_view(u32 address, unsigned long length) {
    if (address < kNetworkBlock || address - kNetworkBlock > kNetworkBytes || length > kNetworkBytes - (address - kNetworkBlock))
        return nullptr;
    return network_block().data() + (address - kNetworkBlock);
}

struct Services {
    TranslatedFixture bulk{vp::bulk_functions, vp::bulk_pops_table()};
    std::unique_ptr<vp::NativeRuntimeContext> context = std::make_unique<vp::NativeRuntimeContext>();
    vp::FrontendSprites translated_sprites;
    vp::FrontendServiceCalls calls = vp::frontend_default_service_calls();
    Services() {
        calls.network_view = network_view;
        vp::frontend_set_service_calls(&calls);
        bulk.block(kNetworkBlock, kNetworkBytes);
        bulk.block(kFont, 0x100);
        bulk.block(kWidths, 512);
        bulk.block(kKerning, 256 * 256);
        bulk.block(kOwner, 0x1000);
        bulk.block(kTitle, 0x2000);
        bulk.block(kConfirmWord & ~0xFFFu, 0x1000);
        bulk.image32(kWindowVtable, {0, 0, 0, vp::title_routine::kWindowDisplay});
        // The title window's display as the runtime answers it for the game's
        // routines: the native window display over the guest window, into
        // the translated side's own draw lists.
        bulk.stand_in(vp::title_routine::kWindowDisplay, 0, [this](TranslatedFixture& f, const vp::PcRaceCall& c) {
            const velora::driving::Bytes window = f.memory.bytes(c.ecx, vp::frontend_window::kSize);
            return vp::frontend_window_display_48c5f0(window, &fonts, lines, glyphs, images, icons) ? 1u : 0u;
        });
        bulk.stand_in(0x428940, 0, [this](TranslatedFixture& f, const vp::PcRaceCall& c) {
            u32 eax = 0;
            vp::frontend_sprite_call(translated_sprites, 0x428940, c.args, 2, 0, f.memory, eax);
            return eax;
        });
        // The screen's class as the runtime answers it for the game's
        // routines: the class word of the handle's host object.
        bulk.stand_in(0x564C90, 0, [this](TranslatedFixture& f, const vp::PcRaceCall& c) {
            // The frontend owner's own state word, as the game's routine reads it.
            if (c.ecx == kOwner) return velora::driving::runtime_child_state_564c90(f.memory.bytes(kOwner, 12));
            return static_cast<u32>(vp::native_state2_runtime_u32(&context->frontend, 0x564C90, c.ecx));
        });
        bulk.stand_in(0x4035F0, 0, [](TranslatedFixture&, const vp::PcRaceCall&) { return kOwner; });
        // The rating tables of the image as the native rating holds them:
        // the thresholds, 32 points a step of the first band's factor.
        bulk.image(0x5CED30, std::vector<u8>(vp::RatingThresholds4eee60.begin(), vp::RatingThresholds4eee60.end()));
        bulk.block(0x5CE000, 0x1000 - 0xD30);  // below the thresholds: unused
        bulk.block(0x5CED90, 0x1000 - 0xD90);  // the bands past them
        bulk.block(0x5B0000, 0x1000);
        bulk.block(0x5B4000, 0x1000);
        bulk.block(0x6A4000, 0x1000);
        bulk.block(kRatingLicence & ~0xFFFu, 0x1000);
    }
    ~Services() { vp::frontend_set_service_calls(nullptr); }

    // ---- 0x42C410 -------------------------------------------------------
    static constexpr u32 kFont = 0x0C900000, kWidths = 0x0C901000, kKerning = 0x0C910000;
    // ---- 0x442EF0 -------------------------------------------------------
    static constexpr u32 kOwner = 0x0EF00000;
    // ---- 0x4EEF20 -------------------------------------------------------
    static constexpr u32 kRatingLicence = 0x0CC00000;
    // ---- 0x4D6510 -------------------------------------------------------
    static constexpr u32 kTitle = 0x0CA00000, kConfirmWord = 0x84B208, kWindowVtable = 0x0CB00000;
    vp::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    vp::FrontendTextLines lines{};
    std::vector<vp::FrontendGlyph> glyphs;
    std::vector<vp::FrontendListImage> images;
    std::vector<vp::FrontendWindowIcon> icons;
};

[[noreturn]] inline void differs(u32 x86, const char* what, bool native_refused, u32 native, bool translated_refused,
                                 u32 translated) {
    std::fprintf(stderr, "twins_frontend: 0x%X differs (%s): native %s %x, translation %s %x\n", x86, what,
                 native_refused ? "refused" : "ran", native, translated_refused ? "refused" : "ran", translated);
    __builtin_trap();
}

// 0x42C410. Byte 1: the first character; byte 2: the glyph count (1 to
// 64); byte 3: bit 0 a kerning table, bits 1 on the following character
// (0 for none, else from one below the font to one past it: a peer's name
// byte need not be one the font covers); byte 4 the character (from one
// below the font to one past it, wrapped to a byte); words 5 and 9
// the scale and spacing bits when byte 12 is odd, else bytes 5 and 9 as
// sixteenths and signed quarters; bytes 13 on the width table, then the
// kerning table.
inline void advance_step(Services& s, const u8* data, std::size_t size) {
    const u32 first = byte(data, size, 1), count = 1 + byte(data, size, 2) % 64;
    const bool kerned = (byte(data, size, 3) & 1) != 0;
    const u32 pick = byte(data, size, 3) >> 1;
    const u8 c = static_cast<u8>(first + byte(data, size, 4) % (count + 2) - 1);
    const u8 next = pick == 0 ? 0 : static_cast<u8>(first + (pick - 1) % (count + 2) - 1);
    if (c == 0 || (first + count > 256)) return;  // codes past 255 are no characters
    u32 scale = word(data, size, 5), spacing = word(data, size, 9);
    if ((byte(data, size, 12) & 1) == 0) {  // the sizes a font holds, in sixteenths and quarters
        const float small_scale = static_cast<float>(byte(data, size, 5)) / 16.0f;
        const float small_spacing = static_cast<float>(static_cast<std::int8_t>(byte(data, size, 9))) / 4.0f;
        std::memcpy(&scale, &small_scale, 4);
        std::memcpy(&spacing, &small_spacing, 4);
    }
    vp::FrontendFont font;
    font.first_char = first;
    font.glyph_count = count;
    font.glyphs.resize(2 * count);
    for (u32 i = 0; i < 2 * count; ++i) font.glyphs[i] = byte(data, size, 13 + i);
    if (kerned) {
        font.kerning.resize(count * count);
        for (u32 i = 0; i < count * count; ++i) font.kerning[i] = byte(data, size, 13 + 2 * count + i);
    }
    float fscale, fspacing;
    std::memcpy(&fscale, &scale, 4);
    std::memcpy(&fspacing, &spacing, 4);
    // The guest font record from the same font.
    TranslatedFixture& f = s.bulk;
    std::memset(f.memory.bytes(Services::kFont, 0x100).data, 0, 0x100);
    f.put32(Services::kFont + 4, Services::kWidths);
    f.put32(Services::kFont + 8, kerned ? Services::kKerning : 0);
    f.memory.put16(Services::kFont + 32, static_cast<std::uint16_t>(count));
    f.put32(Services::kFont + 36, scale);
    f.put32(Services::kFont + 52, first);
    f.put32(Services::kFont + 56, count);
    f.put32(Services::kFont + 60, spacing);
    f.write(Services::kWidths, font.glyphs);
    if (kerned) f.write(Services::kKerning, font.kerning);
    bool refused = false;
    u32 translated = 0, top = 0;
    try {
        f.registers.edi = next;
        const TranslatedFixture::Result r = f.run(0x42C410, c, {}, Services::kFont);
        translated = r.eax;
        top = r.fpu_top;
    } catch (const std::exception&) {
        refused = true;
    }
    f.registers.edi = 0;
    const u32 native = static_cast<u32>(vp::frontend_char_advance_42c410(font, c, next, fscale, fspacing));
    if (refused) differs(0x42C410, "refusal", false, native, true, 0);
    if (top != 0) differs(0x42C410, "x87 stack", false, native, false, top);
    if (native != translated) differs(0x42C410, "eax", false, native, false, translated);
}

// 0x48F4D0 and 0x465770 through the owner call. Byte 1: the object's
// place in the block (a word within it, the 52-byte base or the 160-byte
// UI record wholly inside); bytes 2 on: the record's bytes; for the tint
// the record's sprite handle comes from word 2 (within the sprite table
// or past it) and the colour from word 6.
inline void owner_call_laid(Services& s, u32 x86, u32 self, const std::vector<u8>& record, u32 colour);

//
// For the destructor, bit 0 of byte 54: the frames a network screen's
// base lives through first, each through the owner call as the module
// makes it: built again (0x48F480) when bit 1 is set, then its input
// mapped (0x48F5F0) with the feedback argument of byte 55, the buttons
// of word 56 and the second button word of byte 60 (its actions 10 and
// 11), with the session's menu sound player when bit 2 is set, over an
// owner in its menu phase when bit 3 is set, whose hint level is byte 61
// (32 and past it refuse the feedback). Both sides then destroy the base
// as those frames left it.
inline void base_frames(Services& s, u32 self, std::vector<u8>& record, const u8* data, std::size_t size) {
    namespace ol = velora::driving::owner_layout;
    namespace sl = velora::driving::slots_layout;
    const u8 flags = byte(data, size, 54);
    vp::NativeRuntimeContext& c = *s.context;
    const velora::driving::Bytes owner = vp::frontend_owner_bytes(c.frontend);
    const u32 phase = owner.u32(ol::kPhase), level = owner.u32(ol::kSlots + sl::kLevel);
    const vp::NativeFrontendEffect effect = c.session.effect;
    const vp::FrontendInputSnapshot input = c.frontend.event.input;
    const auto input_word = c.frontend.screens.input_word;
    static const auto play = [](void*, u32) { return true; };
    if ((flags & 4) != 0) c.session.effect = {nullptr, +play};
    else c.session.effect = {};
    owner.put32(ol::kPhase, (flags & 8) != 0 ? 2u : 0u);
    owner.put32(ol::kSlots + sl::kLevel, byte(data, size, 61) % 40);
    c.frontend.event.input = {};
    c.frontend.event.input.buttons = word(data, size, 56);
    c.frontend.event.input.second = u32{byte(data, size, 60)} << 8;
    network_block().fill(0);
    std::memcpy(network_block().data() + (self - kNetworkBlock), record.data(), record.size());
    u32 out = 0;
    if ((flags & 2) != 0) (void)vp::native_frontend_owner_call(c, 0x48F480, self, nullptr, 0, out);
    const u32 argument = static_cast<u32>(static_cast<std::int8_t>(byte(data, size, 55)));
    (void)vp::native_frontend_owner_call(c, 0x48F5F0, self, &argument, 1, out);
    std::memcpy(record.data(), network_block().data() + (self - kNetworkBlock), record.size());
    c.frontend.event.input = input;
    c.frontend.screens.input_word = input_word;
    c.session.effect = effect;
    owner.put32(ol::kPhase, phase);
    owner.put32(ol::kSlots + sl::kLevel, level);
}

inline void owner_call_step(Services& s, u32 x86, const u8* data, std::size_t size) {
    const u32 length = x86 == 0x48F4D0 ? 52 : 160;
    const u32 self = kNetworkBlock + 4 * (byte(data, size, 1) % ((kNetworkBytes - length) / 4));
    std::vector<u8> record(length);
    for (u32 i = 0; i < length; ++i) record[i] = byte(data, size, 2 + i);
    const u32 colour = word(data, size, 6);
    if (x86 == 0x465770) {
        const u32 handle = word(data, size, 2) % (vp::FrontendSprites::kSlots + 8);
        std::memcpy(record.data() + velora::driving::ui_record::kHandle, &handle, 4);
    }
    if (x86 == 0x48F4D0 && (byte(data, size, 54) & 1) != 0) base_frames(s, self, record, data, size);
    owner_call_laid(s, x86, self, record, colour);
}

// The same over a record as given (a recorded call's: its handle and
// colour as the flow had them), `self` its place in the block.
inline void owner_call_laid(Services& s, u32 x86, u32 self, const std::vector<u8>& record, u32 colour) {
    const u32 length = static_cast<u32>(record.size());
    self = kNetworkBlock + ((self - kNetworkBlock) % (kNetworkBytes - length + 1) & ~3u);
    TranslatedFixture& f = s.bulk;
    std::memset(f.memory.bytes(kNetworkBlock, kNetworkBytes).data, 0, kNetworkBytes);
    f.write(self, record);
    network_block().fill(0);
    std::memcpy(network_block().data() + (self - kNetworkBlock), record.data(), length);
    s.translated_sprites.reset();
    s.context->frontend.sprites.reset();
    bool refused = false;
    try {
        if (x86 == 0x465770)
            f.run(x86, self, {colour});
        else
            f.run(x86, self, {});
    } catch (const std::exception&) {
        refused = true;
    }
    u32 out = 0;
    const u32 args[1] = {colour};
    bool served = false;
    try {
        served = vp::native_frontend_owner_call(*s.context, x86, self, args, x86 == 0x465770 ? 1 : 0, out) != 0;
    } catch (const std::exception&) {
    }
    if (served == refused) differs(x86, "refusal", !served, 0, refused, 0);
    if (refused) return;
    if (std::memcmp(f.memory.bytes(kNetworkBlock, kNetworkBytes).data, network_block().data(), kNetworkBytes) != 0)
        differs(x86, "guest bytes", false, 0, false, 0);
    for (u32 h = 0; h < vp::FrontendSprites::kSlots; ++h)
        if (s.translated_sprites.get(h)->colour != s.context->frontend.sprites.get(h)->colour)
            differs(x86, "sprite colour", false, s.context->frontend.sprites.get(h)->colour, false,
                    s.translated_sprites.get(h)->colour);
}

// 0x442EF0. Bytes 1 and 2: the stack depth (-4 to 134); bytes 3 to 6: the
// classes of four screens the runtime holds; bytes 7 on: each level's
// screen (one of the four, 0, or a handle the runtime does not hold), byte
// 135 the word below level 1.
inline void top_screen_step(Services& s, const u8* data, std::size_t size) {
    namespace ol = velora::driving::owner_layout;
    vp::NativeEventFunction36State& st = s.context->frontend;
    static std::array<std::array<u8, 16>, 4> screens{};
    constexpr u32 kHandles[6] = {0x2101, 0x2102, 0x2103, 0x2104, 0, 0x2177};
    st.screens.handle_count = 4;
    for (u32 i = 0; i < 4; ++i) {
        screens[i].fill(0);
        const u32 cls = byte(data, size, 3 + i) % 90;
        std::memcpy(screens[i].data() + 8, &cls, 4);
        st.screens.handles[i] = {kHandles[i], screens[i].data(), screens[i].size()};
    }
    const std::int32_t depth = static_cast<std::int32_t>((byte(data, size, 1) | byte(data, size, 2) << 8) % 139) - 4;
    const velora::driving::Bytes owner(st.object_arena.data(), ol::kSize);
    std::memset(owner.data, 0, ol::kSize);
    owner.puti(ol::kStackDepth, depth);
    for (u32 level = 1; level <= 128; ++level)
        owner.put32(ol::kStack + 4 * level, kHandles[byte(data, size, 6 + level) % 6]);
    // The word below level 1, which no push writes, holds what the owner
    // record held before.
    owner.put32(ol::kStack, kHandles[byte(data, size, 135) % 6]);
    TranslatedFixture& f = s.bulk;
    std::memcpy(f.memory.bytes(Services::kOwner, ol::kSize).data, owner.data, ol::kSize);
    bool refused = false;
    u32 translated = 0;
    try {
        translated = f.run(0x442EF0, Services::kOwner, {}).eax;
    } catch (const std::exception&) {
        refused = true;
    }
    u32 native = 0;
    bool served = false;
    try {
        served = vp::native_frontend_owner_call(*s.context, 0x442EF0, 0, nullptr, 0, native) != 0;
    } catch (const std::exception&) {
    }
    if (velora::test_support::frontend_rulings::top_screen_depth_outside(depth)) {
        velora::fuzz::recorded_ruling_held(0x442EF0, "top screen at a depth outside the stack");
        // The kept difference: the native row refuses; the game's routine
        // answers 83 for a negative depth.
        if (!served && (depth > 0 || (!refused && translated == 83))) return;
        differs(0x442EF0, "a depth outside the stack", !served, native, refused, translated);
    }
    if (served == refused) differs(0x442EF0, "refusal", !served, native, refused, translated);
    if (!refused && native != translated) differs(0x442EF0, "eax", false, native, false, translated);
}

// 0x4D6510. Word 1: the confirmation word (bit 0 of byte 5 clear: 0, no
// answer given); bytes 6 on: the title and message texts' characters
// (printable, 0 ends each); word 22 and on: the window's place (x, y,
// width, height as small whole floats). The window is opened on the
// native title widgets, the guest title object laid from their state, and
// the confirmation word laid on both. Bit 0 of byte 26: the frame's display
// slot first asks the widgets for the title owner's display (0x4D7260), as
// the runtime's slot service does, before the title asks its target.
inline void title_display_step(Services& s, const u8* data, std::size_t size) {
    namespace ts = vp::title_state;
    namespace tr = vp::title_routine;
    static std::vector<u8> state(ts::kSize), owner(4096);
    static vp::FrontendSprites sprites;
    // The texts the window's buttons name.
    static vp::FrontendTextTable table = [] {
        std::vector<std::vector<std::uint16_t>> strings;
        for (int i = 0; i <= 498; ++i) {
            const std::string t = "T" + std::to_string(i);
            strings.emplace_back(t.begin(), t.end());
        }
        const std::vector<u8> file = velora::test_support::write_text_table(strings);
        vp::FrontendTextTable t;
        t.parse(file.data(), file.size());
        return t;
    }();
    static vp::FrontendInputSnapshot input;
    static unsigned input_word = 12;
    static vp::FrontendTitleWidgets widgets(state.data(), state.size(), velora::driving::Bytes(owner.data(), owner.size()),
                                            sprites, s.fonts, table, input, input_word);
    std::fill(state.begin(), state.end(), 0);
    std::fill(owner.begin(), owner.end(), 0);
    widgets.reset();
    const auto text = [&](std::size_t from) {
        std::string t;
        for (std::size_t i = from; i < from + 8; ++i) {
            const u8 ch = byte(data, size, i);
            if (ch == 0) break;
            t.push_back(static_cast<char>(32 + ch % 95));
        }
        return t;
    };
    const auto place = [&](std::size_t i, float base) { return std::bit_cast<u32>(base + static_cast<float>(byte(data, size, 22 + i) % 64)); };
    u32 words[12] = {0, 0, 1, place(0, 60.0f), place(1, 40.0f), place(2, 160.0f), place(3, 100.0f), 13, 0};
    u32 opened = 0;
    if (!widgets.config_call(tr::kWindowOpen, ts::kWindow, words, 12, {text(6), text(14)}, opened)) return;
    const u32 confirmation = (byte(data, size, 5) & 1) != 0 ? word(data, size, 1) : 0;
    widgets.begin_frame();
    widgets.open_confirmation();
    widgets.confirm(confirmation);
    TranslatedFixture& f = s.bulk;
    f.write(Services::kTitle, state);
    f.put32(Services::kTitle + ts::kWindow, Services::kWindowVtable);
    f.put32(Services::kConfirmWord, confirmation);
    s.glyphs.clear(), s.images.clear(), s.icons.clear();
    bool refused = false;
    u32 translated = 0;
    try {
        translated = f.run(0x4D6510, Services::kTitle, {}).eax;
    } catch (const std::exception&) {
        refused = true;
    }
    u32 native = 0;
    if ((byte(data, size, 26) & 1) != 0) (void)widgets.invoke(0x4D7260, 0, native);
    const bool served = widgets.invoke(tr::kConfirmDisplay, 0, native);
    if (served == refused) differs(0x4D6510, "refusal", !served, native, refused, translated);
    if (refused) return;
    if (native != translated) differs(0x4D6510, "eax", false, native, false, translated);
    const auto same = [](const auto& a, const auto& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
    };
    if (!same(widgets.glyphs(), s.glyphs) || !same(widgets.images(), s.images) || !same(widgets.icons(), s.icons))
        differs(0x4D6510, "draw list", false, static_cast<u32>(widgets.glyphs().size()), false,
                static_cast<u32>(s.glyphs.size()));
}

// 0x447400. Byte 1: bit 0 the licence game state (else the byte is the
// state word); bytes 2 to 41 the tables' race counts of the 40 categories,
// 42 to 45 their flags; bytes 46 on the licence, repeated. The network
// set's translation reads the state word and sums the group grades of its
// 0x4E82A0, each category's and mission's grade asked of the runtime (the
// native grades over the same licence and tables, as the runtime answers
// them); the native completion reads the tables' mode word.
struct Completion {
    TranslatedFixture network{vp::network_functions, vp::network_pops_table()};
    vp::LicenseRecord licence{};
    vp::LicenseProgressTables tables;
    static constexpr u32 kLicence = 0x7C23E0, kGameState = 0x78026C, kGradeBytes = 878;
    Completion() {
        network.block(0x7C2000, 0x1000);
        network.block(0x780000, 0x1000);
        network.block(0x619000, 0x1000);  // the completion shown outside the licence state: 0.0
        std::vector<u8> points(32), seventh(4);
        constexpr float kPoints[8] = {10.0f, 20.0f, 30.0f, 40.0f, 60.0f, 80.0f, 100.0f, 0.0f};
        std::memcpy(points.data(), kPoints, 32);
        const u32 one_seventh = 0x3E124925;
        std::memcpy(seventh.data(), &one_seventh, 4);
        network.image(0x632E6C, points);
        network.image(0x59DCE0, seventh);
        network.stand_in(0x4E81D0, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            return vp::frontend_category_grade_4e81d0(licence, tables, c.args[0]);
        });
        network.stand_in(0x4E8230, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            return vp::frontend_mission_grade_4e8230(licence, tables, c.args[0]);
        });
    }
};

inline void completion_step(Completion& s, const u8* data, std::size_t size) {
    constexpr std::size_t kGradeBytes = Completion::kGradeBytes, kStageGrades = 477;
    const u32 state = (byte(data, size, 1) & 1) != 0 ? 32u : byte(data, size, 1);
    s.tables = vp::LicenseProgressTables{};
    for (u32 i = 0; i < 40; ++i) s.tables.race_counts[i] = byte(data, size, 2 + i) % 4;
    for (u32 i = 0; i < 4; ++i) s.tables.flags[i] = byte(data, size, 42 + i) % 3;
    s.tables.mode = state;
    const std::size_t run = size > 46 ? size - 46 : 0;
    for (std::size_t i = 0; i < s.licence.size(); ++i) s.licence[i] = run != 0 ? data[46 + i % run] : 0;
    // Stage grades (a byte each, from +477, five a category) and the
    // courses' grade nibbles within 0 to 7, as the game's licences hold
    // them, unless byte 1's bit 1 asks for the others.
    if ((byte(data, size, 1) & 2) == 0) {
        for (std::size_t i = kStageGrades; i < kStageGrades + 5 * 40; ++i) s.licence[i] &= 7;
        for (std::size_t i = kGradeBytes; i < s.licence.size(); ++i) s.licence[i] &= 0x77;
    }
    TranslatedFixture& f = s.network;
    std::memcpy(f.memory.bytes(Completion::kLicence, s.licence.size()).data, s.licence.data(), s.licence.size());
    f.put32(Completion::kGameState, state);
    bool refused = false;
    float translated = 0;
    u32 top = 0;
    try {
        const TranslatedFixture::Result r = f.run(0x447400, Completion::kLicence, {});
        translated = static_cast<float>(r.st0);
        top = r.fpu_top;
    } catch (const std::exception&) {
        refused = true;
    }
    double native = 0;
    vp::frontend_license_completion_447400(s.licence, s.tables, native);
    const u32 n = std::bit_cast<u32>(static_cast<float>(native)), t = std::bit_cast<u32>(translated);
    std::array<u32, 7> groups{};
    for (u32 g = 0; g < 7; ++g) vp::frontend_group_grade_4e82a0(s.licence, s.tables, g, groups[g]);
    if (state == 32 && velora::test_support::frontend_rulings::group_grade_past_the_points(groups)) {
        // The kept difference: the native completion counts a group grade
        // past the points table as none, so it stays within 0 to 100; the
        // game's routine reads past the table.
        if (native >= 0.0 && native <= 100.0) return;
        differs(0x447400, "a grade past seven", false, n, refused, t);
    }
    if (refused) differs(0x447400, "refusal", false, n, true, 0);
    if (top == 0) differs(0x447400, "no answer in ST0", false, n, false, t);
    if (n != t) differs(0x447400, "completion", false, n, false, t);
}

// 0x4EEF20. Byte 1: the owner's class word (1, the state the penalty runs
// in, or another); word 2: the steps (signed); word 6: the rating's bits,
// or with byte 10's bit 0 clear a rating of bytes 6 and 7 in whole points;
// word 11: the record's count word; word 15: its grade word. The native
// step reads the active licence's rating block and the owner record of the
// runtime; the game's routine the block at ECX and the owner's state word.
// Bit 0 of byte 19: the pause's quit first asks the game flag (0x43F860)
// through the same service, as the race's leaving does before the penalty.
inline void rating_step(Services& s, const u8* data, std::size_t size) {
    constexpr std::size_t kRatingOffset = 272;
    vp::NativeEventFunction36State& st = s.context->frontend;
    const u32 owner_class = (byte(data, size, 1) & 1) != 0 ? 1u : byte(data, size, 1);
    u32 rating = word(data, size, 6);
    if ((byte(data, size, 10) & 1) == 0) rating = std::bit_cast<u32>(static_cast<float>(byte(data, size, 6) | byte(data, size, 7) << 8));
    const u32 block[3] = {rating, word(data, size, 11), word(data, size, 15)};
    const u32 steps = word(data, size, 2) % 2 == 0 ? word(data, size, 2) : byte(data, size, 2) % 8;
    // The owner record and the licence's block, laid both ways.
    std::memset(st.object_arena.data(), 0, 12);
    std::memcpy(st.object_arena.data() + 8, &owner_class, 4);
    std::memcpy(st.profiles.active.data() + kRatingOffset, block, 12);
    TranslatedFixture& f = s.bulk;
    std::memset(f.memory.bytes(Services::kOwner, 12).data, 0, 12);
    f.put32(Services::kOwner + 8, owner_class);
    const u32 self = Services::kRatingLicence + kRatingOffset;
    std::memcpy(f.memory.bytes(self, 12).data, block, 12);
    f.memory.putf(0x5B0424, 32.0f);  // the first band's factor
    f.memory.putf(0x5B4440, 16.0f);
    f.memory.putf(0x5B018C, 8.0f);
    f.memory.putf(0x5CEDF4, 1000.0f);  // the bands
    f.memory.putf(0x5CEDF0, 2000.0f);
    bool refused = false;
    try {
        f.run(0x4EEF20, self, {steps});
    } catch (const std::exception&) {
        refused = true;
    }
    u32 out = 0;
    st.context = s.context.get();  // the runtime the pause service answers in
    if ((byte(data, size, 19) & 1) != 0) (void)vp::title_pause_service(&st, 0x43F860, 0, 0, out, vp::title_pause_calls());
    const bool served = vp::title_pause_service(&st, 0x4EEF20, steps, 0, out, vp::title_pause_calls()) != 0;
    st.context = nullptr;
    if (served == refused) differs(0x4EEF20, "refusal", !served, 0, refused, 0);
    if (refused) return;
    const u8* t = f.memory.bytes(self, 12).data;
    const u8* n = st.profiles.active.data() + kRatingOffset;
    for (u32 w = 0; w < 3; ++w)
        if (std::memcmp(t + 4 * w, n + 4 * w, 4) != 0) {
            u32 nv, tv;
            std::memcpy(&nv, n + 4 * w, 4);
            std::memcpy(&tv, t + 4 * w, 4);
            differs(0x4EEF20, w == 0 ? "rating" : w == 1 ? "count" : "grade", false, nv, false, tv);
        }
}

}  // namespace twins_frontend_services
