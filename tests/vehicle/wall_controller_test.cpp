// The wall response of a car body: its refusals and the two impact-angle
// thresholds that pick rebound, crush or friction.
#include "vehicle/wall_controller.h"

#include "tests/support/course_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace velora::driving {
namespace {

struct WallRig {
    test_support::CourseWorldFixture f;
    CourseWorldTables tables;
    PcStageViews stages;
    std::vector<std::uint8_t> car_bytes = std::vector<std::uint8_t>(4336);
    std::vector<std::uint8_t> physical_bytes = std::vector<std::uint8_t>(2304);
    std::vector<std::uint8_t> contact_bytes = std::vector<std::uint8_t>(33 * 16);
    std::vector<std::uint8_t> attribute_bytes = std::vector<std::uint8_t>(64);
    std::vector<std::uint8_t> material_bytes = std::vector<std::uint8_t>(16);
    std::array<std::uint8_t, 8> cache{};
    PcSoundQueue sound;
    PcCrashEntryContext crash;
    PcCrushSelection crush;
    PcMaterialSounds material_sounds;
    PcWallControllerContext context;

    WallRig() {
        f.admit(0, test_support::flat_and_sloped_lane());
        tables = f.tables();
        context.tables = &tables;
        for (auto& a : context.attributes) a = Bytes(attribute_bytes.data(), attribute_bytes.size());
        context.materials = Bytes(material_bytes.data(), material_bytes.size());
        context.response.wall.stages = &stages;
        context.property_cache = Bytes(cache.data(), cache.size());
        context.sound = &sound;
        context.crash = &crash;
        context.crush = &crush;
        context.material_sounds = &material_sounds;
    }
    Bytes car() { return Bytes(car_bytes.data(), car_bytes.size()); }
    Bytes physical() { return Bytes(physical_bytes.data(), physical_bytes.size()); }
    Bytes contacts() { return Bytes(contact_bytes.data(), contact_bytes.size()); }
    void contact(std::uint32_t i, std::uint32_t polygon, std::uint32_t flags, std::uint32_t type) {
        contacts().put32(16 * i, polygon);
        contacts().put32(16 * i + 8, flags);
        contacts().put32(16 * i + 12, type);
    }
    void property(std::uint32_t stage, std::uint32_t value) {
        car().put32(104, stage);
        context.property_cache.put32(0, stage);
        context.property_cache.put32(4, value);
    }
};

TEST(CbwColiWall, RefusesBeforeWriting) {
    struct Case {
        const char* what;
        std::uint32_t count, flags, type;
        bool unselect;
        const char* text;
    };
    const Case cases[] = {
        {"count 0", 0, 0x40, 0, false, "CbwColiWall contact count outside documented 1..32 domain"},
        {"count 33", 33, 0x40, 0, false, "CbwColiWall contact count outside documented 1..32 domain"},
        {"no wall flag", 1, 0x1 | 0x2 | 0x10, 0, false,
         "CbwColiWall original has undefined first-face state with no qualifying wall contact"},
        {"course type 4", 1, 0x01000000, 4, false, "CbwColiWall course type outside explicit table"},
        {"table not selected", 1, 0x4000, 0, true, "CbwColiWall needs selected polygon table"},
    };
    for (const Case& c : cases) {
        WallRig r;
        r.physical().put32(1676, c.count);
        for (std::uint32_t i = 0; i < 33; ++i) r.contact(i, 0, c.flags, c.type);
        if (c.unselect) r.tables.lanes[0].valid = 0;
        const std::vector<std::uint8_t> before = r.physical_bytes;
        const std::vector<std::uint8_t> car_before = r.car_bytes;
        try {
            cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
            ADD_FAILURE() << c.what;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.text) << c.what;
        }
        EXPECT_EQ(r.physical_bytes, before) << c.what;
        EXPECT_EQ(r.car_bytes, car_before) << c.what;
    }
}

// A contact's polygon must have its attribute byte: the last one is read,
// one past the course type's attributes is refused before anything is
// written.
TEST(CbwColiWall, APolygonPastItsAttributesIsRefusedBeforeWriting) {
    for (const std::uint32_t polygon : {1u, 2u}) {
        WallRig r;
        for (auto& a : r.context.attributes) a = Bytes(r.attribute_bytes.data(), 2);
        r.physical().put32(1676, 1);
        r.contact(0, polygon, 0x40, 0);
        const std::vector<std::uint8_t> before = r.physical_bytes;
        const std::vector<std::uint8_t> car_before = r.car_bytes;
        bool refused = false;
        try {
            cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
        } catch (const std::out_of_range&) {
            refused = true;
        }
        EXPECT_EQ(refused, polygon == 2) << polygon;
        if (refused) {
            EXPECT_EQ(r.physical_bytes, before);
            EXPECT_EQ(r.car_bytes, car_before);
        }
    }
}

