// The hook's rows that draw: the sprite banks, the display list's records and
// the race text, the frontend sprites and the race HUD's words, digits and
// sector banners.
#include "race_end/race_end_hook_internal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "bridge/bytes.h"
#include "bridge/checked_convert.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_text.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "race/race_end.h"
#include "race_end/race_end_local.h"
#include "race_area/race_area_port.h"
#include "race_core/race_accessors.h"
#include "race_end/race_end_format.h"
#include "race_end/race_end_runner.h"
#include "race_end/sprani_bind.h"
#include "race/sprite_2d_runtime.h"
#include "runtime/native_runtime_context.h"
#include "render/pc_vehicle_shadows.h"
#include "hud/navi_pub.h"
#include "hud/race_hud_runtime.h"

namespace velora::platform::race_end_rows {

// ---- Sprite banks -------------------------------------------------------------------------

// A bank request: the texture packs are the sprites' own (only counted);
// an animation bank is bound now and a failure reported by the next check.
u32 bank_request(RaceEndHookFrame& f, const PcRaceCall& c, bool bind) {
    // The first argument word is the bank number, the same number that a sprite id carries in its
    // upper 16 bits.
    const u32 bank = c.args[0];
    // A number up to 0x1F counts as a texture pack only if it has a path. One without a path falls
    // through to the range test below and is refused there.
    if (bank <= 0x1F && native_sprite2d_xst_path(bank)) {
        race_end_released(*f.end, c.address);
        return 0;
    }
    // Animation banks are 0x20 to 0x4A, both ends included. The test comes before the look at
    // bind, so a number out of range throws for both request rows.
    if (bank < 0x20 || bank > 0x4A) throw EndUnported(c.address, "resource " + hex(bank));
    // With bind false a valid animation bank is accepted and nothing is loaded. Code that needs
    // such a bank later gets it through bank_guarantee.
    if (!bind) return 0;
    std::string error;
    if (bind_bank(*f.context, bank, error)) {
        ++f.end->banks;
    } else if (!f.end->bank_latched) {
        // The first failure is the one kept. Later ones are dropped, so the text reported by
        // row_bank_check_4299a0 names the earliest cause and not its consequences.
        f.end->bank_latched = true;
        f.end->bank_latch_text = error;
    }
    // The answer is 0 whether or not the bind worked, so the request itself tells the caller
    // nothing about a failure.
    return 0;
}
u32 row_bank_request_429920(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_request(f, c, true);
}
u32 row_bank_request_42deb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_request(f, c, false);
}
u32 row_bank_check_4299a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The latch is read here but not cleared, so a further check after a failed bind throws again.
    if (f.end->bank_latched) throw EndUnported(c.address, f.end->bank_latch_text);
    return 1;
}

// ---- Draw records and race text ------------------------------------------------------------

// A zero-filled record of the display list, written as the renderer reads
// it: 42 words, the first the game routine.
void put_word(RaceHudDraw& record, u32 index, u32 value) {
    // Maps a word index to the record's fields: 0 is kind, 1 to 7 are params, 8 to 23 the matrix,
    // 24 to 41 the raw data. Index 5 is params[4] and index 26 lies 8 bytes into data. Matrix
    // words are taken over bit for bit, not converted from integers. The index must stay below 42,
    // since there is no bound check.
    if (index == 0)
        record.kind = value;
    else if (index < 8)
        record.params[index - 1] = value;
    else if (index < 24)
        record.matrix[index - 8] = std::bit_cast<float>(value);
    else
        driving::Bytes::store32(record.data + 4 * (index - 24), value);
}
// Builds a record from index and value pairs, so a row lists just the words it sets and the rest
// stay zero. If an index appears twice, the later value wins.
RaceHudDraw draw_record(u32 kind, std::initializer_list<std::pair<u32, u32>> words) {
    RaceHudDraw record;
    record.kind = kind;
    for (const auto& [index, value] : words) put_word(record, index, value);
    return record;
}
std::vector<RaceHudDraw>& display_list(RaceEndHookFrame& f, u32 x86, const char* text) {
    // The list exists while a display is being built. A draw at another time is refused with the
    // caller's own address and text, not lost without a trace.
    if (f.end->display_list == nullptr) throw EndUnported(x86, text);
    return *f.end->display_list;
}

