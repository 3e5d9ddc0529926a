// The fixture set up for the network library's base routines: the hook words,
// a guest heap behind the allocation entry, the log entry, the character
// search and the deleting destructors as recorded stand-ins, and helpers to
// build streams.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "support/library_log_watch.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test {

inline constexpr std::uint32_t kAlloc = 0x5231D0;
inline constexpr std::uint32_t kLog = 0x523FB0;
inline constexpr std::uint32_t kFreeRoutine = 0x525170;
inline constexpr std::uint32_t kLibraryBaseVtable = 0x627FF8;  // the library object base's, stored by 0x525140
inline constexpr std::uint32_t kCharacterSearch = 0x5810D0;              // the C runtime's character search
inline constexpr std::uint32_t kStreamDelete = 0x5235A0;   // slot 0 of the stream vtable
inline constexpr std::uint32_t kMessageDelete = 0x55C6F0;  // slot 0 of the message vtable
inline constexpr std::uint32_t kHeap = 0x0C000000;
inline constexpr std::uint32_t kObjects = 0x0B000000;
// The logger and root the log finds made (library_log_watch.h).
inline constexpr std::uint32_t kQuietLogger = 0x0B0F0000;

struct LogCall {
    std::uint32_t site[4];
    std::uint32_t text, format;
};

class NetlibTest : public ::testing::Test {
protected:
    TranslatedFixture f{platform::bulk_functions, platform::bulk_pops_table()};
    std::vector<LogCall> logs;
    LibraryLogWatch log_watch;
    std::vector<std::uint32_t> frees;

    void SetUp() override {
        f.block(0x85DE80, 0x40);  // hook words, retry flag, core flag
        // First of the image's bytes: the texts the test places lie over it.
        watch_library_log(f, log_watch, kQuietLogger);
        f.block(kHeap, 0x10000);
        f.block(kObjects, 0x1000);
        f.heap_next = kHeap + 0x10;  // guest 0 is never a block
        f.heap_end = kHeap + 0x10000;
        f.image32(0x5EA4E4, {kStreamDelete});
        f.image32(0x60822C, {kMessageDelete});
        f.stand_in(kAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.fresh(c.args[0]); });
        log_watch.seen = [this](TranslatedFixture& x, const PcRaceCall& c) {
            LogCall l;
            for (int i = 0; i < 4; ++i) l.site[i] = x.u32(c.args[0] + 4 * i);
            l.text = c.args[1];
            l.format = c.args[2];
            logs.push_back(l);
            return 0u;
        };
        f.stand_in(kFreeRoutine, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            frees.push_back(c.args[0]);
            return 0u;
        });
        f.stand_in(kCharacterSearch, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t a = c.args[0];; ++a) {
                if (x.u8(a) == (c.args[1] & 0xFF)) return a;
                if (x.u8(a) == 0) return 0u;
            }
        });
        f.stand_in(kStreamDelete, 4);
        f.stand_in(kMessageDelete, 4);
        f.put32(0x85DE90, kFreeRoutine);  // free hook installed
    }

    // A 36-byte stream object from the heap, built by the constructor with a capacity.
    std::uint32_t stream(std::uint32_t capacity_bits, std::uint32_t typed) {
        const std::uint32_t s = f.bump(36);
        f.run(0x523A50, s, {capacity_bits, typed});
        return s;
    }
    std::uint32_t field(std::uint32_t s, std::uint32_t offset) { return f.u32(s + offset); }
    std::vector<std::uint8_t> content(std::uint32_t s) { return f.read(f.u32(s + 8), f.u32(s + 16)); }
    // Writes the low n bits of value through the raw writer.
    void write_bits(std::uint32_t s, std::uint32_t value, std::uint32_t n) {
        const std::uint32_t src = kObjects + 0xF00;
        f.put32(src, value);
        const auto r = f.run(0x5236E0, s, {src, n});
        ASSERT_EQ(r.removed, 8u);
    }
    // Stream bits [from, from + n) as a string of '0'/'1' in stream order.
    std::string bits(std::uint32_t s, std::uint32_t from, std::uint32_t n) {
        std::string out;
        const std::uint32_t data = f.u32(s + 8);
        for (std::uint32_t k = from; k < from + n; ++k) out += ((f.u8(data + k / 8) >> (k % 8)) & 1) ? '1' : '0';
        return out;
    }
};

}  // namespace velora::test
