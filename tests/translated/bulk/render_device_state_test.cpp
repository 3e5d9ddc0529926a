// The device bridge under the bulk set's device-state routines: set if
// changed, save and set, restore, the texture-target switch and return, the
// renderer's device defaults, the frame module's render-state defaults and
// reduced render, and the off-screen target. Every device call reaches the
// recording device through the proxy at the game's device word; none reaches
// the call service.
#include <algorithm>
#include <stdexcept>

#include "render_core_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcComKind;

// The save word points at the save record. In the record the stage slots start at 840 with 33
// words a stage, so four stages end at 1368, where the sampler slots start with 14 words a
// sampler. The flags, one byte each, follow the same pattern from 1802 and 1934.
constexpr std::uint32_t kSaveRecord = 0x8606F0, kSaveWord = 0x893D20;
constexpr std::uint32_t kHeldTarget = 0x8999AC, kHeldDepth = 0x8999A8, kHeldViewport = 0x860EBC;

// Adds the guest memory that the save, restore and target-switch routines work on, and a way to
// run routines that take their arguments in registers.
class DeviceStateTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kSaveRecord, 1992);
        f.block(kSaveWord, 4);
        f.put32(kSaveWord, kSaveRecord);
        // Eight bytes from the depth word also cover the target word, which lies 4 above it.
        f.block(kHeldDepth, 8);
        f.block(kHeldViewport, 24);
    }
    // Each call sets ebx, esi and edi anew, so no register argument is left over from an earlier
    // run. A test gives registers it does not care about a filler pattern.
    TranslatedFixture::Result run_regs(std::uint32_t x86, std::uint32_t eax, std::uint32_t ebx, std::uint32_t esi,
                                       std::uint32_t edi, std::vector<std::uint32_t> args = {}) {
        f.registers.ebx = ebx, f.registers.esi = esi, f.registers.edi = edi;
        return f.run(x86, 0, args, eax);
    }
};

TEST_F(DeviceStateTest, SetIfChangedCallsThroughTheProxyAndSetsOnlyADifferentValue) {
    // The qualified calls give the device its starting values without log lines, so the first
    // logged line comes from the routine under test.
    device.PcD3D9StateDevice::set_render_state(7, 1);
    device.PcD3D9StateDevice::set_texture_stage_state(2, 5, 9);
    device.PcD3D9StateDevice::set_sampler_state(3, 6, 4);
    // Each routine runs first with the value the device holds, then with another. The order
    // matters, because the second case changes the device: state 7 holds 1, so asking for 1 ends
    // after the Get, while asking for 0 also makes the Set.
    struct Case {
        std::uint32_t x86, stage, type, value;
        Lines expected;
    } cases[] = {
        {0x4088F0, 0, 7, 1, {"get rs 7"}},
        {0x4088F0, 0, 7, 0, {"get rs 7", "set rs 7 0"}},
        {0x408920, 2, 5, 9, {"get tss 2 5"}},
        {0x408920, 2, 5, 3, {"get tss 2 5", "set tss 2 5 3"}},
        {0x408960, 3, 6, 4, {"get ss 3 6"}},
        {0x408960, 3, 6, 2, {"get ss 3 6", "set ss 3 6 2"}},
    };
    for (const Case& c : cases) {
        device.log.clear();
        const auto diff = test_support::GuestDiff::writable(f.memory);
        // The value goes in esi, the type in edi and the stage on the stack; ebx carries filler.
        // The empty write list below means that guest memory must stay as it was.
        const auto r = run_regs(c.x86, 0, 0xB0B0B0B0, c.value, c.type, {c.stage});
        EXPECT_EQ(device.log, c.expected) << std::hex << c.x86;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << c.x86;
        EXPECT_EQ(r.removed, 0u);
    }
    EXPECT_TRUE(f.calls.empty()) << "a device call reached the call service";
}

