// The headlight beams through the device bridge: the buffer's creation and
// fill through a lock window of the bridge, the refusals that leave it
// unfilled, and the draw with its gates, its state table and the render
// states it puts back; beside it the renderer's native draw on the same
// state table.
#include <algorithm>
#include <bit>

#include "render/pc_headlights.h"
#include "render/pc_scene_renderer.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"
#include "render_core_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcComKind;
using Lines = std::vector<std::string>;

constexpr std::uint32_t kBuffer = 0x8A8C84, kState = 0x956E0C, kTextureRecord = 0x956E14;
constexpr std::uint32_t kRecord = 0x970000, kCurrent = 0x89B564, kMatrix = 0x971000, kWorld = 0x95D9E0;

class BeamsTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kBuffer, 4);
        f.block(kState, 12);
        f.block(kRecord, 0x40);
        f.block(kCurrent, 12);
        f.block(kMatrix, 64);
        f.block(kWorld, 64);
        f.put32(kTextureRecord, kRecord);
        f.put32(kCurrent, kMatrix);
        for (std::uint32_t i = 0; i < 16; ++i) putf(kMatrix + 4 * i, 1.0f + i);
        // The beam-vertex routine writes the renderer's mesh at eax.
        f.stand_in(0x4171F0, 0, [this](TranslatedFixture& fx, const platform::PcRaceCall& c) {
            fills.push_back(c.eax);
            fx.write(c.eax, platform::pc_headlight_vertices_4171f0());
            return 0u;
        });
        f.stand_in(0x411060, 0, [this](TranslatedFixture&, const platform::PcRaceCall& c) {
            device.note("world setup %x", c.eax);
            return 0u;
        });
    }
    std::vector<std::uint32_t> fills;
    static std::size_t count(const Lines& log, const std::string& prefix) {
        return static_cast<std::size_t>(
            std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(BeamsTest, CreationFillsTheBufferThroughALockWindowOfTheBridge) {
    const auto whole = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x416A40, 0, {});
    // The buffer's interface at its out-pointer; the vertices in the lock
    // window, left there by the unlock that copied them out.
    EXPECT_TRUE(whole.wrote(test_support::GuestWrites()
                                .u32(kBuffer, proxy(PcComKind::buffer, 0x100))
                                .bytes(platform::kComLockWindow, platform::pc_headlight_vertices_4171f0())));
    EXPECT_EQ(r.eax, 0u) << "the unlock's result";
    EXPECT_EQ(device.log, (Lines{"create buffer 3840 0 142 1", "lock 100 0 3840", "unlock 100"}));
    EXPECT_EQ(handle(f.u32(kBuffer), PcComKind::buffer), 0x100u);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0], platform::kComLockWindow) << "guest code writes the bridge's window, not the device's bytes";
    EXPECT_EQ(device.buffer_bytes, platform::pc_headlight_vertices_4171f0());
    EXPECT_EQ(bridge.bridge.windows_open(), 0u);
}

TEST_F(BeamsTest, AFailedCreationOrLockWritesNothingAndUnlocksNothing) {
    struct Case {
        const char* name;
        bool refuse_buffer, refuse_lock;
        Lines log;
    } cases[] = {
        {"creation refused", true, false, {"create buffer 3840 0 142 1"}},
        {"lock refused", false, true, {"create buffer 3840 0 142 1", "lock 100 0 3840"}},
    };
    for (const Case& c : cases) {
        device.log.clear();
        device.next_handle = 0x100;
        device.refuse_buffers = c.refuse_buffer, device.refuse_locks = c.refuse_lock;
        f.put32(kBuffer, 0x5EEDF00D);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x416A40, 0, {});
        // Only the creation's out-pointer: cleared by a refused creation,
        // the buffer's interface when the lock is refused.
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites().u32(
            kBuffer, c.refuse_buffer ? 0u : proxy(PcComKind::buffer, 0x100))))
            << c.name;
        EXPECT_EQ(device.log, c.log) << c.name;
        EXPECT_NE(r.eax, 0u) << c.name << ": the failure's result";
        EXPECT_TRUE(fills.empty()) << c.name;
        EXPECT_EQ(bridge.bridge.windows_open(), 0u) << c.name;
    }
}

