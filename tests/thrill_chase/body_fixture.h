// A movable's rigid-body block, a ground plane and a contact point table in
// a bare guest map, with the game's physics constants at their addresses.
#pragma once

#include <cstdint>
#include <cstring>

#include "bridge/pc_race_memory.h"
#include "thrill_chase/rigid_body.h"
#include "traffic/frame_fixture.h"
#include "vehicle/vehicle_body_setup.h"

namespace velora::test_support {

struct BodyScene {
    using u32 = std::uint32_t;
    static constexpr u32 R = 0x300000, S = 0x300100, P = 0x300800, V = 0x300900, OUT = 0x300A00;
    FrameFixture f;

    explicit BodyScene(std::size_t table = 0x700) {
        f.block(R, 0x100);
        f.block(S, table);
        f.block(P, 0x100);
        f.block(V, 0x100);
        f.block(OUT, 0x40);
        f.block(0x716000, 0x400);
        f.block(0x5E0A00, 0x100);
        f.block(0x628000, 0x400);
        f.block(0x5A2900, 0x100);
        f.block(0x599400, 0x100);
        f.block(0x619A00, 0x100);
        constant(0x7162C4, 0.5f);     // dt
        constant(0x5E0AB8, 0.001f);   // least spin
        constant(0x62806C, 1.0f);     // one
        constant(0x628118, 1.0f);     // force factor
        constant(0x5A29E0, 1.0e-4f);  // least lever
        constant(0x599430, 0.0f);     // depth threshold
        constant(0x619A34, 0.0f);     // degenerate squared normal
        constant(0x6281C0, 0.25f);    // plane depth
        platform::vehicle_rigid_body_516e10(f.memory.bytes(R, 228), f.stack);
    }
    void constant(u32 at, float v) { f.memory.putf(at, v); }
    void v3(u32 at, float x, float y, float z) { f.putv(at, x, y, z); }
    float x(u32 at) const { return f.memory.f32(at); }
    // A floor plane y = height, its lower point `depth` below.
    void floor(float height, float depth) {
        v3(P, 0, 1, 0);
        v3(P + 12, 0, height, 0);
        v3(P + 24, 0, height - depth, 0);
    }
};

}  // namespace velora::test_support
