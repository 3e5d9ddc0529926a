// The 2D banks' loading in the background: the racer record table and the
// resource load latch beside it, the preparation of a loaded animation file
// in place, the sprite and animation bank loading steps, the robot motion
// groups' loading step, and the sprite animation slot pools with the screen
// matrix of a sprite drawn at the screen centre.
#pragma once

#include <string>

#include "bridge/translation_kit.h"
#include "bridge/x87.h"

namespace vlrx86::body {

using kit::Ctx;
using kit::Locals;

// ---- Racer record table and resource load latch ------------------------------------

namespace racer_table {
inline constexpr u32 kRecords = 0x957A6C, kExtra = 0x957A8C, kCurrent = 0x957AA0, kWord = 0x957AF8,
                     kRacerCount = 0x957B04, kLoadLatch = 0x95B224;
inline constexpr u32 kFree = 0x580BC2;
}  // namespace racer_table

// 0x42E030: participant n's racer record; -1 names the current one.
template <class S>
u32 F_42e030(Ctx<S>& k, u32 n) {
    if (static_cast<i32>(n) == -1) n = k.r32(racer_table::kCurrent);
    return k.r32(racer_table::kRecords + 4 * n);
}

template <class S>
u32 F_42e050(Ctx<S>& k) {
    return k.r32(racer_table::kExtra);
}

template <class S>
u32 F_42e0a0(Ctx<S>& k) {
    return k.r32(racer_table::kWord);
}

// 0x42E060: the records freed, then the further block; the table keeps its
// words for the caller to clear.
template <class S>
void F_42e060(Ctx<S>& k) {
    using namespace racer_table;
    for (i32 g = 0; g < static_cast<i32>(k.r32(kRacerCount)); ++g) k.external(kFree, k.r32(kRecords + 4 * static_cast<u32>(g)));
    k.external(kFree, k.r32(kExtra));
}

// 0x42E0B0: the latch struck; answers what it held.
template <class S>
u32 F_42e0b0(Ctx<S>& k) {
    const u32 v = k.r32(racer_table::kLoadLatch);
    if (v == 0) k.w32(racer_table::kLoadLatch, 1);
    return v;
}

// ---- Animation file preparation --------------------------------------------------

namespace spr_file {
inline constexpr u32 kBankData = 0x956938;  // word i: bank 32 + i's loaded file
inline constexpr u32 kFirstBank = 32, kBanks = 43;
inline constexpr u32 kSceneBytes = 16, kComponentBytes = 36, kLayerBytes = 76, kFootageBytes = 24, kFrameBytes = 20;
inline constexpr u32 kOptional = 48, kLayerFlags = 73, kOptionalCount = 6;
// The animation bank records: word +8 of record i is the handle the take
// service left for bank 32 + i's file, the address of the trailer right
// after the file's bytes, so the file is [data word, handle).
inline constexpr u32 kAnimRecords = 0x9565B0, kAnimRecordBytes = 12, kAnimHandle = 8;

// The file of an animation bank: its bytes as the bank's block holds them.
// The file is outside input: every record its counts and offsets lead to is
// checked against it, and a damaged file is refused.
struct File {
    u32 bank, begin, end;
};

// The loaded file whose data starts at `base`.
template <class S>
File file_at(Ctx<S>& k, u32 base) {
    for (u32 i = 0; i < kBanks; ++i) {
        if (k.r32(kBankData + 4 * i) != base) continue;
        const u32 end = k.r32(kAnimRecords + kAnimRecordBytes * i + kAnimHandle);
        if (end >= base && end != 0) return {kFirstBank + i, base, end};
    }
    kit::fault_text(k.c, k.x86, "an animation file at " + hex(base) + " that no loaded bank holds");
}

// The record of n bytes at `at`, refused when it does not lie in the file.
template <class S>
u32 inside(Ctx<S>& k, const File& file, u32 at, u32 n, const char* what) {
    if (at < file.begin || u64{at} + n > file.end)
        kit::fault_text(k.c, k.x86,
                        "animation bank " + std::to_string(file.bank) + ": its file is damaged: " + what +
                            " outside its " + std::to_string(file.end - file.begin) + " bytes");
    return at;
}

// A stored offset made an address; 0 stays none.
template <class S>
void relocate(Ctx<S>& k, u32 word, u32 base) {
    const u32 v = k.r32(word);
    if (v != 0) k.w32(word, v + base);
}
}  // namespace spr_file

// 0x48BD40: one layer's offsets made addresses, the optional ones by the
// flags byte.
template <class S>
u32 F_48bd40(Ctx<S>& k, kit::Eax layer, kit::Edx base) {
    using namespace spr_file;
    inside(k, file_at(k, base), layer, kLayerBytes, "a layer");
    relocate(k, layer + 8, base);
    relocate(k, layer + 12, base);
    const u8 flags = k.r8(layer + kLayerFlags);
    for (u32 n = 0; n < kOptionalCount; ++n)
        if ((flags >> n) & 1) relocate(k, layer + kOptional + 4 * n, base);
    return layer;
}

// 0x48BDD0: a scene, its components with their layers, and its footage.
template <class S>
u32 F_48bdd0(Ctx<S>& k, u32 scene, u32 base) {
    using namespace spr_file;
    if (scene == 0) return 0;
    const File file = file_at(k, base);
    inside(k, file, scene, kSceneBytes, "a scene");
    relocate(k, scene + 4, base);
    relocate(k, scene + 12, base);
    for (i32 c = 0; c < static_cast<i32>(k.r32(scene)); ++c) {
        const u32 component =
            inside(k, file, k.r32(scene + 4) + kComponentBytes * static_cast<u32>(c), kComponentBytes, "a component");
        relocate(k, component + 32, base);
        for (i32 j = 0; j < static_cast<i32>(k.r32(component + 28)); ++j)
            k.template call<0x48bd40>(kit::Eax{k.r32(component + 32) + kLayerBytes * static_cast<u32>(j)},
                                      kit::Edx{base});
    }
    for (i32 f = 0; f < static_cast<i32>(k.r32(scene + 8)); ++f)
        relocate(k,
                 inside(k, file, k.r32(scene + 12) + kFootageBytes * static_cast<u32>(f), kFootageBytes, "a footage record") +
                     16,
                 base);
    return k.r32(scene + 8);
}

// 0x429B00: the bank ORed into every frame's sprite reference.
template <class S>
u32 F_429b00(Ctx<S>& k, kit::Ebx scene, u32 bank) {
    using namespace spr_file;
    const u32 i = bank - kFirstBank;
    if (i >= kBanks) kit::fault_text(k.c, k.x86, "animation bank " + std::to_string(bank) + " is no bank");
    const File file = file_at(k, k.r32(kBankData + 4 * i));
    inside(k, file, scene, kSceneBytes, "a scene");
    for (i32 f = 0; f < static_cast<i32>(k.r32(scene + 8)); ++f) {
        const u32 footage =
            inside(k, file, k.r32(scene + 12) + kFootageBytes * static_cast<u32>(f), kFootageBytes, "a footage record");
        const i32 frames = static_cast<i32>(k.r32(footage + 12));
        for (i32 j = 0; j < frames; ++j) {
            const u32 frame =
                inside(k, file, k.r32(footage + 16) + kFrameBytes * static_cast<u32>(j), kFrameBytes, "a frame");
            k.w32(frame, k.r32(frame) | (bank << 16));
        }
    }
    return k.r32(scene + 8);
}

namespace spr_file {
// Reads every count and offset the preparation of the file will follow,
// as it will follow them, and refuses the file before anything of it is
// changed when one leads outside it. The preparation checks again as it
// goes: records of a damaged file may overlap, so that one relocation
// changes what a later record reads.
template <class S>
void check_file(Ctx<S>& k, const File& file) {
    const u32 base = file.begin;
    const auto address = [&](u32 at) {
        const u32 v = k.r32(at);
        return v != 0 ? v + base : 0u;
    };
    for (u32 entry = base;; entry += 4) {
        const u32 offset = k.r32(inside(k, file, entry, 4, "the scene table's end"));
        if (offset == 0) return;
        const u32 scene = inside(k, file, base + offset, kSceneBytes, "a scene");
        const i32 components = static_cast<i32>(k.r32(scene));
        for (i32 c = 0; c < components; ++c) {
            const u32 component =
                inside(k, file, address(scene + 4) + kComponentBytes * static_cast<u32>(c), kComponentBytes, "a component");
            const i32 layers = static_cast<i32>(k.r32(component + 28));
            for (i32 j = 0; j < layers; ++j)
                inside(k, file, address(component + 32) + kLayerBytes * static_cast<u32>(j), kLayerBytes, "a layer");
        }
        const i32 footage = static_cast<i32>(k.r32(scene + 8));
        for (i32 f = 0; f < footage; ++f) {
            const u32 record =
                inside(k, file, address(scene + 12) + kFootageBytes * static_cast<u32>(f), kFootageBytes, "a footage record");
            const i32 frames = static_cast<i32>(k.r32(record + 12));
            for (i32 j = 0; j < frames; ++j)
                inside(k, file, address(record + 16) + kFrameBytes * static_cast<u32>(j), kFrameBytes, "a frame");
        }
    }
}
}  // namespace spr_file

// 0x429AC0: the loaded file of bank 32 + i prepared in place, scene by
// scene. A damaged file is refused before any of it is changed, and the
// bank is left not loaded.
template <class S>
u32 F_429ac0(Ctx<S>& k, kit::Eax index) {
    using namespace spr_file;
    if (index >= kBanks) kit::fault_text(k.c, k.x86, "animation bank " + std::to_string(index + kFirstBank) + " is no bank");
    const File file = file_at(k, k.r32(kBankData + 4 * index));
    const u32 base = file.begin;
    if (k.r32(inside(k, file, base, 4, "the scene table")) == 0) return index;
    check_file(k, file);
    for (u32 entry = base; k.r32(inside(k, file, entry, 4, "the scene table's end")) != 0; entry += 4) {
        const u32 scene = base + k.r32(entry);
        k.w32(entry, scene);
        k.template call<0x48bdd0>(scene, base);
        k.template call<0x429b00>(kit::Ebx{scene}, index + kFirstBank);
    }
    return 0;
}

// ---- Sprite and animation bank loading steps ----------------------------------------

namespace banks {
inline constexpr u32 kSpriteBanks = 0x956D88, kSpriteBytes = 44, kSpriteState = 20, kSpriteCount = 75;
inline constexpr u32 kSpriteLatch = 0x95B254, kSpriteNames = 0x639CB8;
inline constexpr u32 kRequest = 0x9565AC, kAnimBanks = 0x9565B0, kAnimBytes = 12, kAnimCount = 43;
inline constexpr u32 kAnimNames = 0x755860, kAnimModes = 0x956A68, kTakeScratch = 0x956A64;
inline constexpr u32 kLoaded = 0, kState = 4, kFile = 8;
inline constexpr u32 kRequested = 0, kLoading = 1, kSettled = 2, kSpriteSettled = 3;
inline constexpr u32 kLanguage = 0x4493C0, kLoadSprites = 0x42FE20, kSubmit = 0x44FD80, kFinished = 0x44F880,
                     kTake = 0x44FC60, kFreeHandle = 0x440CD0;

inline u32 anim_record(u32 i) { return kAnimBanks + kAnimBytes * i; }

template <class S>
u32 submit(Ctx<S>& k, u32 i) {
    const u32 record = anim_record(i);
    const u32 name = k.r32(kAnimNames + 4 * i);
    if (name == 0) {
        k.w32(kRequest, 0);
        k.w32(record + kLoaded, kSettled);
        k.w32(record + kState, kSettled);
        return 0;
    }
    k.w32(kRequest, k.external(kSubmit, name, k.r32(kAnimModes + 4 * i)));
    k.w32(record + kState, kLoading);
    return 1;
}
}  // namespace banks

// 0x42DEF0: the lowest unsettled sprite bank handed to its loader; a bank
// that waits holds the ones after it.
template <class S>
u32 F_42def0(Ctx<S>& k) {
    using namespace banks;
    u32 e = 0;
    for (; e < kSpriteCount; ++e)
        if (k.r32(kSpriteBanks + kSpriteBytes * e + kSpriteState) != kSpriteSettled) break;
    if (e == kSpriteCount) return 0;
    const u32 state_word = kSpriteBanks + kSpriteBytes * e + kSpriteState;
    const u32 state = k.r32(state_word);
    if (state == kRequested) {
        if (k.r32(kSpriteLatch) == 0) k.w32(kSpriteLatch, 1);
        k.w32(state_word, kLoading);
    } else if (state != kLoading) {
        return 1;
    }
    const u32 language = k.external(kLanguage);
    const u32 name = k.r32(kSpriteNames + 4 * (kSpriteCount * language + e));
    k.c.ecx = name;
    k.external(kLoadSprites, kit::Eax{e});
    return 1;
}

// 0x429870: one animation bank carried through request, read and
// preparation. A request that found no free slot (the null slot) is made
// again, never polled or taken: no bank is prepared from a file never read.
// A file its preparation refuses is let go as the release lets a bank's
// file go (its block freed, its data word cleared), so that no data word
// names a file that was never prepared.
template <class S>
u32 F_429870(Ctx<S>& k, kit::Eax bank) {
    using namespace banks;
    const u32 i = bank - 32;
    const u32 record = anim_record(i);
    const u32 state = k.r32(record + kState);
    if (state == kRequested) return submit(k, i);
    if (state != kLoading) return 0;
    const u32 slot = k.r32(kRequest);
    if (slot == 0) return submit(k, i);
    if (k.external(kFinished, slot) == 0) return 1;
    k.external(kTake, slot, spr_file::kBankData + 4 * i, kTakeScratch, record + kFile);
    const u32 esp = k.c.esp, ebx = k.c.ebx, esi = k.c.esi, edi = k.c.edi;
    try {
        k.template call<0x429ac0>(kit::Eax{i});
    } catch (const std::exception&) {
        // The refused call left its frames on the guest stack and the
        // registers its callers keep.
        k.c.esp = esp;
        k.c.ebx = ebx, k.c.esi = esi, k.c.edi = edi;
        if (k.r32(record + kFile) != 0) k.external(kFreeHandle, record + kFile);
        k.w32(spr_file::kBankData + 4 * i, 0);
        throw;
    }
    k.w32(kRequest, 0);
    k.w32(record + kLoaded, kSettled);
    k.w32(record + kState, kSettled);
    return 0;
}

// 0x429960: the lowest unsettled animation bank stepped.
template <class S>
u32 F_429960(Ctx<S>& k) {
    using namespace banks;
    for (u32 i = 0; i < kAnimCount; ++i) {
        if (k.r32(anim_record(i) + kState) == kSettled) continue;
        k.template call<0x429870>(kit::Eax{i + 32});
        return 1;
    }
    return 0;
}

// 0x429A70: every animation bank released, settled and not loaded; a file
// in flight is left to its slot.
template <class S>
void F_429a70(Ctx<S>& k) {
    using namespace banks;
    for (u32 i = 0; i < kAnimCount; ++i) {
        const u32 record = anim_record(i);
        if (k.r32(record + kFile) != 0) {
            k.external(kFreeHandle, record + kFile);
            k.w32(spr_file::kBankData + 4 * i, 0);
        }
        k.w32(record + kLoaded, 0);
        k.w32(record + kState, kSettled);
    }
}

// ---- Robot motion group loading ---------------------------------------------------

namespace motion {
inline constexpr u32 kGroups = 0x84D978, kGroupBytes = 16, kGroupState = 4, kGroupCount = 63;
inline constexpr u32 kPending = 0x84DE64, kCurrent = 0x6A81E8;
inline constexpr u32 kSettled = 2, kNone = 0xFFFFFFFF;
}  // namespace motion

// 0x4F2130: the group under way finished before the lowest requested one
// starts; the pending flag drops once all are settled.
template <class S>
u32 F_4f2130(Ctx<S>& k) {
    using namespace motion;
    if (k.r32(kPending) == 0) return 0;
    const u32 current = k.r32(kCurrent);
    if (current != kNone) {
        if (k.template call<0x4f2060>(kit::Eax{current}, current) != 0) return 1;
        k.w32(kCurrent, kNone);
    }
    for (u32 n = 0; n < kGroupCount; ++n) {
        const u32 state = kGroups + kGroupBytes * n + kGroupState;
        if (k.r32(state) == kSettled) continue;
        k.template call<0x4f2060>(kit::Eax{state}, n);
        k.w32(kCurrent, n);
        return 1;
    }
    k.w32(kPending, 0);
    return 0;
}

// ---- Sprite animation slots and the screen matrix --------------------------------

namespace sprite_slots {
inline constexpr u32 kSlots = 0x95E028, kSlotBytes = 124, kPoolBytes = 0x1F00, kPerPool = 64;
inline constexpr u32 kCursors = 0x956500, kInUse = 0x956558, kColour = 0x7551B4;
inline constexpr u32 kCurrent = 0x89B564, kSizeFactor = 0x628064, kCentreX = 0x6281C8, kCentreY = 0x6281CC;
inline constexpr u32 kLastAngle = 0x9564E0, kLastScaleX = 0x9564E4, kLastScaleY = 0x9564E8;
inline constexpr u32 kMultiply = 0x439394, kTranslation = 0x4393A6, kRotationZ = 0x4393B8, kScaling = 0x4393CA;
inline constexpr u32 kOne = 0x3F800000;

template <class S>
void times_current(Ctx<S>& k, u32 m, u32 x) {
    k.external_pops(kMultiply, m, x, m);
}
}  // namespace sprite_slots

// 0x4282B0: a free slot of pool p, taken in turn from the cursor. At most
// the pool's 64 slots are looked at: a count that disagrees with the in-use
// words answers -1, writing nothing, instead of searching for ever.
template <class S>
u32 F_4282b0(Ctx<S>& k, kit::Eax pool, u32 out) {
    using namespace sprite_slots;
    const u32 count = kInUse + 4 * pool;
    if (static_cast<i32>(k.r32(count)) >= static_cast<i32>(kPerPool)) return 0xFFFFFFFF;
    const u32 cursor = kCursors + 4 * pool;
    u32 g = k.r32(cursor);
    for (u32 tries = 0; tries < kPerPool; ++tries) {
        const u32 slot = kSlots + kPoolBytes * pool + kSlotBytes * g;
        const u32 next = g == kPerPool - 1 ? 0 : g + 1;
        if (k.r32(slot) == 0) {
            k.w32(cursor, next);
            k.w32(slot, 1);
            k.w32(out, slot);
            k.w32(count, k.r32(count) + 1);
            k.c.ecx = slot;
            k.c.edx = g;
            return kPerPool * pool + g;
        }
        g = next;
    }
    return 0xFFFFFFFF;
}

// 0x428900: word +8 of a slot; a negative id answers 0.
template <class S>
u32 F_428900(Ctx<S>& k, u32 id) {
    using namespace sprite_slots;
    if (static_cast<i32>(id) < 0) return 0;
    k.c.ecx = id & (kPerPool - 1);
    k.c.edx = 0;
    return k.r32(kSlots + kSlotBytes * id + 8);
}

template <class S>
u32 F_429800(Ctx<S>& k) {
    return k.r32(sprite_slots::kColour);
}

// 0x428EA0: the current matrix made T3 x S x R x T2 x T1: the sprite scaled
// by s and turned by a about its point (w, h) x k, which lands on the screen
// point.
template <class S>
u32 F_428ea0(Ctx<S>& k, kit::Eax size, float scale, float angle) {
    using namespace sprite_slots;
    using velora::driving::X87;
    const u32 m = k.r32(kCurrent);
    for (u32 i = 0; i < 16; ++i) k.w32(m + 4 * i, i % 5 == 0 ? kOne : 0);
    const float factor = k.rf(kSizeFactor);
    const float hx = static_cast<float>((X87(static_cast<std::int16_t>(k.r16(size))) * X87(factor)).value);
    const float hy = static_cast<float>((X87(static_cast<std::int16_t>(k.r16(size + 2))) * X87(factor)).value);
    const float cx = static_cast<float>((X87(k.rf(kCentreX)) - X87(hx)).value);
    const float cy = static_cast<float>((X87(k.rf(kCentreY)) - X87(hy)).value);
    {
        Locals t(k.c, 64);
        const u32 x = t.at(0);
        k.external_pops(kTranslation, x, cx, cy, 0.0f);
        times_current(k, m, x);
        k.external_pops(kTranslation, x, hx, hy, 0.0f);
        times_current(k, m, x);
        k.external_pops(kRotationZ, x, angle);
        times_current(k, m, x);
        k.external_pops(kScaling, x, scale, scale, 1.0f);
        times_current(k, m, x);
        k.external_pops(kTranslation, x, -hx, -hy, 0.0f);
        times_current(k, m, x);
    }
    k.wf(kLastAngle, angle);
    k.wf(kLastScaleX, scale);
    k.wf(kLastScaleY, scale);
    const u32 s = std::bit_cast<u32>(scale);
    k.c.ecx = s;
    k.c.edx = std::bit_cast<u32>(angle);
    return s;
}

}  // namespace vlrx86::body
