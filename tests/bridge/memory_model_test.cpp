// A randomised model test of the guest memory map against a
// brute-force oracle: the newest covering mapping per byte, one mapping
// serving a whole access, zero-length lookups by a newest-first scan,
// read-only writes refused, the lookup state across the 8/9 pending
// threshold, table-cache reuse and truncation. It runs with
// VLR_MEMORY_BUILD_CHECK off and on, each in its own process (the switch is
// read once per process).
#include "bridge/pc_race_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"

using velora::platform::PcRaceMemory;
using velora::platform::PcRaceUnmapped;
using Region = PcRaceMemory::Region;
using Span = PcRaceMemory::Span;

namespace {

// --- Oracle ---------------------------------------------------------------

struct Oracle {
    // Kept oldest first, in step with the map under test, so an index found here is also the
    // position in `memory_.regions()`. lookup_random compares pointers by that position.
    std::vector<Region> regions;

    // The newest mapping of non-zero length covering the byte.
    std::optional<std::size_t> newest_cover(std::uint64_t byte) const {
        for (std::size_t i = regions.size(); i-- > 0;) {
            const Region& r = regions[i];
            // The end is summed in 64 bits because mappings may run past the 32-bit space: base
            // 0xFFFFFFF0 with length 0x20 ends at 0x100000010, where a 32-bit sum would give 0x10
            // and cover nothing.
            if (r.length != 0 && r.base <= byte && byte < std::uint64_t{r.base} + r.length) return i;
        }
        return std::nullopt;
    }

    // The index of the mapping serving the access, or none.
    std::optional<std::size_t> serve(std::uint32_t address, std::size_t length) const {
        if (length == 0) {
            for (std::size_t i = regions.size(); i-- > 0;) {
                const Region& r = regions[i];
                // The end is inclusive here: base 0x1000 with length 0x10 serves 0x1010 but not
                // 0x1011, and a mapping of length zero serves just its base. The base test comes
                // first so that the subtraction cannot wrap.
                if (r.base <= address && std::uint64_t{address} - r.base <= r.length) return i;
            }
            return std::nullopt;
        }
        auto first = newest_cover(address);
        if (!first) return std::nullopt;
        // One byte with another newest cover, or with none, refuses the whole access. With
        // 0x1000..0x100F mapped first and 0x1008..0x100B mapped later, four bytes at 0x1006 start
        // in the older mapping and meet the newer one at 0x1008, so neither serves them.
        for (std::uint64_t b = std::uint64_t{address} + 1; b < std::uint64_t{address} + length; ++b)
            if (newest_cover(b) != first) return std::nullopt;
        return first;
    }

    // The table every build must produce: spans between neighbouring
    // boundaries, each with its newest cover, merged where they touch.
    std::vector<Span> table() const {
        std::set<std::uint64_t> bounds;
        for (const Region& r : regions)
            if (r.length != 0) {
                bounds.insert(r.base);
                bounds.insert(std::uint64_t{r.base} + r.length);
            }
        std::vector<Span> t;
        for (auto it = bounds.begin(); it != bounds.end() && std::next(it) != bounds.end(); ++it) {
            const std::uint64_t a = *it, b = *std::next(it);
            // No mapping starts or ends between two neighbouring boundaries, so the cover of the
            // first byte holds for the whole stretch.
            auto w = newest_cover(a);
            if (!w) continue;
            // A boundary of a hidden older mapping must not split a span. If the newest mapping
            // holds 0x1000..0x101F over an older 0x1010..0x1017, the three stretches join into one
            // span; a gap or a change of index starts a new one.
            if (!t.empty() && t.back().index == *w && t.back().end == a)
                t.back().end = b;
            else
                t.push_back(Span{a, b, *w});
        }
        return t;
    }
};

// The expected lookup state (pending, hot, warm, built tables), tracked beside the map.
struct StateModel {
    // A map starts without a table, so even an empty one builds at its first sized lookup.
    bool dirty = true;
    std::size_t built = 0;

