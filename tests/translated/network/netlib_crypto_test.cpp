// The crypto start-up: its steps and reports through the fixture with the
// library's entries recorded, and a whole start-up through the network
// runtime over the host crypto libraries.
#include <tommath.h>

#include <cstring>
#include <utility>
#include <vector>

#include "bridge/guest_heap.h"
#include "lan/lan_crypt_keys.h"
#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

// Guest addresses of the seven library entries the start-up calls. The first test stands in a
// fixed result for each and checks the order of the calls; the second hands the same seven to
// platform::lan::CryptKeys, so each call runs over the host crypto libraries.
constexpr std::uint32_t kRegister = 0x572570, kStart = 0x572180, kEntropy = 0x5721F0, kReady = 0x5722D0,
                        kText = 0x5720E0, kFind = 0x572100, kMake = 0x570EA0;

// The system's random draws of a run: where and how many bytes.
std::vector<std::pair<std::uint32_t, std::uint32_t>> g_drawn;

struct Step {
    const char* what;
    std::uint32_t registered, started, fed, ready, made;
    std::uint32_t al, line, format;  // the report's line and format, 0: none
    std::vector<std::uint32_t> entries;
};

TEST_F(NetworkTest, CryptoStartUpSteps) {
    f.block(0x735A00, 4);
    // The guest stack kept mapped, so the frame can be read after the call.
    f.block(platform::kGuestStackBase, platform::kGuestStackSize);
    // A result of 0 lets the start-up go on to the next entry. 0xFFFFFFFF from kRegister ends it
    // without a report. The errors of kStart, kEntropy and kReady are turned into text by kText
    // before they are reported; a failed kMake is reported without that call.
    const Step steps[] = {
        {"all succeed", 0, 0, 0, 0, 0, 1, 0, 0, {kRegister, kStart, kEntropy, kReady, kFind, kMake}},
        {"the PRNG table is full", 0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0, {kRegister}},
        {"start fails", 0, 10, 0, 0, 0, 0, 46, 0x60A5EC, {kRegister, kStart, kText}},
        {"entropy refused", 0, 0, 16, 0, 0, 0, 52, 0x60A5D4, {kRegister, kStart, kEntropy, kText}},
        {"not ready", 0, 0, 0, 11, 0, 0, 58, 0x60A5C4, {kRegister, kStart, kEntropy, kReady, kText}},
        {"no key", 0, 0, 0, 0, 3, 0, 64, 0x60A564, {kRegister, kStart, kEntropy, kReady, kFind, kMake}},
    };
    for (const Step& s : steps) {
        // The steps share one fixture, so the records of the step before must go, or its calls and
        // reports would count in the checks of order and number below.
        logs.clear();
        f.calls.clear();
        log_watch.calls.clear();
        std::uint32_t buffer = 0;
        f.stand_in(kRegister, 0, [&s](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 0x60D708u);
            return s.registered;
        });
        // The entropy through the set's own random source and fill, from
        // the system's random bytes.
        g_drawn = {};
        f.put32(0x85DEB8, kRandomSourceObject);
        random_bytes_use(f, [](vlrx86::Cpu& cpu, std::uint32_t, std::uint32_t at, std::uint32_t count) {
            // The address is kept with the count because this is how the test learns where in the
            // guest frame the buffer lies.
            g_drawn.push_back({at, count});
            for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, at + i, 0xA5);
        });
        f.stand_in(kStart, 0, [&s](TranslatedFixture&, const PcRaceCall&) { return s.started; });
        f.stand_in(kEntropy, 0, [&s, &buffer](TranslatedFixture& x, const PcRaceCall& c) {
            EXPECT_EQ(g_drawn.size(), 1u) << "one draw of the entropy";
            if (!g_drawn.empty()) {
                buffer = g_drawn[0].first;
                EXPECT_EQ(g_drawn[0].second, 128u);
            }
            EXPECT_EQ(c.args[0], buffer);
            EXPECT_EQ(c.args[1], 128u);
            // Reading the last of the 128 bytes shows that the fill reached the end of the buffer
            // before it was handed over.
            EXPECT_EQ(x.u8(buffer + 127), 0xA5) << "the entropy as drawn";
            return s.fed;
        });
        f.stand_in(kReady, 0, [&s](TranslatedFixture&, const PcRaceCall&) { return s.ready; });
        // The error code is added to the returned address, so the report's argument tells which
        // error was asked about: 16 gives 0x0B000210.
        f.stand_in(kText, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x0B000200u + c.args[0]; });
        f.stand_in(kFind, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            EXPECT_EQ(c.args[0], 0x60A594u);
            return 2u;
        });
        const std::uint32_t object = kNetObjects + 0x100;
        f.stand_in(kMake, 0, [&s, object](TranslatedFixture&, const PcRaceCall& c) {
            // The 2 is what kFind returned, so this checks that the found index is passed on. The
            // key is made 4 bytes into the object, past the ready byte at its start.
            EXPECT_EQ(c.args[1], 2u);
            EXPECT_EQ(c.args[2], 128u);
            EXPECT_EQ(c.args[3], object + 4);
            return s.made;
        });
        // With the word filled beforehand, clearing the ready byte shows as a change, and so would
        // a stray zero in the three bytes after it.
        f.put32(object, 0xCCCCCCCC);
        const auto made = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x5656B0, object, {}).eax, object);
        EXPECT_TRUE(made.wrote(test_support::GuestWrites().u8(object, 0))) << s.what << ": only the ready byte";
        const auto started = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x565940, object, {});
        EXPECT_EQ(r.eax & 0xFF, s.al) << s.what;
        EXPECT_EQ(r.removed, 0u);
        // The ready byte once started; the entropy only ever in the frame.
        EXPECT_TRUE(started.wrote(s.al != 0 ? test_support::GuestWrites().u8(object, 1) : test_support::GuestWrites()))
            << s.what;
        std::vector<std::uint32_t> entries;
        for (const PcRaceCall& c : f.calls)
            for (const std::uint32_t e : {kRegister, kStart, kEntropy, kReady, kText, kFind, kMake})
                if (c.address == e) entries.push_back(e);
        EXPECT_EQ(entries, s.entries) << s.what;
        // The entropy does not outlive the start-up in its frame.
        if (!g_drawn.empty()) buffer = g_drawn[0].first;
        EXPECT_EQ(g_drawn.size(), s.registered == 0xFFFFFFFF ? 0u : 1u) << s.what;
        if (buffer != 0) {
            for (std::uint32_t i = 0; i < 128; ++i) ASSERT_EQ(f.u8(buffer + i), 0) << s.what << " byte " << i;
        }
        ASSERT_EQ(logs.size(), s.line ? 1u : 0u) << s.what;
        if (s.line) {
            EXPECT_EQ(logs[0].site[0], 0x60A388u);
            EXPECT_EQ(logs[0].site[1], 0x60A59Cu);
            EXPECT_EQ(logs[0].site[2], s.line);
            EXPECT_EQ(logs[0].site[3], s.line == 64 ? 0x627E10u : 0x5EA554u);
            EXPECT_EQ(logs[0].text, s.line == 64 ? 0x6255D5u : 0x60A3F0u);
            EXPECT_EQ(logs[0].format, s.format);
        }
        if (s.line != 0 && s.line != 64) {
            const auto text = log_watch.calls;
            ASSERT_EQ(text.size(), 1u);
            // At most one of the three codes is nonzero in a step, so the chain picks the one that
            // failed: ready 11 expects 0x0B00020B.
            EXPECT_EQ(text[0].args[3], 0x0B000200u + (s.started ? s.started : s.fed ? s.fed : s.ready))
                << s.what << ": the error's text as the one argument";
        }
    }
}

