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
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/diff_harness.h"
#include "bridge/fresh_blocks.h"
#include "bridge/guest_string.h"
#include "bridge/translated_bridge.h"
#include "lan/lan_state.h"
#include "network/pc_network.h"
#include "network/pc_network_services.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_screens_twin_rulings.h"
#include "support/network_twin_cases.h"
#include "support/twin_module_rig.h"
#include "support/twin_word_op.h"
#include "support/synthetic_image.h"
#include "support/pack_writers_frontend.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_text.h"
#include "tests/frontend/widget_fixture.h"
#include "translated/network/network_set.h"

namespace velora::test_support {

class LanScreensTwinRig : public TwinModuleRig {
public:
    using Fixture = void (*)(LanScreensTwinRig&);

    explicit LanScreensTwinRig(Fixture fixture) : fonts_(widget_fixture::font_pack()) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        context_->frontend.font_pack = &fonts_;
        // The menu's sound effects play, as the program's mixer plays them: a
        // screen's confirms and moves make one before they act.
        context_->session.effect.play = [](void*, std::uint32_t) { return true; };
        // Each text names its id ("T<id>"), but the last, which is a format
        // as the game's error texts are.
        std::vector<std::vector<std::uint16_t>> strings(lan_screens_twin_rulings_detail::kScreensTwinTexts);
        for (std::size_t i = 0; i < strings.size(); ++i) {
            const std::string t = i + 1 == strings.size() ? std::string("Error %d of %u%%") : "T" + std::to_string(i);
            strings[i].assign(t.begin(), t.end());
        }
        const std::vector<std::uint8_t> file = write_text_table(strings);
        if (!texts_.parse(file.data(), file.size())) throw std::runtime_error("the text table did not parse");
        context_->session.text_table = &texts_;
        // A screen's display selects font 9 before its widgets draw through
        // the text layer, as the translations' draws expect.
        context_->frontend.service.font = 9;
        const std::vector<Window> started = windows();
        fixture(*this);
        lan::map_state(*context_, s);
        service_ = context_->frontend.service;
        lines_ = s.widgets.lines;
        // The lists made anew for each run leave the saved maps: their
        // objects are parked, never dropped (dropping one releases its rows).
        for (const u32 at : anew_) {
            if (auto found = s.widgets.lists.find(at); found != s.widgets.lists.end()) {
                parked_lists_.push_back(found->second);
                s.widgets.lists.erase(found);
            }
            if (auto found = s.widgets.menus.find(at); found != s.widgets.menus.end()) {
                parked_menus_.push_back(found->second);
                s.widgets.menus.erase(found);
            }
        }
        lists_ = s.widgets.lists;
        menus_ = s.widgets.menus;
        // The table each kept list object copied at its set-up: the one its
        // record named then, and its entries as the object holds them (the
        // fixture may have changed the table's bytes since: an entry past a
        // short table lies over the list's own record, which its rows
        // change).
        for (const auto& [at, list] : lists_)
            if (s.memory.find(at, platform::choice_list::kSize) != nullptr) {
                copied_[at] = s.memory.u32(at + platform::choice_list::kTable);
                std::vector<u32>& words = copied_words_[at];
                for (const platform::FrontendSpriteEntry& e : list->sprites())
                    words.insert(words.end(), {e.scene, e.first, e.last});
            }
        text_used_ = s.text_used;
        input_word_ = context_->frontend.screens.input_word;
        lines_mapped_ = s.memory.find(kLineTable, kLineBytes * kLines) != nullptr;
        if (lines_mapped_)
            for (u32 i = 0; i < kLines; ++i)
                for (u32 k = 0; k < kLineBytes; ++k)
                    s.memory.put8(kLineTable + kLineBytes * i + k, static_cast<std::uint8_t>(lines_[i][k]));

