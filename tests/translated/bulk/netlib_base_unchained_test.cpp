// The bulk set's copies of the library's base layer with nothing behind
// them: the routines only the network set holds (the counter and its
// seconds, the system's random bytes, the thread's creation and resume, the
// address text) leave through the call service, and the callee log shows
// exactly those calls with their bytes. A service that refuses them, as
// the runners do, stops the copy there.
#include <stdexcept>

#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kCount = 0x534A90, kSeconds = 0x534AB0, kRandomBytes = 0x534A70, kThreadCreate = 0x566730,
              kThreadResume = 0x566760, kAddressText = 0x534A30;

std::vector<u32> addresses(const std::vector<PcRaceCall>& calls) {
    std::vector<u32> out;
    for (const PcRaceCall& c : calls) out.push_back(c.address);
    return out;
}
// The first n stack words a call left with (the service sees more).
std::vector<u32> args(const PcRaceCall& c, std::size_t n) { return {c.args, c.args + n}; }

TEST_F(NetlibTest, TimerCallsLeaveForTheCounterAndItsSeconds) {
    const u32 timer = kObjects + 0x40;
    std::uint64_t now = 0x0000000700000010ull;
    f.stand_in(kCount, 0, [&now](TranslatedFixture&, const PcRaceCall& c) {
        platform::pc_answer_edx(c, static_cast<u32>(now >> 32));
        return static_cast<u32>(now);
    });
    f.stand_in(kSeconds, 0, [](TranslatedFixture&, const PcRaceCall& c) {
        const std::uint64_t first = std::uint64_t{c.args[0]} | std::uint64_t{c.args[1]} << 32, second = std::uint64_t{c.args[2]} | std::uint64_t{c.args[3]} << 32;
        platform::pc_answer_st0(c, static_cast<double>(static_cast<float>(static_cast<std::int64_t>(second - first)) /
                                                       1000000.0f));
        return 0u;
    });
    // The start: one count, stored low word first.
    const auto started = f.run(0x565AF0, timer, {});
    EXPECT_EQ(started.eax, 0x10u);
    EXPECT_EQ(started.removed, 0u);
    EXPECT_EQ(f.u32(timer), 0x10u);
    EXPECT_EQ(f.u32(timer + 4), 7u);
    EXPECT_EQ(addresses(f.calls), std::vector<u32>{kCount});

    // Seconds since a start of 1,000,000: at 3,500,000, 2.5; both counts
    // leave low word first.
    const struct {
        std::uint64_t start, now;
        float seconds;
        std::vector<u32> left;
    } cases[] = {
        {1000000, 3500000, 2.5f, {kCount, kSeconds}},
        {1000000, 2500000, 1.5f, {kCount, kSeconds}},
        {0, 5000000, 0.0f, {}},  // not started: the image's constant, nothing leaves
    };
    f.image32(0x619A34, {0});
    for (const auto& c : cases) {
        f.calls.clear();
        f.put32(timer, static_cast<u32>(c.start));
        f.put32(timer + 4, static_cast<u32>(c.start >> 32));
        now = c.now;
        const auto r = f.run(0x565B50, timer, {});
        EXPECT_EQ(static_cast<float>(r.st0), c.seconds) << c.now;
        EXPECT_EQ(r.fpu_top, 7u) << "one value left on the x87 stack";
        EXPECT_EQ(addresses(f.calls), c.left) << c.now;
        if (c.left.size() == 2) {
            EXPECT_EQ(args(f.calls[1], 4), (std::vector<u32>{static_cast<u32>(c.start), 0, static_cast<u32>(c.now), 0}));
        }
        EXPECT_EQ(f.u32(timer), static_cast<u32>(c.start)) << "the start count is kept";
    }
}

TEST_F(NetlibTest, ARefusedCounterStopsTheTimerStartWithTheRecordUnwritten) {
    const u32 timer = kObjects + 0x40;
    f.write(timer, std::vector<std::uint8_t>(16, 0xAA));
    f.stand_in(kCount, 0, [](TranslatedFixture&, const PcRaceCall& c) -> u32 {
        throw std::runtime_error("not ported: " + std::to_string(c.address));
    });
    EXPECT_THROW(f.run(0x565AF0, timer, {}), std::runtime_error);
    EXPECT_EQ(f.read(timer, 16), std::vector<std::uint8_t>(16, 0xAA));
    EXPECT_EQ(addresses(f.calls), std::vector<u32>{kCount});
}

