// The navigation publisher's record, blocks and draw emission over test
// blocks, a synthetic image and a frontend sprite table with test-made
// scene timings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "hud/navi_pub.h"
#include "runtime/frontend_records.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::PcMatrixStack;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::SyntheticImage;

constexpr std::uint32_t kBank = 50;
// The rig binds two timings for this bank, so indexes 0 and 1 are known and index 7 lies past the
// table.
constexpr std::uint32_t kScene = kBank << 16 | 1;  // known to the table
constexpr std::uint32_t kUnknown = kBank << 16 | 7;

// Floats travel in the records as raw 32-bit words; memcpy keeps the bits where a cast would
// convert the value.
std::uint32_t bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// The services in s point at the rig's own members, so a Rig must stay where it is built: after a
// move, s would still point into the old one. Tests take a service away by clearing its pointer in
// s.
struct Rig {
    PcRaceMemory memory;
    std::unique_ptr<FrontendSprites> sprites = std::make_unique<FrontendSprites>();
    SpraniGlobals globals;
    // Room for 64 matrices of 16 floats, 64 bytes each, which matches the limit set in the
    // constructor.
    std::vector<std::uint8_t> arena = std::vector<std::uint8_t>(64 * 64, 0);
    PcMatrixStack stack;
    std::vector<RaceHudDraw> draws;
    std::vector<SpraniDraw> sprani;
    // A marker value: a test that finds it unchanged knows that no sprite wrote the transform.
    SpraniTransform transform{9.0f, 9.0f, 9.0f};
    NaviPubServices s;

    Rig() {
        stack.arena = arena.data();
        stack.size = arena.size();
        stack.limit = 64;
        // The arena, size and limit must be set first, as this stores a matrix on the stack.
        velora::driving::pc_matrix_identity(stack);
        sprites->bind_timing(kBank, {{10.0f, 0.0f, 8.0f, 8.0f, 0.0f}, {10.0f, 0.0f, 8.0f, 8.0f, 0.0f}});
        s.memory = &memory;
        s.sprites = sprites.get();
        s.matrix_stack = &stack;
        s.draws = &draws;
        s.sprani_draws = &sprani;
        s.sprani_globals = &globals;
        s.sprani_transform = &transform;
    }
};

// Fills the kind and the leading params in order and leaves the rest as the type initialises them.
// A record has seven params, so the list must not be longer.
RaceHudDraw record(std::uint32_t kind, std::initializer_list<std::uint32_t> params) {
    RaceHudDraw r;
    r.kind = kind;
    std::size_t i = 0;
    for (std::uint32_t p : params) r.params[i++] = p;
    return r;
}

TEST(NaviPubRecord, RawWordsOfOtherModulesReadAsFields) {
    // Other modules fill records as 42 raw words: the matrix from word 8,
    // the text or image record from byte 96.
    std::uint32_t raw[42] = {};
    raw[0] = 0x4289B0;
    raw[1] = kScene;
    raw[7] = 0xDEADBEEF;
    raw[8] = bits(2.5f);
    raw[23] = bits(-1.0f);
    // In little-endian order these are the bytes 41 42 43 00, a terminated string at the start of
    // the data.
    raw[24] = 0x00434241;
    raw[41] = 0x11223344;
    RaceHudDraw r;
    std::memcpy(&r, raw, sizeof r);
    EXPECT_EQ(r.kind, 0x4289B0u);
    EXPECT_EQ(r.params[0], kScene);
    EXPECT_EQ(r.params[6], 0xDEADBEEFu);
    EXPECT_EQ(r.matrix[0], 2.5f);
    EXPECT_EQ(r.matrix[15], -1.0f);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.data), "ABC");
    // Word 41 begins at byte 164, which is data byte 164 - 96 = 68, and its lowest byte comes
    // first.
    EXPECT_EQ(r.data[68], 0x44);
    EXPECT_EQ(r.data[71], 0x11);
}