u32 row_sprite_draw_428980(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    display_list(f, c.address, "sprite draw outside a display")
        .push_back(draw_record(c.address, {{1, c.args[0]}, {2, c.args[1]}}));
    return 0;
}
// The third argument is a guest pointer to a matrix. Its value is not recorded: word 3 stays zero,
// and either word 5 or the matrix words take its place.
u32 row_sprite_draw_4289b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "sprite draw outside a display");
    RaceHudDraw record = draw_record(c.address, {{1, c.args[0]}, {2, c.args[1]}, {4, c.args[3]}});
    // A null pointer means no matrix: word 5 is set to 1 and the matrix words stay zero.
    if (c.args[2] == 0) {
        put_word(record, 5, 1);
    } else {
        // The sixteen floats are copied now into words 8 to 23, so the guest may reuse its matrix
        // before the list is read. An unmapped address throws here, before the record joins the
        // list.
        for (u32 i = 0; i < 16; ++i) put_word(record, 8 + i, f.memory->u32(c.args[2] + 4 * i));
    }
    list.push_back(record);
    return 0;
}
u32 row_hud_draw_429530(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const RaceHudDraw record = draw_record(
        c.address, {{1, c.args[0]}, {2, c.args[1]}, {3, c.args[2]}, {4, c.args[3]}, {5, c.args[4]}});
    // A HUD draw is accepted outside a display too, provided that the run is collecting deferred
    // draws. The open display list comes first; the deferred list is used when there is none, and
    // with neither the call is refused.
    if (f.end->display_list != nullptr)
        f.end->display_list->push_back(record);
    else if (f.end->deferred_draws)
        f.end->deferred.push_back(record);
    else
        throw EndUnported(c.address, "HUD draw outside a display");
    return 0;
}
// Two table addresses share this row. Recording c.address as the kind is what keeps them apart in
// the list.
u32 row_image_draw_seven(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    display_list(f, c.address, "2D image outside a display")
        .push_back(draw_record(c.address, {{1, c.args[0]}, {2, c.args[1]}, {3, c.args[2]}, {4, c.args[3]},
                                           {5, c.args[4]}, {6, c.args[5]}, {7, c.args[6]}}));
    return 0;
}
// Two arguments fewer than row_image_draw_seven, so words 6 and 7 stay zero. Sending this address
// to the other row would record two words that its caller did not pass.
u32 row_image_draw_42d5c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    display_list(f, c.address, "2D image outside a display")
        .push_back(draw_record(c.address,
                               {{1, c.args[0]}, {2, c.args[1]}, {3, c.args[2]}, {4, c.args[3]}, {5, c.args[4]}}));
    return 0;
}
u32 row_image_record_42cfe0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "2D image record outside a display");
    // Word 1 takes the second argument, because the first is the address of the 72 bytes copied
    // below and is not recorded itself.
    RaceHudDraw record = draw_record(c.address, {{1, c.args[1]}});
    // The 72 bytes fill the record's data, words 24 to 41. They are copied at the call, so later
    // changes in guest memory do not reach the draw.
    std::memcpy(record.data, f.memory->at(c.args[0], 72, false), sizeof record.data);
    // image_map is keyed by the guest address of the image record. If there is an entry, its value
    // goes to word 2, and word 3 becomes 1 to tell it from a missing one, which leaves both zero.
    const auto kept = f.end->image_map.find(c.args[0]);
    if (kept != f.end->image_map.end()) {
        put_word(record, 2, kept->second);
        put_word(record, 3, 1);
        // An entry serves one draw. Drawing the same address again without a new entry gives a
        // record with words 2 and 3 zero.
        f.end->image_map.erase(kept);
    }
    list.push_back(record);
    return 0;
}

