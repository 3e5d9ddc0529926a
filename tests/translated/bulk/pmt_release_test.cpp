// A PMT set's release over a synthetic record: buffers and textures given
// back once through their proxies (the car reflection texture kept), file
// memory freed by its kind, the record cleared; the shared load buffers'
// give-back beside their taking routine; a shadow volume's block release.
#include "render_core_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcComKind;

constexpr std::uint32_t kSet = 0x0C000000, kHeader = 0x0C000100, kObjectSection = 0x0C000200;
constexpr std::uint32_t kObjects = 0x0C000300, kTextureSection = 0x0C000800, kTextures = 0x0C000900;
constexpr std::uint32_t kDescription = 0x0C001000, kMeshRecords = 0x0C001100;
constexpr std::uint32_t kIndexSlots = 0x0C001400, kVertexSlots = 0x0C001500;
constexpr std::uint32_t kReflection = 0x8A89F4, kFlags = 0x8303D0, kBuffers = 0x8303D4;

class PmtReleaseTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kSet, 0x2000);
        f.block(kReflection, 4);
        f.block(kFlags, 16);
        f.block(0x8A54D0, 12000);
        f.block(0x89F6F8, 12);
        f.stand_in(0x440CD0, 0);
        f.stand_in(0x580BC2, 0);
        // One object of two meshes: mesh 0 uses two vertex slots, mesh 1
        // none; both have an index buffer.
        f.put32(kSet + 0x0C, 1);
        f.put32(kSet + 0x20, kObjectSection);
        f.put32(kObjectSection, kObjects);
        f.put32(kObjects + 0x04, kIndexSlots);
        f.put32(kObjects + 0x08, kVertexSlots);
        f.put32(kObjects + 0x18, kDescription);
        f.put32(kObjects + 0x30, kMeshRecords);
        f.put32(kDescription + 0x24, 2);
        f.put32(kMeshRecords, 2);
        f.put32(kMeshRecords + 44, 0);
        f.put32(kVertexSlots, proxy(PcComKind::buffer, 0x50));
        f.put32(kVertexSlots + 4, 0);  // half loaded: skipped
        f.put32(kIndexSlots, proxy(PcComKind::buffer, 0x51));
        f.put32(kIndexSlots + 4, proxy(PcComKind::buffer, 0x52));
        // Three textures, the middle one the car reflection texture.
        f.put32(kSet, kHeader);
        f.put32(kHeader + 8, 3);
        f.put32(kSet + 0x24, kTextureSection);
        f.put32(kTextureSection, kTextures);
        f.put32(kTextures, proxy(PcComKind::texture, 0x60));
        f.put32(kReflection, proxy(PcComKind::texture, 0x61));
        f.put32(kTextures + 4, f.u32(kReflection));
        f.put32(kTextures + 8, proxy(PcComKind::texture, 0x62));
    }
};

TEST_F(PmtReleaseTest, UnloadReleasesEachBufferAndTextureOnceAndKeepsTheReflection) {
    f.put32(kSet + 0x28, 0x0C00AAAA);  // a work handle
    f.registers.ebx = 0xB0B0B0B0, f.registers.esi = 0x51515151, f.registers.edi = 0xD1D1D1D1;
    EXPECT_EQ(f.run(0x42EB30, 0, {kSet}).eax, 0u);
    EXPECT_EQ(device.log, (Lines{"release 50", "release 51", "release 52", "release 60", "release 62"}));
    EXPECT_EQ(f.u32(kVertexSlots), 0u);
    EXPECT_EQ(f.u32(kIndexSlots + 4), 0u);
    EXPECT_EQ(f.u32(kTextures + 4), f.u32(kReflection));
    EXPECT_EQ(f.u32(kTextures + 8), 0u);
    expect_log({{0x440CD0, kAnyEcx, {kSet + 0x28}}});
    EXPECT_EQ(f.u32(kSet + 0x14), 7u);
    for (const std::uint32_t o : {0x00u, 0x04u, 0x08u, 0x0Cu, 0x10u, 0x18u, 0x1Cu, 0x20u, 0x24u, 0x28u, 0x2Cu, 0x3Cu, 0x40u})
        EXPECT_EQ(f.u32(kSet + o), 0u) << o;
    // Again: nothing left to release, the same values written.
    device.log.clear();
    f.calls.clear();
    f.run(0x42EB30, 0, {kSet});
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u32(kSet + 0x14), 7u);
}