// Checks in turn the storage of a fresh object, the tables read from the installed image, and the
// mapping of the storage to guest addresses. Five blocks lie back to back in the storage but apart
// in guest memory.
TEST(NaviPubGlobals, FreshBlocksAreZeroButTheExecutableDataAndMapAtTheirAddresses) {
    // The kind table registers its copy on first use, once per process: it
    // is filled at once when first used after this installation, or by the
    // installation when an earlier case used it first.
    velora::test_support::ImageStateScope scope;
    SyntheticImage image;
    // Neighbouring bytes differ by 7, so a copy shifted by a few bytes fails the comparison.
    for (std::uint32_t i = 0; i < 2048; ++i) image.put8(0x688B00 + i, static_cast<std::uint8_t>(i * 7 + 1));
    for (std::uint32_t i = 0; i < 18; ++i) image.put8(0x45DCCC + i, static_cast<std::uint8_t>(0x40 + i));
    image.put32(0x5C6C00 + 0x480, 0x12345678);
    image.put32(0x5A94D8, 0xA1);
    image.put32(0x5AC818 + 13308, 0xB2);
    image.put32(0x5B3C34 + 252, 0xC3);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;

    // Built after the image is installed, because the block at offset 0x2200 is filled from the
    // image's bytes at 0x688B00.
    auto g = std::make_unique<NaviPubGlobals>();
    for (std::size_t i = 0; i < NaviPubGlobals::kBytes; ++i) {
        const bool copied = i >= 0x2200 && i < 0x2A00;
        ASSERT_EQ(g->bytes()[i], copied ? static_cast<std::uint8_t>((i - 0x2200) * 7 + 1) : 0) << i;
    }
    EXPECT_EQ(NaviExeTables::kinds_45dccc()[0], 0x40);
    EXPECT_EQ(NaviExeTables::kinds_45dccc()[17], 0x51);
    EXPECT_EQ(velora::driving::Bytes::load32(NaviExeTables::layout_5c6c00().data() + 0x480), 0x12345678u);
    EXPECT_EQ(NaviExeTables::quests_5a94d8()[0], 0xA1);
    EXPECT_EQ(NaviExeTables::quests_5ac818()[13308], 0xB2);
    EXPECT_EQ(NaviExeTables::labels_5b3c34()[252], 0xC3);

    PcRaceMemory memory;
    g->map(memory);
    struct Probe {
        std::uint32_t guest, offset;
    };
    // The probes take the first word of each block and the last word of four of them. The value
    // written carries the expected offset, so a word that lands elsewhere is recognised. Reading
    // it back through bytes() shows that the map refers to the object's own storage and not to a
    // copy.
    for (const Probe p : {Probe{0x842800, 0}, Probe{0x8449FC, 0x21FC}, Probe{0x688B00, 0x2200},
                          Probe{0x6892FC, 0x29FC}, Probe{0x7F1900, 0x2A00}, Probe{0x7F29FC, 0x3AFC},
                          Probe{0x7F8980, 0x3B00}, Probe{0x7F9400, 0x3F00}, Probe{0x7F95FC, 0x40FC}}) {
        memory.put32(p.guest, 0xC0DE0000u | p.offset);
        EXPECT_EQ(velora::driving::Bytes::load32(g->bytes() + p.offset), 0xC0DE0000u | p.offset) << std::hex << p.guest;
    }
    // The first address behind each block must stay unmapped; the first block, for example, ends
    // at 0x842800 + 0x2200 = 0x844A00.
    for (std::uint32_t past : {0x844A00u, 0x689300u, 0x7F2A00u, 0x7F8D80u, 0x7F9600u})
        EXPECT_THROW(memory.u32(past), PcRaceUnmapped) << std::hex << past;
}

