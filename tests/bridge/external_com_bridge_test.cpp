// The device bridge's own part: the stack words each bridged method takes,
// the proxies and the handles behind them, the lock windows, and a call
// answered from its guest frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_com_bridge.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

struct Recorded {
    PcComKind kind;
    u32 offset, handle, count;
    std::vector<u32> args;
};

struct RecordingTarget : PcComTarget {
    std::vector<Recorded> calls;
    u32 invoke(const PcComCall& call) override {
        calls.push_back({call.kind, call.offset, call.handle, call.count,
                         std::vector<u32>(call.args, call.args + call.count)});
        return 0x8876F00Du;
    }
};

// Every object method of the kinds that take one, on every other kind too:
// a method belongs to its kind alone (Release to all of them).
TEST(ComBridgeWords, EachObjectMethodBelongsToItsKind) {
    const PcComKind kinds[] = {PcComKind::surface, PcComKind::texture, PcComKind::query, PcComKind::pixel_shader,
                               PcComKind::buffer};
    struct Method {
        u32 offset;
        PcComKind kind;
        int words;
    };
    const Method methods[] = {
        {0x48, PcComKind::texture, 2}, {24, PcComKind::query, 1},  {28, PcComKind::query, 3},
        {0x2C, PcComKind::buffer, 4},  {0x30, PcComKind::buffer, 0},
    };
    for (const PcComKind kind : kinds) {
        SCOPED_TRACE(pc_com_kind_name(kind));
        EXPECT_EQ(pc_com_argument_words(kind, 8), 0);
        EXPECT_EQ(pc_com_argument_words(kind, 0x10), -1);
        for (const Method& m : methods) EXPECT_EQ(pc_com_argument_words(kind, m.offset), kind == m.kind ? m.words : -1) << m.offset;
    }
    // The device has no Release through the bridge.
    EXPECT_EQ(pc_com_argument_words(PcComKind::device, 8), -1);
    EXPECT_EQ(pc_com_argument_words(PcComKind::device, 228), 2);
}

// A proxy stands for its handle only as the kind it was last handed out as;
// an address that is no proxy slot in use is no proxy.
TEST(ComBridgeProxies, AProxyAnswersItsHandleOnlyAsItsKind) {
    RecordingTarget target;
    PcComBridge bridge(target);
    const u32 surface = bridge.proxy(PcComKind::surface, 0x51);
    const u32 texture = bridge.proxy(PcComKind::texture, 0x62);
    EXPECT_EQ(surface, kComFirstObject);
    EXPECT_EQ(texture, kComFirstObject + 8);
    EXPECT_EQ(bridge.proxy(PcComKind::surface, 0x51), surface);
    EXPECT_EQ(bridge.proxies(), 2u);
    struct Row {
        u32 proxy;
        PcComKind kind;
        bool is;
        u32 handle;
    };
    const Row rows[] = {
        {surface, PcComKind::surface, true, 0x51},
        {texture, PcComKind::texture, true, 0x62},
        {texture, PcComKind::surface, false, 0},       // another kind's proxy
        {0, PcComKind::texture, true, 0},               // null stands for no object
        {kComDeviceProxy, PcComKind::device, true, 0},
        {surface, PcComKind::device, false, 0},
        {kComDeviceProxy, PcComKind::surface, false, 0},  // below the first object
        {surface + 4, PcComKind::surface, false, 0},      // inside a slot
        {texture + 8, PcComKind::texture, false, 0},      // the first slot not in use
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.proxy << " " << pc_com_kind_name(r.kind));
        u32 handle = 0xDEAD;
        EXPECT_EQ(bridge.handle_of(r.proxy, r.kind, handle), r.is);
        EXPECT_EQ(handle, r.handle);
    }
    // A handle whose value is a method table's address: the word after a
    // slot's first looks like a slot of that kind, yet is none.
    const u32 odd = bridge.proxy(PcComKind::surface, kComBlock + 0x200);
    u32 inside = 0xDEAD;
    EXPECT_FALSE(bridge.handle_of(odd + 4, PcComKind::surface, inside));
    EXPECT_EQ(inside, 0u);
    // Handed out again as another kind, the proxy changes kind.
    EXPECT_EQ(bridge.proxy(PcComKind::texture, 0x51), surface);
    u32 handle = 0;
    EXPECT_FALSE(bridge.handle_of(surface, PcComKind::surface, handle));
    EXPECT_TRUE(bridge.handle_of(surface, PcComKind::texture, handle));
    EXPECT_EQ(handle, 0x51u);
}