// One text state serves the whole run. Font, cursor, scales, colour, mode and flags set by one row
// stay in force for the next, so the order of the text calls matters.
NativeRaceEnd::RaceText& text_state(RaceEndHookFrame& f) { return f.end->race_text; }
const FrontendFont& text_font(RaceEndHookFrame& f, u32 x86, const char* text) {
    // The font pointer is null until a font has been selected, so measuring or drawing text before
    // that is refused here.
    if (f.end->race_text.font == nullptr) throw EndUnported(x86, text);
    return *f.end->race_text.font;
}
std::vector<FrontendGlyph>& glyph_list(RaceEndHookFrame& f, u32 x86) {
    if (f.end->glyph_list == nullptr) throw EndUnported(x86, "race text outside a display");
    return *f.end->glyph_list;
}
// Where the glyphs laid out since `first` belong among the display's draws.
void glyph_marker(RaceEndHookFrame& f, u32 first) {
    // Words 1 and 2 of the marker are the first glyph and the one past the last. With 10 glyphs in
    // the list and 3 added, they are 10 and 13. The caller must therefore note the list's size
    // before it adds any.
    const u32 count = static_cast<u32>(f.end->glyph_list->size());
    // Glyphs can be collected without a display list, and then there is nothing to mark. A call
    // that added no glyph leaves no empty marker either.
    if (f.end->display_list == nullptr || count == first) return;
    f.end->display_list->push_back(draw_record(0xF0000001, {{1, first}, {2, count}}));
}

