// The attachment object's fetch finishing (phase 1) in the network set: a
// real service-10 reply stream whose counted list the blob list's reader
// fills from the input. Input: a flags byte (bit 0 a failing status, bit 1
// the handle not done, bit 2 a reply cut after its kind, bits 3-5 the kind),
// the entry count (at most 8), then per entry a null byte and a 24-bit
// length; the rest is the blobs' data, repeated as needed. The phase does
// bounded work, reads no byte outside a blob's own data, writes nothing but
// the attachment object, the list, the download buffer (at most its 40,108
// bytes) and the blobs' counts, destroys every blob once, and gives back
// every block it takes; beside those only the reply's stream read state,
// its status in the service context and the handle's release move.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/network/network_set.h"
#include "fuzz_support.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kHooks = 0x85DE80, kFreeHook = 0x525170;
constexpr u32 kServiceArea = 0x98A600, kServiceWord = 0x98A6FC, kObject = 0x98AAA0;
constexpr u32 kDownloadArea = 0x672E00, kDownload = 0x672E08, kDownloadBytes = 40108;
constexpr u32 kDownloadAreaSize = kDownloadBytes + 0x20;
constexpr u32 kHeap = 0x0C000000, kHeapSize = 0x4000, kObjects = 0x0B000000, kObjectsSize = 0x1000;
constexpr u32 kBlobData = 0x0D000000, kBlobStride = 0x10000;  // each blob's data mapped alone
constexpr u32 kCopies = 0x0E000000, kCopiesSize = 0x10000;
constexpr u32 kTib = 0x0EFB8000;
constexpr u32 kStream = kObjects, kHandle = kObjects + 0x40, kService = kObjects + 0x80, kContext = kObjects + 0x120,
              kList = kObjects + 0x140, kListVtable = kObjects + 0x160, kBlobVtable = kObjects + 0x170,
              kStorage = kObjects + 0x180, kBlobs = kObjects + 0x200;
constexpr u32 kBlobBytes = 184;
constexpr u32 kDelete = 0x400210, kRead = 0x400240;
constexpr u32 kMostEntries = 8, kMostMapped = 40200;
constexpr std::uint8_t kFill = 0xA5;

const TranslatedPops* pops() {
    static const std::vector<TranslatedPops> table = network_pops_with({{kDelete, 4}, {kRead, 8}});
    static const TranslatedPops* const indexed = velora::fuzz::registered_pops(table);
    return indexed;
}

struct Entry {
    bool null = false;
    u32 length = 0;
    std::vector<std::uint8_t> data;  // min(length, kMostMapped) bytes, or 16 past that
};

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> hooks = std::vector<std::uint8_t>(0x60, 0);
    std::vector<std::uint8_t> service_area = std::vector<std::uint8_t>(0x600, kFill);
    std::vector<std::uint8_t> download = std::vector<std::uint8_t>(kDownloadAreaSize, kFill);
    std::vector<std::uint8_t> heap = std::vector<std::uint8_t>(kHeapSize, 0);
    std::vector<std::uint8_t> objects = std::vector<std::uint8_t>(kObjectsSize, kFill);
    std::vector<std::uint8_t> copies = std::vector<std::uint8_t>(kCopiesSize, 0);
    std::vector<std::uint8_t> tib = std::vector<std::uint8_t>(64, 0);
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(0x100, 2);
    std::vector<Entry> entries;
    u32 next = kHeap + 16, copy_next = kCopies, reads = 0;
    std::vector<u32> taken, given, freed, deleted;
    TranslatedModule module;
    PcCallService service;
    velora::fuzz::QuietLibraryLog quiet_log;

    Run() {
        quiet_log.map(memory);
        memory.map(kHooks, hooks.data(), hooks.size());
        memory.map(kServiceArea, service_area.data(), service_area.size());
        memory.map(kDownloadArea, download.data(), download.size());
        memory.map(kHeap, heap.data(), heap.size());
        memory.map(kObjects, objects.data(), objects.size());
        memory.map(kCopies, copies.data(), copies.size());
        memory.map(kTib, tib.data(), tib.size());
        memory.put32(kTib, 0xFFFFFFFF);
        // The image's handling bytes of service 10's kinds 1 to 8.
        const std::uint8_t kinds[8] = {0, 1, 2, 1, 0, 2, 2, 2};
        std::copy(kinds, kinds + 8, table.begin());
        memory.map_const(0x52C1A4, table.data(), table.size());
        velora::fuzz::map_type_names(memory);
        quiet_log.point(memory);
        memory.put32(0x85DE90, kFreeHook);
        module.functions = network_functions;
        module.pops = pops();
        module.tib = kTib;
        service = [this](const PcRaceCall& c) -> u32 {
            switch (c.address) {
            case 0x5231D0: return velora::fuzz::bump_block(next, kHeap + kHeapSize, c.args[0]);
            case 0x580C33: {
                const u32 b = velora::fuzz::bump_block(copy_next, kCopies + kCopiesSize, c.args[0]);
                if (b == 0) throw std::runtime_error("copy larger than a ghost record");
                taken.push_back(b);
                return b;
            }
            case 0x5801A7: given.push_back(c.args[0]); return 0;
            case kFreeHook:  // a null block given back is nothing
                if (c.args[0] != 0) freed.push_back(c.args[0]);
                return 0;
            case kDelete:
                if (c.args[0] != 1) throw std::runtime_error("deleted without its flag");
                deleted.push_back(c.ecx);
                return 0;
            case kRead: return read(c);
            case 0x580F62:  // the log's calls out (QuietLibraryLog)
            case 0x580265:
            case 0x5810D0: return 0;
            default: throw std::runtime_error("unexpected callee");
            }
        };
    }
    // The blob list's reader: the list filled with the input's entries, each
    // blob held by the list alone, the stream's reference given back.
    u32 read(const PcRaceCall& c) {
        if (c.ecx != kList || ++reads > 1) throw std::runtime_error("list read twice");
        memory.put32(c.args[1] + 4, memory.u32(c.args[1] + 4) - 1);
        const u32 n = static_cast<u32>(entries.size());
        if (n == 0) return 1;  // an empty list takes no storage
        for (u32 i = 0; i < n; ++i) memory.put32(kStorage + 4 * i, entries[i].null ? 0 : kBlobs + kBlobBytes * i);
        memory.put32(kList + 4, kStorage);
        memory.put32(kList + 8, n);
        memory.put32(kList + 12, n);
        return 1;
    }
};

