// Address records, the bounded codec with the six-byte wire form and its
// hash, the address arrays and the endpoint's 25-byte wire form.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kWinsockThunk = 0xFA10038;
constexpr std::uint32_t kTextWindow = 0xEF90000;

// The address-to-text import as the Winsock layer answers it: the dotted
// octets, lowest byte first, in its window.
bool address_text_import(vlrx86::Cpu& cpu, std::uint32_t target) {
    // Any other target is declined, so this hook answers for the one thunk that the set-up puts in
    // the image.
    if (target != kWinsockThunk) return false;
    const std::uint32_t word = platform::translated_arg(cpu, 0);
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, word >> 24);
    for (std::uint32_t i = 0; i <= std::strlen(text); ++i) vlrx86::wr8(cpu, kTextWindow + i, text[i]);
    platform::translated_return(cpu, kTextWindow, 4);
    return true;
}

class AddressTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        f.block(kTextWindow, 32);
        f.image32(0x596230, {kWinsockThunk});
        f.module.import_hook = &address_text_import;
        // Stands in for the address object's constructor: it marks the word at ECX with the
        // invalid value 0xFF00FF00 and returns the object, leaving the port to the calling
        // routine.
        f.stand_in(0x534A20, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.ecx, 0xFF00FF00);
            return c.ecx;
        });
    }
    // Builds a record in fresh guest memory. The 0x7777 at +6 belongs to neither address nor port,
    // so a routine that copies or clears all eight bytes gives itself away.
    std::uint32_t record(std::uint32_t address, std::uint16_t port) {
        const std::uint32_t r = f.bump(8);
        f.put32(r, address);
        f.memory.put16(r + 4, port);
        f.memory.put16(r + 6, 0x7777);
        return r;
    }
};

constexpr std::uint32_t k10_1_2_3 = 0x0302010A;

// The record's address constructor marks the word invalid once more after
// the address object's own constructor, whatever that one left.
TEST_F(AddressTest, TheRecordConstructorMarksTheAddressItself) {
    // This replacement writes nothing. The one from the set-up stores the same 0xFF00FF00 and
    // would hide a routine that fails to store it itself.
    f.stand_in(0x534A20, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.ecx; });
    for (const std::uint32_t routine : {0x524CD0u, 0x524E80u}) {
        const std::uint32_t r = f.bump(8);
        f.put32(r, 0x12345678);
        EXPECT_EQ(f.run(routine, r, {}).eax, r);
        EXPECT_EQ(f.u32(r), 0xFF00FF00u) << std::hex << routine;
    }
}

TEST_F(AddressTest, RecordsTestsAndComparisons) {
    const std::uint32_t d1 = f.bump(8), d2 = f.bump(8);
    f.memory.put16(d1 + 6, 0x7777);
    for (const std::uint32_t d : {d1, d2}) EXPECT_EQ(f.run(0x524E80, d, {}).eax, d);
    EXPECT_EQ(f.u32(d1), 0xFF00FF00u);
    EXPECT_EQ(f.u16(d1 + 4), 0u);
    EXPECT_EQ(f.u16(d1 + 6), 0x7777u);
    // The last argument is EAX on entry. The validity test answers in AL alone, so 0x12345678
    // comes back as 0x12345600: 0 for invalid, the upper 24 bits kept.
    EXPECT_EQ(f.run(0x524D50, d1, {}, 0x12345678).eax, 0x12345600u);
    // The comparison sets the whole of EAX, unlike the validity test: it starts at all ones and
    // must end as exactly 1.
    EXPECT_EQ(f.run(0x524F00, d1, {d2}, 0xFFFFFFFF).eax, 1u);  // invalid records with one port are equal
    const std::uint32_t any = f.bump(8);
    f.put32(any + 4, 0xCAFEF00D);
    // This routine takes its destination on the stack, not in ECX, and clears the address word
    // alone; the word at +4 keeps 0xCAFEF00D.
    EXPECT_EQ(f.run(0x524DA0, 0, {any}).eax, any);
    EXPECT_EQ(f.u32(any), 0u);
    EXPECT_EQ(f.u32(any + 4), 0xCAFEF00Du);
    // Address 0 counts as valid; it is 0xFF00FF00 that marks an invalid record.
    EXPECT_EQ(f.run(0x524D50, any, {}).eax & 0xFF, 1u);
    struct Pair {
        std::uint32_t a;
        std::uint16_t pa;
        std::uint32_t b;
        std::uint16_t pb;
        std::uint32_t equal;
    };
    for (const Pair p : {Pair{k10_1_2_3, 1, k10_1_2_3, 1, 1}, Pair{k10_1_2_3, 1, k10_1_2_3, 2, 0},
                         Pair{k10_1_2_3, 1, 0x0402010A, 1, 0}}) {
        const auto r = f.run(0x524F00, record(p.a, p.pa), {record(p.b, p.pb)}, 0xFFFFFFFF);
        EXPECT_EQ(r.eax, p.equal);
        EXPECT_EQ(r.removed, 4u);
    }
    // The port in AX, the upper half of EAX as it came.
    const auto port = f.run(0x524F30, record(k10_1_2_3, 41455), {}, 0xBEEF0000);
    // 41455 is 0xA1EF, which replaces the low half of 0xBEEF0000.
    EXPECT_EQ(port.eax, 0xBEEFA1EFu);
}

