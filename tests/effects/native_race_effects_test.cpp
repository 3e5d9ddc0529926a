// The race-effects module: its map, its call services with the texture size
// query, its entries, latches and counters.
#include "effects_fixture.h"
#include "support/guest_ranges.h"
#include "race_rig.h"

#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_area_manager.h"
#include "render/pc_flush.h"
#include "runtime/dev_hooks.h"
#include "support/course_builder.h"

#include <tuple>

namespace velora::test_support {
namespace {

using platform::PcPmtResources;

// A bank with `count` textures; texture k has handle 0x500 + k and a DDS
// image of the given size.
struct FakeBank {
    PcPmtResources r;
    std::vector<std::uint8_t> video;

    FakeBank(std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes) {
        const std::uint32_t count = static_cast<std::uint32_t>(sizes.size());
        r.system.assign(256, 0);
        auto put = [this](std::size_t o, std::uint32_t v) { driving::Bytes::store32(r.system.data() + o, v); };
        put(8, count);
        r.texture_table = 16;
        put(16, 20);  // the handles from byte 20
        r.texture_records = 64;
        video.assign(128 * count + 16, 0);
        for (std::uint32_t k = 0; k < count; ++k) {
            put(20 + 4 * k, 0x500 + k);
            put(64 + 20 * k + 4, 128 * k);
            auto v = [this](std::size_t o, std::uint32_t x) { driving::Bytes::store32(video.data() + o, x); };
            v(128 * k, 0x20534444u);
            v(128 * k + 12, sizes[k].second);  // height
            v(128 * k + 16, sizes[k].first);   // width
        }
        r.video = video.data();
        r.video_length = video.size();
    }
};

using Module = EffectsFixture;

using Row = std::tuple<std::uint32_t, std::uint64_t, bool>;

std::vector<Row> rows_from(const PcRaceMemory& m, std::size_t first) {
    std::vector<Row> rows;
    for (std::size_t i = first; i < m.regions().size(); ++i) {
        const auto& r = m.regions()[i];
        rows.emplace_back(r.base, r.length, r.writable);
    }
    return rows;
}

TEST_F(Module, SceneBuildRows) {
    const std::size_t shared = platform::native_race_area_memory(*c).regions().size();
    build(false);
    const std::vector<Row> scene = {
        {0x780280, 436, true},    {0x842130, 104, true}, {0x79F5EC, 4, true},    {0x79FB48, 40, true},
        {0x79FB48 + 397, 1, true}, {0x78024C, 36, true},     {0x799D18, 4, true},   {0x60000000, 4336, true}, {0x79F574, 4, true},
        {0x61000000, 1024, true},
    };
    EXPECT_EQ(rows_from(m(), shared), scene);

    // With the race end and a renderer: its block first, the lights last.
    platform::native_race_end(*c);
    std::array<std::uint8_t, 2400> lights{};
    c->effects.renderer_lights = lights.data();
    build(false);
    std::vector<Row> attached = {{0x638DF0, 384, true}};
    attached.insert(attached.end(), scene.begin(), scene.end());
    attached.emplace_back(0x899B98, 2400, true);
    EXPECT_EQ(rows_from(m(), shared), attached);
}

TEST_F(Module, ParticleBuildRowsWithAndWithoutARendererAndInModeTwentyFour) {
    const std::size_t shared = platform::native_race_area_memory(*c).regions().size();
    FakeBank bank87({{100, 60}}), bank208({{8, 8}});
    std::vector<std::uint32_t> asked;
    c->model_bank = [&](std::uint32_t n) -> PcPmtResources* {
        asked.push_back(n);
        return n == 87 ? &bank87.r : n == 208 ? &bank208.r : nullptr;
    };
    std::array<std::uint8_t, 68> globals{};
    globals[0] = 0x5A;
    for (bool renderer : {false, true}) {
        for (std::uint32_t mode : {16u, 24u}) {
            SCOPED_TRACE(testing::Message() << "renderer " << renderer << " mode " << mode);
            c->mode.current = mode;
            c->effects.renderer_globals_8a8c18 = renderer ? globals.data() : nullptr;
            build(true);
            const std::vector<Row> rows = rows_from(m(), shared);
            auto position = [&](std::uint32_t base) {
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (std::get<0>(rows[i]) == base) return static_cast<int>(i);
                return -1;
            };
            ASSERT_EQ(position(0x74E8E0), 10);
            const std::vector<Row> particles(rows.begin() + 10, rows.begin() + 18);
            EXPECT_EQ(particles, (std::vector<Row>{{0x74E8E0, 6048, true}, {0x8A8CE4, 707916, true},
                                                   {0x8A8C18, 68, true}, {0x95AF4C, 120, true},
                                                   {0x64FE1C, 60, true}, {0x819638, 86408, true},
                                                   {0x98ABCC, 4, true}, {0x622528, 5848, false}}));
            EXPECT_EQ(rows[18], (Row{0x650500, 30 * 68, false}));  // the ghost car tables
            int i = 19;
            if (renderer) {
                EXPECT_EQ(rows[i++], (Row{0x8A8C18, 68, true}));
            }
            EXPECT_EQ(rows[i++], (Row{0x95AF0C, 4, true}));
            EXPECT_EQ(rows[i++], (Row{0x7F94C0, 4, true}));
            EXPECT_EQ(rows[i++], (Row{0x82E7C0, 44, true}));
            EXPECT_EQ(rows[i++], (Row{0x780140, 16, true}));
            EXPECT_EQ(rows[i++], (Row{0x780228, 16, true}));
            EXPECT_EQ(rows[i++], (Row{0x82E7F0, 2304, true}));
            EXPECT_EQ(rows[i++], (Row{0x7C2800 + 72 * 87, 72, true}));
            EXPECT_EQ(rows[i++], (Row{0x62FFF000, 4, true}));
            EXPECT_EQ(rows[i++], (Row{0x62000000, 256, true}));
            if (mode == 24) {
                EXPECT_EQ(rows[i++], (Row{0x7C2800 + 72 * 208, 72, true}));
                EXPECT_EQ(rows[i++], (Row{0x63FFF000, 4, true}));
                EXPECT_EQ(rows[i++], (Row{0x63000000, 256, true}));
            }
            EXPECT_EQ(static_cast<std::size_t>(i), rows.size());
            // The later mapping wins: the renderer's block when attached.
            EXPECT_EQ(m().u8(0x8A8C18), renderer ? 0x5A : 0);
            EXPECT_EQ(m().u32(0x62FFF000), 0x62000000u + 20);
            EXPECT_EQ(m().u32(0x7C2800 + 72 * 87), 0x62000000u);
            EXPECT_EQ(m().u32(0x7C2800 + 72 * 87 + 36), 0x62FFF000u);
            EXPECT_EQ(m().u32(0x799D18), 0x60000000u);
            EXPECT_EQ(m().u32(0x79F574), 0x61000000u);
            EXPECT_EQ(m().u32(0x78026C), mode);
        }
    }
}

// The game's word 0x79F5EC is event slot 387's work word: once the slot has
// a work, the context's copy follows it, so a setter reached before any test
// or module stored the word acts on the scene effects' work; without a work
// the copy stays as it was.
TEST_F(Module, TheScenePointerWordFollowsTheWorkOfSlot387) {
    struct Case {
        std::uint32_t slot_work, kept, seen;
    };
    for (const Case k : {Case{0x780280, 0, 0x780280}, Case{0, 0x780280, 0x780280}, Case{0, 0, 0}}) {
        SCOPED_TRACE(k.slot_work);
        c->events.slots[387].argument = k.slot_work;
        platform::set_guest_word(c->effects_globals.g_79f5ec, k.kept);
        build();
        EXPECT_EQ(m().u32(0x79F5EC), k.seen);
        EXPECT_EQ(platform::guest_word(c->effects_globals.g_79f5ec), k.seen);
    }
    c->events.slots[387].argument = 0x780280;
    platform::set_guest_word(c->effects_globals.g_79f5ec, 0);
    c->effects_globals.g_780280.fill(0);
    c->effects_globals.g_780280[1] = 0x5A;  // other flag bits, which the setter keeps
    std::uint32_t eax = 0;
    platform::PcRaceCall set{};
    set.address = 0x4AF560;
    const GuestDiff work(std::span<const std::uint8_t>(c->effects_globals.g_780280.data(), 436), 0x780280);
    EXPECT_EQ(platform::native_race_effects_setter(*c, set, eax), 1u);
    EXPECT_EQ(eax, 0x780280u);
    // The drift layer's bit set on the work, and nothing else of it.
    EXPECT_TRUE(work.wrote(GuestWrites().u8(0x780280, 1)));
}

TEST_F(Module, CopiedBlocksAreRefreshedAndWritesToThemLost) {
    c->frontend.event.race_variant = 4;
    c->events.slots[3].flags = 0x12;
    platform::set_guest_word(c->effects_globals.g_79f5ec, 0x780280);
    c->frame.presented = 9;
    c->start.g_8367c0.fill(0xEE);
    build();
    EXPECT_EQ(m().u32(0x780258), 4u);
    EXPECT_EQ(m().u8(0x79FB48 + 3), 0x12u);
    EXPECT_EQ(m().u32(0x79F5EC), 0x780280u);
    EXPECT_EQ(m().u32(0x95AF0C), 9u);
    // The 44-byte block keeps its fields; the bytes between them are 0.
    EXPECT_EQ(m().u32(0x82E7C0), 0xEEEEEEEEu);
    EXPECT_EQ(m().u16(0x82E7C0 + 4), 0xEEEEu);
    EXPECT_EQ(m().u16(0x82E7C0 + 6), 0u);
    EXPECT_EQ(m().u8(0x82E7C0 + 21), 0u);
    EXPECT_EQ(m().u32(0x82E7C0 + 36), 0xEEEEEEEEu);
    m().put32(0x79F5EC, 1);
    m().put32(0x7F94C0, 1);
    m().put8(0x79FB48 + 3, 0);
    build();
    EXPECT_EQ(m().u32(0x79F5EC), 0x780280u);
    EXPECT_EQ(m().u32(0x7F94C0), 0u);
    EXPECT_EQ(m().u8(0x79FB48 + 3), 0x12u);
    // Particle data survives: the images are taken once per context.
    m().put32(0x74E8E0, 0x1234);
    build();
    EXPECT_EQ(m().u32(0x74E8E0), 0x1234u);
}

TEST_F(Module, AMissingBankEightySevenIsAskedForOnce) {
    int asked = 0;
    c->model_bank = [&](std::uint32_t n) -> PcPmtResources* {
        if (n == 87) ++asked;
        return nullptr;
    };
    for (int i = 0; i < 3; ++i) build();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(c->effects.bank87_missing, 1u);
}

TEST_F(Module, TextureSizeQueryRoundsUpAndFallsBackOnAnythingItCannotRead) {
    struct Case {
        std::uint32_t width, height;
        bool answered;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {100, 60, true, 128, 64},      {1, 0, true, 1, 1},
        {0x80000000u, 3, true, 0x80000000u, 4},
        {0x80000001u, 3, false, 0, 0},  // 2^32 does not fit: a bad image
        {3, 0x80000000u, true, 4, 0x80000000u},
        {3, 0x80000001u, false, 0, 0},  // nor in the height
    };
    for (const Case& k : cases) {
        FakeBank bank({{k.width, k.height}});
        std::uint32_t w = 0, h = 0;
        EXPECT_EQ(platform::race_effects_texture_size(bank.r, 0x500, w, h), k.answered) << k.width;
        if (k.answered) {
            EXPECT_EQ(w, k.w);
            EXPECT_EQ(h, k.h);
        }
    }
    FakeBank good({{100, 60}, {16, 16}});
    std::uint32_t w = 0, h = 0;
    EXPECT_TRUE(platform::race_effects_texture_size(good.r, 0x501, w, h));
    EXPECT_FALSE(platform::race_effects_texture_size(good.r, 0, w, h));
    // Damaged banks: no mark, an image past the video data, a table or an
    // entry past the bank's bytes, a table offset past them.
    {
        FakeBank b({{4, 4}});
        b.video[0] = 'X';
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
    }
    {
        FakeBank b({{4, 4}});
        b.r.video_length = 19;
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
    }
    {
        FakeBank b({{4, 4}});
        driving::Bytes::store32(b.r.system.data() + 8, 0x40000000u);  // a count past the bytes
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x12345, w, h));
    }
    {
        FakeBank b({{4, 4}});
        b.r.texture_records = 250;
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
    }
    {
        // A bank without a texture table answers for no handle, not even
        // for the zero its first word holds.
        FakeBank b({{4, 4}});
        driving::Bytes::store32(b.r.system.data(), 0);
        b.r.texture_table = 0;
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0, w, h));
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
    }
    {
        FakeBank b({{4, 4}});
        b.r.video = nullptr;
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
    }
    {
        FakeBank b({{4, 4}});
        b.r.texture_table = 254;
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
        b.r.texture_table = 0xFFFFFFFFu;
        EXPECT_FALSE(platform::race_effects_texture_size(b.r, 0x500, w, h));
    }
}

