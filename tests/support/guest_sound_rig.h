// A bulk-set rig for the sound library outside the test fixture (the fuzz
// target and the benchmark): guest memory with the image words the library
// reads, one guest buffer object whose methods answer natively (GetStatus,
// Lock handing out its bytes, Unlock, GetCurrentPosition, Stop), and a call
// service holding one in-memory file behind the C runtime's stream entries,
// the runtime's heap and its free. Header-only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "bridge/vlrx86_cpu.h"
#include "translated/bulk/bulk_set.h"

namespace velora::test_support {

// Calls out of the translated code are answered in two ways: the buffer's methods are static
// routines in the module's function table, working on the guest registers and stack, and the
// runtime's entries come to answer() through the service. The static routines get no rig pointer
// and find theirs through current(), so only one rig may be live at a time.
class GuestSoundRig {
public:
    using u32 = std::uint32_t;
    static constexpr u32 kHeap = 0x0D000000, kHeapBytes = 0x40000, kTib = 0x0EFB8000;
    static constexpr u32 kObjects = 0x0C400000, kBuffer = kObjects, kTable = kObjects + 0x40;
    // No memory is mapped here: these addresses serve only as keys into functions().
    static constexpr u32 kMethods = 0x0C7F0000;
    static constexpr u32 kArea = 0x0C500000;  // the buffer's bytes
    static constexpr u32 kRecord = 0x0C600000, kStream = 0x0C601000, kName = 0x0C602000, kOut = 0x0C610000;
    static constexpr u32 kHandle = 0x7711;

    platform::PcRaceMemory memory;
    std::vector<std::uint8_t> file;  // the bytes behind the stream
    // The stream's position; it may stand past the end of `file`, where reads give nothing.
    std::uint64_t at = 0;
    u32 cursor = 0, buffer_bytes = 0, status = 1;
    std::uint64_t stream_calls = 0;

