// The navigation display's test race seen through a camera: the synthetic
// race blocks with the camera and best-time words mapped and animated digit
// styles whose sprite names the style (DisplayRace), and the same through
// an identity camera with a matrix stack (ViewedRace). Free of the test
// framework, so that a differential target lays the same race.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "hud/navi_display.h"
#include "navi_race_fixture.h"

namespace navi_test {

using s32 = std::int32_t;
constexpr u32 kDigitSprite = 0x2C0100;  // + style
constexpr u32 kCamera = 0xA80000;

struct DisplayRace : Race {
    DisplayRace() {
        block(0x79F500, 0x100);
        block(0x7F8E00, 0x400);
        block(kCamera, 0x400);
        block(0xA90000, 0x1100);
        block(0x6A5400, 0x200);   // the course objects by course value
        block(0x803700, 0x100);   // the course length of the mission bars
        block(0x7DE400, 0x300);   // the LAN players and their records
        block(0x7D2600, 0x100);   // the suffix style word 0x7D2698
        memory.put32(0x79F574, kCamera);
        memory.put32(car(0) + 0x2B4, 0xA90000);  // the gear limits
        for (u32 style : {0u, 1u, 4u, 10u, 12u, 13u, 14u, 15u, 17u}) {
            memory.put32(0x5C6DF8 + 16 * style, kDigitSprite + style);
            memory.put32(0x5C6DF8 + 16 * style + 4, 10);
        }
        memory.put32(0x8447F8, 1);     // display enabled by init
        memory.put32(0x844700, kNone);  // no variant sprite
        memory.put32(0x688B38, 999);    // the countdown shows
        memory.put32(0x780278, 1);      // one unit of frame step
        memory.put32(0x799D18, car(0));
        s.call_user = &calls;
        s.call = [](void* user, unsigned x86) {
            static_cast<std::vector<u32>*>(user)->push_back(x86);
            return true;
        };
    }
    std::vector<u32> calls;
};

// A display race seen through an identity camera (view matrix and the two
// projection scales 1) with a matrix stack, over ground that is never hit:
// what the labels and markers project their cars through.
struct ViewedRace : DisplayRace {
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    ViewedRace() {
        velora::driving::pc_matrix_identity(stack);
        s.matrix_stack = &stack;
        s.ground = &clear_ground;
        identity(kCamera + 0x140);
        memory.putf(kCamera + 0xB0, 1.0f);
        memory.putf(kCamera + 0xB4, 1.0f);
    }
    void identity(u32 at) {
        for (u32 k = 0; k < 16; ++k) memory.putf(at + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
    }
    static bool clear_ground(void*, unsigned, velora::driving::CourseProbe& p, unsigned& hint) {
        p.y = -1000.0f;
        hint = 0;
        return true;
    }
};

}  // namespace navi_test