u32 row_text_font_42ca60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFontPack* pack = f.context->frontend.font_pack;
    // The number is checked against 9 before it indexes the ten fonts. The entry must also carry
    // its own number, which tells a loaded font from an empty place in the pack.
    if (pack == nullptr || c.args[0] > 9 || pack->fonts[c.args[0]].index != c.args[0])
        throw EndUnported(c.address, "race text: font not loaded");
    NativeRaceEnd::RaceText& t = text_state(f);
    // The pointer goes into the font pack and is kept after the call, so the pack must stay in
    // place as long as text is drawn.
    t.font = &pack->fonts[c.args[0]];
    t.font_index = c.args[0];
    // Choosing a font also resets scales, colour and flags, so those must be set after it. The
    // mode and the cursor are left as they were.
    t.style.scale_x = 1.0f;
    t.style.scale_y = 1.0f;
    t.style.colour = 0xFFFFFFFF;
    t.style.flags = 1;
    return 0;
}
u32 row_text_cursor_42cc00(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceEnd::RaceText& t = text_state(f);
    // The low 16 bits are taken as a signed number, so 0xFFFFFFF6 becomes -10. The start of the
    // line is set together with the cursor.
    t.cursor.line_x = t.cursor.x = static_cast<std::int16_t>(c.args[0]);
    t.cursor.y = t.y_word = static_cast<std::int16_t>(c.args[1]);
    return 0;
}
u32 row_text_scales_42cc60(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceEnd::RaceText& t = text_state(f);
    const float x = std::bit_cast<float>(c.args[0]), y = std::bit_cast<float>(c.args[1]);
    // A scale of zero means keep the present one, for each axis on its own. A caller can thus
    // change the height and leave the width alone.
    if (x != 0.0f) t.style.scale_x = x;
    if (y != 0.0f) t.style.scale_y = y;
    return 0;
}
u32 row_text_colour_42cca0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    text_state(f).style.colour = c.args[0];
    return 0;
}
u32 row_text_style_42ccb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    text_state(f).style.mode = c.args[0];
    return 0;
}
u32 row_text_flags_42c360(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // These flags hold for one text: the number and format rows put them back to 1 when they have
    // drawn.
    text_state(f).style.flags = c.args[0];
    return 0;
}
u32 row_text_width_42c370(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text width without a font");
    // At most 255 bytes are measured, so a guest string without a nearby end cannot make the read
    // run on.
    const std::string text = bounded_guest_string(*f.memory, c.args[0], 255);
    return static_cast<u32>(frontend_text_width_42c480(font, text_state(f).style, text, 0.3f));
}
u32 row_text_char_42ccc0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text without a font");
    std::vector<FrontendGlyph>& glyphs = glyph_list(f, c.address);
    NativeRaceEnd::RaceText& t = text_state(f);
    const u32 first = static_cast<u32>(glyphs.size());
    const u8 ch = static_cast<u8>(c.args[0]);
    FrontendGlyph glyph;
    // The glyph is laid out at the present cursor, so it has to come before the advance. A
    // character that yields no glyph still goes through the advance below.
    if (frontend_text_glyph_42c720(font, t.font_index, t.style, t.cursor, ch, glyph)) glyphs.push_back(glyph);
    frontend_text_advance_42c5a0(font, t.style, t.cursor, ch);
    glyph_marker(f, first);
    return 0;
}
u32 row_text_number_42cce0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text without a font");
    std::vector<FrontendGlyph>& glyphs = glyph_list(f, c.address);
    NativeRaceEnd::RaceText& t = text_state(f);
    // The text is formatted before the cursor or the glyph list is touched, so a format that
    // throws leaves both unchanged.
    const std::string text = format_42cce0(*f.memory, c.args[0], c.args[1]);
    const u32 flags = t.style.flags;
    std::int32_t x = t.cursor.x, y = t.cursor.y;
    // With bit 1 set the text starts at the cursor. Without it the text ends there, or is centred
    // if bit 4 is set. At x 320 with a width of 41, flags 0 start it at 279 and flags 4 at 300,
    // since 41 / 2 is 20.
    if ((flags & 1) == 0) {
        const std::int32_t w = frontend_text_width_42c480(font, t.style, text, 0.3f);
        x -= (flags & 4) == 0 ? w : w / 2;
    }
    const std::int16_t line = static_cast<std::int16_t>(font.metric_b);
    // Bit 8 moves the text up by half a line and wins over bit 16, which moves it up by a whole
    // one. A line height of 25 gives -12.5, cut to -12.
    if (flags & 8) {
        // A 16-bit height times -0.5 is exact in single precision, so the
        // x87's product is this one; truncation toward zero as FISTP with
        // the game's control word.
        y += static_cast<std::int32_t>(static_cast<float>(line) * -0.5f);
    } else if (flags & 16) {
        y -= line;
    }
    // The aligned position is written back to the cursor, from which the glyphs then run on. The
    // start of the line, line_x, is not changed.
    t.cursor.x = static_cast<std::int16_t>(x);
    t.cursor.y = static_cast<std::int16_t>(y);
    const u32 first = static_cast<u32>(glyphs.size());
    for (char ch : text) {
        FrontendGlyph glyph;
        if (frontend_text_glyph_42c720(font, t.font_index, t.style, t.cursor, static_cast<u8>(ch), glyph))
            glyphs.push_back(glyph);
        frontend_text_advance_42c5a0(font, t.style, t.cursor, static_cast<u8>(ch));
    }
    glyph_marker(f, first);
    // The alignment applies to this text alone; the next one starts at its cursor again unless its
    // flags are set first.
    t.style.flags = 1;
    return 0;
}
u32 row_text_format_42cdd0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendFont& font = text_font(f, c.address, "race text without a font");
    std::vector<FrontendGlyph>& glyphs = glyph_list(f, c.address);
    NativeRaceEnd::RaceText& t = text_state(f);
    // Index 1 makes argument 0 the format's address and argument 1 the first value. c.count bounds
    // the values, so a format that asks for more than were passed throws instead of reading past
    // them.
    const std::string text = race_end_guest_format(*f.memory, c.args, c.count, 1);
    const u32 first = static_cast<u32>(glyphs.size());
    // The formatted text carries the players' names, a peer's among them: a
    // byte the font has no glyph for draws nothing, as the frontend's label
    // draws it, rather than ending the race end.
    frontend_text_draw_shown(font, t.font_index, t.style, t.cursor, text, glyphs);
    glyph_marker(f, first);
    t.style.flags = 1;
    return 0;
}

