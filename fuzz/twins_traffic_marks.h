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

// States the traffic target's seeds lay that the race makes and the seed
// writer (fuzz/fuzz_seeds.cpp) holds no layout for: each function gives
// named inputs of twins_traffic_fuzz, laid as fuzz/twins_traffic_fuzz.cpp
// reads them.
namespace twins_traffic_seeds {

using Seed = std::pair<std::string, std::vector<std::uint8_t>>;

// The collision pass's head and eight car records (fuzz/twins_traffic_fuzz.cpp:
// an 8-byte head, 224 bytes a car over its work's fields): two LAN cars,
// both with state bit 0, race state 16, game mode 4, the second's box
// moving into the first's from the front; the other six absent.
inline std::vector<std::uint8_t> touching_pair() {
    std::vector<std::uint8_t> pass(8 + 224 * 8, 0);
    const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
    const auto putf = [&pass](std::size_t at, float v) { std::memcpy(pass.data() + at, &v, 4); };
    put32(0, 2u | (16u << 8) | (4u << 16));
    put32(4, 3);
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::size_t car = 8 + 224 * k;
        put32(car + 0, 1);
        put32(car + 8, k);
        putf(car + 12, 0), putf(car + 16, 0), putf(car + 20, 1.5f * static_cast<float>(k));
        putf(car + 44, 0), putf(car + 48, 0), putf(car + 52, 4.0f * static_cast<float>(k));
        putf(car + 32, k == 0 ? 0.5f : -0.5f);
        putf(car + 64, 0.5f);
        putf(car + 88, 1.0f);
        put32(car + 104, 1u << 8);
        putf(car + 144, 1.0f), putf(car + 148, 1.0f), putf(car + 152, 2.0f);
        putf(car + 156, -1.0f), putf(car + 160, -2.0f), putf(car + 164, 2.5f);
    }
    return pass;
}

// The pass's two cars as a LAN race leaves them at a contact: those of the
// touching pair, closing along z only (car 0 at z 0, car 1 at 1.5, each at
// 0.5 toward the other), each watching no partner (410) and with no face
// code on its box's first contact entry (-1).
inline std::vector<std::uint8_t> closing_pair() {
    std::vector<std::uint8_t> pass = touching_pair();
    const auto put32 = [&pass](std::size_t at, std::uint32_t v) { std::memcpy(pass.data() + at, &v, 4); };
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::size_t car = 8 + 224 * k;
        put32(car + 12, 0), put32(car + 16, 0), put32(car + 44, 0), put32(car + 48, 0);
        put32(car + 120, 410);
        put32(car + 176, 0xFFFFFFFFu);
    }
    return pass;
}

// A poke of a word into car `car`'s work at `place` (kind 0), after the records.
struct Poke {
    std::uint8_t car;
    std::uint16_t place;
    std::uint32_t value;
};
inline void add_pokes(std::vector<std::uint8_t>& in, std::initializer_list<Poke> pokes) {
    for (const Poke& p : pokes) {
        const std::uint8_t head[4] = {0, p.car, static_cast<std::uint8_t>(p.place & 0xFF), static_cast<std::uint8_t>(p.place >> 8)};
        in.insert(in.end(), head, head + 4);
        for (int k = 0; k < 4; ++k) in.push_back(static_cast<std::uint8_t>(p.value >> (8 * k)));
    }
}

// The collision pass (byte 0 0) over the closing pair on one course type
// and stage, one car ten road indices ahead of the other (the probe's
// position, +100): the later car of the order lies behind, and the pass
// leaves the pair alone; the other way round it takes them.
inline std::vector<Seed> racers_apart_on_the_course_seeds() {
    std::vector<Seed> out;
    for (const std::uint8_t ahead : {0, 1}) {
        std::vector<std::uint8_t> in{0};
        const std::vector<std::uint8_t> pass = closing_pair();
        in.insert(in.end(), pass.begin(), pass.end());
        add_pokes(in, {{ahead, 100, 10}});
        out.push_back({std::string("pass_car_") + char('0' + ahead) + "_ten_ahead", in});
    }
    // The closing pair with one car's box three times as wide as the
    // other's: the narrow car's corners cross into the wide box, the wide
    // car's pass beside the narrow one.
    for (const std::uint8_t wide : {0, 1}) {
        std::vector<std::uint8_t> in{0};
        std::vector<std::uint8_t> pass = closing_pair();
        const float x_max = 3.0f, x_min = -3.0f;
        std::memcpy(pass.data() + 8 + 224 * wide + 144, &x_max, 4);
        std::memcpy(pass.data() + 8 + 224 * wide + 156, &x_min, 4);
        in.insert(in.end(), pass.begin(), pass.end());
        out.push_back({std::string("pass_car_") + char('0' + wide) + "_three_times_as_wide", in});
    }
    // The same two racers counted while the second's slot has gone (its
    // slot state 0): the order holds the first alone.
    std::vector<std::uint8_t> in{0};
    std::vector<std::uint8_t> pass = closing_pair();
    const std::uint32_t first_only = 1;
    std::memcpy(pass.data() + 4, &first_only, 4);
    in.insert(in.end(), pass.begin(), pass.end());
    out.push_back({"pass_second_racer_gone", in});
    return out;
}