TEST_F(NetlibTest, RandomDrawsLeaveForTheSystemBytes) {
    const std::vector<std::uint8_t> drawn{0x11, 0x22, 0x33, 0x44};
    f.stand_in(kRandomBytes, 0, [&drawn](TranslatedFixture& x, const PcRaceCall& c) {
        for (u32 i = 0; i < c.args[1]; ++i) x.put8(c.args[0] + i, drawn[i % drawn.size()]);
        return 1u;
    });
    // The 32-bit value: the last three bytes drawn, the second the most
    // significant; the first is not used and the low byte stays 0.
    const auto r = f.run(0x525A30, 0, {});
    EXPECT_EQ(r.eax, 0x22334400u);
    EXPECT_EQ(r.removed, 0u);
    ASSERT_EQ(addresses(f.calls), std::vector<u32>{kRandomBytes});
    EXPECT_EQ(f.calls[0].args[1], 4u);
    // The fill: the buffer and the count as given, the system's answer back.
    const u32 buffer = kObjects + 0x80;
    f.calls.clear();
    const auto fill = f.run(0x525A10, 0, {buffer, 3});
    EXPECT_EQ(fill.eax, 1u);
    EXPECT_EQ(fill.removed, 8u);
    EXPECT_EQ(f.read(buffer, 4), (std::vector<std::uint8_t>{0x11, 0x22, 0x33, 0}));
    ASSERT_EQ(f.calls.size(), 1u);
    EXPECT_EQ(args(f.calls[0], 2), (std::vector<u32>{buffer, 3}));
}

TEST_F(NetlibTest, WorkerCallsLeaveForTheThreadCreationAndResume) {
    f.stand_in(kThreadCreate, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.args[2], 0x4400);  // the handle
        return 1u;
    });
    f.stand_in(kThreadResume, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    const u32 owner = kObjects + 0x100, worker = kObjects + 0x180;
    const auto made = f.run(0x565C10, worker, {owner, 0, 4096});
    EXPECT_EQ(made.eax, worker);
    EXPECT_EQ(made.removed, 12u);
    ASSERT_EQ(addresses(f.calls), std::vector<u32>{kThreadCreate});
    EXPECT_EQ(args(f.calls[0], 6), (std::vector<u32>{0x565BF0, worker + 4, worker + 16, 0, 4096, 0}));
    EXPECT_EQ(f.u32(worker + 16), 0x4400u);
    // A post: the copy made, the owner marked, the thread resumed with the
    // worker's parameter block.
    f.calls.clear();
    const u32 data = kObjects + 0x200;
    f.write(data, {'a', 'b', 0});
    const auto posted = f.run(0x565C50, worker, {data, 3});
    EXPECT_EQ(posted.eax & 0xFF, 1u);
    EXPECT_EQ(posted.removed, 8u);
    // The owner's busy mark (0x565BC0) is the set's own: only the allocation
    // and the resume leave.
    const auto left = addresses(f.calls);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], kAlloc);
    EXPECT_EQ(left[1], kThreadResume);
    EXPECT_EQ(args(f.calls[1], 3), (std::vector<u32>{0x4400, worker + 4, 12}));
    EXPECT_EQ(f.read(f.u32(worker + 4), 3), (std::vector<std::uint8_t>{'a', 'b', 0}));
}

TEST_F(NetlibTest, AddressTextLeavesOnlyForAValidAddress) {
    f.stand_in(kAddressText, 8, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.write(c.args[0], {'1', '.', '2', 0});
        return 3u;
    });
    const u32 address = kObjects + 0x300, buffer = kObjects + 0x340;
    f.put32(address, 0x0201A8C0);
    const auto r = f.run(0x524D70, address, {buffer, 16});
    EXPECT_EQ(r.eax, 3u);
    EXPECT_EQ(r.removed, 8u);
    ASSERT_EQ(addresses(f.calls), std::vector<u32>{kAddressText});
    EXPECT_EQ(f.calls[0].ecx, address);
    EXPECT_EQ(args(f.calls[0], 2), (std::vector<u32>{buffer, 16}));
    // The invalid mark leaves nothing and the buffer as it was.
    f.calls.clear();
    f.put32(address, 0xFF00FF00);
    f.write(buffer, {'z'});
    EXPECT_EQ(f.run(0x524D70, address, {buffer, 16}).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.u8(buffer), 'z');
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
