// The game's sort and its seven comparators: the comparisons and exchanges
// against a reference that follows the sort's steps on host elements, with
// equal keys in every table, and the ranking tables' helpers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "bridge/guest_qsort.h"
#include "frame_fixture.h"
#include "support/guest_ranges.h"

namespace {

using velora::test_support::FrameFixture;
using velora::test_support::GuestDiff;
using velora::test_support::GuestRanges;
using velora::test_support::GuestWrites;
using u32 = std::uint32_t;
using Element = std::vector<std::uint8_t>;
using Trace = std::vector<std::tuple<char, u32, u32>>;

// The array whose comparisons are logged. A second copy at 0x3F0000 goes through the qsort member,
// so both sorts start from the same bytes.
constexpr u32 kBase = 0x300000;
constexpr u32 kCars = 0x400000;  // car works of slots 8..55, 4,336 bytes apart

// The top byte is widened to u32 before its shift: as a plain int, a byte of 0x80 or more would be
// shifted into the sign bit.
u32 load32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff sort_diff(const FrameFixture& f) {
    // Taken before the call under test and asked afterwards through wrote(). An empty GuestWrites
    // then means that no byte outside the scratch stack changed.
    return GuestDiff::writable_but(f.memory, velora::platform::traffic_module::kScratchFloor,
                               velora::platform::traffic_module::kScratchTop -
                                   velora::platform::traffic_module::kScratchFloor);
}

// The sort's steps over indexes of a host array.
void reference_sort(std::vector<Element>& e, const std::function<int(const Element&, const Element&)>& cmp,
                    Trace& trace) {
    const int n = static_cast<int>(e.size());
    if (n < 2) return;
    // Logs positions, not element values, and in argument order. Some comparators answer
    // differently once their arguments are swapped, so c(a, b) and c(b, a) are different steps.
    auto c = [&](int a, int b) {
        trace.emplace_back('c', a, b);
        return cmp(e[a], e[b]);
    };
    // An exchange of a position with itself is logged too. The short-range loop makes one whenever
    // the largest element already stands at hi, and the traces must agree on it.
    auto s = [&](int a, int b) {
        trace.emplace_back('s', a, b);
        std::swap(e[a], e[b]);
    };
    std::vector<std::pair<int, int>> stack;
    int lo = 0, hi = n - 1;
    for (;;) {
        const int size = hi - lo + 1;
        bool popped = false;
        if (size <= 8) {
            // Up to 8 elements: selection of the largest, moved to the end. The strict > 0 keeps
            // the first of equal keys. Ascending keys 3, 1, 2 give c(1,0), c(2,0), s(0,2), then
            // c(1,0), s(0,1), and end as 1, 2, 3.
            for (; hi > lo; --hi) {
                int m = lo;
                for (int p = lo + 1; p <= hi; ++p)
                    if (c(p, m) > 0) m = p;
                s(m, hi);
            }
            popped = true;
        } else {
            // The middle of 0..8 is 4, of 0..39 it is 20. The three conditional exchanges put the
            // ends and the middle in order, which leaves the median at mid as the pivot.
            int mid = lo + size / 2;
            if (c(lo, mid) > 0) s(lo, mid);
            if (c(lo, hi) > 0) s(lo, hi);
            if (c(mid, hi) > 0) s(mid, hi);
            // Both scans step before they compare, so the ends, already ordered against the pivot,
            // are not compared again in the first round.
            int l = lo, h = hi;
            while (true) {
                // The upward scan comes in two halves so that the pivot is never compared with
                // itself: the first stops on reaching mid, the second steps over it and runs on to
                // hi at most.
                if (mid > l)
                    do ++l;
                    while (l < mid && c(l, mid) <= 0);
                if (mid <= l)
                    do ++l;
                    while (l <= hi && c(l, mid) <= 0);
                do --h;
                while (h > mid && c(h, mid) > 0);
                if (h < l) break;
                s(l, h);
                // The exchange has just moved the pivot from h to l. Without following it, later
                // comparisons would use some other element as the pivot.
                if (mid == h) mid = l;
            }
            // Undoes one step, because the loops below decrement before they compare. They walk h
            // down past keys equal to the pivot, and past the pivot itself, so that these drop out
            // of the left part.
            ++h;
            if (mid < h)
                do --h;
                while (h > mid && c(h, mid) == 0);
            if (mid >= h)
                do --h;
                while (h > lo && c(h, mid) == 0);
            // The longer part is stacked and the shorter one goes on at once, which keeps the
            // stack shallow. Parts of fewer than two elements are dropped; if the shorter one is
            // dropped, the next range comes off the stack.
            if (h - lo >= hi - l) {
                if (lo < h) stack.emplace_back(lo, h);
                if (l < hi) lo = l;
                else popped = true;
            } else {
                if (l < hi) stack.emplace_back(l, hi);
                if (lo < h) hi = h;
                else popped = true;
            }
        }
        // The current range is finished. The most recently stacked one follows, and an empty stack
        // ends the sort.
        if (popped) {
            if (stack.empty()) return;
            std::tie(lo, hi) = stack.back();
            stack.pop_back();
        }
    }
}

struct Comparator {
    u32 address;
    // Size of one element in bytes, and the stride used to turn guest addresses back into indexes.
    u32 width;
    // Element i of a run (keys drawn from a small range, so equal keys come up).
    std::function<Element(FrameFixture&, std::mt19937&, u32 i)> make;
    // Only the sign, or zero, steers the sort. The fixture is passed because some elements hold
    // just a slot index, and their keys are read from the car works in guest memory.
    std::function<int(FrameFixture&, const Element&, const Element&)> reference;
};

float f32_of(const std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// The other bytes are zero. An at2 of 0 means no second word, so the float can't be placed at
// offset 0.
Element word_element(u32 width, u32 at, u32 value, u32 at2 = 0, float f = 0.0f) {
    Element e(width, 0);
    std::memcpy(e.data() + at, &value, 4);
    if (at2 != 0) std::memcpy(e.data() + at2, &f, 4);
    return e;
}

// Valid from index 8 up; a smaller one would wrap to an address below kCars.
u32 car_work(u32 index) { return kCars + 4336 * (index - 8); }

std::vector<Comparator> comparators() {
    // The indexes are distinct but the keys behind them repeat. The longest run, 40, reaches slot
    // 47, inside the 48 works the fixture fills.
    auto index_element = [](FrameFixture&, std::mt19937&, u32 i) { return word_element(4, 0, 8 + i); };
    // Takes a long long so that the difference of any two 32-bit keys fits without overflow.
    auto sign = [](long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
    return {
        {0x46E420, 4, index_element,
         [](FrameFixture& f, const Element& a, const Element& b) {
             // Never 0: equal keys give -1 whichever comes first, and a NaN on either side gives
             // 1. The sort's steps over keys equal to the pivot therefore stop at once here.
             const float ka = f.memory.f32(car_work(load32(a.data())) + 768);
             const float kb = f.memory.f32(car_work(load32(b.data())) + 768);
             return ka > kb || ka != ka || kb != kb ? 1 : -1;
         }},
        {0x4765A0, 28,
         [](FrameFixture&, std::mt19937& r, u32) {
             return word_element(28, 4, static_cast<u32>(static_cast<int>(r() % 7) - 3));
         },
         [sign](FrameFixture&, const Element& a, const Element& b) {
             return sign(static_cast<long long>(static_cast<int>(load32(a.data() + 4))) -
                         static_cast<int>(load32(b.data() + 4)));
         }},
        {0x4765D0, 28,
         [](FrameFixture&, std::mt19937& r, u32) {
             // Values on both sides of the sign bit: read as signed, 0x80000000 would fall below 0
             // instead of above 0x7FFFFFFF. The larger unsigned key goes first.
             const u32 keys[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
             return word_element(28, 20, keys[r() % 5]);
         },
         [](FrameFixture&, const Element& a, const Element& b) {
             const u32 ka = load32(a.data() + 20), kb = load32(b.data() + 20);
             return kb > ka ? 1 : kb == ka ? 0 : -1;
         }},
        {0x4772D0, 20,
         [](FrameFixture&, std::mt19937& r, u32) {
             // 5 and 0x80000005 differ by 0x80000000 in both directions, which is negative as an
             // int, so each claims to come before the other. The result then depends on the exact
             // order of comparisons. 0.5 is listed twice to make full ties more frequent.
             const u32 keys[] = {5, 6, 0x80000005, 7};
             const float fractions[] = {0.25f, 0.5f, 0.5f};
             return word_element(20, 0, keys[r() % 4], 4, fractions[r() % 3]);
         },
         [](FrameFixture&, const Element& a, const Element& b) {
             const u32 ka = load32(a.data()), kb = load32(b.data());
             if (ka != kb) return static_cast<int>(kb - ka);  // wrapped, as the game
             const float fa = f32_of(a.data() + 4), fb = f32_of(b.data() + 4);
             return fa == fb ? 0 : fb > fa ? 1 : -1;
         }},
        {0x477310, 8,
         [](FrameFixture&, std::mt19937& r, u32 i) {
             // The second word carries the element's number. Equal keys thus stay distinguishable,
             // and the byte check shows which of them landed where.
             const u32 keys[] = {1, 2, 0x80000001, 0xFFFFFFFF};
             return word_element(8, 0, keys[r() % 4], 4, static_cast<float>(i));
         },
         [](FrameFixture&, const Element& a, const Element& b) {
             return static_cast<int>(load32(b.data()) - load32(a.data()));
         }},
        {0x479360, 4, index_element,
         [](FrameFixture& f, const Element& a, const Element& b) {
             // The larger 16-bit word goes first: with 1 and 3, d is -2 and the result 1, so the
             // first element belongs after the second.
             const int d = f.memory.i16(car_work(load32(a.data())) + 100) - f.memory.i16(car_work(load32(b.data())) + 100);
             return d < 0 ? 1 : d > 0 ? -1 : -1;  // ties: the plain distance ahead, never negative
         }},
        {0x4793C0, 4, index_element,
         [](FrameFixture& f, const Element& a, const Element& b) {
             const u32 ca = car_work(load32(a.data())), cb = car_work(load32(b.data()));
             const int d = f.memory.i16(ca + 100) - f.memory.i16(cb + 100);
             // Orders by the sum of the float at +4176 and the word at +100, larger first. With
             // 0.5 and 2 against 0.0 and 3, s is 0.5 - 1 = -0.5, below 0.0, which gives 1.
             const float s = f.memory.f32(ca + 4176) + static_cast<float>(d);
             return s < f.memory.f32(cb + 4176) ? 1 : -1;
         }},
    };
}

struct SortTest : ::testing::Test {
    FrameFixture f;
    SortTest() {
        f.block(kBase, 0x1000);
        f.block(0x3F0000, 0x1000);
        f.block(kCars, 4336 * 48);
        f.block(0x799B30, 410 * 60);
        f.block(0x80FB00, 0x40);
        f.block(0x804388, 4);
        // Ties measure how far one car is ahead of the other: every car one
        // length long, and no car far enough for the heading to count.
        f.block(0x5B3000, 0x1000);
        f.block(0x628000, 0x1000);
        for (u32 t = 0; t < 8; ++t) f.memory.put16(0x5B3DE4 + 2 * t, 1);
        f.memory.putf(0x62813C, 1.0e30f);
        // Section mode of the course difference: no game call is made.
        f.memory.put32(0x80FB14, 1);
        f.memory.put16(0x804388, 100);
        // A fixed seed keeps the keys the same on every run. With 48 cars and at most 6 values per
        // key, ties are certain.
        std::mt19937 r(7);
        for (u32 i = 8; i < 56; ++i) {
            const u32 car = car_work(i);
            // Each slot's 60-byte table entry points at its car work; the reference functions
            // reach the same works through car_work.
            f.memory.put32(0x799B38 + 60 * i, car);
            f.memory.putf(car + 768, static_cast<float>(r() % 4) - 1.5f);
            f.memory.put16(car + 100, static_cast<std::uint16_t>(r() % 5));
            f.memory.putf(car + 4176, static_cast<float>(r() % 6) * 0.5f);
        }
    }
};

TEST_F(SortTest, ComparisonsAndExchangesFollowTheSortsSteps) {
    std::mt19937 r(11);
    for (const Comparator& c : comparators()) {
        // 1 does nothing, 2 and 8 stay in the selection loop, 9 is the shortest run to be
        // partitioned, and 40 leaves parts to be sorted in their turn.
        for (u32 n : {1u, 2u, 8u, 9u, 40u}) {
            SCOPED_TRACE(std::to_string(c.address) + " n=" + std::to_string(n));
            std::vector<Element> host;
            // Both guest copies must be made before the reference runs, since it sorts host in
            // place. From then on host is the expected result.
            for (u32 i = 0; i < n; ++i) host.push_back(c.make(f, r, i));
            for (u32 i = 0; i < n; ++i) std::memcpy(f.memory.at(kBase + c.width * i, c.width, true), host[i].data(), c.width);
            for (u32 i = 0; i < n; ++i)
                std::memcpy(f.memory.at(0x3F0000 + c.width * i, c.width, true), host[i].data(), c.width);

            Trace expected;
            reference_sort(host, [&](const Element& a, const Element& b) { return c.reference(f, a, b); }, expected);

            Trace seen;
            auto index = [&](u32 at) { return (at - kBase) / c.width; };
            // The first callback supplies each comparison's answer. The second only logs: the
            // exchange itself is the sort's own work, as the byte check below requires.
            velora::platform::guest_qsort_580cb0(
                f.memory, kBase, n, c.width,
                [&](u32 a, u32 b) {
                    seen.emplace_back('c', index(a), index(b));
                    return f.t.compare(c.address, a, b);
                },
                [&](u32 a, u32 b) { seen.emplace_back('s', index(a), index(b)); });
            EXPECT_EQ(seen, expected);
            for (u32 i = 0; i < n; ++i)
                EXPECT_EQ(std::memcmp(f.memory.at(kBase + c.width * i, c.width, false), host[i].data(), c.width), 0) << i;

            // The member sorts the same copy to the same bytes.
            f.t.qsort_580cb0(0x3F0000, n, c.width, c.address);
            EXPECT_EQ(std::memcmp(f.memory.at(0x3F0000, c.width * n, false), f.memory.at(kBase, c.width * n, false),
                                  c.width * n),
                      0);
            // Guards against two empty traces agreeing: every run of two or more must have logged
            // steps.
            EXPECT_EQ(expected.empty(), n < 2);
        }
    }
}

// Keys 0x80000000 apart order by the sign of their wrapped difference, and
// 0x4765D0 reads its key unsigned.
TEST_F(SortTest, WrappedAndUnsignedKeys) {
    // 0x40 apart, so that the keys at +0, +4 and +20 of the two elements don't overlap.
    const u32 a = kBase, b = kBase + 0x40;
    f.memory.put32(a, 1);
    f.memory.put32(b, 0x80000002);
    // 0x80000002 - 1 is 0x80000001, negative as an int, so key 1 goes first although larger keys
    // normally do. The exact value is checked here, where the traces only show its sign.
    EXPECT_EQ(f.t.compare(0x477310, a, b), static_cast<int>(0x80000001u));
    EXPECT_EQ(f.t.compare(0x4772D0, a, b), static_cast<int>(0x80000001u));
    f.memory.put32(a + 20, 0xFFFFFFFF);
    f.memory.put32(b + 20, 1);
    EXPECT_EQ(f.t.compare(0x4765D0, a, b), -1);  // 0xFFFFFFFF sorts first
    EXPECT_EQ(f.t.compare(0x4765D0, b, a), 1);
    f.memory.put32(a + 4, 0xFFFFFFFF);  // -1, signed
    f.memory.put32(b + 4, 1);
    EXPECT_EQ(f.t.compare(0x4765A0, a, b), -1);
}

TEST_F(SortTest, NothingHappensBelowTwoElementsOrAtWidthZeroAndUnknownComparatorsRefuse) {
    // Elements out of order, so that any exchange shows.
    for (u32 i = 0; i < 5; ++i) f.memory.put32(kBase + 4 * i, 50 - i);
    {
        const GuestDiff diff = sort_diff(f);
        // 0x123456 is no known comparator, yet neither call throws: one element, or a width of
        // zero, returns before the comparator matters.
        f.t.qsort_580cb0(kBase, 1, 4, 0x123456);
        f.t.qsort_580cb0(kBase, 5, 0, 0x123456);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    // Two elements in descending order, enough for the sort to need its comparator.
    f.memory.put32(kBase, 2);
    f.memory.put32(kBase + 4, 1);
    const GuestDiff diff = sort_diff(f);
    EXPECT_THROW(f.t.qsort_580cb0(kBase, 2, 4, 0x123456), std::logic_error);
    EXPECT_TRUE(diff.wrote(GuestWrites())) << "refused before any exchange";
    // An array that would wrap past 2^32 is refused before any comparison.
    EXPECT_THROW(f.t.qsort_580cb0(0xFFFFFFF0, 8, 4, 0x477310), velora::platform::PcRaceUnmapped);
}

// ---- The ranking tables' helpers ----------------------------------------------

struct RankTest : ::testing::Test {
    FrameFixture f;
    static constexpr u32 kRecords = 0x500000, kRows = 0x510000, kEntry = 0x520000, kCar = 0x530000;
    RankTest() {
        f.block(0x80FB00, 0x40);
        // One record more in front: a failed lookup answers kRecords - 160, the place of record
        // -1.
        f.block(kRecords - 160, 160 * 9);
        f.block(kRows, 28 * 8);
        f.block(kEntry, 64);
        f.block(kCar, 4336);
        f.block(0x5B4430, 4);
        f.block(0x799B30, 410 * 60);
        f.memory.putf(0x5B4430, 256.0f);
        f.memory.put32(0x80FB00, kRecords);
        f.memory.put32(0x80FB20, kRows);
        // An id byte of 0xFF at +16 marks a row as free.
        for (u32 i = 0; i < 8; ++i) f.memory.put8(kRows + 28 * i + 16, 0xFF);
    }
};

TEST_F(RankTest, EntrySetKeepsTheFractionAboveZero) {
    // The entry and the word after it hold 0xA5 before each call: its three
    // words, the whole, the fraction and their sum, and no more.
    const auto entry_set = [&](u32 whole, float at) {
        // The fill makes a stored zero visible as a change, and the fourth word shows any write
        // past the entry's 12 bytes.
        for (u32 o = 0; o < 16; ++o) f.memory.put8(kEntry + o, 0xA5);
        const GuestDiff diff = sort_diff(f);
        f.t.entry_set(kEntry, whole, at);
        return diff;
    };
    EXPECT_TRUE(entry_set(7, 2.75f).wrote(GuestWrites().u32(kEntry, 7).f32(kEntry + 4, 0.75f).f32(kEntry + 8, 7.75f)));
    EXPECT_TRUE(entry_set(7, -1.0f).wrote(GuestWrites().u32(kEntry, 7).f32(kEntry + 4, 0.0f).f32(kEntry + 8, 7.0f)));
    // Beyond the conversion's range the integer indefinite is taken away.
    const GuestDiff far = entry_set(0, 3.0e9f);
    EXPECT_EQ(f.memory.f32(kEntry + 4), 3.0e9f + 2147483648.0f);
    EXPECT_TRUE(far.wrote(GuestWrites().u32(kEntry, 0).f32(kEntry + 4, 3.0e9f + 2147483648.0f).f32(kEntry + 8, f.memory.f32(kEntry + 8))));
}

TEST_F(RankTest, PlacesAndSharesConvertAsTheGameDoes) {
    f.memory.put16(kCar + 608, 10);
    f.memory.putf(kCar + 3036, 0.5f);
    // 10 * 256 less 0.5 * 256.
    EXPECT_EQ(f.t.car_place(kCar), 2560u - 128u);
    f.memory.put32(kRecords + 60, 3);
    f.memory.putf(kRecords + 64, 12.25f);
    // 3 * 256 less 0.25 * 256: only the fractional part of 12.25 counts.
    EXPECT_EQ(f.t.racer_place(kRecords), 768u - 64u);
    // Operands unsigned: 0xFFFFFFFF / 2 * 2 is 2^32 after rounding, 0 in the
    // low word.
    EXPECT_EQ(f.t.share(300, 600, 1000), 500u);
    EXPECT_EQ(f.t.share(0xFFFFFFFF, 1, 1), 0u);
    EXPECT_EQ(f.t.share(1, 0, 5), 0u);  // infinite: outside the range
}

TEST_F(RankTest, InsertStopsAtTheFirstFreeOrSameRow) {
    f.memory.put32(0x80FB04, 3);
    f.memory.put8(kRows + 28 * 1 + 16, 2);  // row 1 holds id 2, row 0 free
    // The word at +12 is not among the expected writes below, so it has to keep this fill.
    for (u32 o = 0; o < 28; ++o)
        if (o != 16) f.memory.put8(kRows + o, 0xA5);  // row 0 free, its other bytes of their own
    {
        const GuestDiff diff = sort_diff(f);
        f.t.insert_4765f0(2, 1, 2, 3, 10, 20, 30, 40, 0);
        // Every field of the row: first, second, the player flag, the id and
        // the three attributes, the value and the address.
        EXPECT_TRUE(diff.wrote(GuestWrites()
                                   .u32(kRows, 10)
                                   .u32(kRows + 4, 20)
                                   .u32(kRows + 8, 0)
                                   .bytes(kRows + 16, {2, 1, 2, 3})
                                   .u32(kRows + 20, 30)
                                   .u32(kRows + 24, 40)));
    }
    // Row 0 was free and came first: a second row for id 2.
    EXPECT_EQ(f.memory.u8(kRows + 16), 2u);
    EXPECT_EQ(f.memory.u32(kRows + 4), 20u);
    EXPECT_EQ(f.memory.u32(kRows + 24), 40u);
    f.t.insert_4765f0(2, 1, 2, 3, 11, 21, 31, 41, 0);
    // Row 2 is still free: the second insert stopped at row 0, which now holds id 2, and did not
    // go on to a free row.
    EXPECT_EQ(f.memory.u8(kRows + 28 * 2 + 16), 0xFFu);
    // A negative count inserts nothing.
    f.memory.put32(0x80FB04, 0xFFFFFFFF);
    const GuestDiff diff = sort_diff(f);
    f.t.insert_4765f0(5, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(diff.wrote(GuestWrites()));
}

TEST_F(RankTest, RecordLookupAndTheLeadingCars) {
    f.memory.put32(0x80FB04, 2);
    f.memory.put32(kRecords + 76, 12);
    f.memory.put8(kRecords + 112, 1);
    f.memory.put32(kRecords + 160 + 76, 0xFFFFFFFF);
    // 12 is found in record 0, but the expected answer is record 1, the number stored at record
    // 0's +112. An id that isn't found gives the address one record before the first.
    EXPECT_EQ(f.t.racer_by_id_476380(12), kRecords + 160);
    EXPECT_EQ(f.t.racer_by_id_476380(13), kRecords - 160);

    f.block(0x64E190, 8);
    f.memory.put32(0x799B38 + 60 * 12, 0x777000);
    // The table entry of slot 8, 0x799B38 + 60 * 8, which stands for the player's car.
    f.memory.put32(0x799D18, 0x888000);
    // The word at 0x64E190 is the leader's record number: 0 leads to slot 12's car, 1 to a record
    // without a car and so to 0, and -1 to the player's car.
    f.memory.put32(0x64E190, 0);
    EXPECT_EQ(f.t.leader_car_4773f0(), 0x777000u);
    f.memory.put32(0x64E190, 1);
    EXPECT_EQ(f.t.leader_car_4773f0(), 0u);
    f.memory.put32(0x64E190, 0xFFFFFFFF);
    EXPECT_EQ(f.t.leader_car_4773f0(), 0x888000u);
    // Without the racer records the leader is the player too.
    const u32 records = f.memory.u32(0x80FB00);
    f.memory.put32(0x64E190, 0);
    f.memory.put32(0x80FB00, 0);
    EXPECT_EQ(f.t.leader_car_4773f0(), 0x888000u);
    // Put back because the ranking checks below go through the records again.
    f.memory.put32(0x80FB00, records);

    // Two ranking entries, 20 bytes apart, each with a record number at +16. An entry whose record
    // has no car is passed over, -1 stands for the player, and an empty ranking gives 0.
    f.memory.put32(0x80FB1C, kEntry);
    f.memory.put32(0x80FB2C, 2);
    f.memory.put32(kEntry + 16, 1);   // record 1: no car
    f.memory.put32(kEntry + 36, 0);   // record 0: slot 12
    EXPECT_EQ(f.t.first_racer_car_477390(), 0x777000u);
    f.memory.put32(kEntry + 16, 0xFFFFFFFF);
    EXPECT_EQ(f.t.first_racer_car_477390(), 0x888000u);
    f.memory.put32(0x80FB2C, 0);
    EXPECT_EQ(f.t.first_racer_car_477390(), 0u);
}

}  // namespace