// The car reactions 0x4F6FE0 (byte 0 0xAB) and 0x4F76E0 (0xAC) over the
// touching pair, the cars' first box records' corner entries given sides
// (+888 + 52 k) and fractions along (+892 + 52 k): the first car's last
// corner touching (side 0), the second car's last corner touching far
// along, its first corner on side 0 far along, its third on side 1, its
// second on side 2 far along and near. Sides not laid stay none (-1).
inline std::vector<Seed> corner_sides_of_a_contact_seeds() {
    struct Corner {
        const char* name;
        std::uint8_t car, corner;
        std::uint32_t side;
        float along;
    };
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<Seed> out;
    for (const std::uint8_t pick : {11, 12}) {
        for (const Corner& c : {Corner{"first_car_last_corner_touching", 0, 3, 0, 0.0f},
                                Corner{"first_car_third_corner_on_side_1", 0, 2, 1, 0.0f},
                                Corner{"second_car_last_corner_far", 1, 3, 2, 1e6f},
                                Corner{"second_car_first_corner_side_0_far", 1, 0, 0, 1e6f},
                                Corner{"second_car_third_corner_on_side_1", 1, 2, 1, 0.0f},
                                Corner{"second_car_second_corner_side_2_far", 1, 1, 2, 1e6f},
                                Corner{"second_car_second_corner_side_2_near", 1, 1, 2, -1e6f}}) {
            std::vector<std::uint8_t> in{static_cast<std::uint8_t>(0xA0 + pick), 0, 1, 0};
            const float ratio = 0.75f;
            in.resize(8);
            std::memcpy(in.data() + 4, &ratio, 4);
            std::vector<std::uint8_t> pass = touching_pair();
            // Entry 0's side and fraction are the records' words 44 and 45.
            for (std::size_t car = 0; car < 2; ++car) std::memcpy(pass.data() + 8 + 224 * car + 4 * 44, &kNone, 4);
            in.insert(in.end(), pass.begin(), pass.end());
            std::uint32_t along = 0;
            std::memcpy(&along, &c.along, 4);
            add_pokes(in, {{c.car, static_cast<std::uint16_t>(888 + 52 * c.corner), c.side},
                           {c.car, static_cast<std::uint16_t>(892 + 52 * c.corner), along}});
            out.push_back({std::string(pick == 11 ? "react_" : "rival_react_") + c.name, in});
        }
    }
    return out;
}

// The contact side 0x4F6640 (byte 0 0xA0) over the touching pair from the
// first car's contact record on each face (+888) past the half of its edge
// (+892, 0.75 along).
inline std::vector<Seed> contact_past_the_half_seeds() {
    std::vector<Seed> out;
    for (const std::uint32_t face : {0u, 1u, 2u, 3u}) {
        std::vector<std::uint8_t> in{0xA0, 0, 1, 0};
        const float ratio = 0.75f, along = 0.75f;
        in.resize(8);
        std::memcpy(in.data() + 4, &ratio, 4);
        std::vector<std::uint8_t> pass = touching_pair();
        pass.resize(8 + 224 * 2);
        std::memcpy(pass.data() + 8 + 4 * 44, &face, 4);
        std::memcpy(pass.data() + 8 + 4 * 45, &along, 4);
        in.insert(in.end(), pass.begin(), pass.end());
        out.push_back({"contact_side_face_" + std::to_string(face) + "_past_the_half", in});
    }
    return out;
}

// The edge hit 0x4F86C0 (byte 0 0xB1) of a corner moving along x from
// 0.25 to 0.5 across a box whose x min edge is not a number (its other
// edges at 1 and -1): the crossing of that edge has no place along the
// path, so it is neither ahead nor behind.
inline std::vector<Seed> edge_not_a_number_seeds() {
    std::vector<std::uint8_t> in{0xB1, 0, 1, 0};
    const float ratio = 0.75f;
    in.resize(8);
    std::memcpy(in.data() + 4, &ratio, 4);
    std::vector<std::uint8_t> pass = touching_pair();
    pass.resize(8 + 224 * 2);
    const auto put_floats = [&pass](std::size_t at, std::initializer_list<float> fs) {
        for (const float f : fs) std::memcpy(pass.data() + at, &f, 4), at += 4;
    };
    put_floats(8 + 144, {1.0f});
    put_floats(8 + 152, {1.0f, __builtin_nanf("")});
    put_floats(8 + 160, {-1.0f});
    put_floats(8 + 224, {0.25f, 0.0f, 0.5f, 0.5f, 0.0f, 0.5f, 1.0f, 0.0f, 0.0f});
    in.insert(in.end(), pass.begin(), pass.end());
    return {{"contact_edge_hit_across_an_edge_not_a_number", in}};
}

