// The fixture of the bulk set's sound library: a small guest DirectSound (a
// device object and buffer objects whose methods record their arguments
// and remove them as the interface does, Lock handing out guest areas of
// each buffer's bytes), fake sound file records over PCM bytes, the game's
// method tables placed as the image holds them, and the runtime's heap.
#pragma once

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "race_setup_fixture.h"

namespace velora::test {

namespace snd {
using u32 = std::uint32_t;
inline constexpr u32 kHeap = 0x0D000000, kHeapBytes = 0x100000;
inline constexpr u32 kTib = 0x0EFB8000;
inline constexpr u32 kNewArray = 0x580C33, kNew = 0x5802CF, kFree = 0x5801A7, kDeleteArray = 0x580C38;
// The fake objects: the device, buffers, their method table, their bytes.
inline constexpr u32 kObjects = 0x0C400000, kDevice = kObjects, kTable = 0x0C401000, kFileTable = 0x0C401100;
inline constexpr u32 kBuffers = kObjects + 0x100;  // buffer i at kBuffers + 16 i
inline constexpr u32 kAreas = 0x0C500000, kAreaBytes = 0x100000;
inline constexpr u32 kMethods = 0x0C7F0000, kFileMethods = 0x0C7F0100, kSleep = kMethods + 0x80;
inline constexpr u32 kSleepSlot = 0x596100;
inline constexpr u32 kFiles = 0x0C402000;  // fake file records, 0x40 bytes each
inline constexpr u32 kFormats = 0x0C403000;

inline constexpr u32 kSoundTable = 0x625D40, kStreamTable = 0x625D3C, kWaveTable = 0x625D18, kOggTable = 0x625CD0,
                     kFileBaseTable = 0x625CF4;
inline constexpr u32 kOk = 0, kFalse = 1, kFail = 0x80004005, kNotImpl = 0x80004001, kInvalidArg = 0x80070057,
                     kOutOfMemory = 0x8007000E, kUnexpected = 0x8000FFFF, kNotInitialized = 0x800401F0,
                     kBufferLost = 0x88780096;
inline constexpr u32 kRelease = 8, kCreateBuffer = 12, kDuplicate = 20, kGetPosition = 16, kGetStatus = 36,
                     kLock = 44, kSetFormat = 56, kSetVolume = 60, kSetPan = 64, kSetFrequency = 68, kStop = 72,
                     kUnlock = 76, kRestore = 80;
}  // namespace snd

// One method call of a fake object: its object, method offset and
// arguments (the object excluded).
struct ComCall {
    std::uint32_t object = 0, offset = 0;
    std::vector<std::uint32_t> args;
    bool operator==(const ComCall&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const ComCall& l) {
    o << std::hex << "{" << l.object << " +" << l.offset << " (";
    for (std::size_t i = 0; i < l.args.size(); ++i) o << (i ? ", " : "") << l.args[i];
    return o << ")}" << std::dec;
}

class SoundTest : public RaceSetupTest {
protected:
    using u32 = std::uint32_t;
    platform::GuestHeap heap{snd::kHeap, snd::kHeapBytes};

    // The fake DirectSound's state.
    std::vector<ComCall> com;            // every method call, in order
    std::map<u32, u32> status;           // buffer -> GetStatus word
    std::map<u32, u32> bytes_of;         // buffer -> its size
    std::map<u32, u32> area_of;          // buffer -> its guest bytes
    std::map<u32, u32> answers;          // method offset -> forced HRESULT
    std::map<u32, u32> volume, pan, frequency;
    std::vector<std::vector<std::uint8_t>> descriptions;  // each CreateSoundBuffer's 36 bytes
    std::vector<std::uint8_t> format_set;                  // SetFormat's 18 bytes
    int create_fails_at = -1;   // the n-th CreateSoundBuffer or duplicate (0-based) that fails
    int lost_restores = 0;      // Restore answers DSERR_BUFFERLOST this many times
    u32 cursor = 0;             // GetCurrentPosition's play cursor
    int position_fails_at = -1, positions = 0;  // the n-th GetCurrentPosition (0-based) that fails
    u32 made = 0, areas_used = 0, creations = 0;

    // The fake sound files: PCM bytes, a read position, pieces per read.
    struct File {
        std::vector<std::uint8_t> pcm;
        u32 at = 0;
        u32 piece = 0;  // 0: a read delivers all it can
        u32 read_answer = 0, rewind_answer = 0;
    };
    std::map<u32, File> files;
    std::vector<ComCall> file_calls;
    u32 watch = 0;               // a guest word read at every file call
    std::vector<u32> watched;

