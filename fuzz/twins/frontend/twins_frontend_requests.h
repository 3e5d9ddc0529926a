// The frontend target's requests screen: its init, selection, control,
// display and suspend (0x4EA330, 0x4EA210, 0x4EA3C0, 0x4EA610, 0x4EAEB0),
// each run by the bulk set's translation on the guest screen object and by
// the native screen on a host copy of the same bytes, both over one guest
// memory of the game's tables, the licence, the owner and the stage
// records (the native screen reads them there, as the runtime maps them).
// The set's UI requests on the fifty resources are replayed, through a
// native UI record over a sprite bank of its own, on the bytes the
// translation started from; the fifty records must then be what the native
// screen leaves (sprite handles aside: each side numbers its own), and so
// must the screen's mode byte and category cursor, the map position and
// the settings word it chooses with, the menu sounds, the footer text the
// display prints and the control's answer.
//
// Byte 1: the map position (0 to 15); byte 2: bit 0 the mode, bits 1 and
// 2 the category cursor (0 to 2, 3 as 0), bits 3 on the pad; byte 3: the
// menu category (4 to 6; its remainder by 3), bits 2 to 6 the settings
// word's bits 18 to 22, bit 7 grade nibbles past 7 (else each nibble
// within 0 to 7); bytes 4 to 35: the licence's grade nibbles of courses 30
// to 45; bytes 36 to 39: the counts (0 to 5) of course 32's
// four categories of request records, whose types and parameters follow,
// held by every course with loaded data; bytes 100 to 115, the map start's
// row count and each stage's category count; byte 116, bit 7 the map
// position's stage on course 60 or (bit 0) 61; byte 117, bits 0 and 1,
// the frontend's texts as its files can leave them: 1 a font pack without
// the screen's font 9, 2 texts too long for a text buffer, 3 texts with a
// character the font has no glyph for; byte 118, bit 0: the category file
// relocates no category's last record. The set's text calls are answered
// as the native text layer answers them (the font chosen, a line printed
// and drawn), so that a text the native refuses is refused on both sides.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frontend/frontend_requests.h"
#include "frontend/frontend_text_widget.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_frontend.h"
#include "tests/frontend/request_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace twins_frontend_requests {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using velora::test::TranslatedFixture;
namespace vp = velora::platform;
namespace rs = vp::request_screen;
namespace rg = vp::request_guest;

constexpr u32 kOwner = 0x0EF00000, kScreen = 0x0B000000, kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
constexpr u32 kLicence = 0x7C23E0, kCategoryRecords = 0x0B310000, kStageBase = 0x30000000;
constexpr u32 kVtable = 0x0B200000, kSlotOne = 0x0B210004, kSlotTwo = 0x0B210008, kDraw = 0x0B21000C;
constexpr u32 kUiReset = 0x465250, kUiConfigure = 0x465860, kUiCommit = 0x465970, kUiTick = 0x4659F0;
constexpr u32 kReady = 0x4652E0, kEffect = 0x4249F0, kInput = 0x48F5F0, kLookup = 0x465EB0;

struct Service {
    u32 address, pops;
};
// Every service the screens call outside the set, with the bytes it removes.
constexpr Service kServices[] = {
    {0x48F480, 0},  {0x465160, 0},  {0x465250, 0},  {0x4659F0, 0},  {0x465860, 44}, {0x51B7B0, 12},
    {0x51BDB0, 4},  {0x51BE30, 0},  {0x440E00, 4},  {0x442F20, 8},  {0x447000, 8},  {0x440EA0, 32},
    {0x4940D0, 0},  {0x5801A7, 0},  {0x4C5350, 0},  {0x454140, 0},  {0x454100, 0},  {0x454220, 0},
    {0x401000, 0},  {0x48C450, 0},  {0x4C5110, 0},  {0x49A650, 0},  {0x51C600, 0},  {0x51C440, 8},
    {0x51E140, 48}, {0x51F280, 12}, {0x48EE80, 0},  {0x4CC410, 0},  {0x437110, 24}, {0x435FF0, 0},
    {0x58165D, 16}, {0x4CAEB0, 0},  {0x4CCAF0, 0},  {0x4CDEA0, 0},  {0x4CE830, 0},  {0x4D00D0, 0},
    {0x468F20, 0},  {0x42CA60, 0},  {0x42CC60, 0},  {0x42CCB0, 0},  {0x42CCA0, 0},  {0x42C360, 0},
    {0x42CC00, 0},  {0x42CDD0, 0},  {0x48EF40, 4},  {0x48EF30, 4},  {0x48EEE0, 16}, {0x48E530, 8},
};

