// The record type registry and the record inbox: the registry singleton and
// its clean-up, creation by number, the inbox's 29 registrations, the record
// reader over typed and untyped streams with its id check, and pushed
// messages. The registry's register slot, the factories and the records'
// own readers are the image's routines: stand-ins here keep their
// contracts (a factory's record counts 0 and carries its number; a record
// reads its id as two typed words and one flag bit).
#include <map>

#include "netlib_records_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {

constexpr std::uint32_t kRegistryWord = 0x85DECC, kRegistryVtable = 0x5EC36C, kFactories = 0x5EB7E8;

class InboxTest : public RecordsFixture {
protected:
    std::uint32_t services = 0, record_vtable = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> registered;  // number, factory
    std::vector<std::uint32_t> created, read_by;
    bool refuse_next = false;

    void SetUp() override {
        RecordsFixture::SetUp();
        f.block(0x85DEC0, 0x20);  // the registry word
        f.image32(kRegistryVtable, {kDeleter, kSlotPair});
        std::vector<std::uint32_t> factories(3 * 29, 0);
        for (std::uint32_t n = 0; n < 29; ++n) factories[3 * n + 1] = kSlotBare;
        f.image32(kFactories, factories);
        f.image32(0x60822C, {kDeleter});
        record_vtable = f.bump(8);
        f.put32(record_vtable, kDeleter);
        f.put32(record_vtable + 4, kSlotOne);
        services = f.bump(20);
        f.put32(kNetRegistryWord, services);  // the service registry, made already
        f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            if (refuse_next) {
                refuse_next = false;
                return 0u;
            }
            return x.bump(c.args[0]);
        });
        // Register: the number's node in the registry's map, its value
        // replaced when the number is there already.
        f.stand_in(kSlotPair, 8, [this](TranslatedFixture& x, const PcRaceCall& c) {
            registered.push_back({c.args[0], c.args[1]});
            const std::uint32_t map = c.ecx + 4, key = c.args[0];
            std::uint32_t h = 0;
            for (int i = 0; i < 4; ++i) h = h * 31 + ((key >> (8 * i)) & 0xFF);
            const std::uint32_t head = x.u32(map + 16) + 4 * (h & (x.u32(map + 4) - 1));
            for (std::uint32_t n = x.u32(head); n != 0; n = x.u32(n + 8))
                if (x.u32(n + 4) == key) {
                    x.put32(n, c.args[1]);
                    return 0u;
                }
            const std::uint32_t node = x.bump(12);
            x.put32(node, c.args[1]);
            x.put32(node + 4, key);
            x.put32(node + 8, x.u32(head));
            x.put32(head, node);
            x.put32(map, x.u32(map) + 1);
            return 0u;
        });
        // A factory's record: counted 0, its number at +8, no id yet.
        f.stand_in(kSlotBare, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const std::uint32_t r = x.bump(32);
            x.put32(r, record_vtable);
            x.put8(r + 8, static_cast<std::uint8_t>((x.u32(c.ecx) - kFactories) / 12 + 1));
            created.push_back(r);
            return r;
        });
        // A record reads its id (two typed words) and a typed flag bit, and
        // drops the stream reference it was given.
        f.stand_in(kSlotOne, 4, [this](TranslatedFixture& x, const PcRaceCall& c) -> std::uint32_t {
            read_by.push_back(c.ecx);
            const std::uint32_t s = c.args[0];
            bool ok = true;
            for (std::uint32_t o : {24u, 28u}) {
                std::uint64_t v = 0;
                ok = ok && typed(x, s, 8) && take_bits(x, s, 32, v);
                if (ok) x.put32(c.ecx + o, static_cast<std::uint32_t>(v));
            }
            std::uint64_t flag = 0;
            ok = ok && typed(x, s, 1) && take_bits(x, s, 1, flag);
            release(x, s);
            return ok ? 1 : 0;
        });
    }
    static bool typed(TranslatedFixture& x, std::uint32_t s, std::uint32_t tag) {
        std::uint64_t v = 0;
        return x.u8(s + 33) != 1 || (take_bits(x, s, 5, v) && v == tag);
    }
    void release(TranslatedFixture& x, std::uint32_t o) {
        const std::uint32_t n = x.u32(o + 4) - 1;
        x.put32(o + 4, n);
        if (n == 0) deleted.push_back(o);
    }
    std::uint32_t inbox() {
        const std::uint32_t box = f.bump(20);
        f.put32(box, 0x5151);
        for (std::uint32_t i = 4; i < 20; ++i) f.put8(box + i, 0xA5);  // each field's write shows
        const auto r = f.run(0x52A2E0, box, {0x0A0A});
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax, box);
        return box;
    }
    // A record of `number` with its id and flag in a stream.
    void push(std::uint32_t s, std::uint32_t number, std::uint32_t low, std::uint32_t high, bool whole = true) {
        put(s, 8, number, 32);
        put(s, 8, low, 32);
        put(s, 8, high, 32);
        if (whole) put(s, 1, 1, 1);
    }
    std::vector<std::uint32_t> held_records(std::uint32_t box) const {
        std::vector<std::uint32_t> e;
        for (std::uint32_t i = 0; i < f.u32(box + 16); ++i) e.push_back(f.u32(f.u32(box + 8) + 4 * i));
        return e;
    }
    std::uint32_t cleanups() const { return f.u32(services + 12); }
    // The node the register stand-in keeps for `number` in the registry's map.
    std::uint32_t node_of(std::uint32_t registry, std::uint32_t number) const {
        std::uint32_t h = 0;
        for (int i = 0; i < 4; ++i) h = h * 31 + ((number >> (8 * i)) & 0xFF);
        const std::uint32_t map = registry + 4;
        for (std::uint32_t n = f.u32(f.u32(map + 16) + 4 * (h & (f.u32(map + 4) - 1))); n != 0; n = f.u32(n + 8))
            if (f.u32(n + 4) == number) return n;
        ADD_FAILURE() << "no node of " << number;
        return 0;
    }
};

