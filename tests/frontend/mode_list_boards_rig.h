// What the mode rankings board and ranking list board tests share: one
// board record driven slot by slot with the services a runtime entry would
// build, a call log of every UI request (object offsets from the board
// object), a log of the menu sounds, a scripted input word per control
// call, a synthetic owner object, globals block, licence, common block and
// records book, a font with fixed advances and a text table with text 835.
// The default synthetic image is installed for each case, so the course
// tables hold their given entries.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_carousel.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_rankings_board48_board50.h"
#include "frontend/frontend_rankings_shared.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/support/pack_writers_frontend.h"
#include "tests/support/synthetic_image.h"

namespace velora::board_rig {

namespace vp = platform;
namespace rk = platform::rankings;
using u32 = std::uint32_t;
using i32 = std::int32_t;
using driving::Bytes;

// Buttons of the first input word, and the second word's button of
// action 11.
inline constexpr u32 kConfirm = 0x4, kBack = 0x8, kUp = 0x400, kDown = 0x800, kLeft = 0x1000, kRight = 0x2000,
                     kFilter = 0x10, kFilter8 = 0x8000, kSetSwitch = 0x2000;
inline constexpr u32 kNone = 0xFFFFFFFF;

// The board and its geometry, so one rig drives either.
enum class Which { board48, board50 };

struct Rig {
    std::unique_ptr<vp::FrontendSprites> sprites = std::make_unique<vp::FrontendSprites>();
    vp::FrontendUiResources ui;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(vp::kScreenOwnerSize, 0);
    driving::PcUiNotifyGlobals notify;
    vp::LicenseRecord licence{};
    std::unique_ptr<vp::LicenseCommonBlock> common = std::make_unique<vp::LicenseCommonBlock>();
    vp::FrontendInputSnapshot input;
    u32 last_action = 12;
    std::array<std::uint8_t, 64> globals{};
    vp::FrontendFontPack fonts = widget_fixture::font_pack();
    vp::FrontendTextTable texts;
    std::vector<std::uint8_t> book = std::vector<std::uint8_t>(11200, 0);
    bool with_book = false;
    bool sound_accepted = true;
    std::vector<u32> sounds;
    std::vector<rk::LogEntry> log;
    vp::FrontendRankings state;
    vp::FrontendRankingServices services;
    Which which;
    // The owner object and globals block the services carry: this rig's
    // own, or those of the board that ran before it (share).
    std::vector<std::uint8_t>* owner_in_use = &owner;
    std::array<std::uint8_t, 64>* globals_in_use = &globals;

