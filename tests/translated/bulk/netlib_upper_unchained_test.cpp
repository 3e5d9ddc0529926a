// The bulk set's copies of the library's upper layer with nothing behind
// them: the session record's write, which only the network set holds,
// leaves from the key offer's write through the call service, and so do the
// crypto library's entries under the key block's export and the HMAC
// wrapper; the callee log shows exactly those calls with their words.
#include <algorithm>

#include "netlib_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 kRecordWrite = 0x570600, kRecordVtable = 0x60C1F4, kExport = 0x5710A0, kRegisterHash = 0x5361C0,
              kFindHash = 0x536140, kHmacInit = 0x573CA0, kHmacProcess = 0x573A90, kHmacDone = 0x573B00,
              kErrorText = 0x5720E0;

// The factor 29 is odd, so no byte value repeats within 256 bytes and a copy shifted by even one
// byte fails the comparison. Different seeds keep the blocks apart: seed 1 starts 1, 30, 59 and
// seed 2 starts 2, 31, 60.
Bytes pattern(std::size_t n, unsigned seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(i * 29 + seed);
    return b;
}

// The calls that left, without the log's.
std::vector<u32> left(const std::vector<PcRaceCall>& calls) {
    std::vector<u32> out;
    // The order of the remaining calls is kept, so comparing the result with a list checks the
    // sequence as well as the set.
    for (const PcRaceCall& c : calls)
        if (c.address != kLog) out.push_back(c.address);
    return out;
}