TEST_F(InboxTest, RegistryAccessorAndCleanUp) {
    // What a get that makes the registry writes over the blocks to come: the
    // registry (its vtable, an empty map of four buckets at the load 0.75
    // with its heads cleared) and its word; then, open, its clean-up in the
    // service registry's list, whose storage grows to `room` words (the
    // clean-ups so far copied in, this one after them).
    const auto made = [&](std::uint32_t at, bool made_one, std::uint32_t room) {
        test_support::GuestWrites w;
        std::uint32_t next = at;
        if (made_one) {
            w.u32(at, kRegistryVtable).u32(at + 4, 0).u32(at + 8, 4).f32(at + 12, 0.75f).u32(at + 16, 3);
            w.u32(at + 20, at + 32).u32(kRegistryWord, at);
            for (std::uint32_t i = 0; i < 4; ++i) w.u32(at + 32 + 4 * i, 0);
            next = at + 48;
        }
        if (room != 0) {
            const std::uint32_t count = cleanups() + 1;
            for (std::uint32_t i = 0; i < count; ++i) w.u32(next + 4 * i, 0x528150);
            w.u32(services + 4, next).u32(services + 12, count);
            if (room != f.u32(services + 8)) w.u32(services + 8, room);
        }
        return w;
    };
    const auto get = [&](bool made_one, std::uint32_t room) {
        const std::uint32_t at = f.heap_next;
        fill_block_to_come(at, 0x60);
        const test_support::GuestWrites want = made(at, made_one, room);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::uint32_t r = f.run(0x52A240, 0, {}).eax;
        EXPECT_TRUE(diff.wrote(want)) << std::hex << at;
        return r;
    };
    // A clean-up deletes the registry (the deleter marks it) and clears its
    // word; with none, it writes nothing.
    const auto clean_up = [&](std::uint32_t registry) {
        test_support::GuestWrites want;
        if (registry != 0) want.u32(registry + 4, 0xDDDD).u32(kRegistryWord, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x528150, 0, {});
        EXPECT_TRUE(diff.wrote(want));
    };
    const std::uint32_t first = get(true, 1);
    ASSERT_NE(first, 0u);
    EXPECT_EQ(f.u32(kRegistryWord), first);
    EXPECT_EQ(f.u32(first), kRegistryVtable);
    EXPECT_EQ(f.u32(first + 8), 4u);  // the map's 4 buckets
    const auto again = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52A240, 0, {}).eax, first);
    EXPECT_TRUE(again.wrote(test_support::GuestWrites()));
    ASSERT_EQ(cleanups(), 1u);
    EXPECT_EQ(f.u32(f.u32(services + 4)), 0x528150u);
    // The clean-up destroys it; the next call builds and registers again.
    clean_up(first);
    EXPECT_EQ(deleted, std::vector<std::uint32_t>{first});
    EXPECT_EQ(f.u32(kRegistryWord), 0u);
    clean_up(0);
    EXPECT_EQ(deleted.size(), 1u);
    const std::uint32_t second = get(true, 2);
    EXPECT_NE(second, 0u);
    EXPECT_EQ(cleanups(), 2u);
    // Closed: a registry all the same, no clean-up registered.
    clean_up(second);
    f.put8(services + 16, 1);
    const std::uint32_t closed = get(true, 0);
    EXPECT_NE(closed, 0u);
    EXPECT_EQ(cleanups(), 2u);
    // A refused block: 0 stored and answered, the clean-up still registered.
    clean_up(closed);
    f.put8(services + 16, 0);
    refuse_next = true;
    EXPECT_EQ(get(false, 4), 0u);
    EXPECT_EQ(f.u32(kRegistryWord), 0u);
    EXPECT_EQ(cleanups(), 3u);
}

