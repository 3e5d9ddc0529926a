// The frontend target's recorded calls: the calls of its pairs that the
// project's own flows made (fuzz/recorded/frontend, kept by
// scripts/twins-record.sh), each laid on both twins by the pair's own step
// in the step's input form, from the guest bytes the flow had at the call:
//   - the screen factories: ECX as the flow passed it (a flow passes none)
//     and the storage operator new hands out, which the module's heap
//     hands out zero-filled, so no heap bytes;
//   - the transition's active byte (0x4C5110): the sixteen guest bytes from
//     0x84A9F8;
//   - the base destructor and the sprite tint through the owner call
//     (0x48F4D0, 0x465770): the record at the flow's object, its place in
//     the block by the object's low bits, and the tint's colour word;
//   - the top screen (0x442EF0) and back to the root screens (0x444B20):
//     the owner record's stack depth and stacked screens (each handle of
//     the flow one of the rig's screens, in order of its first level), its
//     overlay, class word, overlay and pair stack bytes, and the call's
//     words. The screens' classes are the runtime's host objects' and no
//     guest bytes of the flow, so they are laid as class 0.
// Bytes a call does not carry (those the flow had not changed since the
// module started) are the step's own, as it lays them for any input.
//
// An input whose first byte is kFromFlow picks one (bytes 1 and 2,
// little-endian, modulo their count); its further bytes are XORed over the
// step's input from its byte 1 on, so a run perturbs the flow's state as it
// does a laid one. The three-byte seed replays the call as recorded, and
// with VLR_TWIN_RULINGS_HELD set names each ruling whose predicate holds on
// it (`velora::fuzz::recorded_ruling_held`).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/twins/shared/twins_recorded.h"