std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST(CbwColiWall, FirstThresholdFollowsSpeedAndHeadingGap) {
    struct Case {
        const char* what;
        std::uint32_t speed, body_flags;
        std::uint8_t wide;
        std::int16_t road, target;
        float lateral;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"slow car", 49, 0, 0, 0, 5000, -1.0f, 0x3EDF66F3},
        {"body flag 8", 100, 0x08, 0, 0, 5000, -1.0f, 0x3EDF66F3},
        {"wide selector", 100, 0, 1, 0, 5000, -1.0f, 0x3EDF66F3},
        {"speed 50 aligned", 50, 0, 0, 0, 0, -1.0f, 0x3DB2B8C3},
        {"gap 1024", 100, 0, 0, 0, 1024, -1.0f, 0x3DB2B8C3},
        {"gap -1024", 100, 0, 0, 1024, 0, 1.0f, 0x3DB2B8C3},
        {"gap 1025 towards the offset", 100, 0, 0, 0, 1025, 1.0f, 0x3DB2B8C3},
        {"gap 1025 against the offset", 100, 0, 0, 0, 1025, -1.0f, 0x3E32B8C3},
        {"gap wraps to negative", 100, 0, 0, -30000, 30000, 1.0f, 0x3E32B8C3},
        {"on the road centre", 100, 0, 0, 0, 4000, 0.0f, 0x3DB2B8C3},
    };
    for (const Case& c : cases) {
        WallRig r;
        r.car().put32(500, c.speed);
        r.physical().put32(580, c.body_flags);
        r.car().data[642] = c.wide;
        r.car().put32(3404, static_cast<std::uint16_t>(c.road) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.target)) << 16));
        r.car().putf(620, c.lateral);
        EXPECT_EQ(bits(wall_first_threshold(r.car(), r.physical())), c.expected) << c.what;
    }
}