TEST_F(InboxTest, CreationByNumber) {
    const std::uint32_t registry = f.bump(32);
    // Over a pattern: the vtable and an empty map of four buckets at the
    // load 0.75 over heads from the heap, each cleared.
    for (std::uint32_t i = 0; i < 32; ++i) f.put8(registry + i, 0xA5);
    const std::uint32_t heads = f.heap_next;
    fill_block_to_come(heads, 16);
    test_support::GuestWrites made;
    made.u32(registry, kRegistryVtable).u32(registry + 4, 0).u32(registry + 8, 4).f32(registry + 12, 0.75f);
    made.u32(registry + 16, 3).u32(registry + 20, heads);
    for (std::uint32_t i = 0; i < 4; ++i) made.u32(heads + 4 * i, 0);
    const auto built = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x52EFF0, registry, {});
    EXPECT_TRUE(built.wrote(made));
    EXPECT_EQ(r.eax, registry);
    EXPECT_EQ(f.u32(registry), kRegistryVtable);
    // Type 0 before any registration: a line, 0, nothing written.
    const auto none = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x52EFE0, registry, {0});
    EXPECT_TRUE(none.wrote(test_support::GuestWrites()));
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax, 0u);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(logs[0].site, logs[0].site + 4),
              (std::vector<std::uint32_t>{0x5EC294, 0x5EC378, 54, 0x5EA6B8}));
    EXPECT_EQ(logs[0].text, 0x5EC338u);
    EXPECT_EQ(logs[0].format, 0x5EC3DCu);
    // The inbox registers 1 to 29 in order, each with a factory of its own.
    f.put32(kRegistryWord, registry);
    inbox();
    ASSERT_EQ(registered.size(), 29u);
    for (std::uint32_t n = 1; n <= 29; ++n) {
        EXPECT_EQ(registered[n - 1].first, n);
        EXPECT_EQ(f.u32(registered[n - 1].second), kFactories + 12 * (n - 1));
    }
    // A fresh record on every call, the factory's alone (its vtable and
    // number); 0 and 30 find none and write nothing.
    const std::uint32_t record = f.heap_next;
    const auto fresh = test_support::GuestDiff::writable(f.memory);
    const std::uint32_t a = f.run(0x52EFE0, registry, {7}).eax;
    EXPECT_TRUE(fresh.wrote(test_support::GuestWrites().u32(record, record_vtable).u8(record + 8, 7))) << std::hex << a;
    const std::uint32_t b = f.run(0x52EFE0, registry, {7}).eax;
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(f.u8(a + 8), 7);
    EXPECT_EQ(refs(a), 0u);
    logs.clear();
    const auto missing = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52EFE0, registry, {30}).eax, 0u);
    EXPECT_EQ(f.run(0x52EFE0, registry, {0}).eax, 0u);
    EXPECT_TRUE(missing.wrote(test_support::GuestWrites()));
    EXPECT_EQ(logs.size(), 2u);
}

