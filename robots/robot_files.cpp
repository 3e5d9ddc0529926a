// The robots' files: the RobMotion tables load (bone.bin and
// motdata_table.bin), the motion groups, the character files, and the
// file service both loads read through.
#include "robots/robot_files.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "install/loader_asset_pack.h"
#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race/race_glue.h"
#include "race/race_robots.h"
#include "robots/robot_display.h"
#include "robots/robots_module.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using u64 = std::uint64_t;
using robots_detail::RobotMissing;

// Brings whole files from the retail store or the loader pack into guest-addressed heap blocks,
// then turns the offsets inside them into addresses. The table and character loads reach files,
// heap and allocator states through RobFiles, which answers calls by x86 address. Group requests
// copy their file without it, and use names that the tables load relocated, so that load has to
// succeed first. Guest words and blocks live in the runtime context and outlast the PcRaceMemory
// view built for a call.
constexpr u32 kTables = NativeRobMotionTables::kTables;
constexpr u32 kBoneName = 0x5DA304, kTableName = 0x5DA2E8, kModeRb = 0x62563C;
constexpr u32 kBoneTrailer = 0x84DE68, kTableTrailer = 0x84DE6C, kRecordCount = 0x84DE70;
// The 63 group data words from 0x84DD68 end exactly here (0x84DD68 + 4 * 63 = 0x84DE64), so a data
// write for group 63 would land on the busy word.
constexpr u32 kBusy = 0x84DE64;
constexpr u32 kMallocLimit = 0x100000;

constexpr char kBoneNameText[] = "\\Common\\bone.bin";
constexpr char kTableNameText[] = "\\Common\\motdata_table.bin";
constexpr char kModeText[] = "rb";

// Two header words precede the slots: the motion table's address at +0 and the bone file's at +4.
// A slot is trailer address, state, a word set to 0, and the request value. State 2 is idle or
// done, 0 is a load under way.
u32 slot_address(u32 g) { return kTables + 8 + 16 * g; }

u32 motion_call(const PcCallService& service, u32 x86, std::initializer_list<u32> args) {
    if (!service) throw std::logic_error("rob motion: no service for PC motion_call");
    PcRaceCall c;
    c.address = x86;
    c.count = static_cast<u32>(args.size());
    u32 i = 0;
    for (u32 a : args) c.args[i++] = a;
    return service(c);
}

std::string guest_string(const PcRaceMemory& m, u32 at) {
    std::string s;
    for (u32 i = 0; i < 4096; ++i) {
        const std::uint8_t ch = m.u8(at + i);
        if (ch == 0) return s;
        s.push_back(static_cast<char>(ch));
    }
    throw std::runtime_error("robot files: name not terminated");
}

// The fault of a load, as the tables and character loads record it.
void record_fault(u32& fault, std::string& status) {
    // Rethrows the exception being handled to sort it by type, so this may be called only from
    // inside a catch block; elsewhere the bare throw would end the program.
    try {
        throw;
    } catch (const RobotMissing& e) {
        char text[40];
        std::snprintf(text, sizeof text, "service %06X not ported", e.address);
        fault = e.address;
        status = text;
    } catch (const PcRaceUnmapped& e) {
        fault = e.address;
        // Text already in status stays in front: open leaves its "not found" there without
        // throwing, and a bad read caused by the missing file is then added after it.
        if (!status.empty()) status += ": ";
        status += e.what();
    } catch (const std::exception& e) {
        fault = 0xFFFFFFFF;
        status = e.what();
    }
}

void map_heap(PcRaceMemory& m, std::vector<RobFileHeapBlock>& heap) {
    for (RobFileHeapBlock& b : heap) m.map(b.address, b.bytes.data(), b.bytes.size());
}

RobFileHeapBlock* heap_block(std::vector<RobFileHeapBlock>& heap, u32 address) {
    for (RobFileHeapBlock& b : heap)
        if (b.address == address) return &b;
    return nullptr;
}

// The busy word clears once all 63 slots are in state 2, so a caller has to write its own slot's
// state before calling.
void update_busy(PcRaceMemory& m) {
    for (u32 g = 0; g < kMotionGroupSlots; ++g)
        if (m.u32(slot_address(g) + 4) != 2) return;
    m.put32(kBusy, 0);
}

}  // namespace

// ---------------------------------------------------------------------------
// The file service.

const std::vector<std::uint8_t>& RobFiles::file(u32 handle) const {
    // Handles are the base plus a 1-based index: the first open gives 0x74000001, and the base
    // itself is refused. Entries are not removed from files_, so a handle stays valid for the life
    // of the service, even after the close call.
    if (handle <= kRobFileHandleBase || handle - kRobFileHandleBase > files_.size())
        throw std::runtime_error("robot files: bad file handle");
    return *files_[handle - kRobFileHandleBase - 1];
}