TEST_F(DeviceStateTest, SaveAndSetKeepsThePreviousValueAndRestorePutsItBack) {
    device.PcD3D9StateDevice::set_texture_stage_state(1, 4, 2);
    // Save and set with the value the device holds: one Get, no Set, yet the
    // slot is written and the flag raised.
    const std::uint32_t slot = kSaveRecord + 840 + 4 * (33 * 1 + 4), flag = kSaveRecord + 1802 + 33 + 4;
    f.put32(slot, 0x5A5A5A5A);
    // A flag written as a whole word would overwrite these three bytes and show as an unexpected
    // change.
    f.write(flag + 1, {0xA5, 0xA5, 0xA5});  // the next types' flags: a flag is a byte
    auto diff = test_support::GuestDiff::writable(f.memory);
    // Here the stage is in eax, the value in ebx and the type in esi.
    run_regs(0x4068D0, 1, 2, 4, 0);
    EXPECT_EQ(device.log, (Lines{"get tss 1 4"}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(slot, 2).u8(flag, 1)));
    // Two saves before a restore: the restore gives back the value set by
    // the first (the one the second found).
    diff = test_support::GuestDiff::writable(f.memory);
    // The first save finds 2 and sets 6; the second finds 6 and sets 8, so the slot ends at 6 and
    // the earlier 2 is gone. The flag has been 1 since the save above and so is no change.
    run_regs(0x4068D0, 1, 6, 4, 0);
    run_regs(0x4068D0, 1, 8, 4, 0);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(slot, 6)));
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    // The restore takes its arguments elsewhere: the stage in ebx and the type in edi. The device
    // holds 8 and the slot 6, hence a Get and a Set.
    run_regs(0x406990, 0, 1, 0x51515151, 4);
    EXPECT_EQ(device.log, (Lines{"get tss 1 4", "set tss 1 4 6"}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(flag, 0))) << "the slot kept";
    // A restore ignores the flag: again it compares and leaves the value.
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    run_regs(0x406990, 0, 1, 0x51515151, 4);
    EXPECT_EQ(device.log, (Lines{"get tss 1 4"}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));

    // Samplers keep their own arrays.
    device.PcD3D9StateDevice::set_sampler_state(2, 13, 3);
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    run_regs(0x406930, 2, 5, 13, 0);
    EXPECT_EQ(device.log, (Lines{"get ss 2 13", "set ss 2 13 5"}));
    // Type 13 is the last of a sampler's 14: the index is 28 + 13 = 41, so the slot is at 1368 +
    // 164 = 1532 and the flag at 1934 + 41 = 1975.
    const std::uint32_t sslot = kSaveRecord + 1368 + 4 * (14 * 2 + 13), sflag = kSaveRecord + 1934 + 28 + 13;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(sslot, 3).u8(sflag, 1)))
        << "the stage slot is apart from the sampler's";
    diff = test_support::GuestDiff::writable(f.memory);
    run_regs(0x406A00, 0, 2, 0x51515151, 13);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(sflag, 0)));
    EXPECT_EQ(device.PcD3D9StateDevice::get_sampler_state(2, 13), 3u);
}

