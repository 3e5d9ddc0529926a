// The announcement record and what fills it: the UTF-8 reader's byte
// table, the name slots over the guest C runtime's wide strings, the
// record's constructor, destructors, string field, write method and name
// accessors, its read back from a stream, and the reply list with its read.
#include <array>

#include "lan_announce_fixture.h"
#include "support/guest_ranges.h"
#include "support/synthetic_image.h"

namespace velora::test {
namespace lan_announcement_tests {

using u32 = std::uint32_t;
using Bytes = std::vector<std::uint8_t>;

constexpr u32 kInfoVtable = 0x627C78, kListVtable = 0x627FB8;

class LanAnnouncementTest : public LanAnnounceTest {
protected:
    void SetUp() override {
        LanAnnounceTest::SetUp();
        // The accessors' diagnostic formats and the reply list's read as the
        // image places it.
        for (const u32 format : {0x627CE8u, 0x627CBCu, 0x627C84u, 0x625DF8u}) f.image(format, {'%', 's', 0});
        f.image32(kListVtable, {kDeleter, test_support::kSyntheticSessionListRead});
        f.image_routine(test_support::kSyntheticSessionListRead, &vlrx86::tr_network::V_627fb8_1);
        // The library's client singleton, whose connection the record's read
        // decodes against: one with a digest of its own.
        decoder = f.bump(64);
        const u32 host = f.u32(record() + 28);
        f.put32(host + 28, 0x1234);
        f.put32(decoder + 44, host);
        f.stand_in(0x45AC10, 0, [this](TranslatedFixture&, const PcRaceCall&) { return decoder; });
    }
    u32 decoder = 0;
    u32 record() {
        const u32 r = f.bump(128);
        f.write(r, Bytes(128, 0xEE));
        f.run(0x431C70, r, {});
        return r;
    }
    // Bits of a stream from a position, as a string of 0 and 1.
    static std::string le(std::uint64_t v, u32 n) {
        std::string s;
        for (u32 i = 0; i < n; ++i) s += ((v >> i) & 1) ? '1' : '0';
        return s;
    }
    std::string bytes_field(const std::string& t) {
        std::string s = le(16, 5);
        for (char c : t) s += le(static_cast<std::uint8_t>(c), 8);
        return s + le(0, 8);
    }
};

// ---- The UTF-8 reader --------------------------------------------------------------

TEST_F(LanAnnouncementTest, Utf8ReaderByteTable) {
    struct Case {
        Bytes bytes;
        std::vector<u32> points;  // the results of successive calls
        std::vector<u32> steps;   // the cursor's advance after each
    };
    const Case cases[] = {
        {{0x41}, {0x41}, {1}},
        {{0xC3, 0xA9}, {0xE9}, {2}},
        {{0xE2, 0x82, 0xAC}, {0x20AC}, {3}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0x1F600}, {4}},
        {{0xC3, 0x41}, {0x3F, 0x41}, {1, 1}},
        {{0xE2, 0x82, 0x00}, {0x3F, 0}, {2, 1}},
        {{0x80}, {0x00}, {1}},
        {{0xA9}, {0x29}, {1}},
        {{0xC0, 0x80}, {0}, {2}},
        // A lead of 0xFF takes seven more bytes; bits beyond 32 are lost.
        {{0xFF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, {0xFFFFFFFF}, {8}},
    };
    for (const Case& c : cases) {
        const u32 text = f.bump(16), cursor = f.bump(4);
        f.write(text, c.bytes);
        f.put32(cursor, text);
        u32 at = text;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            const auto read = test_support::GuestDiff::writable(f.memory);
            const auto r = f.run(0x48FF50, 0, {cursor});
            EXPECT_EQ(r.eax, c.points[i]) << std::hex << u32{c.bytes[0]} << " call " << i;
            EXPECT_EQ(r.removed, 0u);
            at += c.steps[i];
            // The cursor alone moves; the text is left.
            EXPECT_TRUE(read.wrote(test_support::GuestWrites().u32(cursor, at))) << std::hex << u32{c.bytes[0]} << " call " << i;
        }
    }
}

// ---- The name slots ----------------------------------------------------------------

TEST_F(LanAnnouncementTest, NameSlotsTable) {
    struct Case {
        const char* name;
        std::string text;
        u32 selector, force;
        std::u16string before, after;
        u32 changed;
    };
    const std::string twenty = "abcdefghijklmnopqrst";
    const Case cases[] = {
        {"the same text", "Host", 0, 0, u"Host", u"Host", 0},
        {"the same text forced", "Host", 0, 1, u"Host", u"Host", 1},
        {"a new text", "Guest", 0, 0, u"Host", u"Guest", 1},
        {"20 characters keep 15", twenty, 1, 0, u"", u"abcdefghijklmno", 1},
        {"the same first 15", twenty + "xyz", 1, 0, u"abcdefghijklmno", u"abcdefghijklmno", 0},
        {"an empty text", "", 0, 0, u"Host", u"", 1},
        {"empty over empty", "", 0, 0, u"", u"", 0},
        {"a point above 0xFFFF keeps its low 16 bits", "\xF0\x9F\x98\x80", 0, 0, u"", u"\xF600", 1},
        {"selector 2 is the second slot", "Room", 2, 0, u"", u"Room", 1},
        {"a force byte of 0x100 does not force", "Host", 0, 0x100, u"Host", u"Host", 0},
    };
    for (const Case& c : cases) {
        const bool second = (c.selector & 0xFF) != 0;
        const u32 slot = second ? 0x95ADA8 : 0x95AD98, buffer = second ? 0x95AE8C : 0x95AD5C;
        for (std::size_t i = 0; i <= c.before.size(); ++i)
            f.memory.put16(buffer + 2 * static_cast<u32>(i), i < c.before.size() ? c.before[i] : 0);
        f.put32(slot, 0xAA);
        f.put32(slot + 4, 0xA5A5A5A5);  // the changed byte and its neighbours
        f.put32(slot + 8, 0);
        const u32 tx = put_text(f.bump(32), c.text);
        const auto slotted = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x430F00, 0, {tx, c.selector, c.force});
        EXPECT_EQ(r.eax, c.changed) << c.name;
        EXPECT_EQ(r.removed, 0u) << c.name;
        // The slot's kind, changed byte and text pointer; the text and its
        // zero where they differ from the text before.
        test_support::GuestWrites w;
        w.u32(slot, second ? 2 : 1).u8(slot + 4, static_cast<std::uint8_t>(c.changed)).u32(slot + 8, buffer);
        if (c.after != c.before) {
            Bytes units;
            for (const char16_t u : c.after + u'\0') {
                units.push_back(static_cast<std::uint8_t>(u));
                units.push_back(static_cast<std::uint8_t>(u >> 8));
            }
            w.bytes(buffer, units);
        }
        EXPECT_TRUE(slotted.wrote(w)) << c.name;
    }
}