u32 RobFiles::open(u32 name_at) {
    const std::string name = guest_string(memory_, name_at);
    const std::vector<std::uint8_t>* found = nullptr;
    if (RetailAssetStore* store = context_.frontend.retail_store) {
        std::string error;
        found = retail_asset_guest_path(*store, name, false, &error);
    }
    if (found == nullptr && context_.frontend.loader_pack != nullptr) {
        u32 id = 0;
        if (name == kBoneNameText) id = 0x30001;
        else if (name == kTableNameText) id = 0x30000;
        if (id != 0) {
            const LoaderAssetRecord* r = find_loader_asset(*context_.frontend.loader_pack, id, 0);
            if (r != nullptr) found = &r->bytes;
        }
    }
    if (found == nullptr) {
        status_ = "file " + name + " not found";
        return 0;
    }
    files_.push_back(found);
    opened_ += 1;
    return kRobFileHandleBase + static_cast<u32>(files_.size());
}

u32 RobFiles::malloc(u64 size) {
    // 64 bits: a size near 4 GiB must not wrap past the heap's limit.
    if (size == 0 || size > kMallocLimit || u64{next_} + size > limit_)
        throw std::runtime_error("robot files: heap exhausted");
    // Taking back earlier blocks keeps repeated loads at the same addresses. Such a block is
    // already mapped, since the entry point maps the heap before the load, and it is cleared to
    // match a new one.
    if (!reuse.empty()) {
        const u32 again = reuse.front();
        reuse.erase(reuse.begin());
        RobFileHeapBlock* b = heap_block(heap_, again);
        if (b != nullptr && b->bytes.size() == size) {
            std::fill(b->bytes.begin(), b->bytes.end(), std::uint8_t{0});
            handed.push_back(again);
            return again;
        }
        reuse.clear();  // the lengths changed: this load takes new blocks
    }
    const u32 at = next_;
    heap_.push_back(RobFileHeapBlock{at, std::vector<std::uint8_t>(static_cast<std::size_t>(size), 0)});
    RobFileHeapBlock& b = heap_.back();
    memory_.map(b.address, b.bytes.data(), b.bytes.size());
    // Blocks start on 4096-byte boundaries: 100 bytes at 0x70000000 move next to 0x70001000, and
    // exactly 4096 bytes move it there too.
    next_ = static_cast<u32>((u64{at} + size + 4095) & ~u64{4095});
    handed.push_back(at);
    return at;
}

u32 RobFiles::operator()(const PcRaceCall& motion_call) {
    const u32* a = motion_call.args;
    switch (motion_call.address) {
    case 0x4239C0:
        return open(a[0]);
    case 0x423BD0:
        file(a[0]);
        return 0;
    case 0x423CB0: {
        // The arguments are target, element size, count and handle. There is no file position, so
        // the copy starts at the file's first byte each time, and a request longer than the file
        // throws instead of giving a partial count.
        const std::vector<std::uint8_t>& f = file(a[3]);
        const u64 n = u64{a[1]} * a[2];  // 64 bits: a wrapped product must not pass
        if (f.size() < n) throw std::runtime_error("robot files: read past the file");
        if (n != 0) std::memcpy(memory_.at(a[0], static_cast<std::size_t>(n), true), f.data(), n);
        return a[2];
    }
    case 0x423F10:
        return static_cast<u32>(file(a[0]).size());
    case 0x580253:
        return malloc(a[0]);
    case 0x440D10:
        driving::push_alloc_state_a_440d10(native_race_area(context_).allocator_states, a[0]);
        return 0;
    case 0x440D50:
        driving::push_alloc_state_b_440d50(native_race_area(context_).allocator_states, a[0]);
        return 0;
    case 0x440D30:
        return driving::pop_alloc_state_a_440d30(native_race_area(context_).allocator_states);
    case 0x440D70:
        return driving::pop_alloc_state_b_440d70(native_race_area(context_).allocator_states);
    default:
        throw RobotMissing(motion_call.address);
    }
}

// ---------------------------------------------------------------------------
// The load routines.

u32 pc_crt_strrchr_581090(const PcRaceMemory& m, u32 s, unsigned char c) {
    u32 end = s;
    while (m.u8(end) != 0) {
        end += 1;
        if (end == s) throw PcRaceUnmapped(s, 0);  // a string round the whole space
    }
    // The walk back begins on the terminator, so searching for 0 finds the string's end. The byte
    // is tested before the stop at s, so a match on the first character counts.
    for (u32 p = end;; --p) {
        if (m.u8(p) == c) return p;
        if (p == s) return 0;
    }
}