// Follows one switch and one return, then repeats each to show that the repeat is refused without
// device calls or guest writes.
TEST_F(DeviceStateTest, TextureTargetSwitchIsOneDeepAndReleasesEachHeldSurfaceOnce) {
    const std::uint32_t surface = proxy(PcComKind::surface, 0x41), depth = proxy(PcComKind::surface, 0x42);
    f.write(kHeldViewport, std::vector<std::uint8_t>(24, 0xA5));  // so that each viewport word shows
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x406A70, 0, {surface, depth}).eax, 0u);
    // The old target, depth and viewport are all read before anything is set; read later, they
    // would be the new ones and the return could not put the old ones back.
    EXPECT_EQ(device.log, (Lines{"get target 0", "get depth", "get viewport", "set depth 42", "set target 0 41"}));
    // The words hold guest addresses of proxies, not device handles, so they are turned back into
    // handles before comparing.
    const std::uint32_t held = f.u32(kHeldTarget), held_depth = f.u32(kHeldDepth);
    EXPECT_EQ(handle(held, PcComKind::surface), 0x11u);
    EXPECT_EQ(handle(held_depth, PcComKind::surface), 0x12u);
    // The two surfaces held and the device's viewport kept: 0, 0, 640,
    // 480, depths 0 to 1.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(kHeldTarget, held)
                               .u32(kHeldDepth, held_depth)
                               .u32(kHeldViewport, 0)
                               .u32(kHeldViewport + 4, 0)
                               .u32(kHeldViewport + 8, 640)
                               .u32(kHeldViewport + 12, 480)
                               .f32(kHeldViewport + 16, 0.0f)
                               .f32(kHeldViewport + 20, 1.0f)));
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    // The refusal protects the held surfaces: a second save over them would lose the way back to
    // the first target.
    EXPECT_EQ(f.run(0x406A70, 0, {surface, depth}).eax, 0xFFFFFFFFu);
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "one deep";

    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x406AF0, 0, {}).eax, 0u);
    // The viewport goes last of the three Sets because Direct3D 9 resets it when a render target
    // is set. The releases follow once both surfaces are back on the device.
    EXPECT_EQ(device.log, (Lines{"set depth 12", "set target 0 11", "set viewport 0 0 640 480", "release 11", "release 12"}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kHeldTarget, 0).u32(kHeldDepth, 0)))
        << "the viewport words kept";
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    // The first return cleared both words, so nothing is left to set, and surfaces 11 and 12 are
    // not released twice.
    EXPECT_EQ(f.run(0x406AF0, 0, {}).eax, 0xFFFFFFFFu);
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

TEST_F(DeviceStateTest, ReturnWithoutADepthSurfaceReleasesOnlyTheTarget) {
    // A device with no depth surface answers 0, and handle 0 has proxy 0, so the held depth word
    // stays 0. The return still succeeds, passes that 0 on to the device and has one surface to
    // release.
    device.depth = 0;
    f.run(0x406A70, 0, {proxy(PcComKind::surface, 0x41), 0});
    EXPECT_EQ(f.u32(kHeldDepth), 0u);
    device.log.clear();
    EXPECT_EQ(f.run(0x406AF0, 0, {}).eax, 0u);
    EXPECT_EQ(device.log, (Lines{"set depth 0", "set target 0 11", "set viewport 0 0 640 480", "release 11"}));
}

TEST_F(DeviceStateTest, AnOffsetWithoutAnOperationAndAnObjectThatIsNoProxyAreRefused) {
    // The device word naming a surface's proxy: the render-state Get is
    // method +0xE8 of a surface, which has none.
    f.put32(kDeviceWord, proxy(PcComKind::surface, 0x41));
    // The set-if-changed routine takes the state in edi and the value in esi.
    f.registers.edi = 7, f.registers.esi = 1;
    // The exception is caught by hand so that its text can be checked; FAIL leaves the test at
    // once if the run goes through.
    try {
        f.run(0x4088F0, 0, {});
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("the surface object's method +0xE8 has no device operation"),
                  std::string::npos)
            << e.what();
    }
    // A guest object whose first word is the device's method table but that
    // is no proxy.
    const std::uint32_t fake = f.block(0x0C100000, 8);
    // With the right method table the call finds its method, so it is the check of the object
    // itself that must refuse.
    f.put32(fake, platform::kComBlock);
    f.put32(kDeviceWord, fake);
    try {
        f.run(0x4088F0, 0, {});
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("is called on 0C100000, which is no device proxy"), std::string::npos)
            << e.what();
    }
}