TEST_F(Module, TheTextureServiceWritesTheRecordOrFallsBack) {
    FakeBank bank({{100, 60}});
    c->model_bank = [&](std::uint32_t n) { return n == 87 ? &bank.r : nullptr; };
    build();
    PcRaceCall call;
    call.address = 0x10000044;
    call.count = 3;
    call.args[0] = 0x500;
    call.args[2] = 0x8FA340;
    // A description of other bytes: the width and the height are all the
    // query writes of it, and of the race memory.
    for (std::uint32_t i = 0; i < 32; i += 4) m().put32(0x8FA340 + i, 0xA5A5A5A5u);
    {
        const auto diff = GuestDiff::writable(m());
        EXPECT_EQ(platform::race_effects_event_call(*c, *run, call), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(0x8FA340 + 24, 128).u32(0x8FA340 + 28, 64)));
    }
    for (std::uint32_t handle : {0u, 0x501u}) {
        call.args[0] = handle;
        try {
            platform::race_effects_event_call(*c, *run, call);
            FAIL() << "answered";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "PC callee 10000044 is not ported natively");
        }
    }
    call.args[0] = 0x500;
    call.args[1] = 1;  // a flag word that must be 0
    EXPECT_THROW(platform::race_effects_event_call(*c, *run, call), std::runtime_error);
    EXPECT_EQ(c->effects.unported[0x10000044], 3u);
    // A bank marked missing is not asked for again, and without a bank hook
    // nothing is asked: both fall back for the handle the bank holds.
    call.args[1] = 0;
    int asked = 0;
    c->model_bank = [&](std::uint32_t n) {
        ++asked;
        return n == 87 ? &bank.r : nullptr;
    };
    for (const bool hook : {true, false}) {
        SCOPED_TRACE(hook);
        c->effects.bank87_missing = hook ? 1 : 0;
        if (!hook) c->model_bank = nullptr;
        m().put32(0x8FA340 + 24, 0xA5A5A5A5u);
        const auto diff = GuestDiff::writable(m());
        EXPECT_THROW(platform::race_effects_event_call(*c, *run, call), std::runtime_error);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(diff.wrote({}));  // the fallback writes nothing
    }
    EXPECT_EQ(c->effects.unported[0x10000044], 5u);
}