namespace twins_frontend_recorded {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using velora::test_support::RecordedTwinCall;

inline constexpr u8 kFromFlow = 0xFF;

// How a recorded call is laid: the step's input (its byte 0 unread), or the
// owner call's record and words.
enum class Form { input, owner_call };
struct Laid {
    Form form = Form::input;
    std::vector<u8> input;
    // The owner call's: the object's place, its record and colour word.
    u32 self = 0, colour = 0;
    std::vector<u8> record;
};

// The flow's handles of the owner's stack as the rig's screens: each new
// handle the next screen (0 to 3), none 4; a fifth distinct handle is one
// the layout cannot name.
struct HandleNames {
    std::vector<u32> seen;
    bool ok = true;
    u8 name(u32 handle) {
        if (handle == 0) return 4;
        for (std::size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == handle) return static_cast<u8>(i);
        if (seen.size() == 4) {
            ok = false;
            return 4;
        }
        seen.push_back(handle);
        return static_cast<u8>(seen.size() - 1);
    }
};

namespace owner {
// The owner record's words (runtime/object_records.h owner_layout).
inline constexpr u32 kClass = 8, kPairDepth = 544, kStack = 640, kStackDepth = 1156, kOverlay = 1160,
                     kOverlayUp = 1164;
}  // namespace owner

inline u32 word_at(const RecordedTwinCall& c, u32 at) { return velora::fuzz::recorded_word(c, at); }

// The laying of `c` in its pair's step, or false where no step lays that
// pair's recorded calls (`why` says so).
inline bool lay(const RecordedTwinCall& c, bool factory, Laid& out, std::string& why) {
    out = {};
    const u32 x86 = c.routine;
    if (factory) {
        // Byte 1: not exhausted, ECX's word from bits 2 on (a scratch word a
        // flow does not pass: 0); no heap bytes, the block zero-filled.
        out.input = {0, static_cast<u8>((c.self & 0x3F) << 2)};
        return true;
    }
    if (x86 == 0x4C5110) {
        out.input.push_back(0);
        for (u32 i = 0; i < 16; ++i) out.input.push_back(velora::fuzz::recorded_byte(c, 0x84A9F8 + i));
        return true;
    }
    if (x86 == 0x48F4D0 || x86 == 0x465770) {
        const u32 length = x86 == 0x48F4D0 ? 52 : 160;
        out.form = Form::owner_call;
        out.self = c.self & 0xFFC;
        for (u32 i = 0; i < length; ++i) out.record.push_back(velora::fuzz::recorded_byte(c, c.self + i));
        out.colour = c.args.empty() ? 0 : c.args[0];
        return true;
    }
    if (x86 == 0x442EF0) {
        // Bytes 1 and 2 the depth (its 139 values from -4), 3 to 6 the
        // screens' classes, 7 on each level's screen, 135 the word below
        // level 1.
        const std::int32_t depth = static_cast<std::int32_t>(word_at(c, c.self + owner::kStackDepth));
        if (depth < -4 || depth > 134) {
            why = "a stack depth past the layout's";
            return false;
        }
        out.input.assign(136, 0);
        out.input[1] = static_cast<u8>(depth + 4);
        out.input[2] = static_cast<u8>((depth + 4) >> 8);
        HandleNames names;
        for (u32 level = 1; level <= 128; ++level)
            out.input[6 + level] = names.name(word_at(c, c.self + owner::kStack + 4 * level));
        out.input[135] = names.name(word_at(c, c.self + owner::kStack));
        if (!names.ok) {
            why = "more than four screens on the stack";
            return false;
        }
        return true;
    }
    if (x86 == 0x444B20) {
        // Byte 1: the kept top, refresh and dropped overlay from the words,
        // the overlay up, the init's answer (1, as a screen's init the flow
        // ran), the class word; 2 the depth (0 to 6); 3 to 8 the stacked
        // screens; 9 the overlay's; 10 the pair stack depth; 11 to 14 what
        // the factory makes (the next screens); 15 to 18 the classes; 19
        // the kind table's old words.
        const std::int32_t depth = static_cast<std::int32_t>(word_at(c, c.self + owner::kStackDepth));
        if (depth < 0 || depth > 6) {
            why = "a stack depth past the layout's six";
            return false;
        }
        const auto arg = [&c](std::size_t i) { return i < c.args.size() ? c.args[i] & 1 : 0u; };
        const u8 overlay_up = velora::fuzz::recorded_byte(c, c.self + owner::kOverlayUp) & 1;
        const u8 class_word = word_at(c, c.self + owner::kClass) & 1;
        out.input.assign(20, 0);
        out.input[1] = static_cast<u8>(arg(0) | arg(1) << 1 | arg(2) << 2 | overlay_up << 3 | 1u << 4 | class_word << 5);
        out.input[2] = static_cast<u8>(depth);
        HandleNames names;
        for (std::int32_t i = 1; i <= depth; ++i)
            out.input[2 + static_cast<std::size_t>(i)] = names.name(word_at(c, c.self + owner::kStack + 4 * static_cast<u32>(i)));
        out.input[9] = names.name(word_at(c, c.self + owner::kOverlay));
        out.input[10] = velora::fuzz::recorded_byte(c, c.self + owner::kPairDepth) % 36;
        for (std::size_t i = 0; i < 4; ++i) out.input[11 + i] = static_cast<u8>(i);
        if (!names.ok) {
            why = "more than four screens on the stack";
            return false;
        }
        return true;
    }
    why = "no step of the target lays its recorded calls";
    return false;
}

// The recorded call an input picks, with the input's further bytes XORed
// over its laying.
inline Laid perturbed(const Laid& l, const u8* data, std::size_t size) {
    Laid out = l;
    std::vector<u8>& bytes = out.form == Form::input ? out.input : out.record;
    const std::size_t from = out.form == Form::input ? 1 : 0;
    for (std::size_t i = 3; i < size; ++i) {
        const std::size_t at = from + (i - 3);
        if (at >= bytes.size() && out.form == Form::owner_call) break;  // the record keeps its length
        if (at >= bytes.size()) bytes.resize(at + 1, 0);
        bytes[at] ^= data[i];
    }
    return out;
}

}  // namespace twins_frontend_recorded