// Checks the proxy table directly: one proxy per handle, null for null, strict lookup, and a fixed
// number of slots.
TEST_F(DeviceStateTest, AHandleKeepsOneProxyAndTheBlockRefusesWhenFull) {
    platform::PcComBridge& b = bridge.bridge;
    const std::uint32_t first = b.proxy(PcComKind::surface, 0x41);
    EXPECT_EQ(b.proxy(PcComKind::surface, 0x41), first);
    EXPECT_EQ(b.proxy(PcComKind::surface, 0), 0u);
    // A proxy's first word is its method table and its second the handle.
    EXPECT_EQ(f.u32(first + 4), 0x41u) << "the proxy as guest code sees it";
    std::uint32_t h = 0;
    EXPECT_FALSE(b.handle_of(first, PcComKind::texture, h)) << "a surface is no texture";
    // An address inside a proxy is refused too; it has to be the proxy's start.
    EXPECT_FALSE(b.handle_of(first + 4, PcComKind::surface, h));
    // The device gave the handle again as a texture: the proxy follows.
    EXPECT_EQ(b.proxy(PcComKind::texture, 0x41), first);
    EXPECT_TRUE(b.handle_of(first, PcComKind::texture, h));
    // Every handle here is new and takes one slot, so the loop ends with the block full. It starts
    // at the count already in use, which must be at most 7 for handle 0x10007, looked up below, to
    // be among those added.
    for (std::uint32_t i = b.proxies(); i < platform::kComObjectSlots; ++i) b.proxy(PcComKind::buffer, 0x10000 + i);
    EXPECT_THROW(b.proxy(PcComKind::buffer, 0xFFFFF), std::length_error);
    EXPECT_NE(b.proxy(PcComKind::buffer, 0x10000 + 7), 0u) << "a known handle still finds its proxy";
}

TEST_F(DeviceStateTest, DeviceDefaultsSetOnlyChangedStageStatesAndWriteThreeIdentities) {
    // Gives all four stages the very values the routine wants, so the first run should compare
    // everything and set nothing: seven pairs and state 22 make 8 states, times 4 stages, the 32
    // Gets expected below.
    for (std::uint32_t s = 0; s < 4; ++s) {
        for (auto [t, v] : {std::pair{28u, 1u}, {1u, 4u}, {2u, 2u}, {3u, 1u}, {4u, 4u}, {5u, 2u}, {6u, 1u}})
            device.PcD3D9StateDevice::set_texture_stage_state(s, t, v);
        device.PcD3D9StateDevice::set_texture_stage_state(s, 22, 0x3F800000);
    }
    // The three matrices lie end to end, 64 bytes apart. The junk makes any element the routine
    // skips visible, the zeros included.
    for (const std::uint32_t m : {0x95BF98u, 0x95BFD8u, 0x95C018u}) {
        f.block(m, 64);
        for (std::uint32_t i = 0; i < 16; ++i) f.put32(m + 4 * i, 0xABCD0000 + i);
    }
    for (const std::uint32_t a : {0x40AC60u, 0x420B80u, 0x408880u}) f.stand_in(a, 0);
    f.run(0x4083F0, 0, {});
    // Each line is counted by its prefix: rfind with position 0 matches at the start alone, and
    // the comparison adds 1 or 0.
    std::size_t gets = 0, stage_sets = 0, textures = 0, states = 0;
    for (const std::string& l : device.log) {
        gets += l.rfind("get tss", 0) == 0;
        stage_sets += l.rfind("set tss", 0) == 0;
        textures += l.rfind("texture", 0) == 0;
        states += l.rfind("set rs", 0) == 0;
    }
    EXPECT_EQ(gets, 32u);
    EXPECT_EQ(stage_sets, 0u);
    EXPECT_EQ(textures, 4u);
    EXPECT_EQ(states, 4u);
    // These four come first and without a Get before them, so unlike the stage states they are set
    // whatever the device holds.
    EXPECT_EQ((Lines(device.log.begin(), device.log.begin() + 4)),
              (Lines{"set rs 146 0", "set rs 145 1", "set rs 147 1", "set rs 148 0"}));
    expect_log({{0x40AC60, kAnyEcx, {}}, {0x420B80, kAnyEcx, {64, 0x89A548}}, {0x408880, kAnyEcx, {}}});
    for (const std::uint32_t m : {0x95BF98u, 0x95BFD8u, 0x95C018u})
        for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(f.u32(m + 4 * i), i % 5 == 0 ? 0x3F800000u : 0u);
    // A fresh device: every listed value differs somewhere, so Sets follow.
    device.reset_state();
    device.log.clear();
    f.calls.clear();
    f.run(0x4083F0, 0, {});
    EXPECT_GT(std::count_if(device.log.begin(), device.log.end(), [](const std::string& l) { return l.rfind("set tss", 0) == 0; }), 0);
}