TEST_F(Module, EventServiceRows) {
    build();
    c->race.sound.ring_gate = 2;
    driving::Bytes::store32(c->race.sound.ring_indices.data(), 31);  // drained up to the last slot
    PcRaceCall call;
    call.count = 1;

    call.address = 0x424940;
    call.args[0] = 321;
    EXPECT_EQ(platform::race_effects_event_call(*c, *run, call), 0u);
    EXPECT_EQ(platform::race_effects_event_call(*c, *run, call), 0u);
    int queued = 0;
    for (std::uint32_t i = 0; i < 32; ++i) queued += driving::Bytes::load32(c->race.sound.ring.data() + 4 * i) == 321;
    EXPECT_EQ(queued, 1);

    call.address = 0x428320;
    call.args[0] = 0x00410002;
    try {
        platform::race_effects_event_call(*c, *run, call);
        FAIL() << "answered";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("SPRANI bank: ", 0), 0u) << e.what();
    }

    call.address = 0x4285A0;
    call.args[0] = 5000;
    EXPECT_EQ(platform::race_effects_event_call(*c, *run, call), 0u);
    call.address = 0x428880;
    call.args[0] = 0xFFFFFFFFu;
    EXPECT_EQ(platform::race_effects_event_call(*c, *run, call), 0u);
    call.address = 0x4287B0;
    call.args[0] = 2000;
    call.args[1] = 0xDEAD0000;  // never read for a slot out of range
    EXPECT_EQ(platform::race_effects_event_call(*c, *run, call), 0u);

    call.address = 0x4D1234;
    for (int i = 0; i < 2; ++i) {
        try {
            platform::race_effects_event_call(*c, *run, call);
            FAIL() << "answered";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "PC callee 004d1234 is not ported natively");
        }
    }
    EXPECT_EQ(c->effects.unported[0x4D1234], 2u);
}