    void added(std::size_t count) {
        // The count already includes the new mapping. With 12 built, the 20th mapping leaves 8
        // pending and the table stands; the 21st makes it dirty. While clean, `built` never
        // exceeds the count, so the subtraction cannot wrap.
        if (!dirty && count - built > 8) dirty = true;
    }
    void truncated(std::size_t old_count, std::size_t count) {
        // Dropping mappings that were still pending leaves the table valid; only a cut below
        // `built` takes away something the table refers to.
        if (count < old_count && count < built) dirty = true;
    }
    void sized_lookup(std::size_t count) {
        // A clean table is left alone even with mappings pending, so `built` stays behind the
        // count until the next build.
        if (dirty) {
            dirty = false;
            built = count;
        }
    }
};

// --- The test ---------------------------------------------------------------

struct Buffer {
    std::vector<std::uint8_t> bytes;
};

// Drives the real map, the oracle and the state model through the same random operations. Each
// change must reach all three, or the next check_state fails for a reason that is not the map's.
class ModelRun {
public:
    explicit ModelRun(std::uint64_t seed) : rng_(seed) {}

    void run(int steps) {
        // A failed ASSERT returns only from the helper it stands in, so the loop has to look for
        // the failure itself.
        for (int step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
            // Of 100 steps about 14 add, 3 truncate, 2 replay, 1 builds explicitly and 80 look up.
            const unsigned op = pick(100);
            if (op < 14)
                add_random();
            else if (op < 17)
                truncate_random();
            else if (op < 19)
                replay();
            else if (op < 20)
                build_and_compare_table();
            else
                lookup_random();
            check_state(step);
        }
    }

    std::size_t served = 0, refused = 0, read_only = 0, reused = 0, sweeps = 0;

private:
    // Takes the raw engine output rather than a standard distribution, whose results differ
    // between libraries. `n` must not be zero.
    unsigned pick(unsigned n) { return static_cast<unsigned>(rng_() % n); }

    // Addresses cluster in a small window (so mappings overlap a lot), with
    // a second window at the top of the 32-bit space.
    std::uint32_t random_address() {
        if (pick(10) == 0) return 0xFFFFFF80u + pick(0x80);
        return 0x1000u + pick(0x180);
    }

    void add(const Region& r) {
        map_.emplace_back(r);
        if (r.writable)
            memory_.map(r.base, r.host, r.length);
        else
            memory_.map_const(r.base, r.host, r.length);
        oracle_.regions.push_back(r);
        state_.added(oracle_.regions.size());
    }

    void add_random() {
        // At 48 mappings an add turns into a truncation. A replay does not pass through here, so
        // the count can still go higher.
        if (oracle_.regions.size() >= 48) return truncate_random();
        const std::size_t length = pick(8) == 0 ? 0 : 1 + pick(pick(4) == 0 ? 0x100 : 0x30);
        auto buffer = std::make_unique<Buffer>();
        // The spare byte gives a zero-length mapping a real host pointer as well.
        buffer->bytes.resize(length + 1);
        for (auto& b : buffer->bytes) b = static_cast<std::uint8_t>(rng_());
        Region r{random_address(), buffer->bytes.data(), length, pick(4) != 0};
        // Buffers stay until the run ends, even after their mapping is truncated, because a replay
        // may map the same host pointer again.
        buffers_.push_back(std::move(buffer));
        add(r);
    }

    void truncate_random() {
        const std::size_t old_count = oracle_.regions.size();
        // Reaches one past the current count: with 5 mappings it gives 0 to 6, so truncations that
        // drop nothing are tried too.
        const std::size_t count = pick(static_cast<unsigned>(old_count) + 2);
        memory_.truncate(count);
        if (count < old_count) {
            // The tail has to be copied before the resize below discards it. A truncation that
            // drops nothing keeps the earlier tail for replay.
            dropped_.assign(oracle_.regions.begin() + static_cast<std::ptrdiff_t>(count), oracle_.regions.end());
            oracle_.regions.resize(count);
            map_.resize(count);
        }
        state_.truncated(old_count, count);
    }