TEST_F(AddressTest, TextsAreCutToTheirBuffers) {
    const std::uint32_t valid = record(k10_1_2_3, 41455), invalid = record(0xFF00FF00, 80);
    struct Case {
        std::uint32_t routine, rec, size;
        std::string text;  // "~~~~": the buffer untouched
        std::uint32_t length;
        bool asked;        // the Winsock layer asked for the dotted text
        bool capped;       // the port's formatter ends its room with a NUL
    };
    // The size counts the closing NUL, so 6 leaves room for the five characters "10.1.", and the
    // result is the length written, not the length wanted. With a size of 0 nothing is written and
    // the dotted text is not even asked for. An invalid record gives no address text, but 0x525000
    // still adds its port, hence ":80".
    const Case cases[] = {{0x534A30, valid, 32, "10.1.2.3", 8, true, false},
                          {0x534A30, valid, 6, "10.1.", 5, true, false},
                          {0x524D70, valid, 32, "10.1.2.3", 8, true, false},
                          {0x524D70, invalid, 32, "~~~~", 0, false, false},
                          {0x525000, valid, 32, "10.1.2.3:41455", 14, true, true},
                          {0x525000, invalid, 32, ":80", 3, false, true},
                          {0x534A30, valid, 0, "~~~~", 0, false, false},
                          {0x525000, valid, 0, "~~~~", 0, false, false}};
    for (const Case& c : cases) {
        // The buffer and the Winsock layer's window filled, so each byte
        // written shows, and so does one past the text.
        const std::uint32_t buffer = f.bump(40);
        for (std::uint32_t i = 0; i < 40; ++i) f.put8(buffer + i, '~');
        for (std::uint32_t i = 0; i < 32; ++i) f.put8(kTextWindow + i, '#');
        // Counted before the run, so that a size of 0 can be shown to add no call to the
        // formatter.
        const std::size_t formats = f.calls_to(0x580265).size();
        const auto written = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(c.routine, c.rec, {buffer, c.size});
        EXPECT_EQ(r.eax, c.length) << std::hex << c.routine << " " << c.size;
        EXPECT_EQ(r.removed, 8u);
        test_support::GuestWrites want;
        if (c.text != "~~~~") want.text(buffer, c.text);
        if (c.capped) want.u8(buffer + c.size - 1, 0);
        if (c.asked) want.text(kTextWindow, "10.1.2.3");
        EXPECT_TRUE(written.wrote(want)) << std::hex << c.routine << " " << c.size;
        if (c.routine == 0x525000 && c.size != 0) {
            const auto format = f.calls_to(0x580265).back();
            EXPECT_EQ(format.args[0], buffer + (c.rec == valid ? 8 : 0));
            EXPECT_EQ(format.args[1], c.rec == valid ? 24u : 32u);
            EXPECT_EQ(format.args[2], 0x5EAAE4u);
        } else if (c.size == 0) {
            EXPECT_EQ(f.calls_to(0x580265).size(), formats);
        }
    }
}