// ---- Over the host crypto libraries ------------------------------------------

void put_text(TranslatedFixture& f, std::uint32_t at, const char* t) {
    // The bound takes in the terminating zero, so the guest text ends even where the memory held
    // something else.
    for (std::size_t i = 0; i <= std::strlen(t); ++i) f.put8(at + static_cast<std::uint32_t>(i), t[i]);
}

TEST_F(NetworkTest, AStartUpMakesItsKeyPairInTheFirstGroupOfAtLeast128Bytes) {
    f.block(0x735A00, 4);
    f.block(0x85DEC0, 0x2000);  // the descriptor tables
    f.block(0x60A000, 0x10000);  // the image's descriptors and groups
    platform::GuestHeap heap(0x0D000000, 0x10000);
    heap.map(f.memory);
    platform::lan::CryptKeys keys(f.memory, heap);
    // Each descriptor begins with the address of its name. The table checks at the end look for
    // these same name addresses.
    put_text(f, 0x60A594, "yarrow");
    f.put32(0x60D708, 0x60A594);
    f.put32(0x616AD8, 0x616B10);
    f.put8(0x616AD8 + 4, 6);
    put_text(f, 0x616B10, "rijndael");
    f.put32(0x616980, 0x6169F0);
    put_text(f, 0x6169F0, "sha256");
    // Sizes 96, 128 and 160 over 2^89 - 1, 2^107 - 1 and 2^127 - 1.
    put_text(f, 0x60D6B0, "2");
    put_text(f, 0x60D6C0, "V//////////////");
    put_text(f, 0x60D6D0, "V/////////////////");
    put_text(f, 0x60D6F0, "1/////////////////////");
    const std::uint32_t primes[] = {0x60D6C0, 0x60D6D0, 0x60D6F0};
    // Rows of 16 bytes: the size, two pointers to the text "2", and the prime's text. Row 1 lies
    // at 0x60D678 with size 96 + 32 = 128, the first that is large enough.
    for (std::uint32_t i = 0; i < 3; ++i) {
        f.put32(0x60D668 + 16 * i, 96 + 32 * i);
        f.put32(0x60D668 + 16 * i + 4, 0x60D6B0);
        f.put32(0x60D668 + 16 * i + 8, 0x60D6B0);
        f.put32(0x60D668 + 16 * i + 12, primes[i]);
    }
    for (const std::uint32_t entry : {kRegister, kStart, kEntropy, kReady, kText, kFind, kMake})
        f.stand_in(entry, 0, [&keys](TranslatedFixture&, const PcRaceCall& c) {
            // The result starts at 0, which the start-up takes as success from several entries, so
            // a call that was not handled must fail the check here.
            std::uint32_t r = 0;
            EXPECT_TRUE(keys.call(c.address, c.args, r));
            return r;
        });
    g_drawn = {};
    f.put32(0x85DEB8, kRandomSourceObject);
    random_bytes_use(f, [](vlrx86::Cpu& cpu, std::uint32_t, std::uint32_t at, std::uint32_t count) {
        g_drawn.push_back({at, count});
        // The draw's number, counted from 1 and not reset between start-ups, shifts every byte:
        // the first draw begins 1, 14, 27 and the second 2, 15, 28.
        const auto draw = static_cast<std::uint32_t>(g_drawn.size());
        for (std::uint32_t i = 0; i < count; ++i) vlrx86::wr8(cpu, at + i, static_cast<std::uint8_t>(i * 13 + draw));
    });
    // Rebuilds a guest number as a host one. The word at +0 counts its 28-bit digits and the word
    // at +12 points to them, lowest first, so the loop runs from the top down: digits {5, 1} give
    // 1 * 2^28 + 5. A count of 0 leaves 0.
    auto number = [&](std::uint32_t at, mp_int& v) {
        mp_zero(&v);
        for (std::uint32_t d = f.u32(at); d-- > 0;) {
            EXPECT_EQ(mp_mul_2d(&v, 28, &v), MP_OKAY);
            EXPECT_EQ(mp_add_d(&v, f.u32(f.u32(at + 12) + 4 * d), &v), MP_OKAY);
        }
    };
    std::vector<std::uint32_t> objects;
    for (int i = 0; i < 2; ++i) {
        const std::uint32_t object = kNetObjects + 0x200 + 64 * static_cast<std::uint32_t>(i);
        f.run(0x5656B0, object, {});
        EXPECT_EQ(f.run(0x565940, object, {}).eax & 0xFF, 1u);
        EXPECT_EQ(f.u8(object), 1);
        EXPECT_EQ(f.u32(object + 4), 1u) << "the group of 128 bytes";
        EXPECT_EQ(f.u32(object + 8), 0u) << "a private pair";
        mp_int x, y, g, p, want;
        EXPECT_EQ(mp_init_multi(&x, &y, &g, &p, &want, nullptr), MP_OKAY);
        number(object + 12, x);
        number(object + 28, y);
        mp_set(&g, 2);
        EXPECT_EQ(mp_2expt(&p, 107), MP_OKAY);
        EXPECT_EQ(mp_sub_d(&p, 1, &p), MP_OKAY);
        // The public value is worked out again from the private one, with base 2 and the prime of
        // row 1, 2^107 - 1, so a pair made in another group would not match.
        EXPECT_EQ(mp_exptmod(&g, &x, &p, &want), MP_OKAY);
        EXPECT_EQ(mp_cmp(&y, &want), MP_EQ);
        // 128 bytes are 1024 bits; the lower bound leaves room for leading zeros. The private
        // value is far longer than the 107-bit prime, so it is kept unreduced.
        EXPECT_GT(mp_count_bits(&x), 900) << "128 random bytes";
        mp_clear_multi(&x, &y, &g, &p, &want, nullptr);
        objects.push_back(object);
    }
    // The second start-up registered nothing new: one PRNG slot in use; the
    // generator's cipher and hash registered once.
    EXPECT_EQ(f.u32(0x85EBD0), 0x60A594u);
    // The word 40 bytes on begins the next PRNG slot, and 0 there means it is free. The cipher and
    // hash tables are checked the same way, with slots of 76 and 100 bytes.
    EXPECT_EQ(f.u32(0x85EBD0 + 40), 0u);
    EXPECT_EQ(f.u32(0x85F0D0), 0x616B10u);
    EXPECT_EQ(f.u32(0x85F0D0 + 76), 0u);
    EXPECT_EQ(f.u32(0x85DEF8), 0x6169F0u);
    EXPECT_EQ(f.u32(0x85DEF8 + 100), 0u);
    // Other entropy, another private value.
    EXPECT_NE(f.u32(f.u32(objects[0] + 24)), f.u32(f.u32(objects[1] + 24)));
    EXPECT_TRUE(logs.empty());
}

}  // namespace
}  // namespace velora::test