// The starting values all differ from the expected ones, so each change shows. The log holds no
// Gets, as these defaults are set without comparing, and the constant's values are read back
// because its line leaves them out.
TEST_F(DeviceStateTest, RenderStateDefaultsSetAlphaTestAndClearPixelConstantThree) {
    device.PcD3D9StateDevice::set_render_state(15, 0);
    device.PcD3D9StateDevice::set_render_state(25, 2);
    const float junk[4] = {1, 2, 3, 4};
    device.PcD3D9StateDevice::set_pixel_shader_constant_f(3, junk, 1);
    f.run(0x4041E0, 0, {});
    EXPECT_EQ(device.log, (Lines{"set rs 15 1", "set rs 25 7", "ps constants 3 1"}));
    EXPECT_EQ(device.render_states()[15], 1u);
    EXPECT_EQ(device.render_states()[25], 7u);
    EXPECT_EQ(device.ps_constants()[3], (std::array<float, 4>{0, 0, 0, 0}));
}

class ReducedRenderTest : public DeviceStateTest {
protected:
    void SetUp() override {
        DeviceStateTest::SetUp();
        f.block(0x7D25F0, 4);
        f.block(0x7D2614, 4);
        f.block(0x89EDB8, 4);
        // Each of these answers with the pass word as it stands at the moment of the call.
        for (const std::uint32_t a : {0x40EC70u, 0x410670u, 0x40D840u, 0x40BD80u, 0x40BE70u})
            f.stand_in(a, 0, [](TranslatedFixture& fx, const PcRaceCall&) { return fx.u32(0x7D25F0); });
        // An event display that moves the viewport: the render puts it back.
        f.stand_in(0x43FB40, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            const std::uint32_t w[6] = {5, 6, 7, 8, 0, 0x3F800000};
            // The qualified call moves the viewport without a log line, so the log still shows
            // just what the render itself does.
            device.PcD3D9Device::set_viewport(w);
            return 0u;
        });
        const std::uint32_t start[6] = {10, 20, 300, 200, 0, 0x3F800000};
        device.PcD3D9Device::set_viewport(start);
    }
};

// After one opening call come two passes of the same shape, 3 and then 5, each begun by 0x410670
// and closed by 0x40BE70. Pass 3 has one event display and pass 5 has five, and their order
// counts.
TEST_F(ReducedRenderTest, DrawsPassesThreeAndFiveForTheirSlotsAndRestoresTheViewport) {
    f.run(0x449220, 0, {});
    expect_log({{0x40EC70, kAnyEcx, {1}},
                {0x410670, kAnyEcx, {}},
                {0x40D840, kAnyEcx, {0}},
                {0x40BD80, kAnyEcx, {3}},
                {0x43FB40, kAnyEcx, {8, 391, 391}},
                {0x40BE70, kAnyEcx, {3}},
                {0x410670, kAnyEcx, {}},
                {0x40D840, kAnyEcx, {1}},
                {0x40BD80, kAnyEcx, {5}},
                {0x43FB40, kAnyEcx, {32, 387, 387}},
                {0x43FB40, kAnyEcx, {32, 390, 390}},
                {0x43FB40, kAnyEcx, {32, 32, 281}},
                {0x43FB40, kAnyEcx, {32, 400, 400}},
                {0x43FB40, kAnyEcx, {32, 396, 396}},
                {0x40BE70, kAnyEcx, {5}}});
    // The pass word as each callee saw it.
    EXPECT_EQ(f.calls[1].address, 0x410670u);
    // The word keeps the last pass after the render returns; it is not cleared.
    EXPECT_EQ(f.u32(0x7D25F0), 5u);
    EXPECT_EQ(device.log.front(), "get viewport");
    EXPECT_EQ(device.log.back(), "set viewport 10 20 300 200");
    EXPECT_EQ(f.u32(0x89EDB8), 1u);
}