TEST_F(LanAnnouncementTest, WideStringsWithinTheirMapping) {
    platform::GuestHeap heap{0x100000, 0x1000};
    auto crt = [&](u32 address, u32 a, u32 b) {
        PcRaceCall call{};
        call.address = address;
        call.args[0] = a;
        call.args[1] = b;
        call.count = 2;
        u32 r = 0;
        EXPECT_TRUE(platform::translated_crt_call(f.memory, heap, call, r));
        return r;
    };
    const u32 a = f.bump(16), b = f.bump(16), d = f.bump(16);
    for (u32 i = 0; i < 3; ++i) f.memory.put16(a + 2 * i, std::u16string(u"ab\0", 3)[i]);
    for (u32 i = 0; i < 3; ++i) f.memory.put16(b + 2 * i, std::u16string(u"ac\0", 3)[i]);
    EXPECT_EQ(crt(0x5813F3, a, a), 0u);
    EXPECT_EQ(crt(0x5813F3, a, b), 0xFFFFFFFFu);
    EXPECT_EQ(crt(0x5813F3, b, a), 1u);
    f.memory.put16(b + 2, 0);
    EXPECT_EQ(crt(0x5813F3, a, b), 1u) << "the longer string is the greater";
    EXPECT_EQ(crt(0x581425, d, a), d);
    EXPECT_EQ(wide_at(d), u"ab");
    // A block of units without a zero: refused, the destination untouched.
    const u32 edge = f.block(0x0D000000, 8);
    for (u32 i = 0; i < 4; ++i) f.memory.put16(edge + 2 * i, 0x41);
    PcRaceCall call{};
    call.address = 0x581425;
    call.args[0] = d;
    call.args[1] = edge;
    call.count = 2;
    u32 r = 0;
    EXPECT_THROW(platform::translated_crt_call(f.memory, heap, call, r), std::runtime_error);
    EXPECT_EQ(wide_at(d), u"ab");
    call.address = 0x5813F3;
    call.args[0] = a;
    EXPECT_THROW(platform::translated_crt_call(f.memory, heap, call, r), std::runtime_error);
    // A destination too short for the copy: refused before a unit is written.
    const u32 small = f.block(0x0D100000, 4);
    f.memory.put16(small, 0x77);
    call.address = 0x581425;
    call.args[0] = small;
    call.args[1] = a;
    EXPECT_ANY_THROW(platform::translated_crt_call(f.memory, heap, call, r));
    EXPECT_EQ(f.u16(small), 0x77u);
}