// The whole difference of an unload: the released slots and the record's
// words, nothing else. The words past the object's two meshes and the
// header's three textures belong to no one here and stay as they are.
TEST_F(PmtReleaseTest, UnloadWritesOnlyTheReleasedSlotsAndTheRecord) {
    f.put32(kSet + 0x28, 0x0C00AAAA);
    f.put32(kSet + 0x04, 0x0C00BBB4);
    f.put32(kSet + 0x3C, 0x3C3C0001);
    f.put8(kSet + 0x44, 0x44);
    f.put8(kSet + 0x45, 0x45);
    f.put32(kTextures + 12, proxy(PcComKind::texture, 0x63));
    f.put32(kIndexSlots + 8, proxy(PcComKind::buffer, 0x53));
    f.put32(kVertexSlots + 8, proxy(PcComKind::buffer, 0x54));
    const test_support::GuestDiff diff(f.memory, {{{kSet, 0x2000}, {kReflection, 4}, {kFlags, 16}}});
    f.run(0x42EB30, 0, {kSet});
    EXPECT_EQ(device.log, (Lines{"release 50", "release 51", "release 52", "release 60", "release 62"}));
    test_support::GuestWrites w;
    w.u32(kVertexSlots, 0).u32(kIndexSlots, 0).u32(kIndexSlots + 4, 0).u32(kTextures, 0).u32(kTextures + 8, 0);
    w.u32(kSet + 0x00, 0).u32(kSet + 0x04, 0).u32(kSet + 0x0C, 0).u32(kSet + 0x14, 7).u32(kSet + 0x20, 0);
    w.u32(kSet + 0x24, 0).u32(kSet + 0x28, 0).u32(kSet + 0x3C, 0).u8(kSet + 0x44, 0).u8(kSet + 0x45, 0);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(PmtReleaseTest, WithoutAHeaderTheTexturesAreNotVisited) {
    f.put32(kSet, 0);
    f.run(0x42EB30, 0, {kSet});
    EXPECT_EQ(device.log, (Lines{"release 50", "release 51", "release 52"}));
    EXPECT_EQ(f.u32(kTextures), proxy(PcComKind::texture, 0x60));
    EXPECT_EQ(f.u32(kSet + 0x24), 0u) << "cleared by the final step";
}

TEST_F(PmtReleaseTest, FileMemoryIsFreedByItsKind) {
    f.put32(kBuffers, 0x0E000000);
    f.put32(kBuffers + 4, 0x0E100000);
    f.put32(kBuffers + 8, 0x0E200000);
    struct Case {
        std::uint32_t kind, data;
        std::size_t table_frees;
        std::uint8_t flags[3];
    } cases[] = {{10, 0x0E100000, 0, {1, 1, 1}}, {11, 0x0E100000, 0, {1, 0, 1}}, {3, 0x0D000000, 1, {1, 1, 1}}};
    for (const Case& c : cases) {
        f.write(kFlags, {1, 1, 1});
        f.put32(kSet + 0x08, c.data);
        f.put32(kSet + 0x30, c.kind);
        f.put32(0x8A54D0, 0x0D000000);
        f.put32(0x8A54D4, 0x0D000000);
        f.calls.clear();
        f.run(0x42EB30, 0, {kSet});
        EXPECT_EQ(f.calls_to(0x580BC2).size(), c.table_frees) << c.kind;
        for (int j = 0; j < 3; ++j) EXPECT_EQ(f.u8(kFlags + j), c.flags[j]) << c.kind;
        EXPECT_EQ(f.u32(kSet + 0x08), 0u);
    }
}

TEST_F(PmtReleaseTest, BufferGiveBackFreesEveryMatchAndAnswersThree) {
    f.put32(kBuffers, 0x0E000000);
    f.put32(kBuffers + 4, 0x0E100000);
    f.put32(kBuffers + 8, 0x0E000000);
    f.write(kFlags, {1, 1, 1});
    auto r = f.run(0x48BED0, 0, {0x0E000000});
    EXPECT_EQ(r.eax, 3u);
    EXPECT_EQ(r.ecx, 0x0E000000u);
    EXPECT_EQ(r.edx, 0u);
    EXPECT_EQ(f.read(kFlags, 3), (std::vector<std::uint8_t>{0, 1, 0}));
    f.write(kFlags, {1, 1, 1});
    f.run(0x48BED0, 0, {0x0F000000});  // a foreign address
    EXPECT_EQ(f.read(kFlags, 3), (std::vector<std::uint8_t>{1, 1, 1}));
}

TEST_F(PmtReleaseTest, ATextureWordThatIsNoProxyIsRefusedAtItsRelease) {
    f.put32(kTextures + 8, 0x62);  // a raw device handle, as native code keeps them
    EXPECT_THROW(f.run(0x42EB30, 0, {kSet}), std::exception);
}

TEST_F(PmtReleaseTest, ShadowVolumeReleaseHandsItsWorkHandleOver) {
    f.stand_in(0x440CD0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
        if (fx.u8(c.args[0] + 12) & 1) fx.write(c.args[0], std::vector<std::uint8_t>(13, 0));
        return 0u;
    });
    f.write(kSet + 0x98, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 0xAA});
    f.put8(kSet + 0x97, 0x77);
    for (int pass = 0; pass < 2; ++pass) {
        const auto r = f.run(0x4211D0, 0, {kSet});
        EXPECT_EQ(r.eax, 0u);
        EXPECT_EQ(f.calls_to(0x440CD0).back().args[0], kSet + 0x98);
        EXPECT_EQ(f.calls_to(0x440CD0).back().eax, kSet + 0x98);
        EXPECT_EQ(f.read(kSet + 0x98, 14), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA}));
        EXPECT_EQ(f.u8(kSet + 0x97), 0x77);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
