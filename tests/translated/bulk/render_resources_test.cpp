// The render core's resources: the pixel shader set and its release, the
// scene lights, the material kinds' shaders, the tracked blocks and the
// whole-file load, the model bank's occlusion draw and release, and the
// render matrix table's start-up, shutdown and accessors.
#include <cstring>
#include <map>

#include "bridge/d3dx_math.h"
#include "render_core_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using platform::PcComKind;

class ShaderSetTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(0x89B5B4, 48);
        f.block(0x95AEEC, 4);
        // Token streams: a version word and the end token, each stream told
        // apart by its version's low byte.
        const std::uint32_t streams[5] = {0x623CF0, 0x623D40, 0x623DA8, 0x623BB0, 0x623C88};
        std::vector<std::uint8_t> image(0x623E00 - 0x623B00, 0);
        auto put = [&](std::uint32_t at, std::uint32_t v) { std::memcpy(&image[at - 0x623B00], &v, 4); };
        // Five streams at scattered addresses get versions ending in 00 to 04, and six spaced 16
        // bytes apart get 10 to 15. Those six are the ones reached through the pointer table at
        // 0x73DBE4, so the log tells a table entry from a separate stream.
        for (std::uint32_t i = 0; i < 5; ++i) put(streams[i], 0xFFFF0100 + i), put(streams[i] + 4, 0xFFFF);
        for (std::uint32_t i = 0; i < 6; ++i) put(0x623B00 + 16 * i, 0xFFFF0110 + i), put(0x623B04 + 16 * i, 0xFFFF);
        f.image(0x623B00, image);
        std::vector<std::uint32_t> table;
        for (std::uint32_t i = 0; i < 6; ++i) table.push_back(0x623B00 + 16 * i);
        f.image32(0x73DBE4, table);
    }
};

TEST_F(ShaderSetTest, CreatesTheElevenShadersIntoTheirWordsInOrder) {
    const auto r = f.run(0x40AF40, 0, {});
    Lines expected;
    for (const std::uint32_t v : {0x100u, 0x101u, 0x102u, 0x103u, 0x104u, 0x110u, 0x111u, 0x112u, 0x113u, 0x114u, 0x115u}) {
        char line[40];
        std::snprintf(line, sizeof line, "create pixel shader %x", 0xFFFF0000u + v);
        expected.emplace_back(line);
    }
    EXPECT_EQ(device.log, expected);
    // The set has twelve words and the first stays 0, so the shaders are numbered from 1: word 1
    // holds the first one created, 0x100, and word 11 the last, 0x10A.
    EXPECT_EQ(f.u32(0x89B5B4), 0u);
    for (std::uint32_t i = 1; i < 12; ++i) EXPECT_EQ(handle(f.u32(0x89B5B4 + 4 * i), PcComKind::pixel_shader), 0xFFu + i);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(f.calls.empty());
}

// A node holds its object at +4 and the next node at +8. The routine unbinds the pixel shader,
// drains the list, then releases the set's non-zero words, here the first, fourth and last of the
// twelve. The second run finds those words 0 and only unbinds.
TEST_F(ShaderSetTest, ReleaseEmptiesTheListFirstThenTheSetAndASecondRunReleasesNothing) {
    // Two nodes, each holding a texture, and three words of the set.
    f.block(0x0C000000, 0x100);
    f.put32(0x0C000004, proxy(PcComKind::texture, 0x31));
    f.put32(0x0C000008, 0x0C000010);
    f.put32(0x0C000014, proxy(PcComKind::texture, 0x32));
    f.put32(0x95AEEC, 0x0C000000);
    f.put32(0x89B5B4, proxy(PcComKind::pixel_shader, 0x40));
    f.put32(0x89B5C0, proxy(PcComKind::pixel_shader, 0x43));
    f.put32(0x89B5E0, proxy(PcComKind::pixel_shader, 0x4B));
    std::vector<std::uint32_t> head_at_free;
    f.stand_in(0x5801A7, 0, [&](TranslatedFixture& fx, const PcRaceCall&) {
        // Reading the head inside the free shows that a node is unlinked first: at the first free
        // the head already names the second node, and at the second it is 0. In the other order
        // the head would for a moment name freed memory.
        head_at_free.push_back(fx.u32(0x95AEEC));
        return 0u;
    });
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x40BD10, 0, {});
    EXPECT_EQ(device.log, (Lines{"pixel shader 0", "release 31", "release 32", "release 40", "release 43", "release 4b"}));
    expect_log({{0x5801A7, kAnyEcx, {0x0C000000}}, {0x5801A7, kAnyEcx, {0x0C000010}}});
    EXPECT_EQ(head_at_free, (std::vector<std::uint32_t>{0x0C000010, 0}));
    // The list's head and the three words that held shaders; the nodes
    // themselves are the free's.
    EXPECT_TRUE(diff.wrote(
        test_support::GuestWrites().u32(0x95AEEC, 0).u32(0x89B5B4, 0).u32(0x89B5C0, 0).u32(0x89B5E0, 0)));
    device.log.clear();
    f.calls.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x40BD10, 0, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    EXPECT_EQ(device.log, (Lines{"pixel shader 0"}));
    EXPECT_TRUE(f.calls.empty());
}

