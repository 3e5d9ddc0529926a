// What the fuzz targets share: fixing up the CRC fields of an input so the
// reader's later checks are reached instead of every mutation stopping at
// the checksum.
#pragma once

#include <zlib.h>

#include "bridge/pc_race_memory.h"
#include "support/quiet_library_log.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_crypt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

namespace velora::fuzz {

// A guest block of `size` bytes (rounded up to 16) from the bump region
// [next, end), as the network library's allocator answers; 0 when it does
// not fit.
inline std::uint32_t bump_block(std::uint32_t& next, std::uint32_t end, std::uint32_t size) {
    const std::uint32_t rounded = (size + 15) & ~15u;
    if (rounded > end - next) return 0;
    const std::uint32_t block = next;
    next += rounded;
    return block;
}

// The network library's tag check of a typed bit stream `s` as its module
// answers it: 1 for an untyped stream or a 5-bit tag equal to `expected`;
// a tag past the stream's end marks the stream failed and answers 0.
inline std::uint32_t netlib_tag_check(platform::PcRaceMemory& memory, std::uint32_t s, std::uint32_t expected) {
    if (memory.u8(s + 33) != 1) return 1;
    const std::uint32_t pos = memory.u32(s + 28);
    if (memory.u32(s + 24) < pos + 5 || (pos + 4) / 8 >= memory.u32(s + 16)) {
        memory.put8(s + 32, 1);
        return 0;
    }
    std::uint32_t tag = 0;
    for (std::uint32_t b = 0; b < 5; ++b)
        tag |= ((memory.u8(memory.u32(s + 8) + (pos + b) / 8) >> ((pos + b) % 8)) & 1) << b;
    memory.put32(s + 28, pos + 5);
    return tag == expected ? 1 : 0;
}

// The value-type names the stream's tag check reports a wrong tag with, as
// empty texts at their image addresses (up to the stream's vtable), so that
// a mismatch is logged and read on rather than faulting.
inline void map_type_names(platform::PcRaceMemory& memory) {
    static const std::vector<std::uint8_t> names(0x5EA4E4 - 0x5EA418, 0);
    memory.map_const(0x5EA418, names.data(), names.size());
}

// The log's quiet surroundings (tests/support), for the targets that log.
using test::QuietLibraryLog;

// One routine of the network set entered with ECX and stack words, over a
// target's memory, call service and module.
inline std::uint32_t network_call(platform::PcRaceMemory& memory, const platform::PcCallService& service,
                                  const platform::TranslatedModule& module, std::uint32_t address, std::uint32_t ecx,
                                  const std::vector<std::uint32_t>& args) {
    platform::TranslatedRegisters registers;
    registers.ecx = ecx;
    return platform::translated_call_list(memory, service, module, address, registers, args);
}

// The crypto library's hash rows that the network set's digests call,
// answered natively into `answer`; false for any other callee.
inline bool crypt_hash_rows(platform::PcRaceMemory& memory, const platform::PcRaceCall& c, std::uint32_t& answer) {
    switch (c.address) {
        case 0x5361C0: answer = platform::lan::crypt_register_hash_5361c0(memory, c.args[0]); return true;
        case 0x536140: answer = platform::lan::crypt_find_hash_536140(memory, c.args[0]); return true;
        case 0x536040:
            answer = platform::lan::crypt_hash_memory_536040(memory, c.args[0], c.args[1], c.args[2], c.args[3],
                                                             c.args[4]);
            return true;
        default: return false;
    }
}

inline std::uint32_t word(const std::vector<std::uint8_t>& b, std::uint64_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

inline void put(std::vector<std::uint8_t>& b, std::uint64_t at, std::uint32_t v) {
    if (at > b.size() || b.size() - at < 4) return;
    std::memcpy(b.data() + at, &v, 4);
}

// The CRC-32 of [offset, offset + size) when that range lies inside.
inline bool crc_of(const std::vector<std::uint8_t>& b, std::uint64_t offset, std::uint64_t size, std::uint32_t& crc) {
    if (offset > b.size() || b.size() - offset < size) return false;
    crc = static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data() + offset, static_cast<uInt>(size)));
    return true;
}

// The first input byte chooses whether the CRCs are fixed up, so both the
// checksum path and everything behind it get exercised.
inline bool take_fixup_flag(const std::uint8_t*& data, std::size_t& size) {
    if (size == 0) return false;
    const bool fix = (data[0] & 1) != 0;
    ++data;
    --size;
    return fix;
}

// `length` bytes of `out` filled with `pattern` (n bytes, n > 0) repeated,
// out[i] = pattern[i % n], in block copies: a per-byte loop over a large
// block is most of an input's time in an unoptimised sanitized build.
inline void repeat_fill(std::uint8_t* out, std::size_t length, const std::uint8_t* pattern, std::size_t n) {
    if (length == 0 || n == 0) return;
    std::size_t done = n < length ? n : length;
    std::memcpy(out, pattern, done);
    while (done < length) {
        const std::size_t chunk = done < length - done ? done : length - done;
        std::memcpy(out + done, out, chunk);
        done += chunk;
    }
}

// A set's table with a target's own rows added (a slot's routine under
// its vtable word), sorted, ended and registered, for a target to make once
// (a function-local static): a table that is not registered is walked row
// by row at every call that leaves a routine, thousands of compares a call
// in the instrumented build. Lives as long as the process.
inline const platform::TranslatedFunction* registered_table(const platform::TranslatedFunction* base,
                                                            std::initializer_list<platform::TranslatedFunction> extra) {
    static std::deque<std::vector<platform::TranslatedFunction>> tables;  // rows that never move
    std::vector<platform::TranslatedFunction>* rows = &tables.emplace_back();
    for (const platform::TranslatedFunction* f = base; f->routine != nullptr; ++f) rows->push_back(*f);
    rows->insert(rows->end(), extra.begin(), extra.end());
    std::stable_sort(rows->begin(), rows->end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
    const std::size_t length = rows->size();
    rows->push_back({0, nullptr});
    platform::translated_register_static_table(rows->data(), length);
    return rows->data();
}

// A target's pops table (a static, ended by a zero line) registered, so a
// lookup in it is indexed rather than walked; made once, as the table is.
// A table that holds an address twice stays walked: there its first line
// answers, which an index would not promise.
inline const platform::TranslatedPops* registered_pops(const std::vector<platform::TranslatedPops>& table) {
    const std::size_t length = table.empty() ? 0 : table.size() - 1;
    for (std::size_t i = 1; i < length; ++i)
        if (table[i].x86 <= table[i - 1].x86) return table.data();
    platform::translated_register_pops_table(table.data(), length);
    return table.data();
}

}  // namespace velora::fuzz