u32 row_text_lookup_465eb0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendTextTable* table = f.context->session.text_table;
    // A table that is not loaded and a text it does not have end the same way, in the fault below.
    const char* text = table != nullptr ? table->get(c.args[0]) : nullptr;
    if (text == nullptr) throw EndUnported(c.address, "text " + hex(c.args[0]) + " not loaded");
    std::array<u8, 1024>& buffer = f.end->text_buffer;
    // A longer text is cut to 1023 bytes, which leaves room for the closing zero.
    const std::size_t n = std::min<std::size_t>(std::strlen(text), buffer.size() - 1);
    std::memcpy(buffer.data(), text, n);
    buffer[n] = 0;
    // The answer is the same guest address for every text, because there is one buffer. A caller
    // that needs two texts together must copy the first before it asks for the second.
    return 0x5EF00000;
}

// The four captions of the embedded slots' current page, drawn with font 9
// at the positions the game image keeps.
u32 row_slot_captions_446a50(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.ecx != 0x84A320) throw EndUnported(c.address, "embedded slots outside 84A320");
    constexpr u32 kSlotsBytes = 0x68C;
    const u8* block = f.end->guest(0x84A320, kSlotsBytes);
    // A block that is not there and one whose first byte is zero both mean that there are no
    // captions to draw, which is no fault.
    if (block == nullptr || block[0] == 0) return 0;
    // The block's own view: a word outside it faults as a guest read does.
    auto word = [&](u64 offset) -> u32 {
        // Offsets are 64 bits wide, so a huge page number cannot wrap round and land inside the
        // block again; it fails this test.
        if (offset + 4 > kSlotsBytes) throw PcRaceUnmapped(static_cast<u32>(0x84A320 + offset), 4);
        return driving::Bytes::load32(block + offset);
    };
    const u64 page = word(0x408);
    for (u32 i = 0; i < 4; ++i) {
        // A page is 32 bytes, with four words from offset 8 and four text ids from offset 24. For
        // page 2 and slot 1, off is 68, so the words read are at 76 and 92.
        const u64 off = 4 * u64{i} + 32 * page;
        const u32 first = word(off + 8), text_id = word(off + 24);
        // 0xFFFFFFFF in either word marks an empty slot. It is skipped before the font and the
        // glyph list are looked at, so a page of empty slots needs neither.
        if (first == 0xFFFFFFFF || text_id == 0xFFFFFFFF) continue;
        const FrontendFontPack* pack = f.context->frontend.font_pack;
        if (pack == nullptr || pack->fonts[9].index != 9) throw EndUnported(0x42CA60, "slot captions: font 9 not loaded");
        if (f.end->glyph_list == nullptr) throw EndUnported(c.address, "slot captions outside a display");
        // The captions use the run's shared text state. Font 9, its scales, the colour and mode 14
        // remain set for whatever text comes next.
        NativeRaceEnd::RaceText& t = text_state(f);
        t.font = &pack->fonts[9];
        t.font_index = 9;
        t.style.scale_x = t.style.scale_y = 1.0f;
        t.style.colour = 0xFFFFFFFF;
        t.style.mode = 14;
        // The first two slots get 8 + 1 and the last two 8 + 2, in step with the different x
        // offsets they use below.
        t.style.flags = i < 2 ? 9 : 10;
        u32 px = 0, py = 0, d = 0;
        // The positions are x and y pairs 8 bytes apart, followed directly by four words 4 bytes
        // apart. Slot 1 reads 0x59DC8C, 0x59DC90 and 0x59DCA8.
        if (!race_end_image_word(0x59DC84 + 8 * i, px) || !race_end_image_word(0x59DC88 + 8 * i, py) ||
            !race_end_image_word(0x59DCA4 + 4 * i, d))
            throw EndUnported(0x446510, "caption positions");
        // The stored positions count from the middle of a 640 by 480 screen, hence the 320 and the
        // 240. For slot 0 with x -100.5 and d 8, the sum is -100 + 17 - 8 + 320 = 229.
        const std::int32_t x = driving::truncate_or(std::bit_cast<float>(px), 0) + (i < 2 ? 17 : -20) -
                               static_cast<std::int32_t>(d) + 320;
        const std::int32_t y = driving::truncate_or(std::bit_cast<float>(py), 0) + 240;
        t.cursor.line_x = t.cursor.x = static_cast<std::int16_t>(x);
        t.cursor.y = t.y_word = static_cast<std::int16_t>(y);
        const FrontendTextTable* table = f.context->session.text_table;
        const char* text = table != nullptr ? table->get(text_id) : nullptr;
        if (text == nullptr) throw EndUnported(0x465EB0, "slot caption text");
        // A caption with a character that the font lacks ends the run here, unlike the formatted
        // text of row_text_format_42cdd0.
        if (!frontend_text_draw(*t.font, 9, t.style, t.cursor, text, *f.end->glyph_list))
            throw EndUnported(0x42CDD0, "slot caption outside the font");
        t.style.flags = 1;
    }
    return 0;
}