// A release list whose last node points back to the first is refused
// before the shader is unbound, a node unlinked or an object released.
TEST_F(ShaderSetTest, AReleaseListThatMeetsItselfIsRefusedBeforeAnyRelease) {
    f.block(0x0C000000, 0x100);
    f.put32(0x0C000004, proxy(PcComKind::texture, 0x31));
    f.put32(0x0C000008, 0x0C000010);
    f.put32(0x0C000014, proxy(PcComKind::texture, 0x32));
    // The second node leads back to the first, so a loop that released as it walked would come
    // round to an object it had already released. The chain therefore has to be followed to its
    // end before the first side effect, the shader unbind included.
    f.put32(0x0C000018, 0x0C000000);
    f.put32(0x95AEEC, 0x0C000000);
    f.put32(0x89B5B4, proxy(PcComKind::pixel_shader, 0x40));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    try {
        f.run(0x40BD10, 0, {});
        ADD_FAILURE() << "a release list that meets itself was emptied";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("chain holds more nodes than its count"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(device.log.empty());
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the head, the nodes and the set's words kept";
}

class LightSetTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(0x899B98, 0x89A138 + 3 * 320 - 0x899B98);
        f.block(0x95DC5C, 32);
        f.stand_in(0x410740, 0, [](TranslatedFixture& fx, const PcRaceCall&) {
            for (std::uint32_t i = 0; i < 32; i += 4) fx.put32(0x95DC5C + i, 0);
            return 0u;
        });
        for (const std::uint32_t a : {0x410810u, 0x4109C0u, 0x410B90u}) f.stand_in(a, 0);
    }
    void light(std::uint32_t record, std::uint32_t enabled, std::uint32_t type) {
        f.put32(record, enabled);
        f.put32(record + 4, type);
    }
};

// Two numberings run side by side. The device number is the light's position among the five
// records, whether on or off, while the number handed to a type's routine counts that type alone:
// the fourth record is device light 3 but directional light 1.
TEST_F(LightSetTest, EachEnabledLightGoesToTheDeviceAndToItsTypesRoutineNumbered) {
    const std::uint32_t e = 1;
    // The five records of set 1 in the order they are visited: the pair from the table at 0x89A138
    // comes before the pair from the lower one at 0x899D78.
    const std::uint32_t r[5] = {0x899B98 + 160 * e, 0x89A138 + 320 * e, 0x89A138 + 320 * e + 160, 0x899D78 + 320 * e,
                                0x899D78 + 320 * e + 160};
    light(r[0], 1, 3);  // directional 0
    light(r[1], 2, 1);  // point 0, enable word 2 passed on
    light(r[2], 0, 3);  // off: no Set, no routine, no count
    light(r[3], 1, 3);  // directional 1
    light(r[4], 1, 7);  // no type: enabled only
    for (std::uint32_t i = 0; i < 32; i += 4) f.put32(0x95DC5C + i, 9);  // cleared by the reset first
    f.registers.ebx = 0xB0B0B0B0;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x40DB80, 0, {}, e);
    EXPECT_EQ(device.log, (Lines{"light enable 0 1", "light 0 type 3", "light enable 1 2", "light 1 type 1",
                                 "light enable 2 0", "light enable 3 1", "light 3 type 3", "light enable 4 1",
                                 "light 4 type 7"}));
    ASSERT_EQ(f.calls.size(), 4u);
    struct Want {
        std::uint32_t address, ebx, number;
    } want[] = {{0x410740, 0, 0}, {0x410810, r[0], 0}, {0x410B90, r[1], 0}, {0x410810, r[3], 1}};
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(f.calls[i].address, want[i].address);
        EXPECT_EQ(f.calls[i].ebx, want[i].ebx);
        EXPECT_EQ(f.calls[i].args[0], want[i].number);
    }
    // The reset's stand-in clears the eight words; the directional and the
    // point lights' counts follow.
    test_support::GuestWrites w;
    for (std::uint32_t i = 0; i < 32; i += 4) w.u32(0x95DC5C + i, 0);
    // The later entry for 0x95DC5C replaces the 0 from the loop. Without the reset, two
    // directional lights on top of the old 9 would have left 11.
    w.u32(0x95DC5C, 2).u32(0x95DC64, 1);
    EXPECT_TRUE(diff.wrote(w));
}

class MaterialKindTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(0x0C000000, 64);
        // These bytes span both declarations the fixed kinds name, 0x625BE0 for kind 3 and
        // 0x625C10 for kind 2. The two words at 0x7420A4 are the shader addresses, kind 2's first.
        f.image(0x625BE0, std::vector<std::uint8_t>(0x60, 0xEE));
        f.image32(0x7420A4, {0x6300A4, 0x6300A8});
        for (std::uint32_t i = 0; i < 64; i += 4) f.put32(0x0C000000 + i, 0xCCCC0000 + i);
    }
};

// The record comes in esi. The cache gets the kind in ecx and the address of record +4 as its last
// argument, so it fills that word itself while its return value goes to +0: for kind 2 these are
// 0x44440002 and 0xE0E2.
TEST_F(MaterialKindTest, FixedKindsFillTheRecordThroughTheShaderCache) {
    struct Case {
        std::uint32_t x86, kind, declaration, shader;
    } cases[] = {{0x410100, 2, 0x625C10, 0x6300A4}, {0x410140, 3, 0x625BE0, 0x6300A8}};
    for (const Case& c : cases) {
        f.calls.clear();
        for (std::uint32_t i = 0; i < 64; i += 4) f.put32(0x0C000000 + i, 0xCCCC0000 + i);
        f.stand_in(0x40F4E0, 16, [](TranslatedFixture& fx, const PcRaceCall& call) {
            fx.put32(call.args[3], 0x44440000 + call.ecx);
            return 0xE0E0 + call.ecx;
        });
        f.registers.esi = 0x0C000000;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.x86, 0, {});
        ASSERT_EQ(f.calls.size(), 1u);
        const PcRaceCall& call = f.calls[0];
        EXPECT_EQ(call.ecx, c.kind);
        EXPECT_EQ(call.ebx, 0x95C058u);
        EXPECT_EQ((std::vector<std::uint32_t>(call.args, call.args + 4)),
                  (std::vector<std::uint32_t>{c.declaration, c.shader, 0xFFFFFFFF, 0x0C000004}));
        EXPECT_EQ(r.eax, 0xE0E0 + c.kind);
        // +4 is the cache's stand-in's; +0x10, a field the kinds do not
        // set, stays.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(0x0C000000, 0xE0E0 + c.kind)
                                   .u32(0x0C000004, 0x44440000 + c.kind)
                                   .u32(0x0C000008, c.kind)
                                   .u32(0x0C00000C, 0xFFFFFFFF)
                                   .u32(0x0C000014, 1)));
    }
}

TEST_F(MaterialKindTest, KindOneBuildsTheDeclarationFromTheFormatAndLinksTheShader) {
    f.put32(0x0C000020, 0x152);
    std::uint32_t buffer = 0;
    f.stand_in(0x4393EE, 8, [&](TranslatedFixture&, const PcRaceCall& call) {
        buffer = call.args[1];
        return 0u;
    });
    f.stand_in(0x40FE30, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x7777u; });
    const auto r = f.run(0x410180, 0, {0xD1, 0xD2}, 0x0C000000);
    ASSERT_EQ(f.calls.size(), 2u);
    EXPECT_EQ(f.calls[0].args[0], 0x152u);
    const PcRaceCall& link = f.calls[1];
    EXPECT_EQ((std::vector<std::uint32_t>(link.args, link.args + 2)), (std::vector<std::uint32_t>{0x0C000000, 0xD1}));
    EXPECT_EQ(link.esi, 0xD2u);
    EXPECT_EQ(link.edi, buffer);
    EXPECT_EQ(r.eax, 0x7777u);
    EXPECT_EQ(r.removed, 0u);
}