    void SetUp() override {
        RaceSetupTest::SetUp();
        running() = this;
        heap.map(f.memory);
        f.module.tib = snd::kTib;
        f.block(snd::kTib, 64);
        f.put32(snd::kTib, 0xFFFFFFFF);
        const auto crt = [this](TranslatedFixture& fx, const PcRaceCall& c) {
            u32 r = 0;
            if (!platform::translated_crt_call(fx.memory, heap, c, r)) throw std::logic_error("not a runtime entry");
            return r;
        };
        for (const u32 a : {snd::kNewArray, snd::kNew, snd::kFree}) f.stand_in(a, 0, crt);
        f.stand_in(snd::kDeleteArray, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            heap.free(c.args[0]);
            return 0u;
        });
        f.block(snd::kObjects, 0x4000);
        f.block(snd::kAreas, snd::kAreaBytes);
        f.put32(snd::kDevice, snd::kTable);
        for (u32 o = 0; o <= 84; o += 4) f.put32(snd::kTable + o, snd::kMethods + o);
        for (u32 o = 0; o <= 28; o += 4) f.put32(snd::kFileTable + o, snd::kFileMethods + o);
        f.image_routine(snd::kMethods + snd::kRelease, &method<snd::kRelease, 1>);
        f.image_routine(snd::kMethods + snd::kCreateBuffer, &method<snd::kCreateBuffer, 4>);
        f.image_routine(snd::kMethods + snd::kGetPosition, &method<snd::kGetPosition, 3>);
        f.image_routine(snd::kMethods + snd::kDuplicate, &method<snd::kDuplicate, 3>);
        f.image_routine(snd::kMethods + snd::kGetStatus, &method<snd::kGetStatus, 2>);
        f.image_routine(snd::kMethods + snd::kLock, &method<snd::kLock, 8>);
        f.image_routine(snd::kMethods + snd::kSetFormat, &method<snd::kSetFormat, 2>);
        f.image_routine(snd::kMethods + snd::kSetVolume, &method<snd::kSetVolume, 2>);
        f.image_routine(snd::kMethods + snd::kSetPan, &method<snd::kSetPan, 2>);
        f.image_routine(snd::kMethods + snd::kSetFrequency, &method<snd::kSetFrequency, 2>);
        f.image_routine(snd::kMethods + snd::kStop, &method<snd::kStop, 1>);
        f.image_routine(snd::kMethods + snd::kUnlock, &method<snd::kUnlock, 5>);
        f.image_routine(snd::kMethods + snd::kRestore, &method<snd::kRestore, 1>);
        f.image_routine(snd::kSleep, &method<snd::kSleep - snd::kMethods, 1>);
        f.image32(snd::kSleepSlot, {snd::kSleep});
        f.image32(0x735A00, {0xBB40E64E});  // the stack-guard word
        f.image(0x628090, std::vector<std::uint8_t>(8, 0));  // f64 0.0: where a rewind seeks to
        f.image_routine(snd::kFileMethods + 0, &file_method<0, 1>);
        f.image_routine(snd::kFileMethods + 4, &file_method<4, 3>);
        f.image_routine(snd::kFileMethods + 8, &file_method<8, 4>);
        f.image_routine(snd::kFileMethods + 16, &file_method<16, 3>);
        f.image_routine(snd::kFileMethods + 24, &file_method<24, 0>);
        f.image_routine(snd::kFileMethods + 28, &file_method<28, 0>);
        // The game's method tables as the image holds them (the slots these
        // tests reach; the rest unknown).
        std::vector<u32> tables(0x74 / 4, 0);
        const auto at = [&](u32 table, u32 slot, u32 v) { tables[(table + slot - snd::kOggTable) / 4] = v; };
        at(snd::kOggTable, 0, 0x413910), at(snd::kOggTable, 4, 0x413990), at(snd::kOggTable, 8, 0x411B40);
        at(snd::kOggTable, 16, 0x413A90), at(snd::kOggTable, 28, 0x413B00);
        // The Ogg Vorbis record's size operation is none of ours: a fake
        // answering its +8.
        at(snd::kOggTable, 24, snd::kFileMethods + 24);
        at(snd::kWaveTable, 0, 0x413090), at(snd::kWaveTable, 8, 0x413200);
        // The wave file's reads belong to its named-file routines: fakes.
        at(snd::kWaveTable, 16, snd::kFileMethods + 16), at(snd::kWaveTable, 24, snd::kFileMethods + 24);
        at(snd::kWaveTable, 28, snd::kFileMethods + 28);
        at(snd::kStreamTable, 0, 0x412D60), at(snd::kSoundTable, 0, 0x412430);
        f.image32(snd::kOggTable, tables);
    }
    void TearDown() override { running() = nullptr; }

    static SoundTest*& running() {
        static SoundTest* t = nullptr;
        return t;
    }

    // A buffer object of `size` bytes, as CreateSoundBuffer makes them.
    u32 buffer(u32 size) {
        const u32 b = snd::kBuffers + 16 * made++;
        f.put32(b, snd::kTable);
        bytes_of[b] = size;
        area_of[b] = snd::kAreas + areas_used;
        areas_used += (size + 15) & ~15u;
        if (areas_used > snd::kAreaBytes) throw std::logic_error("fixture: buffer bytes exhausted");
        status[b] = 0;
        return b;
    }
    // A fake sound file over `pcm`, its format with `bits` per sample.
    u32 file(std::vector<std::uint8_t> pcm, u32 bits = 16) {
        const u32 n = static_cast<u32>(files.size());
        const u32 rec = snd::kFiles + 0x40 * n, format = snd::kFormats + 0x20 * n;
        f.put32(rec, snd::kFileTable);
        f.put32(rec + 4, format);
        f.put32(rec + 8, static_cast<u32>(pcm.size()));
        f.memory.put16(format + 14, static_cast<std::uint16_t>(bits));
        files[rec].pcm = std::move(pcm);
        return rec;
    }
    std::vector<u32> objects_of(u32 offset) const {
        std::vector<u32> out;
        for (const ComCall& c : com)
            if (c.offset == offset) out.push_back(c.object);
        return out;
    }
    std::vector<ComCall> calls_of(u32 offset) const {
        std::vector<ComCall> out;
        for (const ComCall& c : com)
            if (c.offset == offset) out.push_back(c);
        return out;
    }