TEST_F(Module, RoadInformationRunsOnTheCourseWorldOrAnEmptyOne) {
    build();
    PcRaceCall call;
    call.address = 0x43E3B0;
    call.count = 3;
    call.args[0] = 0x8FA340;
    call.args[1] = 0x8FA340 + 100;
    call.args[2] = static_cast<std::uint32_t>(-5);
    // No course world is loaded: the empty tables answer, nothing is refused.
    EXPECT_NO_THROW(platform::race_effects_event_call(*c, *run, call));
    EXPECT_TRUE(c->effects.unported.empty());
    call.args[1] = 0x7FFF8000;  // the 16-byte place outside the map
    EXPECT_THROW(platform::race_effects_event_call(*c, *run, call), platform::PcRaceUnmapped);
}

// The player builder reads its first wheel record through a pointer the
// test aims outside the map.
void aim_wheel_outside(platform::NativeRuntimeContext& c) {
    c.events.slots[8].flags = 2;
    driving::Bytes::store32(c.frontend.g_82e7f0.data() + (0x82EA38 - 0x82E7F0), 0x12345678);
}

using RaceModule = RaceRig;

TEST_F(RaceModule, OnlyItsFiveEventsAreClaimed) {
    c->effects.memory.truncate(0);
    EXPECT_FALSE(platform::native_race_effects_invoke(*c, 0x41BD10, stack));
    EXPECT_FALSE(platform::native_race_effects_invoke(*c, 0x4AFBB1, stack));
    EXPECT_EQ(c->effects.memory.count(), 0u);
    for (std::uint32_t cb : {0x41BBF0u, 0x41BC60u, 0x4AFBB0u, 0x4AFC70u, 0x4AFDC0u})
        EXPECT_TRUE(platform::native_race_effects_invoke(*c, cb, stack)) << std::hex << cb;
    const auto& s = c->effects;
    EXPECT_EQ(s.particle_inits + s.particle_controls + s.scene_inits + s.scene_destroys + s.scene_controls, 5u)
        << platform::race_effects_status(*c);
}