    // Re-adds the mappings dropped by the latest truncation: the runner's
    // pattern that the table cache serves.
    void replay() {
        for (const Region& r : dropped_) add(r);
        dropped_.clear();
    }

    void build_and_compare_table() {
        const std::size_t next_before = memory_.next_slot();
        memory_.build();
        // An explicit build takes in all pending mappings even when the table was clean, so the
        // model is set directly instead of through sized_lookup.
        state_.dirty = false;
        state_.built = oracle_.regions.size();
        // A build that leaves the next slot where it was is counted as served from the cache; one
        // that moves it counts as a sweep.
        if (memory_.next_slot() == next_before)
            ++reused;
        else
            ++sweeps;
        ASSERT_EQ(memory_.table(), oracle_.table());
        ASSERT_EQ(memory_.slot(memory_.current_slot()).regions, oracle_.regions);
    }

    void lookup_random() {
        // Shifts the address by -4 to +3 so that accesses straddle the edges of mappings. At the
        // top of the space the sum may wrap to a low address.
        const std::uint32_t address = random_address() - 4 + pick(8);
        const unsigned kind = pick(10);
        // Mostly widths of 1, 2 or 4 bytes; two in ten take any length up to 0x3F, which may again
        // be zero.
        const std::size_t length = kind == 0 ? 0 : kind < 8 ? (std::size_t{1} << pick(3)) : pick(0x40);
        const bool write = pick(3) == 0;
        const auto expected = oracle_.serve(address, length);

        const Region* found = memory_.find(address, length);
        if (length != 0) state_.sized_lookup(oracle_.regions.size());
        if (!expected) {
            ASSERT_EQ(found, nullptr) << describe(address, length);
        } else {
            ASSERT_NE(found, nullptr) << describe(address, length);
            // Compares the address of the entry, not its contents, so an equal mapping at another
            // position does not pass.
            ASSERT_EQ(found, &memory_.regions()[*expected]) << describe(address, length);
        }

        // The same access through `at` (and a typed accessor where one fits).
        try {
            std::uint8_t* p = memory_.at(address, length, write);
            ASSERT_TRUE(expected.has_value()) << describe(address, length);
            const Region& r = oracle_.regions[*expected];
            ASSERT_TRUE(r.writable || !write) << describe(address, length);
            ASSERT_EQ(p, r.host + static_cast<std::uint32_t>(address - r.base));
            ++served;
            if (length == 4) {
                if (write) {
                    const std::uint32_t value = static_cast<std::uint32_t>(rng_());
                    memory_.put32(address, value);
                    // The value must lie in host memory with its lowest byte first.
                    ASSERT_EQ(p[0], static_cast<std::uint8_t>(value));
                    ASSERT_EQ(p[3], static_cast<std::uint8_t>(value >> 24));
                } else {
                    ASSERT_EQ(memory_.u32(address), velora::driving::Bytes::load32(p));
                }
            }
        } catch (const PcRaceUnmapped& e) {
            ASSERT_FALSE(expected.has_value()) << describe(address, length);
            ASSERT_EQ(e.address, address);
            ASSERT_EQ(std::string(e.what()), PcRaceUnmapped::message(address, length));
            ++refused;
        } catch (const std::logic_error& e) {
            // This refusal is right only for a write that one mapping serves whole and that
            // mapping is read-only; an access no mapping serves must raise the unmapped error
            // instead.
            ASSERT_TRUE(expected.has_value()) << describe(address, length);
            ASSERT_TRUE(write);
            ASSERT_FALSE(oracle_.regions[*expected].writable);
            ASSERT_EQ(std::string(e.what()), PcRaceUnmapped::message(address, length) + " (read-only)");
            ++read_only;
        }
        if (length != 0) state_.sized_lookup(oracle_.regions.size());
    }