TEST_F(NetlibTest, TheOfferWritesItsRecordThroughTheServiceWithNothingBehind) {
    const u32 offer = kObjects + 0x200, buffer = kObjects + 0x400, end = kObjects + 0x3F0;
    f.write(offer, Bytes(0xE4, 0));
    // These six bytes form the head of the output, which is why the record's write is later told
    // to start at offset 6.
    f.write(offer + 4, Bytes{3, 2, 0x78, 0x56, 0, 0});
    f.put32(offer + 0x0C, kRecordVtable);
    // The record's write is reached through the first word of its vtable, so the embedded record
    // needs this pointer and table before the run.
    f.image32(kRecordVtable, {kRecordWrite, 0x570760});
    const Bytes block = pattern(25, 1), value = pattern(8, 2), key = pattern(140, 3);
    // The three parts lie back to back in the object: 0x34 + 25 = 0x4D, and 0x4D + 8 = 0x55.
    f.write(offer + 0x34, block);
    f.write(offer + 0x4D, value);
    f.write(offer + 0x55, key);
    f.write(buffer, Bytes(256, 0xEE));
    PcRaceCall seen;
    f.stand_in(kRecordWrite, 16, [&seen](TranslatedFixture& x, const PcRaceCall& c) {
        seen = c;
        // Behaves like a real write: 30 bytes at the start offset it was given, then the new end,
        // 6 + 30 = 36, stored through the fourth word. The offer has to continue from that end, so
        // the block is expected at 36.
        x.write(c.args[0] + c.args[2], Bytes(30, 0x5A));
        x.put32(c.args[3], c.args[2] + 30);
        return 1u;
    });
    const auto r = f.run(0x5708A0, offer, {buffer, 1328, 0, end});
    EXPECT_EQ(r.removed, 16u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    // 6 head + 30 record + 25 block + 8 value + 140 key = 209. The byte at 209 must still hold the
    // 0xEE fill.
    EXPECT_EQ(f.u32(end), 209u);
    EXPECT_EQ(left(f.calls), std::vector<u32>{kRecordWrite});
    EXPECT_EQ(seen.ecx, offer + 0x0C) << "the record's own write, on the embedded record";
    EXPECT_EQ((std::vector<u32>{seen.args, seen.args + 4}), (std::vector<u32>{buffer, 1328, 6, end}));
    EXPECT_EQ(f.read(buffer, 6), (Bytes{3, 2, 0x78, 0x56, 0, 0}));
    EXPECT_EQ(f.read(buffer + 6, 30), Bytes(30, 0x5A));
    EXPECT_EQ(f.read(buffer + 36, 25), block);
    EXPECT_EQ(f.read(buffer + 61, 8), value);
    EXPECT_EQ(f.read(buffer + 69, 140), key) << "the key block at 69";
    EXPECT_EQ(f.u8(buffer + 209), 0xEE);

    // A record that does not fit: the offer stops with the end back at its start.
    f.calls.clear();
    f.stand_in(kRecordWrite, 16, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    EXPECT_EQ(f.run(0x5708A0, offer, {buffer, 1328, 0, end}).eax & 0xFF, 0u);
    // The end still held 209 from the first run, so 0 here shows that the refused offer wrote it
    // back.
    EXPECT_EQ(f.u32(end), 0u);
    EXPECT_EQ(left(f.calls), std::vector<u32>{kRecordWrite});
}

TEST_F(NetlibTest, KeyBlockExportLeavesForTheLibraryEntry) {
    const u32 pair = kObjects + 0x100, out = kObjects + 0x400, len = kObjects + 0x3F0;
    struct Case {
        const char* what;
        u32 error, written;
        u32 al, len;
    };
    const Case cases[] = {
        {"140 written", 0, 140, 1, 140},
        {"130 written: the rest zeroed, 140 told", 0, 130, 1, 140},
        {"refused: the length kept", 16, 0, 0, 5},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        f.write(out, Bytes(160, 0xEE));
        // The refused case starts from 5, a length neither success produces, so finding 5
        // afterwards shows it was left alone.
        f.put32(len, c.error != 0 ? 5 : 140);
        PcRaceCall seen;
        f.stand_in(kExport, 0, [&seen, &c](TranslatedFixture& x, const PcRaceCall& call) {
            seen = call;
            // A refusal returns before touching the output or the length, so whatever the test
            // finds there comes from the routine itself.
            if (c.error != 0) return c.error;
            x.write(call.args[0], Bytes(c.written, 0x42));
            x.put32(call.args[1], c.written);
            return 0u;
        });
        const auto r = f.run(0x565840, pair, {out, len});
        EXPECT_EQ(r.removed, 8u) << c.what;
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(f.u32(len), c.len) << c.what;
        // Just the first call is compared, which leaves room for further calls after a refusal.
        const std::vector<u32> calls = left(f.calls);
        ASSERT_FALSE(calls.empty()) << c.what;
        EXPECT_EQ(calls[0], kExport) << c.what;
        EXPECT_EQ(seen.args[0], out) << c.what;
        EXPECT_EQ(seen.args[2], 1u) << c.what << ": the public half";
        EXPECT_EQ(seen.args[3], pair + 4) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(f.read(out, c.written), Bytes(c.written, 0x42)) << c.what;
            // With 130 bytes written, the ten at 130 to 139 must be 0 although they were filled
            // with 0xEE. With 140 written this range is empty.
            EXPECT_EQ(f.read(out + c.written, 140 - c.written), Bytes(140 - c.written, 0)) << c.what;
            EXPECT_EQ(f.u8(out + 140), 0xEE) << c.what;
        }
    }
}

TEST_F(NetlibTest, HmacWrapperLeavesForTheLibraryEntries) {
    const u32 wrapper = kObjects + 0x100, key = kObjects + 0x300, data = kObjects + 0x340, out = kObjects + 0x380,
              len = kObjects + 0x3F0;
    f.write(key, pattern(16, 7));
    std::vector<PcRaceCall> seen;
    u32 process_error = 0;
    auto record = [&seen](u32 answer) {
        return [&seen, answer](TranslatedFixture&, const PcRaceCall& c) {
            seen.push_back(c);
            return answer;
        };
    };
    f.stand_in(kRegisterHash, 0, record(0));
    // The index 2 is an arbitrary answer that must turn up again as the second word of the init
    // call.
    f.stand_in(kFindHash, 0, record(2));
    f.stand_in(kHmacInit, 0, record(0));
    f.stand_in(kHmacProcess, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        seen.push_back(c);
        return process_error;
    });
    f.stand_in(kHmacDone, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        seen.push_back(c);
        // Stores a length that differs from the 20 the caller offers, so the final check can tell
        // a reported length from an untouched one.
        x.put32(c.args[2], 10);
        return 0u;
    });
    f.stand_in(kErrorText, 0, record(kObjects + 0xE00));
    EXPECT_EQ(f.run(0x5665F0, wrapper, {key, 16}).eax, wrapper);
    ASSERT_EQ(left(f.calls), (std::vector<u32>{kRegisterHash, kFindHash, kHmacInit}));
    EXPECT_EQ(seen[0].args[0], 0x616348u) << "the hash descriptor";
    EXPECT_EQ(seen[1].args[0], 0x60AB14u) << "its name";
    EXPECT_EQ((std::vector<u32>{seen[2].args, seen[2].args + 4}), (std::vector<u32>{wrapper + 8, 2, key, 16}));

    f.calls.clear();
    seen.clear();
    EXPECT_EQ(f.run(0x566500, wrapper, {data, 12}).eax & 0xFF, 1u);
    ASSERT_EQ(left(f.calls), std::vector<u32>{kHmacProcess});
    EXPECT_EQ((std::vector<u32>{seen[0].args, seen[0].args + 3}), (std::vector<u32>{wrapper + 8, data, 12}));

    // A refused add names its error through the library's text.
    f.calls.clear();
    seen.clear();
    process_error = 5;
    EXPECT_EQ(f.run(0x566500, wrapper, {data, 12}).eax & 0xFF, 0u);
    const std::vector<u32> refused = left(f.calls);
    ASSERT_GE(refused.size(), 2u);
    EXPECT_EQ((std::vector<u32>{refused[0], refused[1]}), (std::vector<u32>{kHmacProcess, kErrorText}))
        << "then the log's own formatting";
    EXPECT_EQ(seen[1].args[0], 5u);

    f.calls.clear();
    seen.clear();
    f.put32(len, 20);
    EXPECT_EQ(f.run(0x566570, wrapper, {out, len}).eax & 0xFF, 1u);
    ASSERT_EQ(left(f.calls), std::vector<u32>{kHmacDone});
    EXPECT_EQ((std::vector<u32>{seen[0].args[0], seen[0].args[1]}), (std::vector<u32>{wrapper + 8, out}));
    EXPECT_EQ(f.u32(len), 10u) << "the bytes the entry wrote";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
