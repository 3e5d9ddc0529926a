// The network library's core twin cases: the power of two that holds a
// count, the string hash, the hash map's set-up and lookup and string
// equality; the strings laid as the library keeps them (a block of
// reference count, length and capacity before the characters, and a cell
// naming the characters). Read by the library's twin tests and the
// library family's differential target.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "support/network_twin_cases.h"

namespace velora::test::netlib_core_cases {

using test_support::twin;
using test_support::TwinBytes;
using test_support::TwinCase;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

// A string of `text` whose cell lies at `cell`, its block at `block`.
inline std::vector<TwinBytes> string(u32 cell, u32 block, const std::string& text) {
    const u32 n = static_cast<u32>(text.size());
    u32 capacity = 64;
    while (capacity <= n) capacity *= 2;
    std::vector<TwinBytes> out = {TwinBytes::words(cell, {block + 12}), TwinBytes::words(block, {1, n, capacity})};
    out.push_back(TwinBytes::text(block + 12, text));
    return out;
}

inline std::vector<TwinCase> core_cases() {
    std::vector<TwinCase> cases;
    // The least power of two not below the count; none above the top bit.
    struct Round {
        u32 v, p;
    };
    for (const Round r : {Round{0, 0}, Round{1, 1}, Round{3, 4}, Round{4, 4}, Round{5, 8}, Round{0x80000000, 0x80000000},
                          Round{0x80000001, 0}})
        cases.push_back({"power of two of a count", 0x5253D0, 0, {r.v}, {}, {}, r.p, 0xFFFFFFFF});
    // The hash: 31 times the hash so far plus each character, signed.
    struct Hash {
        const char* text;
        u32 hash;
    };
    for (const Hash h : {Hash{"ab", 3105}, Hash{"\xE9", 0xFFFFFFE9u}, Hash{"", 0}, Hash{"abc", 96354}})
        cases.push_back({"string hash", 0x5254A0, 0, {twin(0x100)}, string(twin(0x100), twin(0x200), h.text), {}, h.hash,
                         0xFFFFFFFF});
    // The map's buckets, a power of two, and its threshold at the load; a
    // load not above 0, or above the image's ceiling (1 in the module's
    // image, 10 in the translation fixture's), is taken as 0.75.
    struct Map {
        u32 wanted;
        float load;
        u32 buckets, threshold;
    };
    for (const Map m : {Map{4, 0.75f, 4, 3}, Map{5, 0.75f, 8, 6}, Map{0, 0.75f, 0, 0}, Map{4, 0.0f, 4, 3},
                        Map{4, -2.0f, 4, 3}, Map{4, 1.0f, 4, 4}, Map{4, 12.0f, 4, 3}}) {
        const float kept = m.load > 0 && m.load <= 1.0f ? m.load : 0.75f;
        cases.push_back({"hash map set up",
                         0x5255A0,
                         twin(0x100),
                         {m.wanted, std::bit_cast<u32>(m.load)},
                         {TwinBytes::raw(twin(0x100), std::vector<u8>(24, 0))},
                         {TwinBytes::words(twin(0x104), {m.buckets, std::bit_cast<u32>(kept), m.threshold})}});
    }
    // Equality: the same characters of the same length.
    struct Equal {
        const char *a, *b;
        u32 equal;
    };
    for (const Equal e : {Equal{"abc", "abc", 1}, Equal{"abc", "abcd", 0}, Equal{"abcd", "abc", 0}, Equal{"", "", 1}}) {
        std::vector<TwinBytes> placed = string(twin(0x100), twin(0x200), e.a);
        for (const TwinBytes& b : string(twin(0x104), twin(0x300), e.b)) placed.push_back(b);
        cases.push_back({"strings equal", 0x523D00, twin(0x100), {twin(0x104)}, placed, {}, e.equal, 0xFF});
    }
    // A string made from a text: the cell names the copy, whose block the
    // library's allocation hands over. The differential target fills fresh
    // blocks with a pattern, so a copy that leaves out its zero, or a
    // character, shows against the other body's; lengths on either side of
    // the 64-byte step of the capacity.
    for (const char* text : {"a", "host 7 has 3 players", "0123456789012345678901234567890123456789012345678901234567890123"})
        cases.push_back({"string from a text", 0x523D60, twin(0x100), {twin(0x200)}, {TwinBytes::text(twin(0x200), text)},
                         {}, twin(0x100), 0xFFFFFFFF});
    // An empty text names the library's one empty string and counts it
    // taken; the byte the word after its characters names (its character,
    // as the image holds it) is cleared whatever it held.
    cases.push_back({"string from an empty text", 0x523D60, twin(0x100), {twin(0x200)},
                     {TwinBytes::text(twin(0x200), ""), TwinBytes::raw(0x7246B0, {'x'})},
                     {TwinBytes::words(twin(0x100), {0x7246B0}), TwinBytes::raw(0x7246B0, {0})}, twin(0x100),
                     0xFFFFFFFF});
    // A key looked up in a map of four buckets: its bucket is the hash
    // under the buckets less one ("ab" hashes to bucket 1, "abc" to 2),
    // its chain walked by each node's next word (+8) to the node whose key
    // (+4) is equal; an empty map (its count 0) looks at nothing.
    struct Find {
        const char* key;
        u32 count, node;
    };
    for (const Find f : {Find{"ab", 2, 0x340}, Find{"abc", 2, 0}, Find{"ab", 0, 0}}) {
        std::vector<TwinBytes> placed = {
            TwinBytes::words(twin(0x100), {f.count, 4, std::bit_cast<u32>(0.75f), 3, twin(0x180), 0}),
            TwinBytes::words(twin(0x180), {0, twin(0x300), twin(0x380), 0}),
            TwinBytes::words(twin(0x308), {twin(0x340)}), TwinBytes::words(twin(0x348), {0}),
            TwinBytes::words(twin(0x388), {0})};
        for (const auto& [cell, block, text] : {std::tuple<u32, u32, const char*>{0x1A0, 0x200, f.key},
                                                {0x304, 0x400, "ba"}, {0x344, 0x480, "ab"}, {0x384, 0x500, "abd"}})
            for (const TwinBytes& b : string(twin(cell), twin(block), text)) placed.push_back(b);
        cases.push_back({"hash map lookup", 0x5254E0, twin(0x100), {twin(0x1A0)}, placed, {},
                         f.node != 0 ? twin(f.node) : 0, 0xFFFFFFFF});
    }
    return cases;
}

}  // namespace velora::test::netlib_core_cases