TEST_F(BeamsTest, LockWindowsRefuseASecondLockAndAnUnlockWithoutALock) {
    f.run(0x416A40, 0, {});
    const std::uint32_t buffer = device.buffer_handle;
    std::vector<std::uint8_t> host(16, 7);
    EXPECT_EQ(bridge.bridge.open_window(buffer, host.data(), 16), platform::kComLockWindow);
    EXPECT_EQ(bridge.bridge.open_window(buffer, host.data(), 16), 0u) << "locked already";
    EXPECT_EQ(f.u8(platform::kComLockWindow + 15), 7u);
    f.put8(platform::kComLockWindow + 3, 9);
    EXPECT_TRUE(bridge.bridge.close_window(buffer));
    EXPECT_EQ(host[3], 9u);
    EXPECT_FALSE(bridge.bridge.close_window(buffer));
    EXPECT_EQ(bridge.bridge.open_window(buffer, host.data(), platform::kComLockWindowBytes + 1), 0u) << "no room";
    EXPECT_EQ(bridge.bridge.open_window(buffer, host.data(), 0), 0u);
    // Two buffers locked at once: the second window starts on the next
    // 16-byte boundary after the first's 5 bytes; once both close the
    // window is whole again.
    std::vector<std::uint8_t> other(4, 3);
    EXPECT_EQ(bridge.bridge.open_window(buffer, host.data(), 5), platform::kComLockWindow);
    EXPECT_EQ(bridge.bridge.open_window(buffer + 1, other.data(), 4), platform::kComLockWindow + 16);
    EXPECT_EQ(f.u8(platform::kComLockWindow + 16), 3u);
    EXPECT_TRUE(bridge.bridge.close_window(buffer));
    EXPECT_TRUE(bridge.bridge.close_window(buffer + 1));
    std::vector<std::uint8_t> whole(platform::kComLockWindowBytes, 1);
    EXPECT_EQ(bridge.bridge.open_window(buffer, whole.data(), platform::kComLockWindowBytes), platform::kComLockWindow);
}

TEST_F(BeamsTest, DrawMakesNoDeviceCallWithoutTheStateATextureOrTheBuffer) {
    f.put32(kBuffer, proxy(PcComKind::buffer, 0x40));
    f.put32(kRecord + 0x24, proxy(PcComKind::texture, 0x41));
    struct Case {
        std::uint32_t state, texture, buffer;
    } cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 1, 1}, {2, 0, 1}, {2, 1, 0}};
    for (const Case& c : cases) {
        f.put32(kState, c.state);
        f.put32(kRecord + 0x24, c.texture ? proxy(PcComKind::texture, 0x41) : 0);
        f.put32(kBuffer, c.buffer ? proxy(PcComKind::buffer, 0x40) : 0);
        const auto whole = test_support::GuestDiff::writable(f.memory);
        f.run(0x416AA0, 0, {});
        EXPECT_TRUE(device.log.empty()) << c.state << c.texture << c.buffer;
        EXPECT_TRUE(whole.wrote(test_support::GuestWrites()))
            << c.state << c.texture << c.buffer << ": the world matrix is not touched";
    }
}

