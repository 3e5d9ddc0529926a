// The device bridge's operations on a device whose answers the rows set:
// which guest words an operation writes, which arguments it refuses, and
// how much of a buffer a lock lends to guest code.
#include "d3d9/pc_d3d9_com.h"
#include "minimal_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

class ComDevice : public velora::test_support::MinimalDevice {
public:
    struct Locked {
        u32 handle, offset, size, flags;
        bool operator==(const Locked&) const = default;
    };
    struct Stretched {
        u32 from, to, filter;
        bool operator==(const Stretched&) const = default;
    };
    struct UserDraw {
        u32 type, count, stride;
        const void* vertices;
    };
    u32 query_answer = 0;  // 0: ready
    u32 back_buffer = 0x5A1;
    std::vector<std::uint8_t> buffer;
    bool refuse_lock = false;
    std::vector<Locked> locks;
    std::vector<u32> unlocks;
    std::vector<Stretched> stretches;
    std::vector<UserDraw> user_draws;

    ComDevice() {
        for (u32 i = 0; i < 0x30; ++i) buffer.push_back(static_cast<std::uint8_t>(0xA0 + i));
    }
    u32 query_get_data(u32, u32& value) override {
        value = 0xC0FFEE17;
        return query_answer;
    }
    u32 get_back_buffer() override { return back_buffer; }
    u32 stretch_rect(u32 from, u32 to, u32 filter) override {
        stretches.push_back({from, to, filter});
        return 0;
    }
    void draw_primitive_up(u32 type, u32 count, const void* vertices, u32 stride) override {
        user_draws.push_back({type, count, stride, vertices});
    }
    u32 buffer_size(u32) override { return static_cast<u32>(buffer.size()); }
    void* lock(u32 handle, u32 offset, u32 size, u32 flags) override {
        locks.push_back({handle, offset, size, flags});
        return refuse_lock ? nullptr : buffer.data() + offset;
    }
    void unlock(u32 handle) override { unlocks.push_back(handle); }
};

constexpr u32 kBlock = 0x20000;
constexpr u32 kOut = kBlock + 0x40;
constexpr u32 kBuffer = 0x733;

struct ComTarget : ::testing::Test {
    ComDevice device;
    PcD3D9Bridge bridge{device};
    PcRaceMemory memory;
    std::vector<std::uint8_t> block = std::vector<std::uint8_t>(0x100);

    void SetUp() override {
        refill();
        memory.map(kBlock, block.data(), block.size());
        bridge.install(memory);
    }
    // In place: the block stays where it is mapped.
    void refill() {
        const std::vector<std::uint8_t> p = pattern();
        std::copy(p.begin(), p.end(), block.begin());
    }
    static std::vector<std::uint8_t> pattern() {
        std::vector<std::uint8_t> b(0x100);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(0x11 + 3 * i);
        return b;
    }
    u32 invoke(PcComKind kind, u32 offset, u32 handle, std::vector<u32> args) {
        args.resize(8, 0);
        const PcComCall call{bridge.bridge, memory, kind, offset, handle, args.data(), 8};
        return bridge.target.invoke(call);
    }
    // The block as it was, with the out word holding `word`.
    static std::vector<std::uint8_t> block_with_out(u32 word) {
        std::vector<std::uint8_t> b = pattern();
        for (int i = 0; i < 4; ++i) b[kOut - kBlock + i] = static_cast<std::uint8_t>(word >> (8 * i));
        return b;
    }
};

// GetData writes its value only when the query is ready, the out pointer is
// set and the size holds a word.
TEST_F(ComTarget, QueryDataReachesTheOutWordOnlyWhenReadyWithRoomForAWord) {
    struct Row {
        u32 answer, out, size;
        bool written;
    };
    const Row rows[] = {
        {0, kOut, 4, true},  {1, kOut, 4, false}, {0, 0, 4, false},
        {0, kOut, 3, false}, {0, kOut, 8, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.answer << " " << r.out << " " << r.size);
        refill();
        device.query_answer = r.answer;
        EXPECT_EQ(invoke(PcComKind::query, 28, 0x44, {r.out, r.size, 1}), r.answer);
        EXPECT_EQ(block, r.written ? block_with_out(0xC0FFEE17) : pattern());
    }
}

// Only the first swap chain's first back buffer exists; any other leaves a
// null object in the out word.
TEST_F(ComTarget, BackBufferOfTheFirstChainAndIndexOnly) {
    struct Row {
        u32 chain, index;
        bool found;
    };
    for (const Row& r : {Row{0, 0, true}, Row{1, 0, false}, Row{0, 1, false}}) {
        SCOPED_TRACE(testing::Message() << r.chain << " " << r.index);
        refill();
        const u32 result = invoke(PcComKind::device, 72, 0, {r.chain, r.index, 0, kOut});
        EXPECT_EQ(result, r.found ? kComOk : kComInvalidCall);
        const u32 proxy = r.found ? bridge.bridge.proxy(PcComKind::surface, device.back_buffer) : 0u;
        EXPECT_EQ(block, block_with_out(proxy));
        if (r.found) {
            EXPECT_NE(proxy, 0u);
        }
    }
}