// ---- Frontend sprites ------------------------------------------------------------------

// The bank of a sprite resident before it is used: bound when the sprites
// do not know the scene.
void bank_guarantee(RaceEndHookFrame& f, u32 id) {
    // bank_scene needs somewhere to put its timing. Here just its yes or no counts, and the values
    // are thrown away.
    FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
    if (f.context->frontend.sprites.bank_scene(id, timing)) return;
    std::string error;
    // The bank is the upper half of the id, so 0x480000 asks for bank 0x48. A failure throws at
    // this point and is not latched as in bank_request, because the sprite is needed now.
    if (!bind_bank(*f.context, id >> 16, error)) throw EndUnported(0x42DEB0, "SPRANI bank " + hex(id >> 16) + ": " + error);
    ++f.end->banks;
}
FrontendSprites& sprites(RaceEndHookFrame& f) { return f.context->frontend.sprites; }
// The slot a sprite id below 0x540 names; larger ids name none.
FrontendSprite* slot(RaceEndHookFrame& f, u32 id) {
    // The bound is tested before get, so a handle out of range gives nullptr and the rows that use
    // this function do nothing or answer 0.
    return id < FrontendSprites::kSlots ? sprites(f).get(id) : nullptr;
}

u32 row_sprite_create_428320(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    bank_guarantee(f, c.args[0]);
    return sprites(f).create(c.args[0], c.args[1], c.args[2], -1, -1, false, 0);
}
u32 row_sprite_create_428460(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The last two arguments are signed, so 0xFFFFFFFF passes -1, the value that
    // row_sprite_create_428320 gives for both.
    bank_guarantee(f, c.args[0]);
    return sprites(f).create(c.args[0], c.args[1], c.args[2], static_cast<std::int32_t>(c.args[3]),
                             static_cast<std::int32_t>(c.args[4]), true, 0);
}
u32 row_sprite_release_4285a0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] < FrontendSprites::kSlots) sprites(f).release(c.args[0]);
    return 0;
}
u32 row_sprite_clear_428600(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    sprites(f).clear_allocations();
    return 0;
}
u32 row_sprite_shown_428730(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (FrontendSprite* s = slot(f, c.args[0])) s->shown = c.args[1] != 0 ? 1 : 0;
    return 0;
}
u32 row_sprite_user_428770(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (FrontendSprite* s = slot(f, c.args[0])) s->control = c.args[1];
    return 0;
}
u32 row_sprite_matrix_4287b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The handle is tested before the guest matrix is read, so a call with a handle out of range
    // does not fault on its pointer.
    if (c.args[0] >= FrontendSprites::kSlots) return 0;
    std::array<float, 16> matrix;
    // All sixteen values are gathered first, so an unmapped address leaves the sprite with its old
    // matrix.
    for (u32 i = 0; i < 16; ++i) matrix[i] = f.memory->f32(c.args[1] + 4 * i);
    sprites(f).set_matrix(c.args[0], matrix);
    ++f.end->matrices;
    return 0;
}
u32 row_sprite_speed_428800(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] < FrontendSprites::kSlots) sprites(f).set_speed(c.args[0], std::bit_cast<float>(c.args[1]));
    return 0;
}
u32 row_sprite_frame_428840(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const FrontendSprite* s = slot(f, c.args[0]);
    return s != nullptr ? static_cast<u32>(s->frame) : 0;
}
u32 row_sprite_status_428880(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // A handle with the top bit set answers 0 here. The other handles are passed on, even those at
    // or above the slot count.
    if (static_cast<std::int32_t>(c.args[0]) < 0) return 0;
    return sprites(f).status(c.args[0]);
}
u32 row_sprite_set_frame_4288c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // A refused frame is not a fault: it is reported to the run and the caller gets the same 0.
    if (!sprites(f).set_frame(c.args[0], static_cast<std::int32_t>(c.args[1]))) race_end_released(*f.end, c.address);
    return 0;
}
u32 row_sprite_half_size_4294c0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
    // The bank is not bound on demand here. An unknown scene answers 0xFFFFFFFF and leaves both
    // output words unwritten.
    if (!sprites(f).bank_scene(c.args[0], timing)) return 0xFFFFFFFF;
    // Half the size is cut to a whole number and then stored as a float, so a width of 25 gives
    // 12.0 and not 12.5.
    f.memory->putf(c.args[1], static_cast<float>(driving::truncate_or(timing.width * 0.5)));
    f.memory->putf(c.args[2], static_cast<float>(driving::truncate_or(timing.height * 0.5)));
    return 0;
}
u32 row_loading_sprite_4999d0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    bank_guarantee(f, 0x480000);
    // The new sprite's handle is left in guest memory, where guest code can find it; the call's
    // own answer is 0.
    f.memory->put32(0x67F614, sprites(f).create(0x480000, 3, 0, 40, 59, true, 0));
    return 0;
}