// The table has room for 1000 entries of 12 bytes. The three words at 0x89F6F8 are the number of
// live blocks, their total bytes and the highest total reached; a refusal is made by setting
// malloc_fails.
class TrackedBlockTest : public RenderCoreTest {
protected:
    static constexpr std::uint32_t kTable = 0x8A54D0, kStats = 0x89F6F8, kOut = 0x0C000000;
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kTable, 12000);
        f.block(kStats, 12);
        f.block(kOut, 16);
        f.block(0x0D000000, 0x10000);
        f.heap_next = 0x0D000000;
        f.heap_end = 0x0D010000;
        f.stand_in(0x4021B0, 0);
        f.stand_in(0x580253, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            // A request for 0 bytes still takes 4 from the heap, so the block gets an address that
            // the next one does not share.
            return malloc_fails ? 0u : fx.bump(c.args[0] == 0 ? 4 : c.args[0]);
        });
        f.stand_in(0x580BC2, 0);
    }
    bool malloc_fails = false;
    std::uint32_t live() const { return f.u32(kStats); }
    std::uint32_t bytes() const { return f.u32(kStats + 4); }
    std::uint32_t peak() const { return f.u32(kStats + 8); }
};

TEST_F(TrackedBlockTest, BlocksAreRecordedFreedByAddressAndThePeakNeverFalls) {
    // An entry is {address handed out, address allocated, size}; the
    // allocator's stand-in hands out 0x0D000000, then 16-byte steps.
    const auto entry = [](std::uint32_t i) { return kTable + 12 * i; };
    // The size word of entry 0 filled, so that a size of 0 shows.
    f.put32(entry(0) + 8, 0x5A5A5A5A);
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x411940, 0, {0, kOut}).eax, 1u) << "size 0 is a block too";
    const std::uint32_t empty = f.u32(kOut);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(entry(0), empty)
                               .u32(entry(0) + 4, empty)
                               .u32(entry(0) + 8, 0)
                               .u32(kOut, empty)
                               .u32(kStats, 1)));
    diff = test_support::GuestDiff::writable(f.memory);
    // The 0-byte block raised the live count but not the byte total, so 100 becomes both the
    // current total and the peak.
    EXPECT_EQ(f.run(0x411940, 0, {100, kOut + 4}).eax, 1u);
    const std::uint32_t p = f.u32(kOut + 4);
    EXPECT_NE(p, empty);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(entry(1), p)
                               .u32(entry(1) + 4, p)
                               .u32(entry(1) + 8, 100)
                               .u32(kOut + 4, p)
                               .u32(kStats, 2)
                               .u32(kStats + 4, 100)
                               .u32(kStats + 8, 100)));
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x411A50, 0, {p}).eax, 1u);
    EXPECT_EQ(f.calls_to(0x580BC2).back().args[0], p);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(entry(1), 0)
                               .u32(entry(1) + 4, 0)
                               .u32(entry(1) + 8, 0)
                               .u32(kStats, 1)
                               .u32(kStats + 4, 0)))
        << "the peak stays";
    diff = test_support::GuestDiff::writable(f.memory);
    // The first free cleared the entry, so the address is no longer found: the result is 0 and the
    // counts do not fall a second time.
    EXPECT_EQ(f.run(0x411A50, 0, {p}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a second free";
    // The freed entry is the next one taken.
    diff = test_support::GuestDiff::writable(f.memory);
    // Entry 0 is still held by the 0-byte block, so the search stops at entry 1. The total becomes
    // 40, below the peak of 100, which therefore stays.
    EXPECT_EQ(f.run(0x411940, 0, {40, kOut + 8}).eax, 1u);
    const std::uint32_t q = f.u32(kOut + 8);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(entry(1), q)
                               .u32(entry(1) + 4, q)
                               .u32(entry(1) + 8, 40)
                               .u32(kOut + 8, q)
                               .u32(kStats, 2)
                               .u32(kStats + 4, 40)))
        << "the peak stays";
}