// ---- The record ----------------------------------------------------------------------

TEST_F(LanAnnouncementTest, ConstructorAndDestructors) {
    const u32 r = record();
    EXPECT_EQ(f.u32(r), kInfoVtable);
    EXPECT_EQ(f.read(r + 4, 24), Bytes(24, 1));
    EXPECT_EQ(f.u32(r + 36), 0u);
    EXPECT_EQ(f.read(r + 76, 52), Bytes(52, 0));
    EXPECT_EQ(f.read(r + 40, 36), Bytes(36, 0xEE)) << "the names keep their bytes";
    const u32 connection = f.u32(r + 28);
    // The deleting destructor with flags 0 keeps the memory; with 1 it goes.
    const auto gone = test_support::GuestDiff::writable(f.memory);
    auto d = f.run(0x431CB0, r, {0});
    // The vtable down to the record base, the connection let go (its count
    // to the deleter's mark) and its word cleared; the rest is left.
    const auto destroyed = [](u32 record, u32 held) {
        return test_support::GuestWrites().u32(record, 0x5EB7B8).u32(record + 28, 0).u32(held + 4, 0xDDDD);
    };
    EXPECT_TRUE(gone.wrote(destroyed(r, connection)));
    EXPECT_EQ(d.eax, r);
    EXPECT_EQ(d.removed, 4u);
    EXPECT_EQ(f.u32(r), 0x5EB7B8u) << "the library part's destructor ran last, down to the record base";
    EXPECT_TRUE(frees.empty());
    EXPECT_EQ(deleted, std::vector<u32>{connection});
    const u32 s = record();
    f.run(0x431CB0, s, {1});
    EXPECT_EQ(frees, std::vector<u32>{s});
    const u32 t = record();
    const u32 held = f.u32(t + 28);
    const auto gone2 = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x431CD0, t, {}).removed, 0u);
    EXPECT_TRUE(gone2.wrote(destroyed(t, held)));
    EXPECT_EQ(f.u32(t), 0x5EB7B8u);
    EXPECT_TRUE(frees.size() == 1);
}

TEST_F(LanAnnouncementTest, StringFieldAndWriteMethod) {
    struct Case {
        std::string text;
        u32 most;
        std::string wire;
    };
    const Case cases[] = {{"abc", 16, "abc"}, {"abc", 2, "ab"}, {"", 16, ""}, {std::string(20, 'x'), 16, std::string(16, 'x')}};
    for (const Case& c : cases) {
        const u32 s = stream(0, 1);
        const auto r = f.run(0x431C10, s, {put_text(f.bump(32), c.text), c.most});
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(bits_of(s, 1, f.u32(s + 24) - 1), bytes_field(c.wire)) << c.text << " " << c.most;
    }
    // Flags 1, names H and R, settings 0 to 12, after the library's part.
    const u32 r = record();
    f.put32(r + 36, 1);
    put_text(r + 40, "H");
    put_text(r + 57, "R");
    for (u32 i = 0; i < 13; ++i) f.put32(r + 76 + 4 * i, i);
    const u32 base = stream(0, 1);
    f.run(0x527550, r, {base});
    const u32 head = f.u32(base + 24);
    const u32 s = stream(0, 1);
    EXPECT_EQ(f.run(0x431E80, r, {s}).removed, 4u);
    std::string want = le(7, 5) + le(1, 32) + bytes_field("H") + bytes_field("R");
    for (u32 i = 0; i < 13; ++i) want += le(7, 5) + le(i, 32);
    EXPECT_EQ(bits_of(s, 0, head), bits_of(base, 0, head)) << "the library's part first";
    EXPECT_EQ(bits_of(s, head, f.u32(s + 24) - head), want);
}