// Seven inputs give seven records but five sprites. The priority follows the scene directly in
// 0x428980 and 0x4289B0, while in 0x429530 and 0x429580 the x and y stand between them.
TEST(NaviPubEmit, KindsResolveIntoPairedSpraniDraws) {
    Rig rig;
    RaceHudDraw framed = record(0x4289B0, {kScene, 3, 0, 12, 0});
    // Elements 0, 5, 10 and 15 are the diagonal, and element 12 set below is the x translation.
    for (int i = 0; i < 16; ++i) framed.matrix[i] = (i % 5 == 0) ? 2.0f : 0.0f;
    framed.matrix[12] = 40.0f;
    const RaceHudDraw inputs[] = {
        record(0x428980, {kScene, 5}),
        framed,
        record(0x4289B0, {kScene, 3, 0, 12, 1}),  // flag set: the matrix is not used
        record(0x429530, {kScene, bits(100.0f), bits(50.0f), 7, 4}),
        record(0x429580, {kScene, bits(10.0f), bits(20.0f), 8, 2, bits(0.5f)}),
        record(0x429580, {kUnknown, bits(10.0f), bits(20.0f), 8, 2, bits(0.5f)}),  // no SpraniDraw
        record(0x42CCA0, {0xFF00FF00}),                                         // records only
    };
    for (const RaceHudDraw& r : inputs) navi_emit_draw(rig.s, r);

    // The unknown scene counts here too: its record is kept although no sprite resolves.
    ASSERT_EQ(rig.draws.size(), std::size(inputs));
    for (std::size_t i = 0; i < rig.draws.size(); ++i)
        EXPECT_EQ(std::memcmp(&rig.draws[i], &inputs[i], sizeof(RaceHudDraw)), 0) << i;

    // Each sprite kind equals a direct resolution with the arguments its
    // fields stand for, made on a twin table in the same order.
    Rig twin;
    const std::array<float, 16> m1 = [&] {
        std::array<float, 16> m;
        std::memcpy(m.data(), framed.matrix, 64);
        return m;
    }();
    const std::array<float, 16> t3 = sprani_translation(100.0f, 50.0f);
    const std::array<float, 16> t4 = sprani_translation(10.0f, 20.0f);
    struct Want {
        // Null where the kind has no matrix or where the flag turns it off.
        const std::array<float, 16>* matrix;
        std::uint32_t priority;
        std::int32_t frame;
        float alpha;
    };
    // Kind 0x428980 carries no frame or alpha and resolves with frame 1 and alpha 1. The alpha of
    // 0.5 comes from the sixth param of 0x429580.
    const Want want[] = {{nullptr, 5, 1, 1.0f}, {&m1, 3, 12, 1.0f}, {nullptr, 3, 12, 1.0f}, {&t3, 7, 4, 1.0f},
                         {&t4, 8, 2, 0.5f}};
    for (const Want& w : want)
        ASSERT_TRUE(sprani_draw_428a10(*twin.sprites, twin.globals, twin.stack, kScene, w.matrix, w.priority, w.frame,
                                       w.alpha, 1.0f, 0.0f, twin.sprani, twin.transform));
    ASSERT_EQ(rig.sprani.size(), twin.sprani.size());
    for (std::size_t i = 0; i < twin.sprani.size(); ++i) {
        const SpraniDraw& got = rig.sprani[i];
        const SpraniDraw& w = twin.sprani[i];
        EXPECT_EQ(got.scene, w.scene) << i;
        EXPECT_EQ(got.priority, w.priority) << i;
        EXPECT_EQ(got.frame_time, w.frame_time) << i;
        EXPECT_EQ(got.alpha, w.alpha) << i;
        EXPECT_EQ(got.matrix, w.matrix) << i;
        EXPECT_EQ(got.depth_mode, w.depth_mode) << i;
    }
    EXPECT_EQ(rig.transform, twin.transform);
    // The framed draw's matrix differs from the flagged one's: the flag counts.
    EXPECT_NE(rig.sprani[1].matrix, rig.sprani[2].matrix);
}

// Recording and resolving are independent once the memory is there: losing the draw list leaves
// the sprite, and losing the sprite table leaves the record. Losing the memory stops both.
TEST(NaviPubEmit, MissingServicesDropOutputsWithoutFault) {
    const RaceHudDraw r = record(0x428980, {kScene, 5});
    {
        Rig rig;  // no map: nothing at all
        rig.s.memory = nullptr;
        navi_emit_draw(rig.s, r);
        EXPECT_TRUE(rig.draws.empty());
        EXPECT_TRUE(rig.sprani.empty());
    }
    {
        Rig rig;  // no draw list: the sprite still resolves
        rig.s.draws = nullptr;
        navi_emit_draw(rig.s, r);
        EXPECT_EQ(rig.sprani.size(), 1u);
    }
    {
        Rig rig;  // no sprite table: the record only
        rig.s.sprites = nullptr;
        navi_emit_draw(rig.s, r);
        EXPECT_EQ(rig.draws.size(), 1u);
        EXPECT_TRUE(rig.sprani.empty());
        EXPECT_EQ(rig.s.missing, 0u);
    }
}