// The three refusals have different messages and stop at different points: with no word changed,
// after the entry's size has been written, and with the result word alone cleared. Setting that
// word to 0x99 beforehand makes its clearing visible.
TEST_F(TrackedBlockTest, RefusalsPrintTheirMessageAndLeaveTheEntryFree) {
    auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x411940, 0, {8, 0}).eax, 0u);
    EXPECT_EQ(f.calls_to(0x4021B0).back().args[0], 0x625CA0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "no result address";
    malloc_fails = true;
    f.put32(kOut, 0x99);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x411940, 0, {8, kOut}).eax, 0u);
    EXPECT_EQ(f.calls_to(0x4021B0).back().args[0], 0x625C40u);
    // The allocator's 0 and the size go into the entry before the test,
    // which leaves it free; the result word 0; no count.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kTable + 8, 8).u32(kOut, 0)));
    // A full table.
    malloc_fails = false;
    // Filling the word at +4, the allocated address, is enough to make an entry count as taken.
    // That is also why entry 0 was still free above although the refused allocation had left its
    // size there.
    for (std::uint32_t i = 0; i < 1000; ++i) f.put32(kTable + 12 * i + 4, 1);
    f.put32(kOut, 0x99);
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x411940, 0, {8, kOut}).eax, 0u);
    EXPECT_EQ(f.calls_to(0x4021B0).back().args[0], 0x625C74u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kOut, 0)));
}

TEST_F(TrackedBlockTest, WholeFileLoadEndsTheBlockWithItsOwnAddress) {
    f.block(0x0C100000, 16);
    std::map<std::uint32_t, std::uint32_t> answers = {{0x580762, 0xF11E}, {0x580A0C, 20}};
    for (const std::uint32_t a : {0x580762u, 0x580ADCu, 0x580A0Cu, 0x58067Du, 0x58085Eu, 0x580B71u, 0x440D10u, 0x440D50u,
                                  0x440D30u, 0x440D70u, 0x49A650u})
        f.stand_in(a, 0, [&answers, a](TranslatedFixture&, const PcRaceCall&) { return answers[a]; });
    const auto r = f.run(0x40EE20, 0, {}, 0x0C100000);
    const std::uint32_t p = r.eax;
    ASSERT_NE(p, 0u);
    // The file's 20 bytes are followed by an 8-byte trailer, the block's own address and a 0,
    // which is why 28 bytes are asked for.
    EXPECT_EQ(f.u32(p + 20), p);
    EXPECT_EQ(f.u32(p + 24), 0u);
    EXPECT_EQ(f.calls_to(0x580253)[0].args[0], 28u);
    expect_log({{0x580762, kAnyEcx, {0x0C100000, 0x62563C}},
                {0x580ADC, kAnyEcx, {0xF11E, 0, 2}},
                {0x580A0C, kAnyEcx, {0xF11E}},
                {0x58067D, kAnyEcx, {0xF11E}},
                {0x440D10, kAnyEcx, {0}},
                {0x440D50, kAnyEcx, {0}},
                {0x580253, kAnyEcx, {28}},
                {0x440D30, kAnyEcx, {}},
                {0x440D70, kAnyEcx, {}},
                {0x49A650, kAnyEcx, {p + 20}},
                {0x49A650, kAnyEcx, {p + 20}},
                {0x58085E, kAnyEcx, {p, 20, 1, 0xF11E}},
                {0x580B71, kAnyEcx, {0xF11E}}});
    // A missing file: nothing allocated.
    f.calls.clear();
    answers[0x580762] = 0;
    EXPECT_EQ(f.run(0x40EE20, 0, {}, 0x0C100000).eax, 0u);
    EXPECT_EQ(f.calls.size(), 1u);
    // A failed allocation writes nothing and closes the file.
    answers[0x580762] = 0xF11E;
    malloc_fails = true;
    f.calls.clear();
    EXPECT_EQ(f.run(0x40EE20, 0, {}, 0x0C100000).eax, 0u);
    // Without a block there is nothing to read into, but the file is already open by then and
    // still has to be closed, once.
    EXPECT_TRUE(f.calls_to(0x58085E).empty());
    EXPECT_EQ(f.calls_to(0x580B71).size(), 1u);
}