// Every slot handed out: the next handle is refused, the last slot is still
// a proxy and the address past it none.
TEST(ComBridgeProxies, AFullBlockRefusesTheNextHandle) {
    RecordingTarget target;
    PcComBridge bridge(target);
    for (u32 i = 0; i < kComObjectSlots; ++i) ASSERT_EQ(bridge.proxy(PcComKind::buffer, 0x1000 + i), kComFirstObject + 8 * i);
    EXPECT_THROW(bridge.proxy(PcComKind::buffer, 0x9999), std::length_error);
    EXPECT_EQ(bridge.proxy(PcComKind::buffer, 0x1000), kComFirstObject);
    u32 handle = 0;
    EXPECT_TRUE(bridge.handle_of(kComFirstObject + 8 * (kComObjectSlots - 1), PcComKind::buffer, handle));
    EXPECT_EQ(handle, 0x1000 + kComObjectSlots - 1);
    EXPECT_FALSE(bridge.handle_of(kComFirstObject + 8 * kComObjectSlots, PcComKind::buffer, handle));
}

// A window needs a buffer, its bytes and room; a buffer holds one window at
// a time, and at most eight are open. Windows start 16-aligned, and the room
// comes back when the last one closes.
TEST(ComBridgeWindows, AWindowNeedsABufferBytesAndRoom) {
    RecordingTarget target;
    PcComBridge bridge(target);
    PcRaceMemory memory;
    bridge.map(memory);
    std::vector<std::uint8_t> host(kComLockWindowBytes + 1);
    for (std::size_t i = 0; i < host.size(); ++i) host[i] = static_cast<std::uint8_t>(0x5B + 7 * i);

    EXPECT_EQ(bridge.open_window(0, host.data(), 4), 0u);
    EXPECT_EQ(bridge.open_window(0x71, nullptr, 4), 0u);
    EXPECT_EQ(bridge.open_window(0x71, host.data(), 0), 0u);
    EXPECT_EQ(bridge.open_window(0x71, host.data(), kComLockWindowBytes + 1), 0u);
    EXPECT_EQ(bridge.windows_open(), 0u);
    // All the room at once.
    EXPECT_EQ(bridge.open_window(0x71, host.data(), kComLockWindowBytes), kComLockWindow);
    EXPECT_EQ(memory.u8(kComLockWindow + kComLockWindowBytes - 1), host[kComLockWindowBytes - 1]);
    EXPECT_EQ(bridge.open_window(0x72, host.data(), 1), 0u);
    EXPECT_TRUE(bridge.close_window(0x71));
    EXPECT_FALSE(bridge.close_window(0x71));
    EXPECT_FALSE(bridge.close_window(0));

    // Eight windows of 5 bytes, 16 apart; a ninth finds no slot, and a
    // buffer already holding one gets no second.
    for (u32 i = 0; i < kComLockWindows; ++i)
        EXPECT_EQ(bridge.open_window(0x80 + i, host.data() + i, 5), kComLockWindow + 16 * i) << i;
    EXPECT_EQ(bridge.open_window(0x90, host.data(), 5), 0u);
    EXPECT_TRUE(bridge.close_window(0x83));
    EXPECT_EQ(bridge.open_window(0x84, host.data(), 5), 0u);
    // The freed slot takes a new window, after the room already handed out.
    EXPECT_EQ(bridge.open_window(0x90, host.data() + 9, 3), kComLockWindow + 16 * kComLockWindows);
    EXPECT_EQ(memory.u8(kComLockWindow + 16 * kComLockWindows + 2), host[11]);
    // Written through the window, the bytes reach the host at the close.
    memory.put8(kComLockWindow + 16 * 2 + 4, 0xE1);
    EXPECT_TRUE(bridge.close_window(0x82));
    EXPECT_EQ(host[2 + 4], 0xE1);
    EXPECT_EQ(bridge.windows_open(), kComLockWindows - 1);
}

