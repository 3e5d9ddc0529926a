// What the rankings tests share: a services record over host buffers (the
// owner object, licence, common block, globals block, a sprite table with
// the rankings bank's scenes, font 9 and a text table whose text 835 the
// test chooses), a board state whose object holds one ranking list, and the
// call log with readers for it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/support/pack_writers_frontend.h"

namespace velora::rankings_fixture {

namespace pf = platform;
namespace rk = platform::rankings;
using driving::Bytes;
using u32 = std::uint32_t;

inline u32 fbits(float f) { return std::bit_cast<u32>(f); }

// A text table of `count` texts "T<i>", with text 835 replaced by `title`.
inline pf::FrontendTextTable text_table(const std::string& title, std::size_t count = 900) {
    std::vector<std::vector<std::uint16_t>> strings(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string s = i == 835 ? title : "T" + std::to_string(i);
        strings[i].assign(s.begin(), s.end());
    }
    const std::vector<std::uint8_t> file = test_support::write_text_table(strings);
    pf::FrontendTextTable table;
    EXPECT_TRUE(table.parse(file.data(), file.size()));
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
    pf::FrontendTextTable texts = text_table("RANKINGS");
    std::vector<rk::LogEntry> log;
    // A board object with the list at `list_at`.
    std::size_t list_at = 64;
    pf::FrontendRankings state;
    pf::FrontendRankingServices sv;
    std::vector<std::uint32_t> sounds;

    Rig() {
        // The rankings bank (0x44): 134 scenes of 30 frames.
        EXPECT_TRUE(sprites->bind_timing(0x44, std::vector<pf::FrontendSpriteTiming>(0x86, {30, 0, 64, 32, 0})));
        ui.sprites = sprites.get();
        ui.sound = {this, [](void* user, u32 sound) {
                        static_cast<Rig*>(user)->sounds.push_back(sound);
                        return true;
                    }};
        state.buffer.assign(list_at + rk::list::kSize + 64, 0);
        services();
    }

    // A fresh services record, as the runtime builds one per call.
    pf::FrontendRankingServices& services() {
        sv = pf::FrontendRankingServices{};
        ui.error = 0;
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
        sv.log_base = list().data;
        return sv;
    }

    Bytes object() { return Bytes(state.buffer.data(), state.buffer.size()); }
    Bytes list() { return object().sub(list_at, rk::list::kSize); }
    Bytes row_a(int i) { return list().sub(rk::list::kBankA + rk::row::kSize * i, rk::row::kSize); }
    Bytes row_b(int i) { return list().sub(rk::list::kBankB + rk::row::kSize * i, rk::row::kSize); }

    // Constructs the list, then empties the log.
    void construct() {
        ASSERT_TRUE(rk::frontend_rankings_list_construct_51e080(list(), sv));
        log.clear();
    }

    // The sprite slot of a UI resource, -1 for none.
    static std::int32_t handle(Bytes resource) { return resource.i32(pf::ui_resource::kHandle); }

    // A row record of bank `bank` set up as an add leaves it: row index,
    // kind, frame indices, position and target (99, 36 i - 100, 0), still.
    void put_row(std::size_t bank, int i, std::int32_t kind, const std::array<std::int32_t, 8>& frames) {
        Bytes r = bank == rk::list::kBankA ? row_a(i) : row_b(i);
        r.puti(rk::row::kIndex, i);
        r.puti(rk::row::kKind, kind);
        for (int k = 0; k < 8; ++k) r.puti(rk::row::kFrames + 4 * k, frames[k]);
        for (std::size_t at : {rk::row::kPosition, rk::row::kTarget}) {
            r.putf(at, 99.0f);
            r.putf(at + 4, 36.0f * static_cast<float>(i) - 100.0f);
            r.putf(at + 8, 0.0f);
        }
    }
};

// The entries of a log, written as "routine@object" (the object relative
// to the list; "-" for none), optionally with the first `words` words.
inline std::vector<std::string> lines(const std::vector<rk::LogEntry>& log, std::size_t words = 0) {
    std::vector<std::string> out;
    char buf[64];
    for (const rk::LogEntry& e : log) {
        std::snprintf(buf, sizeof buf, "%06X@%u", e.routine, e.object);
        std::string s = buf;
        for (std::size_t k = 0; k < words; ++k) s += " " + std::to_string(e.words[k]);
        out.push_back(s);
    }
    return out;
}

// The address a step faults with; 0 when it throws no Fault.
template <class Fn>
u32 fault_of(Fn&& fn) {
    try {
        fn();
    } catch (const rk::Fault& f) {
        return f.address;
    }
    return 0;
}

inline std::string at(u32 routine, std::size_t object) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%06X@%zu", routine, object);
    return buf;
}

}  // namespace velora::rankings_fixture
