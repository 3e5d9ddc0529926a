// A peer's race set-up record and the option words from the input through
// the network set's unpack (0x490F50), pack (0x491370, with its group rule)
// and group rule alone (0x491280), and the interface table with an entry
// count from the input through the local address pick (0x516DC0). The
// courses' enabled bits, the active profile (whose licences open courses)
// and the course groups come from the input too. Whatever the bytes: every option word is its
// record byte sign-extended after the unpack and the byte again after the
// pack, the name stays within its 16 bytes, the group level only falls,
// and the address pick answers an entry of the table or 0 without reading
// past it.
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kRecord = 0x0B000000, kRecordBytes = 0x24, kOptions = 0x84B370, kOptionBytes = 0x40;
constexpr u32 kLobbyWord = 0x659A54, kCourseGroups = 0x5E3104, kCourses = 30, kProfile = 0x7C23E0, kProfileBytes = 1036;
constexpr u32 kInterfaces = 0x85AFB8, kInterfaceBytes = 76, kTableBytes = 760, kCount = 0x0B100000;
constexpr u32 kOffsets[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x07, 0x08, 0x09, 0x0B};
constexpr u32 kWords[] = {0x84B370, 0x84B374, 0x84B384, 0x84B37C, 0x84B388,
                          0x84B38C, 0x84B394, 0x84B390, 0x84B398, 0x84B39C};

struct Input {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t next() { return at < size ? data[at++] : 0; }
    void fill(std::uint8_t* to, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) to[i] = next();
    }
};

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(kRecordBytes, 0);
    std::vector<std::uint8_t> options = std::vector<std::uint8_t>(kOptionBytes, 0);
    std::vector<std::uint8_t> lobby = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> groups = std::vector<std::uint8_t>(4 * kCourses, 0);
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(kTableBytes, 0);
    std::vector<std::uint8_t> count = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> profile = std::vector<std::uint8_t>(kProfileBytes, 0);
    u32 enabled = 0;
    TranslatedModule module;
    PcCallService service;

    explicit Run(Input& in) {
        in.fill(record.data(), record.size());
        in.fill(options.data(), options.size());
        in.fill(lobby.data(), lobby.size());
        in.fill(groups.data(), groups.size());
        for (u32 i = 0; i < 4; ++i) enabled = enabled << 8 | in.next();
        in.fill(profile.data(), profile.size());
        memory.map(kRecord, record.data(), record.size());
        memory.map(kOptions, options.data(), options.size());
        memory.map(kLobbyWord, lobby.data(), lobby.size());
        memory.map_const(kCourseGroups, groups.data(), groups.size());
        memory.map_const(kInterfaces, table.data(), table.size());
        memory.map(kCount, count.data(), count.size());
        memory.map_const(kProfile, profile.data(), profile.size());
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x491090: return c.args[0] < kCourses ? (enabled >> c.args[0]) & 1 : 0;  // a course enabled
            case 0x581780: {  // strncpy
                bool ended = false;
                for (u32 i = 0; i < c.args[2]; ++i) {
                    const std::uint8_t b = ended ? 0 : memory.u8(c.args[1] + i);
                    ended = ended || b == 0;
                    memory.put8(c.args[0] + i, b);
                }
                return c.args[0];
            }
            default: __builtin_trap();
            }
        };
    }
    void call(u32 address, u32 ecx) { velora::fuzz::network_call(memory, service, module, address, ecx, {}); }
    u32 word(u32 address) { return memory.u32(address); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Input in{data + 1, size - 1};
    Run r(in);
    try {
        switch (data[0] % 4) {
        case 0:
            // Unpack: the option words and the name from the record.
            r.call(0x490F50, kRecord);
            for (u32 i = 0; i < std::size(kOffsets); ++i)
                if (r.word(kWords[i]) != static_cast<u32>(static_cast<std::int8_t>(r.record[kOffsets[i]])))
                    __builtin_trap();
            if (r.word(0x84B380) != static_cast<u32>(static_cast<std::int8_t>(r.record[0x0E]))) __builtin_trap();
            break;
        case 1: {
            // Pack: the record from the option words, then the group rule.
            const std::uint8_t level_words = static_cast<std::uint8_t>(r.word(0x84B394));
            r.call(0x491370, kRecord);
            for (u32 i = 0; i < std::size(kOffsets); ++i) {
                if (kOffsets[i] == 0x07) continue;  // the group rule's own
                if (r.record[kOffsets[i]] != static_cast<std::uint8_t>(r.word(kWords[i]))) __builtin_trap();
            }
            if (r.record[0x07] > level_words) __builtin_trap();
            break;
        }
        case 2: {
            // The group rule alone: the level never rises.
            const std::uint8_t level = r.record[0x07];
            r.call(0x491280, kRecord);
            if (r.record[0x07] > level) __builtin_trap();
            break;
        }
        default: {
            // The local address over the table 0x516D10 fills: at most ten
            // entries (a failed listing leaves -1 or 0).
            in.fill(r.table.data(), r.table.size());
            const std::int32_t n = static_cast<std::int32_t>(in.next() % 12) - 1;
            std::memcpy(r.count.data(), &n, 4);
            const u32 address = velora::fuzz::network_call(r.memory, r.service, r.module, 0x516DC0, kCount, {});
            bool listed = address == 0;
            for (std::int32_t i = 0; i < n && !listed; ++i)
                listed = r.memory.u32(kInterfaces + 8 + kInterfaceBytes * static_cast<u32>(i)) == address;
            if (!listed) __builtin_trap();
            break;
        }
        }
    } catch (const std::exception&) {
        __builtin_trap();
    }
    return 0;
}