TEST_F(Module, AParticleFaultLatchesWithItsAddressAndLeavesTheSceneRunning) {
    aim_wheel_outside(*c);
    stack.offset = 0;
    stack.depth = 0;
    platform::dev_hooks().log = 1;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x41BC60, stack));
    const std::string log = testing::internal::GetCapturedStderr();
    platform::dev_hooks().log = 0;
    EXPECT_NE(log.find("race effects fault cb=41bc60 pc=123456b4: race area: PC address 0x123456b4 (+4) is not "
                       "mapped\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(stack.offset, 0);
    EXPECT_EQ(stack.depth, 0);  // the builder had pushed the body matrix
    const auto& s = c->effects;
    EXPECT_EQ(s.particle_fault, 0x12345678u + 60);
    EXPECT_NE(s.particle_message.find("is not mapped"), std::string::npos) << s.particle_message;
    EXPECT_EQ(s.particle_controls, 0u);

    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x41BC60, stack));
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x41BBF0, stack));
    EXPECT_EQ(platform::native_race_effects_smoke_4208a0(*c, stack, 1, 0, 0, 0, 0), 0u);
    EXPECT_EQ(platform::native_race_effects_tire_reset(*c, stack), 0u);
    EXPECT_EQ(platform::native_race_effects_flare_420560(*c, stack), 0u);
    EXPECT_EQ(s.particle_controls + s.particle_inits + s.smokes + s.flares, 0u);
    EXPECT_EQ(s.particle_fault, 0x12345678u + 60);

    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFDC0, stack));
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFBB0, stack));
    EXPECT_EQ(s.scene_controls, 1u);
    EXPECT_EQ(s.scene_inits, 1u);
    EXPECT_EQ(s.scene_fault, 0u);
}

