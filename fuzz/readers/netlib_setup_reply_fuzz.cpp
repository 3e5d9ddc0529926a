// A peer's set-up reply processed by the network set: the reply's kind, its
// stream's typed flag and bits from the input, a decryption that fails when
// the input says so. Input: a kind byte, a flags byte (bit 0: typed; bit 1:
// the decryption fails; bit 2: the record must open with the check word so
// the check passes once the input's bytes agree), then the stream's bytes.
// Both references the call holds are given back (the message deleted once,
// the stream back to the message's one reference); nothing outside the
// output object and the stream's storage changes, and the output object
// only when the reply was processed with its data.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_crypt.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kHeap = 0x0C000000, kHeapSize = 0x4000, kObjects = 0x0B000000;
constexpr u32 kSetup = kObjects, kOutput = kObjects + 0x80, kMessage = kObjects + 0x140, kStream = kObjects + 0x160,
              kVtable = kObjects + 0x190, kImage = kObjects + 0x200;
constexpr u32 kObjectsSize = 0x400, kImageSize = 0x200;
constexpr std::uint8_t kFill = 0xA5;
constexpr u32 kCheck = 0xC0DE5EED, kDeleter = 0x5235A0;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x40, 0);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    std::vector<std::uint8_t> stack = std::vector<std::uint8_t>(kGuestStackSize, 0);
    std::vector<std::uint8_t> check = std::vector<std::uint8_t>(4, 0);
    std::vector<std::uint8_t> hashes = std::vector<std::uint8_t>(lan::kHashSlots * lan::kHashDescriptorSize, 0);
    std::vector<std::uint8_t> hash_descriptor = std::vector<std::uint8_t>(100, 0);
    u32 next = kHeap + 16;
    bool decrypt_ok = true;
    std::vector<u32> deleted;
    TranslatedModule module;
    PcCallService service;

    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        memory.map(lan::kHashTable, hashes.data(), hashes.size());
        // The digest's hash descriptor and its name, as the image holds them.
        const u32 descriptor[4] = {0x5EB048, 1, 24, 64};
        std::memcpy(hash_descriptor.data(), descriptor, sizeof descriptor);
        memory.map_const(0x5ED498, hash_descriptor.data(), hash_descriptor.size());
        memory.map_const(0x5EB048, reinterpret_cast<const std::uint8_t*>("tiger"), 6);
        std::memcpy(check.data(), &kCheck, 4);
        memory.map_const(0x5EBC88, check.data(), 4);
        memory.put32(0x85DE8C, 0x525150);
        memory.put32(0x85DE90, 0x525170);
        velora::fuzz::map_type_names(memory);
        quiet_log.point(memory);
        module.functions = network_functions;
        module.pops = network_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            // The digests' hash runs over the crypto library's native rows.
            if (u32 answer = 0; velora::fuzz::crypt_hash_rows(memory, c, answer)) return answer;
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x523580: return velora::fuzz::netlib_tag_check(memory, c.ecx, c.args[0]);
            // The crypto library's CBC entries under the set's cipher
            // wrapper: the cipher found in slot 0, keyed unless the input
            // says the decryption fails, and a decryption that mixes each
            // byte with its offset.
            case 0x5729F0:
            case 0x572800: return 0;
            case 0x572740: return decrypt_ok ? 0 : 10;
            case 0x572880: {
                const u32 n = c.args[2];
                for (u32 i = 0; i < n; ++i)
                    memory.put8(c.args[1] + i, static_cast<std::uint8_t>(memory.u8(c.args[0] + i) ^ (i * 29)));
                return 0;
            }
            case kDeleter: deleted.push_back(c.ecx); return 0;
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t kind = data[0], flags = data[1];
    const std::size_t length = std::min<std::size_t>(size - 2, kImageSize);
    Run r;
    r.decrypt_ok = (flags & 2) == 0;
    std::memcpy(r.objects.data() + (kImage - kObjects), data + 2, length);
    // On request status 700 after the flag bit, so the fuzzer reaches the
    // processed paths at once.
    if ((flags & 4) != 0 && length >= 5) {
        const u32 status = 700;
        for (u32 b = 0; b < 32; ++b) {
            const u32 at = 1 + b, byte = kImage + at / 8;
            const std::uint8_t bit = static_cast<std::uint8_t>(1u << (at % 8));
            r.memory.put8(byte, static_cast<std::uint8_t>(((status >> b) & 1) ? r.memory.u8(byte) | bit
                                                                               : r.memory.u8(byte) & ~bit));
        }
    }
    try {
        r.call(0x523B00, kStream, {kImage, static_cast<u32>(8 * length), 1});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    r.memory.put32(kStream + 4, 1);
    r.memory.put32(kVtable, kDeleter);
    r.memory.put32(kMessage, kVtable);
    r.memory.put32(kMessage + 4, 1);
    r.memory.put8(kMessage + 8, kind);
    r.memory.put32(kMessage + 12, kStream);
    r.memory.put32(kSetup + 24, kOutput);
    const std::vector<std::uint8_t> before = r.objects;
    u32 result = 0;
    try {
        result = r.call(0x52CE50, kSetup, {kMessage});
    } catch (const std::exception&) {
        __builtin_trap();
    }
    // References given back: the message's last one deleted it, once.
    if (r.deleted.size() != 1 || r.deleted[0] != kMessage || r.memory.u32(kMessage + 4) != 0) __builtin_trap();
    if (r.memory.u32(kStream + 4) != 1) __builtin_trap();
    const bool data_kind = kind == 11 || kind == 13 || kind == 15 || kind == 17;
    bool output_changed = false;
    for (u32 i = 0; i < kObjectsSize; ++i) {
        const u32 a = kObjects + i;
        if (r.objects[i] == before[i]) continue;
        if (a >= kOutput && a < kOutput + 168) {
            output_changed = true;
            continue;
        }
        if (a >= kMessage && a < kMessage + 8) continue;  // its reference count
        if (a >= kStream && a < kStream + 36) continue;   // its read position and flag
        __builtin_trap();
    }
    if (output_changed && (result != 700 || !data_kind)) __builtin_trap();
    if (result == 716 || result == 706 || result == 715) {
        if (output_changed) __builtin_trap();
    }
    return 0;
}