TEST_F(TrackedBlockTest, AllocationStateJumpIsThePopItself) {
    f.stand_in(0x440D70, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x5Au; });
    const auto r = f.run(0x40F4D0, 0, {0x1234});
    EXPECT_EQ(r.eax, 0x5Au);
    ASSERT_EQ(f.calls.size(), 1u);
    // The routine jumps on instead of calling. A call would push a second return address, and the
    // first word seen here would then be the outer return address, not 0x1234.
    EXPECT_EQ(f.calls[0].args[0], 0x1234u) << "the stack as it came";
}

class BankTest : public RenderCoreTest {
protected:
    static constexpr std::uint32_t kRecord = 0x0C000000, kObjects = 0x0C001000, kCell = 0x0C000800;
    void SetUp() override {
        RenderCoreTest::SetUp();
        f.block(kRecord, 0x2000);
        f.block(0x89F680, 4);
        f.put32(0x89F680, proxy(PcComKind::query, 0x77));
        f.block(0x8A54D0, 12000);
        f.block(0x89F6F8, 12);
        f.stand_in(0x448810, 0, [](TranslatedFixture&, const PcRaceCall&) { return kRecord; });
        f.stand_in(0x4116F0, 0);
        f.stand_in(0x440CD0, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.put32(c.args[0], 0);
            return 0u;
        });
        f.stand_in(0x580BC2, 0);
        f.put32(kRecord + 12, 3);
        f.put32(kRecord + 32, kCell);
        f.put32(kCell, kObjects);
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(kObjects + 60 * i + 28, 0x0E000000 + i);
    }
};

// The id holds bank 5 in its high half and object 2 in its low half, which lies 60 x 2 = 120 bytes
// into the array. The earlier query is polled first; while it is not ready the routine returns 1
// and neither restarts it nor looks up the bank. Direct3D's issue flags are 2 for begin and 1 for
// end, so the draw falls between the two.
TEST_F(BankTest, OcclusionDrawMeasuresOneObjectOrNothing) {
    device.query_ready = false;
    EXPECT_EQ(f.run(0x4114E0, 0x1234, {}, 0x00050002).eax, 1u);
    EXPECT_EQ(device.log, (Lines{"get data 77"}));
    EXPECT_TRUE(f.calls.empty());

    device.query_ready = true;
    device.log.clear();
    EXPECT_EQ(f.run(0x4114E0, 0, {}, 0x00050002).eax, 0u);
    EXPECT_EQ(device.log, (Lines{"get data 77", "issue 77 2", "pixel shader 0", "issue 77 1"}));
    expect_log({{0x448810, kAnyEcx, {5}}, {0x4116F0, kAnyEcx, {kRecord, kObjects + 120, 0x0E000002}}});

    // An index at the object count: a measurement with nothing drawn.
    device.log.clear();
    f.calls.clear();
    // Index 3 equals the object count. The query is still begun and ended, but neither the shader
    // unbind nor the draw takes place.
    f.run(0x4114E0, 0, {}, 0x00050003);
    EXPECT_EQ(device.log, (Lines{"get data 77", "issue 77 2", "issue 77 1"}));
    EXPECT_TRUE(f.calls_to(0x4116F0).empty());
}