// Mode 24 with a bank callback that can be told to fail: a fault without a
// guest address.
struct Failing : EffectsFixture {
    bool fail = true;
    void SetUp() override {
        EffectsFixture::SetUp();
        fresh();
    }
    void fresh() {
        c = std::make_unique<platform::NativeRuntimeContext>();
        fail = true;
        c->mode.current = 24;
        c->model_bank = [this](std::uint32_t n) -> PcPmtResources* {
            if (fail && n == 208) throw std::runtime_error("bank boom");
            return nullptr;
        };
    }
};

TEST_F(Failing, ASceneFaultLatchesTheCallbackAndLeavesTheParticlesRunning) {
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFBB0, stack));
    const auto& s = c->effects;
    EXPECT_EQ(s.scene_fault, 0x4AFBB0u);
    EXPECT_EQ(s.scene_message, "bank boom");
    fail = false;
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFDC0, stack));
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x4AFC70, stack));
    EXPECT_EQ(s.scene_controls + s.scene_destroys, 0u);
    EXPECT_TRUE(platform::native_race_effects_invoke(*c, 0x41BBF0, stack));
    EXPECT_EQ(s.particle_inits, 1u);
    EXPECT_TRUE(s.particle_message.empty());
}

TEST_F(Failing, ServicesLatchTheirOwnAddressAndPrefix) {
    struct Case {
        std::uint32_t (*service)(platform::NativeRuntimeContext&, driving::PcMatrixStack&);
        std::uint32_t address;
        const char* text;
    };
    const Case cases[] = {
        {[](platform::NativeRuntimeContext& k, driving::PcMatrixStack& st) {
             return platform::native_race_effects_smoke_4208a0(k, st, 2, 0, 0, 0, 0xFFFFFFFF);
         },
         0x4208A0, "4208A0: bank boom"},
        {platform::native_race_effects_tire_reset, 0x41FB10, "41FB10/41C420: bank boom"},
        {platform::native_race_effects_flare_420560, 0x420560, "420560: bank boom"},
    };
    for (const Case& k : cases) {
        fresh();
        EXPECT_EQ(k.service(*c, stack), 0u);
        EXPECT_EQ(c->effects.particle_fault, k.address);
        EXPECT_EQ(c->effects.particle_message, k.text);
        fail = false;
        EXPECT_EQ(k.service(*c, stack), 0u);  // latched
    }
    fresh();
    fail = false;
    EXPECT_EQ(platform::native_race_effects_flare_420560(*c, stack), 1u);
    EXPECT_EQ(platform::native_race_effects_smoke_4208a0(*c, stack, 1, 0, 0, 0, 0), 1u);
    EXPECT_EQ(platform::native_race_effects_tire_reset(*c, stack), 1u);
    EXPECT_EQ(c->effects.flares, 1u);
    EXPECT_EQ(c->effects.smokes, 1u);
}