    explicit Rig(Which w) : which(w) {
        install_image();
        const std::vector<vp::FrontendSpriteTiming> scenes(1024, {2000, 0, 64, 48, 0});
        sprites->bind_timing(0x44, scenes);
        ui.sprites = sprites.get();
        ui.step = 1.0f;
        ui.sound.user = this;
        ui.sound.play = [](void* user, u32 effect) {
            auto& rig = *static_cast<Rig*>(user);
            rig.sounds.push_back(effect);
            return rig.sound_accepted;
        };
        std::vector<std::vector<std::uint16_t>> strings(836);
        const std::string title = "RANKINGS";
        strings[835].assign(title.begin(), title.end());
        const std::vector<std::uint8_t> file = test_support::write_text_table(strings);
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        state.buffer.assign(w == Which::board48 ? rk::board48::kSize : rk::board50::kSize, 0);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Runs over the owner object, globals block, licence and common block
    // of `previous`, as the runtime hands every screen the same ones.
    void share(Rig& previous) {
        owner_in_use = previous.owner_in_use;
        globals_in_use = previous.globals_in_use;
        licence = previous.licence;
        std::memcpy(common->data(), previous.common->data(), common->size());
    }

    // For each case (the test environment gives the image up after every
    // case); a second rig of the same case runs over the installed one.
    static void install_image() {
        std::string error;
        EXPECT_TRUE(test_support::ensure_default_synthetic_image(&error)) << error;
    }

    // The services of one slot call: `error` 0, this frame's input.
    vp::FrontendRankingServices& sv(u32 buttons = 0, u32 second = 0) {
        ui.error = 0;
        input = vp::FrontendInputSnapshot{};
        input.buttons = buttons;
        input.second = second;
        services = vp::FrontendRankingServices{};
        services.ui = &ui;
        services.owner = Bytes(owner_in_use->data(), owner_in_use->size());
        services.notify = &notify;
        services.licence = &licence;
        services.common = common.get();
        services.input = &input;
        services.last_action = &last_action;
        services.globals = Bytes(globals_in_use->data(), globals_in_use->size());
        services.fonts = &fonts;
        services.texts = &texts;
        services.step = 1.0f;
        if (with_book) services.book = Bytes(book.data(), book.size());
        services.log = &log;
        services.log_base = state.buffer.data();
        return services;
    }

    bool construct() {
        return which == Which::board48 ? vp::frontend_board48_construct_4ccfc0(state, sv())
                                       : vp::frontend_board50_construct_4da2f0(state, sv());
    }
    bool init() {
        return which == Which::board48 ? vp::frontend_board48_init_4ccbc0(state, sv())
                                       : vp::frontend_board50_init_4d9d70(state, sv());
    }
    // One control frame with the given buttons; `out` receives the leave
    // result. The log and the sound log hold this frame's requests only.
    bool control(u32 buttons = 0, u32 second = 0) {
        log.clear();
        sounds.clear();
        out = 0xDEAD;
        return which == Which::board48 ? vp::frontend_board48_control_4cd140(state, sv(buttons, second), out)
                                       : vp::frontend_board50_control_4da3f0(state, sv(buttons, second), out);
    }
    bool suspend() {
        return which == Which::board48 ? vp::frontend_board48_suspend_4cc3c0(state, sv())
                                       : vp::frontend_board50_suspend_4d9460(state, sv());
    }
    bool destroy() {
        return which == Which::board48 ? vp::frontend_board48_destroy_4ccaf0(state, sv())
                                       : vp::frontend_board50_destroy_4d9cb0(state, sv());
    }
    // Construct and init, both expected to succeed.
    void open() {
        ASSERT_TRUE(construct()) << std::hex << state.fault;
        ASSERT_TRUE(init()) << std::hex << state.fault;
    }

    u32 out = 0;

    Bytes object() { return Bytes(state.buffer.data(), state.buffer.size()); }
    std::size_t list_at() const { return which == Which::board48 ? rk::board48::kList : rk::board50::kList; }
    Bytes list() { return object().sub(list_at(), rk::list::kSize); }
    Bytes glob() { return Bytes(globals_in_use->data(), globals_in_use->size()); }
    std::uint8_t byte(std::size_t at) { return state.buffer.at(at); }
    std::uint8_t gbyte(std::size_t at) { return globals_in_use->at(at); }
    i32 gword(std::size_t at) { return glob().i32(at); }

    u32 owner_word() { return rk::owner_word_get(Bytes(owner_in_use->data(), owner_in_use->size())); }
    void set_owner_word(u32 w) { rk::owner_word_set(Bytes(owner_in_use->data(), owner_in_use->size()), w); }

    std::uint8_t phase() { return list().data[rk::list::kPhase]; }
    std::uint8_t arrows() { return list().data[rk::list::kArrows]; }
    i32 rows() { return list().i32(rk::list::kCount); }
    u32 highlight(i32 row) { return rk::rec(list(), rk::list::kBankB, row).u32(rk::row::kHighlight); }
    void set_highlight(i32 row, u32 v) { rk::rec(list(), rk::list::kBankB, row).put32(rk::row::kHighlight, v); }

    Bytes carousel() { return object().sub(56, vp::carousel::kSize); }
    i32 item() { return carousel().i32(vp::carousel::kCurrent); }
    void select(i32 item) { ASSERT_TRUE(vp::frontend_carousel_select_51bdb0(carousel(), item)); }

    std::string text(std::size_t widget) {
        return std::string(vp::frontend_text_value_48eec0(object().sub(widget, vp::text_widget::kSize)));
    }
    std::string row_name(i32 row) {
        return std::string(vp::frontend_text_value_48eec0(
            rk::rec(list(), rk::list::kBankA, row).sub(rk::row::kTextB, vp::text_widget::kSize)));
    }

    // The logged requests of `routine` (on the object offset `at`, any
    // when kNone).
    std::vector<rk::LogEntry> requests(u32 routine, u32 at = kNone) const {
        std::vector<rk::LogEntry> found;
        for (const rk::LogEntry& e : log)
            if (e.routine == routine && (at == kNone || e.object == at)) found.push_back(e);
        return found;
    }
    // The button hints issued (0x440EA0), each as its eight words.
    std::vector<std::array<u32, 8>> hints() const {
        std::vector<std::array<u32, 8>> found;
        for (const rk::LogEntry& e : requests(0x440EA0)) {
            std::array<u32, 8> w{};
            std::copy_n(e.words.begin(), 8, w.begin());
            found.push_back(w);
        }
        return found;
    }
    // Whether a request touched the list's rows (what a list tick, fill or
    // release does).
    bool touched_rows() const {
        const std::size_t first = list_at() + rk::list::kBankA;
        const std::size_t end = list_at() + rk::list::kFrameTable;
        for (const rk::LogEntry& e : log)
            if (e.object >= first && e.object < end) return true;
        return false;
    }
    // Whether the list was released: only a release resets the sprites of
    // bank A (the rows as added); fill and tick work on bank B.
    bool released_list() const {
        const std::size_t first = list_at() + rk::list::kBankA;
        const std::size_t end = list_at() + rk::list::kBankB;
        for (const rk::LogEntry& e : requests(vp::ui_routine::kReset))
            if (e.object >= first && e.object < end) return true;
        return false;
    }

    // A name into record n of a common-block table (base, record size).
    void put_name(std::size_t base, std::size_t size, std::size_t n, const std::string& name) {
        std::uint8_t* r = common->data() + base + n * size;
        std::memset(r, 0, 16);
        std::memcpy(r, name.data(), name.size());
    }
};

}  // namespace velora::board_rig