TEST_F(AddressTest, BoundedCodecOnA25ByteBuffer) {
    const std::uint32_t buffer = f.bump(32), next = f.bump(4), data = f.bump(8);
    struct Case {
        std::uint32_t routine, buffer, position, count;
        std::uint8_t ok;
        std::uint32_t next;
    };
    // 0x525AD0 copies data into the buffer, 0x525B30 copies it out, 0x525A60 steps forward and
    // 0x525AA0 steps back, both without data. A range may end exactly at the size (19 + 6 = 25)
    // but not pass it (20 + 6 = 26), and a start at 25 is refused even for no bytes. Stepping back
    // 5 from 5 reaches 0, while from 4 it is refused. A refusal hands back the starting position.
    // A null buffer is still measured, so 3 + 6 gives 9 with nothing copied.
    const Case cases[] = {
        {0x525AD0, buffer, 25, 0, 0, 25}, {0x525AD0, buffer, 24, 0, 1, 24}, {0x525AD0, buffer, 19, 6, 1, 25},
        {0x525AD0, buffer, 20, 6, 0, 20}, {0x525B30, buffer, 19, 6, 1, 25}, {0x525B30, buffer, 20, 6, 0, 20},
        {0x525AD0, 0, 3, 6, 1, 9},        {0x525B30, 0, 3, 6, 1, 9},        {0x525A60, buffer, 19, 6, 1, 25},
        {0x525A60, buffer, 25, 0, 0, 25}, {0x525AA0, buffer, 5, 5, 1, 0},   {0x525AA0, buffer, 4, 5, 0, 4},
        {0x525AA0, buffer, 25, 0, 0, 25}};
    for (const Case& c : cases) {
        // Refilled for each case, or bytes copied by an earlier case could already match and hide
        // a write.
        f.write(buffer, std::vector<std::uint8_t>(32, 0xEE));
        const std::vector<std::uint8_t> given = {1, 2, 3, 4, 5, 6, 7, 8};
        f.write(data, given);
        f.put32(next, 0x5A5A5A5A);
        const bool copies = c.routine == 0x525AD0 || c.routine == 0x525B30;
        const auto coded = test_support::GuestDiff::writable(f.memory);
        // The two copying routines take the data pointer between the next position and the count;
        // the two stepping ones have no such argument.
        const auto r = copies ? f.run(c.routine, 0, {c.buffer, 25, c.position, next, data, c.count})
                              : f.run(c.routine, 0, {c.buffer, 25, c.position, next, c.count});
        EXPECT_EQ(r.eax & 0xFF, c.ok) << std::hex << c.routine << std::dec << " " << c.position;
        // These four leave their arguments for the caller to remove, unlike the record routines,
        // which remove their own.
        EXPECT_EQ(r.removed, 0u);
        // The next position always; the data's bytes into the buffer, or
        // the buffer's into the data, only on success over a buffer.
        test_support::GuestWrites want;
        want.u32(next, c.next);
        if (c.ok && c.buffer != 0 && c.count != 0) {
            if (c.routine == 0x525AD0) want.bytes(buffer + c.position, std::vector<std::uint8_t>(given.begin(), given.begin() + c.count));
            if (c.routine == 0x525B30) want.bytes(data, std::vector<std::uint8_t>(c.count, 0xEE));
        }
        EXPECT_TRUE(coded.wrote(want)) << std::hex << c.routine << std::dec << " " << c.position;
    }
}