[[noreturn]] void throwing_fault(vlrx86::Cpu&, u32 x86, const char* text) {
    throw std::runtime_error(std::to_string(x86) + ": " + text);
}

struct ComBridgeAnswer : ::testing::Test {
    static constexpr u32 kStack = 0x70000;
    RecordingTarget target;
    PcComBridge bridge{target};
    PcRaceMemory memory;
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(0x100);
    vlrx86::Cpu cpu;

    void SetUp() override {
        bridge.map(memory);
        memory.map(kStack, stack.data(), stack.size());
        cpu.fault = throwing_fault;
    }
    // The frame at the stack: return address, object, then the arguments.
    void frame(u32 object, std::vector<u32> args) {
        cpu.esp = kStack + 0x40;
        memory.put32(cpu.esp, 0x4A1B2C);
        memory.put32(cpu.esp + 4, object);
        for (std::size_t i = 0; i < args.size(); ++i) memory.put32(cpu.esp + 8 + 4 * static_cast<u32>(i), args[i]);
    }
    static u32 trap(PcComKind kind, u32 offset) { return kComTrapFirst + 0x1000 * static_cast<u32>(kind) + offset; }
    std::string refusal(u32 target_address) {
        try {
            bridge.answer(cpu, memory, target_address, 0x4A1B27);
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "answered";
    }
};

TEST_F(ComBridgeAnswer, AProxiedCallReadsItsFrameAndRemovesIt) {
    const u32 texture = bridge.proxy(PcComKind::texture, 0x321);
    frame(texture, {3, kStack + 0x10, 0x77});
    bridge.answer(cpu, memory, trap(PcComKind::texture, 0x48), 0x4A1B27);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].kind, PcComKind::texture);
    EXPECT_EQ(target.calls[0].offset, 0x48u);
    EXPECT_EQ(target.calls[0].handle, 0x321u);
    EXPECT_EQ(target.calls[0].args, (std::vector<u32>{3, kStack + 0x10}));
    EXPECT_EQ(cpu.eax, 0x8876F00Du);
    EXPECT_EQ(cpu.esp, kStack + 0x40 + 16);

    // The texture creation import: the device in the object's place, seven words.
    frame(kComDeviceProxy, {64, 32, 1, 0, 21, 1, kStack});
    bridge.answer(cpu, memory, kComCreateTextureImport, 0x4A1B27);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[1].kind, PcComKind::device);
    EXPECT_EQ(target.calls[1].offset, kComImportOffset);
    EXPECT_EQ(target.calls[1].args, (std::vector<u32>{64, 32, 1, 0, 21, 1, kStack}));
    EXPECT_EQ(cpu.esp, kStack + 0x40 + 36);
}

// A null object, an object of another kind and a method without an
// operation are refused through the fault hook at the caller, and reach no
// device.
TEST_F(ComBridgeAnswer, RefusalsNameTheObjectAndTheMethod) {
    const u32 surface = bridge.proxy(PcComKind::surface, 0x321);
    frame(0, {1, 2});
    EXPECT_EQ(refusal(trap(PcComKind::texture, 0x48)),
              "4856615: the texture method +0x48 is called on 00000000, which is no texture proxy");
    frame(surface, {1, 2});
    EXPECT_EQ(refusal(trap(PcComKind::texture, 0x48)),
              "4856615: the texture method +0x48 is called on 0FC01008, which is no texture proxy");
    frame(kComDeviceProxy, {1, 2});
    EXPECT_EQ(refusal(trap(PcComKind::device, 0x10)), "4856615: the device object's method +0x10 has no device operation");
    EXPECT_TRUE(target.calls.empty());
    EXPECT_EQ(cpu.esp, kStack + 0x40);
    // The device's own proxy is the device.
    frame(kComDeviceProxy, {7, 0x99});
    EXPECT_EQ(refusal(trap(PcComKind::device, 228)), "answered");
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].handle, 0u);
    EXPECT_EQ(target.calls[0].args, (std::vector<u32>{7, 0x99}));
}

}  // namespace
