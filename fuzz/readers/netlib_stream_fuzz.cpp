// A received byte image as a bit stream of the network set, then reads of
// raw bits, ranged integers (with and without their bounds) and typed 32-bit
// values in an order the input gives. Input: a flags byte (bit 0: the image
// flag), the image's length and bytes, then the reads. Every read stays
// within the bits and bytes the stream holds: a read past them answers 0 and
// sets the read-failed flag, which never clears; nothing outside the stream,
// its storage and the destination is written; the work is bounded.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x4000, kObjects = 0x0B000000;
constexpr u32 kImage = kObjects, kStream = kObjects + 0x200, kOut = kObjects + 0x240, kOutSize = 16;
constexpr u32 kObjectsSize = 0x300;
constexpr std::uint8_t kFill = 0xA5;
constexpr std::size_t kMaxReads = 64;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    u32 next = kHeap + 16;
    TranslatedModule module;
    PcCallService service;

    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        velora::fuzz::map_type_names(memory);
        quiet_log.point(memory);
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x523580: return velora::fuzz::netlib_tag_check(memory, c.ecx, c.args[0]);
            case 0x525140: memory.put32(c.ecx, 0x627FF8); return 0;
            case 0x580F62:  // the log's calls out (QuietLibraryLog)
            case 0x580265:
            case 0x5810D0:
            case 0x525170: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    u32 call(u32 address, u32 ecx, std::vector<u32> args) {
        return velora::fuzz::network_call(memory, service, module, address, ecx, args);
    }
};

u32 word(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const std::size_t length = std::min<std::size_t>(data[1], size - 2);
    Run r;
    std::memcpy(r.objects.data(), data + 2, length);
    try {
        r.call(0x523B00, kStream, {kImage, static_cast<u32>(8 * length), static_cast<u32>(flags & 1u)});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    const u32 bits = r.memory.u32(kStream + 24), bytes = r.memory.u32(kStream + 16);
    if (bits > 8 * bytes || bits == 0) __builtin_trap();
    const std::vector<std::uint8_t> image(r.objects.begin(), r.objects.begin() + kStream - kObjects);
    std::size_t at = 2 + length;
    bool failed = r.memory.u8(kStream + 32) != 0;
    for (std::size_t reads = 0; reads < kMaxReads && at < size; ++reads) {
        const std::uint8_t op = data[at++];
        u32 answer = 0;
        try {
            switch (op % 4) {
            case 0: {
                const u32 n = at < size ? data[at++] % (8 * kOutSize + 1) : 0;
                answer = r.call(0x523300, kStream, {kOut, n});
                break;
            }
            case 1: {
                if (size - at < 8) return 0;
                const u32 min = word(data + at), max = word(data + at + 4);
                at += 8;
                answer = r.call(0x523840, kStream, {kOut, min, max, static_cast<u32>(op >> 7)});
                break;
            }
            case 2: answer = r.call(0x523690, kStream, {kOut}); break;
            default: {
                const u32 max = at < size ? data[at++] : 0;
                answer = r.call(0x523840, kStream, {kOut, 0, max, static_cast<u32>(op >> 7)});
                if (r.memory.u32(kOut) > max) __builtin_trap();
                break;
            }
            }
        } catch (const std::exception&) {
            __builtin_trap();
        }
        if ((answer & 0xFF) > 1) __builtin_trap();
        const bool flag = r.memory.u8(kStream + 32) != 0;
        if (failed && !flag) __builtin_trap();  // the read-failed flag never clears
        failed = flag;
        if (r.memory.u32(kStream + 28) > bits) __builtin_trap();
        if (r.memory.u32(kStream + 24) != bits || r.memory.u32(kStream + 16) != bytes) __builtin_trap();
    }
    // Below the stream (the image) and past the destination, nothing moved.
    if (!std::equal(image.begin(), image.end(), r.objects.begin())) __builtin_trap();
    for (u32 i = kOut + kOutSize - kObjects; i < kObjectsSize; ++i)
        if (r.objects[i] != kFill) __builtin_trap();
    for (u32 i = kStream + 36 - kObjects; i < kOut - kObjects; ++i)
        if (r.objects[i] != kFill) __builtin_trap();
    return 0;
}