TEST(NaviPubEmit, EachMissingSpriteServiceKeepsTheRecordOnly) {
    // One service gone at a time: the record is kept, nothing resolves, the
    // transform keeps its test value and no fault is latched.
    const RaceHudDraw r = record(0x429580, {kScene, bits(10.0f), bits(20.0f), 8, 2, bits(0.5f)});
    // Round 5 is the control: it shows that this record does resolve when nothing is removed, so
    // the empty sprite lists of the other rounds come from the lost service.
    for (int gone = 0; gone < 6; ++gone) {
        Rig rig;
        if (gone == 0) rig.s.sprani_draws = nullptr;
        if (gone == 1) rig.s.sprites = nullptr;
        if (gone == 2) rig.s.matrix_stack = nullptr;
        if (gone == 3) rig.s.sprani_globals = nullptr;
        if (gone == 4) rig.s.sprani_transform = nullptr;
        // gone == 5: every service there, the sprite resolves.
        navi_emit_draw(rig.s, r);
        ASSERT_EQ(rig.draws.size(), 1u) << gone;
        EXPECT_EQ(std::memcmp(&rig.draws[0], &r, sizeof r), 0) << gone;
        EXPECT_EQ(rig.sprani.size(), gone == 5 ? 1u : 0u) << gone;
        EXPECT_EQ(rig.transform == (SpraniTransform{9.0f, 9.0f, 9.0f}), gone != 5) << gone;
        EXPECT_EQ(rig.s.missing, 0u) << gone;
    }
}

// Unlike navi_emit_draw, this call returns false and latches a fault when a sprite service is
// absent. It adds a record after the scene has resolved, so an unknown scene leaves both lists
// alone and still returns true.
TEST(NaviSprite428ac0, DrawsWithTheMatrixOrLatchesWithoutServices) {
    std::array<float, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    m[12] = 30.0f;
    {
        Rig rig;
        rig.s.memory = nullptr;  // not needed
        EXPECT_TRUE(navi_sprite_428ac0(rig.s, kScene, m, 3, 1.0f, 0.0f, 1));
        ASSERT_EQ(rig.draws.size(), 1u);
        // The record holds the kind 0x428AF0 and the scene, with everything else at its initial
        // value; the matrix shows up in the SpraniDraw instead.
        RaceHudDraw want;
        want.kind = 0x428AF0;
        want.params[0] = kScene;
        EXPECT_EQ(std::memcmp(&rig.draws[0], &want, sizeof want), 0);
        ASSERT_EQ(rig.sprani.size(), 1u);
        // The last argument, 1, gives depth mode 2.
        EXPECT_EQ(rig.sprani[0].depth_mode, 2);
        Rig twin;
        ASSERT_TRUE(sprani_draw_428af0(*twin.sprites, twin.globals, twin.stack, kScene, m, 3, 1.0f, 0.0f, 1,
                                       twin.sprani, twin.transform));
        EXPECT_EQ(rig.sprani[0].matrix, twin.sprani[0].matrix);
        // An unknown scene: true without a record.
        EXPECT_TRUE(navi_sprite_428ac0(rig.s, kUnknown, m, 3, 1.0f, 0.0f, 0));
        EXPECT_EQ(rig.draws.size(), 1u);
        EXPECT_EQ(rig.sprani.size(), 1u);
    }
    for (int missing = 0; missing < 5; ++missing) {
        Rig rig;
        if (missing == 0) rig.s.sprites = nullptr;
        if (missing == 1) rig.s.sprani_globals = nullptr;
        if (missing == 2) rig.s.sprani_draws = nullptr;
        if (missing == 3) rig.s.sprani_transform = nullptr;
        if (missing == 4) {
            rig.s.matrix_stack = nullptr;
            rig.s.missing = 0x45A2D6;  // an earlier fault wins
        }
        EXPECT_FALSE(navi_sprite_428ac0(rig.s, kScene, m, 3, 1.0f, 0.0f, 1)) << missing;
        EXPECT_EQ(rig.s.missing, missing == 4 ? 0x45A2D6u : 0x428AC0u) << missing;
        EXPECT_TRUE(rig.draws.empty());
    }
}

}  // namespace