TEST_F(BankTest, ReleaseUnbindsFreesEveryHandleAndMarksTheRecord) {
    f.put32(kRecord + 0, 0xAAAA);
    // 0xB10C is a tracked block: entry 0 of the table holds the same address with size 64. Freeing
    // it has to empty that entry and bring the count from 1 to 0 and the bytes from 64 to 0.
    f.put32(kRecord + 8, 0xB10C);
    f.put32(0x8A54D0, 0xB10C);  // its tracked entry
    f.put32(0x8A54D0 + 4, 0xB10C);
    f.put32(0x8A54D0 + 8, 64);
    f.put32(0x89F6F8, 1);
    f.put32(0x89F6FC, 64);
    f.put32(0x89F700, 64);
    f.put32(kRecord + 28, 0x2828);
    f.put32(kRecord + 36, 0x3636);
    f.put32(kRecord + 44, 0x4444);
    f.put32(kObjects + 60, 0x0B0B);  // object 1 has data
    for (const std::uint32_t o : {4u, 8u, 12u, 16u}) f.put32(kObjects + 60 + o, 0xFF);
    f.put32(kObjects + 4, 0xEE);  // object 0 has none: untouched
    f.write(kRecord + 68, {1, 1});
    for (const std::uint32_t o : {16u, 24u, 60u, 64u}) f.put32(kRecord + o, 0x5A00 + o);  // the header words cleared
    // Clearing the two flags with one 4-byte store would wipe these bytes as well.
    f.write(kRecord + 70, {0xA5, 0xA5});  // past the two flag bytes
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x40AAF0, 0, {kRecord}).eax, 0u);
    EXPECT_EQ(device.log, (Lines{"texture 0 0", "texture 1 0", "texture 2 0", "texture 3 0", "vertex shader 0",
                                 "indices 0", "stream 0 0 0 0", "stream 1 0 0 0"}));
    std::vector<std::uint32_t> freed;
    for (const PcRaceCall& c : f.calls_to(0x440CD0)) freed.push_back(c.args[0]);
    // The object's handle goes first, while the array that holds it can still be reached: freeing
    // +32 clears the word that leads there. Object 0 has a zero handle and is passed over.
    EXPECT_EQ(freed, (std::vector<std::uint32_t>{kObjects + 60, kRecord + 32, kRecord + 28, kRecord + 44, kRecord + 36}));
    EXPECT_EQ(f.calls_to(0x580BC2).at(0).args[0], 0xB10Cu);
    // Each freed handle word cleared (by the free's stand-in), object 1's
    // four words, the header and the tracked block's entry and counts
    // (the peak stays); object 0, without data, untouched.
    test_support::GuestWrites w;
    for (const std::uint32_t handle : freed) w.u32(handle, 0);
    for (const std::uint32_t o : {4u, 8u, 12u, 16u}) w.u32(kObjects + 60 + o, 0);
    w.u32(kRecord + 0, 0).u32(kRecord + 8, 0).u32(kRecord + 12, 0).u32(kRecord + 20, 7);
    for (const std::uint32_t o : {16u, 24u, 60u, 64u}) w.u32(kRecord + o, 0);
    w.u8(kRecord + 68, 0).u8(kRecord + 69, 0);
    w.u32(0x8A54D0, 0).u32(0x8A54D0 + 4, 0).u32(0x8A54D0 + 8, 0);
    w.u32(0x89F6F8, 0).u32(0x89F6FC, 0);
    EXPECT_TRUE(diff.wrote(w));
}

TEST_F(BankTest, ReleaseOfAnEmptyRecordStillUnbindsAndKeepsTheHeader) {
    f.put32(kRecord + 12, 0);
    f.put32(kRecord + 32, 0);
    f.put32(kRecord + 0, 0xAAAA);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x40AAF0, 0, {kRecord});
    // Four textures, the vertex shader, the indices and two streams are unbound whatever the
    // object count.
    EXPECT_EQ(device.log.size(), 8u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kRecord + 20, 7)))
        << "+0 is cleared only with the +28 handle";
}

class MatrixTableTest : public RenderCoreTest {
protected:
    void SetUp() override {
        RenderCoreTest::SetUp();
        // 64 matrices and, right behind them at 0x89B560, the stack's four words: base, current,
        // depth and capacity.
        f.block(0x89A560, 64 * 64 + 16);
        f.block(0x95D860, 0x6A4);
        f.block(0x89EDB8, 4);
    }
};

