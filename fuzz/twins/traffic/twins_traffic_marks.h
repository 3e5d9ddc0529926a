// The compared blocks of a traffic rig (some 2.5 MB: the LAN race's
// records, the car works, the course) taken, put back and compared a 4 KB
// chunk at a time where a write marked it (PcWriteMarks,
// bridge/pc_race_memory.h), rather than whole four times an input.
//
// The rig's base (its blocks as made) is kept whole. The live blocks and
// each copy (`Shot`) know the chunks where they may differ from it: the
// live ones those written since the base was last put back, a copy those
// the live ones had when it was taken. Taking a copy copies those chunks,
// putting one back the chunks either side may hold apart, and two copies
// are compared where either may differ from the base; every other chunk
// holds the base's bytes on both. Blocks of two chunks or less are not
// tracked: they count as written at every run and are copied and compared
// whole (a write costs a pass over the tracked ranges, and the rigs' dozens
// of small image and record blocks cost more marked than copied). A write
// that no map marks (a host
// pointer a body kept) would go unseen: every 32nd time the marks are read
// the unmarked chunks are compared with the base too, and one that differs
// stops the run as the rig's own fault.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bridge/pc_race_memory.h"

namespace twins_traffic_marks {

using u8 = std::uint8_t;
using velora::platform::PcWriteMarks;

// A copy of a rig's compared blocks, then the bytes the rig adds (its
// matrix stack as a caller reads it) as one more block, compared whole.
struct Shot {
    std::vector<std::vector<u8>> blocks;
    std::vector<u8> extra;
    std::vector<u8> apart;  // a flag a chunk: may differ from the base
    std::size_t count() const { return blocks.size() + 1; }
    const std::vector<u8>& block(std::size_t b) const { return b < blocks.size() ? blocks[b] : extra; }
    std::vector<u8>& block(std::size_t b) { return b < blocks.size() ? blocks[b] : extra; }
};

class Blocks {
public:
    static constexpr std::size_t kChunk = PcWriteMarks::kBlock;
    static constexpr unsigned kAuditEvery = 32;
    static constexpr std::size_t kSmallest = 2;  // chunks of a block left untracked

    // Tracks `live` and keeps its bytes as the base.
    void track(const std::vector<std::vector<u8>*>& live) {
        live_ = live;
        marks_ = PcWriteMarks{};
        first_.clear();
        std::size_t chunks = 0;
        base_.blocks.clear();
        always_.clear();
        for (const std::vector<u8>* b : live_) {
            const std::size_t n = (b->size() + kChunk - 1) / kChunk;
            if (n > kSmallest) marks_.track(b->data(), b->size());
            first_.push_back(chunks);
            chunks += n;
            always_.resize(chunks, n > kSmallest ? 0 : 1);
            base_.blocks.push_back(*b);
        }
        first_.push_back(chunks);
        base_.apart.assign(chunks, 0);
        apart_ = always_;
        marks_.clear();
    }
    // Marks every write while a rig's input runs, and no longer.
    struct Active {
        explicit Active(Blocks& b) : previous(PcWriteMarks::active()) { PcWriteMarks::activate(&b.marks_); }
        ~Active() { PcWriteMarks::activate(previous); }
        Active(const Active&) = delete;
        Active& operator=(const Active&) = delete;
        PcWriteMarks* previous;
    };

