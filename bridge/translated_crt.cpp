#include "bridge/translated_crt.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr u64 kSpace = u64{1} << 32;
constexpr u32 kCopyChunk = 0x1000;

// Bytes from `address` on (at most `limit`, never past the top of the guest
// space) that one mapping serves; 0 when the byte at `address` is unserved.
u64 served_run(const PcRaceMemory& memory, u32 address, u64 limit) {
    limit = std::min(limit, kSpace - address);
    if (memory.find(address, 1) == nullptr) return 0;
    if (memory.find(address, static_cast<std::size_t>(limit)) != nullptr) return limit;
    u64 good = 1, bad = limit;  // find(address, good) succeeds, find(address, bad) fails
    while (bad - good > 1) {
        const u64 mid = good + (bad - good) / 2;
        if (memory.find(address, static_cast<std::size_t>(mid)) != nullptr)
            good = mid;
        else
            bad = mid;
    }
    return good;
}

// Walks a range of `count` bytes (wrapping at 32 bits) and raises what the
// first failing one-byte access of the copy would raise.
void check_range(const PcRaceMemory& memory, u32 start, u64 count, bool write) {
    u64 done = 0;
    while (done < count) {
        const u32 a = static_cast<u32>(start + done);
        const u64 run = served_run(memory, a, count - done);
        if (run == 0 || (write && !memory.find(a, 1)->writable)) memory.at(a, 1, write);  // throws
        done += run;
    }
}

// The 16-bit units of a zero-terminated wide string, counted within the
// one mapping that serves its start: a string whose terminator is not
// there is refused rather than walked into whatever lies behind it.
u32 wide_length(const PcRaceMemory& memory, u32 address) {
    const u64 run = served_run(memory, address, kSpace) / 2;
    for (u64 i = 0; i < run; ++i)
        if (memory.u16(static_cast<u32>(address + 2 * i)) == 0) return static_cast<u32>(i);
    throw std::runtime_error("wide string without a terminator in its mapping");
}

u32 word_arg(const PcRaceCall& call, std::size_t i) {
    if (i >= 12) throw std::out_of_range("array::at");
    return call.args[i];
}

}  // namespace

void guest_memmove(PcRaceMemory& memory, u32 destination, u32 source, u32 count) {
    if (count == 0) return;
    check_range(memory, source, count, false);
    check_range(memory, destination, count, true);
    std::array<std::uint8_t, kCopyChunk> buffer;
    // As through one temporary buffer: when the destination starts inside the
    // source (distance below the count, modulo 2^32), copy the chunks from the
    // top down so no source byte is overwritten before it is read.
    const u32 distance = destination - source;
    const bool backward = distance != 0 && distance < count;
    u64 remaining = count;
    while (remaining > 0) {
        const u32 n = static_cast<u32>(std::min<u64>(remaining, buffer.size()));
        const u64 offset = backward ? remaining - n : u64{count} - remaining;
        for (u32 i = 0; i < n; ++i) buffer[i] = memory.u8(static_cast<u32>(source + offset + i));
        for (u32 i = 0; i < n; ++i) memory.put8(static_cast<u32>(destination + offset + i), buffer[i]);
        remaining -= n;
    }
}

bool translated_crt_call(PcRaceMemory& memory, GuestHeap& heap, const PcRaceCall& call, u32& result) {
    const u32* a = call.args;
    switch (call.address) {
        case 0x580195: result = 0; return true;
        case 0x5801A7:
        case 0x580BC2:
            heap.free(a[0]);
            result = 0;
            return true;
        case 0x580253: result = heap.alloc(a[0]); return true;
        case 0x5802CF:
        case 0x580C33:
            result = heap.alloc(a[0]);
            if (result == 0) throw std::runtime_error("guest heap full (operator new)");
            return true;
        case 0x580265: {
            u32 next = a[3];
            const std::string text = guest_format(memory, a[2], [&] {
                const u32 v = memory.u32(next);
                next += 4;
                return v;
            });
            const u64 length = text.size();
            const u64 n = std::min<u64>(length, a[1]);
            for (u64 i = 0; i < n; ++i) memory.put8(static_cast<u32>(a[0] + i), static_cast<std::uint8_t>(text[i]));
            if (length < a[1]) memory.put8(static_cast<u32>(a[0] + n), 0);
            result = a[1] < length ? 0xFFFFFFFFu : static_cast<u32>(length);
            return true;
        }
        case 0x5802DD: {
            std::size_t i = 2;
            const std::string text = guest_format(memory, a[1], [&] { return word_arg(call, i++); });
            guest_put_string(memory, a[0], text);
            result = static_cast<u32>(text.size());
            return true;
        }
        case 0x580F92: {
            std::size_t i = 1;
            const std::string text = guest_format(memory, a[0], [&] { return word_arg(call, i++); });
            if (std::getenv("VLR_CRT_PRINTF") != nullptr) std::fwrite(text.data(), 1, text.size(), stderr);
            result = static_cast<u32>(text.size());
            return true;
        }
        case 0x580340:
            guest_memmove(memory, a[0], a[1], a[2]);
            result = a[0];
            return true;
        case 0x580F62: {
            // The length of a format's text over an argument list; nothing
            // is written.
            u32 next = a[1];
            const std::string text = guest_format(memory, a[0], [&] {
                const u32 v = memory.u32(next);
                next += 4;
                return v;
            });
            result = static_cast<u32>(text.size());
            return true;
        }
        case 0x5810D0: {
            const std::uint8_t want = static_cast<std::uint8_t>(a[1]);
            for (u32 p = a[0];; ++p) {
                const std::uint8_t b = memory.u8(p);
                if (b == want) {
                    result = p;
                    return true;
                }
                if (b == 0) {
                    result = 0;
                    return true;
                }
            }
        }
        case 0x581780: {
            u32 i = 0;
            for (; i < a[2]; ++i) {
                const std::uint8_t b = memory.u8(a[1] + i);
                if (b == 0) break;
                memory.put8(a[0] + i, b);
            }
            for (; i < a[2]; ++i) memory.put8(a[0] + i, 0);
            result = a[0];
            return true;
        }
        case 0x5813F3: {
            const u32 left = wide_length(memory, a[0]), right = wide_length(memory, a[1]);
            result = 0;
            for (u32 i = 0; i <= std::min(left, right); ++i) {
                const u32 l = memory.u16(a[0] + 2 * i), r = memory.u16(a[1] + 2 * i);
                if (l != r) {
                    result = l < r ? 0xFFFFFFFFu : 1u;
                    break;
                }
            }
            return true;
        }
        case 0x581425: {
            const u32 n = wide_length(memory, a[1]);
            check_range(memory, a[0], 2 * (u64{n} + 1), true);
            for (u32 i = 0; i <= n; ++i) memory.put16(a[0] + 2 * i, memory.u16(a[1] + 2 * i));
            result = a[0];
            return true;
        }
        case 0x581B19: result = heap.realloc(memory, a[0], a[1]); return true;
        case 0x5822D2: result = a[0] - u32{'a'} < 26 ? a[0] - 32 : a[0]; return true;
        default: return false;
    }
}

}  // namespace velora::platform
