// Ghost and recorded cars: which event slots are theirs, the car resets and
// binds, the recorded-car frame and load, and the record board's slide.
// Every guest access goes through the caller's map.
#include <cstring>
#include <stdexcept>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "install/exe_image.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "runtime/event_control.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {

namespace {

// Routine records 87 (recorded car) and 88 (ghost car) of the image's table
// of 20-byte records at 0x59BE78.
std::array<std::uint8_t, 40> car_routine_records{};
// Covers both records in one copy: 20 * 87 is 1740, so the bytes run from 0x59C544 up to 0x59C56C.
// While the array is still zero, same_routines matches nothing.
const ExeCopy copy_car_routine_records(car_routine_records.data(), 0x59BE78 + 20 * 87, 40);

// Reads a whole 20-byte record at p. The words fill the descriptor by position, so their order has
// to follow its members.
driving::PcRoutineDescriptor routine_record(const std::uint8_t* p) {
    return {driving::Bytes::load32(p), driving::Bytes::load32(p + 4), driving::Bytes::load32(p + 8),
            driving::Bytes::load32(p + 12), driving::Bytes::load32(p + 16)};
}

// An all-zero record matches nothing; without that test an empty slot, with five zero routines,
// would pass for a ghost or recorded car.
bool same_routines(const driving::PcEventSlot& s, const driving::PcRoutineDescriptor& r) {
    if ((r.init | r.control | r.display | r.shadow | r.destructor) == 0) return false;
    return s.init == r.init && s.control == r.control && s.display == r.display && s.shadow == r.shadow &&
           s.destructor == r.destructor;
}

// Event slot table and flags (guest).
constexpr std::uint32_t kEventSlots = 0x799B30;
// One flag byte per event slot, indexed by the slot number.
constexpr std::uint32_t kEventFlags = 0x79FB48;
// Recorded-car slots: 164 bytes from 0x80FB48.
constexpr std::uint32_t kCarSlots = 0x80FB48;
// Slot 1 therefore starts at 0x80FBEC.
constexpr std::uint32_t kCarSlotSize = 164;

}  // namespace

bool native_ghost_car_slot(const driving::PcEventSlot& slot, const driving::PcRoutineDescriptor& recorded,
                           const driving::PcRoutineDescriptor& ghost) {
    return same_routines(slot, recorded) || same_routines(slot, ghost);
}

// Record 87 is at the start of the copy and record 88 is 20 bytes in.
bool native_ghost_car_slot(const driving::PcEventSlot& slot) {
    return native_ghost_car_slot(slot, routine_record(car_routine_records.data()),
                                 routine_record(car_routine_records.data() + 20));
}

// The answer is -1 on both paths. What differs is the latch: a slot from 0 to 2 with ghosts loaded
// records a fault, while other requests leave the runtime as it was.
std::int32_t native_ghost_car_465f40(NativeRuntimeContext& context, std::int32_t slot) {
    NativeGhostRuntime& runtime = native_race_ghosts(context);
    if (!runtime.ghosts_loaded || slot < 0 || slot > 2) return -1;
    // Loaded ghosts have no car in this build.
    runtime.latch(GhostUnported(0x465F40));
    return -1;
}

// Here car is the guest address of the car's work. The model byte is signed, so 0x80 to 0xFF
// throws, and it does so before the first write, leaving the car unchanged.
void car_reset_46f350(PcRaceMemory& memory, std::uint32_t car) {
    const auto model = static_cast<std::int8_t>(memory.u8(car + 17));
    if (model < 0) throw std::runtime_error("46F350: negative 4866C0 model");
    memory.put32(car + 4, 0);
    memory.put32(car + 8, 0);
    memory.put32(car + 12, 0);
    memory.put8(car + 3362, 0);
    memory.put8(car + 3363, 0);
    // Drops bits 22 and 23 and keeps the rest of the word, which also holds the slot number that
    // records_bind_47f260 puts in bits 20 and 21.
    memory.put32(car + 3164, memory.u32(car + 3164) & ~((1u << 22) | (1u << 23)));
    for (std::uint32_t i = 0; i < 3; ++i) memory.put32(car + 2804 + 4 * i, memory.u32(car + 20 + 4 * i));
}

