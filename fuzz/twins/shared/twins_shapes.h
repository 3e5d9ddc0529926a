// The shapes of the network set's translations of the routines LAN play
// also answers natively: whether the routine takes an object in ECX, the
// words it takes on the stack, and what of EAX its caller reads (0:
// nothing, the routine answers nothing or hands on its callee's answer;
// 0xFF: AL). A differential target lays a routine that no twin table has a
// case for by its shape: the object, each argument a pointer to a zeroed
// record of the scratch block, for the input to fill in. A routine that
// takes registers beside its stack words (TwinDiffRig::kRegisterRows)
// counts them among its words, first. A routine whose translation only the
// bulk set holds is laid the same way, flagged, and runs the bulk set's
// body as its translation half.
#pragma once

#include <cstdint>

namespace velora::fuzz {

struct TwinShape {
    std::uint32_t routine;
    bool method;
    std::uint8_t words;
    std::uint32_t mask;
    // Only the bulk set holds its translation: the rig runs that body.
    bool bulk = false;
};

inline constexpr TwinShape kTwinShapes[] = {
    {0x4305B0, true, 0, 0},
    {0x430630, true, 0, 0},
    {0x430690, false, 0, 0},
    {0x4306A0, true, 0, 0xFFFFFFFF},
    {0x4306D0, true, 1, 0},
    {0x430700, true, 2, 0},
    {0x430740, true, 1, 0},
    {0x430770, true, 1, 0xFF},
    {0x4307B0, true, 0, 0xFF},
    {0x430B00, true, 0, 0},
    {0x430B40, true, 0, 0},
    {0x430EE0, true, 0, 0},
    {0x431380, true, 0, 0},
    {0x431B10, false, 1, 0},
    {0x431BA0, false, 3, 0xFFFFFFFF},
    {0x432C60, true, 0, 0},
    {0x433270, true, 0, 0xFFFFFFFF},
    {0x434C60, true, 1, 0},
    {0x434E00, false, 0, 0},
    {0x434EB0, true, 0, 0},
    {0x4355F0, true, 0, 0},
    {0x435AE0, false, 1, 0},
    {0x435EF0, true, 0, 0},
    {0x435FF0, true, 0, 0},
    {0x438C60, false, 0, 0xFFFFFFFF},
    {0x453C10, true, 1, 0xFFFFFFFF},
    {0x453C40, true, 0, 0},
    {0x453CA0, true, 0, 0xFF},
    {0x453E70, true, 1, 0xFFFFFFFF},
    {0x453F80, true, 2, 0xFFFFFFFF},
    {0x454100, false, 1, 0},
    {0x454140, false, 2, 0},
    {0x454180, false, 2, 0},
    {0x454490, true, 2, 0},
    {0x4544F0, true, 1, 0},
    {0x4545D0, true, 0, 0xFFFFFFFF},
    {0x4549F0, false, 1, 0},
    {0x454A90, false, 1, 0},
    {0x454B00, false, 2, 0},
    {0x454BB0, true, 1, 0},
    {0x454C60, true, 1, 0},
    {0x455C30, false, 1, 0, true},
    {0x455D30, false, 1, 0xFFFFFFFF, true},
    {0x455D40, false, 0, 0xFFFFFFFF, true},
    {0x455EF0, false, 0, 0, true},
    {0x456560, true, 1, 0, true},
    {0x4566C0, true, 0, 0, true},
    {0x4567D0, true, 3, 0, true},
    {0x456870, true, 0, 0xFF},
    {0x456AE0, true, 1, 0xFF, true},
    {0x456B40, true, 0, 0xFFFFFFFF, true},
    {0x456C30, true, 0, 0xFFFFFFFF, true},
    {0x456CB0, false, 0, 0, true},
    {0x456CE0, false, 0, 0, true},
    {0x457210, false, 3, 0, true},
    {0x457410, false, 2, 0, true},
    {0x4575B0, false, 1, 0xFFFFFFFF, true},
    {0x457600, false, 3, 0xFFFFFFFF, true},
    {0x457790, false, 6, 0, true},
    {0x4578D0, false, 5, 0, true},
    {0x458650, false, 2, 0xFFFFFFFF, true},
    {0x4586A0, false, 2, 0xFFFFFFFF, true},
    {0x459210, false, 0, 0},
    {0x459AA0, true, 2, 0xFFFFFFFF},
    {0x459BB0, true, 0, 0xFFFFFFFF},
    {0x459D10, true, 1, 0xFFFFFFFF},
    {0x459F60, true, 0, 0xFFFFFFFF},
    {0x45A0C0, false, 0, 0},
    {0x45A2B0, false, 1, 0xFFFFFFFF},
    {0x45AAA0, true, 0, 0},
    {0x45AAE0, true, 1, 0},
    {0x45AB50, true, 1, 0},
    {0x45AC10, false, 0, 0xFFFFFFFF},
    {0x45ACB0, false, 0, 0},
    {0x48C360, true, 0, 0xFFFFFFFF},
    {0x48F8E0, true, 0, 0},
    {0x48F900, true, 0, 0xFFFFFFFF},
    {0x48F910, true, 0, 0xFFFFFFFF},
    {0x48F930, true, 0, 0},
    {0x48F940, true, 0, 0},
    {0x48F950, true, 0, 0xFFFFFFFF},
    {0x48F960, true, 0, 0},
    {0x48FC70, false, 1, 0xFFFFFFFF, true},
    {0x48FD90, true, 2, 0xFFFFFFFF, true},
    {0x48FDF0, false, 1, 0xFF, true},
    {0x48FEA0, false, 1, 0xFF},
    {0x48FF00, false, 1, 0},
    {0x48FFD0, true, 0, 0xFFFFFFFF},
    {0x490020, true, 0, 0},
    {0x490030, true, 2, 0xFF},
    {0x4904E0, false, 0, 0xFF},
    {0x490530, true, 1, 0},
    {0x490670, true, 0, 0xFFFFFFFF},
    {0x490690, true, 1, 0xFFFFFFFF},
    {0x490810, false, 0, 0},
    {0x490940, true, 0, 0xFFFFFFFF},
    {0x490F50, true, 0, 0},
    {0x490FD0, true, 0, 0},
    {0x491090, true, 1, 0xFF},
    {0x491280, true, 0, 0},
    {0x491370, true, 0, 0},
    {0x4917A0, true, 4, 0xFF},
    {0x4917D0, true, 1, 0xFFFFFFFF},
    {0x491800, true, 1, 0xFFFFFFFF},
    {0x491840, true, 2, 0xFF},
    {0x491860, true, 2, 0xFFFFFFFF},
    {0x491890, true, 0, 0xFFFFFFFF},
    {0x4918A0, true, 2, 0},
    {0x491900, true, 2, 0},
    {0x491940, true, 2, 0},
    {0x491990, false, 1, 0xFFFFFFFF},
    {0x491A90, true, 3, 0xFF},
    {0x491B60, true, 3, 0xFF},
    {0x491C50, true, 2, 0},
    {0x491CC0, true, 0, 0},
    {0x491CD0, true, 0, 0xFFFFFFFF},
    {0x491E60, true, 0, 0},
    {0x492690, false, 4, 0xFFFFFFFF},
    {0x4940D0, true, 0, 0},
    {0x494270, true, 1, 0, true},
    {0x494370, true, 1, 0xFFFFFFFF},
    {0x494410, true, 0, 0xFF},
    {0x4944A0, true, 0, 0xFFFFFFFF},
    {0x4946E0, true, 0, 0xFF},
    {0x494730, false, 0, 0xFFFFFFFF},
    {0x495930, false, 1, 0xFFFFFFFF},
    {0x49E4D0, false, 1, 0xFFFFFFFF, true},
    {0x4BFA70, false, 2, 0xFFFFFFFF},
    {0x4E81D0, false, 2, 0xFFFFFFFF},
    {0x4E8230, false, 2, 0xFFFFFFFF},
    {0x4E9FD0, false, 3, 0xFFFFFFFF},
    {0x4F1F00, true, 0, 0xFFFFFFFF},
    {0x4F4680, false, 2, 0xFFFFFFFF},
    {0x4F4700, true, 0, 0xFFFFFFFF},
    {0x4F4740, true, 1, 0},
    {0x4F4790, true, 1, 0xFFFFFFFF},
    {0x4F4950, true, 1, 0},
    {0x4F4B80, false, 2, 0},  // the parse reads no answer of the trampoline
    {0x4F4B90, true, 0, 0xFF},
    {0x4F4BD0, true, 0, 0},
    {0x4F4CD0, true, 1, 0},
    {0x4F4D80, true, 0, 0},
    {0x4F4ED0, true, 1, 0},
    {0x4F51E0, false, 0, 0},
    {0x4F5270, false, 0, 0},
    {0x4F52E0, false, 1, 0, true},
    {0x4F5360, false, 0, 0xFFFFFFFF},
    {0x4F5380, false, 0, 0xFFFFFFFF},
    {0x4F5390, false, 0, 0xFFFFFFFF},
    {0x4F53A0, false, 0, 0xFF},
    {0x4F53B0, false, 0, 0xFF},
    {0x4F53D0, false, 2, 0},
    {0x4F55D0, false, 0, 0},
    {0x4F5910, false, 2, 0},
    {0x4F5970, false, 2, 0},
    {0x4F59F0, false, 2, 0},
    {0x4F5A60, false, 2, 0},
    {0x4F5F00, false, 3, 0, true},
    {0x4F6020, false, 2, 0},
    {0x5152B0, false, 1, 0},
    {0x515300, false, 1, 0},
    {0x5153E0, false, 1, 0xFF},
    {0x515410, false, 1, 0xFF},
    {0x515440, false, 1, 0xFF},
    {0x5155A0, false, 1, 0xFF},
    {0x515660, false, 1, 0xFF},
    {0x5156A0, false, 1, 0xFF},
    {0x515700, false, 2, 0xFF},
    {0x515780, false, 1, 0xFF},
    {0x5157B0, false, 3, 0},
    {0x515800, false, 0, 0xFF},
    {0x515B60, false, 1, 0},
    {0x515C30, false, 2, 0xFF},
    {0x515EC0, false, 1, 0},
    {0x515EE0, false, 1, 0},
    {0x515EF0, false, 1, 0},
    {0x515F70, false, 1, 0},
    {0x5162F0, false, 2, 0},
    {0x5163C0, false, 0, 0xFFFFFFFF},
    {0x516440, false, 0, 0},
    {0x516460, false, 2, 0},
    {0x516500, false, 2, 0},
    {0x516550, false, 0, 0},
    {0x5165F0, false, 2, 0xFF},
    {0x516AC0, false, 3, 0xFF},
    {0x516B10, false, 2, 0xFF},
    {0x516C10, false, 4, 0xFF},
    {0x516CF0, false, 3, 0xFF},
    {0x516D10, true, 1, 0xFF},
    {0x516DC0, true, 0, 0xFFFFFFFF},
    {0x51BF10, true, 0, 0xFFFFFFFF},
    {0x51C000, true, 0, 0xFFFFFFFF},
    {0x5207F0, true, 0, 0},
    {0x520840, true, 1, 0},
    {0x523170, false, 1, 0xFFFFFFFF},
    {0x523180, false, 1, 0xFFFFFFFF},
    {0x523190, false, 1, 0xFFFFFFFF},
    {0x5231A0, false, 1, 0xFFFFFFFF},
    {0x5231B0, false, 1, 0xFFFFFFFF},
    {0x5231C0, false, 1, 0xFFFFFFFF},
    {0x523200, false, 0, 0},
    {0x523CF0, true, 1, 0xFFFFFFFF},
    {0x523D00, true, 1, 0xFF},
    {0x523D50, true, 0, 0xFFFFFFFF},
    {0x523D60, true, 1, 0xFFFFFFFF},
    {0x523DF0, true, 0, 0},
    {0x523E40, true, 4, 0xFFFFFFFF},
    {0x523E80, true, 1, 0xFFFFFFFF},
    {0x523F40, false, 0, 0xFFFFFFFF},
    {0x523FB0, false, 3, 0},
    {0x524CF0, true, 0, 0},
    {0x524E00, true, 1, 0xFFFFFFFF},
    {0x524EC0, true, 2, 0xFFFFFFFF},
    {0x525340, false, 1, 0},
    {0x5253D0, false, 1, 0xFFFFFFFF},
    {0x5254A0, true, 1, 0xFFFFFFFF},
    {0x5254E0, true, 1, 0xFFFFFFFF},
    {0x5255A0, true, 2, 0},
    {0x525670, true, 5, 0},
    {0x525860, true, 1, 0xFFFFFFFF},
    {0x525F80, true, 0, 0},
    {0x52FD20, true, 2, 0},
    {0x531060, true, 0, 0xFFFFFFFF},
    {0x531C10, true, 2, 0},
    {0x533510, true, 1, 0xFFFFFFFF},
    {0x534080, true, 0, 0xFFFFFFFF},
    {0x534090, true, 1, 0xFFFFFFFF},
    {0x534A20, true, 0, 0xFFFFFFFF},
    {0x535EF0, true, 0, 0xFFFFFFFF},
    {0x564C90, true, 0, 0xFFFFFFFF},
    {0x567C10, true, 1, 0},
    {0x56EE70, true, 0, 0xFFFFFFFF},
    // Taking their first word in EAX (TwinDiffRig's register rows).
    {0x4F1260, false, 1, 0xFFFFFFFF},
    {0x515350, false, 1, 0},  // the host record dispatcher answers 1 after it, whatever it answers
    {0x516850, true, 3, 0},
    {0x516A10, false, 2, 0},
};

// What a shaped routine's words and object point at where a zeroed record
// would leave its body at the first test: a reader over a record of bytes
// (its buffer, end and cursor past the type byte), a message writer with
// room, a player of the laid session, a peer's address, a small value (a
// record type a dispatcher passes, a reason), a race setup record at a
// high level with courses enabled (with the course kind table, kinds 14 to
// 18 in turn, laid for the input to change), the race entry table with an
// entry for each player, each stamped at the race clock, and a frame of
// that clock (a status or state heard again at the stamp it has), the own
// player with an extra record waiting eight frames after its last send
// (the send test's one frame past its wait). A routine listed here is laid
// with a session of two players (the host and the own guest, each with its
// writer and two seats) as the current session.
enum class TwinLay : std::uint8_t { Record, Reader, Writer, Player, Address, Value, Setup, Entries, Clock, Waiting };

struct TwinShapeState {
    std::uint32_t routine;
    TwinLay self;
    TwinLay words[4];
};

namespace twin_lay {
inline constexpr TwinLay R = TwinLay::Reader, W = TwinLay::Writer, P = TwinLay::Player, A = TwinLay::Address,
                         V = TwinLay::Value, O = TwinLay::Record, S = TwinLay::Setup, E = TwinLay::Entries,
                         C = TwinLay::Clock, X = TwinLay::Waiting;

inline constexpr TwinShapeState kStates[] = {
    // The host's updates and records on a guest, by their reader.
    {0x5152B0, O, {R}}, {0x515300, O, {R}}, {0x5153E0, O, {R}}, {0x515410, O, {R}}, {0x515440, O, {R}},
    {0x5155A0, O, {R}}, {0x515660, O, {R}}, {0x5156A0, O, {R}}, {0x515700, O, {R, P}}, {0x515780, O, {R}},
    {0x515B60, O, {R}}, {0x5157B0, O, {V, R, O}}, {0x515C30, O, {V, R}},
    // The guests' records on the host.
    {0x516460, O, {R, P}}, {0x516500, O, {R, P}}, {0x516B10, O, {A, R}}, {0x516C10, O, {V, R, P, A}},
    {0x516CF0, O, {V, R, A}}, {0x516AC0, O, {V, R, A}}, {0x515350, O, {R}}, {0x516850, R, {V, P, A}},
    {0x516A10, O, {R, P}},
    // The race records, by their reader and sender.
    {0x4F5910, O, {R, P}}, {0x4F5970, O, {R, P}}, {0x4F59F0, O, {R, P}}, {0x4F6020, O, {R, P}},
    // A player's state, queue and send test.
    {0x4F4950, P, {R}}, {0x4F4790, P, {W}}, {0x4F4ED0, P, {W}}, {0x4F4D80, P, {}}, {0x4F4B90, X, {}},
    {0x4F4CD0, P, {V}}, {0x4F4700, P, {}}, {0x4F4740, P, {V}},
    // The host's update writers.
    {0x515EC0, O, {W}}, {0x515EE0, O, {W}}, {0x515EF0, O, {W}}, {0x515F70, O, {W}}, {0x5162F0, O, {V, W}},
    {0x5165F0, O, {P, V}}, {0x516440, O, {}}, {0x516550, O, {}}, {0x515800, O, {}},
    // The race setup's level against the courses it holds.
    {0x491280, S, {}},
    // A peer's status word into its entry, as the race progress reader
    // hands it on: the entry's index, the word, the frame it was sent at.
    {0x4567D0, E, {V, V, C}},
};
}  // namespace twin_lay

inline constexpr const auto& kTwinShapeStates = twin_lay::kStates;

inline const TwinShapeState* twin_shape_state(std::uint32_t routine) {
    for (const TwinShapeState& s : kTwinShapeStates)
        if (s.routine == routine) return &s;
    return nullptr;
}

}  // namespace velora::fuzz