// The momentum exchange 0x4F7BF0 (byte 0 0xA6) of the touching pair at a
// hard contact, both cars far past the medium speed (+452, 1,000 a frame).
inline std::vector<Seed> exchange_past_the_medium_speed_seeds() {
    std::vector<std::uint8_t> in{0xA6, 0, 1, 0};
    const float ratio = 0.75f, speed = 1000.0f;
    in.resize(8);
    std::memcpy(in.data() + 4, &ratio, 4);
    std::vector<std::uint8_t> pass = touching_pair();
    pass.resize(8 + 224 * 2);
    for (std::size_t car = 0; car < 2; ++car) std::memcpy(pass.data() + 8 + 224 * car + 64, &speed, 4);
    in.insert(in.end(), pass.begin(), pass.end());
    return {{"contact_exchange_past_the_medium_speed", in}};
}

// The rotation angles of a matrix (library row pick 40, 0x449640) whose
// third row's y is not a number, the second row level: the pitch is not a
// number either, which turns the heading round.
inline std::vector<Seed> matrix_with_an_unknown_row_seeds() {
    std::vector<std::uint8_t> row(32 + 256 + 128, 0);
    const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
    const auto put32 = [&row](std::size_t at, std::uint32_t v) { std::memcpy(row.data() + at, &v, 4); };
    row[0] = 40, row[5] = 1;
    put32(1, 0x1234), put32(8, 7), put32(12, 0), put32(16, 12);
    const float unknown = __builtin_nanf("");
    const float turn[9] = {1, 0, 0, 0, 1, 0, 0, unknown, 1};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) putf(32 + 48 + 16 * r + 4 * c, turn[3 * r + c]);
    return {{"row_angles_third_row_y_unknown", row}};
}