u32 rob_motion_load_file_4f1f90(PcRaceMemory& m, const PcCallService& service, u32 name, u32 result) {
    const u32 handle = motion_call(service, 0x4239C0, {name, kModeRb});
    if (handle == 0) return 0;
    const u32 size = motion_call(service, 0x423F10, {handle});
    motion_call(service, 0x440D10, {0});
    motion_call(service, 0x440D50, {0});
    // The block's size in 64 bits: a size near 4 GiB is no small block.
    const u64 block = u64{size} + 8;
    if (block > 0xFFFFFFFFull) throw std::runtime_error("robot files: heap exhausted");
    const u32 p = motion_call(service, 0x580253, {static_cast<u32>(block)});
    // Two trailer words follow the file's bytes: the block's own start, then 0. The result word
    // gets the trailer's address, so callers read through it twice to reach the data. A 0x100-byte
    // file at 0x70000000 has its trailer at 0x70000100.
    m.put32(p + size, p);
    m.put32(p + size + 4, 0);
    m.put32(result, p + size);
    motion_call(service, 0x440D30, {});
    motion_call(service, 0x440D70, {});
    motion_call(service, 0x423CB0, {p, size, 1, handle});
    motion_call(service, 0x423BD0, {handle});
    return 1;
}

void rob_motion_relocate_4f1f30(PcRaceMemory& m, u32 b) {
    u32 count = 0;
    // Records are 16 bytes: name offset, list offset, list length, and a word left alone. A name
    // offset of 0 ends the table. Run this once per loaded file, because a second pass would add b
    // again. With b 0x70001000, name offset 0x40 becomes 0x70001040.
    for (u32 r = b; m.u32(r) != 0; r += 16) {
        m.put32(r, b + m.u32(r));
        const u32 list = m.u32(r + 4);
        if (list != 0) {
            const u32 at = b + list;
            m.put32(r + 4, at);
            const std::int32_t n = m.i32(r + 8);
            for (std::int32_t j = 0; j < n; ++j) m.put32(at + 4 * j, b + m.u32(at + 4 * j));
        }
        count += 1;
    }
    m.put32(kRecordCount, count);
}

void rob_motion_init_4f2470(PcRaceMemory& m, const PcCallService& service) {
    for (u32 g = 0; g < kMotionGroupSlots; ++g) {
        m.put32(kMotionGroupData + 4 * g, 0);
        const u32 s = slot_address(g);
        m.put32(s, 0);
        m.put32(s + 4, 2);
        m.put32(s + 8, 0);
        m.put32(s + 12, 4);
    }
    rob_motion_load_file_4f1f90(m, service, kBoneName, kBoneTrailer);
    m.put32(kTables + 4, m.u32(m.u32(kBoneTrailer)));
    rob_motion_load_file_4f1f90(m, service, kTableName, kTableTrailer);
    const u32 table = m.u32(m.u32(kTableTrailer));
    m.put32(kTables, table);
    rob_motion_relocate_4f1f30(m, table);
    // The first 63 names, whatever the count: records past the terminating
    // one are read as they lie in the file.
    for (u32 g = 0; g < kMotionGroupSlots; ++g) {
        const u32 dot = pc_crt_strrchr_581090(m, m.u32(table + 16 * g), '.');
        // The first letter after the last dot changes in the loaded table itself, and a name
        // without a dot keeps its spelling. Group requests build their path from this patched
        // name.
        if (dot != 0) m.put8(dot + 1, 's');
    }
}

void rob_motion_map_rdata(PcRaceMemory& m) {
    m.map_const(kBoneName, reinterpret_cast<const std::uint8_t*>(kBoneNameText), sizeof kBoneNameText);
    m.map_const(kTableName, reinterpret_cast<const std::uint8_t*>(kTableNameText), sizeof kTableNameText);
    m.map_const(kModeRb, reinterpret_cast<const std::uint8_t*>(kModeText), sizeof kModeText);
}