// A broken property: its line (and the fault's text) on stderr, then the trap.
[[noreturn]] void fail(int line, const char* what = "") {
    std::fprintf(stderr, "lan_attachment_fuzz: line %d %s\n", line, what);
    __builtin_trap();
}

void put_bits(std::vector<std::uint8_t>& image, u32& pos, u32 v, u32 n) {
    for (u32 b = 0; b < n; ++b, ++pos)
        if ((v >> b) & 1) image[pos / 8] |= static_cast<std::uint8_t>(1u << (pos % 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t flags = data[0];
    const u32 count = std::min<u32>(data[1], kMostEntries);
    data += 2, size -= 2;
    Run r;
    for (u32 i = 0; i < count; ++i) {
        Entry e;
        if (size >= 4) {
            e.null = data[0] & 1;
            e.length = u32{data[1]} | u32{data[2]} << 8 | u32{data[3]} << 16;
            data += 4, size -= 4;
        }
        r.entries.push_back(std::move(e));
    }
    // The blobs, their data apart from one another.
    std::size_t at = 0;
    for (u32 i = 0; i < count; ++i) {
        Entry& e = r.entries[i];
        e.data.resize(e.length <= kMostMapped ? std::max<u32>(e.length, 1) : 16);
        for (std::uint8_t& b : e.data) b = size != 0 ? data[at++ % size] : static_cast<std::uint8_t>(i);
        const u32 blob = kBlobs + kBlobBytes * i;
        r.memory.put32(blob, kBlobVtable);
        r.memory.put32(blob + 4, 1);
        r.memory.put32(blob + 168, e.length);
        r.memory.put32(blob + 176, kBlobData + kBlobStride * i);
        r.memory.map(kBlobData + kBlobStride * i, e.data.data(), e.data.size());
    }
    // The reply: status, kind and the list's count, in the library's typed bits.
    std::vector<std::uint8_t> image(16, 0);
    u32 pos = 0;
    put_bits(image, pos, 1, 1);
    put_bits(image, pos, 8, 5), put_bits(image, pos, flags & 1 ? 904 : 0, 32);
    put_bits(image, pos, 3, 5), put_bits(image, pos, 1 + ((flags >> 3) & 7), 8);
    if (!(flags & 4)) put_bits(image, pos, 8, 5), put_bits(image, pos, count, 32);
    const u32 bytes = r.next;
    r.next += 16;
    for (u32 i = 0; i < 16; ++i) r.memory.put8(bytes + i, image[i]);
    try {
        velora::fuzz::network_call(r.memory, r.service, r.module, 0x523B00, kStream, {bytes, pos, 1});
    } catch (const std::exception& e) {
        fail(__LINE__, e.what());
    }
    r.memory.put32(kStream + 4, 2);  // the handle's reference and one kept here
    r.memory.put32(kHandle, flags & 2 ? 1 : 2);
    r.memory.put32(kHandle + 4, kStream);
    r.memory.put32(kServiceWord, kService);
    r.memory.put32(kService + 156, kContext);
    r.memory.put32(kListVtable, kDelete);
    r.memory.put32(kListVtable + 4, kRead);
    r.memory.put32(kBlobVtable, kDelete);
    r.memory.put32(kList, kListVtable);
    for (const u32 o : {4u, 8u, 12u}) r.memory.put32(kList + o, 0);
    for (u32 o = 0; o < 60; o += 4) r.memory.put32(kObject + o, 0);
    r.memory.put32(kObject + 4, 1);
    r.memory.put32(kObject + 36, kHandle);
    r.memory.put32(kObject + 48, kList);
    r.memory.put32(kObject + 52, 1);
    const std::vector<std::uint8_t> service_before = r.service_area, download_before = r.download,
                                    objects_before = r.objects;
    try {
        TranslatedRegisters registers;
        registers.ebx = kObject;
        translated_call_list(r.memory, r.service, r.module, 0x4376C0, registers, {});
    } catch (const std::exception& e) {
        fail(__LINE__, e.what());
    }
    // Nothing outside the attachment object's words in the service area.
    for (u32 i = 0; i < r.service_area.size(); ++i) {
        const u32 a = kServiceArea + i;
        if ((a < kObject || a >= kObject + 60) && r.service_area[i] != service_before[i]) fail(__LINE__);
    }
    // The download buffer: the first blob whole, or untouched.
    const bool done = r.memory.u32(kObject + 4) == 0 && r.memory.u32(kObject + 8) == 0;
    const Entry* first = count != 0 && !r.entries[0].null && r.reads == 1 ? &r.entries[0] : nullptr;
    const bool copied = !r.taken.empty();
    if (first != nullptr && first->length <= kDownloadBytes && !copied) fail(__LINE__);
    if (copied && (first == nullptr || first->length > kDownloadBytes || !done)) fail(__LINE__);
    if (!copied && r.download != download_before) fail(__LINE__);
    for (u32 i = 0; copied && i < kDownloadAreaSize; ++i) {
        const u32 a = kDownloadArea + i;
        const bool inside = copied && a >= kDownload && a < kDownload + first->length;
        const std::uint8_t want = inside ? first->data[a - kDownload] : download_before[i];
        if (r.download[i] != want) fail(__LINE__);
    }
    // A list that was read and handed a blob that fits is a success; every
    // other read list fails the phase (code 48).
    if (r.reads == 1 && !copied && (r.memory.u32(kObject + 4) != 2 || r.memory.u32(kObject + 8) != 48))
        fail(__LINE__);
    // Blocks given back, blobs destroyed once, the list emptied.
    if (r.given != r.taken || r.taken.size() > 1) fail(__LINE__);
    if (r.reads == 1 && count != 0) {
        if (r.freed != std::vector<u32>{kStorage}) fail(__LINE__);
        for (const u32 o : {4u, 8u, 12u})
            if (r.memory.u32(kList + o) != 0) fail(__LINE__);
        std::vector<u32> blobs;
        for (u32 i = 0; i < count; ++i)
            if (!r.entries[i].null) blobs.push_back(kBlobs + kBlobBytes * i);
        std::sort(r.deleted.begin(), r.deleted.end());
        if (r.deleted != blobs) fail(__LINE__);
    } else if (!r.deleted.empty() || !r.freed.empty()) {
        fail(__LINE__);
    }
    // In the objects: the stream's read state, the handle released with its
    // reference, the list's words and storage, the blobs' counts; nothing else.
    const bool released = !(flags & 2);
    if (r.memory.u32(kStream + 4) != (released ? 1u : 2u) || r.memory.u32(kHandle) != (released ? 0u : 1u) ||
        r.memory.u32(kObject + 36) != (released ? 0u : kHandle))
        fail(__LINE__);
    if (released && r.memory.u32(kContext) != (flags & 1 ? 904u : 0u)) fail(__LINE__);
    for (u32 i = 0; i < kObjectsSize; ++i) {
        if (r.objects[i] == objects_before[i]) continue;  // only a changed byte needs its place
        const u32 a = kObjects + i;
        if (a >= kStream && a < kStream + 36) continue;
        if (a >= kHandle && a < kHandle + 8) continue;
        if (a >= kContext && a < kContext + 4) continue;  // the reply's status, read
        if (a >= kList + 4 && a < kList + 16) continue;
        if (a >= kStorage && a < kStorage + 4 * kMostEntries) continue;
        if (a >= kBlobs && a < kBlobs + kBlobBytes * kMostEntries && (a - kBlobs) % kBlobBytes >= 4 &&
            (a - kBlobs) % kBlobBytes < 8)
            continue;
        if (r.objects[i] != objects_before[i]) fail(__LINE__);
    }
    for (u32 i = 0; i < count; ++i)
        if (!r.entries[i].null && r.reads == 1 && r.memory.u32(kBlobs + kBlobBytes * i + 4) != 0) fail(__LINE__);
    return 0;
}
