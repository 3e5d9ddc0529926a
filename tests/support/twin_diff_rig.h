// Runs a network routine's native row and its translation over two copies of
// one guest state and tells every difference a caller could see: the answer
// under the mask the caller reads, the guest bytes written, a refusal
// against an answer, and the calls out that both make through the call
// service (in order, with their arguments). The state is the started module
// over the default synthetic image with a twin case's bytes placed on it, a
// case's words perturbed by the input; each run starts from the same saved
// bytes, heap lists and scratch stack. Used by the differential fuzz targets
// (one a family) over the twin tables' cases.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/diff_harness.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"
#include "support/synthetic_image.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

class TwinDiffRig {
public:
    using u32 = std::uint32_t;

    TwinDiffRig() : context_(new platform::NativeRuntimeContext()) {
        namespace lan = platform::lan;
        std::string error;
        if (!ensure_default_synthetic_image(&error)) throw std::runtime_error("no synthetic image: " + error);
        lan::State& s = lan::state(*context_);
        if (!platform::native_network_tick_454670(*context_))
            throw std::runtime_error("the network module did not start: " + platform::native_network_stats().last_fault);
        lan::map_state(*context_, s);
        base_ = s.heap->alloc(kTwinScratchSize);
        if (base_ == 0) throw std::runtime_error("no room for the twin scratch block");
        // The native scratch stack is the native row's own (the translation
        // has a stack of its own): its bytes are no outcome.
        for (const platform::DiffSaved& d : platform::diff_segments(s.memory)) {
            const std::uint64_t end = std::uint64_t{d.start} + d.length;
            if (d.start >= lan::kScratchBase && end <= lan::kScratchTop) continue;
            for (std::uint64_t at = 0; at < d.length; at += kChunk) {
                Chunk c;
                c.guest = d.start + static_cast<u32>(at);
                c.host = d.host + at;
                c.length = static_cast<u32>(std::min<std::uint64_t>(kChunk, d.length - at));
                c.saved = saved_.size();
                saved_.insert(saved_.end(), c.host, c.host + c.length);
                chunks_.push_back(c);
            }
        }
        books_ = s.heap->books();
        sp_ = lan::N::sp;
        mappings_ = s.memory.count();
    }
    TwinDiffRig(const TwinDiffRig&) = delete;
    TwinDiffRig& operator=(const TwinDiffRig&) = delete;

    u32 base() const { return base_; }
    platform::PcRaceMemory& memory() { return platform::lan::state(*context_).memory; }

    // A case's state as an input perturbs it: the bytes placed (each entry
    // resolved against the scratch block), the scratch bytes set besides,
    // the argument words and the object.
    struct Laid {
        std::vector<TwinBytes> placed;
        std::vector<std::pair<u32, std::uint8_t>> scratch;  // scratch offset, byte
        std::vector<u32> args;                               // resolved
        u32 self = 0;                                        // resolved
    };

    // The case's state perturbed by `data`: ops of four bytes each
    // (kind, a, b, v), at most 64.
    Laid lay(const TwinCase& c, const std::uint8_t* data, std::size_t size) const {
        Laid l;
        l.placed = c.placed;
        for (const u32 a : c.args) l.args.push_back(twin_resolve(a, base_));
        l.self = twin_resolve(c.self, base_);
        for (std::size_t i = 0; i + 4 <= size && i < 256; i += 4) {
            const std::uint8_t kind = data[i] & 3, a = data[i + 1], b = data[i + 2], v = data[i + 3];
            switch (kind) {
            case 0:  // a byte of a placed entry
            case 3:  // a word of a placed entry: small, -1, or a pointer into the scratch block
                if (l.placed.empty()) break;
                {
                    TwinBytes& t = l.placed[a % l.placed.size()];
                    if (t.bytes.empty()) break;
                    if (kind == 0) {
                        t.bytes[b % t.bytes.size()] = v;
                    } else if (t.bytes.size() >= 4) {
                        const std::size_t at = 4 * (b % (t.bytes.size() / 4));
                        const u32 w = (v & 0x80) != 0 ? twin(64u * (v & 0x7F)) : (v == 0x7F ? 0xFFFFFFFFu : v);
                        for (int k = 0; k < 4; ++k) t.bytes[at + k] = static_cast<std::uint8_t>(w >> (8 * k));
                        t.resolved = true;
                    }
                }
                break;
            case 1: {  // an argument word, or the object (index = count)
                const std::size_t n = l.args.size() + 1;
                u32& w = (a % n) == l.args.size() ? l.self : l.args[a % n];
                if ((b & 4) != 0) {
                    // Whole: small, -1, or a pointer into the scratch block.
                    w = (v & 0x80) != 0 ? twin_resolve(twin(64u * (v & 0x7F)), base_) : (v == 0x7F ? 0xFFFFFFFFu : v);
                } else {
                    // Its low byte: a count stays small, so that a byte loop
                    // over it ends in a moment, and a pointer stays near.
                    w = (w & ~0xFFu) | v;
                }
                break;
            }
            case 2:  // a byte of the scratch block besides the case's
                l.scratch.push_back({(u32{a} | (u32{b} << 8)) % kTwinScratchSize, v});
                break;
            }
        }
        return l;
    }