u32 rob_chr_relocate_487e10(PcRaceMemory& m, u32 d, u32 bank) {
    // Six header words hold offsets from the file's start, where 0 means absent and has to stay 0.
    // The block at +28 holds three more, which are added without that test.
    for (u32 o : {8u, 12u, 16u, 20u, 24u, 28u}) {
        const u32 w = m.u32(d + o);
        if (w != 0) m.put32(d + o, w + d);
    }
    const u32 sub = m.u32(d + 28);
    if (sub != 0)
        for (u32 o : {8u, 12u, 16u}) m.put32(sub + o, m.u32(sub + o) + d);
    const std::int16_t rigid = m.i16(d + 2), skinned = m.i16(d + 4);
    const u32 rigid_at = m.u32(d + 8), skinned_at = m.u32(d + 12);
    for (std::int32_t i = 0; i < rigid; ++i) {
        const u32 o = rigid_at + 8 * static_cast<u32>(i) + 4;
        // The bank takes the upper half and the file's lower half stays: bank 5 on 0x00010003
        // gives 0x00050003.
        m.put32(o, (bank << 16) | (m.u32(o) & 0xFFFF));
    }
    for (std::int32_t i = 0; i < skinned; ++i) {
        const u32 o = skinned_at + 20 * static_cast<u32>(i) + 16;
        m.put32(o, (bank << 16) | (m.u32(o) & 0xFFFF));
    }
    return static_cast<u32>(static_cast<std::int32_t>(skinned));
}

void rob_chr_load_488b80(PcRaceMemory& m, const PcCallService& service) {
    // Path entries are 16 bytes, with the path address at +0 and the bank at +8. The data and
    // trailer tables lie 0x100 bytes apart, room for 64 characters.
    for (u32 k = 0;; ++k) {
        const u32 entry = kCharacterPaths + 16 * k;
        const u32 path = m.u32(entry);
        if (path == 0) return;
        // A file that is not found leaves its two words alone and the walk goes on. k still
        // advances, so an index stays tied to its path entry.
        if (rob_motion_load_file_4f1f90(m, service, path, kCharacterTrailers + 4 * k) == 1) {
            const u32 d = m.u32(m.u32(kCharacterTrailers + 4 * k));
            m.put32(kCharacterData + 4 * k, d);
            rob_chr_relocate_487e10(m, d, m.u32(entry + 8));
        }
    }
}

// ---------------------------------------------------------------------------
// Entry points.

void native_rob_motion_tables_init(NativeRuntimeContext& c) {
    NativeRobMotionTables& t = c.race.robots.motion;
    t.runs += 1;  // 1
    t.loaded = false;
    t.fault = 0;
    t.status.clear();
    PcRaceMemory m;  // 2
    m.map(kTables, t.tables.data(), t.tables.size());
    rob_motion_map_rdata(m);
    map_heap(m, t.heap);
    RobFiles files(c, m, t.heap, t.next, kMotionHeapLimit, t.status, t.files);
    files.reuse = t.table_blocks;
    const PcCallService service = [&files](const PcRaceCall& motion_call) { return files(motion_call); };
    try {
        rob_motion_init_4f2470(m, service);  // 3
        t.loaded = true;  // 4
    } catch (...) {
        record_fault(t.fault, t.status);
    }
    // The blocks of this load are the next load's to take back.
    if (!files.handed.empty()) t.table_blocks = files.handed;
}

