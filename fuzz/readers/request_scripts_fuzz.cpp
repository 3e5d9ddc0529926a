// The request manager's script step (0x482820) over an arbitrary stage
// request script: the input's first two bytes choose the active category and
// the course of the newest load, the rest is the script file, relocated and
// placed in the request heap as the file loader places it, its loaded file
// record {data, block, state, byte count} in the manager. The category
// lookups answer as the traffic router's do over that record; operator new
// answers from the same heap. The step must list only records that lie
// wholly in the script's block, and write nothing but the request records
// of that block, the list's nodes, and the manager's request count, its
// preparation flag and the course request record of the newest course:
// the manager's other bytes and the heap's free bytes are compared
// afterwards, so a kind record pointer the file left unrelocated cannot
// have the set-up write elsewhere. A refused step lists nothing and leaves
// the block and the whole manager, its course request records included, as
// they were.
#include <cstdint>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/guest_string.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "bridge/translated_crt.h"
#include "traffic/request_files.h"
#include "translated/bulk/bulk_set.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kManager = 0x7F9460, kManagerBytes = 0x7700;
constexpr u32 kRequestList = 0x7C, kRequestCount = 0x84, kScriptFile = 0xA0, kPrepareFlag = 0xD8,
              kScriptHistory = 0x100, kLoadDepth = 0x170, kCourseRequests = 0x3A14, kActiveCategory = 0x5810;
constexpr u32 kCourseRequestSize = 116, kRequestSize = 116;
constexpr u32 kListFirst = 0x0C, kNodeItem = 0, kNodeNext = 4;
constexpr u32 kPage = 0x64F000, kCategoryNames = 0x64F080;
constexpr u32 kNames = 0x0C000000;
constexpr u32 kCases = 0x5054F0;  // the preparation's case bytes, + kind for kinds 5..24
constexpr u32 kConstants = 0x628000, kConstantsEnd = 0x6282B0;
constexpr u32 kHeap = 0xD000000, kHeapSize = 0x40000;

struct Run {
    PcRaceMemory memory;
    GuestHeap heap{kHeap, kHeapSize};
    std::vector<std::uint8_t> manager = std::vector<std::uint8_t>(kManagerBytes, 0);
    std::vector<std::uint8_t> page = std::vector<std::uint8_t>(0x100, 0);
    TranslatedModule module;
    PcCallService service;
    u32 block = 0, bytes = 0, list = 0;

    Run() {
        static const std::vector<std::uint8_t> names = {'E', 'A', 'S', 'Y', 0, 'H', 'A', 'R', 'D', 0};
        static const std::vector<std::uint8_t> cases = [] {
            std::vector<std::uint8_t> c(0x20, 6);
            for (u32 kind = 5; kind <= 24; ++kind) c[kind + 3] = static_cast<std::uint8_t>(kind % 7);
            return c;
        }();
        static const std::vector<std::uint8_t> constants(kConstantsEnd - kConstants, 0);
        velora::driving::Bytes::store32(page.data() + (kCategoryNames - kPage), kNames);
        velora::driving::Bytes::store32(page.data() + (kCategoryNames - kPage) + 4, kNames + 5);
        heap.map(memory);
        memory.map(kManager, manager.data(), manager.size());
        memory.map_const(kPage, page.data(), page.size());
        memory.map_const(kNames, names.data(), names.size());
        memory.map_const(kCases, cases.data(), cases.size());
        memory.map_const(kConstants, constants.data(), constants.size());
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            if (c.address == 0x4F1A90 || c.address == 0x4F1BA0) return lookup(c);
            u32 result = 0;
            if (translated_crt_call(memory, heap, c, result)) return result;
            throw std::runtime_error("unexpected callee");
        };
    }

    // The traffic router's category lookup over the loaded file record.
    u32 lookup(const PcRaceCall& c) {
        if (memory.u32(c.args[1]) == 0 || memory.u32(c.args[1] + 4) == 0) return 0;
        const std::string name = guest_string(memory, c.args[0]);
        return request_category_answer(memory, c.address, c.args[1], name.c_str());
    }

    void set(u32 offset, u32 v) { memory.put32(kManager + offset, v); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 + 8 || size > 0x10000) return 0;
    Run r;
    const u32 category = data[0] & 1, course = data[1] % 66;

    // The file as the loader leaves it: relocated, in its heap block.
    std::vector<std::uint8_t> file(data + 2, data + size);
    r.bytes = static_cast<u32>(file.size());
    r.block = r.heap.alloc(r.bytes);
    if (r.block == 0 || !request_file_relocate(file, r.block)) return 0;
    std::memcpy(r.memory.at(r.block, r.bytes, true), file.data(), r.bytes);
    const u32 relocations = velora::driving::Bytes::load32(file.data() + 4);
    r.set(kScriptFile, r.block + 8 + 8 * relocations);
    r.set(kScriptFile + 4, r.block);
    r.set(kScriptFile + 8, 3);
    r.set(kScriptFile + 12, r.bytes);
    r.list = r.heap.alloc(28);
    r.set(kRequestList, r.list);
    r.set(kActiveCategory, category);
    r.set(kLoadDepth, 0);
    r.set(kScriptHistory, course);

    const std::vector<std::uint8_t> manager = r.manager;
    const std::vector<std::uint8_t> script(r.memory.at(r.block, r.bytes, false),
                                           r.memory.at(r.block, r.bytes, false) + r.bytes);
    bool refused = false;
    try {
        TranslatedRegisters registers;
        registers.ecx = kManager;
        translated_call_list(r.memory, r.service, r.module, 0x482820, registers, {});
    } catch (const std::exception& e) {
        const std::string text = e.what();
        refused = text.find("than its block holds") != std::string::npos ||
                  text.find("kind record lies outside the script's block") != std::string::npos ||
                  text.find("lies on a request record's kind record pointer") != std::string::npos;
    }

    // Every listed record lies wholly in the script's block, in file order.
    u32 items = 0;
    for (u32 n = r.memory.u32(r.list + kListFirst); n != 0; n = r.memory.u32(n + kNodeNext), ++items) {
        const u32 item = r.memory.u32(n + kNodeItem);
        if (item < r.block || std::uint64_t{item - r.block} + kRequestSize > r.bytes) __builtin_trap();
        if (items > r.bytes / kRequestSize) __builtin_trap();
    }
    if (refused && (items != 0 || std::memcmp(r.memory.at(r.block, r.bytes, false), script.data(), r.bytes) != 0))
        __builtin_trap();
    // The manager as it was but for the words an accepted step may write.
    std::vector<std::uint8_t> expected = manager;
    const u32 record = kCourseRequests + kCourseRequestSize * course;
    if (!refused)
        for (const auto& [at, n] : {std::pair{record, kCourseRequestSize}, {kRequestCount, 4u}, {kPrepareFlag, 4u}})
            std::memcpy(expected.data() + at, r.manager.data() + at, n);
    if (expected != r.manager) __builtin_trap();
    // The heap's free bytes stay as the heap made them: zero.
    static const std::vector<std::uint8_t> zeros(kHeapSize, 0);
    for (const auto& [at, n] : r.heap.free_blocks())
        if (std::memcmp(r.heap.store().data() + (at - kHeap), zeros.data(), n) != 0) __builtin_trap();
    return 0;
}