// Maps 2040 bytes, 30 rows of 68, ending before 0x650CF8. A row index above 29 falls outside this
// mapping.
void ghost_map_car_tables(PcRaceMemory& memory) {
    constexpr std::uint32_t kModels = 0x650500;
    constexpr std::uint32_t kModelBytes = 30 * 68;
    memory.map_const(kModels, exe_image_bytes(kModels, kModelBytes), kModelBytes);
}

void ghost_car_destroy_470560(PcRaceMemory& memory, std::uint32_t car) { memory.put32(car + 4304, 0xFFFFFFFF); }

// Here car is an event slot number, not an address as in car_reset_46f350 and records_play_480220.
void records_bind_47f260(PcRaceMemory& memory, std::uint32_t car, std::uint32_t slot, std::uint32_t,
                         std::uint32_t record) {
    // s points 12 bytes into the slot, so s + 132 is slot offset 0x90, the word
    // records_play_480220 tests.
    const std::uint32_t s = kCarSlots + 12 + kCarSlotSize * slot;
    // Asks for the last 20 bytes of the slot as one writable range ahead of the first store. For
    // slot 0 that is 0x80FBD8 up to 0x80FBEC.
    memory.at(s + 132, 20, true);
    // A record without the magic unbinds the slot by zeroing its record word; the car number and
    // the other words stay as they were.
    if (memory.u32(record) != kRecordMagic) {
        memory.put32(s + 132, 0);
        return;
    }
    memory.put32(s + 144, car);
    memory.put32(s + 132, record);
    memory.put32(s + 136, 0);
    memory.put32(s + 148, 0);
    const std::uint8_t flags = memory.u8(kEventFlags + car);
    // With the event neither pending nor running, its work is not touched, but the slot stays
    // bound to the record.
    if ((flags & (driving::kEventOpenPending | driving::kEventRunning)) == 0) return;
    const std::uint32_t work = memory.u32(kEventSlots + 60 * car + 8);
    // Slot 2 gives 0x200000. The old two bits are masked out first, or a rebind would mix both
    // slot numbers.
    const std::uint32_t bits = (slot & 3u) << 20;
    memory.put32(work + 3164, (memory.u32(work + 3164) & ~(3u << 20)) | bits);
    // Offset 17 is the model byte that car_reset_46f350 checks.
    memory.put8(work + 17, memory.u8(record + 0x28));
    memory.put8(work + 18, memory.u8(record + 0x31));
}

std::uint32_t records_play_480220(PcRaceMemory& memory, std::uint32_t car, std::uint32_t slot, std::uint32_t) {
    // The previous pose is kept first, as every frame does.
    for (std::uint32_t i = 0; i < 3; ++i) memory.put32(car + 0x16C + 4 * i, memory.u32(car + 0x14 + 4 * i));
    for (std::uint32_t i = 0; i < 3; ++i) memory.put16(car + 0x17C + 2 * i, memory.u16(car + 0x2C + 2 * i));
    // Nonzero when records_bind_47f260 accepted a record for this slot.
    if (memory.u32(kCarSlots + kCarSlotSize * slot + 0x90) != 0)
        driving::service_hole("records_play_480220", "recorded-car sample playback");
    return 1;
}

void records_load_480bc0(PcRaceMemory& memory, std::uint32_t record, std::uint32_t, std::uint32_t level,
                         std::uint32_t kind, std::uint32_t) {
    // The clear comes before the range checks, so the record is zeroed even when a bad level or
    // kind throws.
    std::memset(memory.at(record, kCarRecordSize, true), 0, kCarRecordSize);
    // Just the low byte of level counts: 0x102 passes as 2. The kind below is compared as a full
    // word.
    if ((level & 0xFF) > 2) throw std::out_of_range("record level outside 64E87C (0..2)");
    if (kind > 1) throw std::out_of_range("record kind outside 64E888 (0..1)");
}