TEST_F(InboxTest, ConstructionRegistersAnew) {
    const std::uint32_t box = inbox();
    EXPECT_EQ(f.u32(box), 0x5151u);  // +0 not written
    EXPECT_EQ(f.u32(box + 4), 0x0A0Au);
    EXPECT_EQ(f.read(box + 8, 12), std::vector<std::uint8_t>(12, 0));
    EXPECT_EQ(registered.size(), 29u);
    EXPECT_EQ(cleanups(), 1u);
    // A second inbox: 29 new factories, one registry, one clean-up. With
    // the registry there, it writes its own fields, each factory's block
    // (the word of its entry in the image's table) and, through the register
    // stand-in, each number's node taking the new factory.
    const std::uint32_t registry = f.u32(kRegistryWord);
    const auto anew = [&](std::uint32_t at, std::uint32_t word, std::uint32_t from) {
        test_support::GuestWrites w;
        w.u32(at + 4, word).bytes(at + 8, std::vector<std::uint8_t>(12, 0));
        for (std::uint32_t n = from, block = at + TranslatedFixture::block_size(20); n <= 29; ++n, block += 16)
            w.u32(block, kFactories + 12 * (n - 1)).u32(node_of(registry, n), block);
        return w;
    };
    const std::uint32_t again = f.bump(20);
    f.put32(again, 0x5151);
    for (std::uint32_t i = 4; i < 20; ++i) f.put8(again + i, 0xA5);
    const auto second = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52A2E0, again, {0x0A0A}).eax, again);
    EXPECT_TRUE(second.wrote(anew(again, 0x0A0A, 1)));
    ASSERT_EQ(registered.size(), 58u);
    EXPECT_NE(registered[30].second, registered[1].second);
    EXPECT_EQ(cleanups(), 1u);
    // A refused factory is not registered.
    registered.clear();
    const std::uint32_t refused = f.bump(20);
    for (std::uint32_t i = 4; i < 20; ++i) f.put8(refused + i, 0xA5);
    refuse_next = true;
    const auto short_one = test_support::GuestDiff::writable(f.memory);
    f.run(0x52A2E0, refused, {0});
    EXPECT_TRUE(short_one.wrote(anew(refused, 0, 2)));
    EXPECT_EQ(registered.size(), 28u);
    EXPECT_EQ(registered[0].first, 2u);
}

TEST_F(InboxTest, RecordReader) {
    const std::uint32_t box = inbox();
    struct Step {
        const char* what;
        bool typed;
        std::uint32_t number, low, high;
        bool whole, wrong_tag;
        std::uint32_t al, count;
        bool kept;
    };
    const Step steps[] = {
        {"untyped 5 with a new id", false, 5, 11, 0, true, false, 1, 1, true},
        {"a wrong tag", true, 5, 12, 0, true, true, 0, 1, false},
        {"number 30", true, 30, 13, 0, true, false, 1, 1, false},
        {"id 0", true, 6, 0, 0, true, false, 1, 2, true},
        {"id 0 again", true, 6, 0, 0, true, false, 1, 3, true},
        {"a duplicate id", true, 7, 11, 0, true, false, 1, 3, false},
        {"the same low word, another high", true, 7, 11, 1, true, false, 1, 4, true},
        {"a failed read, a new id", true, 8, 14, 0, false, false, 0, 5, true},
    };
    std::uint32_t capacity_seen[6] = {};
    for (const Step& s : steps) {
        logs.clear();
        created.clear();
        read_by.clear();
        const std::uint32_t st = held(stream(0, s.typed ? 1 : 0));
        if (s.wrong_tag) put(st, 3, 5, 8);
        else push(st, s.number, s.low, s.high, s.whole);
        auto r = f.run(0x52A800, box, {st});
        EXPECT_EQ(r.removed, 4u) << s.what;
        EXPECT_EQ(r.eax & 0xFF, s.al) << s.what;
        EXPECT_EQ(f.u32(box + 16), s.count) << s.what;
        EXPECT_NE(std::find(deleted.begin(), deleted.end(), st), deleted.end()) << s.what << ": stream released";
        if (s.wrong_tag || s.number == 30) {
            EXPECT_TRUE(created.empty()) << s.what;
            // A wrong tag is reported by the stream first.
            ASSERT_EQ(logs.size(), s.wrong_tag ? 2u : 1u) << s.what;
            if (s.wrong_tag) {
                EXPECT_EQ(logs[0].site[2], 508u) << s.what;
            }
            EXPECT_EQ(logs.back().site[2], 54u) << s.what;
            continue;
        }
        ASSERT_EQ(created.size(), 1u) << s.what;
        EXPECT_EQ(read_by, created) << s.what;
        const std::uint32_t rec = created[0];
        const bool there = held_records(box).back() == rec;
        EXPECT_EQ(there, s.kept) << s.what;
        if (s.kept) EXPECT_EQ(refs(rec), 1u) << s.what;
        else EXPECT_NE(std::find(deleted.begin(), deleted.end(), rec), deleted.end()) << s.what;
        if (s.count < std::size(capacity_seen)) capacity_seen[s.count] = f.u32(box + 12);
    }
    // Capacity 0 to 1, 2, then 4.
    EXPECT_EQ(capacity_seen[1], 1u);
    EXPECT_EQ(capacity_seen[2], 2u);
    EXPECT_EQ(capacity_seen[3], 4u);
    EXPECT_EQ(capacity_seen[4], 4u);
    // The held records keep their ids; the id check answers for them.
    EXPECT_EQ(f.run(0x529B00, box, {11, 0}).eax & 0xFF, 0u);
    EXPECT_EQ(f.run(0x529B00, box, {11, 1}).eax & 0xFF, 0u);
    EXPECT_EQ(f.run(0x529B00, box, {11, 2}).eax & 0xFF, 1u);
    EXPECT_EQ(f.run(0x529B00, box, {14, 0}).removed, 8u);
}