u32 action_of(u32 pad) {
    constexpr u32 kActions[7] = {12, 0, 1, 2, 4, 3, 5};  // none, confirm, back, up, down, left, right
    return kActions[pad % 7];
}
u32 buttons_of(u32 pad) {
    constexpr u32 kButtons[7] = {0, 0x4, 0x8, 0x400, 0x800, 0x1000, 0x2000};
    return kButtons[pad % 7];
}

struct Requests {
    TranslatedFixture f{vp::bulk_functions, vp::bulk_pops_table()};
    std::unique_ptr<velora::request_fixture::Screen> native = std::make_unique<velora::request_fixture::Screen>();
    velora::request_fixture::Requests records;
    std::unique_ptr<vp::FrontendSprites> replay_sprites;
    vp::FrontendUiResources replay_ui;
    std::vector<u32> actions;
    std::vector<u8> tables, data, pixels, globals, stages, licence, owner;
    vp::FrontendFontPack fonts;  // the fixture's pack, font 9 put back from here
    u32 texts_laid = 0;          // the text variant the native table holds

    // The native text table of variant `v` (byte 117): the fixture's texts,
    // or the screen's descriptions and captions too long or holding a
    // character the font has no glyph for.
    void lay_texts(u32 v) {
        if (v == texts_laid) return;
        std::map<u32, std::string> given{{1122, "START"}, {1123, "GRADED"}, {897, "UNGRADED"}};
        if (v >= 2) {
            const std::string text = v == 2 ? std::string(1100, 'A') : std::string("T\x01");
            for (const u32 id : {1122u, 1123u, 897u}) given[id] = text;
            for (u32 q = 0; q < 33; ++q) given[velora::request_fixture::kCaptionText + q] = text;
        }
        const auto file = velora::request_fixture::text_file(velora::request_fixture::kCaptionText + 40, given);
        native->texts = vp::FrontendTextTable{};
        native->texts.parse(file.data(), file.size());
        texts_laid = v;
    }

    // Bytes into guest memory and back, through one view each.
    void put(u32 address, const std::vector<u8>& bytes) {
        std::memcpy(f.memory.bytes(address, bytes.size()).data, bytes.data(), bytes.size());
    }
    std::vector<u8> take(u32 address, std::size_t n) const {
        const u8* p = f.memory.bytes(address, n).data;
        return std::vector<u8>(p, p + n);
    }
    void mirror(u32 address, const std::vector<u8>& bytes) {
        if (f.memory.find(address, bytes.size()) == nullptr) f.block(address, static_cast<u32>(bytes.size()));
        put(address, bytes);
    }