    template <u32 Offset, u32 Words>
    static void method(vlrx86::Cpu& c) {
        SoundTest& t = *running();
        ComCall call{vlrx86::rd32(c, c.esp + 4), Offset, {}};
        for (u32 i = 1; i < Words; ++i) call.args.push_back(vlrx86::rd32(c, c.esp + 4 + 4 * i));
        t.com.push_back(call);
        c.eax = t.answer(c, call);
        c.esp += 4 + 4 * Words;
    }
    template <u32 Offset, u32 Words>
    static void file_method(vlrx86::Cpu& c) {
        SoundTest& t = *running();
        ComCall call{c.ecx, Offset, {}};
        if (t.watch != 0) t.watched.push_back(vlrx86::rd32(c, t.watch));
        for (u32 i = 0; i < Words; ++i) call.args.push_back(vlrx86::rd32(c, c.esp + 4 + 4 * i));
        t.file_calls.push_back(call);
        c.eax = t.file_answer(c, call);
        c.esp += 4 + 4 * Words;
    }

    u32 answer(vlrx86::Cpu& c, const ComCall& call) {
        using namespace snd;
        const auto forced = answers.find(call.offset);
        if (forced != answers.end() && call.offset != kRestore) return forced->second;
        const std::vector<u32>& a = call.args;
        switch (call.offset) {
            case kCreateBuffer:
            case kDuplicate: {
                if (static_cast<int>(creations++) == create_fails_at) return kFail;
                u32 size = 0;
                if (call.offset == kCreateBuffer) {
                    descriptions.push_back(f.read(a[0], 36));
                    size = f.u32(a[0] + 8);
                } else {
                    size = bytes_of[a[0]];
                }
                const u32 b = buffer(size);
                vlrx86::wr32(c, a[1], b);
                return kOk;
            }
            case kGetPosition:
                if (positions++ == position_fails_at) return kFail;
                if (a[0] != 0) vlrx86::wr32(c, a[0], cursor);
                if (a[1] != 0) vlrx86::wr32(c, a[1], cursor);
                return kOk;
            case kGetStatus: vlrx86::wr32(c, a[0], status[call.object]); return kOk;
            case kLock: {
                const u32 size = bytes_of[call.object], off = a[0], n = a[1] == 0 ? size : a[1];
                const u32 first = std::min(n, size - off);
                vlrx86::wr32(c, a[2], area_of[call.object] + off);
                vlrx86::wr32(c, a[3], first);
                if (a[4] != 0) vlrx86::wr32(c, a[4], first < n ? area_of[call.object] : 0);
                if (a[5] != 0) vlrx86::wr32(c, a[5], n - first);
                return kOk;
            }
            case kSetFormat: format_set = f.read(a[0], 18); return kOk;
            case kSetVolume: volume[call.object] = a[0]; return kOk;
            case kSetPan: pan[call.object] = a[0]; return kOk;
            case kSetFrequency: frequency[call.object] = a[0]; return kOk;
            case kStop: status[call.object] &= ~1u; return kOk;
            case kRestore:
                if (lost_restores > 0) {
                    --lost_restores;
                    return kBufferLost;
                }
                status[call.object] &= ~2u;
                return forced != answers.end() ? forced->second : kOk;
            default: return kOk;
        }
    }
    u32 file_answer(vlrx86::Cpu& c, const ComCall& call) {
        // A record the test made no file for (a wave or Ogg Vorbis record
        // the routines built) reads as an empty file.
        const bool made_here = files.count(call.object) == 0;
        File empty;
        File& file = made_here ? empty : files.at(call.object);
        const std::vector<u32>& a = call.args;
        switch (call.offset) {
            case 16: {
                if (file.read_answer != 0) return file.read_answer;
                u32 n = std::min<u32>(a[1], static_cast<u32>(file.pcm.size()) - file.at);
                if (file.piece != 0) n = std::min(n, file.piece);
                for (u32 i = 0; i < n; ++i) vlrx86::wr8(c, a[0] + i, file.pcm[file.at + i]);
                file.at += n;
                vlrx86::wr32(c, a[2], n);
                return 0;
            }
            case 24: return made_here ? f.u32(call.object + 8) : static_cast<u32>(file.pcm.size());
            case 28: file.at = 0; return file.rewind_answer;
            default: return 0;
        }
    }
};

}  // namespace velora::test
