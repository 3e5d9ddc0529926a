// What the rankings board and modes menu tests share: one board state of
// the runtime's 163,740 bytes and a services record over host buffers (the
// owner object, licence, common block and globals block, a sprite table
// holding every scene of the frontend banks, font 9, a text table with
// text 835), scripted input per control call, a log of the menu sounds with
// an optional hook run on each, and the services' call log.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::ranking_boards_fixture {

namespace pf = platform;
namespace rk = platform::rankings;
using driving::Bytes;
using u32 = std::uint32_t;

// Buttons of the first button word and the actions they give.
inline constexpr u32 kConfirm = 0x4, kBack = 0x8, kUp = 0x400, kDown = 0x800, kLeft = 0x1000, kRight = 0x2000;
inline constexpr u32 kAction6 = 0x10, kAction8 = 0x8000;
inline constexpr u32 kIdle = 0;

inline u32 fbits(float f) { return std::bit_cast<u32>(f); }

// Rankings globals the boards share.
namespace g {
inline constexpr std::size_t kGhostEntries = 15, kVariant = 16, kLookup = 20, kCourseSet = 28, kSelected = 32;
inline constexpr std::size_t kBookMode = 46, kRefused = 47, kRefused48 = 48, kSavedItem = 49, kItemTwo = 50;
}  // namespace g

// A text table of texts "T<i>" with text 835 "RANKINGS": "txet", the
// file length, the offsets ended by 0, then the UTF-16LE strings.
inline pf::FrontendTextTable text_table() {
    constexpr u32 kCount = 900;
    std::vector<std::uint8_t> file(8 + 4 * (kCount + 1), 0);
    std::vector<u32> offsets;
    for (u32 i = 0; i < kCount; ++i) {
        const std::string s = i == 835 ? "RANKINGS" : "T" + std::to_string(i);
        offsets.push_back(static_cast<u32>(file.size()));
        for (char c : s) {
            file.push_back(static_cast<std::uint8_t>(c));
            file.push_back(0);
        }
        file.push_back(0);
        file.push_back(0);
    }
    std::memcpy(file.data(), "txet", 4);
    const u32 size = static_cast<u32>(file.size());
    std::memcpy(file.data() + 4, &size, 4);
    std::memcpy(file.data() + 8, offsets.data(), 4 * offsets.size());
    pf::FrontendTextTable table;
    table.parse(file.data(), file.size());
    return table;
}

struct Rig {
    std::unique_ptr<pf::FrontendSprites> sprites = std::make_unique<pf::FrontendSprites>();
    pf::FrontendUiResources ui;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(4096, 0);
    driving::PcUiNotifyGlobals notify;
    std::unique_ptr<pf::LicenseRecord> licence = std::make_unique<pf::LicenseRecord>();
    std::unique_ptr<pf::LicenseCommonBlock> common = std::make_unique<pf::LicenseCommonBlock>();
    pf::FrontendInputSnapshot input{};
    u32 last_action = 12;
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(64, 0);
    pf::FrontendFontPack fonts = widget_fixture::font_pack();
    pf::FrontendTextTable texts = text_table();
    std::vector<rk::LogEntry> log;
    std::vector<u32> sounds;
    bool sound_accepted = true;
    std::function<void(u32)> on_sound;  // run for every sound before it answers
    pf::FrontendRankings state;
    pf::FrontendRankingServices sv;

    Rig() {
        // Every scene of the frontend banks: 2,000 frames of 64 x 32.
        sprites->bind_timing(0x44, std::vector<pf::FrontendSpriteTiming>(0x100, {2000, 0, 64, 32, 0}));
        sprites->bind_timing(0x2C, std::vector<pf::FrontendSpriteTiming>(0x140, {2000, 0, 64, 32, 0}));
        ui.sprites = sprites.get();
        ui.sound = {this, [](void* user, u32 sound) {
                        Rig& rig = *static_cast<Rig*>(user);
                        rig.sounds.push_back(sound);
                        if (rig.on_sound) rig.on_sound(sound);
                        return rig.sound_accepted;
                    }};
        state.buffer.assign(163740, 0);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // A fresh services record, as the runtime builds one per call, with
    // this call's buttons.
    pf::FrontendRankingServices& services(u32 buttons = kIdle) {
        sv = pf::FrontendRankingServices{};
        ui.error = 0;
        input = pf::FrontendInputSnapshot{};
        input.buttons = buttons;
        sv.ui = &ui;
        sv.owner = Bytes(owner.data(), owner.size());
        sv.notify = &notify;
        sv.licence = licence.get();
        sv.common = common.get();
        sv.input = &input;
        sv.last_action = &last_action;
        sv.globals = Bytes(globals.data(), globals.size());
        sv.fonts = &fonts;
        sv.texts = &texts;
        sv.step = 1.0f;
        sv.log = &log;
        sv.log_base = state.buffer.data();
        return sv;
    }

    Bytes object() { return Bytes(state.buffer.data(), state.buffer.size()); }
    u32 word(std::size_t at) { return object().u32(at); }
    std::int32_t int_at(std::size_t at) { return object().i32(at); }
    std::uint8_t byte(std::size_t at) { return state.buffer.at(at); }
    void set_byte(std::size_t at, std::uint8_t v) { state.buffer.at(at) = v; }

    u32 owner_word() { return Bytes(owner.data(), owner.size()).u32(524); }
    void set_owner_word(u32 w) { Bytes(owner.data(), owner.size()).put32(524, w); }
    std::int32_t global_int(std::size_t at) { return Bytes(globals.data(), globals.size()).i32(at); }

    void unlock(u32 bit) { (*licence)[40 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }

    // The text of the widget at object offset `at`.
    std::string text(std::size_t at) {
        return std::string(pf::frontend_text_value_48eec0(object().sub(at, pf::text_widget::kSize)));
    }
    // The sprite slot of the UI resource at object offset `at`, -1 for none.
    std::int32_t handle(std::size_t at) { return int_at(at + pf::ui_resource::kHandle); }

    // Log entries of one routine, in order.
    std::vector<rk::LogEntry> logged(u32 routine) const {
        std::vector<rk::LogEntry> out;
        for (const rk::LogEntry& e : log)
            if (e.routine == routine) out.push_back(e);
        return out;
    }
};

}  // namespace velora::ranking_boards_fixture