        unlaid_fixture(started);
        snapshot();
        clear_draws();
    }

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
        // Down again when the row refuses as well: a depth left raised keeps
        // every later run from mapping the module's per-call windows anew.
        struct Depth {
            lan::State& s;
            ~Depth() { --s.depth; }
        } depth{s};
        ++s.depth;
        const bool ran = lan::network_native_row(*context_, s, routine, self, args.data(), static_cast<u32>(args.size()), eax);
        if (!ran) throw std::runtime_error(hex("the fixture's routine %06X has no native row", routine));
        return eax;
    }
    // A routine that draws with the text style its caller selected (the
    // multi-line draws, which a widget's display reaches after selecting
    // the widget's font, scale, mode, colour and flags): before each run
    // the rig selects the object's style as that display does.
    void draws_in_callers_style(u32 routine) { styled_.push_back(routine); }
    // A choice list or menu record whose host object each run makes anew
    // over the laid record, as the native rows make one for a record they
    // have not met. The object the fixture built holds nothing the record
    // does not (its row store takes the module's heap, its rows are walked
    // from the record) but its copy of the sprite table: a list set up
    // without a table copies none, so the object made anew is the list
    // itself. One object shared by every run would carry a run's work (a
    // release, a destruction) into the next.
    void made_anew_each_run(u32 list) { anew_.push_back(list); }
    // A table of the installed image that the module maps read-only and
    // the default image leaves zero (the course kinds, the unlock table),
    // mapped instead as a writable copy of what it held, so that a fixture
    // can fill it and a case can place its bytes. It goes among the
    // module's own windows, which every call maps again after them.
    void lays_its_own(u32 at, u32 size) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        std::vector<std::uint8_t>& copy = copies_.emplace_back(size, 0);
        for (u32 i = 0; i < size; ++i)
            if (s.memory.find(at + i, 1) != nullptr) copy[i] = s.memory.u8(at + i);
        own_started_.push_back({at, copy});
        s.memory.truncate(static_cast<std::size_t>(s.base_mappings));
        s.memory.map(at, copy.data(), copy.size());
        s.base_mappings = s.memory.count();
        lan::map_state(*context_, s);
    }
    // An object the input never moves: a screen as its factory made it,
    // whose slots the frontend calls through the screen's own class table
    // on the screen itself (its bytes are still perturbed, but for that
    // class word).
    void keeps_its_object(u32 object) { kept_.push_back(object); }
    // A screen for the frontend owner's stack: the owner's queries take a
    // screen's class from the storage its handle names, here a block of
    // the module's heap, so that the class word (+8) is a guest word a
    // case places on both sides and the input moves. The handle is the
    // block's address.
    u32 owner_screen() {
        platform::NativeFrontendScreens& screens = context_->frontend.screens;
        if (screens.handle_count >= platform::NativeFrontendScreens::kHandles)
            throw std::runtime_error("no handle left for an owner's screen");
        const u32 at = alloc(kOwnerScreenBytes);
        const auto* region = memory().find(at, kOwnerScreenBytes);
        if (region == nullptr) throw std::runtime_error("an owner's screen outside the heap");
        screens.handles[screens.handle_count++] = {at, region->host + (at - region->base), kOwnerScreenBytes};
        return at;
    }

    // The module's depth of calls between runs: 0, so that each run maps
    // the module's per-call windows again.
    u32 depth() const { return platform::lan::state(*context_).depth; }

    // The bytes a fixture left at an address, as a case places them.
    TwinBytes record(u32 at, u32 size) {
        std::vector<std::uint8_t> bytes(size);
        for (u32 i = 0; i < size; ++i) bytes[i] = memory().u8(at + i);
        return TwinBytes::raw(at, std::move(bytes));
    }
    // A case's state as an input perturbs it: the bytes placed (each entry
    // resolved against the scratch block), the scratch bytes set besides,
    // the argument words and the object.
    struct Laid {
        std::vector<TwinBytes> placed;
        std::vector<std::pair<u32, std::uint8_t>> scratch;  // scratch offset, byte
        std::vector<u32> args;                               // resolved
        u32 self = 0;                                        // resolved
        std::vector<std::array<std::uint8_t, 3>> lines;      // line, column, byte of the line table
        platform::FrontendInputSnapshot pad{};               // this frame's pad
        // The object's class word as the case lays it, put back over
        // whatever the input placed there (keeps_class): the frontend calls
        // the object's slots through it.
        bool keeps_class = false;
        u32 class_word = 0;
    };

    // The case's state perturbed by `data`: ops of four bytes each
    // (kind, a, b, v), at most 64, as the shared differential rig reads
    // them (a kind byte below 5 means what it means there); a kind past 3
    // sets a byte of the widgets' line table, or on an odd page a byte of
    // this frame's pad (its axes and button words). A call `recorded` from
    // a flow on an object whose class table names the routine was made
    // through that table: the object is kept, as a fixture's screen is.
    Laid lay(const TwinCase& c, const std::uint8_t* data, std::size_t size, bool recorded = false) const {
        Laid l;
        l.placed = c.placed;
        for (const u32 a : c.args) l.args.push_back(twin_resolve(a, base_));
        l.self = twin_resolve(c.self, base_);
        l.pad.buttons = c.buttons;
        const bool kept = std::find(kept_.begin(), kept_.end(), l.self) != kept_.end();
        if (kept || recorded) {
            l.class_word = laid_word(c, l.self);
            l.keeps_class = kept || names_in_its_slots(c, l.class_word, c.routine);
        }
        for (std::size_t i = 0; i + 4 <= size && i < 256; i += 4) {
            const std::uint8_t kind = data[i] % 5, a = data[i + 1], b = data[i + 2], v = data[i + 3];
            // The kind byte's quotient picks a page of 256 bytes (or words)
            // of a placed entry: a screen's fields lie up to 13 KB in.
            const std::size_t page = data[i] / 5;
            switch (kind) {
            case 0:  // a byte of a placed entry
            case 3:  // a whole word of a placed entry (twin_word)
                if (l.placed.empty()) break;
                {
                    TwinBytes& t = l.placed[a % l.placed.size()];
                    if (t.bytes.empty()) break;
                    if (kind == 0) {
                        t.bytes[(256 * page + b) % t.bytes.size()] = v;
                    } else if (page == 0) {
                        twin_set_placed_word(t, b, v);
                    } else if (t.bytes.size() >= 4) {
                        const std::size_t at = 4 * ((256 * page + b) % (t.bytes.size() / 4));
                        const u32 w = twin_word(v);
                        for (std::size_t k = 0; k < 4; ++k) t.bytes[at + k] = static_cast<std::uint8_t>(w >> (8 * k));
                        t.resolved = true;
                    }
                }
                break;
            case 1: {  // an argument word, or the object (index = count)
                const std::size_t n = l.args.size() + 1;
                const bool object = (a % n) == l.args.size();
                if (object && l.keeps_class) break;
                u32& w = object ? l.self : l.args[a % n];
                if ((b & 4) != 0) {
                    // Whole: a count, a small negative word, or a pointer.
                    w = twin_word_at(v, base_);
                } else {
                    // One of its bytes: a setting's high byte, a pointer
                    // moved a little.
                    const u32 shift = 8 * (b % 4);
                    w = (w & ~(0xFFu << shift)) | (u32{v} << shift);
                }
                break;
            }
            case 2:  // a byte of the scratch block besides the case's
                l.scratch.push_back({(u32{a} | (u32{b} << 8)) % kTwinScratchSize, v});
                break;
            default:  // a byte of the line table, on both of its homes, or of the pad
                if (page % 2 == 1) {
                    auto* pad = reinterpret_cast<std::uint8_t*>(&l.pad);
                    pad[a % sizeof(l.pad)] = v;
                    break;
                }
                l.lines.push_back({static_cast<std::uint8_t>(a % kLines), static_cast<std::uint8_t>(b % kLineBytes), v});
                break;
            }
        }
        // A kept object's class word is its constructor's: the frontend
        // calls the screen's slots through it.
        for (std::size_t i = 0; i < l.placed.size(); ++i)
            if (std::find(kept_.begin(), kept_.end(), twin_resolve(c.placed[i].at, base_)) != kept_.end() &&
                l.placed[i].bytes.size() >= 4 && !c.placed[i].resolved)
                std::copy_n(c.placed[i].bytes.begin(), 4, l.placed[i].bytes.begin());
        return l;
    }

    // The word a case lays at `at`: its last placed entry that covers all
    // four bytes, else the module's as it stands between runs.
    u32 laid_word(const TwinCase& c, u32 at) const {
        for (auto b = c.placed.rbegin(); b != c.placed.rend(); ++b) {
            const u32 from = twin_resolve(b->at, base_);
            if (at < from || std::uint64_t{at} + 4 > std::uint64_t{from} + b->bytes.size()) continue;
            const std::vector<std::uint8_t> bytes = b->resolved ? b->in(base_) : b->bytes;
            u32 w = 0;
            for (u32 k = 0; k < 4; ++k) w |= u32{bytes[at - from + k]} << (8 * k);
            return w;
        }
        const platform::PcRaceMemory& m = platform::lan::state(*context_).memory;
        return m.find(at, 4) != nullptr ? m.u32(at) : 0;
    }
    // Whether the class table at `table` names `routine` in one of its
    // slots (the screens' tables hold eleven; the widgets' fewer), as the
    // case lays the table: a flow's object may hold a table the flow built
    // in the module's heap, which only the case's bytes put back.
    bool names_in_its_slots(const TwinCase& c, u32 table, u32 routine) const {
        static constexpr u32 kSlots = 16;
        const platform::PcRaceMemory& m = platform::lan::state(*context_).memory;
        const auto laid_here = [&](u32 at) {
            for (const TwinBytes& b : c.placed) {
                const u32 from = twin_resolve(b.at, base_);
                if (at >= from && std::uint64_t{at} + 4 <= std::uint64_t{from} + b.bytes.size()) return true;
            }
            return false;
        };
        for (u32 k = 0; k < kSlots; ++k) {
            const u32 at = table + 4 * k;
            if (at < table || (!laid_here(at) && m.find(at, 4) == nullptr)) return false;
            if (laid_word(c, at) == routine) return true;
        }
        return false;
    }

    // The module's writable bytes that the fixture changed, as they stood
    // before it: a case recorded from a flow is laid over the started
    // module as the flow found it, so these go first among its runs.
    const std::vector<TwinBytes>& before_fixture() const { return before_fixture_; }

    // The rulings of the case's routine whose predicate holds on the state
    // as laid, as the flows' case is run (`recorded`).
    std::vector<const ScreensTwinRuling*> rulings_held(const TwinCase& c, const Laid& l, bool recorded) {
        namespace lan = platform::lan;
        recorded_ = recorded;
        std::vector<const ScreensTwinRuling*> held;
        lan::State& s = lan::state(*context_);
        lan::map_state(*context_, s);
        if (recorded_) discover(c, l);
        bool placed = true;
        try {
            lay_objects();
            place(l);
            set_up_met();
        } catch (const std::exception&) {
            placed = false;
        }
        if (placed) {
            const ScreensRulingInput in = ruling_input(c.routine, l);
            for (const ScreensTwinRuling& r : kScreensTwinRulings)
                if (r.routine == c.routine && r.applies(in)) held.push_back(&r);
        }
        Outcome spent;
        restore(spent);
        recorded_ = false;
        return held;
    }

    // Runs both bodies of `c.routine` over the laid state; the differences
    // found, empty when the two agree (or the native side has no row for
    // this state: then the runner runs the translation either way) or a
    // ruling names the difference. A case `recorded` from a flow meets no
    // host object of the fixture's: each list and menu record its run
    // meets has its object set up again over the laid record, with its
    // copy of the sprite table its record names (as the flow's object took
    // it at the list's set-up), and the widgets' lines are the guest
    // table's as the flow left it.
    std::string compare(const TwinCase& c, const Laid& l, bool recorded = false) {
        recorded_ = recorded;
        struct Plain {
            bool& recorded;
            ~Plain() { recorded = false; }
        } plain{recorded_};
        if (recorded_) discover(c, l);
        // The screen base's draw calls its preview picture's tick, ready
        // test, reset, set-up and commit through the service, as its
        // translation does: a picture one body draws and the other not is a
        // difference. (The lists' and the host list's native rows work
        // their pictures out themselves.)
        static constexpr u32 kPreviewCalls[] = {0x4659F0, 0x4652E0, 0x465250, 0x465860, 0x465970};
        compare_calls_whenever(c.routine == 0x4EE090 ? std::span<const u32>(kPreviewCalls) : std::span<const u32>());
        Outcome native, translated;
        run(c, l, false, native);
        take_draws(native, false);
        if (!native.answered) {
            restore(native);
            return {};
        }
        // The bytes a ruling lets differ: the native run's left in the
        // translated run's place, so that only the others are compared.
        RuledBytes kept;
        keep_ruled(kept);
        keep(native);
        restore(native);
        run(c, l, true, translated);
        take_draws(translated, true);
        lay_ruled(kept);
        dirty(translated);
        take_books(translated);
        if (ruled_heap_ && native.answered) {
            translated.books = native.books;
            translated.books_changed = native.books_changed;
        }
        const unsigned ruled = (native.ruled & ~kScreensRuledBytes) |
                               (native.refused ? native.ruled_if_refused : 0u) |
                               (translated.refused ? native.ruled_if_translation_refused : 0u);
        std::string out = differences(native, translated, twin_mask(c), ruled);
        if (both_answered(native, translated)) {
            // Both lists: the translation's own text draws come cut
            // already (cutting them again keeps them), but the draws it
            // hands to the module's rows (a box's answer menu) come as the
            // native side's do.
            if ((ruled & kScreensRuledClippedGlyphs) != 0) {
                clip_glyphs(native.glyphs);
                clip_glyphs(translated.glyphs);
            }
            if ((ruled & kScreensRuledImages) != 0) translated.images = native.images;
            if ((ruled & kScreensRuledDraws) == 0) {
                // An object whose record reaches the game's line table
                // (no screen lies in the module's globals) writes there on
                // the translation's side alone: the native rows' table is
                // the host's. Its lines are not compared.
                if (record_over_the_line_table(l.self)) translated.lines = native.lines;
                out += draw_differences(native, translated);
            }
        }
        restore(translated);
        return out;
    }