TEST_F(Module, TheStatusLineCarriesCountersLatchesAndRefusals) {
    aim_wheel_outside(*c);
    platform::native_race_effects_invoke(*c, 0x4AFBB0, stack);
    platform::native_race_effects_invoke(*c, 0x41BC60, stack);
    c->effects.unported[0x4D1234] = 2;
    const std::string line = platform::race_effects_status(*c);
    EXPECT_EQ(line.rfind("race effects: scene inits=1 controls=0 destroys=0 particles inits=0 controls=0 "
                         "displays=0 smokes=0 flares=0 faults=0/123456b4 unported: 4d1234 x2 [particles: ",
                         0),
              0u)
        << line;
}


// The course tables the course puffs read: the loaded lane's header through
// 0x780140 (its keyed polygon count at +12) and its length table, one section
// number per road polygon, through 0x780228, both read-only in their lane's
// windows; a lane not loaded gives 0 in both.
TEST_F(Module, LaneHeaderAndLengthTableAtTheWordsTheirReadersUse) {
    CourseLanePlan plan;
    plan.runs.resize(3);
    const BuiltCourseLane lane = build_course_lane(plan);
    platform::CourseWorldRuntime& world = c->game_mode.world;
    std::string error;
    ASSERT_TRUE(world.admit_lane(1, lane.block.data(), lane.block.size(), platform::CourseWorldSourceIdentity{},
                                 &error))
        << error;
    // A lane loaded while the world cannot answer queries yet (no
    // transforms) lends no table: every word stays 0.
    ASSERT_FALSE(world.query_ready());
    build(true);
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(m().u32(0x780140 + 4 * k), 0u) << k;
        EXPECT_EQ(m().u32(0x780228 + 4 * k), 0u) << k;
    }
    std::array<float, 16> identity{};
    for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
    for (std::uint32_t k : {0u, 1u}) ASSERT_TRUE(world.set_transform(k, identity, &error)) << error;
    ASSERT_TRUE(world.query_ready());
    const driving::CourseWorldTables tables = world.tables();
    const driving::Bytes header = tables.lanes[1].header;
    ASSERT_EQ(header.size, 64u);

    build(true);
    for (std::uint32_t k : {0u, 2u, 3u}) {
        EXPECT_EQ(m().u32(0x780140 + 4 * k), 0u) << k;
        EXPECT_EQ(m().u32(0x780228 + 4 * k), 0u) << k;
    }
    const std::uint32_t course = m().u32(0x780140 + 4);
    const std::uint32_t sections = m().u32(0x780228 + 4);
    EXPECT_EQ(course, 0x5D310000u);
    EXPECT_EQ(sections, 0x5D500000u);
    for (std::uint32_t i = 0; i < 64; ++i) EXPECT_EQ(m().u8(course + i), header.data[i]) << i;
    std::uint32_t polygons = 0;
    for (const CourseRunPlace& run : lane.runs)
        for (std::uint32_t p = run.first; p <= run.last; ++p, ++polygons)
            EXPECT_EQ(m().u16(sections + 2 * p), run.key) << p;
    EXPECT_EQ(polygons, 9u);
    // The puffs' last course index: the section of the last keyed polygon,
    // whose count the header holds at +12.
    const std::uint32_t keyed = m().u32(course + 12);
    ASSERT_EQ(keyed, polygons);
    EXPECT_EQ(m().u16(sections + 2 * (keyed - 1)), lane.runs.back().key);
    EXPECT_EQ(m().find(sections + 2 * polygons, 1), nullptr);  // the table ends with the polygons
    EXPECT_THROW(m().put16(sections, 1), std::exception);
    EXPECT_THROW(m().put32(course, 1), std::exception);
}

}  // namespace
}  // namespace velora::test_support