TEST_F(LanAnnouncementTest, NameAccessors) {
    std::vector<u32> formats;
    f.stand_in(0x580265, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        formats.push_back(c.args[2]);
        return 0u;
    });
    struct Case {
        u32 setter, field;
        std::string text, stored;
        std::vector<u32> formats;
    };
    const Case cases[] = {
        {0x431D40, 40, std::string(20, 'h'), std::string(16, 'h'), {0x627CE8, 0x627CBC}},
        {0x431D40, 40, std::string(17, 'h'), std::string(16, 'h'), {}},
        {0x431E10, 57, "Room", "Room", {}},
        {0x431E10, 57, std::string(18, 'r'), std::string(16, 'r'), {0x627C84, 0x627CBC}},
    };
    for (const Case& c : cases) {
        formats.clear();
        const u32 r = record();
        const u32 other = c.field == 40 ? 57 : 40;
        f.registers.edx = r;
        const u32 tx = put_text(f.bump(32), c.text);
        const auto set = test_support::GuestDiff::writable(f.memory);
        const auto s = f.run(c.setter, 0, {}, tx);
        EXPECT_EQ(s.removed, 0u);
        // The stored name and its zero; the other name untouched.
        EXPECT_TRUE(set.wrote(test_support::GuestWrites().text(r + c.field, c.stored))) << c.text;
        EXPECT_EQ(f.read(r + other, 17), Bytes(17, 0xEE)) << "the other name untouched";
        EXPECT_EQ(formats, c.formats) << c.text;
    }
    // A text address of 0 changes nothing.
    const u32 r = record();
    f.registers.edx = r;
    const auto nothing = test_support::GuestDiff::writable(f.memory);
    f.run(0x431D40, 0, {}, 0);
    EXPECT_TRUE(nothing.wrote(test_support::GuestWrites()));
    // The getters copy at most 16 characters and a zero, whatever the field
    // holds; 18 or more are reported.
    for (const auto& [getter, field] : {std::pair{0x431CE0u, 40u}, std::pair{0x431DB0u, 57u}}) {
        formats.clear();
        f.write(r + 40, Bytes(36, 'z'));
        const u32 to = f.bump(32);
        f.write(to, Bytes(32, 0xEE));
        const auto got = test_support::GuestDiff::writable(f.memory);
        const auto g = f.run(getter, 0, {to}, r);
        EXPECT_EQ(g.removed, 4u);
        EXPECT_TRUE(got.wrote(test_support::GuestWrites().text(to, std::string(16, 'z')))) << "17 bytes at most";
        EXPECT_EQ(formats, std::vector<u32>{0x625DF8});
        formats.clear();
        put_text(r + field, "ok");
        f.run(getter, 0, {to}, r);
        EXPECT_EQ(text_at(to), "ok");
        EXPECT_TRUE(formats.empty());
    }
}

// ---- The read from a stream and the reply list ----------------------------------------

TEST_F(LanAnnouncementTest, ReadTable) {
    // A written record read back; the names of 16 characters read with their
    // zero, so the fields behind them read as well.
    struct Case {
        const char* name;
        std::string host, room;
        u32 flag_tag;     // the tag written for the flag word
        u32 settings;     // settings written (13: all)
        u32 result;
        u32 settings_read;  // settings changed in the record read into
    };
    const Case cases[] = {
        {"round trip", "Host", "Room", 7, 13, 1, 13},
        {"16-character names", std::string(16, 'H'), std::string(16, 'R'), 7, 13, 1, 13},
        {"flag with tag 8", "H", "R", 8, 13, 0, 0},
        {"a stream ending after setting 5", "H", "R", 7, 6, 0, 6},
    };
    for (const Case& c : cases) {
        deleted.clear();
        const u32 a = record();
        f.put32(a + 36, 1);
        put_text(a + 40, c.host);
        put_text(a + 57, c.room);
        for (u32 i = 0; i < 13; ++i) f.put32(a + 76 + 4 * i, 100 + i);
        const u32 s = stream(0, 1);
        f.run(0x527550, a, {s});
        field(s, c.flag_tag, 1, 32);
        f.run(0x431C10, s, {a + 40, 16});
        f.run(0x431C10, s, {a + 57, 16});
        for (u32 i = 0; i < c.settings; ++i) field(s, 7, 100 + i, 32);
        f.put32(s + 4, 1);
        const u32 b = record();
        for (u32 i = 0; i < 13; ++i) f.put32(b + 76 + 4 * i, 0xEEEE);
        const auto r = f.run(0x432060, b, {s});
        EXPECT_EQ(r.eax & 0xFF, c.result) << c.name;
        EXPECT_EQ(r.removed, 4u) << c.name;
        EXPECT_EQ(f.read(b + 4, 24), f.read(a + 4, 24)) << c.name;
        for (u32 i = 0; i < 13; ++i)
            EXPECT_EQ(f.u32(b + 76 + 4 * i), i < c.settings_read ? 100 + i : 0xEEEEu) << c.name << " setting " << i;
        if (c.result == 1) {
            EXPECT_EQ(text_at(b + 40, 17), c.host) << c.name;
            EXPECT_EQ(text_at(b + 57, 17), c.room) << c.name;
            EXPECT_EQ(f.u32(b + 36), 1u);
        }
        if (c.flag_tag == 8) {
            EXPECT_EQ(f.read(b + 40, 17), Bytes(17, 0xEE)) << "names untouched";
        }
        // The argument's one reference was the last: the stream is gone.
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), s), 1) << c.name;
    }
}