TEST_F(AddressTest, WireFormAndItsHash) {
    const std::uint32_t buffer = f.bump(32), next = f.bump(4);
    struct Case {
        std::uint32_t address;
        std::uint16_t port;
        std::vector<std::uint8_t> wire;
        std::uint32_t hash;
    };
    // The wire form is the address word and then the port, both lowest byte first. The hash runs
    // over those six bytes as h = h * 31 + byte from 0: for the first row 10, 311, 9643, 298936,
    // 9267255 and 287285066, which is 0x111F9F4A. The bytes at +6 take no part.
    const Case cases[] = {{k10_1_2_3, 41455, {0x0A, 1, 2, 3, 0xEF, 0xA1}, 0x111F9F4A},
                          {0xFF00FF00, 0, {0, 0xFF, 0, 0xFF, 0, 0}, 0x0E0D26BE},
                          {0, 0, {0, 0, 0, 0, 0, 0}, 0}};
    for (const Case& c : cases) {
        const std::uint32_t rec = record(c.address, c.port);
        EXPECT_EQ(f.run(0x525050, rec, {}).eax, c.hash);
        auto w = f.run(0x524F40, rec, {buffer, 25, 3, next});
        EXPECT_EQ(w.eax & 0xFF, 1u);
        EXPECT_EQ(w.removed, 16u);
        EXPECT_EQ(f.u32(next), 9u);
        EXPECT_EQ(f.read(buffer + 3, 6), c.wire);
        // Starts with another address and port, so both fields must really come from the wire.
        const std::uint32_t back = record(0x11111111, 1);
        EXPECT_EQ(f.run(0x524FA0, back, {buffer, 25, 3, next}).eax & 0xFF, 1u);
        EXPECT_EQ(f.u32(back), c.address);
        EXPECT_EQ(f.u16(back + 4), c.port);
        EXPECT_EQ(f.u16(back + 6), 0x7777u);
    }
    // At 21 the address fits and the port does not: 0, the position set back,
    // the address bytes left.
    f.write(buffer, std::vector<std::uint8_t>(32, 0xEE));
    const std::uint32_t rec = record(k10_1_2_3, 41455);
    // 21 + 4 = 25 just fits the address, and the port would then need 25 to 27.
    EXPECT_EQ(f.run(0x524F40, rec, {buffer, 25, 21, next}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(next), 21u);
    EXPECT_EQ(f.read(buffer + 21, 4), (std::vector<std::uint8_t>{0x0A, 1, 2, 3}));
    EXPECT_EQ(f.u8(buffer + 25), 0xEE);
    const std::uint32_t back = record(0x11111111, 1);
    // Reads back the four address bytes that the failed write left at 21, so this run depends on
    // the one above.
    EXPECT_EQ(f.run(0x524FA0, back, {buffer, 25, 21, next}).eax & 0xFF, 0u);
    EXPECT_EQ(f.u32(back), k10_1_2_3);  // the address word already read stays
    EXPECT_EQ(f.u16(back + 4), 1u);
    EXPECT_EQ(f.u32(next), 21u);
}

TEST_F(AddressTest, ArraysAndTheEndpointWireForm) {
    const std::uint32_t storage = f.bump(24);
    const std::uint32_t endpoint = f.bump(40);
    auto place = [&](std::uint32_t i, std::uint32_t address, std::uint16_t port) {
        f.put32(storage + 8 * i, address);
        f.memory.put16(storage + 8 * i + 4, port);
    };
    place(0, k10_1_2_3, 41455);
    // The endpoint holds its address array at +8 (storage, capacity, count), its public address
    // and port at +20 and +24, and its tag at +36.
    f.put32(endpoint + 8, storage);
    f.put32(endpoint + 12, 3);
    f.put32(endpoint + 16, 1);
    f.put32(endpoint + 20, 0xFF00FF00);
    f.memory.put16(endpoint + 24, 0);
    f.put32(endpoint + 36, 1);
    // An invalid address with port 0 in wire form; it fills the list places beyond the count.
    const std::vector<std::uint8_t> filler = {0, 0xFF, 0, 0xFF, 0, 0};
    struct Case {
        std::uint32_t count, tag;
        std::uint16_t public_port;
        std::vector<std::uint8_t> wire;
    };
    std::vector<std::uint8_t> one = {0x0A, 1, 2, 3, 0xEF, 0xA1};
    auto cat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
        std::vector<std::uint8_t> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The 25 bytes are three list places of six, the public address of six and one tag byte: 18 +
    // 6 + 1. The tag is cut to its low byte, so 0x1FF is sent as 0xFF.
    const Case cases[] = {{1, 1, 0, cat({one, filler, filler, filler, {1}})},
                          {0, 0x1FF, 0, cat({filler, filler, filler, filler, {0xFF}})},
                          {1, 1, 80, cat({one, filler, filler, {0, 0xFF, 0, 0xFF, 80, 0}, {1}})},
                          // A mapping result of 258: its low byte only.
                          {1, 258, 0, cat({one, filler, filler, filler, {0x02}})}};
    for (const Case& c : cases) {
        f.put32(endpoint + 16, c.count);
        f.put32(endpoint + 36, c.tag);
        f.memory.put16(endpoint + 24, c.public_port);
        const std::uint32_t buffer = f.bump(32);
        logs.clear();
        EXPECT_EQ(f.run(0x524440, endpoint, {buffer}).removed, 4u);
        EXPECT_EQ(f.read(buffer, 25), c.wire);
        EXPECT_TRUE(logs.empty());
    }
    // Element access through the array and through the endpoint.
    f.put32(endpoint + 16, 2);
    EXPECT_EQ(f.run(0x524390, endpoint + 8, {1}).eax, storage + 8);
    EXPECT_EQ(f.run(0x524600, endpoint, {1}).eax, storage + 8);
    logs.clear();
    EXPECT_THROW(f.run(0x524390, endpoint + 8, {2}), std::runtime_error);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].site[0], 0x5EA868u);
    EXPECT_EQ(logs[0].site[1], 0x5EA890u);
    EXPECT_EQ(logs[0].site[2], 112u);
    EXPECT_EQ(logs[0].format, 0x627D5Cu);
    // The placement copy: a record at a destination, nothing at 0.
    const std::uint32_t dst = f.bump(8);
    f.memory.put16(dst + 6, 0x3333);
    EXPECT_EQ(f.run(0x5243F0, 0, {dst, storage}).removed, 8u);
    EXPECT_EQ(f.u32(dst), k10_1_2_3);
    EXPECT_EQ(f.u16(dst + 4), 41455u);
    EXPECT_EQ(f.u16(dst + 6), 0x3333u);
    // The source is the same valid record as before, so the null destination alone decides that no
    // further call is recorded.
    const std::size_t before = f.calls.size();
    f.run(0x5243F0, 0, {0, storage});
    EXPECT_EQ(f.calls.size(), before);
}