std::uint32_t ghost_race_selection_49eed0(const PcRaceMemory& memory) { return memory.u32(0x83DAF4); }

// ---- Record board slide ---------------------------------------------------------

void name_entry_slide_4b0970(PcRaceMemory& memory) {
    constexpr std::uint32_t kRows = 0x8423C0;
    constexpr std::uint32_t kFirstRow = 0x8426F0;
    constexpr std::uint32_t kCounter = 0x8426F8;
    constexpr std::uint32_t kLeaving = 0x8426FC;
    const std::uint32_t counter = memory.u32(kCounter);
    // The compare is unsigned, so the idle value 0xFFFFFFFF also lands here and no row moves.
    if (counter > 15) {
        memory.put32(kCounter, 0xFFFFFFFF);
        return;
    }
    // The scale comes from guest memory. The position is start + (end - start) * t, so counter 0
    // puts a row exactly at its start.
    const float t = static_cast<float>(counter) * memory.f32(0x5A9254);
    const std::uint32_t first = memory.u32(kFirstRow);
    for (std::uint32_t r = 0; r < 5; ++r) {
        // Five consecutive rows move. With first at 5 they are rows 5 to 9, and row 5 lies at
        // 0x842528.
        const std::uint32_t row = kRows + 72u * (first + r);
        for (std::uint32_t k = 0; k < 2; ++k) {
            const float start = memory.f32(row + 44 + 4 * k);
            const float end = memory.f32(row + 52 + 4 * k);
            const float step = (end - start) * t;
            memory.putf(row + 36 + 4 * k, start + step);
        }
    }
    // At 15 the counter holds, so later calls rewrite the same final position until kLeaving is
    // something other than -1. Then the slide restarts from 1, and kLeaving goes back to -1 so
    // that one request restarts it once.
    if (counter < 15) {
        memory.put32(kCounter, counter + 1);
    } else if (memory.i32(kLeaving) != -1) {
        memory.put32(kCounter, 1);
        memory.put32(kLeaving, 0xFFFFFFFF);
    }
}

std::uint32_t name_entry_record_4b1dd0(PcRaceContext& context) {
    if (!context.service) throw std::logic_error("4B1DD0: no call service");
    // The argument is stored even for calls with a count of 0.
    auto call = [&](std::uint32_t address, std::uint32_t count, std::uint32_t a0) {
        PcRaceCall c;
        c.address = address;
        c.count = count;
        c.args[0] = a0;
        return context.service(c);
    };
    const std::uint32_t score = call(0x4B99D0, 0, 0);
    const std::uint32_t selection = call(0x48B140, 0, 0);
    const std::uint32_t time = call(0x451180, 1, 1);  // total race time
    const std::uint32_t flag_a = call(0x48B180, 0, 0) & 1;
    const std::uint32_t flag_b = call(0x48B1A0, 0, 0) & 1;
    // The mask keeps the route within bits 24 to 27 of the candidate's first word. Score 0x1234,
    // route 3 and selection 2 pack to 0x23001234.
    const std::uint32_t route = call(0x450320, 0, 0) & 15;
    // Tested after the six calls, so the service receives the same sequence even when the answer
    // is 0.
    if (context.memory.u32(0x780258) != 0) return 0;
    // The run earns a name entry when it would take one of the first five
    // rows of its time list.
    const std::array<std::uint32_t, 4> candidate = {(score & 0xFFFFFF) | route << 24 | (selection & 15) << 28, time,
                                                    flag_a << 17 | flag_b << 18, 0};
    std::vector<std::int32_t> places;
    // The list is chosen by the selection word at 0x78024C, not by the answer of 0x48B140. A
    // nonzero result leaves places empty, so it must return before places[0] is read.
    if (sp_rank_query_4f3440(context.memory, {candidate}, places, 0, context.memory.u32(0x78024C), route, flag_a,
                             flag_b) != 0)
        return 0;
    // Place 4 gives 1; place 5 and -1, which means unranked, give 0.
    return places[0] >= 0 && places[0] <= 4 ? 1 : 0;
}

}  // namespace velora::platform