TEST_F(InboxTest, AppendWithoutMemory) {
    const std::uint32_t box = inbox();
    const std::uint32_t st = held(stream(0, 1));
    push(st, 5, 21, 0);
    // The registry, factory and record exist; the growth's block is refused.
    f.stand_in(kNetAlloc, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 4 && !created.empty() ? 0u : x.bump(c.args[0]);
    });
    // The stream read to its end and let go, the record made, its id read
    // in (its words over a pattern) and, with nowhere to keep it, let go;
    // the inbox untouched.
    const std::uint32_t record = f.heap_next;
    for (std::uint32_t i = 24; i < 32; ++i) f.put8(record + i, 0xA5);
    test_support::GuestWrites want;
    want.u32(st + 4, 0xDDDD).u32(st + 28, f.u32(st + 20));
    want.u32(record, record_vtable).u32(record + 4, 0xDDDD).u8(record + 8, 5).u32(record + 24, 21).u32(record + 28, 0);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52A800, box, {st}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(f.u32(box + 16), 0u);
    EXPECT_EQ(f.u32(box + 12), 0u);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), created[0]), deleted.end());
}

TEST_F(InboxTest, NoRegistry) {
    // The registry's block is refused: nothing is registered through it and
    // no record is asked of it; the number read still answers 1.
    f.stand_in(kNetAlloc, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        return c.args[0] == 32 ? 0u : x.bump(c.args[0]);
    });
    f.put8(services + 16, 1);  // closed: each try registers no clean-up
    const std::uint32_t box = inbox();
    EXPECT_TRUE(registered.empty());
    EXPECT_EQ(f.u32(kRegistryWord), 0u);
    const std::uint32_t st = held(stream(0, 1));
    push(st, 5, 1, 0);
    // The number read (the flag bit, its tag and its word), the stream let
    // go: nothing else is written.
    const auto diff = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52A800, box, {st}).eax & 0xFF, 1u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(st + 4, 0xDDDD).u32(st + 28, 1 + 5 + 32)));
    EXPECT_TRUE(created.empty());
    EXPECT_EQ(f.u32(box + 16), 0u);
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), st), deleted.end());
}

TEST_F(InboxTest, PushedMessages) {
    const std::uint32_t box = inbox();
    const std::uint32_t m = f.bump(20);
    f.run(0x55C690, m, {3, 1});
    f.put32(m + 4, 1);
    const std::uint32_t payload = f.u32(m + 12);
    push(payload, 9, 31, 0);
    // The payload read to its end, the record made (its id over a pattern)
    // and held in the inbox's storage grown to one, the message let go.
    const std::uint32_t record = f.heap_next, storage = record + TranslatedFixture::block_size(32);
    for (std::uint32_t i = 24; i < 32; ++i) f.put8(record + i, 0xA5);
    test_support::GuestWrites want;
    want.u32(m + 4, 0xDDDD).u32(payload + 28, f.u32(payload + 20));
    want.u32(record, record_vtable).u32(record + 4, 1).u8(record + 8, 9).u32(record + 24, 31).u32(record + 28, 0);
    want.u32(storage, record).u32(box + 8, storage).u32(box + 12, 1).u32(box + 16, 1);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x52A940, box, {m});
    EXPECT_TRUE(diff.wrote(want));
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(r.eax & 0xFF, 1u);
    ASSERT_EQ(held_records(box).size(), 1u);
    EXPECT_EQ(f.u8(held_records(box)[0] + 8), 9);
    // The message went with its last reference; its payload stream's
    // reference taken for the reader was released again.
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), m), deleted.end());
    EXPECT_EQ(refs(payload), 1u);
    // No payload: 0, nothing read, the message still released.
    const std::uint32_t empty = f.bump(20);
    f.run(0x55C690, empty, {3, 1});
    f.put32(empty + 4, 1);
    f.put32(empty + 12, 0);
    created.clear();
    const auto unread = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x52A940, box, {empty}).eax & 0xFF, 0u);
    EXPECT_TRUE(unread.wrote(test_support::GuestWrites().u32(empty + 4, 0xDDDD)));
    EXPECT_TRUE(created.empty());
    EXPECT_NE(std::find(deleted.begin(), deleted.end(), empty), deleted.end());
}

}  // namespace
}  // namespace velora::test
