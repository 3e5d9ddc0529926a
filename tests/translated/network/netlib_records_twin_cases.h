// The record routines' twin cases: the native rows of LAN play, the network
// set's translations and the bulk set's copies answer this one table (the
// object's words before and after, the arguments and the answer).
#pragma once

#include <cstdint>
#include <vector>

namespace velora::test {
namespace netlib_records_twins {

using u32 = std::uint32_t;

// An argument word that stands for the object itself.
inline constexpr u32 kTheObject = 0x7FF00000;
inline std::vector<u32> args_for(const std::vector<u32>& args, u32 object) {
    std::vector<u32> out(args);
    for (u32& a : out)
        if (a == kTheObject) a = object;
    return out;
}

struct Case {
    const char* name;
    u32 address;
    std::vector<u32> before;  // the object's words before the call
    std::vector<u32> args;
    u32 answer_offset;        // the answer: object + offset, or the word given
    bool answer_is_address;
    u32 answer_word;
    std::vector<u32> after;
};

inline const Case kCases[] = {
    {"word at +20", 0x56EE70, {1, 2, 3, 4, 5, 0x12345678}, {}, 0, false, 0x12345678, {1, 2, 3, 4, 5, 0x12345678}},
    {"member at +4", 0x535EF0, {7, 8, 9}, {}, 4, true, 0, {7, 8, 9}},
    {"empty constructor", 0x570AC0, {7, 8}, {}, 0, true, 0, {7, 8}},
    {"invalid address", 0x534A20, {0x0A000001, 6}, {}, 0, true, 0, {0xFF00FF00, 6}},
    {"address from a word", 0x524E00, {0x0A000001, 6}, {0x0100007F}, 0, true, 0, {0x0100007F, 6}},
    {"address of zero", 0x524E00, {0x0A000001, 6}, {0}, 0, true, 0, {0, 6}},
    // Made invalid before the copy: over its own source the record keeps
    // the invalid word; the port is the argument's low half.
    {"address record over its own source", 0x524EC0, {0x0A000001, 0x00060005}, {kTheObject, 0x12340041}, 0, true, 0,
     {0xFF00FF00, 0x00060041}},
};

}  // namespace netlib_records_twins
}  // namespace velora::test