// ---- The race HUD's words, digits and sector banners ----------------------------------------

NativeRaceHudRuntime& hud(RaceEndHookFrame& f) { return native_race_hud(*f.context); }

u32 row_hud_word_45b820(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return hud(f).word_45b820; }
u32 row_hud_word_45b830(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) { return hud(f).word_45b830; }
u32 row_hud_clear_4b8e20(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    hud(f).word_4b8e20 = 0;
    return 0;
}
u32 row_hud_set_4b8e30(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    hud(f).word_4b8e30 = c.args[0];
    return 0;
}
// The car table by the id in the guest word at a0.
u32 row_hud_car_4b99d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const u32 id = f.memory->u32(c.args[0]);
    // The id comes from guest memory, so it is checked before it indexes the car table. The
    // release is reported only for an id that passes.
    if (id >= 32) throw EndUnported(c.address, "car id");
    race_end_released(*f.end, c.address);
    return hud(f).car_table[id];
}

// The navigation services a digits or banners call hands the HUD's
// rewrites: the run's memory, the frontend sprites, the sprite option word
// and the display list.
NaviPubServices navi_services(RaceEndHookFrame& f, std::vector<RaceHudDraw>& list) {
    // Holds pointers to the run's objects and to the caller's list, so it must not outlive the
    // call it is made for. The sprite option is the exception: its value is read now.
    NaviPubServices s;
    s.memory = f.memory;
    s.text_table = f.context->session.text_table;
    s.sprites = &f.context->frontend.sprites;
    s.sprite_option = guest_word(f.context->frontend.g_95b214);
    s.draws = &list;
    return s;
}
// Mappings added for the length of one call, removed however it ends.
struct CallMappings {
    PcRaceMemory& memory;
    std::size_t count;
    explicit CallMappings(PcRaceMemory& m) : memory(m), count(m.count()) {}
    // Cuts the mappings back to the count noted at construction, also when the call throws. What
    // is mapped inside the scope goes with it, so scopes must end in the reverse order of their
    // start.
    ~CallMappings() { memory.truncate(count); }
    CallMappings(const CallMappings&) = delete;
    CallMappings& operator=(const CallMappings&) = delete;
};

