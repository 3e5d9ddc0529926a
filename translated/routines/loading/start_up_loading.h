// The game's start-up tables and its background loading: the 2D tables and
// the draw-node pool, the save data defaults, the frontend resource request
// table, the file open with its loader thread, sector reads and the loader
// cache, the asynchronous load slots with the per-frame loading step, the
// frame pass words, the language text table and the game state start
// values.
#pragma once

#include "bridge/translation_kit.h"
#include "bridge/x87.h"

namespace vlrx86::body {

using kit::Ctx;

// ---- 2D start-up, bank tables and draw-node pool ---------------------------------

namespace start2d {
inline constexpr u32 kSpriteBanks = 0x956D88, kSpriteWords = 0x956C58, kSpriteBytes = 44, kBankCount = 75;
inline constexpr u32 kAnimModes = 0x956A68, kAnimData = 0x956938, kAnimBanks = 0x9565B0, kAnimBytes = 12;
inline constexpr u32 kTextState = 0x956BA0, kTextWords = 19;
inline constexpr u32 kPoolEnd = 0x956BEC, kPoolSize = 0x956BF0, kHanded = 0x956BF4, kLayers = 0x956C00,
                     kLayerCount = 21, kPoolFlag = 0x95B220, kPoolBytes = 152320;
inline constexpr u32 kDevice = 0x89BD60, kSprite = 0x95B218, kCreateSprite = 0x4393FA;
inline constexpr u32 kPushA = 0x440D10, kPushB = 0x440D50, kPopA = 0x440D30, kPopB = 0x440D70;
inline constexpr u32 kMalloc = 0x580253, kEmpty = 0x49A650;

template <class S>
void zero_words(Ctx<S>& k, u32 from, u32 count) {
    for (u32 i = 0; i < count; ++i) k.w32(from + 4 * i, 0);
}

template <class S>
void clear_layers(Ctx<S>& k) {
    zero_words(k, kLayers, kLayerCount);
}

template <class S>
void text_reset(Ctx<S>& k) {
    zero_words(k, kTextState, kTextWords);
    k.w16(0x956BBC, 16);
    k.w16(0x956BBE, 16);
    k.wf(0x956BC4, 1.0f);
    k.wf(0x956BC8, 1.0f);
    k.w32(kTextState, 0);
    k.w32(0x956BCC, 0xFFC0C0C0);
    k.w32(0x956BD0, 4);
}

// The pool cleared through its end record: size / 4 words, then the odd bytes.
template <class S>
void clear_pool(Ctx<S>& k, u32 start, u32 size) {
    zero_words(k, start, size / 4);
    for (u32 i = size & ~3u; i < size; ++i) k.w8(start + i, 0);
}

// The pool allocated under the two allocator states; a heap that cannot
// supply it leaves no end record (0 at the end word) rather than one
// written at the low addresses the null block would give.
template <class S>
u32 pool_allocate(Ctx<S>& k) {
    k.w32(kPoolSize, kPoolBytes);
    k.external(kPushA, 0u);
    k.external(kPushB, 1u);
    const u32 size = k.r32(kPoolSize);
    const u32 p = k.external(kMalloc, size + 8);
    if (p != 0) {
        const u32 e = p + size;
        k.w32(e, p);
        k.w32(e + 4, 4);
        k.w32(kPoolEnd, e);
    } else {
        k.w32(kPoolEnd, 0);
    }
    k.external(kPopA);
    k.external(kPopB);
    k.external(kEmpty, k.r32(kPoolEnd));
    k.external(kEmpty, k.r32(kPoolEnd));
    const u32 end = k.r32(kPoolEnd);
    if (end != 0) clear_pool(k, k.r32(end), size);
    k.w32(kHanded, 0);
    k.c.edx = size;
    return 0;
}
}  // namespace start2d

// 0x42DE60: every sprite bank record zeroed and settled.
template <class S>
u32 F_42de60(Ctx<S>& k) {
    using namespace start2d;
    zero_words(k, kSpriteBanks, kBankCount * kSpriteBytes / 4);
    zero_words(k, kSpriteWords, kBankCount);
    for (u32 e = 0; e < kBankCount; ++e) {
        const u32 r = kSpriteBanks + kSpriteBytes * e;
        k.w32(r + 4, 0);
        k.w32(r + 0, 0);
        k.w32(r + 20, 3);
    }
    k.c.ecx = 0;
    return 0;
}

// 0x429820: every animation bank settled and not loaded; its file block
// word is left to the release.
template <class S>
u32 F_429820(Ctx<S>& k) {
    using namespace start2d;
    for (u32 i = 0; i < kBankCount; ++i) k.w32(kAnimModes + 4 * i, 1);
    zero_words(k, kAnimData, kBankCount);
    for (u32 i = 0; i < kBankCount; ++i) {
        k.w32(kAnimBanks + kAnimBytes * i, 0);
        k.w32(kAnimBanks + kAnimBytes * i + 4, 2);
    }
    k.c.ecx = 0;
    k.c.edx = kAnimData;
    return 0;
}

// 0x42CA00: the text state block back to 16-pixel cells at scale 1, light grey.
template <class S>
u32 F_42ca00(Ctx<S>& k) {
    start2d::text_reset(k);
    return 16;
}

// 0x42DCC0: the draw-node pool allocated and cleared.
template <class S>
u32 F_42dcc0(Ctx<S>& k) {
    return start2d::pool_allocate(k);
}

// 0x42CFA0: the pool and the layer lists emptied; nothing is freed. With no
// pool allocated only the words are cleared.
template <class S>
u32 F_42cfa0(Ctx<S>& k) {
    using namespace start2d;
    const u32 end = k.r32(kPoolEnd);
    const u32 size = k.r32(kPoolSize);
    if (end != 0) clear_pool(k, k.r32(end), size);
    clear_layers(k);
    k.w32(kHanded, 0);
    k.w32(kPoolFlag, 0);
    k.c.edx = size;
    return 0;
}

// 0x429B60: the 2D start-up: bank tables, the sprite interface on the
// game's device, empty layers, the text state and the pool.
template <class S>
u32 F_429b60(Ctx<S>& k) {
    using namespace start2d;
    k.template call<0x42de60>();
    k.template call<0x429820>();
    k.external_pops(kCreateSprite, k.r32(kDevice), kSprite);
    clear_layers(k);
    text_reset(k);
    return pool_allocate(k);
}

// ---- Save data defaults at start-up ----------------------------------------------

namespace save_defaults {
inline constexpr u32 kCommon = 0x7B17F8, kActive = 0x7C23E0, kCleared = 0x7B17F0;
inline constexpr u32 kFileName = 0x59DCE4, kReadMode = 0x62563C, kHandler = 0x58FB52;
inline constexpr u32 kLicenceDefault = 0x4471A0, kProfilesDefault = 0x4162D0;
inline constexpr u32 kOpen = 0x4239C0, kSize = 0x423F10, kRead = 0x423CB0, kClose = 0x423BD0;
// The room from +4 to the end of the common block.
inline constexpr u32 kFileRoom = 68576;
inline constexpr u32 kRecords[4] = {67876, 68052, 68228, 68404};

// Entries of `count` records of `bytes` from `at`: `words` zero words from
// +20, then a zero byte.
template <class S>
void entries(Ctx<S>& k, u32 at, u32 count, u32 bytes, u32 words) {
    for (u32 n = 0; n < count; ++n) {
        const u32 e = at + bytes * n;
        for (u32 w = 0; w < words; ++w) k.w32(e + 20 + 4 * w, 0);
        k.w8(e + 20 + 4 * words, 0);
    }
}
}  // namespace save_defaults

// 0x447100: one 176-byte record: empty, then eight {-32767, 32768} ranges.
template <class S>
u32 F_447100(Ctx<S>& k, u32 self) {
    k.w8(self, 0);
    for (u32 w = 0; w < 27; ++w) k.w32(self + 4 + 4 * w, 0);
    for (u32 n = 0; n < 8; ++n) {
        k.w32(self + 112 + 8 * n, static_cast<u32>(-32767));
        k.w32(self + 116 + 8 * n, 32768);
    }
    k.c.ecx = static_cast<u32>(-32767);
    k.c.edx = self;
    return 32768;
}

// 0x4485E0: the common block's defaults; the first 20 bytes of every entry
// and the 192 bytes before the records are not written.
template <class S>
u32 F_4485e0(Ctx<S>& k, u32 self) {
    using namespace save_defaults;
    k.w32(self, 0xFFFFFFFF);
    entries(k, self + 4, 320, 32, 2);
    entries(k, self + 10244, 200, 48, 6);
    entries(k, self + 19844, 620, 28, 1);
    entries(k, self + 37204, 40, 88, 16);
    entries(k, self + 40724, 200, 48, 6);
    entries(k, self + 50324, 620, 28, 1);
    for (u32 at : kRecords) k.template method_c<0x447100>(self + at);
    return self;
}

// 0x448730: the save data's defaults, overlaid by the data file where it
// exists. A file longer than the block's room from +4 is read only up to it,
// so the guest words after the block stay as they are.
template <class S>
u32 F_448730(Ctx<S>& k) {
    using namespace save_defaults;
    kit::Locals frame(k.c, 12);
    k.seh_link(frame.base, kHandler);
    k.w32(frame.base + 8, 0xFFFFFFFF);
    k.w32(kCleared, 0);
    k.template method_c<0x4485e0>(kCommon);
    k.c.ecx = kActive;
    k.external(kLicenceDefault);
    const u32 h = k.external(kOpen, kFileName, kReadMode);
    if (h != 0) {
        const u32 n = k.external(kSize, h);
        k.external(kRead, kCommon + 4, n < kFileRoom ? n : kFileRoom, 1u, h);
        k.external(kClose, h);
    }
    const u32 result = k.external(kProfilesDefault);
    k.seh_unlink(frame.base);
    return result;
}

// ---- Frontend resource request table ----------------------------------------------

namespace res_requests {
inline constexpr u32 kEntries = 0x7C2800, kEntryBytes = 72, kCount = 547, kState = 20;
inline constexpr u32 kPending = 0x7CC1D8, kCurrent = 0x633DE4, kWords = 0x633558;
inline constexpr u32 kIdle = 7, kNone = 0xFFFFFFFF, kLoad = 0x42E0D0;

inline constexpr u32 entry(u32 id) { return kEntries + kEntryBytes * id; }

template <class S>
void load(Ctx<S>& k, u32 id) {
    k.external(kLoad, k.r32(kWords + 4 * id), id);
}
}  // namespace res_requests

// 0x4487D0: every request entry cleared and idle; the pending flag and the
// current entry are left as they are.
template <class S>
u32 F_4487d0(Ctx<S>& k) {
    using namespace res_requests;
    start2d::zero_words(k, kEntries, kCount * kEntryBytes / 4);
    for (u32 id = 0; id < kCount; ++id) {
        const u32 e = entry(id);
        k.w32(e + 0, 0);
        k.w32(e + 16, 0);
        k.w32(e + kState, kIdle);
        k.w32(e + 52, 0);
        k.w32(e + 56, 0);
    }
    k.c.ecx = 0;
    k.c.edx = 0;
    return entry(kCount);
}

// 0x448850: an armed or started entry handed to the load routine; an armed
// one strikes the load latch first.
template <class S>
u32 F_448850(Ctx<S>& k, u32 id) {
    using namespace res_requests;
    const u32 ecx = k.c.ecx;
    const u32 state = entry(id) + kState;
    const u32 s = k.r32(state);
    if (s == 0) {
        k.template call<0x42e0b0>();
        k.w32(state, 1);
    } else if (s != 1) {
        k.c.ecx = ecx;
        return 0;
    }
    load(k, id);
    k.c.ecx = ecx;
    return 1;
}

// 0x4488A0: the per-frame pump: the current entry until its service stops,
// then the lowest entry out of idle; an entry held by the load routine holds
// the pump.
template <class S>
u32 F_4488a0(Ctx<S>& k) {
    using namespace res_requests;
    if (k.r32(kPending) == 0) return 0;
    const u32 current = k.r32(kCurrent);
    if (current != kNone) {
        if (k.template call_pops<0x448850>(current) != 0) return 1;
        k.w32(kCurrent, kNone);
    }
    for (u32 id = 0; id < kCount; ++id) {
        const u32 state = entry(id) + kState;
        const u32 s = k.r32(state);
        if (s == kIdle) continue;
        if (s == 0) {
            k.template call<0x42e0b0>();
            k.w32(state, 1);
            load(k, id);
        } else if (s == 1) {
            load(k, id);
        }
        k.w32(kCurrent, id);
        return 1;
    }
    k.w32(kPending, 0);
    return 0;
}

// ---- File open and the loader thread -----------------------------------------------

namespace file_open {
inline constexpr u32 kBusy = 0x95B004, kName = 0x95B008, kHandle = 0x752FDC, kThread = 0x955AD8;
inline constexpr u32 kPrefixA = 0x625E4C, kPrefixB = 0x625E48, kFormat = 0x625E44, kSlowMessage = 0x625E28,
                     kSlowLimit = 0x628064;
inline constexpr u32 kCompare = 0x58DD87, kPrint = 0x5802DD, kFind = 0x5810D0, kClock = 0x449DF0;
inline constexpr u32 kCreateFile = 0x5960D4, kFileSize = 0x5960D8, kSuspend = 0x596120, kResume = 0x596124,
                     kDebug = 0x596138;
inline constexpr u32 kPathBytes = 512, kFailed = 0xFFFFFFFF;
inline constexpr u32 kRead = 0x80000000, kWrite = 0x40000000, kOverlapped = 0x60000000;

// The length of the string at a, or kPathBytes when no zero lies within it.
template <class S>
u32 bounded_length(Ctx<S>& k, u32 a) {
    for (u32 i = 0; i < kPathBytes; ++i)
        if (k.r8(a + i) == 0) return i;
    return kPathBytes;
}

// The length the path format gives with a name of n bytes; a conversion
// other than the name's (or an unended format) cannot be measured and
// answers kPathBytes, so the path is refused.
template <class S>
u32 formatted_length(Ctx<S>& k, u32 format, u32 n) {
    u64 length = 0;
    for (u32 i = 0; i < kPathBytes; ++i) {
        const u8 ch = k.r8(format + i);
        if (ch == 0) return length < kPathBytes ? static_cast<u32>(length) : kPathBytes;
        if (ch != '%') {
            ++length;
            continue;
        }
        const u8 conversion = k.r8(format + ++i);
        if (conversion == 's')
            length += n;
        else if (conversion == '%')
            ++length;
        else
            return kPathBytes;
    }
    return kPathBytes;
}

template <class S>
u32 read_open(Ctx<S>& k, u32 path) {
    return k.external_pops(kCreateFile, path, kRead, 1u, 0u, 3u, kOverlapped, 0u);
}

template <class S>
bool same_text(Ctx<S>& k, u32 a, u32 b) {
    for (u32 i = 0; i < kPathBytes; ++i) {
        const u8 x = k.r8(a + i);
        if (x != k.r8(b + i)) return false;
        if (x == 0) return true;
    }
    return false;
}
}  // namespace file_open

// 0x423150: a game file opened for writing, for reading at once, or
// through the loader thread, whose posted request is polled by calling
// again. A path that would not fit the 512-byte buffer with its zero is
// refused before anything is opened or posted.
template <class S>
u32 F_423150(Ctx<S>& k, u32 name, u32 mode, u32 record) {
    using namespace file_open;
    if (record == 0) return 0;
    kit::Locals buffer(k.c, kPathBytes);
    const u32 path = buffer.base;
    const bool prefixed =
        k.external(kCompare, name, kPrefixA, 2u) == 0 || k.external(kCompare, name, kPrefixB, 2u) == 0;
    if (prefixed) {
        const u32 n = bounded_length(k, name);
        if (n >= kPathBytes) return 0;
        k.copy(path, name, n + 1);
    } else {
        if (formatted_length(k, kFormat, bounded_length(k, name)) >= kPathBytes) return 0;
        k.external(kPrint, path, kFormat, name);
    }
    u32 h = kFailed;
    if (k.external(kFind, mode, 0x77u) != 0) {
        h = k.external_pops(kCreateFile, path, kWrite, 0u, 0u, 5u, 0u, 0u);
        if (h == kFailed) h = k.external_pops(kCreateFile, path, kWrite, 0u, 0u, 4u, 0u, 0u);
    } else if (k.external(kFind, mode, 0x78u) != 0) {
        if (k.r8(kName) != 0) {
            if (!same_text(k, kName, path) || k.r8(kBusy) != 0) return 0;
            h = k.r32(kHandle);
            k.w8(kName, 0);
        } else {
            k.w32(kHandle, kFailed);
            k.copy(kName, path, bounded_length(k, path) + 1);
            k.w8(kBusy, 1);
            k.external_pops(kResume, k.r32(kThread));
            return 0;
        }
    } else {
        const float t0 = static_cast<float>(k.external_st0(kClock));
        h = read_open(k, path);
        const float t1 = static_cast<float>(k.external_st0(kClock));
        k.fld(t1);
        k.fsub(t0);
        const float took = static_cast<float>(k.fpop());
        if (took > k.rf(kSlowLimit)) k.external_pops(kDebug, kSlowMessage);
    }
    if (h == kFailed) return 0;
    k.w32(record + 0x00, h);
    k.w32(record + 0x10, k.external_pops(kFileSize, h, 0u));
    return record;
}

// 0x424090: the loader thread's procedure, one pass: the posted name opened,
// the slot marked served, the thread suspended. No thread runs it here, so a
// call by address serves the slot once and returns instead of waiting for
// the next wake.
template <class S>
u32 F_424090(Ctx<S>& k, u32 parameter) {
    using namespace file_open;
    (void)parameter;
    if (k.r8(kName) != 0) k.w32(kHandle, read_open(k, kName));
    k.w8(kBusy, 0);
    k.external_pops(kSuspend, k.r32(kThread));
    return 0;
}

// ---- Sector reads, loader waits and loader cache slots ------------------------------

namespace sector_io {
inline constexpr u32 kOverlappedBlock = 0x955AC4, kPendingStatus = 259, kSector = 2048;
inline constexpr u32 kSeek = 0x59612C, kReadFile = 0x5960E0, kLastError = 0x59610C, kWait = 0x596114,
                     kResume = 0x596124;
inline constexpr u32 kWaitedThread = 0x955A5C, kStreaming = 0x95AFF8, kStreamEvent = 0x955AB4;
inline constexpr u32 kFinished = 0x423E30, kStreamStep = 0x423530, kStreamPass = 0x423670;
inline constexpr u32 kCacheBase = 0x955A98, kCacheCursor = 0x955A9C, kCacheCount = 0x955AA0, kCacheBytes = 16;
// No other thread finishes a read here: a wait gives up after this many polls.
inline constexpr u32 kPollLimit = 65536;
}  // namespace sector_io

// 0x423160: a sector read through the one overlapped read block; the
// fourth argument's stack word becomes the bytes-read output.
template <class S>
u32 F_423160(Ctx<S>& k, u32 buffer, u32 sector, u32 count, u32 record) {
    using namespace sector_io;
    if (record == 0) return 0;
    k.w32(kOverlappedBlock + 0x08, sector * kSector);
    k.w32(kOverlappedBlock + 0x0C, 0);
    k.w32(kOverlappedBlock + 0x10, 0);
    const u32 out = k.entry_esp + 16;
    k.w32(out, 0);
    k.external_pops(kSeek, k.r32(record), k.r32(record + 0x08), 0u, 0u);
    if (k.external_pops(kReadFile, k.r32(record), buffer, count * kSector, out, kOverlappedBlock) != 0)
        return k.r32(out);
    if (k.external(kLastError) == 997) return 0;
    return k.r32(out);
}

// 0x423170: 1 while the shared sector read is pending.
template <class S>
u32 F_423170(Ctx<S>& k, u32 record) {
    return record != 0 && k.r32(sector_io::kOverlappedBlock) == sector_io::kPendingStatus ? 1 : 0;
}

// 0x423DF0: polls a read request of the file layer, waking the thread that
// serves it between polls, until it has finished.
template <class S>
u32 F_423df0(Ctx<S>& k, kit::Esi token, kit::Edi handle) {
    using namespace sector_io;
    const u32 eax = k.c.eax;
    if (token.value == 0x80000000) return eax;
    for (u32 polls = 0;; ++polls) {
        const u32 r = k.external(kFinished, handle.value, token.value);
        if (r != 0) return r;
        if (polls + 1 >= kPollLimit) k.fail("a read request that does not finish");
        k.external_pops(kResume, k.r32(kWaitedThread));
    }
}

// 0x423940: waits on the streaming event until the streaming work has drained.
template <class S>
u32 F_423940(Ctx<S>& k, u32 unused) {
    using namespace sector_io;
    (void)unused;
    kit::Locals word(k.c, 4);
    if (k.r32(kStreaming) == 1) {
        for (u32 polls = 0;; ++polls) {
            if (k.external_pops(kWait, k.r32(kStreamEvent), 0u) != 0) {
                k.external(kStreamStep);
                k.external_pops(kWait, k.r32(kStreamEvent), 0xFFFFFFFFu);
            }
            k.external(kStreamPass, word.base);
            if (k.r32(kStreaming) != 1) break;
            if (polls + 1 >= kPollLimit) k.fail("streaming work that does not drain");
        }
    }
    k.w32(kStreaming, 0);
    return 0;
}

// 0x423400: the cache entry of a key pair found and referenced again, or
// the next unreferenced entry from the cursor given to it. A table with no
// entries, a cursor outside it or no unreferenced entry ends the call.
template <class S>
u32 F_423400(Ctx<S>& k, kit::Ebx key1, kit::Edi key2, u32 out) {
    using namespace sector_io;
    const u32 base = k.r32(kCacheBase);
    const u32 n = k.r32(kCacheCount);
    if (static_cast<i32>(n) <= 0) k.fail("the loader cache table holds no entries");
    const auto at = [&](u32 i) { return base + kCacheBytes * i; };
    for (u32 i = 0; i < n; ++i) {
        if (k.r32(at(i)) == key1.value && k.r32(at(i) + 8) == key2.value) {
            k.w32(out, i);
            const u32 count = k.r32(at(i) + 12) + 1;
            k.w32(at(i) + 12, count);
            k.c.ecx = count;
            k.c.edx = n;
            return 1;
        }
    }
    u32 e = k.r32(kCacheCursor);
    if (e >= n) k.fail("the loader cache table's cursor lies outside it");
    u32 looked = 0;
    while (k.r32(at(e) + 12) != 0) {
        if (++looked >= n) k.fail("the loader cache table has no unreferenced entry");
        e = e + 1 >= n ? 0 : e + 1;
    }
    k.w32(out, e);
    k.w32(at(e), key1.value);
    k.w32(at(e) + 8, key2.value);
    k.w32(at(e) + 12, k.r32(at(e) + 12) + 1);
    k.w32(kCacheCursor, e + 1 >= n ? 0 : e + 1);
    k.c.ecx = at(e);
    k.c.edx = n;
    return 0;
}

// ---- Asynchronous load slots and the per-frame loading step ------------------------

namespace load_slots {
inline constexpr u32 kSlots = 0x7D34D0, kSlotBytes = 48, kSlotCount = 8, kPastSlots = 0x7D3650;
inline constexpr u32 kInUse = 0x00, kState = 0x04, kFile = 0x08, kToken = 0x0C, kName = 0x10, kTrailer = 0x14,
                     kSize = 0x1C, kRaw = 0x20, kDest = 0x24, kKind = 0x2C;
inline constexpr u32 kRawMode = 0x5A4584, kSizedMode = 0x5A457C;
inline constexpr u32 kLabel = 0x440D90, kOpen = 0x4239C0, kFileSize = 0x423F10, kStartRead = 0x423CF0,
                     kFinished = 0x423E30, kClose = 0x423BD0, kFileService = 0x423F30;
inline constexpr u32 kAttractState = 0x7F1960, kAttractRequest = 0x7F196C, kAttractLoad = 0x45AE40;

inline constexpr u32 slot(u32 n) { return kSlots + kSlotBytes * n; }
}  // namespace load_slots

// 0x44F980: one slot carried on as far as its file allows in one call:
// open, size word, buffer, whole-file read, close. A heap that cannot supply
// the buffer leaves the slot in state 1, nothing written, to try again.
template <class S>
void F_44f980(Ctx<S>& k, kit::Esi self, kit::Eax entry_state) {
    using namespace start2d;
    using namespace load_slots;
    (void)entry_state;
    const u32 s = self.value;
    const u32 name = k.r32(s + kName);
    k.external(kLabel, name);
    const u32 state = k.r32(s + kState);
    const auto finish = [&] { k.external(kLabel, 0u); };
    if (state > 2) return finish();
    if (state == 0) {
        const bool raw = k.r32(s + kRaw) == 1;
        const u32 h = k.external(kOpen, name, raw ? kRawMode : kSizedMode);
        k.w32(s + kFile, h);
        if (h == 0) return finish();
        if (raw)
            k.w32(s + kSize, k.external(kFileSize, h));
        else
            k.w32(s + kToken, k.external(kStartRead, s + kSize, 4u, 0u, h, 0u));
        k.w32(s + kState, 1);
    }
    if (state <= 1) {
        if (k.r32(s + kRaw) != 1 && k.external(kFinished, k.r32(s + kFile), k.r32(s + kToken)) == 0) return finish();
        if (k.r32(s + kDest) == 0) {
            k.external(kLabel, name);
            const u32 kind = k.r32(s + kKind);
            k.external(kPushA, kind == 2 || kind == 3 ? 1u : 0u);
            k.external(kPushB, kind < 10 && ((0x2BAu >> kind) & 1) != 0 ? 1u : 0u);
            const u32 size = k.r32(s + kSize);
            // A size word near 4 GiB would wrap the block's size with its trailer.
            const u32 p = size <= 0xFFFFFFF7u ? k.external(kMalloc, size + 8) : 0;
            if (p == 0) {
                k.external(kPopA);
                k.external(kPopB);
                return finish();
            }
            k.w32(p + size, p);
            k.w32(p + size + 4, kind);
            k.w32(s + kTrailer, p + size);
            k.external(kPopA);
            k.external(kPopB);
            k.w32(s + kDest, k.r32(p + size));
        }
        k.w32(s + kToken, k.external(kStartRead, k.r32(s + kDest), k.r32(s + kSize), 0u, k.r32(s + kFile), 0u));
        k.w32(s + kState, 2);
    }
    if (k.external(kFinished, k.r32(s + kFile), k.r32(s + kToken)) == 0) return finish();
    k.external(kLabel, name);
    k.external(kClose, k.r32(s + kFile));
    k.w32(s + kFile, 0);
    k.w32(s + kState, 4);
    finish();
}

// 0x44FB20: the lowest busy slot stepped, the others wait.
template <class S>
u32 F_44fb20(Ctx<S>& k) {
    using namespace load_slots;
    const u32 esi = k.c.esi;
    for (u32 n = 0; n < kSlotCount; ++n) {
        const u32 s = slot(n);
        const u32 state = k.r32(s + kState);
        if (k.r32(s + kInUse) == 0 || state >= 3) continue;
        k.template call<0x44f980>(kit::Esi{s}, kit::Eax{state});
        break;
    }
    k.c.esi = esi;
    return 0;
}

// 0x44FB60: 1 when no slot in use is still to be opened, sized or read.
template <class S>
u32 F_44fb60(Ctx<S>& k) {
    using namespace load_slots;
    for (u32 n = 0; n < kSlotCount; ++n) {
        const u32 s = slot(n);
        const u32 state = k.r32(s + kState);
        if (k.r32(s + kInUse) != 0 && state <= 2) {
            k.c.ecx = s;
            k.c.edx = state;
            return 0;
        }
    }
    k.c.ecx = kPastSlots;
    return 1;
}

// 0x44F8B0: the slot in flight that carries this file name.
template <class S>
u32 F_44f8b0(Ctx<S>& k, u32 name) {
    using namespace load_slots;
    for (u32 n = 0; n < kSlotCount; ++n) {
        const u32 s = slot(n);
        if (k.r32(s + kInUse) == 0 || k.r32(s + kState) == 4) continue;
        const u32 own = k.r32(s + kName);
        for (u32 i = 0;; ++i) {
            const u8 a = k.r8(own + i);
            if (a != k.r8(name + i)) break;
            if (a == 0) return s;
        }
    }
    return 0;
}

// 0x44F920: the first free slot cleared and claimed.
template <class S>
u32 F_44f920(Ctx<S>& k) {
    using namespace load_slots;
    for (u32 n = 0; n < kSlotCount; ++n) {
        const u32 s = slot(n);
        if (k.r32(s + kInUse) != 0) continue;
        start2d::zero_words(k, s, kSlotBytes / 4);
        k.w32(s + kInUse, 1);
        k.c.ecx = 0;
        k.c.edx = s;
        return s;
    }
    k.c.edx = kPastSlots;
    return 0;
}

// 0x44FD20: a load request joined to its file's slot in flight, or given a
// slot of its own.
template <class S>
u32 F_44fd20(Ctx<S>& k, u32 request) {
    using namespace load_slots;
    const u32 esi = k.c.esi;
    u32 s = k.template call<0x44f8b0>(k.r32(request));
    if (s == 0) {
        s = k.template call<0x44f920>();
        if (s != 0) {
            k.w32(s + kState, 0);
            k.w32(s + kName, k.r32(request + 0x00));
            k.w32(s + kDest, k.r32(request + 0x04));
            k.w32(s + 0x28, k.r32(request + 0x08));
            k.w32(s + kKind, k.r32(request + 0x18));
            k.w32(s + 0x18, k.r32(request + 0x10));
            k.w32(s + kSize, k.r32(request + 0x0C));
            k.w32(s + kRaw, k.r32(request + 0x14));
        }
    }
    k.c.esi = esi;
    return s;
}

// 0x44FBA0: the per-frame loading step: the file layer and one slot, then
// the loaders in their order, the first with work ending the frame's turn.
template <class S>
u32 F_44fba0(Ctx<S>& k) {
    using namespace load_slots;
    k.external(kFileService);
    k.template call<0x44fb20>();
    if (const u32 r = k.template call<0x4488a0>(); r != 0) return r;
    if (const u32 r = k.template call<0x42def0>(); r != 0) return r;
    if (const u32 r = k.template call<0x429960>(); r != 0) return r;
    if (const u32 r = k.template call<0x4f2130>(); r != 0) return r;
    if (k.r32(kAttractState) == 2) return 1;
    k.external(kAttractLoad, k.r32(kAttractRequest));
    return 1;
}

// ---- Frame pass state ---------------------------------------------------------------

namespace pass_state {
inline constexpr u32 kPass = 0x7D25F0, kHold = 0x7D2614, kWords = 0x7D2618, kWordCount = 27;
}  // namespace pass_state

// 0x448CE0: the frame pass words and the draw-node pool to their start values.
template <class S>
u32 F_448ce0(Ctx<S>& k) {
    using namespace pass_state;
    const u32 esi = k.c.esi;
    start2d::zero_words(k, kWords, kWordCount);
    k.template call<0x42cfa0>();
    k.w32(kHold, 0);
    k.c.esi = esi;
    return 0;
}

// 0x448DA0: the current render pass.
template <class S>
u32 F_448da0(Ctx<S>& k) {
    return k.r32(pass_state::kPass);
}

// ---- Language text table -----------------------------------------------------------

namespace language_text {
inline constexpr u32 kBuffer = 0x7F8D70, kStrings = 0x7F8D74, kCount = 0x7F8D78, kPaths = 0x64B91C,
                     kReadMode = 0x62563C;
inline constexpr u32 kLanguage = 0x4493C0, kOpen = 0x4239C0, kSize = 0x423F10, kFree = 0x580BC2,
                     kMalloc = 0x580253, kRead = 0x423CB0, kClose = 0x423BD0;

// The number of strings of a file of n bytes at b, or -1 when the table
// cannot be narrowed where it lies: its offsets must end with a 0 entry
// inside the file, each string must start even, behind the offsets and
// inside the file, and end with its 0 unit inside it; all texts together
// stay below the file's size, as the native table asks.
template <class S>
i64 count_strings(Ctx<S>& k, u32 b, u32 n) {
    if (n < 12) return -1;
    u32 count = 0;
    for (u32 entry = 8;; entry += 4) {
        if (n - entry < 4) return -1;
        if (k.r32(b + entry) == 0) break;
        ++count;
    }
    const u32 table_end = 8 + 4 * (count + 1);
    u64 text = 0;
    for (u32 j = 0; j < count; ++j) {
        const u32 offset = k.r32(b + 8 + 4 * j);
        if (offset % 2 != 0 || offset < table_end || offset >= n || n - offset < 2) return -1;
        for (u32 at = offset;; at += 2) {
            if (n - at < 2) return -1;
            if (text >= n) return -1;
            if (k.r16(b + at) == 0) break;
            ++text;
        }
        ++text;
    }
    return count;
}
}  // namespace language_text

// 0x465DF0: the current language's text table read whole and turned where
// it lies into 8-bit strings behind a table of their addresses. A block the
// heap cannot supply, or a table whose offsets or strings do not lie inside
// the file, leaves no strings.
template <class S>
u32 F_465df0(Ctx<S>& k) {
    using namespace language_text;
    const u32 esi = k.c.esi;
    k.w32(kCount, 0);
    const u32 language = k.external(kLanguage);
    const u32 path = k.r32(kPaths + 4 * language);
    const u32 h = k.external(kOpen, path, kReadMode);
    if (h == 0) {
        k.c.esi = esi;
        return 0;
    }
    const u32 n = k.external(kSize, h);
    if (const u32 old = k.r32(kBuffer); old != 0) k.external(kFree, old);
    const u32 b = k.external(kMalloc, n);
    k.w32(kBuffer, b);
    if (b == 0) {
        k.external(kClose, h);
        k.w32(kStrings, 0);
        k.c.esi = esi;
        return 0;
    }
    k.external(kRead, b, 1u, n, h);
    k.external(kClose, h);
    k.w32(kStrings, b + 8);
    const i64 count = count_strings(k, b, n);
    if (count > 0) {
        for (u32 j = 0; j < static_cast<u32>(count); ++j) {
            const u32 word = b + 8 + 4 * j;
            const u32 s = b + k.r32(word);
            k.w32(word, s);
            u32 i = 0;
            for (; k.r16(s + 2 * i) != 0; ++i) k.w8(s + i, k.r16(s + 2 * i) & 0xFF);
            k.w8(s + i, 0);
        }
        k.w32(kCount, static_cast<u32>(count));
    }
    k.c.esi = esi;
    return 0;
}

// ---- Game state start values --------------------------------------------------------

// 0x43F880: the game state words' first values.
template <class S>
u32 F_43f880(Ctx<S>& k) {
    k.w32(0x780274, 1);
    k.w32(0x78025C, 0);
    k.w32(0x78026C, 0);
    k.w32(0x780268, 0);
    k.w32(0x780258, 1);
    k.w32(0x78024C, 0);
    k.w32(0x780244, 0);
    k.w32(0x780264, 0);
    k.c.ecx = 1;
    return 0;
}

}  // namespace vlrx86::body