    // The live blocks made the base again.
    void put_base() { put(base_); }
    // `to` made the live blocks (the extra block is the rig's).
    void take(Shot& to) {
        fold();
        if (to.blocks.size() != live_.size()) {
            to.blocks = base_.blocks;
            to.apart.assign(apart_.size(), 0);
        }
        for_each_chunk([&](std::size_t b, std::size_t c, std::size_t at, std::size_t n) {
            if (apart_[c] == 0 && to.apart[c] == 0) return;
            std::memcpy(to.blocks[b].data() + at, live_[b]->data() + at, n);
        });
        to.apart = apart_;
    }
    // The live blocks made `from`.
    void put(const Shot& from) {
        fold();
        for_each_chunk([&](std::size_t b, std::size_t c, std::size_t at, std::size_t n) {
            if (apart_[c] == 0 && from.apart[c] == 0) return;
            std::memcpy(live_[b]->data() + at, from.blocks[b].data() + at, n);
        });
        apart_ = from.apart;
    }
    // After a caller changed `s`'s bytes [at, at + n) of block `b` itself.
    void changed(Shot& s, std::size_t b, std::size_t at, std::size_t n) const {
        if (b >= live_.size() || n == 0) return;
        for (std::size_t c = at / kChunk; c <= (at + n - 1) / kChunk; ++c) s.apart[first_[b] + c] = 1;
    }
    // Whether block `b` holds the same bytes in both copies; with `nan_only`
    // given, where it differs, whether it differs only in words where both
    // hold a NaN (the predicate over each differing chunk's bytes).
    template <class NanOnly>
    bool same_or(const Shot& x, const Shot& y, std::size_t b, NanOnly&& nan_only) const {
        if (b >= live_.size()) return x.extra == y.extra || (x.extra.size() == y.extra.size() && nan_only(x.extra.data(), y.extra.data(), x.extra.size()));
        const std::size_t size = base_.blocks[b].size();
        for (std::size_t c = first_[b]; c < first_[b + 1]; ++c) {
            if (x.apart[c] == 0 && y.apart[c] == 0) continue;
            const std::size_t at = (c - first_[b]) * kChunk, n = std::min(kChunk, size - at);
            const u8* p = x.blocks[b].data() + at;
            const u8* q = y.blocks[b].data() + at;
            if (std::memcmp(p, q, n) != 0 && !nan_only(p, q, n)) return false;
        }
        return true;
    }
    bool same(const Shot& x, const Shot& y, std::size_t b) const {
        return same_or(x, y, b, [](const u8*, const u8*, std::size_t) { return false; });
    }
    bool same(const Shot& x, const Shot& y) const {
        for (std::size_t b = 0; b < x.count(); ++b)
            if (!same(x, y, b)) return false;
        return true;
    }

private:
    template <class F>
    void for_each_chunk(F&& f) const {
        for (std::size_t b = 0; b < live_.size(); ++b) {
            const std::size_t size = live_[b]->size();
            for (std::size_t c = first_[b]; c < first_[b + 1]; ++c) {
                const std::size_t at = (c - first_[b]) * kChunk;
                f(b, c, at, std::min(kChunk, size - at));
            }
        }
    }
    // The chunks written since the last time joined to the live ones apart.
    void fold() {
        const bool audit = ++folds_ % kAuditEvery == 0;
        for (std::size_t c = 0; c < apart_.size(); ++c) apart_[c] |= always_[c];
        for (std::size_t b = 0; b < live_.size(); ++b) {
            std::size_t n = 0;
            const u8* marked = marks_.blocks_of(live_[b]->data(), live_[b]->size(), n);
            for (std::size_t c = 0; marked != nullptr && c < n; ++c) {
                if (marked[c] != 0) apart_[first_[b] + c] = 1;
                if (!audit || apart_[first_[b] + c] != 0) continue;
                const std::size_t at = c * kChunk, len = std::min(kChunk, live_[b]->size() - at);
                if (std::memcmp(live_[b]->data() + at, base_.blocks[b].data() + at, len) != 0) {
                    std::fprintf(stderr,
                                 "twins_traffic: the rig missed a write: block %zu's bytes from +0x%zx changed with no "
                                 "write marked\n",
                                 b, at);
                    __builtin_trap();
                }
            }
        }
        marks_.clear();
    }

    std::vector<std::vector<u8>*> live_;
    std::vector<std::size_t> first_;  // each block's first chunk, then the count
    Shot base_;
    std::vector<u8> apart_;
    std::vector<u8> always_;  // the chunks of the blocks not tracked
    PcWriteMarks marks_;
    unsigned folds_ = 0;
};

}  // namespace twins_traffic_marks
