// Runs a LAN screen or widget routine's native row and its network-set
// translation over two copies of one guest state and tells every difference
// a caller could see: the answer under the mask the caller reads, the guest
// bytes written, a refusal against an answer, the calls out that both make
// through the call service (in order, with their arguments), and what each
// hands the frontend to draw (glyphs, list images, window icons) and the
// line table the text widgets share. The state is the started module over
// the default synthetic image with a font pack and a text table, the
// objects a fixture builds on it natively, and a case's bytes placed on
// it, perturbed by the input; each run starts from the same saved bytes,
// heap lists, scratch stack and line table. Used by the screens'
// differential fuzz target.
#pragma once

#include <algorithm>
#include <array>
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
#include "support/lan_screens_twin_rulings.h"
#include "support/network_twin_cases.h"
#include "support/synthetic_image.h"
#include "support/pack_writers_frontend.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_text.h"
#include "tests/frontend/widget_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

class LanScreensTwinRig {
public:
    using u32 = std::uint32_t;

    using Fixture = void (*)(LanScreensTwinRig&);

    explicit LanScreensTwinRig(Fixture fixture)
        : context_(new platform::NativeRuntimeContext()), fonts_(widget_fixture::font_pack()) {
        namespace lan = platform::lan;
        std::string error;
        if (!ensure_default_synthetic_image(&error)) throw std::runtime_error("no synthetic image: " + error);
        lan::State& s = lan::state(*context_);
        if (!platform::native_network_tick_454670(*context_))
            throw std::runtime_error("the network module did not start: " + platform::native_network_stats().last_fault);
        lan::map_state(*context_, s);
        context_->frontend.font_pack = &fonts_;
        std::vector<std::vector<std::uint16_t>> strings(600);
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::string t = "T" + std::to_string(i);
            strings[i].assign(t.begin(), t.end());
        }
        const std::vector<std::uint8_t> file = write_text_table(strings);
        if (!texts_.parse(file.data(), file.size())) throw std::runtime_error("the text table did not parse");
        context_->session.text_table = &texts_;
        // A screen's display selects font 9 before its widgets draw through
        // the text layer, as the translations' draws expect.
        context_->frontend.service.font = 9;
        base_ = s.heap->alloc(kTwinScratchSize);
        if (base_ == 0) throw std::runtime_error("no room for the twin scratch block");
        fixture(*this);
        lan::map_state(*context_, s);
        service_ = context_->frontend.service;
        lines_ = s.widgets.lines;
        lists_ = s.widgets.lists;
        menus_ = s.widgets.menus;
        lines_mapped_ = s.memory.find(kLineTable, kLineBytes * kLines) != nullptr;
        if (lines_mapped_)
            for (u32 i = 0; i < kLines; ++i)
                for (u32 k = 0; k < kLineBytes; ++k)
                    s.memory.put8(kLineTable + kLineBytes * i + k, static_cast<std::uint8_t>(lines_[i][k]));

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
        clear_draws();
        sp_ = lan::N::sp;
        mappings_ = s.memory.count();
    }
    LanScreensTwinRig(const LanScreensTwinRig&) = delete;
    LanScreensTwinRig& operator=(const LanScreensTwinRig&) = delete;

    u32 base() const { return base_; }
    platform::NativeRuntimeContext& context() { return *context_; }

    // For a fixture: a block of the module's heap, a text on it, and a
    // native row run (its refusal is the fixture's fault).
    u32 alloc(u32 size) {
        const u32 at = platform::lan::state(*context_).heap->alloc(size);
        if (at == 0) throw std::runtime_error("no room for a fixture block");
        for (u32 i = 0; i < size; ++i) memory().put8(at + i, 0);
        return at;
    }
    u32 text(const std::string& t) {
        const u32 at = alloc(static_cast<u32>(t.size()) + 1);
        for (std::size_t i = 0; i < t.size(); ++i) memory().put8(at + static_cast<u32>(i), static_cast<std::uint8_t>(t[i]));
        return at;
    }
    u32 native(u32 routine, u32 self, std::vector<u32> args = {}) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        u32 eax = 0;
        ++s.depth;
        const bool ran = lan::network_native_row(*context_, s, routine, self, args.data(), static_cast<u32>(args.size()), eax);
        --s.depth;
        if (!ran) throw std::runtime_error(hex("the fixture's routine %06X has no native row", routine));
        return eax;
    }
    // A routine that draws with the text style its caller selected (the
    // multi-line draws, which a widget's display reaches after selecting
    // the widget's font, scale, mode, colour and flags): before each run
    // the rig selects the object's style as that display does.
    void draws_in_callers_style(u32 routine) { styled_.push_back(routine); }

    // The bytes a fixture left at an address, as a case places them.
    TwinBytes record(u32 at, u32 size) {
        std::vector<std::uint8_t> bytes(size);
        for (u32 i = 0; i < size; ++i) bytes[i] = memory().u8(at + i);
        return TwinBytes::raw(at, std::move(bytes));
    }
    platform::PcRaceMemory& memory() { return platform::lan::state(*context_).memory; }

    // A case's state as an input perturbs it: the bytes placed (each entry
    // resolved against the scratch block), the scratch bytes set besides,
    // the argument words and the object.
    struct Laid {
        std::vector<TwinBytes> placed;
        std::vector<std::pair<u32, std::uint8_t>> scratch;  // scratch offset, byte
        std::vector<u32> args;                               // resolved
        u32 self = 0;                                        // resolved
        std::vector<std::array<std::uint8_t, 3>> lines;      // line, column, byte of the line table
    };

    // The case's state perturbed by `data`: ops of four bytes each
    // (kind, a, b, v), at most 64; a kind past 3 sets a byte of the
    // widgets' line table.
    Laid lay(const TwinCase& c, const std::uint8_t* data, std::size_t size) const {
        Laid l;
        l.placed = c.placed;
        for (const u32 a : c.args) l.args.push_back(twin_resolve(a, base_));
        l.self = twin_resolve(c.self, base_);
        for (std::size_t i = 0; i + 4 <= size && i < 256; i += 4) {
            const std::uint8_t kind = data[i] % 5, a = data[i + 1], b = data[i + 2], v = data[i + 3];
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
            case 1: {  // a byte of an argument word, or of the object (index = count)
                const std::size_t n = l.args.size() + 1;
                u32& w = (a % n) == l.args.size() ? l.self : l.args[a % n];
                const u32 shift = 8 * (b % 4);
                w = (w & ~(0xFFu << shift)) | (u32{v} << shift);
                break;
            }
            case 2:  // a byte of the scratch block besides the case's
                l.scratch.push_back({(u32{a} | (u32{b} << 8)) % kTwinScratchSize, v});
                break;
            default:  // a byte of the line table, on both of its homes
                l.lines.push_back({static_cast<std::uint8_t>(a % kLines), static_cast<std::uint8_t>(b % kLineBytes), v});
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
        take_draws(native, false);
        if (!native.answered) {
            restore(native);
            return {};
        }
        keep(native);
        restore(native);
        run(c.routine, l, true, translated);
        take_draws(translated, true);
        dirty(translated);
        translated.books = platform::lan::state(*context_).heap->books();
        translated.books_changed = !(translated.books == books_);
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
            if ((ruled & kScreensRuledRefusal) == 0)
                out += std::string("refusal: the native row ") + (native.refused ? "refused (" + native.why + ")" : "answered") +
                       ", the translation " + (translated.refused ? "refused (" + translated.why + ")" : "answered") + "\n";
        } else if (!native.refused) {
            const u32 mask = twin_mask(c);
            if ((ruled & kScreensRuledAnswer) == 0 && (native.eax & mask) != (translated.eax & mask))
                out += hex("answer: native %08X", native.eax & mask) + hex(", translated %08X\n", translated.eax & mask);
            if ((ruled & kScreensRuledBytes) == 0) out += byte_differences(native, translated);
            if ((ruled & kScreensRuledCalls) == 0) out += call_differences(native, translated);
            if ((ruled & kScreensRuledClippedGlyphs) != 0) clip_glyphs(native.glyphs);
            if ((ruled & kScreensRuledDraws) == 0) out += draw_differences(native, translated);
        }
        restore(translated);
        return out;
    }

    // The mask a case's caller reads: the case's own, else the whole word
    // (a case that leaves its answer unread reads nothing).
    static u32 twin_mask(const TwinCase& c) { return c.mask; }