TEST_F(BeamsTest, DrawSetsTheStateTableDrawsTwentyStripsAndPutsTheRenderStatesBack) {
    f.put32(kState, 2);
    f.put32(kBuffer, proxy(PcComKind::buffer, 0x40));
    f.put32(kRecord + 0x24, proxy(PcComKind::texture, 0x41));
    device.PcD3D9StateDevice::set_render_state(24, 1);  // the reference already 1: read, not set
    const auto whole = test_support::GuestDiff::writable(f.memory);
    f.run(0x416AA0, 0, {});
    // The current matrix copied to the world matrix, and nothing else.
    test_support::GuestWrites world;
    for (std::uint32_t i = 0; i < 16; ++i) world.f32(kWorld + 4 * i, 1.0f + i);
    EXPECT_TRUE(whole.wrote(world));
    const Lines& log = device.log;
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "world setup 971000");
    EXPECT_EQ(log[1], "transform 256");
    EXPECT_EQ((Lines(log.begin() + 2, log.begin() + 6)), (Lines{"texture 0 41", "texture 1 0", "texture 2 0", "texture 3 0"}));
    EXPECT_EQ(device.PcD3D9StateDevice::world()[5], 6.0f);
    Lines draws;
    for (const std::string& l : log)
        if (l.rfind("draw ", 0) == 0) draws.push_back(l);
    Lines expected;
    for (std::uint32_t s = 0; s < 160; s += 8) expected.push_back("draw 5 " + std::to_string(s) + " 6");
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(count(log, "set rs 24 "), 0u);
    EXPECT_EQ(count(log, "stream 0 40 0 24"), 1u);
    EXPECT_EQ(log.back(), "texture 0 0");
    // Render states back; sampler 0 and stage 0 keep the beam's values.
    const auto& rs = device.render_states();
    EXPECT_EQ(rs[7], 1u);
    EXPECT_EQ(rs[14], 1u);
    EXPECT_EQ(rs[19], 2u);
    EXPECT_EQ(rs[20], 1u);
    EXPECT_EQ(rs[22], 3u);
    EXPECT_EQ(rs[25], 8u);
    EXPECT_EQ(rs[27], 0u);
    EXPECT_EQ(device.sampler_states()[0][1], 2u);
    EXPECT_EQ(device.stage_states()[0][5], 2u);
    EXPECT_EQ(device.fvf(), 0x142u);

    // A second draw finds the table's values set already: its setters are
    // only the put-back's, which find the earlier values in place.
    device.log.clear();
    for (const auto& [state, value] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {7, 0}, {14, 0}, {25, 7}, {27, 1}, {20, 2}, {19, 5}, {22, 1}})
        device.PcD3D9StateDevice::set_render_state(state, value);
    f.run(0x416AA0, 0, {});
    EXPECT_EQ(count(device.log, "set rs "), 0u);
    EXPECT_EQ(count(device.log, "set ss "), 0u);
    EXPECT_EQ(count(device.log, "set tss "), 0u);
}

TEST_F(BeamsTest, DrawChangesTheStatesTheRenderersNativeDrawChanges) {
    // The same state table on two devices from the same start: the
    // translation's device against the native draw's.
    std::string error;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    RecordingDevice native;
    platform::PcSceneRenderer renderer(native);
    // The translation's device starts where the renderer left the native one.
    for (std::uint32_t i = 0; i < native.render_states().size(); ++i)
        device.PcD3D9StateDevice::set_render_state(i, native.render_states()[i]);
    for (std::uint32_t u = 0; u < native.sampler_states().size(); ++u)
        for (std::uint32_t t = 0; t < native.sampler_states()[u].size(); ++t)
            device.PcD3D9StateDevice::set_sampler_state(u, t, native.sampler_states()[u][t]);
    for (std::uint32_t u = 0; u < native.stage_states().size(); ++u)
        for (std::uint32_t t = 0; t < native.stage_states()[u].size(); ++t)
            device.PcD3D9StateDevice::set_texture_stage_state(u, t, native.stage_states()[u][t]);
    f.put32(kState, 2);
    f.put32(kBuffer, proxy(PcComKind::buffer, 0x40));
    f.put32(kRecord + 0x24, proxy(PcComKind::texture, 0x41));
    f.run(0x416AA0, 0, {});

    std::vector<std::uint8_t> car(716, 0);
    driving::Bytes c(car.data(), car.size());
    c.put32(4, 0x900);
    for (std::uint32_t i = 0; i < 16; ++i) c.putf(176 + 4 * i, 1.0f + i);
    ASSERT_EQ(platform::pc_headlight_display_4695c0(c, *renderer.flush_context, native, renderer.matrix_stack,
                                                     platform::pc_headlight_vertices_4171f0(), 0x41),
              1u);
    EXPECT_EQ(device.render_states(), native.render_states());
    EXPECT_EQ(device.sampler_states(), native.sampler_states());
    EXPECT_EQ(device.stage_states(), native.stage_states());
    EXPECT_EQ(device.world(), native.world());
    EXPECT_EQ(device.fvf(), native.fvf());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