    // Runs both bodies of `c.routine` over the laid state; the differences
    // found, empty when the two agree (or the native side has no row for
    // this state: then the runner runs the translation either way) or a
    // ruling names the difference.
    std::string compare(const TwinCase& c, const Laid& l) {
        Outcome native, translated;
        run(c.routine, l, false, native);
        if (!native.answered) {
            restore(native);
            return {};
        }
        keep(native);
        restore(native);
        run(c.routine, l, true, translated);
        dirty(translated);
        take_books(translated);
        const unsigned ruled = native.ruled;
        std::string out;
        // The translation's own stack is mapped while it runs: a word that
        // points into it reads there, where the native row finds nothing.
        const bool stack_word = native.refused && !translated.refused && native.unmapped >= platform::kGuestStackBase &&
                                native.unmapped < platform::kGuestStackBase + platform::kGuestStackSize;
        // A code word the input bent to a routine that removes other argument
        // bytes than its call site passes (a damaged object table; the
        // library's own never holds one): the translation's call site refuses
        // the stack the game would leave unbalanced, where the native row's
        // call has no stack to unbalance.
        const bool bent_slot = translated.refused && !native.refused &&
                               translated.why.find(" argument bytes, the verb expects ") != std::string::npos;
        if (stack_word || bent_slot) {
        } else if (native.refused != translated.refused) {
            if ((ruled & kTwinRuledRefusal) == 0)
                out += std::string("refusal: the native row ") + (native.refused ? "refused (" + native.why + ")" : "answered") +
                       ", the translation " + (translated.refused ? "refused (" + translated.why + ")" : "answered") + "\n";
        } else if (!native.refused) {
            const u32 mask = twin_mask(c);
            if ((ruled & kTwinRuledAnswer) == 0 && (native.eax & mask) != (translated.eax & mask))
                out += hex("answer: native %08X", native.eax & mask) + hex(", translated %08X\n", translated.eax & mask);
            if ((ruled & kTwinRuledBytes) == 0) out += byte_differences(native, translated);
            if ((ruled & kTwinRuledCalls) == 0) out += call_differences(native, translated);
        }
        restore(translated);
        return out;
    }

    // The mask a case's caller reads: the case's own, else the whole word
    // (a case that leaves its answer unread reads nothing).
    static u32 twin_mask(const TwinCase& c) { return c.mask; }

private:
    static constexpr u32 kChunk = 4096;
    struct Chunk {
        u32 guest = 0;
        std::uint8_t* host = nullptr;
        u32 length = 0;
        std::size_t saved = 0;
    };
    struct Call {
        u32 address = 0, count = 0;
        u32 args[12] = {};
    };
    struct Outcome {
        bool answered = true, refused = false;
        std::string why;
        u32 eax = 0;
        std::vector<Call> calls;
        std::vector<std::size_t> dirty;        // chunk indices
        std::vector<std::uint8_t> bytes;       // their bytes after the run, in order
        unsigned ruled = 0;  // what a ruling names for this state
        u32 unmapped = 0;    // the address of a refusal for want of a mapping
        bool books_changed = false;
        platform::GuestHeap::Books books;
    };

    static std::string hex(const char* format, u32 v) {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }

    static void seen(void* user, const platform::PcRaceCall& call) {
        auto* calls = static_cast<std::vector<Call>*>(user);
        Call k;
        k.address = call.address;
        k.count = std::min<u32>(call.count, 12);
        for (u32 i = 0; i < 12; ++i) k.args[i] = call.args[i];
        calls->push_back(k);
    }

    void place(const Laid& l) {
        platform::PcRaceMemory& m = memory();
        for (const TwinBytes& b : l.placed) {
            const std::vector<std::uint8_t> bytes = b.in(base_);
            const u32 at = twin_resolve(b.at, base_);
            for (std::size_t i = 0; i < bytes.size(); ++i) m.put8(at + static_cast<u32>(i), bytes[i]);
        }
        for (const auto& [offset, byte] : l.scratch) m.put8(base_ + offset, byte);
    }