bool native_rob_motion_group_request_4f2020(NativeRuntimeContext& c, std::uint32_t g, std::uint32_t r,
                                            std::string& error) {
    NativeRobMotionTables& t = c.race.robots.motion;
    error.clear();
    auto fail = [&](std::string text) {
        t.status = std::move(text);
        error = t.status;
        return false;
    };
    if (!t.loaded) return fail("4F2020 before the RobMotion tables");  // 1
    PcRaceMemory m;  // 2
    m.map(kTables, t.tables.data(), t.tables.size());
    map_heap(m, t.heap);
    if (g > 62) throw std::out_of_range("4F2020: group outside the 63 slots");
    const u32 s = slot_address(g);
    if (m.u32(s + 4) != 2) return true;  // 3
    m.put32(s, 0);  // 4
    m.put32(s + 4, 0);
    m.put32(s + 8, 0);
    m.put32(s + 12, r);
    m.put32(kBusy, 1);
    // Past the record count, or with data already in place, there is nothing to read, so the slot
    // goes straight back to state 2.
    if (static_cast<std::int32_t>(g) >= m.i32(kRecordCount) || m.u32(kMotionGroupData + 4 * g) != 0) {  // 5
        m.put32(s + 4, 2);
        update_busy(m);
        return true;
    }
    const std::string path = "\\Anims\\" + guest_string(m, m.u32(m.u32(kTables) + 16 * g));  // 6
    RetailAssetStore* store = c.frontend.retail_store;
    std::string store_error = store == nullptr ? "no retail store" : "";
    const std::vector<std::uint8_t>* file =
        store != nullptr ? retail_asset_guest_path(*store, path, true, &store_error) : nullptr;
    if (file == nullptr) return fail("motion group " + path + " unreadable: " + store_error);
    if (file->size() <= 3) return fail(path + ": short .sz");  // 7
    // The file's first four bytes are not copied. A file of exactly four bytes passes with length
    // 0 and gives a block that holds just the trailer.
    const u64 length = file->size() - 4;  // 8
    const u32 at = t.next;
    RobFileHeapBlock* again = t.group_blocks[g] != 0 ? heap_block(t.heap, t.group_blocks[g]) : nullptr;
    // Only a block of the exact size serves again. Otherwise a new one is taken and recorded for
    // the group, while the old block stays in the heap list.
    if (again != nullptr && again->bytes.size() != length + 8) again = nullptr;
    // 0x70FFFFF8 is the heap limit 0x71000000 less the eight trailer bytes, so file and trailer
    // both fit.
    if (again == nullptr && u64{at} + length > 0x70FFFFF8) return fail("RobMotion heap exhausted");
    RobFileHeapBlock* block = again;
    if (block == nullptr) {  // 9
        t.next = static_cast<u32>((u64{at} + length + 4103) & ~u64{4095});
        t.heap.push_back(RobFileHeapBlock{at, std::vector<std::uint8_t>(static_cast<std::size_t>(length + 8))});
        block = &t.heap.back();
        t.group_blocks[g] = at;
    }
    const u32 m_at = block->address;
    // m was mapped before a new block joined the heap, so the bytes go straight into the block's
    // vector; the next map_heap brings it into view.
    std::memcpy(block->bytes.data(), file->data() + 4, static_cast<std::size_t>(length));
    const u32 trailer[2] = {m_at, r};
    std::memcpy(block->bytes.data() + length, trailer, 8);
    m.put32(kMotionGroupData + 4 * g, m_at);
    m.put32(s, m_at + static_cast<u32>(length));
    m.put32(s + 4, 2);
    m.put32(s + 8, 0);
    m.put32(s + 12, r);
    t.groups += 1;
    update_busy(m);
    return true;
}

bool native_rob_motion_group_release_4f21c0(NativeRuntimeContext& c, std::uint32_t g) {
    NativeRobMotionTables& t = c.race.robots.motion;
    if (!t.loaded) {
        t.status = "4F21C0 before the RobMotion tables";
        c.race_area_inputs.robot_error = t.status;
        return false;
    }
    if (g > 62) throw std::out_of_range("4F21C0: group outside the 63 slots");
    PcRaceMemory m;
    m.map(kTables, t.tables.data(), t.tables.size());
    const u32 s = slot_address(g);
    // Release clears guest words and frees nothing. The block stays in the heap and in
    // group_blocks, so a later request of the same length gets the same address back.
    if (m.u32(s) != 0) {
        m.put32(s, 0);
        m.put32(kMotionGroupData + 4 * g, 0);
    }
    m.put32(s + 4, 2);
    m.put32(s + 8, 0);
    m.put32(s + 12, 4);
    return true;
}

void native_rob_chr_load_488b80(NativeRuntimeContext& c) {
    NativeRaceRobots& r = c.race.robots;
    r.chr_load_count += 1;  // 1
    r.chr_status.clear();
    r.chr_fault = 0;
    PcRaceMemory m;  // 2
    m.map(PcRaceRobotState::kGlobals, r.robot.globals.data(), r.robot.globals.size());
    m.map(PcRaceRobotState::kWorks, r.robot.works.data(), r.robot.works.size());
    m.map(PcRaceRobotState::kData, r.robot.data.data(), r.robot.data.size());
    race_robots_map_tables(m);
    rob_disp_map_rdata(m);
    map_heap(m, r.character_heap);
    std::uint32_t opened = 0;
    RobFiles files(c, m, r.character_heap, r.character_next, kCharacterHeapLimit, r.chr_status, opened);
    const PcCallService service = [&files](const PcRaceCall& motion_call) { return files(motion_call); };
    try {
        rob_chr_load_488b80(m, service);  // 3
        // Set when the walk ended without a throw, which does not mean each file was found: a
        // missing one is skipped, and its text stays in chr_status beside a true chr_loaded.
        r.chr_loaded = true;  // 4
        r.chr_files = opened;
    } catch (...) {
        record_fault(r.chr_fault, r.chr_status);
    }
}

namespace {

// The lambda runs during static initialisation and puts the tables load into the module entries;
// the bool just gives it a place to run.
const bool motion_registered = [] {
    native_module_entries().rob_motion_tables_init_4f2470 = &native_rob_motion_tables_init;
    return true;
}();

}  // namespace
}  // namespace velora::platform
