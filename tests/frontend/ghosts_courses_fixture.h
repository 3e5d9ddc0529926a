// What the ghost and course board tests share: one board call's services
// over a synthetic owner object, licence, common block and globals block,
// a UI record over a sprite table that holds every scene, a sound hook that
// records what it is asked to play, scripted input frames, the call log,
// and the board's state record. Slots run one call at a time, each with a
// fresh error word and fault_out as the runtime's entries give them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_ghosts_courses.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "support/synthetic_image.h"
#include "tests/frontend/widget_fixture.h"

namespace velora::ghosts_courses_fixture {

namespace vp = platform;
namespace rk = platform::rankings;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// Buttons of the first input word, and the set switch of the second.
inline constexpr u32 kConfirm = 0x4;
inline constexpr u32 kBack = 0x8;
inline constexpr u32 kUp = 0x400;
inline constexpr u32 kDown = 0x800;
inline constexpr u32 kLeft = 0x1000;
inline constexpr u32 kRight = 0x2000;
inline constexpr u32 kFilter6 = 0x10;
inline constexpr u32 kFilter8 = 0x8000;
inline constexpr u32 kSetSwitch = 0x2000;  // second word: action 11

// A text table file whose text `id` is `text` and every text before it
// empty.
inline std::vector<std::uint8_t> text_table_file(std::uint32_t id, std::string_view text) {
    std::vector<std::uint8_t> f = {'t', 'x', 'e', 't', 0, 0, 0, 0};
    const u32 strings = 8 + 4 * (id + 2);
    const auto put = [&](u32 v) {
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    for (u32 i = 0; i < id; ++i) put(strings);
    put(strings + 2);
    put(0);
    f.push_back(0);
    f.push_back(0);
    for (const char c : text) {
        f.push_back(static_cast<std::uint8_t>(c));
        f.push_back(0);
    }
    f.push_back(0);
    f.push_back(0);
    return f;
}

// The world the boards of one flow share: owner object, licence, common
// block, globals, previous-action word, fonts and texts.
struct World {
    std::unique_ptr<vp::FrontendSprites> sprites = std::make_unique<vp::FrontendSprites>();
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(vp::kScreenOwnerSize, 0);
    driving::PcUiNotifyGlobals notify;
    vp::LicenseRecord licence{};
    std::unique_ptr<vp::LicenseCommonBlock> common = std::make_unique<vp::LicenseCommonBlock>();
    std::array<std::uint8_t, 64> globals{};
    u32 last_action = 12;
    vp::FrontendFontPack fonts = widget_fixture::font_pack();
    vp::FrontendTextTable texts;

    World() {
        const std::vector<vp::FrontendSpriteTiming> scenes(1024, {2000, 0, 64, 48, 0});
        sprites->bind_timing(0x44, scenes);
        sprites->bind_timing(0x2C, scenes);
        const std::vector<std::uint8_t> table = text_table_file(835, "RANKING");
        texts.parse(table.data(), table.size());
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    u32 owner_word() const {
        u32 v;
        std::memcpy(&v, owner.data() + 524, 4);
        return v;
    }
    void set_owner_word(u32 v) { std::memcpy(owner.data() + 524, &v, 4); }
    i32 global32(std::size_t at) const {
        i32 v;
        std::memcpy(&v, globals.data() + at, 4);
        return v;
    }
    void unlock(u32 bit) { licence[40 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }
};

// One board over a world: its state record and the services of each call.
class Board {
public:
    explicit Board(World& world) : world_(world) {
        // The runtime's record before the first construct.
        state.buffer.assign(163740, 0);
        ui_.sprites = world.sprites.get();
        ui_.step = 1.0f;
        ui_.sound.user = this;
        ui_.sound.play = &Board::sound_hook;
    }
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    vp::FrontendRankings state;
    std::vector<rk::LogEntry> log;
    std::vector<u32> sounds;
    std::deque<vp::FrontendInputSnapshot> inputs;
    bool sound_accepted = true;
    bool sound_missing = false;
    // What the last call reported.
    u32 fault_out = 0;
    // Null members for the call, to test what a missing record does.
    bool no_licence = false;
    bool no_common = false;
    bool no_fonts = false;
    bool no_last_action = false;

    // The services of one call: a fresh error word and fault_out, the next
    // scripted input frame (idle once none is left).
    vp::FrontendRankingServices services() {
        ui_.error = 0;
        ui_.sound.play = sound_missing ? nullptr : &Board::sound_hook;
        input_ = {};
        if (!inputs.empty()) {
            input_ = inputs.front();
            inputs.pop_front();
        }
        vp::FrontendRankingServices s;
        s.ui = &ui_;
        s.owner = driving::Bytes(world_.owner.data(), world_.owner.size());
        s.notify = &world_.notify;
        s.licence = no_licence ? nullptr : &world_.licence;
        s.common = no_common ? nullptr : world_.common.get();
        s.input = &input_;
        s.last_action = no_last_action ? nullptr : &world_.last_action;
        s.globals = driving::Bytes(world_.globals.data(), world_.globals.size());
        s.fonts = no_fonts ? nullptr : &world_.fonts;
        s.texts = &world_.texts;
        s.step = 1.0f;
        s.log = &log;
        s.log_base = state.buffer.data();
        return s;
    }

    template <class Slot>
    bool run(Slot slot) {
        vp::FrontendRankingServices s = services();
        const bool ok = slot(state, s);
        fault_out = s.fault_out;
        return ok;
    }
    template <class Control>
    bool control(Control slot, u32& out) {
        vp::FrontendRankingServices s = services();
        const bool ok = slot(state, s, out);
        fault_out = s.fault_out;
        return ok;
    }

    void press(u32 first, u32 second = 0) {
        vp::FrontendInputSnapshot s;
        s.buttons = first;
        s.second = second;
        inputs.push_back(s);
    }

    driving::Bytes object() { return driving::Bytes(state.buffer.data(), state.buffer.size()); }
    std::uint8_t byte(std::size_t at) { return state.buffer.at(at); }
    void set_byte(std::size_t at, std::uint8_t v) { state.buffer.at(at) = v; }
    u32 word(std::size_t at) { return object().u32(at); }
    i32 sword(std::size_t at) { return object().i32(at); }

    // Log entries of one routine on the object at `offset` (any when ~0).
    std::vector<rk::LogEntry> logged(u32 routine, std::size_t offset = ~std::size_t{0}) const {
        std::vector<rk::LogEntry> out;
        for (const rk::LogEntry& e : log)
            if (e.routine == routine && (offset == ~std::size_t{0} || e.object == offset)) out.push_back(e);
        return out;
    }
    vp::FrontendUiResources& ui() { return ui_; }

private:
    static bool sound_hook(void* user, u32 effect) {
        auto& b = *static_cast<Board*>(user);
        b.sounds.push_back(effect);
        return b.sound_accepted;
    }

    World& world_;
    vp::FrontendUiResources ui_;
    vp::FrontendInputSnapshot input_;
};

// Installs the default synthetic image (the boards' image copies) for the
// test's process.
class WithImage : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    }
};

// The text of a widget in a board object.
inline std::string text_at(Board& b, std::size_t offset) {
    return std::string(vp::frontend_text_value_48eec0(b.object().sub(offset, vp::text_widget::kSize)));
}

// The highlight word of bank-B row i of a list.
inline i32 highlight(driving::Bytes list, i32 i) { return rk::flag_row(list, i).i32(rk::row::kHighlight); }

}  // namespace velora::ghosts_courses_fixture