// The counter starts at 41: a run with the flag set leaves it there, and two runs with the flag
// clear bring it to 43.
TEST_F(ReducedRenderTest, TheFrameCounterAdvancesOnlyWhileTheHoldFlagIsClear) {
    f.put32(0x89EDB8, 41);
    f.put32(0x7D2614, 1);
    f.run(0x449220, 0, {});
    EXPECT_EQ(f.u32(0x89EDB8), 41u);
    f.put32(0x7D2614, 0);
    f.run(0x449220, 0, {});
    f.run(0x449220, 0, {});
    EXPECT_EQ(f.u32(0x89EDB8), 43u);
}

TEST_F(DeviceStateTest, OffscreenTargetMakesThreeDistinctObjectsInOrder) {
    f.block(0x95AFC4, 12);
    const auto r = f.run(0x4227C0, 0, {});
    // The depth surface is made first and gets 0x100, the texture gets 0x101, and the surface is
    // then taken from level 0 of that texture and gets 0x102. The guest words lie in another
    // order: surface, texture, depth.
    EXPECT_EQ(device.log, (Lines{"create depth 512x512 75 0 0 0", "create texture 512x512 1 1 23 0", "surface level 101 0"}));
    EXPECT_EQ(r.eax, 0u);
    const std::uint32_t surface = f.u32(0x95AFC4), texture = f.u32(0x95AFC8), depth = f.u32(0x95AFCC);
    EXPECT_EQ(handle(depth, PcComKind::surface), 0x100u);
    EXPECT_EQ(handle(texture, PcComKind::texture), 0x101u);
    EXPECT_EQ(handle(surface, PcComKind::surface), 0x102u);
    EXPECT_TRUE(surface != texture && texture != depth && surface != depth);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(DeviceStateTest, AFailedTextureCreationAsksNoSurface) {
    f.block(0x95AFC4, 12);
    // The marker shows that the surface word is left alone on failure, whereas the texture word is
    // written with 0, the proxy of a null handle.
    f.put32(0x95AFC4, 0x5A5A5A5A);
    device.refuse_textures = true;
    const auto r = f.run(0x4227C0, 0, {});
    EXPECT_EQ(device.log, (Lines{"create depth 512x512 75 0 0 0", "create texture 512x512 1 1 23 0"}));
    EXPECT_EQ(r.eax, platform::kComInvalidCall);
    EXPECT_EQ(f.u32(0x95AFC8), 0u);
    EXPECT_EQ(f.u32(0x95AFC4), 0x5A5A5A5Au);
}

TEST_F(DeviceStateTest, LanguageWordAndIdentityAnswerTheirArgument) {
    f.block(0x7D2698, 4);
    // Zero, a small value and all bits set: the first routine stores and returns each unchanged,
    // without limiting its range, and the second just returns it.
    for (const std::uint32_t v : {0u, 3u, 0xFFFFFFFFu}) {
        EXPECT_EQ(f.run(0x4493D0, 0, {v}).eax, v);
        EXPECT_EQ(f.u32(0x7D2698), v);
        const auto r = f.run(0x449460, 0, {v});
        EXPECT_EQ(r.eax, v);
        EXPECT_EQ(r.removed, 0u);
    }
}

TEST_F(DeviceStateTest, MathsWrapperHandsItsOperandToTheRuntimeRoutineAndLeavesOneValue) {
    f.stand_in(0x582300, 0);
    const auto r = f.run(0x449340, 0, {f32(0.75f)});
    ASSERT_EQ(f.calls_to(0x582300).size(), 1u);
    // The comparison can be exact because 0.75 has an exact binary form, so widening it from float
    // loses nothing.
    EXPECT_EQ(r.st0, 0.75);  // the stand-in leaves the operand as the result
    EXPECT_EQ(r.removed, 0u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