    void check_state(int step) {
        ASSERT_EQ(memory_.count(), oracle_.regions.size()) << "step " << step;
        ASSERT_EQ(memory_.regions(), oracle_.regions) << "step " << step;
        ASSERT_EQ(memory_.dirty(), state_.dirty) << "step " << step;
        // The built count is compared only while the table is clean, since the model does not
        // update it when the table goes dirty.
        if (!state_.dirty) {
            ASSERT_EQ(memory_.built_count(), state_.built) << "step " << step;
            ASSERT_LE(memory_.count() - std::min(memory_.count(), memory_.built_count()), 8u) << "step " << step;
        }
    }

    std::string describe(std::uint32_t address, std::size_t length) const {
        std::string s = "access 0x" + hex(address) + " +" + std::to_string(length) + " over";
        for (const Region& r : oracle_.regions)
            s += " {" + hex(r.base) + "," + std::to_string(r.length) + (r.writable ? ",w}" : ",r}");
        return s;
    }
    static std::string hex(std::uint64_t v) {
        char b[24];
        std::snprintf(b, sizeof b, "%llx", static_cast<unsigned long long>(v));
        return b;
    }

    std::mt19937_64 rng_;
    PcRaceMemory memory_;
    Oracle oracle_;
    StateModel state_;
    std::vector<Region> map_;
    std::vector<Region> dropped_;
    std::vector<std::unique_ptr<Buffer>> buffers_;
};

void run_model() {
    std::size_t served = 0, refused = 0, read_only = 0, reused = 0, sweeps = 0;
    // 40 seeds of 4000 steps make 160,000 steps, some 128,000 of them lookups, which leaves the
    // minimum counts below a wide margin.
    for (std::uint64_t seed = 1; seed <= 40 && !::testing::Test::HasFatalFailure(); ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        ModelRun run(seed);
        run.run(4000);
        served += run.served;
        refused += run.refused;
        read_only += run.read_only;
        reused += run.reused;
        sweeps += run.sweeps;
    }
    // Every outcome and both kinds of build were exercised.
    EXPECT_GT(served, 10000u);
    EXPECT_GT(refused, 10000u);
    EXPECT_GT(read_only, 1000u);
    EXPECT_GT(reused, 100u);
    EXPECT_GT(sweeps, 100u);
}

// Runs this binary again for the case below with the switch set or unset.
void run_child(bool check_on) {
    using velora::test_support::run_process;
    using velora::test_support::self_exe;
    std::vector<std::string> set{"VLR_MEMORY_MODEL_CHILD=1"};
    std::vector<std::string> unset;
    if (check_on)
        set.push_back("VLR_MEMORY_BUILD_CHECK=1");
    else
        unset.push_back("VLR_MEMORY_BUILD_CHECK");
    // The child has to be a fresh process because this one may have read the switch already.
    auto r = run_process({self_exe(), "--gtest_filter=MemoryModel.ChildRun"}, set, unset, 240000);
    ASSERT_FALSE(r.timed_out) << r.output;
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // A skipped case also exits with 0, so the exit code alone would not show that the model ran.
    EXPECT_NE(r.output.find("[  PASSED  ] 1 test"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(check_on ? "build check: on" : "build check: off"), std::string::npos) << r.output;
}

TEST(MemoryModel, ChildRun) {
    if (std::getenv("VLR_MEMORY_MODEL_CHILD") == nullptr) GTEST_SKIP() << "run by the BuildCheck cases";
    const bool on = std::getenv("VLR_MEMORY_BUILD_CHECK") != nullptr;
    // Confirms that the map saw the same switch as this test before any result is credited to that
    // mode.
    ASSERT_EQ(PcRaceMemory::build_check_enabled(), on);
    std::printf("build check: %s\n", on ? "on" : "off");
    run_model();
}

TEST(MemoryModel, RandomAgainstOracleBuildCheckOff) { run_child(false); }

TEST(MemoryModel, RandomAgainstOracleBuildCheckOn) { run_child(true); }

}  // namespace
