/*
 * Stateless helpers that leave the choice of memory to the caller: some work on a byte view they
 * are handed, others on guest addresses reached through PcRaceMemory. The two light writers share
 * one offset formula, and the mesh counter for a plain table is the bank version with its records
 * at offset 0. The routines that open events only work out slot and routine numbers and pass them
 * to a callback. The frame word ties two routines together: race_objects_frame_4f0910 sets it and
 * race_objects_dynamic_open_4f0cb0 stamps it into each record it fills.
 */
#include "race_area/race_area_leaves.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "race_area/race_area_service.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;

constexpr u32 kObjectFrameWord = 0x84D8F0;
constexpr u32 kDynamicRecords = 0x849028;
constexpr u32 kLaneFirstEvents = 0x5DA050;
constexpr u32 kKindRoutines = 0x5DA068;
constexpr u32 kRowRecordA = 0x84BD08;
using race_area::hex;

constexpr u32 kObjectDefaults = 0x6A5DC4;
// The list tests use a strict less-than, so an object holding exactly -10000 at +4 is still part
// of the list.
constexpr float kListEnd = -10000.0f;

// Low byte first, as the guest reads it: 0x28000000 is appended as 00 00 00 28.
void append32(std::vector<std::uint8_t>& out, u32 v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}

}  // namespace

bool race_area_loader_image(const std::vector<std::uint8_t>& data, bool sized, u32 base, u32 flags,
                            std::vector<std::uint8_t>& out, std::string& error) {
    std::size_t from = 0;
    if (sized) {
        if (data.size() < 4) {
            error = "inflated .sz shorter than its size word";
            return false;
        }
        // The leading word must equal the rest of the length exactly: a 104-byte file has to start
        // with 100.
        const std::uint64_t word = driving::Bytes::load32(data.data());
        const std::uint64_t payload = std::uint64_t{data.size()} - 4;
        if (word != payload) {
            error = "inflated .sz size word " + hex(word) + " != payload " + hex(payload);
            return false;
        }
        from = 4;
    }
    out.clear();
    out.reserve(data.size() - from + 8);
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(from), data.end());
    append32(out, base);
    append32(out, flags);
    return true;
}

std::int64_t race_course_table_scan(driving::Bytes file, const std::uint8_t* current, std::uint64_t index) {
    constexpr std::uint64_t kRecord = 120;
    // Past 2^57 records the skip could not be a file offset anyway.
    if (index > (std::uint64_t{1} << 57)) return -1;
    // With index capped at 2^57, 120 times it still fits in 64 bits and cannot wrap. The result is
    // relative to this skip: index 2 with a match at offset 300 returns 300 - 240 = 60.
    const std::uint64_t skip = kRecord * index;
    for (std::uint64_t o = 0; o + kRecord <= file.size; o += 4)
        if (o >= skip && std::memcmp(file.data + o, current, kRecord) == 0) return static_cast<std::int64_t>(o - skip);
    return -1;
}

u32 race_async_take_44fc60(PcRaceAsyncSlot& slot, u32* base, u32* fifth, u32* data) {
    if (slot.active != 0 && slot.state == 4) {
        if (base != nullptr) *base = slot.base;
        if (fifth != nullptr) *fifth = slot.fifth;
        // The word is saved first because resetting the slot on the next line wipes it.
        const u32 word = slot.data;
        slot = PcRaceAsyncSlot{};
        if (data != nullptr) {
            *data = word;
            return 0;
        }
        return word;
    }
    // A slot that is inactive, or active in state 0, is simply cleared and yields 0.
    if (slot.active != 0 && slot.state != 0) throw std::logic_error("44FC60 on a slot in flight (44FBE0 would free it)");
    slot = PcRaceAsyncSlot{};
    return 0;
}

// Kind 0 steps a and c by the same 160 bytes, so (a 1, c 2) and (a 2, c 1) both give 480. The
// other kinds step a by 320: a 1, kind 1, c 1 gives 1440 + 320 + 160 = 1920.
u32 race_light_offset(u32 a, u32 kind, u32 c) {
    if (kind == 0) return 160 * a + 160 * c;
    if (kind == 1) return 1440 + 320 * a + 160 * c;
    return 480 + 320 * a + 160 * c;
}

void race_light_word_407c30(driving::Bytes table, u32 a, u32 kind, u32 c, u32 value) {
    table.put32(race_light_offset(a, kind, c), value);
}

void race_light_words_407e40(driving::Bytes table, u32 a, u32 kind, u32 c, u32 x, u32 y, u32 z) {
    const std::size_t at = race_light_offset(a, kind, c);
    // The whole of +40..+55 is checked before the first write.
    table.sub(std::size_t{at} + 40, 16);
    table.put32(at + 40, x);
    table.put32(at + 44, y);
    table.put32(at + 48, z);
    table.put32(at + 52, 0);
}