    void run(u32 routine, const Laid& l, bool translated, Outcome& o) {
        namespace lan = platform::lan;
        platform::NativeRuntimeContext& context = *context_;
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        try {
            place(l);
        } catch (const std::exception& e) {
            // A perturbed entry that lies outside the map: the same for both.
            o.answered = false;
            return;
        }
        o.ruled = lan_twin_ruled({routine, l.self, l.args.data(), static_cast<u32>(l.args.size()), &s.memory});
        lan::CallWatch watch;
        watch.seen = &TwinDiffRig::seen;
        watch.user = &o.calls;
        s.call_watch = &watch;
        struct Depth {
            lan::State& s;
            ~Depth() {
                --s.depth;
                s.call_watch = nullptr;
            }
        } depth{s};
        ++s.depth;
        const RegisterRow* row = register_row(routine);
        std::vector<u32> words = l.args;
        if (row != nullptr && !dispatched(*row, words)) {
            o.answered = false;
            return;
        }
        try {
            if (row != nullptr && !translated) {
                lan::N n(context, s);
                o.eax = native_register_row(n, routine, words);
            } else if (!translated) {
                o.answered = lan::network_native_row(context, s, routine, l.self, l.args.data(),
                                                     static_cast<u32>(l.args.size()), o.eax);
            } else {
                const platform::TranslatedModule module = lan::network_module(context, s);
                const platform::PcCallService service = [&context, &s](const platform::PcRaceCall& call) {
                    return lan::network_external(context, s, call);
                };
                platform::TranslatedRegisters registers;
                registers.ecx = l.self;
                std::size_t first = 0;
                if (row != nullptr && row->ebx) registers.ebx = words[first++];
                if (row != nullptr && row->esi) registers.esi = words[first++];
                o.eax = platform::translated_call_list(s.memory, service, module, routine, registers,
                                                       std::span<const u32>(words.data() + first, words.size() - first));
            }
        } catch (const platform::PcRaceUnmapped& e) {
            o.refused = true;
            o.why = e.what();
            o.unmapped = e.address;
        } catch (const std::exception& e) {
            o.refused = true;
            o.why = e.what();
        }
    }

    // The rows that take registers beside their stack words, which the
    // native side has as members its dispatchers call (0x515C30, 0x516C10,
    // 0x516CF0 and the host's update pass) rather than rows by address: a
    // case's first words are the registers (EBX before ESI), the rest its
    // stack words.
    struct RegisterRow {
        u32 routine = 0;
        bool ebx = false, esi = false;
        u32 words = 0;  // registers and stack words together
    };
    static constexpr RegisterRow kRegisterRows[] = {
        {0x5152B0, false, true, 1}, {0x515300, false, true, 1}, {0x5157B0, true, true, 3}, {0x515B60, false, true, 1},
        {0x5162F0, true, false, 2}, {0x516460, false, true, 2}, {0x516500, false, true, 2}, {0x516B10, false, true, 2},
    };
    static const RegisterRow* register_row(u32 routine) {
        for (const RegisterRow& r : kRegisterRows)
            if (r.routine == routine) return &r;
        return nullptr;
    }

    // The words as the dispatcher passes them: the update gate and the
    // update build are handed a type the dispatcher has a handler (a
    // writer) for, and that one; a type it never passes is no state.
    static bool dispatched(const RegisterRow& row, std::vector<u32>& words) {
        if (words.size() != row.words) return false;
        if (row.routine == 0x5157B0) {
            static constexpr u32 kHandlers[7] = {0x5153E0, 0x515410, 0x515440, 0x5155A0, 0x515660, 0x5156A0, 0x515780};
            if (words[0] > 6) return false;
            words[2] = kHandlers[words[0]];
        } else if (row.routine == 0x5162F0) {
            static constexpr u32 kWriters[7] = {0x515EC0, 0x515EE0, 0x515EF0, 0x515F70, 0x5162B0, 0, 0x5162D0};
            if (words[0] > 6 || kWriters[words[0]] == 0) return false;
            words[1] = kWriters[words[0]];
        }
        return true;
    }

    // The native member its dispatcher calls with the same values.
    static u32 native_register_row(platform::lan::N& n, u32 routine, const std::vector<u32>& w) {
        switch (routine) {
        case 0x5152B0: return n.start_in_5152b0(w[0]);
        case 0x515300: return n.other_in_515300(w[0]);
        case 0x5157B0: n.version_gate_5157b0(w[0], w[1], w[2]); return 0;
        case 0x515B60: return n.welcome_515b60(w[0]);
        case 0x5162F0: n.host_message_5162f0(w[0]); return 0;
        case 0x516460: n.acknowledgement_516460(w[0], w[1]); return 0;
        case 0x516500: n.guest_status_516500(w[0], w[1]); return 0;
        case 0x516B10: return n.where_516b10(w[0], w[1]);
        default: throw std::logic_error("twins: a register row without its member");
        }
    }