TEST_F(LanAnnouncementTest, ReplyListConstructorAndRead) {
    std::vector<std::vector<u32>> arrays;
    f.stand_in(0x5816BD, 20, [&](TranslatedFixture&, const PcRaceCall& c) {
        arrays.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
        return 0u;
    });
    const u32 list = f.bump(6408);
    f.write(list, Bytes(6408, 0xEE));
    const auto r = f.run(0x437D40, 0, {list});
    EXPECT_EQ(r.eax, list);
    EXPECT_EQ(r.removed, 4u);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0], (std::vector<u32>{list + 8, 128, 50, 0x431C70, 0x431CD0}));
    // The elements as the runtime's array construction builds them.
    for (u32 i = 0; i < 50; ++i) f.run(0x431C70, list + 8 + 128 * i, {});
    EXPECT_EQ(f.u32(list), kListVtable);
    EXPECT_EQ(f.u32(list + 4), 0u);
    for (u32 i = 0; i < 50; ++i) {
        const u32 e = list + 8 + 128 * i;
        ASSERT_EQ(f.u32(e), kInfoVtable) << i;
        EXPECT_EQ(f.u32(e + 36), 0u);
        EXPECT_EQ(f.read(e + 76, 52), Bytes(52, 0));
    }
    // Records written one after the other; the list's read takes `count`
    // of them, at most 50, and stops at the first that fails.
    auto written = [&](u32 n, bool cut_last) {
        const u32 s = stream(0, 1);
        const u32 a = record();
        for (u32 i = 0; i < n; ++i) {
            f.put32(a + 76, i);
            put_text(a + 40, "H" + std::to_string(i));
            put_text(a + 57, "R");
            if (cut_last && i + 1 == n)
                f.run(0x527550, a, {s});
            else
                f.run(0x431E80, a, {s});
        }
        f.put32(s + 4, 1);
        return s;
    };
    struct Case {
        u32 records, count;
        bool cut;
        u32 result, info_count;
    };
    for (const Case c : {Case{3, 3, false, 1, 3}, Case{3, 2, false, 1, 2}, Case{3, 3, true, 0, 2}, Case{52, 52, false, 1, 50},
                         Case{0, 0, false, 1, 0}}) {
        f.put32(list + 4, 0xEE);
        const u32 guard = list + 6408;
        f.put32(guard, 0xCAFEF00D);
        const u32 s = written(c.records, c.cut);
        deleted.clear();
        const auto g = f.run(test_support::kSyntheticSessionListRead, list, {c.count, s});
        EXPECT_EQ(g.eax & 0xFF, c.result) << c.records << " " << c.count;
        EXPECT_EQ(g.removed, 8u);
        EXPECT_EQ(f.u32(list + 4), c.info_count) << c.records << " " << c.count;
        for (u32 i = 0; i < c.info_count; ++i) {
            EXPECT_EQ(f.u32(list + 8 + 128 * i + 76), i);
            EXPECT_EQ(text_at(list + 8 + 128 * i + 40), "H" + std::to_string(i));
        }
        EXPECT_EQ(f.u32(guard), 0xCAFEF00Du) << "nothing past the list";
        EXPECT_EQ(std::count(deleted.begin(), deleted.end(), s), 1) << "the list's reference dropped";
    }
}

}  // namespace lan_announcement_tests
}  // namespace velora::test