// A rectangle on either side would copy part of a surface, which the device
// cannot: it is refused before anything is copied.
TEST_F(ComTarget, StretchRectOfWholeSurfacesOnly) {
    const u32 from = bridge.bridge.proxy(PcComKind::surface, 0x1D1);
    const u32 to = bridge.bridge.proxy(PcComKind::surface, 0x2E2);
    EXPECT_EQ(invoke(PcComKind::device, 136, 0, {from, 0, to, 0, 2}), kComOk);
    EXPECT_EQ(device.stretches, (std::vector<ComDevice::Stretched>{{0x1D1, 0x2E2, 2}}));
    EXPECT_THROW(invoke(PcComKind::device, 136, 0, {from, kBlock, to, 0, 2}), std::runtime_error);
    EXPECT_THROW(invoke(PcComKind::device, 136, 0, {from, 0, to, kBlock, 2}), std::runtime_error);
    EXPECT_EQ(device.stretches.size(), 1u);
}

// A user-pointer draw reads the vertices its type and count name, at most
// 16 MB of them; a type the device does not draw reads none and is refused.
TEST_F(ComTarget, UserDrawReadsAtMostSixteenMegabytes) {
    constexpr u32 kVertices = 0x1000000;
    std::vector<std::uint8_t> vertices(0x1000000 + 0x100);
    memory.map(kVertices, vertices.data(), vertices.size());
    struct Row {
        u32 type, count, stride;
        bool drawn;
    };
    const Row rows[] = {
        {4, 2, 12, true},           // 6 vertices
        {7, 2, 12, false},          // no such type
        {1, 0x100000, 16, true},    // 16 MB exactly
        {1, 0x100001, 16, false},   // 16 bytes more
        {5, 0xFFFFE, 16, true},     // a strip: count + 2 vertices, 16 MB again
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.type << " " << r.count << " " << r.stride);
        device.user_draws.clear();
        EXPECT_EQ(invoke(PcComKind::device, 332, 0, {r.type, r.count, kVertices, r.stride}),
                  r.drawn ? kComOk : kComInvalidCall);
        ASSERT_EQ(device.user_draws.size(), r.drawn ? 1u : 0u);
        if (r.drawn) {
            EXPECT_EQ(device.user_draws[0].type, r.type);
            EXPECT_EQ(device.user_draws[0].count, r.count);
            EXPECT_EQ(device.user_draws[0].stride, r.stride);
            EXPECT_EQ(device.user_draws[0].vertices, vertices.data());
        }
    }
}

// A lock of size 0 takes the buffer from the offset to its end; at the end
// there is nothing to take and no lock is made. The window the bridge opens
// holds the buffer's bytes from the offset.
TEST_F(ComTarget, LockOfSizeZeroTakesTheRestOfTheBuffer) {
    struct Row {
        u32 offset, size, locked;  // locked: the size the device is asked for, 0 for none
    };
    const Row rows[] = {
        {0x10, 0, 0x20}, {0x2F, 0, 1}, {0x30, 0, 0}, {0x08, 0x10, 0x10}, {0x31, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.offset << " " << r.size);
        refill();
        device.locks.clear();
        const u32 result = invoke(PcComKind::buffer, 0x2C, kBuffer, {r.offset, r.size, kOut, 0x800});
        EXPECT_EQ(result, r.locked != 0 ? kComOk : kComInvalidCall);
        if (r.locked == 0) {
            EXPECT_TRUE(device.locks.empty());
            EXPECT_EQ(block, block_with_out(0));
            continue;
        }
        EXPECT_EQ(device.locks, (std::vector<ComDevice::Locked>{{kBuffer, r.offset, r.locked, 0x800}}));
        const u32 window = memory.u32(kOut);
        EXPECT_EQ(block, block_with_out(window));
        for (u32 i = 0; i < r.locked; ++i) EXPECT_EQ(memory.u8(window + i), device.buffer[r.offset + i]) << i;
        // The unlock hands the window back: writes made through it reach the buffer.
        memory.put8(window, 0x3C);
        EXPECT_EQ(invoke(PcComKind::buffer, 0x30, kBuffer, {}), kComOk);
        EXPECT_EQ(device.buffer[r.offset], 0x3C);
        EXPECT_EQ(device.unlocks, (std::vector<u32>{kBuffer}));
        device.unlocks.clear();
        device.buffer[r.offset] = static_cast<std::uint8_t>(0xA0 + r.offset);
    }
}

// A lock the device refuses, or one the bridge finds no window for (the
// buffer is locked already), leaves a null pointer; the second is unlocked
// on the device again so that the device's lock is not left open.
TEST_F(ComTarget, RefusedLocksLeaveANullPointer) {
    device.refuse_lock = true;
    EXPECT_EQ(invoke(PcComKind::buffer, 0x2C, kBuffer, {0, 0, kOut, 0}), kComInvalidCall);
    EXPECT_EQ(block, block_with_out(0));
    EXPECT_TRUE(device.unlocks.empty());

    device.refuse_lock = false;
    EXPECT_EQ(invoke(PcComKind::buffer, 0x2C, kBuffer, {0, 0, kOut, 0}), kComOk);
    const u32 window = memory.u32(kOut);
    EXPECT_NE(window, 0u);
    EXPECT_EQ(invoke(PcComKind::buffer, 0x2C, kBuffer, {0, 8, kOut, 0}), kComInvalidCall);
    EXPECT_EQ(memory.u32(kOut), 0u);
    EXPECT_EQ(device.unlocks, (std::vector<u32>{kBuffer}));
    EXPECT_EQ(bridge.bridge.windows_open(), 1u);
    // An unlock of a buffer holding no window is refused and reaches no device.
    EXPECT_EQ(invoke(PcComKind::buffer, 0x30, kBuffer + 1, {}), kComInvalidCall);
    EXPECT_EQ(device.unlocks.size(), 1u);
}

}  // namespace