    // `buffer_size` may be at most 0x100000, or the bytes at kArea run into kRecord.
    GuestSoundRig(u32 buffer_size, u32 out_bytes) : buffer_bytes(buffer_size) {
        current() = this;
        add(kHeap, kHeapBytes);
        add(kTib, 64);
        add(kObjects, 0x400);
        add(kArea, buffer_size);
        add(kRecord, 0x400);
        add(kStream, 0x100);
        add(kName, 0x20);
        add(kOut, out_bytes);
        add(platform::kGuestStackBase, platform::kGuestStackSize);
        memory.put32(kTib, 0xFFFFFFFF);
        memory.put32(kBuffer, kTable);
        // Slot `o` holds kMethods + o, so the method at table offset 44 is the routine functions()
        // lists at kMethods + 44. A slot without an entry there has no native answer.
        for (u32 o = 0; o <= 84; o += 4) memory.put32(kTable + o, kMethods + o);
        const char* name = "f.ogg";
        for (u32 i = 0; i < 6; ++i) memory.put8(kName + i, static_cast<std::uint8_t>(name[i]));
        image({0x62563C, {'r', 'b', 0, 0}});
        image({0x628090, std::vector<std::uint8_t>(8, 0)});
        std::vector<std::uint8_t> tables(0x74, 0);
        const auto slot = [&](u32 a, u32 v) {
            for (int i = 0; i < 4; ++i) tables[a - 0x625CD0 + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        slot(0x625CD0 + 0, 0x413910), slot(0x625CD0 + 4, 0x413990), slot(0x625CD0 + 8, 0x411B40);
        // The slot at +24 leads to the rig's own file_size; the others keep image addresses.
        slot(0x625CD0 + 16, 0x413A90), slot(0x625CD0 + 24, kMethods + 0x100), slot(0x625CD0 + 28, 0x413B00);
        image({0x625CD0, tables});
        image({0x735A00, {0x4E, 0xE6, 0x40, 0xBB}});
        // The game record of the poll's guard byte (+280): 0, unguarded.
        image({0x74358C, {0x00, 0x01, 0x40, 0x0C}});  // kObjects + 0x100

        module.functions = functions().data();
        module.pops = platform::bulk_pops_table();
        module.tib = kTib;
        service = [this](const platform::PcRaceCall& c) -> u32 { return answer(c); };
    }
    ~GuestSoundRig() { current() = nullptr; }
    // A copy's memory would still map the first rig's blocks, and its service would still hold the
    // first rig's `this`.
    GuestSoundRig(const GuestSoundRig&) = delete;
    GuestSoundRig& operator=(const GuestSoundRig&) = delete;

    // Stream position, heap and buffer status carry over from one call to the next; nothing is
    // reset between them.
    u32 call(u32 address, u32 ecx, const std::vector<u32>& args, u32 eax = 0, u32 esi = 0) {
        platform::TranslatedRegisters r;
        r.eax = eax, r.ecx = ecx, r.esi = esi;
        return platform::translated_call_list(memory, service, module, address, r, args);
    }

    platform::TranslatedModule module;
    platform::PcCallService service;

private:
    struct Image {
        u32 at;
        std::vector<std::uint8_t> bytes;
    };
    // The mappings point into these blocks. Growing the outer vector moves the inner ones without
    // moving their bytes, but a block must never be resized once mapped.
    std::vector<std::vector<std::uint8_t>> blocks_;
    u32 heap_next_ = kHeap;

    void add(u32 at, u32 n) {
        blocks_.emplace_back(n, 0);
        memory.map(at, blocks_.back().data(), n);
    }
    void image(Image i) {
        blocks_.push_back(std::move(i.bytes));
        memory.map_const(i.at, blocks_.back().data(), blocks_.back().size());
    }
    // The buffer's methods among the bulk set's routines, sorted once: the
    // table is the same for every rig, and a fuzz input builds a rig.
    static const std::vector<platform::TranslatedFunction>& functions() {
        static const std::vector<platform::TranslatedFunction> table = [] {
            std::vector<platform::TranslatedFunction> t;
            t.assign(1, platform::TranslatedFunction{kMethods + 16, &position});
            t.push_back({kMethods + 36, &get_status});
            t.push_back({kMethods + 44, &lock});
            t.push_back({kMethods + 72, &stop});
            t.push_back({kMethods + 76, &unlock});
            t.push_back({kMethods + 80, &restore});
            t.push_back({kMethods + 0x100, &file_size});
            for (const platform::TranslatedFunction* f = platform::bulk_functions; f->routine; ++f) t.push_back(*f);
            // The end entry goes on after the sort, since its address 0 would otherwise bring it
            // to the front.
            std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.x86 < b.x86; });
            t.push_back({0, nullptr});
            return t;
        }();
        return table;
    }
    static GuestSoundRig*& current() {
        static GuestSoundRig* r = nullptr;
        return r;
    }
    u32 answer(const platform::PcRaceCall& c) {
        const u32* a = c.args;
        switch (c.address) {
            case 0x5802CF:
            case 0x580C33: {
                // Sizes round up to 16, so a request for 20 bytes takes 32. Blocks are handed out
                // in rising order and never reused, as the free entries below do nothing.
                const u32 n = (a[0] + 15) & ~15u;
                if (n > kHeap + kHeapBytes - heap_next_) throw std::runtime_error("rig heap full");
                const u32 block = heap_next_;
                heap_next_ += n;
                return block;
            }
            case 0x5801A7:
            case 0x580C38: return 0;
            // Whatever name is asked for, the same file opens, rewound to its start.
            case 0x580762: at = 0; return kHandle;
            case 0x580B71: return 0;
            case 0x58085E: {
                ++stream_calls;
                // The product is taken in 64 bits so that it cannot wrap. With 10 bytes left, 5
                // items of 4 want 20: 10 are copied, the position moves by 10 and the result is 2
                // whole items. An item size of 0 returns 0 before the division.
                const std::uint64_t want = std::uint64_t{a[1]} * a[2];
                const std::uint64_t left = at < file.size() ? file.size() - at : 0;
                const u32 n = static_cast<u32>(std::min(want, left));
                if (n != 0) std::memcpy(memory.at(a[0], n, true), file.data() + at, n);
                at += n;
                return a[1] == 0 ? 0 : n / a[1];
            }
            case 0x580ADC: {
                // The offset is signed: 0xFFFFFFFC from the end of a 100-byte file goes to 96. A
                // bad origin or a target before the start fails and leaves the position alone; a
                // target past the end is accepted.
                const std::int64_t off = static_cast<std::int32_t>(a[1]);
                const std::int64_t base =
                    a[2] == 0 ? 0 : a[2] == 1 ? static_cast<std::int64_t>(at) : static_cast<std::int64_t>(file.size());
                if (a[2] > 2 || base + off < 0) return 0xFFFFFFFF;
                at = static_cast<std::uint64_t>(base + off);
                return 0;
            }
            case 0x580A0C: return static_cast<u32>(at);
            // A callee the rig does not know stops the run instead of returning a made-up value.
            default: throw std::runtime_error("rig: unexpected callee " + vlrx86::hex(c.address));
        }
    }
    // The buffer's methods, removing their arguments as the interface does.
    static u32 arg(vlrx86::Cpu& c, u32 i) { return vlrx86::rd32(c, c.esp + 4 + 4 * i); }
    static void position(vlrx86::Cpu& c) {
        if (arg(c, 1) != 0) vlrx86::wr32(c, arg(c, 1), current()->cursor);
        if (arg(c, 2) != 0) vlrx86::wr32(c, arg(c, 2), current()->cursor);
        c.eax = 0, c.esp += 16;
    }
    static void get_status(vlrx86::Cpu& c) {
        vlrx86::wr32(c, arg(c, 1), current()->status);
        c.eax = 0, c.esp += 12;
    }
    static void lock(vlrx86::Cpu& c) {
        // A length of 0 asks for the whole buffer. Out-of-range requests fail with no output
        // written.
        const u32 size = current()->buffer_bytes, off = arg(c, 1), n = arg(c, 2) == 0 ? size : arg(c, 2);
        if (off > size || n > size) {
            c.eax = 0x80070057, c.esp += 36;
            return;
        }
        // A lock that runs past the end wraps: with 1000 bytes, 300 from 900 give 100 at kArea +
        // 900 and 200 at kArea.
        const u32 first = std::min(n, size - off);
        vlrx86::wr32(c, arg(c, 3), kArea + off);
        vlrx86::wr32(c, arg(c, 4), first);
        if (arg(c, 5) != 0) vlrx86::wr32(c, arg(c, 5), first < n ? kArea : 0);
        if (arg(c, 6) != 0) vlrx86::wr32(c, arg(c, 6), n - first);
        c.eax = 0, c.esp += 36;
    }
    static void stop(vlrx86::Cpu& c) {
        // Clears bit 0 only, which the next get_status reports.
        current()->status &= ~1u;
        c.eax = 0, c.esp += 8;
    }
    // Nothing to copy back, as lock hands out the addresses of the mapped bytes themselves.
    static void unlock(vlrx86::Cpu& c) { c.eax = 0, c.esp += 24; }
    static void restore(vlrx86::Cpu& c) { c.eax = 0, c.esp += 8; }
    // The Ogg Vorbis record's size slot: its PCM size.
    static void file_size(vlrx86::Cpu& c) {
        // The object comes in ecx, not on the stack, so only the return address is dropped.
        c.eax = vlrx86::rd32(c, c.ecx + 8);
        c.esp += 4;
    }
};

}  // namespace velora::test_support