private:
    static constexpr u32 kChunk = 4096;
    // The widgets' shared line table: a host table for the native rows, the
    // game's guest table for the translations; laid alike, compared alike.
    static constexpr u32 kLineTable = 0x8303E8, kLineBytes = 128, kLines = 16;
    using Lines = std::array<std::array<char, 128>, 16>;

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
        // What the run handed the frontend to draw, and the line table after it.
        std::vector<platform::FrontendGlyph> glyphs;
        std::vector<platform::FrontendListImage> images;
        std::vector<platform::FrontendWindowIcon> icons;
        Lines lines{};
    };

    void clear_draws() {
        platform::NativeFrontendLists& f = platform::native_frontend_lists(*context_);
        f.glyphs.clear();
        f.images.clear();
        f.icons.clear();
    }
    void take_draws(Outcome& o, bool translated) {
        platform::NativeFrontendLists& f = platform::native_frontend_lists(*context_);
        o.glyphs.swap(f.glyphs);
        o.images.swap(f.images);
        o.icons.swap(f.icons);
        clear_draws();
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        if (!translated || !lines_mapped_) {
            o.lines = s.widgets.lines;
        } else {
            for (u32 i = 0; i < kLines; ++i)
                for (u32 k = 0; k < kLineBytes; ++k)
                    o.lines[i][k] = static_cast<char>(s.memory.u8(kLineTable + kLineBytes * i + k));
        }
    }
    // The glyphs as the text layer's clip span shows them.
    void clip_glyphs(std::vector<platform::FrontendGlyph>& glyphs) const {
        const platform::NativeFrontendServiceWords& w = service_;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            platform::FrontendGlyph g = glyphs[i];
            if (platform::frontend_glyph_clip(g, g.scale_x, w.clip_start, w.clip_end)) glyphs[kept++] = g;
        }
        glyphs.resize(kept);
    }
    template <class T>
    static bool same(const std::vector<T>& a, const std::vector<T>& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
    }
    // The first entry of two draw lists that differs, word by word.
    template <class T>
    static std::string first_difference(const std::vector<T>& a, const std::vector<T>& b) {
        static_assert(sizeof(T) % 4 == 0);
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            if (std::memcmp(&a[i], &b[i], sizeof(T)) == 0) continue;
            std::string out = hex("  entry %u:", static_cast<u32>(i));
            for (std::size_t w = 0; w < sizeof(T) / 4; ++w) {
                u32 x = 0, y = 0;
                std::memcpy(&x, reinterpret_cast<const std::uint8_t*>(&a[i]) + 4 * w, 4);
                std::memcpy(&y, reinterpret_cast<const std::uint8_t*>(&b[i]) + 4 * w, 4);
                if (x != y) out += hex(" word %u", static_cast<u32>(w)) + hex(" native %08X", x) + hex(" translated %08X", y);
            }
            return out + "\n";
        }
        return {};
    }
    static std::string draw_differences(const Outcome& a, const Outcome& b) {
        std::string out;
        if (!same(a.glyphs, b.glyphs))
            out += hex("draws: the glyphs differ (native %u", static_cast<u32>(a.glyphs.size())) +
                   hex(", translated %u)\n", static_cast<u32>(b.glyphs.size())) + first_difference(a.glyphs, b.glyphs);
        if (!same(a.images, b.images))
            out += hex("draws: the list images differ (native %u", static_cast<u32>(a.images.size())) +
                   hex(", translated %u)\n", static_cast<u32>(b.images.size())) + first_difference(a.images, b.images);
        if (!same(a.icons, b.icons))
            out += hex("draws: the window icons differ (native %u", static_cast<u32>(a.icons.size())) +
                   hex(", translated %u)\n", static_cast<u32>(b.icons.size()));
        for (u32 i = 0; i < kLines; ++i)
            if (a.lines[i] != b.lines[i]) {
                out += hex("the line table's line %u differs\n", i);
                break;
            }
        return out;
    }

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

    bool select_style(u32 widget) {
        namespace tw = platform::text_widget;
        platform::PcRaceMemory& m = memory();
        if (m.find(widget, tw::kSize) == nullptr) return false;
        const u32 font = m.u32(widget + tw::kFont);
        if (font > 9 || fonts_.fonts[font].index != font) return false;
        auto call = [&](u32 routine, std::initializer_list<u32> words) {
            const std::vector<u32> w(words);
            (void)platform::native_frontend_owner_call(*context_, routine, 0, w.data(), static_cast<unsigned long>(w.size()),
                                                       scratch_answer_);
        };
        call(0x42CA60, {m.u32(widget + tw::kFont)});
        call(0x42CC60, {m.u32(widget + tw::kScaleX), m.u32(widget + tw::kScaleY)});
        call(0x42CCB0, {m.u32(widget + tw::kMode)});
        call(0x42CCA0, {m.u32(widget + tw::kColour)});
        call(0x42C360, {m.u32(widget + tw::kFlags)});
        return true;
    }

    void place(const Laid& l) {
        platform::PcRaceMemory& m = memory();
        for (const TwinBytes& b : l.placed) {
            const std::vector<std::uint8_t> bytes = b.in(base_);
            const u32 at = twin_resolve(b.at, base_);
            for (std::size_t i = 0; i < bytes.size(); ++i) m.put8(at + static_cast<u32>(i), bytes[i]);
        }
        for (const auto& [offset, byte] : l.scratch) m.put8(base_ + offset, byte);
        Lines& host = platform::lan::state(*context_).widgets.lines;
        for (const auto& [line, column, byte] : l.lines) {
            host[line][column] = static_cast<char>(byte);
            if (lines_mapped_) m.put8(kLineTable + kLineBytes * line + column, byte);
        }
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
        if (std::find(styled_.begin(), styled_.end(), routine) != styled_.end() && !select_style(l.self)) {
            // No display reaches the draw of a widget whose font is not
            // loaded: no caller lays this state.
            o.answered = false;
            return;
        }
        o.ruled = lan_screens_twin_ruled({routine, l.self, l.args.data(), static_cast<u32>(l.args.size()), &s.memory});
        lan::CallWatch watch;
        watch.seen = &LanScreensTwinRig::seen;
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
        try {
            if (!translated) {
                o.answered = lan::network_native_row(context, s, routine, l.self, l.args.data(),
                                                     static_cast<u32>(l.args.size()), o.eax);
            } else {
                const platform::TranslatedModule module = lan::network_module(context, s);
                const platform::PcCallService service = [&context, &s](const platform::PcRaceCall& call) {
                    return lan::network_external(context, s, call);
                };
                platform::TranslatedRegisters registers;
                registers.ecx = l.self;
                o.eax = platform::translated_call_list(s.memory, service, module, routine, registers,
                                                       std::span<const u32>(l.args.data(), l.args.size()));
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
    void restore(Outcome& o) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        if (o.dirty.empty() && o.bytes.empty()) dirty(o);
        for (const std::size_t i : o.dirty) std::memcpy(chunks_[i].host, saved_.data() + chunks_[i].saved, chunks_[i].length);
        o.books = s.heap->books();
        o.books_changed = !(o.books == books_);
        if (o.books_changed) s.heap->restore_books(books_);
        lan::N::sp = sp_;
        context_->frontend.service = service_;
        s.widgets.lines = lines_;
        s.widgets.lists = lists_;
        s.widgets.menus = menus_;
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
            out += hex("the heap's blocks differ: native %u blocks held", static_cast<u32>(a.books.allocated.size())) +
                   hex(" and %u free", static_cast<u32>(a.books.free_blocks.size())) +
                   hex(", translated %u held", static_cast<u32>(b.books.allocated.size())) +
                   hex(" and %u free\n", static_cast<u32>(b.books.free_blocks.size()));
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
    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
    Lines lines_{};
    platform::NativeFrontendServiceWords service_;
    bool lines_mapped_ = false;
    std::vector<u32> styled_;
    u32 scratch_answer_ = 0;
    decltype(platform::NetworkWidgets::lists) lists_;
    decltype(platform::NetworkWidgets::menus) menus_;
};

}  // namespace velora::test_support