std::array<u32, 3> race_shader_mode_4103a0(u32 mode, u32 flags) {
    if (mode == 0) return {0, 0, 0};
    const bool bit3 = (flags & 8) != 0;
    // Bit 3 outranks bit 2 in the third value: mode 5 gives {5, 0, 1} for flags 4 and {5, 1, 2}
    // for flags 12.
    return {mode, bit3 ? 1u : 0u, bit3 ? 2u : (flags >> 2) & 1};
}

// Only the low 16 bits of the key pick the 60-byte record. Its word at +48 leads to a begin/end
// pair whose distance over 56 is the mesh count, so a span of 120 bytes means 2 meshes. The
// distance is taken as signed, so an end before its begin counts as 0.
u32 race_mesh_count_in(driving::Bytes view, std::uint64_t records, u32 count, u32 key, u32 mask) {
    if (key == 0xFFFFFFFF) return 0;
    const u32 index = key & 0xFFFF;
    if (index >= count) return 0;
    const std::uint64_t record = records + std::uint64_t{60} * index;
    const u32 pair = view.u32(static_cast<std::size_t>(record + 48));
    const u32 list = view.u32(static_cast<std::size_t>(record + 52));
    const std::int32_t length = static_cast<std::int32_t>(view.u32(std::size_t{pair} + 4) - view.u32(pair));
    if (length < 56) return 0;
    const u32 meshes = static_cast<u32>(length) / 56;
    u32 found = 0;
    for (u32 i = 0; i < meshes; ++i)
        if ((view.u32(std::size_t{list} + std::size_t{56} * i) & mask) != 0) ++found;
    return found;
}

u32 race_mesh_count_406780(driving::Bytes table, u32 count, u32 key, u32 mask) {
    return race_mesh_count_in(table, 0, count, key, mask);
}

bool race_preset_43f960(u32 preset) { return preset == 2 || preset == 3; }

// Turns file offsets into guest addresses in place, so it must run once per loaded image: a second
// pass would add base again. Zero ends the entry list, and a zero among a record's ten words stays
// null.
void race_objects_relocate_4f0430(const PcRaceMemory& memory, u32 base) {
    for (u32 entry = base;; entry += 8) {
        const u32 pointer = memory.u32(entry);
        if (pointer == 0) return;
        const u32 record = pointer + base;
        memory.put32(entry, record);
        for (u32 k = 0; k < 10; ++k) {
            const u32 at = record + 4 + 8 * k;
            const u32 p = memory.u32(at);
            if (p != 0) memory.put32(at, p + base);
        }
    }
}

u32 race_objects_frame_4f0910(const PcRaceMemory& memory, u32 frame) {
    const u32 old = memory.u32(kObjectFrameWord);
    memory.put32(kObjectFrameWord, frame);
    return old;
}

void race_objects_dynamic_open_4f0cb0(const PcRaceMemory& memory, u32 event, u32 a1, u32 source,
                                      RaceOpenEvent open_event, void* user) {
    open_event(user, event, a1);
    const u32 record = kDynamicRecords + 52 * event;
    memory.put32(record + 40, 1);
    for (u32 k = 0; k < 10; ++k) memory.put32(record + 4 * k, memory.u32(source + 4 * k));
    memory.put32(record + 44, a1);
    memory.put32(record + 48, memory.u32(kObjectFrameWord));
}

u32 race_objects_open_4f0d10(const PcRaceMemory& memory, u32 lane, u32 data, RaceOpenEvent open_event, void* user) {
    if (data == 0) return 0;
    u32 object = memory.u32(data);
    if (object == 0 || memory.f32(object + 4) < kListEnd) return 0;
    // The slot number rises by one for each 40-byte object, starting from the lane's first event.
    u32 event = memory.u32(kLaneFirstEvents + 8 * lane);
    u32 opened = 0;
    do {
        open_event(user, event, memory.u32(kKindRoutines + 4 * memory.u32(object + 28)));
        ++event;
        ++opened;
        object += 40;
    } while (!(memory.f32(object + 4) < kListEnd));
    return opened;
}

void race_objects_copy_4efd20(const PcRaceMemory& memory, u32 source, u32 flag) {
    if (flag != 0) {
        for (u32 k = 0; k < 6; ++k) memory.put32(kObjectDefaults + 4 * k, memory.u32(source + 4 * k));
        return;
    }
    // Copies at most seven 12-byte rows, then writes the end mark after the last one. With seven
    // rows the mark lands at +84, so the target needs 86 bytes.
    u32 copied = 0;
    while (copied < 7 && memory.u16(source + 12 * copied) != 0xFFFF) {
        for (u32 k = 0; k < 3; ++k)
            memory.put32(kRowRecordA + 12 * copied + 4 * k, memory.u32(source + 12 * copied + 4 * k));
        ++copied;
    }
    memory.put16(kRowRecordA + 12 * copied, 0xFFFF);
}

}  // namespace velora::platform
