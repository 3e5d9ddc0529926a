// The differences the project keeps between a LAN or network library
// routine's native row and its translation: each a predicate over the call
// (the routine, its object and argument words, the guest state before it)
// with what it lets differ and why. Read by the differential targets, which
// pass exactly the calls a ruling names, and by the twin tables, whose
// cases of a ruled call check each side's own answer.
#pragma once

#include <cstdint>

#include "bridge/pc_race_memory.h"

namespace velora::test_support {

struct TwinRulingInput {
    std::uint32_t routine = 0, self = 0;
    const std::uint32_t* args = nullptr;
    std::uint32_t count = 0;
    const platform::PcRaceMemory* memory = nullptr;  // the state before the call
};

// What a ruling lets differ.
inline constexpr unsigned kTwinRuledAnswer = 1, kTwinRuledBytes = 2, kTwinRuledCalls = 4, kTwinRuledRefusal = 8;

struct LanTwinRuling {
    std::uint32_t routine;
    unsigned what;
    bool (*applies)(const TwinRulingInput&);
    const char* reason;
};

namespace lan_twin_rulings_detail {
inline bool always(const TwinRulingInput&) { return true; }
inline bool wide_id(const TwinRulingInput& in) { return in.count > 0 && in.args[0] > 0xFFFF; }
inline bool past_stage_table(const TwinRulingInput& in) { return in.count > 0 && in.args[0] > 14; }
// The race entry table's builder counts six entries at most; only a count
// word past eight, which the game never holds, tells the rows apart.
inline bool entry_count_past_eight(const TwinRulingInput& in) {
    return in.memory != nullptr && in.memory->find(in.self, 4) != nullptr && in.memory->u32(in.self) > 8;
}
// An entry's player word is one of the session's player records or 0; a
// word naming no mapped record, which the game never holds, tells the drop's
// rows apart by the order they read in (the native row looks at the joined
// byte first, the translation at the player as the game does).
inline bool entry_names_unmapped_player(const TwinRulingInput& in) {
    if (in.memory == nullptr || in.memory->find(in.self, 4) == nullptr) return false;
    const std::uint32_t n = in.memory->u32(in.self);
    for (std::uint32_t i = 0; i < n && i < 8; ++i) {
        const std::uint32_t e = in.self + 4 + 108 * i;
        if (in.memory->find(e, 4) == nullptr) return false;
        const std::uint32_t p = in.memory->u32(e);
        if (p != 0 && in.memory->find(p, 12) == nullptr) return true;
    }
    return false;
}
inline bool wide_car_byte(const TwinRulingInput& in) { return in.count > 0 && in.args[0] > 0xFF; }
// A mission's grade: the native row takes the stages from the host's
// progress tables, of the three missions only; the translation from the
// game's stage-record word of the mission, and reads on from any that is
// not 0. Only a mission past the three, or a stage-record word the host's
// tables do not mirror, tells them apart.
inline bool mission_records_read(const TwinRulingInput& in) {
    if (in.count == 0) return false;
    if (in.args[0] > 2) return true;
    const std::uint32_t at = 0x84B7E0 + 4 * in.args[0];
    return in.memory != nullptr && in.memory->find(at, 4) != nullptr && in.memory->u32(at) != 0;
}
inline constexpr const char* kAnswersZero = "the native row answers 0";
}  // namespace lan_twin_rulings_detail

inline constexpr LanTwinRuling kLanTwinRulings[] = {
    // The listener chain's append and the packet field readers and writer
    // answer where the chain or the cursor ends; their callers never read
    // it, and the native rows give 0.
    {0x453C10, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    {0x491800, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    {0x491860, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    {0x491900, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // The network update never reads the receive loop's answer (the last
    // receive's, its low byte 0); the native row gives 0.
    {0x490690, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // Nor does it read the host messages' answer (the status word they
    // store in the session); the native row gives 0.
    {0x5163C0, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // The race frame never reads what the drop of the lost players leaves in
    // EAX (the table's count); the native row gives 0.
    {0x459F60, kTwinRuledAnswer, lan_twin_rulings_detail::always, lan_twin_rulings_detail::kAnswersZero},
    // Player ids are 16 bits wide wherever a record carries one: only an
    // id word of more bits tells the two apart (the native row stops at the
    // player of the low bits, the translation walks on past it).
    {0x453E70, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::wide_id,
     "the native row compares the id's low 16 bits and finds the second player"},
    // Only the native row checks the stage position against the fifteen the
    // table holds; the translation trusts its callers, as the game does.
    {0x4E9FD0, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::past_stage_table,
     "the native row refuses a stage position past the table, the translation reads on as the game does"},
    {0x456870, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::entry_count_past_eight,
     "the native row walks eight entries at most, the translation the table's count as the game does"},
    {0x459F60, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::entry_count_past_eight,
     "the native row walks eight entries at most, the translation the table's count as the game does"},
    {0x459F60, kTwinRuledAnswer | kTwinRuledBytes | kTwinRuledCalls | kTwinRuledRefusal,
     lan_twin_rulings_detail::entry_names_unmapped_player,
     "the native row reads the joined byte before the entry's player, the translation the player first as the game does"},
    // The rank's callers hand it the car's byte zero-extended: only a wider
    // word tells the rows apart (the native row takes its low byte, the
    // translation indexes the rank table by the whole word as the game does).
    {0x45A2B0, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::wide_car_byte,
     "the native row ranks the word's low byte, the translation the whole word"},
    // The mission grade's two forms take the stages from two places: the
    // host's progress tables, the game's stage-record words.
    {0x4E8230, kTwinRuledAnswer | kTwinRuledRefusal, lan_twin_rulings_detail::mission_records_read,
     "the native row grades the three missions of the host's progress tables, the translation the stage records "
     "the game's table names, past the three too"},
    // The start's arming answers nothing its callers read: the race start
    // takes its state from the state word, not from the answer.
    {0x4F5360, kTwinRuledAnswer, lan_twin_rulings_detail::always,
     "the row answers 0 in every state, the translation the state on entry"},
};

// What the rulings let differ for this call (0: nothing).
inline unsigned lan_twin_ruled(const TwinRulingInput& input) {
    unsigned what = 0;
    for (const LanTwinRuling& r : kLanTwinRulings)
        if (r.routine == input.routine && r.applies(input)) what |= r.what;
    return what;
}

// The reason of the first ruling of a routine, or null: a twin table's case
// of a ruled call names it.
inline const char* lan_twin_ruling_reason(std::uint32_t routine) {
    for (const LanTwinRuling& r : kLanTwinRulings)
        if (r.routine == routine) return r.reason;
    return nullptr;
}

}  // namespace velora::test_support