    Requests() {
        f.module.tib = kTib;
        f.block(kTib, 64);
        f.block(kOwner, 0x1000);
        f.block(kScreen, 0x40000);
        for (const u32 at : {0x63A000u, 0x659000u, 0x68C000u, 0x7C2000u, 0x7D6000u, 0x830000u, 0x98A000u})
            f.block(at, 0x1000);
        f.block(0x65F000, 0x1E000);
        f.block(0x68F000, 0x2000);
        f.block(0x84A000, 0x2000);
        f.block(0x7000000, 0x2000);
        f.block(0x64F000, 0x100);
        f.block(kCategoryRecords, 0x4000);
        f.block(kVtable, 0x100);
        for (const Service& s : kServices) f.stand_in(s.address, s.pops);
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const vp::PcRaceCall&) { return kOwner; });
        f.stand_in(kReady, 0, [](TranslatedFixture&, const vp::PcRaceCall&) { return 1u; });
        f.stand_in(kUiCommit, 0, [](TranslatedFixture&, const vp::PcRaceCall&) { return 0x970u; });
        f.stand_in(kEffect, 0, [](TranslatedFixture&, const vp::PcRaceCall&) { return 0x49F0u; });
        f.stand_in(kLookup, 0, [](TranslatedFixture&, const vp::PcRaceCall& c) { return 0x7000000u + c.args[0]; });
        f.stand_in(kInput, 4, [this](TranslatedFixture&, const vp::PcRaceCall&) {
            if (actions.empty()) return 12u;
            const u32 a = actions.front();
            actions.erase(actions.begin());
            return a;
        });
        f.put32(kVtable + 4, kSlotOne);
        f.put32(kVtable + 8, kSlotTwo);
        f.put32(kVtable + 12, kDraw);
        f.put32(kVtable + 20, kInput);
        for (const u32 a : {kSlotOne, kSlotTwo}) f.stand_in(a, 0);
        f.stand_in(kDraw, 0, [](TranslatedFixture&, const vp::PcRaceCall&) { return 1u; });
        f.stand_in(0x4F1A90, 0, [](TranslatedFixture&, const vp::PcRaceCall& c) {
            return kCategoryRecords + 0x1000 * ((c.args[0] - 0x64F0C0) / 16);
        });
        f.stand_in(0x4F1BA0, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            const u32 k = (c.args[0] - 0x64F0C0) / 16;
            return k < 4 ? static_cast<u32>(records[k].size()) : 0u;
        });
        // The native screen's guest memory as it starts, kept to lay again.
        tables = native->tables, data = native->data, pixels = native->pixels, globals = native->globals;
        stages = native->stages, licence = native->licence, owner = native->owner;
        fonts = native->fonts;
        // The set's text calls, answered by the native text layer over the
        // native screen's fonts and texts: the font must be in the pack, and
        // a printed line must fit a text buffer and have a glyph for each
        // character.
        f.stand_in(0x42CA60, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            if (!vp::frontend_font_valid(native->fonts, c.args[0])) throw std::runtime_error("no font " + std::to_string(c.args[0]));
            return 0u;
        });
        f.stand_in(0x42CDD0, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            const char* text = native->texts.get(c.args[1] - 0x7000000u);
            std::string line;
            for (u32 i = 0; i < 256 && fx.memory.u8(c.args[0] + i) != 0; ++i)
                line += static_cast<char>(fx.memory.u8(c.args[0] + i));
            const std::size_t at = line.find("%s");
            if (text == nullptr || at == std::string::npos) throw std::runtime_error("a caption line the rig does not lay");
            line.replace(at, 2, text);
            std::vector<vp::FrontendGlyph> drawn;
            if (line.size() >= vp::text_widget::kTextCapacity ||
                !vp::frontend_text_draw(native->fonts.fonts[9], 9, vp::FrontendTextStyle{}, vp::FrontendTextCursor{}, line,
                                        drawn))
                throw std::runtime_error("a caption line the text layer refuses");
            return 0u;
        });
        f.stand_in(vp::request_routine::kWidgetPrint, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            const char* text = native->texts.get(c.args[1] - 0x7000000u);
            if (text == nullptr || std::strlen(text) >= vp::text_widget::kTextCapacity)
                throw std::runtime_error("a description the widget cannot hold");
            return 0u;
        });
    }

    // The category file with the relocation of each category's last record
    // turned to the record's first word, so that the record's pointer to
    // its type and parameter is left as the file stores it.
    static void drop_last_relocations(std::vector<u8>& file) {
        static const char* const kNames[4] = {"REQUEST_NORMAL", "REQUEST_SPECIAL1", "REQUEST_SPECIAL2",
                                              "REQUEST_SPECIAL3"};
        velora::driving::PcRelocCategoryBlobR077 blob;
        if (!velora::driving::course_reloc_blob_open_r077(file.data(), file.size(), blob)) return;
        for (const char* name : kNames) {
            const u32 n = velora::driving::runtime_category_count_4f1ba0(name, blob);
            const u8* records = n != 0 ? velora::driving::runtime_category_records_4f1a90(name, blob) : nullptr;
            if (records == nullptr) continue;
            const u32 slot = static_cast<u32>(records - file.data()) + 116 * (n - 1) + 88;
            for (u32 i = 0; i < blob.relocations; ++i) {
                u8* entry = file.data() + 8 + 8 * i;
                if (velora::driving::Bytes::load32(entry) != slot) continue;
                const u32 first = slot - 88;
                std::memcpy(entry, &first, 4);
            }
        }
    }

    // One state from the input, on the guest memory both read.
    void lay(const u8* in, std::size_t size) {
        const auto at = [&](std::size_t i) -> u8 { return i < size ? in[i] : 0; };
        velora::request_fixture::Screen& n = *native;
        mirror(0x5CE700, tables);
        // Bytes 100 to 115, where the input holds them: the map start's row
        // count and the fifteen stages' category counts (1 to 4, as the
        // game's table holds them), else the two of the laid tables.
        for (u32 i = 0; i < 16; ++i)
            if (100 + i < size) f.put32(rg::kRowCounts + 4 * i, 1 + at(100 + i) % 4);
        mirror(0x626000, data);
        mirror(0x69EF00, pixels);
        mirror(0x84B7C0, globals);
        mirror(kStageBase, stages);
        // Byte 116's bit 7: the map position's stage holds course 60 or 61
        // (bit 0) on every route, the codes past the loaded course data.
        if ((at(116) & 0x80) != 0)
            for (u32 m = 0; m < 8; ++m)
                f.put32(kStageBase + 0x800 * m + 120 * (at(1) % 16 == 0 ? 0 : at(1) % 16 - 1) + 28, 60 + (at(116) & 1));
        f.put32(kTib, kEndOfChain);
        std::vector<u8> grades = licence;
        for (u32 i = 0; i < 32; ++i) grades[rg::kLicenceGrades + 2 * 30 + i] = (at(3) & 0x80) != 0 ? at(4 + i) : at(4 + i) & 0x77;
        put(kLicence, grades);
        put(kOwner, owner);
        n.s.memory = &f.memory;
        n.s.licence = f.memory.bytes(kLicence, 1036);
        n.s.owner = f.memory.bytes(kOwner, 4096);
        for (u32 p = 0; p < 16; ++p) {  // up, down and right lead on; left leads nowhere
            f.put32(rg::kNavigation + 16 * p, (p + 1) % 16);
            f.put32(rg::kNavigation + 16 * p + 4, (p + 15) % 16);
            f.put32(rg::kNavigation + 16 * p + 8, (p + 5) % 16);
        }
        for (u32 k = 0; k < 4; ++k) f.put32(0x64F080 + 4 * k, 0x64F0C0 + 16 * k);
        // The request records: in the category files for the native
        // screen, at the record routine's answers for the set.
        std::size_t next = 40;
        for (u32 k = 0; k < 4; ++k) {
            records[k].clear();
            for (u32 e = 0; e < at(36 + k) % 6; ++e, next += 2) records[k].push_back({at(next) % 26u, at(next + 1) % 8u});
        }
        // Every course with loaded data holds them (the set's record routines
        // answer the same records whichever course asks).
        std::vector<u8> file = velora::request_fixture::request_file(records);
        const bool unrelocated = (at(118) & 1) != 0;
        if (unrelocated) drop_last_relocations(file);
        for (std::int32_t course = 0; course < 60; ++course) n.files[course] = file;
        for (u32 k = 0; k < 4; ++k)
            for (u32 e = 0; e < records[k].size(); ++e) {
                const u32 base = kCategoryRecords + 0x1000 * k, words = base + 0x800 + 8 * e;
                // A record the file does not relocate keeps its stored word, 0.
                f.put32(base + 116 * e + 88, unrelocated && e + 1 == records[k].size() ? 0 : words);
                f.put32(words, records[k][e].first);
                f.put32(words + 4, records[k][e].second);
            }
        // The settings word: the menu category, and bits 2 to 6 of byte 3 at
        // bits 18 to 22 (where an earlier choice leaves its category).
        f.put32(kOwner + rg::kSettings, (4 + at(3) % 3) << 8 | u32{at(3) & 0x7Cu} << 16);
        f.put32(rg::kMapPosition, at(1) % 16);
        // The screen as its construct leaves it, its mode and cursor laid.
        n.state = vp::FrontendRequestState{};
        u32 ignored = 12;
        vp::frontend_requests_construct_4e9e50(n.state, ignored);
        n.state.object[rs::kMode] = at(2) & 1;
        const u32 cursor = (at(2) >> 1) & 3;
        std::memcpy(n.state.object.data() + rs::kCursor, &cursor, 4);
        n.sprites->reset();
        if (!replay_sprites) {
            replay_sprites = std::make_unique<vp::FrontendSprites>();
            replay_sprites->bind_timing(0x44, std::vector<vp::FrontendSpriteTiming>(0x100, {300, 0, 64, 48, 0}));
        }
        replay_sprites->reset();
        replay_ui.sprites = replay_sprites.get();
        replay_ui.step = n.ui.step;
        n.glyphs.clear();
        n.fonts = fonts;
        if ((at(117) & 3) == 1) n.fonts.fonts[9] = vp::FrontendFont{};
        lay_texts(at(117) & 3);
    }
};