// A library row over the rows' usual block of small vectors and matrices
// (fuzz/twins_traffic_fuzz.cpp: EAX 0x1234, ECX 7, the stack at `depth`
// over a turn and a lift, argument words 0, 3 and 6): the pop (pick 4,
// 0x40A010) of a stack at its floor, whose depth goes below 0 and whose
// current matrix stays; the unit vector of vectors past the float range.
inline std::vector<Seed> matrix_stack_at_its_floor_seeds() {
    std::vector<std::uint8_t> row(32 + 256 + 128, 0);
    const auto putf = [&row](std::size_t at, float v) { std::memcpy(row.data() + at, &v, 4); };
    const auto put32 = [&row](std::size_t at, std::uint32_t v) { std::memcpy(row.data() + at, &v, 4); };
    for (std::uint32_t i = 0; i < 21; ++i) {
        putf(32 + 12 * i, 1.0f + static_cast<float>(i));
        putf(32 + 12 * i + 4, 2.0f - static_cast<float>(i));
        putf(32 + 12 * i + 8, 0.5f * static_cast<float>(i));
    }
    const float turn[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    const float lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    std::memcpy(row.data() + 288, turn, 64);
    std::memcpy(row.data() + 352, lift, 64);
    row[0] = 4, row[5] = 0;
    put32(1, 0x1234), put32(8, 7), put32(12, 0), put32(16, 3), put32(20, 6);
    std::vector<Seed> out{{"row_pop_at_the_floor", row}};
    // The unit vector (pick 19, 0x40EF00) of a vector whose squared length
    // overflows a float, and of one with a component not a number.
    row[0] = 19, row[5] = 1;
    for (const auto& [name, x] : {std::pair<const char*, float>{"row_unit_vector_past_the_float_range", 1e30f},
                                  {"row_unit_vector_of_an_unknown", __builtin_nanf("")}}) {
        putf(32, x), putf(36, 1.0f), putf(40, 0.5f);
        out.push_back({name, row});
    }
    return out;
}

// The camera blend weight (router row 0xF5, 0x4493E0) while the automatic
// scene's slot runs (flags 2) and its work stands in state 3, where the
// blend takes the whole weight; the frame weight a quarter.
inline std::vector<Seed> scene_camera_in_its_state_3_seeds() {
    std::vector<std::uint8_t> in(16, 0);
    in[0] = 0xF5;
    const float weight = 0.25f;
    std::memcpy(in.data() + 5, &weight, 4);
    in[9] = 2, in[10] = 3;
    return {{"camera_blend_scene_running_in_state_3", in}};
}

// The earliest goal's wait (race-entry row 0xC4, 0x456790) over a race
// table of no entries; an entry's liveness over one without a player.
inline std::vector<Seed> empty_race_table_seeds() {
    std::vector<std::uint8_t> in(30, 0);
    in[0] = 0xC4;
    const std::uint32_t clock = 1000;
    std::memcpy(in.data() + 13, &clock, 4);
    std::vector<Seed> out{{"entry_goal_wait_over_no_entries", in}};
    // An entry's liveness (row 0xC2, 0x456670) over a table of three whose
    // first entry names no session player (its player word 0xF...: none).
    std::vector<std::uint8_t> alive(30 + 108 * 8, 0);
    alive[0] = 0xC2, alive[17] = 3;
    std::memcpy(alive.data() + 13, &clock, 4);
    const std::uint32_t none = 0xF0000000u;
    std::memcpy(alive.data() + 30, &none, 4);
    out.push_back({"entry_alive_of_an_entry_without_a_player", alive});
    return out;
}

// The LAN traffic hand-over (router row 0xF6, 0x4780D0) on a spawned
// course whose traffic cars run on course type 1 at stage key 0 and whose
// two racers run on type 2 at key 1, a level apart, all on way 100: each
// traffic car ten road indices ahead of the racers across the types'
// join, which the pair test measures and then finds on another stage.
inline std::vector<Seed> racers_on_another_stage_seeds() {
    std::vector<std::uint8_t> in(280, 0);
    in[0] = 0xF6, in[1] = 2;
    const std::uint32_t states = 0xAAAu;  // slots 8 to 13 running
    std::memcpy(in.data() + 2, &states, 4);
    in[6] = 1;      // own machine 1, the traffic cars' driver 0
    in[8] = 0x0E;   // records 1 to 3 take part
    in[10] = 1;     // spawned
    in[11] = 8;     // lane ends from 0x200: type 1's last index 0x211
    for (std::size_t i = 0; i < 6; ++i) {
        const std::size_t c = 16 + 16 * i;
        const bool racer = i < 2;
        const std::int16_t position = racer ? 100 : 100 + 0x212 + 10;
        in[c] = racer ? 2 : 1;
        in[c + 1] = 1;
        std::memcpy(in.data() + c + 2, &position, 2);
        in[c + 4] = racer ? 1 : 0;
        in[c + 9] = static_cast<std::uint8_t>(i);
    }
    for (std::size_t p = 0; p < 8; ++p) in[272 + p] = static_cast<std::uint8_t>(0x30 + p);
    return {{"handover_racers_on_another_stage", in}};
}

// The category search by name (router row 0xF3, 0x4F1A90) and its count
// (0xF4, 0x4F1BA0) over a loaded file of three categories and one
// relocation, as the router's category seeds lay it (names and words from
// the same bytes): a name above every category, which the further entry
// after the table holds with its record offset at the file's end (128),
// in a file whose byte count stops 8 bytes short of it; and the count of a
// name the file does not hold.
inline std::vector<Seed> categories_of_a_short_file_seeds() {
    std::vector<Seed> out;
    for (const auto& [name, pick, which] : {std::tuple<const char*, std::uint8_t, std::uint8_t>{"category_further_record_past_the_file", 0xF3, 8},
                                           {"category_count_absent", 0xF4, 8}}) {
        const bool further = pick == 0xF3;
        std::vector<std::uint8_t> in{pick, 3, static_cast<std::uint8_t>(further ? 0x81 : 1), which,
                                     static_cast<std::uint8_t>(further ? 0x88 : 0)};
        for (std::uint8_t i = 0; i < 54; ++i) in.push_back(static_cast<std::uint8_t>(5 + 7 * i));
        // The ninth name's first letter the first whose hash lies above the
        // three categories' (the router's name hash, unsigned).
        const auto hash_of = [&](std::size_t k) {
            std::uint32_t h = 0;
            for (std::size_t c = 0; c < 6; ++c) h = h * 131u + static_cast<std::uint32_t>('A' + in[5 + 6 * k + c] % 26);
            return h;
        };
        if (further) {
            const std::uint32_t top = std::max({hash_of(0), hash_of(1), hash_of(2)});
            for (std::uint8_t letter = 0; letter < 26 && hash_of(8) <= top; ++letter) in[5 + 48] = letter;
        }
        for (std::uint8_t i = 0; i < 64; ++i) in.push_back(static_cast<std::uint8_t>(i % 32));
        if (further) {
            const std::uint32_t end = 128;
            std::memcpy(in.data() + 5 + 54 + 36 + 8 * 3, &end, 4);
        }
        out.push_back({name, in});
    }
    return out;
}

}  // namespace twins_traffic_seeds