u32 row_digits_4bc990(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "digits outside a display");
    // The text is copied out of guest memory before the HUD block is mapped, so the string is read
    // through the run's ordinary mappings.
    const std::string text = guest_cstring(*f.memory, c.args[3]);
    NaviPubServices s = navi_services(f, list);
    bool drawn = false;
    {
        CallMappings mapped(*f.memory);
        const NaviPubGlobals::Block& block = NaviPubGlobals::kBlocks[1];
        // The HUD keeps this block in host memory. Mapping it at its guest address lets the digits
        // code reach it through the same memory object as everything else.
        f.memory->map(block.guest, hud(f).navi.bytes() + block.offset, block.length);
        drawn = navi_digits_4ba9d0(s, c.args[0], static_cast<std::int32_t>(c.args[1]),
                                   static_cast<std::int32_t>(c.args[2]), text, 9, 1.0f);
    }
    // Thrown after the inner scope has closed, when the mapping is already gone.
    if (!drawn) throw EndUnported(0x4BA9D0, "digits 4BA9D0");
    return 0;
}

// The banner block is the last 512 bytes of the HUD's first navigation block.
constexpr u32 kBannerBlock = 0x844800;
constexpr u32 kBannerBytes = 0x200;
// Ties the two constants to the block table. If the first block moved or changed its length, the
// offset used for the mapping below would point at other bytes, and the build stops instead.
static_assert(kBannerBlock >= NaviPubGlobals::kBlocks[0].guest &&
              kBannerBlock + kBannerBytes == NaviPubGlobals::kBlocks[0].guest + NaviPubGlobals::kBlocks[0].length);

u32 row_sector_banners_4bea50(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    RaceManagerState& manager = f.context->race.manager.state;
    // Below 120 the answer is 0 and no display is needed, so the display check has to come after
    // this test.
    if (race_sector_banner_450670(manager) < 120) return 0;
    std::vector<RaceHudDraw>& list = display_list(f, c.address, "sector banners outside a display");
    NaviPubServices s = navi_services(f, list);
    bool drawn = false;
    {
        CallMappings mapped(*f.memory);
        const NaviPubGlobals::Block& block = NaviPubGlobals::kBlocks[0];
        // Maps just the tail of the block: the host pointer moves on by as much as kBannerBlock
        // lies above the block's guest address.
        f.memory->map(kBannerBlock, hud(f).navi.bytes() + block.offset + (kBannerBlock - block.guest), kBannerBytes);
        f.memory->map(RaceManagerState::kBase, manager.bytes.data(), manager.bytes.size());
        drawn = navi_sector_banners_4bea50(s);
    }
    if (!drawn) {
        // The fault names the routine reported as missing, if there is one. Zero and the unmapped
        // marker are not routine addresses, so 0x4BE020 is named for them.
        const u32 at = s.missing != 0 && s.missing != kNaviUnmapped ? s.missing : 0x4BE020;
        throw EndUnported(at, "sector banners 4BE020/4BE150");
    }
    return 1;
}

// The banner sprite the HUD keeps: released on 0 while shown, made on 1
// while not.
u32 row_banner_sprite_4b9c80(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceHudRuntime& h = hud(f);
    // The flag and the argument must disagree for anything to happen. Asking twice to show the
    // sprite makes one sprite, and an argument other than 0 or 1 is ignored.
    if (h.kept_sprite_flag == 1 && c.args[0] == 0) {
        if (h.kept_sprite < FrontendSprites::kSlots) sprites(f).release(h.kept_sprite);
        h.kept_sprite_flag = 0;
    } else if (h.kept_sprite_flag == 0 && c.args[0] == 1) {
        bank_guarantee(f, 0x2D0000);
        h.kept_sprite = sprites(f).create(0x2D0000, 9, 3, -1, -1, false, 0);
        // Set after the bank and the sprite are in place. If the bank cannot be bound, the throw
        // leaves the flag at 0 and no sprite is taken as kept.
        h.kept_sprite_flag = 1;
    }
    return 0;
}

}  // namespace velora::platform::race_end_rows