namespace {

// A camera record at 0x900000 with an identity view: a course position is
// its own view-space point.
struct Camera {
    // The memory maps these vectors by pointer, so the camera has to outlive each call that reads
    // or writes them.
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(0x200, 0);
    std::vector<std::uint8_t> globals = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> pointer = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> projection = std::vector<std::uint8_t>(0x100, 0);
    explicit Camera(Rig& rig, float sy, float near) {
        PcRaceMemory& m = rig.memory;
        m.map(0x900000, record.data(), record.size());
        m.map(0x780000, globals.data(), globals.size());
        m.map(0x79F500, pointer.data(), pointer.size());
        m.map(0x95D800, projection.data(), projection.size());
        // The camera record is reached through this pointer, so changing it is enough to make the
        // camera unreachable.
        m.put32(0x79F574, 0x900000);
        // A step of 20 bytes is five floats, so the loop sets the diagonal of the 4x4 view matrix
        // at +0x140. The other elements are zero from the vector.
        for (std::uint32_t i = 0; i < 4; ++i) m.putf(0x900140 + 20 * i, 1.0f);
        m.putf(0x9000B0, 300.0f);
        m.putf(0x9000B4, sy);
        m.putf(0x9000BC, near);
    }
};

// The view looks along negative z, so z = -20 is 20 in front and z = -5 lies nearer than the near
// plane at 10. Size 2 at that distance gives scale 1.25. Size 0.5 would give a quarter of it,
// 0.3125, but the minimum of 1 takes over and gives 0.625. A sprite that is not drawn still
// returns true.
TEST(NaviSprite3d, DistanceScaleFloorAndNearPlane) {
    struct Case {
        const char* what;
        float z, size, minimum, near;
        bool drawn;
        float scale;
    };
    const Case cases[] = {
        {"nearer than the near plane", -5.0f, 2.0f, 0.0f, 10.0f, false, 0.0f},
        {"behind the camera", 20.0f, 2.0f, 0.0f, 10.0f, false, 0.0f},
        {"distance size", -20.0f, 2.0f, 0.0f, 10.0f, true, 1.25f},
        {"floor of minimum size 1", -20.0f, 0.5f, 1.0f, 10.0f, true, 0.625f},
        {"distance over the floor", -20.0f, 2.0f, 1.0f, 10.0f, true, 1.25f},
    };
    for (const Case& c : cases) {
        Rig rig;
        Camera camera(rig, 400.0f, c.near);
        // Taken after Camera has written its fields, so they do not count as stores of the call.
        const GuestDiff diff = GuestDiff::writable(rig.memory);
        EXPECT_TRUE(navi_sprite3d_4295d0(rig.s, kScene, {0.0f, 0.0f, c.z}, 0, 1, c.size, 0.75f, 0.0f, 1, c.minimum))
            << c.what;
        // The depth offset, always, and no other guest byte.
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(0x780068, 0.75f))) << c.what;
        ASSERT_EQ(rig.sprani.size(), c.drawn ? 1u : 0u) << c.what;
        ASSERT_EQ(rig.draws.size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn) continue;
        EXPECT_EQ(rig.draws[0].kind, 0x428AF0u);
        EXPECT_EQ(rig.transform[1], c.scale) << c.what;
        EXPECT_EQ(rig.sprani[0].depth_mode, 2) << c.what;
    }
}

