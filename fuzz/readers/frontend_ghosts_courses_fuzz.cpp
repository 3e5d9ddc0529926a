// The ghost and course rankings boards over an owner word, globals block,
// licence unlock bits, object bytes and input of any value. The input gives
// one byte whose bit 0 picks the board (0 ghost, 1 course), the owner word
// (4 bytes), the globals block (64), the licence's unlock bytes (40, from
// licence byte 40), one poke into the object after init (a 3-byte offset,
// taken modulo the object's size, and a value), then frames of 8 bytes (the
// two button words), at most 64. The rest of the common block stays zero.
// The board is constructed and initialised; each frame runs control and
// display; suspend and destroy end the run. Every slot ends in success or
// with its fault latched; anything else is a crash.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "frontend/frontend_rankings_ghosts_courses.h"
#include "tests/frontend/ranking_rows_fixture.h"

namespace {

using namespace velora::ranking_rows_fixture;

constexpr std::size_t kHead = 1 + 4 + 64 + 40 + 4;
constexpr std::size_t kFrame = 8;
constexpr std::size_t kFrames = 64;

using Slot = bool (*)(vp::FrontendRankings&, vp::FrontendRankingServices&);
using Control = bool (*)(vp::FrontendRankings&, vp::FrontendRankingServices&, std::uint32_t&);

struct Board {
    Slot construct, init, display, suspend, destroy;
    Control control;
};
constexpr Board kGhost{vp::frontend_ghosts_construct_4cebf0, vp::frontend_ghosts_init_4cece0,
                       vp::frontend_ghosts_display_4ce3b0,   vp::frontend_ghosts_suspend_4ce3e0,
                       vp::frontend_ghosts_destroy_4ce830,   vp::frontend_ghosts_control_4cef30};
constexpr Board kCourse{vp::frontend_courses_construct_4d05e0, vp::frontend_courses_init_4d01a0,
                        vp::frontend_courses_display_4cfb10,   vp::frontend_courses_suspend_4cfb40,
                        vp::frontend_courses_destroy_4d00d0,   vp::frontend_courses_control_4d06d0};

// The tables the image would give (no image is installed here).
void place_tables() {
    rk::NextKey690e80 = {38, 39};
    const std::uint32_t frames[13][2] = {{0, 10},    {10, 10},   {10, 40},   {40, 40},   {40, 70},
                                         {70, 70},   {70, 100},  {100, 100}, {100, 130}, {130, 130},
                                         {130, 160}, {160, 160}, {160, 130}};
    const std::pair<std::array<vp::FrontendCarouselEntry, 25>*, std::uint32_t> tables[] = {
        {&rk::Carousel5ca3c8, 0x44002C},
        {&rk::Carousel5ca468, 0x44009E},
        {&rk::Carousel5ca508, 0x440032},
        {&rk::Carousel5ca5a8, 0x44009D}};
    for (const auto& [table, scene] : tables)
        for (std::size_t i = 0; i < 13; ++i) (*table)[i] = {scene, frames[i][0], frames[i][1]};
}

bool accept_sound(void*, std::uint32_t) { return true; }

// One slot call as the runtime makes it: a fresh error word and fault_out;
// true, or false with the fault latched.
template <class Call>
bool slot(Rig& rig, Call&& call) {
    rig.ui.error = 0;
    rig.services.fault_out = 0;
    const bool ok = call();
    if (!ok && (rig.state.fault == 0 || rig.services.fault_out != rig.state.fault)) __builtin_trap();
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool placed = (place_tables(), true);
    (void)placed;
    std::array<std::uint8_t, kHead> head{};
    std::memcpy(head.data(), data, size < kHead ? size : kHead);
    const Board& board = (head[0] & 1) != 0 ? kCourse : kGhost;

    auto rig = std::make_unique<Rig>();
    rig->services.log = nullptr;
    rig->ui.sound.play = accept_sound;
    rig->ui.sound.user = nullptr;
    std::memcpy(rig->owner.data() + 524, head.data() + 1, 4);
    std::memcpy(rig->globals.data(), head.data() + 5, 64);
    std::memcpy(rig->licence.data() + 40, head.data() + 69, 40);
    rig->state.buffer.assign(163740, 0);

    vp::FrontendRankings& state = rig->state;
    vp::FrontendRankingServices& services = rig->services;
    if (!slot(*rig, [&] { return board.construct(state, services); })) return 0;
    bool running = slot(*rig, [&] { return board.init(state, services); });
    if (running) {
        const std::uint32_t at = (head[109] | (head[110] << 8) | (head[111] << 16)) % state.buffer.size();
        state.buffer[at] = head[112];
    }
    for (std::size_t f = 0; running && f < kFrames; ++f) {
        const std::size_t from = kHead + f * kFrame;
        if (from + kFrame > size) break;
        std::memcpy(&rig->input.buttons, data + from, 4);
        std::memcpy(&rig->input.second, data + from + 4, 4);
        std::uint32_t out = 0;
        running = slot(*rig, [&] { return board.control(state, services, out); }) &&
                  slot(*rig, [&] { return board.display(state, services); });
    }
    slot(*rig, [&] { return board.suspend(state, services); });
    slot(*rig, [&] { return board.destroy(state, services); });
    return 0;
}