[[noreturn]] inline void differs(u32 x86, const char* what, u32 native, u32 translated) {
    std::fprintf(stderr, "twins_frontend: 0x%X differs (%s): native %x, translation %x\n", x86, what, native, translated);
    __builtin_trap();
}

inline void step(Requests& r, u32 x86, const u8* in, std::size_t size) {
    r.lay(in, size);
    velora::request_fixture::Screen& n = *r.native;
    TranslatedFixture& f = r.f;
    const u32 pad = size > 2 ? in[2] >> 3 : 0;
    // The translation on the guest object.
    std::vector<u8> start(n.state.object.begin(), n.state.object.end());
    r.put(kScreen, start);
    f.put32(kScreen, kVtable);
    f.put32(kScreen + rs::kWidget, kVtable);
    const u32 position = f.u32(rg::kMapPosition), settings = f.u32(kOwner + rg::kSettings);
    f.calls.clear();
    r.actions = {action_of(pad)};
    bool refused = false;
    u32 translated = 0;
    try {
        translated = f.run(x86, kScreen, {}).eax;
    } catch (const std::exception&) {
        refused = true;
    }
    const std::vector<u8> object = r.take(kScreen, rs::kSize);
    const u32 t_position = f.u32(rg::kMapPosition), t_settings = f.u32(kOwner + rg::kSettings);
    f.put32(rg::kMapPosition, position);
    f.put32(kOwner + rg::kSettings, settings);
    // The native screen over the same guest memory.
    n.sounds.clear();
    n.input.buttons = buttons_of(pad);
    n.input_word = 12;
    u32 native = 0;
    bool ok = false;
    try {
        switch (x86) {
        case 0x4EA330: ok = vp::frontend_requests_init_4ea330(n.state, n.s); native = 1; break;
        case 0x4EA210: ok = vp::frontend_requests_select_4ea210(n.state, n.s); break;
        case 0x4EA3C0: ok = vp::frontend_requests_control_4ea3c0(n.state, n.s, native); break;
        case 0x4EA610: ok = vp::frontend_requests_display_4ea610(n.state, n.s); break;
        default: ok = vp::frontend_requests_suspend_4eaeb0(n.state, n.s); break;
        }
    } catch (const std::out_of_range&) {
        // The kept difference: a grade past the grade sprites' table.
        if (velora::test_support::frontend_rulings::licence_grade_past_seven(
                f.memory.bytes(kLicence + rg::kLicenceGrades, 1036 - rg::kLicenceGrades).data, 1036 - rg::kLicenceGrades))
            return;
        ok = false;
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok == refused) differs(x86, "refusal", ok ? 0u : n.s.missing, refused);
    if (refused) return;
    // The set's UI requests replayed on the bytes it started from.
    for (const vp::PcRaceCall& c : f.calls) {
        if (c.ecx < kScreen + rs::kRecords || c.ecx >= kScreen + rs::kWidget) continue;
        const velora::driving::Bytes record(start.data() + (c.ecx - kScreen), vp::ui_resource::kSize);
        u32 result = 0;
        bool replayed = true;
        if (c.address == kUiReset || c.address == kUiCommit || c.address == kUiTick)
            replayed = r.replay_ui.call(c.address, record, nullptr, 0, result);
        if (c.address == kUiConfigure) replayed = r.replay_ui.call(c.address, record, c.args, 11, result);
        if (!replayed) differs(x86, "a UI request the native record refuses", c.address, c.ecx);
    }
    for (u32 k = 0; k < rs::kRecordCount; ++k) {
        const std::size_t at = rs::kRecords + vp::ui_resource::kSize * k;
        for (std::size_t b = 0; b < vp::ui_resource::kSize; ++b) {
            if (b >= vp::ui_resource::kHandle && b < vp::ui_resource::kHandle + 4) continue;
            if (start[at + b] != n.state.object[at + b]) differs(x86, "a UI record", k, static_cast<u32>(b));
        }
    }
    if (t_position != f.u32(rg::kMapPosition)) differs(x86, "map position", f.u32(rg::kMapPosition), t_position);
    if (t_settings != f.u32(kOwner + rg::kSettings)) differs(x86, "settings", f.u32(kOwner + rg::kSettings), t_settings);
    if (object[rs::kMode] != n.state.object[rs::kMode]) differs(x86, "mode", n.state.object[rs::kMode], object[rs::kMode]);
    if (std::memcmp(object.data() + rs::kCursor, n.state.object.data() + rs::kCursor, 4) != 0)
        differs(x86, "cursor", n.object_word(rs::kCursor), object[rs::kCursor]);
    std::vector<u32> sounds;
    for (const vp::PcRaceCall& c : f.calls)
        if (c.address == kEffect) sounds.push_back(c.args[0]);
    if (sounds != n.sounds) differs(x86, "menu sounds", static_cast<u32>(n.sounds.size()), static_cast<u32>(sounds.size()));
    // The footer text the display prints: the text the set's print names
    // (each text at its own lookup address), against the native widget's.
    const std::size_t text_at = rs::kWidget + vp::text_widget::kText;
    const char* printed = nullptr;
    for (const vp::PcRaceCall& c : f.calls)
        if (c.address == vp::request_routine::kWidgetPrint) printed = n.texts.get(c.args[1] - 0x7000000u);
    const char* shown = reinterpret_cast<const char*>(n.state.object.data() + text_at);
    if (printed != nullptr ? std::strncmp(shown, printed, 1024) != 0 : std::memcmp(shown, start.data() + text_at, 1024) != 0)
        differs(x86, "the widget's text", static_cast<u32>(std::strlen(shown)), printed != nullptr ? 1u : 0u);
    if (x86 == 0x4EA3C0 && translated != native) differs(x86, "eax", native, translated);
    if (x86 == 0x4EA330 && (translated & 0xFF) != 1) differs(x86, "eax", native, translated);
}