// The fault code tells where the call stopped: 0x4295F6 without the matrix stack, 0x428AF0 without
// a sprite service, and 0xFA000000 for an unmapped address, which is then kept in unmapped.
TEST(NaviSprite3d, FaultsOfMissingServicesAndAnUnmappedCamera) {
    Rig stackless;
    Camera a(stackless, 400.0f, 1.0f);
    stackless.s.matrix_stack = nullptr;
    EXPECT_FALSE(navi_sprite3d_4295d0(stackless.s, kScene, {0, 0, -20}, 0, 1, 2, 0, 0, 0, 0));
    EXPECT_EQ(stackless.s.missing, 0x4295F6u);

    Rig spriteless;
    Camera b(spriteless, 400.0f, 1.0f);
    spriteless.s.sprani_transform = nullptr;
    EXPECT_FALSE(navi_sprite3d_4295d0(spriteless.s, kScene, {0, 0, -20}, 0, 1, 2, 0, 0, 0, 0));
    EXPECT_EQ(spriteless.s.missing, 0x428AF0u);

    // Each sprite service gone alone: the projection is done (the depth
    // offset is stored) but nothing is drawn and the sprite fault latches.
    for (int gone = 0; gone < 3; ++gone) {
        Rig rig;
        Camera cam(rig, 400.0f, 1.0f);
        if (gone == 0) rig.s.sprites = nullptr;
        if (gone == 1) rig.s.sprani_globals = nullptr;
        if (gone == 2) rig.s.sprani_draws = nullptr;
        const GuestDiff diff = GuestDiff::writable(rig.memory);
        EXPECT_FALSE(navi_sprite3d_4295d0(rig.s, kScene, {0, 0, -20}, 0, 1, 2, 0.25f, 0, 0, 0)) << gone;
        EXPECT_EQ(rig.s.missing, 0x428AF0u) << gone;
        EXPECT_TRUE(diff.wrote(GuestWrites().f32(0x780068, 0.25f))) << gone;
        EXPECT_TRUE(rig.draws.empty()) << gone;
        EXPECT_TRUE(rig.sprani.empty()) << gone;
        EXPECT_EQ(rig.transform, (SpraniTransform{9.0f, 9.0f, 9.0f})) << gone;
    }

    Rig lost;
    Camera c(lost, 400.0f, 1.0f);
    // Nothing is mapped at this address, and the fault comes from reading the view matrix at
    // +0x140, hence 0x12340140.
    lost.memory.put32(0x79F574, 0x12340000);
    EXPECT_FALSE(navi_sprite3d_4295d0(lost.s, kScene, {0, 0, -20}, 0, 1, 2, 0, 0, 0, 0));
    EXPECT_EQ(lost.s.missing, 0xFA000000u);
    EXPECT_EQ(lost.s.unmapped, 0x12340140u);

    // An earlier fault makes a drawn sprite answer false.
    Rig late;
    Camera d(late, 400.0f, 1.0f);
    // The sprite is drawn all the same: the result reports the latch and not this draw alone.
    late.s.missing = 0x123;
    EXPECT_FALSE(navi_sprite3d_4295d0(late.s, kScene, {0, 0, -20}, 0, 1, 2, 0, 0, 0, 0));
    EXPECT_EQ(late.sprani.size(), 1u);
}

// A record needs both a resolved scene and a list to go into, while the sprite needs just the
// scene. The three cases return true, so the result does not tell whether anything was drawn.
TEST(NaviSprite3d, ARecordOnlyForADrawnSceneWithADrawList) {
    struct Case {
        const char* what;
        std::uint32_t scene;
        bool list;
        std::size_t records, sprani;
    };
    const Case cases[] = {
        {"known scene, a list", kScene, true, 1, 1},
        {"unknown scene, a list", kUnknown, true, 0, 0},
        {"known scene, no list", kScene, false, 0, 1},
    };
    for (const Case& c : cases) {
        Rig rig;
        Camera cam(rig, 400.0f, 1.0f);
        if (!c.list) rig.s.draws = nullptr;
        EXPECT_TRUE(navi_sprite3d_4295d0(rig.s, c.scene, {0, 0, -20}, 0, 1, 2, 0, 0, 0, 0)) << c.what;
        EXPECT_EQ(rig.draws.size(), c.records) << c.what;
        EXPECT_EQ(rig.sprani.size(), c.sprani) << c.what;
        if (c.records == 1) {
            EXPECT_EQ(rig.draws[0].kind, 0x428AF0u);
            EXPECT_EQ(rig.draws[0].params[0], kScene);
        }
    }
}

// The other tests pass 0 as the depth selector and leave the matrix at 0x95D8A0 zero. With -1 the
// depth goes through that matrix and the one at 0x780030, so both are filled here.
TEST(NaviSprite3d, NegativeDepthSelectorTakesTheProjectedDepth) {
    Rig rig;
    Camera camera(rig, 400.0f, 1.0f);
    // P = identity, Q = identity but for element 14, the depth offset.
    for (std::uint32_t i = 0; i < 4; ++i) {
        rig.memory.putf(0x95D8A0 + 20 * i, 1.0f);
        // Element 14 of this matrix is at 0x780030 + 56 = 0x780068, the word in which the call
        // stores its depth offset, so the set-up leaves it out.
        rig.memory.putf(0x780030 + 20 * i, 1.0f);
    }
    const GuestDiff diff = GuestDiff::writable(rig.memory);
    // The offset 0.5 becomes element 14, which moves the depth from -20 to -19.5.
    ASSERT_TRUE(navi_sprite3d_4295d0(rig.s, kScene, {0, 0, -20}, -1, 1, 2, 0.5f, 0, 0, 0));
    // (0, 0, -20, 1) x M: z' = -20 + 0.5 w, w = 1.
    EXPECT_EQ(rig.sprani.size(), 1u);
    EXPECT_TRUE(diff.wrote(GuestWrites().f32(0x780068, 0.5f)));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
