// The modules target's recorded calls: the calls of its pairs that the
// project's own flows made (fuzz/recorded/modules, kept by
// scripts/twins-record.sh), each written in the target's input form (byte
// 0 the pair, eight argument words, four-byte edits over the pair's
// blocks), so its pair lays the flow's state on both twins as it lays any
// input's:
//   - the transition's active read and token set (0x4C50C0, 0x4C50E0): the
//     active byte (0x84A9FD) and the token word (0x68A670) as the flow had
//     them, the call's word, and each other byte the flow had changed in
//     their blocks as an edit;
//   - the edited name's check (0x48F970): the flow's object placed at the
//     pair's object block (word 1 zero), its bytes as edits.
// EAX, which no recorded call carries, is laid 0. Bytes a call does not
// carry (those the flow had not changed since the module started) are the
// pair's own, as it lays them for any input.
//
// An input whose first byte is kFromFlow picks one (bytes 1 and 2,
// little-endian, modulo their count); its further bytes are XORed over the
// pair's input from its byte 1 on, so a run perturbs the flow's state as it
// does a laid one. The three-byte seed replays the call as recorded, and
// with VLR_TWIN_RULINGS_HELD set names a ruling that excuses a difference
// on it (`velora::fuzz::recorded_ruling_held`).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/twins/shared/twins_recorded.h"

namespace twins_modules_recorded {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using velora::test_support::RecordedTwinCall;

inline constexpr u8 kFromFlow = 0xF7;

struct Flowed {
    std::string name;
    std::vector<u8> input;
};

// A guest block of a pair as its edits name it: the edit's block index
// among the pair's blocks, its address and size.
struct EditBlock {
    u8 index;
    u32 at, size;
};

inline void put_word(std::vector<u8>& input, u32 i, u32 v) {
    for (u32 k = 0; k < 4; ++k) input[1 + 4 * i + k] = static_cast<u8>(v >> (8 * k));
}
// An edit of each byte of `from` (length `size`) the flow had changed,
// placed at the same offset of the pair's block `b`.
inline void edits_of(const RecordedTwinCall& c, const EditBlock& b, u32 from, std::vector<u8>& input) {
    for (u32 i = 0; i < b.size; ++i)
        if (velora::fuzz::recorded_covers(c, from + i))
            input.insert(input.end(), {b.index, static_cast<u8>(i), static_cast<u8>(i >> 8),
                                       velora::fuzz::recorded_byte(c, from + i)});
}

// The input that lays `c` with its pair at `pick`, or false where no pair
// lays that routine's recorded calls (`why` says so).
inline bool input_of(const RecordedTwinCall& c, std::size_t pick, std::vector<u8>& input, std::string& why) {
    input.assign(33, 0);
    input[0] = static_cast<u8>(pick);
    switch (c.routine) {
    case 0x4C50C0:
    case 0x4C50E0: {
        // The transition's blocks (kTransitionActive, kTransitionToken).
        put_word(input, 0, c.routine == 0x4C50E0 && !c.args.empty() ? c.args[0] : 0);
        put_word(input, 1, velora::fuzz::recorded_byte(c, 0x84A9FD));
        put_word(input, 2, velora::fuzz::recorded_word(c, 0x68A670));
        edits_of(c, {0, 0x84A9F0, 0x20}, 0x84A9F0, input);
        edits_of(c, {1, 0x68A660, 0x20}, 0x68A660, input);
        return true;
    }
    case 0x48F970:
        // The object block (kObjects, 0x40 bytes), the object at its start.
        edits_of(c, {0, 0x0C100000, 0x40}, c.self, input);
        return true;
    default: why = "no pair of the target lays its recorded calls"; return false;
    }
}

// The flows' calls (`calls`, the family's) as inputs, `index_of` giving a
// routine's pair.
using Calls = std::vector<velora::fuzz::NamedRecordedCall> (*)();
inline const std::vector<Flowed>& flowed(Calls calls, std::size_t (*index_of)(u32)) {
    static const std::vector<Flowed>* all = [calls, index_of] {
        auto* out = new std::vector<Flowed>();
        for (velora::fuzz::NamedRecordedCall& r : calls()) {
            Flowed f{r.name, {}};
            std::string why;
            const std::size_t pick = index_of(r.call.routine);
            if (pick > 0xFF || !input_of(r.call, pick, f.input, why)) {
                std::fprintf(stderr, "twins: %s of %06X cannot be laid: %s\n", r.name.c_str(), r.call.routine,
                             pick > 0xFF ? "no pair of this target" : why.c_str());
                __builtin_trap();
            }
            out->push_back(std::move(f));
        }
        return out;
    }();
    return *all;
}

// The input a recorded pick stands for (`out`), perturbed by the input's
// further bytes; false for an input that picks none.
inline bool from_flow(const u8* data, std::size_t size, Calls calls, std::size_t (*index_of)(u32), std::vector<u8>& out) {
    velora::fuzz::recorded_replaying() = nullptr;
    if (size == 0 || data[0] != kFromFlow) return false;
    const std::vector<Flowed>& all = flowed(calls, index_of);
    if (all.empty()) return false;
    const std::size_t at = (std::size_t{size > 1 ? data[1] : u8{0}} | std::size_t{size > 2 ? data[2] : u8{0}} << 8) % all.size();
    out = all[at].input;
    for (std::size_t i = 3; i < size; ++i) {
        const std::size_t to = 1 + (i - 3);
        if (to >= out.size()) out.resize(to + 1, 0);
        out[to] ^= data[i];
    }
    if (size <= 3) velora::fuzz::recorded_replaying() = all[at].name.c_str();
    return true;
}

}  // namespace twins_modules_recorded