    // The chunks that differ from the saved state.
    void dirty(Outcome& o) const {
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& c = chunks_[i];
            if (std::memcmp(c.host, saved_.data() + c.saved, c.length) != 0) o.dirty.push_back(i);
        }
    }
    void keep(Outcome& o) const {
        dirty(o);
        for (const std::size_t i : o.dirty) o.bytes.insert(o.bytes.end(), chunks_[i].host, chunks_[i].host + chunks_[i].length);
    }
    // The heap's block lists as a run left them, read before they are put
    // back: the translation's are compared before its restore.
    void take_books(Outcome& o) {
        o.books = platform::lan::state(*context_).heap->books();
        o.books_changed = !(o.books == books_);
    }
    void restore(Outcome& o) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        if (o.dirty.empty() && o.bytes.empty()) dirty(o);
        for (const std::size_t i : o.dirty) std::memcpy(chunks_[i].host, saved_.data() + chunks_[i].saved, chunks_[i].length);
        take_books(o);
        if (o.books_changed) s.heap->restore_books(books_);
        lan::N::sp = sp_;
        s.memory.truncate(mappings_);
        s.stats.faults = 0;
    }

    std::string byte_differences(const Outcome& a, const Outcome& b) const {
        std::string out;
        int shown = 0;
        std::size_t ia = 0, ib = 0, offset_a = 0;
        // Both lists are in chunk order: walk their union.
        while ((ia < a.dirty.size() || ib < b.dirty.size()) && shown < 8) {
            const std::size_t ca = ia < a.dirty.size() ? a.dirty[ia] : SIZE_MAX;
            const std::size_t cb = ib < b.dirty.size() ? b.dirty[ib] : SIZE_MAX;
            const std::size_t i = std::min(ca, cb);
            const Chunk& c = chunks_[i];
            const std::uint8_t* pa = ca == i ? a.bytes.data() + offset_a : saved_.data() + c.saved;
            const std::uint8_t* pb = cb == i ? c.host : saved_.data() + c.saved;
            for (u32 k = 0; k < c.length && shown < 8; ++k)
                if (pa[k] != pb[k]) {
                    char text[96];
                    std::snprintf(text, sizeof text, "byte %08X: native %02X, translated %02X\n", c.guest + k, pa[k], pb[k]);
                    out += text;
                    ++shown;
                }
            if (ca == i) {
                ++ia;
                offset_a += c.length;
            }
            if (cb == i) ++ib;
        }
        if (a.books_changed != b.books_changed || (a.books_changed && !(a.books == b.books)))
            out += "the heap's blocks differ\n";
        return out;
    }

    static bool on_stack(u32 v) {
        namespace lan = platform::lan;
        return (v >= lan::kScratchBase && v < lan::kScratchTop) ||
               (v >= platform::kGuestStackBase && v < platform::kGuestStackBase + platform::kGuestStackSize);
    }

    // The calls to routines both runs reach, compared in order.
    static std::string call_differences(const Outcome& a, const Outcome& b) {
        auto reaches = [](const Outcome& o, u32 address) {
            for (const Call& k : o.calls)
                if (k.address == address) return true;
            return false;
        };
        std::vector<const Call*> ka, kb;
        for (const Call& k : a.calls)
            if (reaches(b, k.address)) ka.push_back(&k);
        for (const Call& k : b.calls)
            if (reaches(a, k.address)) kb.push_back(&k);
        std::string out;
        for (std::size_t i = 0; i < std::max(ka.size(), kb.size()); ++i) {
            if (i >= ka.size() || i >= kb.size()) {
                out += hex("calls: only one run makes its call %u of the shared routines\n", static_cast<u32>(i));
                break;
            }
            if (ka[i]->address != kb[i]->address) {
                out += hex("calls: native calls %06X", ka[i]->address) + hex(" where the translation calls %06X\n", kb[i]->address);
                break;
            }
            const u32 n = std::min(ka[i]->count, kb[i]->count);
            for (u32 j = 0; j < n; ++j) {
                const u32 x = ka[i]->args[j], y = kb[i]->args[j];
                if (x != y && !(on_stack(x) && on_stack(y))) {
                    out += hex("calls: %06X", ka[i]->address) + hex(" argument %u", j) + hex(": native %08X", x) +
                           hex(", translated %08X\n", y);
                    break;
                }
            }
        }
        return out;
    }

    std::unique_ptr<platform::NativeRuntimeContext> context_;
    u32 base_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<std::uint8_t> saved_;
    platform::GuestHeap::Books books_;
    u32 sp_ = 0;
    std::size_t mappings_ = 0;
};

}  // namespace velora::test_support