// Growth the library refuses is a fault before anything moves; growth to no
// records at all (an empty array grown by 0) asks for no bytes, and an
// answer of 0 for them is no refusal.
TEST_F(AddressTest, ARefusedGrowthIsAFaultAnEmptyOneIsNot) {
    struct Case {
        const char* what;
        std::uint32_t capacity, n;
        bool refused;
    };
    const Case cases[] = {
        {"a full array of two grown by one", 2, 1, true},
        {"an empty array grown by one", 0, 1, true},
        {"an empty array grown by none", 0, 0, false},
    };
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    for (const Case& c : cases) {
        const std::uint32_t array = f.bump(12), old = f.bump(8 * c.capacity + 8);
        for (std::uint32_t i = 0; i < c.capacity; ++i) {
            f.put32(old + 8 * i, 0x0A0B0C00 + i);
            f.memory.put16(old + 8 * i + 4, static_cast<std::uint16_t>(0x5150 + i));
        }
        // An array without capacity has a null storage pointer, and count equals capacity in all
        // rows, so there is no spare room to grow into.
        f.put32(array, c.capacity != 0 ? old : 0);
        f.put32(array + 4, c.capacity);
        f.put32(array + 8, c.capacity);
        frees.clear();
        std::string refusal;
        try {
            f.run(0x524770, array, {c.n});
        } catch (const std::runtime_error& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal.find("allocation returned 0") != std::string::npos, c.refused) << c.what << ": " << refusal;
        // The new capacity is the old one plus the larger of itself and n, at eight bytes a
        // record: 8 * (2 + 2) = 32 for the first row, 8 * (0 + 1) = 8 for the second and 0 for the
        // third.
        EXPECT_EQ(f.calls_to(kNetAlloc).back().args[0], 8 * (c.capacity + std::max(c.capacity, c.n))) << c.what;
        if (c.refused) {
            // After the fault the array must still describe its old storage, with that block not
            // freed and its records' addresses intact.
            EXPECT_EQ(f.u32(array), c.capacity != 0 ? old : 0u) << c.what;
            EXPECT_EQ(f.u32(array + 4), c.capacity) << c.what;
            EXPECT_TRUE(frees.empty()) << c.what;
            for (std::uint32_t i = 0; i < c.capacity; ++i) EXPECT_EQ(f.u32(old + 8 * i), 0x0A0B0C00 + i) << c.what;
        } else {
            EXPECT_EQ(f.u32(array), 0u) << c.what;
            EXPECT_EQ(f.u32(array + 4), 0u) << c.what;
            EXPECT_EQ(f.u32(array + 8), 0u) << c.what;
        }
    }
}

}  // namespace
}  // namespace velora::test
