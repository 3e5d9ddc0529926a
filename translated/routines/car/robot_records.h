// The robot display records: three 96-byte records of a character's body
// models, hand bones and hand models; their constructor and initialiser for
// a character, the closed and open hand setters, the bone-marker pass, the
// draw wrapper, a slot's block and the 8-byte table before the display's data.
#pragma once

#include <cstdint>

#include "bridge/translation_kit.h"

namespace vlrx86::body {

using kit::Ctx;

namespace robot_rec {
inline constexpr u32 kRecords = 0x8577D8, kRecordBytes = 96, kBlocks = 0x858710, kBlockBytes = 2048;
inline constexpr u32 kNoBody = 0, kFrames = 4, kCountdown = 8, kBodyWord = 12, kBody = 16, kPreviousBody = 20,
                     kSecond = 24, kThird = 28, kWords = 32, kLeftBone = 80, kRightBone = 84, kLeftHand = 88,
                     kRightHand = 92;
// Game image: the 8-byte table, the body tables, the default hands' names,
// the character case table (read as code data) and the angle factor.
inline constexpr u32 kPairs = 0x5E61D0, kDefaultBody = 0x5E62F0, kLeftName = 0x5E64C0, kRightName = 0x5E64AC;
inline constexpr u32 kCaseTable = 0x514AA7, kAngleFactor = 0x628254;
inline constexpr u32 kBodyTables[4] = {0x5E6330, 0x5E6370, 0x5E63B0, 0x5E62F0};
inline constexpr u32 kCharacterData = 0x82F388;
inline constexpr u32 kMarkerLift = 0x712E3C, kMarkerTurnZ = 0x712E40, kMarkerSkip = 0x712E44, kMarkerTurnX = 0x8577D0;
inline constexpr u32 kBoneCount = 16, kBoneRecords = 28, kBoneBytes = 848;
inline constexpr u32 kNone = 0xFFFFFFFFu;
// Callees outside the set.
inline constexpr u32 kLookup = 0x448CD0, kHands = 0x513840, kGroupType = 0x4066D0, kShaders = 0x4103F0,
                     kMeshFlags = 0x514680, kPush = 0x409EF0, kPop = 0x40A010, kMultiply = 0x40A220,
                     kTurnZ = 0x40A410, kTurnX = 0x40A3E0, kLift = 0x40A290, kScale = 0x40A360,
                     kDrawObject = 0x405360, kToFloat = 0x4493A0;
// The robot draw, a routine of the set that another family builds: reached
// through the external-call hook, which finds its body once it is listed.
inline constexpr u32 kDraw = 0x514AC0;

// A hand cell: a fixed object id, or the guest address of a model name
// whose object id the lookup gives.
struct Hand {
    bool named;
    u32 value;
};
struct Hands {
    Hand left, right;
};
inline constexpr Hand id(u32 v) { return {false, v}; }
inline constexpr Hand name(u32 a) { return {true, a}; }
inline constexpr Hands kNoHands = {id(kNone), id(kNone)};
// Characters 5 to 19, closed hands and open hands.
inline constexpr Hands kClosed[15] = {
    {id(0xC4001F), id(0xC40021)},       {id(0xCA0020), id(0xCA0022)},   {name(0x5E6614), name(0x5E6604)},
    {name(0x5E65F0), name(0x5E65DC)},   {id(0xBF001A), id(0xBF001C)},   {name(0x5E6634), name(0x5E6624)},
    {id(0xBE0017), id(0xBE0019)},       {name(0x5E6654), name(0x5E6644)}, kNoHands,
    kNoHands,                           kNoHands,                       kNoHands,
    {id(0x1EB0018), id(0x1EB001A)},     {id(0x1EC001F), id(0x1EC0021)}, {id(0x1ED001C), id(0x1ED001D)}};
inline constexpr Hands kOpen[15] = {
    {id(0xC40020), id(0xC40022)},       {id(0xCA0021), id(0xCA0023)},   {name(0x5E650C), name(0x5E64FC)},
    {name(0x5E64E8), name(0x5E64D4)},   {id(0xBF001B), id(0xBF001D)},   {name(0x5E652C), name(0x5E651C)},
    {id(0xBE0016), id(0xBE0018)},       {name(0x5E654C), name(0x5E653C)}, kNoHands,
    kNoHands,                           kNoHands,                       kNoHands,
    {id(0x1EB0017), id(0x1EB0019)},     {id(0x1EC001E), id(0x1EC0020)}, {id(0x1ED001E), id(0x1ED001F)}};

template <class S>
u32 lookup(Ctx<S>& k, u32 name_address) {
    return k.external(kLookup, name_address);
}

// The body models of a body table and its twelve words.
template <class S>
u32 body_from(Ctx<S>& k, u32 record, u32 table) {
    k.w32(record + kBodyWord, k.r32(table));
    const u32 body = lookup(k, k.r32(table + 4));
    k.w32(record + kBody, body);
    k.w32(record + kPreviousBody, body);
    k.w32(record + kSecond, lookup(k, k.r32(table + 8)));
    k.w32(record + kThird, lookup(k, k.r32(table + 12)));
    for (u32 i = 0; i < 12; ++i) k.w32(record + kWords + 4 * i, k.r32(table + 16 + 4 * i));
    return body;
}

// A hand setter: the left lookup before the right one; EAX -1 for a
// character without hands, else as the last store or lookup leaves it.
template <class S>
void set_hands(Ctx<S>& k, u32 record, u32 character, const Hands (&table)[15]) {
    const Hands h = character - 5 < 15 ? table[character - 5] : kNoHands;
    if (!h.left.named && h.left.value == kNone) k.c.eax = kNone;
    k.w32(record + kLeftHand, h.left.named ? lookup(k, h.left.value) : h.left.value);
    k.w32(record + kRightHand, h.right.named ? lookup(k, h.right.value) : h.right.value);
}
}  // namespace robot_rec

// 0x513730: the word of entry i (the argument's low byte, signed) of the
// 8-byte table.
template <class S>
u32 F_513730(Ctx<S>& k, u32 arg) {
    const i32 i = static_cast<std::int8_t>(arg & 0xFF);
    return k.r32(robot_rec::kPairs + static_cast<u32>(8 * i));
}

// 0x513740: the float of entry i of the 8-byte table; EAX the index.
template <class S>
float F_513740(Ctx<S>& k, u32 arg) {
    const i32 i = static_cast<std::int8_t>(arg & 0xFF);
    k.c.eax = static_cast<u32>(i);
    return k.rf(robot_rec::kPairs + 4 + static_cast<u32>(8 * i));
}

// 0x513750: a record with the default body, its hand bones and the default
// hands; +0 is left as it was.
template <class S>
u32 F_513750(Ctx<S>& k, u32 self) {
    using namespace robot_rec;
    k.w32(self + kBodyWord, 25);
    const u32 body = lookup(k, k.r32(kDefaultBody + 4));
    k.w32(self + kBody, body);
    k.w32(self + kPreviousBody, body);
    k.w32(self + kSecond, lookup(k, k.r32(kDefaultBody + 8)));
    k.w32(self + kThird, lookup(k, k.r32(kDefaultBody + 12)));
    for (u32 i = 0; i < 12; ++i) k.w32(self + kWords + 4 * i, k.r32(kDefaultBody + 16 + 4 * i));
    k.w32(self + kLeftBone, 39);
    k.w32(self + kRightBone, 56);
    k.w32(self + kLeftHand, lookup(k, kLeftName));
    k.w32(self + kRightHand, lookup(k, kRightName));
    k.w32(self + kCountdown, 0);
    k.w32(self + kFrames, 0);
    return self;
}

// 0x513A30: the closed hands of a character.
template <class S>
void F_513a30(Ctx<S>& k, u32 self, u32 character) {
    robot_rec::set_hands(k, self, character, robot_rec::kClosed);
}

// 0x513BA0: the open hands of a character.
template <class S>
void F_513ba0(Ctx<S>& k, u32 self, u32 character) {
    robot_rec::set_hands(k, self, character, robot_rec::kOpen);
}

// 0x514700: a marker model drawn at every bone of a bone set that the skip
// mask leaves in, turned by the two marker angles. The last three calls'
// arguments stay on the stack, 48 bytes, until just before the matrix pop.
template <class S>
void F_514700(Ctx<S>& k, u32 set) {
    using namespace robot_rec;
    using X87 = velora::driving::X87;
    for (u32 i = 0; static_cast<i32>(i) < static_cast<std::int16_t>(k.r16(set + kBoneCount)); ++i) {
        if (((k.r32(kMarkerSkip) >> (i & 31)) & 1) != 0) continue;
        const u32 bone = k.r32(set + kBoneRecords) + kBoneBytes * i;
        k.external(kPush);
        k.external(kMultiply, bone);
        const float factor = k.rf(kAngleFactor);
        const double z = k.external_st0(kToFloat, kit::Ecx{static_cast<u32>(k.r16(kMarkerTurnZ))});
        k.external(kTurnZ, (X87(z) * X87(factor)).stored());
        const double x = k.external_st0(kToFloat, kit::Ecx{static_cast<u32>(k.r16(kMarkerTurnX))});
        k.external(kTurnX, (X87(x) * X87(factor)).stored());
        {
            // Pushed as the game pushes them and left until the pop.
            kit::Locals lift(k.c, 12);
            k.wf(lift.at(0), 0.0f);
            k.wf(lift.at(4), 0.0f);
            k.w32(lift.at(8), k.r32(kMarkerLift));
            k.external(kLift);
            kit::Locals scale(k.c, 12);
            k.wf(scale.at(0), 0.1f);
            k.wf(scale.at(4), 0.1f);
            k.wf(scale.at(8), 0.2f);
            k.external(kScale);
            kit::Locals draw(k.c, 24);
            const u32 words[6] = {0, 1, 0, 0, kNone, 0};
            for (u32 w = 0; w < 6; ++w) k.w32(draw.at(4 * w), words[w]);
            k.external(kDrawObject);
        }
        k.external(kPop);
    }
}

// 0x514910: a record set up for a character: the hand bones and body table
// of its case, its hands, its body models with their group type and
// shaders, and the mesh flags of its model data.
template <class S>
void F_514910(Ctx<S>& k, u32 self, u32 request) {
    using namespace robot_rec;
    const u32 character = k.r32(request + 8);
    k.w32(self + kNoBody, 0);
    u32 table = 0;
    if (character - 5 < 15) {
        const u32 bones[6][2] = {{45, 29}, {21, 32}, {40, 56}, {40, 56}, {40, 56}, {39, 56}};
        const u32 c = k.r8(kCaseTable + character);
        if (c > 5) k.jump_table_fault();
        k.w32(self + kLeftBone, bones[c][0]);
        k.w32(self + kRightBone, bones[c][1]);
        if (c < 2)
            k.w32(self + kNoBody, 1);
        else
            table = kBodyTables[c - 2];
    } else {
        k.w32(self + kNoBody, 1);
    }
    k.external_pops(kHands, kit::Ecx{self}, character);
    if (table != 0) {
        const u32 body = body_from(k, self, table);
        k.w32(self + kCountdown, 0);
        k.w32(self + kFrames, 0);
        if (body != kNone) {
            k.external(kGroupType, body, 2u);
            k.external(kShaders, body, 1u);
        }
    }
    k.external(kMeshFlags, k.r32(kCharacterData + 4 * character));
}

// 0x514C10: the robot of a request's display slot drawn.
template <class S>
u32 F_514c10(Ctx<S>& k, u32 request) {
    using namespace robot_rec;
    return k.external_pops(kDraw, kit::Ecx{kRecords + kRecordBytes * k.r32(request)}, request);
}

// 0x514EB0: the 2048-byte block of a request's display slot.
template <class S>
u32 F_514eb0(Ctx<S>& k, u32 request) {
    return robot_rec::kBlocks + robot_rec::kBlockBytes * k.r32(request);
}

}  // namespace vlrx86::body
