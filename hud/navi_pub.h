// The navigation publisher's native rewrites: the services record a HUD
// runtime call hands them, the host storage of its guest blocks, and the
// entry points that stand for the game routines. All state lives in guest
// memory reached through the call's map; every draw leaves as a
// RaceHudDraw (and, for sprite animations, a resolved SpraniDraw).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "race/race_hud_draws.h"
#include "race/sprani_draw.h"

namespace velora::driving {
struct PcMatrixStack;
struct CourseProbe;
}  // namespace velora::driving

namespace velora::platform {

class FrontendTextTable;
class FrontendSprites;

// Fault code of an access to an unmapped guest address.
constexpr std::uint32_t kNaviUnmapped = 0xFA000000u;

// Everything the rewrites need from the host, built by the runtime for one
// call. Null outputs drop what would go there.
struct NaviPubServices {
    PcRaceMemory* memory = nullptr;  // null: every entry point returns false at once
    const FrontendTextTable* text_table = nullptr;
    FrontendSprites* sprites = nullptr;  // null: no sprite creation, no sprite-animation draws
    std::uint32_t sprite_option = 0;     // guest word 0x95B214 as last stored
    driving::PcMatrixStack* matrix_stack = nullptr;
    std::vector<RaceHudDraw>* draws = nullptr;
    std::vector<SpraniDraw>* sprani_draws = nullptr;
    SpraniGlobals* sprani_globals = nullptr;
    SpraniTransform* sprani_transform = nullptr;
    std::vector<std::uint32_t>* sounds = nullptr;
    void* ground_user = nullptr;
    bool (*ground)(void* user, unsigned mode, driving::CourseProbe& probe, unsigned& hint) = nullptr;
    void* call_user = nullptr;
    bool (*call)(void* user, unsigned x86) = nullptr;
    void* rank_user = nullptr;
    bool (*rank)(void* user, std::uint8_t car, unsigned& rank) = nullptr;
    std::uint32_t missing = 0;   // first fault: a routine or call-site address, or kNaviUnmapped
    std::uint32_t unmapped = 0;  // guest address of the last unmapped access
};

// Host storage of the five navigation guest blocks, back to back.
class NaviPubGlobals {
public:
    struct Block {
        std::uint32_t guest;
        std::uint32_t offset;
        std::uint32_t length;
    };
    static constexpr std::array<Block, 5> kBlocks{{{0x842800, 0x0000, 0x2200},
                                                   {0x688B00, 0x2200, 0x0800},
                                                   {0x7F1900, 0x2A00, 0x1100},
                                                   {0x7F8980, 0x3B00, 0x0400},
                                                   {0x7F9400, 0x3F00, 0x0200}}};
    static constexpr std::size_t kBytes = 16640;

    // Zero but the 2,048 bytes the executable holds at 0x688B00.
    NaviPubGlobals();
    // Maps the blocks, writable, in the order above.
    void map(PcRaceMemory& memory);

    std::uint8_t* bytes() { return storage_.data(); }
    const std::uint8_t* bytes() const { return storage_.data(); }

private:
    std::array<std::uint8_t, kBytes> storage_{};
};

// The executable tables the navigation code reads, as copied at start-up.
struct NaviExeTables {
    static const std::array<std::uint8_t, 1216>& layout_5c6c00();
    static const std::array<std::uint8_t, 13312>& quests_5a94d8();
    static const std::array<std::uint8_t, 13312>& quests_5ac818();
    static const std::array<std::uint8_t, 256>& labels_5b3c34();
    static const std::array<std::uint8_t, 2048>& data_688b00();
    // Registered on its first use.
    static const std::array<std::uint8_t, 18>& kinds_45dccc();
};

// Entry points with the wrapper rule: false at once without a map (the
// fault words untouched); an unmapped access ends the call with
// kNaviUnmapped in `missing` (an earlier fault kept) and its address in
// `unmapped`.
bool navi_pub_init_4bc9e0(NaviPubServices& services);
bool navi_pub_control_4bcc40(NaviPubServices& services);
bool navi_pub_display_4beb00(NaviPubServices& services);
// 0x4BEA50: the sector banners, then, when they succeed, the sector list.
bool navi_sector_banners_4bea50(NaviPubServices& services);
bool navi_pub_destroy_4b8df0(NaviPubServices& services);
bool navi_pub_destroy_4b8df0_impl(NaviPubServices& services);
// 0x4BA9D0: a digit string (up to its first NUL) at (x, y).
bool navi_digits_4ba9d0(NaviPubServices& services, std::uint32_t style, std::int32_t x, std::int32_t y,
                        std::string_view text, std::uint32_t depth, float alpha);
bool navi_rival_labels_4bad20(NaviPubServices& services, std::uint32_t car_record);
// Markers over the three leading cars.
bool navi_rank_markers_4b04d0(NaviPubServices& services);

// Bodies of a later stage: each reports its hole once, latches its own
// address unless a fault is recorded, and answers false.
bool navi_pub_display_4beb00_impl(NaviPubServices& services);
bool navi_rival_labels_4bad20_impl(NaviPubServices& services, std::uint32_t car_record);

// Runs `body` under the wrapper rule.
template <class Body>
bool navi_guarded(NaviPubServices& services, Body&& body) {
    if (services.memory == nullptr) return false;
    try {
        return body();
    } catch (const PcRaceUnmapped& e) {
        if (services.missing == 0) services.missing = kNaviUnmapped;
        services.unmapped = e.address;
        return false;
    }
}

// Records one draw built outside the navigation code; nothing without a map.
void navi_emit_draw(NaviPubServices& services, const RaceHudDraw& draw);

// 0x428AC0: a sprite animation drawn with a given matrix. Latches 0x428AC0
// and fails without the sprite services; true without a record when the
// sprite table does not hold the scene.
bool navi_sprite_428ac0(NaviPubServices& services, std::uint32_t scene, const std::array<float, 16>& matrix,
                        std::int32_t frame, float scale, float rotation, std::uint32_t depth_write);

// 0x4295D0: a sprite animation over a course position, projected through
// the race camera and scaled by its distance.
bool navi_sprite3d_4295d0(NaviPubServices& services, std::uint32_t scene, const std::array<float, 3>& position,
                          std::int32_t depth_selector, std::int32_t frame, float size, float depth_offset,
                          float rotation, std::uint32_t depth_write, float minimum_size);

}  // namespace velora::platform