// The camera routine is given 0x89A5A0, slot 1 of the matrix stack, so start-up has pushed once by
// then. The projection ends up in slot 1 of the separate table, 0x95D8A0, and the stack is back at
// depth 0 with its current pointer on the base.
TEST_F(MatrixTableTest, StartUpLeavesTheProjectionInSlotOneAndIdentityElsewhere) {
    std::array<float, 16> projection{};
    driving::pc_d3dx_perspective_fov_rh(driving::Bytes(reinterpret_cast<std::uint8_t*>(projection.data()), 64),
                                        0.87266463f, 1.3333334f, 0.1f, 5000.0f);
    f.stand_in(0x404310, 0, [&](TranslatedFixture& fx, const PcRaceCall& c) {
        for (std::uint32_t i = 0; i < 16; ++i) fx.memory.putf(c.args[0] + 4 * i, projection[i]);
        return 0u;
    });
    f.stand_in(0x410FF0, 0);
    f.stand_in(0x411060, 0);
    // Slot 14 as the world update leaves it.
    for (std::uint32_t i = 0; i < 16; ++i) f.memory.putf(0x95D860 + 64 * 14 + 4 * i, i % 5 == 0 ? 2.0f : 0.0f);
    const auto r = f.run(0x409BB0, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(f.u32(0x89B568), 0u);
    EXPECT_EQ(f.u32(0x89B564), 0x89A560u);
    EXPECT_EQ(f.u32(0x89B560), 0x89A560u);
    EXPECT_EQ(f.u32(0x89B56C), 64u);
    EXPECT_EQ(matrix(0x95D8A0), projection);
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const std::uint32_t slot : {0u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u}) EXPECT_EQ(matrix(0x95D860 + 64 * slot), identity);
    const PcRaceCall camera = f.calls_to(0x404310).at(0);
    // 0x3F5F66F3 and 0x3FAAAAAB are the bits of 0.87266463f, 50 degrees in radians, and
    // 1.3333334f, a ratio of 4 to 3: the same values the expected projection is built from.
    EXPECT_EQ((std::vector<std::uint32_t>(camera.args, camera.args + 7)),
              (std::vector<std::uint32_t>{0x89A5A0, 0x3F5F66F3, 0x3FAAAAAB, f32(0.1f), f32(5000.0f), 0, 0}));
    EXPECT_EQ(device.log, (Lines{"vs constants 84 4", "vs constants 88 4", "vs constants 92 4"}));
    // The test i % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal, so slot 14 scales by 2 and
    // the first register starts with 1 x 2.
    EXPECT_EQ(device.vs_constants()[84][0], 2.0f);  // identity x slot 14, transposed
}

TEST_F(MatrixTableTest, AccessorsAndFrameCounter) {
    EXPECT_EQ(f.run(0x411210, 0, {0}).eax, 0x95D860u);
    // Slot k lies at 0x95D860 + 64 x k, which gives 0x95DC20 for 15. The accessor below takes no
    // argument and returns slot 13, 832 bytes in.
    EXPECT_EQ(f.run(0x411210, 0, {15}).eax, 0x95DC20u);
    EXPECT_EQ(f.run(0x411220, 0, {}).eax, 0x95DBA0u);
    // The highest count, so one step wraps round to 0. eax, ecx and edx carry marks because the
    // routine must hand them back as they came.
    f.put32(0x89EDB8, 0xFFFFFFFF);
    f.registers.edx = 0xD0D0D0D0;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x40ED60, 0x0C0C0C0C, {}, 0xA0A0A0A0);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x89EDB8, 0)));
    EXPECT_EQ(r.eax, 0xA0A0A0A0u);
    EXPECT_EQ(r.ecx, 0x0C0C0C0Cu);
    EXPECT_EQ(r.edx, 0xD0D0D0D0u);
}

// The object's first word leads to its method table and the table's first word to the destructor,
// called with the object in ecx and 1 as its argument. Twelve calls numbered 0 to 11 follow, which
// makes 13.
TEST_F(MatrixTableTest, ShutdownDestroysReleasesAndClearsOnce) {
    f.block(0x95B24C, 4);
    f.block(0x89BD54, 4);
    f.block(0x0C000000, 16);
    f.put32(0x0C000000, 0x0C000008);  // the object's method table
    f.put32(0x0C000008, 0x5235A0);    // its destructor, a deleting one (removes its word)
    f.put32(0x95B24C, 0x0C000000);
    f.put32(0x89BD54, proxy(PcComKind::texture, 0x66));
    f.stand_in(0x5235A0, 4);
    f.stand_in(0x42F290, 0);
    auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x40E3B0, 0, {});
    ASSERT_EQ(f.calls.size(), 13u);
    EXPECT_EQ(f.calls[0].address, 0x5235A0u);
    EXPECT_EQ(f.calls[0].ecx, 0x0C000000u);
    EXPECT_EQ(f.calls[0].args[0], 1u);
    for (std::uint32_t b = 0; b < 12; ++b) EXPECT_EQ(f.calls[1 + b].args[0], b);
    EXPECT_EQ(device.log, (Lines{"release 66"}));
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x95B24C, 0).u32(0x89BD54, 0)));
    f.calls.clear();
    device.log.clear();
    diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x40E3B0, 0, {}).eax, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "cleared once";
    // The twelve numbered calls are made again; the destructor call and the texture release are
    // not, because the words that named their objects are now 0.
    EXPECT_EQ(f.calls.size(), 12u);
    EXPECT_TRUE(device.log.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