// 0x4EA070, a request record's caption, over the same laid records: byte
// 40 on as the records, bytes 1 to 3 the course (below 60, the courses with
// loaded data), the category and the record within its count (as the
// screen's display asks it). The native screen reads the record from the
// course's category file and takes its caption from the type and
// parameter; the game's routine asks the record routine for the records.
inline void caption_step(Requests& r, const u8* in, std::size_t size) {
    r.lay(in, size);
    const auto at = [&](std::size_t i) -> u8 { return i < size ? in[i] : 0; };
    const u32 course = at(1) % 60, category = at(2) % 4;
    if (r.records[category].empty()) return;
    const u32 record = at(3) % static_cast<u32>(r.records[category].size());
    bool refused = false;
    u32 translated = 0;
    try {
        translated = r.f.run(0x4EA070, 0, {course, category, record}).eax;
    } catch (const std::exception&) {
        refused = true;
    }
    velora::request_fixture::Screen& n = *r.native;
    velora::driving::PcRelocCategoryBlobR077 blob;
    u32 type = 0, parameter = 0;
    const bool found = n.s.category_blob(n.s.user, static_cast<std::int32_t>(course), blob) &&
                       vp::frontend_request_record(blob, category, record, type, parameter);
    if (found == refused) differs(0x4EA070, "refusal", found, refused);
    if (refused) return;
    const u32 native = vp::frontend_requests_caption_4ea070(type, parameter);
    if (native != translated) differs(0x4EA070, "eax", native, translated);
}

}  // namespace twins_frontend_requests
