// The scene owner's table reads: descriptor fields, the two resource tables,
// the record lookup of 0x488090 and the course world ids. Every read of the
// game's tables goes through the executable view and answers false when no
// range serves it.
#include "runtime/scene_owner_tables.h"

#include <array>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "runtime/exe_view.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner.h"

namespace velora::platform {
namespace {

using driving::Bytes;

// 0x46BBE0
constexpr std::array<std::uint32_t, 30> kTableA{1,   2,   3,   10,  5,   4,   7,   8,   9,   11,
                                                6,   330, 331, 332, 333, 334, 335, 336, 343, 338,
                                                337, 340, 341, 342, 344, 339, 345, 346, 347, 348};
// 0x4BABE0
constexpr std::array<std::uint32_t, 30> kTableB{40, 35, 36, 48, 38, 41, 42, 37, 39, 49, 40, 40, 40, 40, 40,
                                                40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40};

// The game tables of 0x488090.
constexpr std::uint32_t kRecords488090 = 0x654868;   // 16-byte records
// Six words lie between this table and the next one (0x6549C8 - 0x6549B0 = 24 bytes), one for each
// class that kSelectorClass can give.
constexpr std::uint32_t kByClass488090 = 0x6549B0;   // record index by class
constexpr std::uint32_t kByMapped488090 = 0x6549C8;  // record index by mapped value
// Each class has a row of three words, one per variant column, so class 4 with column 1 is word
// 13, at 0x6AF29C.
constexpr std::uint32_t kClassTable505340 = 0x6AF268;  // mapped value by class and variant column
// The selector's class.
constexpr std::array<std::uint32_t, 6> kSelectorClass{0, 1, 2, 4, 3, 5};

// The two tables 0x44DBB0 answers kinds 12 and 13 from.
constexpr std::uint32_t kWorldIdDefault = 0x5D53F8;
// Rows are 16 bytes apart and only the first word of a row is read. kWorldIdDefault lies 0x420
// bytes further on, which is where row 66 would start.
constexpr std::uint32_t kWorldIdByStage = 0x5D4FD8;
// Guest words of the running course: the current record's address and the
// records' base.
constexpr std::uint32_t kCurrentRecord = 0x7D3188;
constexpr std::uint32_t kRecordsBase = 0x7D33BC;

// Reads one word of the running game's memory, unlike exe_view(), which serves the image. A region
// without host bytes counts as unreadable, and `out` is written only on success.
bool guest_u32(const PcRaceMemory& memory, std::uint32_t address, std::uint32_t& out) {
    const PcRaceMemory::Region* r = memory.find(address, 4);
    if (r == nullptr || r->host == nullptr) return false;
    out = Bytes::load32(r->host + (address - r->base));
    return true;
}

}  // namespace

// `offset` is a byte offset that is not checked here; the wrappers below pass 4, 20, 24 and 28.
std::uint32_t course_first_record_word(const NativeRuntimeContext& context, std::size_t offset) {
    return Bytes::load32(context.game_mode.course.first_copy + offset);
}
std::uint32_t course_record_id(const NativeRuntimeContext& context) { return course_first_record_word(context, 4); }
std::uint32_t course_descriptor_entry(const NativeRuntimeContext& context) {
    return course_first_record_word(context, 20);
}
std::uint32_t course_secondary_descriptor(const NativeRuntimeContext& context) {
    return course_first_record_word(context, 24);
}
// The value is returned without a range check, so a caller that indexes with it must test it
// first, as native_scene_owner_static_tables does against 66.
std::uint32_t course_descriptor_index(const NativeRuntimeContext& context) {
    return course_first_record_word(context, 28);
}

RetailAssetStore* scene_retail_store(NativeRuntimeContext& context) {
    if (context.frontend.retail_store != nullptr) return context.frontend.retail_store;
    return context.game_mode.retail_store;
}

std::string resource_path_633558(std::uint32_t id) {
    constexpr std::uint32_t kResourcePaths = 0x633558;
    std::uint32_t pointer = 0;
    // The id is tested before the address is formed, so a high id never reads past the table. The
    // last valid id, 546, reads its pointer at 0x633DE0.
    if (id > kLastResourceId || !exe_view().u32(kResourcePaths + 4 * id, pointer) || pointer == 0) return {};
    return exe_view().string(pointer);
}

// 0x46BBE0
bool scene_table_a_46bbe0(std::uint32_t index, std::uint32_t& out) {
    // Index 10 answers 6 and index 11 answers 330. An index of 30 or more leaves `out` as it was.
    if (index >= kTableA.size()) return false;
    out = kTableA[index];
    return true;
}

// 0x4BABE0
bool scene_table_b_4babe0(std::uint32_t index, std::uint32_t& out) {
    // Only indices 0 to 9 vary; from 10 on the answer is 40. The bound still matters, because
    // index 30 must fail and not answer 40.
    if (index >= kTableB.size()) return false;
    out = kTableB[index];
    return true;
}

// 0x488090
bool scene_record_488090(const NativeRuntimeContext& context, std::uint32_t which, std::uint32_t& out,
                         std::uint32_t& fault_address) {
    // The routine first settles a record index `v` and reads the record at the very end. A fixed
    // index needs no table read, while the others come from the class or mapped-value table.
    const PcAddressView& view = exe_view();
    const std::uint32_t selector = context.start.owned.selector_488090;
    const std::uint32_t variant = context.frontend.event.race_variant;
    const bool flag = context.start.start_flag != 0;
    const bool mode3 = context.mode.current == 3;
    // Set up front so that each early return already names a routine. It holds 0x488090 after a
    // success too, so it means something only when the answer is false.
    fault_address = 0x488090;
    std::uint32_t v = 0;
    if (which == 0) {
        // Mode 3 is tested before the start flag, so here it wins whether the flag is set or not,
        // and the selector is not looked at.
        if (mode3) {
            v = 12;
        } else if (!flag) {
            v = 11;
        } else {
            // The selector indexes a native array, so it must be below 6 before use. Selectors 3
            // and 4 swap: 3 gives class 4 and 4 gives class 3.
            if (selector >= kSelectorClass.size()) return false;
            if (!view.u32(kByClass488090 + 4 * kSelectorClass[selector], v)) return false;
        }
    } else if (!flag) {
        // For a nonzero `which`, mode 3 counts only while the start flag is clear; with the flag
        // set the branch below ignores it.
        if (mode3)
            v = 8;
        else
            v = (variant == 1 || variant == 3 || variant == 4 || variant == 5) ? 9 : 6;
    } else {
        if (selector >= kSelectorClass.size()) return false;
        std::uint32_t m = 0;
        // Variant 5 takes its mapped value from a state word and skips the class table, yet the
        // selector has already been range checked, so a bad one fails here as well.
        if (variant == 5) {
            m = context.start.owned.word_46c520 + 3;
        } else {
            // Variant 2 uses column 1, variant 9 column 2 and the rest column 0. Selector 3 with
            // variant 9 is class 4, word 3 * 4 + 2 = 14, at 0x6AF2A0.
            const std::uint32_t column = variant == 2 ? 1 : variant == 9 ? 2 : 0;
            if (!view.u32(kClassTable505340 + 4 * (3 * kSelectorClass[selector] + column), m)) {
                fault_address = 0x505340;
                return false;
            }
        }
        // The game indexes with the word as it is: a wild one wraps, and a
        // read nothing serves is a fault.
        if (!view.u32(kByMapped488090 + 4 * m, v)) return false;
    }
    // Records are 16 bytes apart, so the fixed index 12 reads the word at 0x654928.
    return view.u32(kRecords488090 + 16 * v, out);
}

bool course_world_id(std::uint32_t primary, std::uint32_t secondary, std::uint32_t kind, std::uint32_t& out) {
    // For kinds 0 to 3, 6 and 7 an even kind reads the primary descriptor and the odd one after it
    // the same field of the secondary. Kinds 10 and 11 both read the primary.
    switch (kind) {
    case 0: return read_descriptor(primary, 4, out);
    case 1: return read_descriptor(secondary, 4, out);
    case 2: return read_descriptor(primary, 56, out);
    case 3: return read_descriptor(secondary, 56, out);
    case 6: return read_descriptor(primary, 96, out);
    case 7: return read_descriptor(secondary, 96, out);
    case 10: return read_descriptor(primary, 68, out);
    case 11: return read_descriptor(primary, 0, out);
    case 12:
    // These two depend on the running course's records, which this function has no access to;
    // `out` stays untouched. An unlisted kind is different: it succeeds with 0.
    case 13: return false;
    default: out = 0; return true;
    }
}

// 0x44DBB0
bool native_course_world_id_44dbb0(NativeRuntimeContext& context, std::uint32_t kind, std::uint32_t& result) {
    if (kind != 12 && kind != 13)
        return course_world_id(course_descriptor_entry(context), course_secondary_descriptor(context), kind, result);
    // The default row stands unless a successor record is found below. A goal course keeps it
    // without touching guest memory.
    std::uint32_t table = kWorldIdDefault;
    // The goal code is a signed word of the game.
    const bool goal_course = kind == 13 && context.mission_events.goal_byte != 0 &&
                             static_cast<std::int32_t>(guest_word(context.start.g_656234)) < 60;
    if (!goal_course) {
        NativeModuleEntries& e = native_module_entries();
        if (!native_module_entry(e.race_area_memory, "race_area_memory")) return false;
        const PcRaceMemory* memory = e.race_area_memory(context);
        if (memory == nullptr) return false;
        std::uint32_t record = 0;
        std::uint32_t successor = 0;
        // The current record is reached through a pointer: its address is read first, then its
        // successor index at +36 for kind 12 or +40 for kind 13.
        if (!guest_u32(*memory, kCurrentRecord, record) ||
            !guest_u32(*memory, record + (kind == 12 ? 36 : 40), successor))
            return false;
        // All bits set means there is no successor, so the default row is kept.
        if (successor != 0xFFFFFFFFu) {
            std::uint32_t base = 0;
            std::uint32_t stage = 0;
            // Records are 120 bytes apart and start with their stage, so successor 3 reads the
            // word at base + 360.
            if (!guest_u32(*memory, kRecordsBase, base) || !guest_u32(*memory, successor * 120 + base, stage))
                return false;
            // Stage 5 selects 0x5D5028. The stage is not range checked here; the view read below
            // decides whether the address can be served.
            table = kWorldIdByStage + 16 * stage;
        }
    }
    return exe_view().u32(table, result);
}

}  // namespace velora::platform