TEST(CbwColiWall, SecondThresholdFollowsStagePropertyAndGap) {
    struct Case {
        const char* what;
        std::uint32_t property;
        std::int16_t gap;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"no property", 0, 0, 0x3F490FDB},
        {"no property, wide gap", 0, 9000, 0x3F490FDB},
        {"aligned", 1, 0, 0x3EDF66F3},
        {"just under 20 degrees", 1, 3640, 0x3EDF66F3},
        {"just over 20 degrees", 1, 3641, 0x3EA0D97C},
        {"just over, other side", 1, -3641, 0x3EA0D97C},
    };
    for (const Case& c : cases) {
        WallRig r;
        r.property(7, c.property);
        r.car().put32(3404, static_cast<std::uint32_t>(static_cast<std::uint16_t>(c.gap)) << 16);
        EXPECT_EQ(bits(wall_second_threshold(r.car(), r.context)), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace velora::driving

namespace velora::driving {
namespace {

// A vertical wall along the road's right edge, stored as a triangle (its
// last two corners share x and z), after the lane's keyed runs.
// A vertical wall at x, from z -10 to -2 (its face normal +x) or, flipped,
// from z -2 to -10 (normal -x).
test_support::ColiPolygon wall_at(float x, bool flipped = false) {
    test_support::ColiPolygon wall;
    const float z0 = flipped ? -2.0f : -10.0f, z1 = flipped ? -10.0f : -2.0f;
    wall.vertices = {x, 0, z0, x, 0, z1, x, 3, -6, x, 3, -6};
    wall.centre_x = x;
    wall.centre_z = -6;
    wall.kind = 0;
    return wall;
}

struct WallFaceRig : WallRig {
    std::uint32_t polygon = 0;  // the first wall's
    WallFaceRig(std::uint8_t attribute, std::uint8_t material,
                const std::vector<test_support::ColiPolygon>& walls = {wall_at(6)}) {
        test_support::CourseLanePlan layout = test_support::flat_and_sloped_lane();
        for (const auto& w : walls) layout.extra.push_back(w);
        const auto& built = f.admit(0, layout);
        polygon = static_cast<std::uint32_t>(built.plan.polygons.size() - walls.size());
        tables = f.tables();
        for (std::size_t k = 0; k < walls.size(); ++k) attribute_bytes.at(polygon + k) = attribute;
        material_bytes.at(attribute & 0x0F) = material;
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(physical_bytes.data() + 16, identity, sizeof identity);
        physical().putf(1580, 1.0f);  // flat ground under the body
        physical().put32(1676, 1);
        physical().putf(1680, 0.0f);
        physical().putf(1684, 0.5f);
        physical().putf(1688, -6.0f);
        contact(0, polygon, 0x40, 0);
    }
    std::array<float, 9> face() {
        std::array<float, 9> out{};
        for (int k = 0; k < 9; ++k) out[k] = physical().f32(1612 + 4 * k);
        return out;
    }
};

// The body's one hit point sits at x = 0, six units on the road side of the
// wall: behind a face turned away from the road, in front of one turned to it.
TEST(CbwColiWall, SpecialFacesFollowTheMaterialRotation) {
    struct Case {
        const char* what;
        std::uint8_t attribute, material;
        std::array<float, 9> face;  // normal, offset point, anchor
        std::uint32_t hits;         // bit 31 - i: hit point i was behind the wall
        float body_x;               // after the push-out
        bool quad = false;          // a wall whose top corners lie apart: no special face
    };
    const Case cases[] = {
        {"0x12 keeps the corners", 0x03, 0x12, {1, 0, -0.0f, 6.01f, 0, -2, 6, 0, -2}, 0x80000000u, 6.0f},
        {"0x42 turns P0 to P3 and P1 to P0", 0x03, 0x42, {-1, 0, -0.0f, 6.0f - 0.01f, 0, -10, 6, 0, -10}, 0u, 0.0f},
        {"a quad wall takes the general face", 0x03, 0x12, {-1, 0, 0, 6.0f - 0.01f, 0, -2, 6, 3, -2}, 0u, 0.0f, true},
    };
    for (const Case& c : cases) {
        test_support::ColiPolygon wall = wall_at(6);
        if (c.quad) wall.vertices = {6, 0, -10, 6, 0, -2, 6, 3, -10, 6, 3, -2};
        WallFaceRig r(c.attribute, c.material, {wall});
        try {
            cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
        }
        const auto got = r.face();
        for (int k = 0; k < 9; ++k) EXPECT_EQ(bits(got[k]), bits(c.face[k])) << c.what << " element " << k;
        EXPECT_EQ(r.physical().u32(1648), c.hits) << c.what;
        EXPECT_EQ(r.physical().u32(580) & 0x20, c.hits != 0 ? 0x20u : 0u) << c.what;
        EXPECT_EQ(r.physical().f32(64), c.body_x) << c.what;
    }
}

// The side code names the quadrant of the pressing hit points' weighted
// centre in body space; a centre on z = 0 counts as the near side.
TEST(CbwColiWall, SideCodeFollowsThePressingPointsQuadrant) {
    struct Case {
        const char* what;
        bool flipped;  // wall at -6 facing -x instead of at 6 facing +x
        float x, z;    // the one hit point, body space
        std::uint8_t code;
    };
    const Case cases[] = {
        {"left, ahead", false, -1.0f, 1.0f, 1},  {"left, behind", false, -1.0f, -1.0f, 0},
        {"left, level", false, -1.0f, 0.0f, 0},  {"right, ahead", true, 1.0f, 1.0f, 2},
        {"right, behind", true, 1.0f, -1.0f, 3}, {"right, level", true, 1.0f, 0.0f, 3},
    };
    for (const Case& c : cases) {
        WallFaceRig r(0x03, 0x12, {c.flipped ? wall_at(-6, true) : wall_at(6)});
        r.physical().putf(1680, c.x);
        r.physical().putf(1688, c.z);
        std::array<std::int16_t, 32> no_zones;
        no_zones.fill(-1);
        r.context.response.wall.crush_entrapment = Bytes(no_zones.data(), 64);
        r.context.response.wall.friction_entrapment = Bytes(no_zones.data(), 64);
        std::array<std::uint8_t, 4> stage_zero{};
        r.stages.default_descriptor = Bytes(stage_zero.data(), 4);
        r.car().data[641] = 0xEE;
        cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
        EXPECT_EQ(r.car().data[641], c.code) << c.what;
        EXPECT_EQ(r.physical().u32(1648), 0x80000000u) << c.what;
    }
}

// A moving car (+500) in contact mode 1 (+4 low bits) takes the wall's
// rebound only on a surface with one of the rebound bits (+680 & 0x10F0020);
// any other hit slides along the wall (the friction response).
TEST(CbwColiWall, TheReboundNeedsSpeedModeAndASurfaceBit) {
    struct Case {
        const char* what;
        std::uint32_t speed, mode, surface;
        bool rebound;
    };
    const Case cases[] = {
        {"moving, mode 1, surface bit 0x20", 2560, 1, 0x20, true},
        {"moving, mode 1, surface bit 0x1000000", 2560, 1, 0x1000000, true},
        {"moving, mode 1, other surface bits", 2560, 1, 0x0EF0FFDF, false},
        {"moving, mode 3", 2560, 3, 0x20, false},
        {"still", 0, 1, 0x20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallFaceRig r(0x03, 0x12);
        std::array<std::int16_t, 32> no_zones;
        no_zones.fill(-1);
        r.context.response.wall.crush_entrapment = Bytes(no_zones.data(), 64);
        r.context.response.wall.friction_entrapment = Bytes(no_zones.data(), 64);
        std::array<std::uint8_t, 4> stage_zero{};
        r.stages.default_descriptor = Bytes(stage_zero.data(), 4);
        r.car().put32(500, c.speed);
        r.car().put32(4, c.mode);
        r.car().put32(680, c.surface);
        r.car().data[3363] = 1;  // no sound due
        r.physical().putf(1680, -1.0f);  // the hit point left of the body, ahead
        r.physical().putf(1688, 1.0f);
        r.physical().putf(92, 10.0f);  // moving into the wall
        try {
            cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(r.car().data[644], c.rebound ? 36 : 0);                       // the rebound's countdown
        EXPECT_EQ(r.physical().u32(580) & 0x8u, c.rebound ? 0u : 0x8u);          // the slide's contact mark
    }
}

// Every record the response may reach is checked at entry: a missing one
// refuses the call before the face record, hit words or side code are
// written, whichever response the contact would have taken.
TEST(CbwColiWall, MissingResponseRecordsRefuseBeforeWriting) {
    struct Case {
        const char* what;
        void (*drop)(PcWallControllerContext&);
        const char* text;
    };
    const Case cases[] = {
        {"stages", [](PcWallControllerContext& c) { c.response.wall.stages = nullptr; },
         "PcWallControllerContext.response.wall.stages is null"},
        {"crash", [](PcWallControllerContext& c) { c.crash = nullptr; }, "PcWallControllerContext crush records are null"},
        {"crush", [](PcWallControllerContext& c) { c.crush = nullptr; }, "PcWallControllerContext crush records are null"},
        {"material sounds", [](PcWallControllerContext& c) { c.material_sounds = nullptr; },
         "PcWallControllerContext crush records are null"},
        {"sound", [](PcWallControllerContext& c) { c.sound = nullptr; }, "PcWallControllerContext crush records are null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WallFaceRig r(0x03, 0x12);
        c.drop(r.context);
        const std::vector<std::uint8_t> physical_before = r.physical_bytes;
        const std::vector<std::uint8_t> car_before = r.car_bytes;
        try {
            cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
            ADD_FAILURE() << "not refused";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
        EXPECT_EQ(r.physical_bytes, physical_before);
        EXPECT_EQ(r.car_bytes, car_before);
    }
}

// Only the second wall holds the body's points; the face left behind and the
// mask the contact point is taken with are still the first wall's, so no
// point presses, and neither side code nor response follows.
TEST(CbwColiWall, TwoContactsKeepTheFirstFace) {
    WallFaceRig r(0x03, 0x12, {wall_at(-6), wall_at(6)});
    r.physical().put32(1676, 2);
    for (int i = 0; i < 2; ++i) {
        r.physical().putf(1680 + 12 * i, -1.0f);
        r.physical().putf(1684 + 12 * i, 0.5f);
        r.physical().putf(1688 + 12 * i, -6.0f);
    }
    r.contact(1, r.polygon + 1, 0x4000, 0);
    r.car().data[641] = 0xEE;
    cbw_coli_wall(r.car(), r.physical(), r.contacts(), r.f.stack, r.context);
    const std::array<float, 9> first{1, 0, -0.0f, -6.0f + 0.01f, 0, -2, -6, 0, -2};
    const auto got = r.face();
    for (int k = 0; k < 9; ++k) EXPECT_EQ(bits(got[k]), bits(first[k])) << "element " << k;
    EXPECT_EQ(r.physical().u32(1648), 0xC0000000u);
    EXPECT_EQ(r.physical().u32(580) & 0x20, 0x20u);
    EXPECT_EQ(r.physical().f32(64), 7.0f);  // pushed out of the second wall
    EXPECT_EQ(r.car().data[641], 0xEE);
}

}  // namespace
}  // namespace velora::driving