private:
    // A writable window of the module as it stood (the stacks left out:
    // they are each body's own).
    struct Window {
        u32 base = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Window> windows() {
        namespace lan = platform::lan;
        std::vector<Window> out;
        for (const platform::PcRaceMemory::Region& r : memory().regions()) {
            const std::uint64_t end = std::uint64_t{r.base} + r.length;
            if (!r.writable || r.length == 0 || r.host == nullptr) continue;
            if (r.base >= lan::kScratchBase && end <= lan::kScratchTop) continue;
            if (r.base >= platform::kGuestStackBase &&
                end <= std::uint64_t{platform::kGuestStackBase} + platform::kGuestStackSize)
                continue;
            out.push_back({r.base, std::vector<std::uint8_t>(r.host, r.host + r.length)});
        }
        return out;
    }
    // The runs of `started` that the fixture changed, as they were.
    void unlaid_fixture(std::vector<Window> started) {
        started.insert(started.end(), own_started_.begin(), own_started_.end());
        for (const Window& w : started) {
            const platform::PcRaceMemory::Region* r = memory().find(w.base, w.bytes.size());
            if (r == nullptr || !r->writable || r->base != w.base) continue;
            const std::uint8_t* now = r->host;
            std::size_t i = 0;
            const std::size_t n = w.bytes.size();
            while (i < n) {
                if (now[i] == w.bytes[i]) {
                    ++i;
                    continue;
                }
                std::size_t end = i + 1;
                for (std::size_t k = end; k < n && k < end + 8; ++k)
                    if (now[k] != w.bytes[k]) end = k + 1;
                before_fixture_.push_back(TwinBytes::raw(
                    w.base + static_cast<u32>(i),
                    std::vector<std::uint8_t>(w.bytes.begin() + static_cast<std::ptrdiff_t>(i),
                                              w.bytes.begin() + static_cast<std::ptrdiff_t>(end))));
                i = end;
            }
        }
    }
    // A recorded case's host objects: none of the fixture's lists or menus.
    void lay_objects() {
        if (!recorded_) return;
        platform::lan::State& s = platform::lan::state(*context_);
        s.widgets.lists.clear();
        s.widgets.menus.clear();
    }
    // The list and menu records a recorded case's native run meets, found
    // by running it until a run meets no record it had not set up (a run
    // that refused at a list with no copy of its table may meet more once
    // it has one); at most a few runs.
    void discover(const TwinCase& c, const Laid& l) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        met_lists_.clear();
        met_menus_.clear();
        for (int round = 0; round < 4; ++round) {
            Outcome first;
            run(c, l, false, first);
            take_draws(first, false);
            bool more = false;
            for (const auto& [at, list] : s.widgets.lists)
                if (std::find(met_lists_.begin(), met_lists_.end(), at) == met_lists_.end()) {
                    met_lists_.push_back(at);
                    more = true;
                }
            for (const auto& [at, menu] : s.widgets.menus)
                if (std::find(met_menus_.begin(), met_menus_.end(), at) == met_menus_.end()) {
                    met_menus_.push_back(at);
                    more = true;
                }
            restore(first);
            if (!more) break;
        }
    }
    // Each record met set up again through its set-up row, over the table
    // its record names, its bytes then put back as laid: the host object
    // holds its copy of that table and the record is the flow's.
    void set_up_met() {
        if (!recorded_) return;
        platform::PcRaceMemory& m = memory();
        auto again = [&](u32 at, u32 size, u32 routine, std::vector<u32> args, bool chain_cleared) {
            if (m.find(at, size) == nullptr) return;
            const TwinBytes kept = record(at, size);
            try {
                if (chain_cleared) m.put32(at + platform::choice_list::kFirst, 0);
                native(routine, at, std::move(args));
            } catch (const std::exception&) {
                // A record its set-up refuses keeps the object made anew.
            }
            std::memcpy(m.at(at, size, true), kept.bytes.data(), size);
        };
        for (const u32 at : met_lists_)
            if (m.find(at, platform::choice_list::kSize) != nullptr)
                again(at, platform::choice_list::kSize, 0x48D970,
                      {m.u32(at + platform::choice_list::kTable), 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0, 0}, true);
        for (const u32 at : met_menus_)
            if (m.find(at, platform::frontend_list::kSize) != nullptr)
                again(at, platform::frontend_list::kSize, 0x4ECFB0,
                      {m.u32(at + platform::frontend_list::kTable), 0, 0, 0, 0}, false);
    }
    ScreensRulingInput ruling_input(u32 routine, const Laid& l) {
        platform::lan::State& s = platform::lan::state(*context_);
        ScreensRulingInput in{routine, l.self, l.args.data(), static_cast<u32>(l.args.size()), &s.memory};
        in.heap = s.heap.get();
        if (recorded_ && std::find(met_lists_.begin(), met_lists_.end(), l.self) != met_lists_.end() &&
            s.memory.find(l.self, platform::choice_list::kSize) != nullptr) {
            // The copy a recorded list holds: the table its record names now.
            const u32 table = s.memory.u32(l.self + platform::choice_list::kTable);
            met_words_.clear();
            for (u32 i = 0; table != 0 && i < 64 && s.memory.find(table + 12 * i, 12) != nullptr; ++i)
                for (u32 k = 0; k < 3; ++k) met_words_.push_back(s.memory.u32(table + 12 * i + 4 * k));
            in.copied_table = table;
            in.copied_words = met_words_.data();
            in.copied_count = static_cast<u32>(met_words_.size());
        } else if (const auto found = copied_.find(l.self); found != copied_.end() && s.widgets.lists.count(l.self) != 0) {
            in.copied_table = found->second;
            const std::vector<u32>& words = copied_words_[l.self];
            in.copied_words = words.data();
            in.copied_count = static_cast<u32>(words.size());
        }
        return in;
    }

    // The widgets' shared line table: a host table for the native rows, the
    // game's guest table for the translations; laid alike, compared alike.
    static constexpr u32 kLineTable = 0x8303E8, kLineBytes = 128, kLines = 16;
    static constexpr u32 kOwnerScreenBytes = 16;
    using Lines = std::array<std::array<char, 128>, 16>;

    // The screens' rulings name the shared rig's kinds by the same bits.
    static_assert(kScreensRuledAnswer == kTwinRuledAnswer && kScreensRuledBytes == kTwinRuledBytes &&
                  kScreensRuledCalls == kTwinRuledCalls && kScreensRuledRefusal == kTwinRuledRefusal);

    struct Outcome : TwinModuleRig::Outcome {
        // What the run handed the frontend to draw, and the line table after it.
        std::vector<platform::FrontendGlyph> glyphs;
        std::vector<platform::FrontendListImage> images;
        std::vector<platform::FrontendWindowIcon> icons;
        Lines lines{};
        unsigned ruled_if_refused = 0;  // ruled only where the native row refused
        unsigned ruled_if_translation_refused = 0;  // and where the translation refused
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
        } else if (s.memory.find(kLineTable, kLineBytes * kLines) != nullptr) {
            // One view of the table where one mapping serves it.
            const std::uint8_t* table = s.memory.at(kLineTable, kLineBytes * kLines, false);
            for (u32 i = 0; i < kLines; ++i) std::memcpy(o.lines[i].data(), table + kLineBytes * i, kLineBytes);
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
    // The largest screen record (the host room's) from `self` on reaches
    // into the guest line table.
    static bool record_over_the_line_table(u32 self) {
        constexpr u32 kLargestScreen = 12744;
        return self < kLineTable + kLineBytes * kLines && std::uint64_t{self} + kLargestScreen > kLineTable;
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

    // Both bodies' locals start from the same bytes: a frame's word a body
    // leaves unset (a text format's tail, copied whole into a list) reads
    // the same in either, whatever an earlier run left on its stack: zero,
    // or the frame pattern a target sets (bridge/fresh_blocks.h), which the
    // native rows' frames and the bridge's fresh frames start from as well.
    // The native rows' scratch block is filled so; the translations run on
    // a guest stack of the rig's, filled and mapped for the run (the
    // bridge's own stack of the thread keeps what the last call left).
    // Neither is compared.
    void clear_stacks() {
        platform::PcRaceMemory& m = memory();
        const std::uint8_t fill = platform::fresh_frame_fill();
        if (const auto* region = m.find(platform::lan::kScratchBase, platform::lan::kScratchSize);
            region != nullptr && region->writable)
            std::memset(region->host + (platform::lan::kScratchBase - region->base), fill, platform::lan::kScratchSize);
        std::fill(stack_.begin(), stack_.end(), fill);
        if (m.find(platform::kGuestStackBase, 4) == nullptr) m.map(platform::kGuestStackBase, stack_.data(), stack_.size());
    }

    void place(const Laid& l) {
        platform::PcRaceMemory& m = memory();
        clear_stacks();
        place_bytes(l.placed, l.scratch);
        // Last: an op of the scratch block or of another entry may lie over
        // the object (a flow's heap object can lie where the scratch block
        // does).
        if (l.keeps_class) {
            if (const auto* r = m.find(l.self, 4); r != nullptr && r->writable) m.put32(l.self, l.class_word);
        }
        Lines& host = platform::lan::state(*context_).widgets.lines;
        if (recorded_ && lines_mapped_)
            for (u32 i = 0; i < kLines; ++i)
                for (u32 k = 0; k < kLineBytes; ++k) host[i][k] = static_cast<char>(m.u8(kLineTable + kLineBytes * i + k));
        for (const auto& [line, column, byte] : l.lines) {
            host[line][column] = static_cast<char>(byte);
            if (lines_mapped_) m.put8(kLineTable + kLineBytes * line + column, byte);
        }
    }

    // Routines the module's code only calls out to: the call service's own
    // row answers them natively (no row of the module's dispatch does), and
    // the network set sends them to the owner call, which would answer with
    // that same row; the translation half is the bulk set's body.
    static bool answered_as_a_call_out(u32 routine) {
        static constexpr u32 kCallOuts[] = {0x42C370};
        return std::find(std::begin(kCallOuts), std::end(kCallOuts), routine) != std::end(kCallOuts);
    }

    // The bulk set's body of such a routine over the module. The text
    // measure it calls (0x42C480) no module answers by address; it stands
    // here as the frontend measures for a screen's display: font 9 in the
    // style the label rows measure with, at the scale the call passes, so
    // that a text or a scale the body passes amiss shows in its answer.
    u32 call_out_translated(u32 routine, const platform::TranslatedRegisters& registers, std::span<const u32> words) {
        namespace lan = platform::lan;
        platform::NativeRuntimeContext& context = *context_;
        lan::State& s = lan::state(context);
        platform::TranslatedModule module = lan::network_module(context, s);
        module.functions = platform::bulk_functions;
        module.pops = platform::bulk_pops_table();
        module.code_data = platform::bulk_code_data;
        const platform::PcCallService service = [this, &context, &s](const platform::PcRaceCall& call) -> u32 {
            if (call.address != kTextMeasure) return lan::network_external(context, s, call);
            if (call.count < 1) throw std::runtime_error("the text measure without its scale");
            if (context.frontend.font_pack == nullptr || fonts_.fonts[9].index != 9)
                throw std::runtime_error("network: 42C370 font 9 not loaded");
            platform::FrontendTextStyle style;
            style.mode = 4;
            style.flags = 0x100;
            return static_cast<u32>(platform::frontend_text_width_42c480(
                fonts_.fonts[9], style, platform::guest_string(s.memory, call.eax), std::bit_cast<float>(call.args[0])));
        };
        return platform::translated_call_list(s.memory, service, module, routine, registers, words);
    }
    static constexpr u32 kTextMeasure = 0x42C480;

    void run(const TwinCase& c, const Laid& l, bool translated, Outcome& o) {
        namespace lan = platform::lan;
        const u32 routine = c.routine;
        platform::NativeRuntimeContext& context = *context_;
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        try {
            lay_objects();
            place(l);
            set_up_met();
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
        ScreensRulingInput in = ruling_input(routine, l);
        in.progress = c.progress.get();
        o.ruled_if_refused = o.ruled_if_translation_refused = 0;
        o.ruled = lan_screens_twin_ruled(in, &o.ruled_if_refused, &o.ruled_if_translation_refused);
        if (!translated) {
            ruled_bytes_.clear();
            ruled_heap_ =
                lan_screens_twin_ruled_bytes(in, [this](u32 at, u32 length) { ruled_bytes_.push_back({at, length}); });
        }
        // The pad and the menus' previous action as the frame found them:
        // the input action sounds only when the action changes.
        context.frontend.event.input = l.pad;
        context.frontend.screens.input_word = input_word_;
        const bool answered_out = answered_as_a_call_out(routine);
        context.frontend.font_pack = c.no_font_pack ? nullptr : &fonts_;
        context.start.start_flag = c.game_byte;
        // The grade rows read the frontend's progress tables, which a case
        // may lay as the frontend built them from the race data it loaded
        // (the same for both bodies); the rig's own otherwise.
        const auto progress = context.frontend.event.progress;
        if (c.progress != nullptr) context.frontend.event.progress = *c.progress;
        struct HostBack {
            platform::NativeRuntimeContext& context;
            const platform::FrontendFontPack* pack;
            const decltype(context.frontend.event.progress)& progress;
            ~HostBack() {
                context.frontend.font_pack = pack;
                context.start.start_flag = 1;
                context.frontend.event.progress = progress;
            }
        } host_back{context, &fonts_, progress};
        // Tables counted from the race data the case lays, as the frontend
        // counts them from the races it loaded: a change to those bytes
        // changes the two alike.
        if (c.progress != nullptr && c.counts_of_the_race_category) {
            platform::LicenseProgressTables& tables = context.frontend.event.progress;
            tables.flags[3] = memory().find(0x836358, 4) != nullptr && memory().u32(0x836358) == 3 ? 1 : 0;
            for (u32 category = 0; category < tables.race_counts.size(); ++category) {
                const u32 word[1] = {category};
                try {
                    tables.race_counts[category] =
                        static_cast<std::uint8_t>(this->translated(0x495930, platform::TranslatedRegisters{}, word));
                } catch (const std::exception&) {
                    o.answered = false;
                    return;
                }
            }
        }
        if (c.heap_full)
            for (u32 n = 1u << 28; n != 0; n >>= 1)
                while (s.heap->alloc(n) != 0) {
                }
        watched(o, [&] {
            // A route runs the native half through another runner's row,
            // a call out's as well (the frontend owner call's).
            if (!translated && c.native_route != nullptr) {
                o.answered = c.native_route(context, s.memory, routine, l.self, l.args, o.eax);
            } else if (!translated && answered_out) {
                platform::PcRaceCall call;
                call.address = routine;
                call.ecx = l.self;
                call.count = static_cast<u32>(std::min<std::size_t>(l.args.size(), 12));
                for (u32 i = 0; i < call.count; ++i) call.args[i] = l.args[i];
                o.answered = true;
                o.eax = lan::network_external(context, s, call);
            } else if (!translated) {
                o.answered = lan::network_native_row(context, s, routine, l.self, l.args.data(),
                                                     static_cast<u32>(l.args.size()), o.eax);
            } else {
                platform::TranslatedRegisters registers;
                registers.ecx = l.self;
                const std::span<const u32> words(l.args.data(), l.args.size());
                o.eax = answered_out ? call_out_translated(routine, registers, words)
                                     : this->translated(routine, registers, words, c.bulk);
            }
        });
    }

    // The byte ranges the rulings let differ on the state of the current
    // compare, taken before the native run, and their bytes as that run
    // left them, in runs of consecutive mapped addresses.
    std::vector<std::pair<u32, u32>> ruled_bytes_;
    bool ruled_heap_ = false;  // and the heap's block lists
    using RuledBytes = TwinRuledBytes;
    void keep_ruled(RuledBytes& kept) { twin_keep_ruled(memory(), ruled_bytes_, kept); }
    void lay_ruled(const RuledBytes& kept) { twin_lay_ruled(memory(), kept); }

    void restore(Outcome& o) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        // The heap as the run left it, before the objects a run made are
        // dropped: dropping one releases its rows, which the saved state
        // then puts back with every chunk that differs.
        take_books(o);
        const platform::GuestHeap::Books books = o.books;
        const bool changed = o.books_changed;
        s.widgets.lists = lists_;
        s.widgets.menus = menus_;
        Outcome all;
        restore_module(all);
        o.books = books;
        o.books_changed = changed;
        context_->frontend.service = service_;
        s.widgets.lines = lines_;
        // Where the next looked-up text goes in the module's text ring is
        // the host's word: each run starts at the same place.
        s.text_used = text_used_;
        context_->frontend.event.input = {};
        context_->frontend.screens.input_word = input_word_;
    }

    platform::FrontendFontPack fonts_;
    platform::FrontendTextTable texts_;
    Lines lines_{};
    platform::NativeFrontendServiceWords service_;
    bool lines_mapped_ = false;
    std::vector<u32> styled_;
    std::vector<u32> anew_;
    std::vector<u32> kept_;
    std::map<u32, u32> copied_;
    std::map<u32, std::vector<u32>> copied_words_;
    std::vector<std::uint8_t> stack_ = std::vector<std::uint8_t>(platform::kGuestStackSize);
    std::vector<TwinBytes> before_fixture_;
    std::vector<u32> met_lists_, met_menus_, met_words_;
    std::vector<Window> own_started_;
    bool recorded_ = false;
    std::deque<std::vector<std::uint8_t>> copies_;
    decltype(platform::lan::State::text_used) text_used_{};
    std::uint32_t input_word_ = 12;
    std::vector<std::shared_ptr<platform::FrontendChoiceList>> parked_lists_;
    std::vector<std::shared_ptr<platform::FrontendList>> parked_menus_;
    u32 scratch_answer_ = 0;
    decltype(platform::NetworkWidgets::lists) lists_;
    decltype(platform::NetworkWidgets::menus) menus_;
};

}  // namespace velora::test_support
