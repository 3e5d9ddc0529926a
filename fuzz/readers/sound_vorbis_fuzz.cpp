// Arbitrary bytes as an Ogg Vorbis sound file behind the C runtime's stream
// entries, through the bulk set's sound library: the record built and
// opened, reads of sizes the input gives, rewinds, and the fill of a
// buffer from the file. The work is bounded, and nothing is written outside
// the destination, the locked buffer area, the record and the runtime's
// heap and stack.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "support/guest_sound_rig.h"
#include "translated/routines/sound/vorbis_host.h"

namespace {

using Rig = velora::test_support::GuestSoundRig;
using u32 = std::uint32_t;
constexpr u32 kOutBytes = 0x4000, kBufferBytes = 0x2000;
constexpr std::size_t kMaxOps = 24;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > 0x20000) return 0;
    const std::size_t ops = std::min<std::size_t>(data[0] % kMaxOps, size / 4);
    Rig r(kBufferBytes, kOutBytes + 64);
    r.file.assign(data + 1 + ops, data + size);
    std::memset(r.memory.at(Rig::kOut + kOutBytes, 64, true), 0xA5, 64);
    // The sound record over the file record, as the creation builds them.
    const u32 sound = Rig::kStream, record = Rig::kRecord;
    const std::size_t before = vlrx86::body::vorbis::open_count();
    const auto snapshot = [&] {
        std::vector<std::uint8_t> out(0x200 + 0x20);
        std::memcpy(out.data(), r.memory.at(Rig::kObjects, 0x200, false), 0x200);
        std::memcpy(out.data() + 0x200, r.memory.at(Rig::kName, 0x20, false), 0x20);
        return out;
    };
    const std::vector<std::uint8_t> kept = snapshot();
    try {
        r.call(0x4138B0, 0, {record});
        const u32 opened = r.call(0x413990, record, {Rig::kName, 0, 1});
        if (opened != 0 && opened != 0x80004005) __builtin_trap();
        r.memory.put32(sound + 4, 0);
        r.memory.put32(sound + 8, kBufferBytes);
        r.memory.put32(sound + 12, record);
        for (std::size_t i = 0; i < ops; ++i) {
            const std::uint8_t op = data[1 + i];
            const std::uint64_t calls = r.stream_calls;
            switch (op % 3) {
                case 0: {
                    const u32 n = (op >> 2) * 256u % (kOutBytes + 1);
                    if (r.call(0x413A90, record, {Rig::kOut, n, Rig::kOut + kOutBytes + 60}) != 0) __builtin_trap();
                    if (r.memory.u32(Rig::kOut + kOutBytes + 60) > n) __builtin_trap();
                    r.memory.put32(Rig::kOut + kOutBytes + 60, 0xA5A5A5A5);
                    break;
                }
                case 1: {
                    const u32 rw = r.call(0x413B00, record, {});
                    if (rw != 0 && rw != 0x80004005) __builtin_trap();
                    break;
                }
                default:
                    if (r.call(0x4124E0, 0, {Rig::kBuffer, static_cast<u32>(op >> 7)}, sound) >> 31) __builtin_trap();
                    break;
            }
            // Bounded: no call reads the file more than a few times over.
            if (r.stream_calls - calls > 4 * (r.file.size() / 2048 + 8) + 64) __builtin_trap();
        }
        r.call(0x413910, record, {0});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    if (vlrx86::body::vorbis::open_count() != before) __builtin_trap();
    if (snapshot() != kept) __builtin_trap();  // the objects and the name untouched  // the destructor dropped the decoder
    for (u32 i = 0; i < 60; ++i)
        if (r.memory.u8(Rig::kOut + kOutBytes + i) != 0xA5) __builtin_trap();
    return 0;
}
