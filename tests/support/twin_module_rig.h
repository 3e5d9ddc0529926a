// What the LAN differential rigs share: the started network module over the
// default synthetic image, its writable memory saved in chunks (the native
// scratch stack left out: it is the native row's own) with the heap's block
// lists, the scratch stack pointer, the mappings and the host state a row
// moves (the guest C runtime's seed, the race end's latched fault), so that
// each run starts from the same state; one run of a routine natively or as
// the network set's translation with the calls that leave the module
// watched; and what a caller could see differ between the two runs (the
// answer under its mask, a refusal against an answer, the guest bytes and
// heap blocks, the calls out that both make, the datagrams each sends).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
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
#include "race/race_end.h"
#include "runtime/native_runtime_context.h"
#include "support/lan_twin_rulings.h"
#include "support/network_twin_cases.h"
#include "support/synthetic_image.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "tests/support/twin_ruled_bytes.h"


namespace velora::test_support {

class TwinModuleRig {
public:
    using u32 = std::uint32_t;

    TwinModuleRig(const TwinModuleRig&) = delete;
    TwinModuleRig& operator=(const TwinModuleRig&) = delete;

    u32 base() const { return base_; }
    platform::PcRaceMemory& memory() { return platform::lan::state(*context_).memory; }
    platform::NativeRuntimeContext& context() { return *context_; }

    // The mask a case's caller reads: the case's own, else the whole word
    // (a case that leaves its answer unread reads nothing).
    static u32 twin_mask(const TwinCase& c) { return c.mask; }

protected:
    // The module started and mapped, the twin scratch block taken from its
    // heap; the state is saved by `snapshot` once the rig has laid its own.
    TwinModuleRig() : context_(new platform::NativeRuntimeContext()) {
        namespace lan = platform::lan;
        std::string error;
        if (!ensure_default_synthetic_image(&error)) throw std::runtime_error("no synthetic image: " + error);
        lan::State& s = lan::state(*context_);
        if (!platform::native_network_tick_454670(*context_))
            throw std::runtime_error("the network module did not start: " + platform::native_network_stats().last_fault);
        lan::map_state(*context_, s);
        // The block is taken with a guard behind it that the heap holds too:
        // a record the input points at near the block's end runs on into
        // bytes no run is handed, as a game record never shares its bytes
        // with a block allocated while it is built.
        base_ = s.heap->alloc(kTwinScratchSize + kScratchGuard);
        if (base_ == 0) throw std::runtime_error("no room for the twin scratch block");
        // Sockets that open and take every datagram, installed once the
        // module has started (its start is laid as before): a row's sends
        // reach the back end and are compared, where with no back end both
        // failed at the socket and the destination was never looked at.
        previous_platform_ = platform::native_network_platform();
        platform::PcNetworkPlatform recording;
        recording.open = [](unsigned short, bool) { return kRecordingSocket; };
        recording.close = [](int) {};
        recording.send = [this](int, const unsigned char* data, unsigned length, unsigned address,
                                unsigned short port) {
            if (sent_ != nullptr) sent_->push_back(Sent{address, port, std::vector<std::uint8_t>(data, data + length)});
            return static_cast<int>(length);
        };
        // The socket hands a run the datagrams laid for it, in turn, then
        // nothing.
        recording.receive = [this](int, unsigned char* buffer, unsigned capacity, unsigned& address,
                                   unsigned short& port) {
            if (inbox_next_ >= inbox_.size()) return 0;
            const Inbound& d = inbox_[inbox_next_++];
            const unsigned n = std::min<unsigned>(capacity, static_cast<unsigned>(d.bytes.size()));
            std::copy(d.bytes.begin(), d.bytes.begin() + n, buffer);
            address = d.address;
            port = d.port;
            return static_cast<int>(n);
        };
        platform::native_network_set_platform(std::move(recording));
    }
    ~TwinModuleRig() {
        if (platform::PcWriteMarks::active() == &marks_) platform::PcWriteMarks::activate(previous_marks_);
        platform::native_network_set_platform(std::move(previous_platform_));
    }

    void snapshot() {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        // The data image and the heap, most of the bytes, are only written
        // through the maps (and the heap's own fill, which it marks): their
        // chunks are compared when a run marked them. The module's other
        // windows are host objects a native row may store into directly,
        // compared whole after every run as before.
        for (const platform::PcRaceMemory::Region& r : s.memory.regions())
            if (r.writable && (r.base == lan::kDataImage || r.base == s.heap->base()) && r.host != nullptr)
                marks_.track(r.host, static_cast<std::size_t>(r.length));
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
        for (Chunk& c : chunks_) c.marks = marks_.blocks_of(c.host, c.length, c.blocks);
        index_marks();
        marks_.clear();
        previous_marks_ = platform::PcWriteMarks::active();
        platform::PcWriteMarks::activate(&marks_);
        books_ = s.heap->books();
        sp_ = lan::N::sp;
        mappings_ = s.memory.count();
        seed_ = context_->frontend.random_seed;
        sockets_ = s.sockets;
        last_error_ = s.last_error;
        text_used_ = s.text_used;
        const platform::NativeRaceEnd& end = platform::native_race_end(*context_);
        end_latch_ = {end.fault_latched, end.fault_address, end.fault_text};
    }

    static constexpr u32 kChunk = 4096;
    // The bytes held behind the scratch block: as many again, room for any
    // record a pointer into the block's last words names.
    static constexpr u32 kScratchGuard = kTwinScratchSize;
    struct Chunk {
        u32 guest = 0;
        std::uint8_t* host = nullptr;
        u32 length = 0;
        std::size_t saved = 0;
        // Its blocks' marks where it lies in a range whose writes are
        // marked, else null.
        const std::uint8_t* marks = nullptr;
        std::size_t blocks = 0;
        VLR_TWIN_BOOKKEEPING bool touched() const {
            if (marks == nullptr) return true;
            for (std::size_t b = 0; b < blocks; ++b)
                if (marks[b] != 0) return true;
            return false;
        }
    };
    struct Call {
        u32 address = 0, count = 0;
        u32 args[12] = {};
    };
    // A datagram a run handed the back end: the address and port as the
    // socket address holds them (network order), and its bytes.
    struct Sent {
        u32 address = 0;
        std::uint16_t port = 0;
        std::vector<std::uint8_t> bytes;
        bool operator==(const Sent&) const = default;
    };
    // A datagram that reaches the own socket: its sender's address and
    // port as the socket address holds them (network order), and its bytes.
    struct Inbound {
        std::vector<std::uint8_t> bytes;
        u32 address = 0;
        std::uint16_t port = 0;
    };
    // Routines that no native row works out itself, which it calls through
    // the call service as the translation does: a call of one that only one
    // run makes is a difference as well.
    void compare_calls_whenever(std::span<const u32> routines) { always_compared_ = routines; }
    // What the socket hands the next run, in order (empty: nothing).
    void deliver(std::vector<Inbound> datagrams) {
        inbox_ = std::move(datagrams);
        inbox_next_ = 0;
    }
    struct Outcome {
        bool answered = true, refused = false;
        std::string why;
        u32 eax = 0;
        std::vector<Call> calls;
        std::vector<Sent> sent;
        std::vector<std::size_t> dirty;   // chunk indices
        std::vector<std::uint8_t> bytes;  // their bytes after the run, in order
        unsigned ruled = 0;               // what a ruling names for this state
        // The destinations of the datagrams a ruling lets differ (address
        // and port as the socket address holds them): only with kTwinRuledSent.
        std::vector<std::pair<u32, std::uint16_t>> ruled_sent;
        u32 unmapped = 0;                 // the address of a refusal for want of a mapping
        bool books_changed = false;
        platform::GuestHeap::Books books;
        // The socket slots and last socket error a run left, kept with its
        // bytes.
        decltype(platform::lan::State::sockets) sockets{};
        u32 last_error = 0;
    };

    static std::string hex(const char* format, u32 v) {
        char text[64];
        std::snprintf(text, sizeof text, format, v);
        return text;
    }

    // The bytes a case places, each entry resolved against the scratch
    // block, and the scratch bytes set besides.
    // An entry that one writable mapping serves goes in as one copy (the
    // map marks it written as a whole); any other in the stretches that
    // one writable mapping serves, refused where its first byte that none
    // serves is (the bytes before it placed).
    VLR_TWIN_BOOKKEEPING void place_bytes(const std::vector<TwinBytes>& placed,
                                          const std::vector<std::pair<u32, std::uint8_t>>& scratch) {
        platform::PcRaceMemory& m = memory();
        for (std::size_t k = 0; k < placed.size(); ++k) {
            const TwinBytes& b = placed[k];
            // An entry with no words to resolve goes in as it stands, with
            // no copy of its own.
            std::vector<std::uint8_t> resolved;
            if (b.resolved) resolved = b.in(base_);
            const std::vector<std::uint8_t>& bytes = b.resolved ? resolved : b.bytes;
            const u32 at = twin_resolve(b.at, base_);
            const platform::PcRaceMemory::Region* r = bytes.empty() ? nullptr : m.find(at, bytes.size());
            if (r != nullptr && r->writable)
                std::memcpy(m.at(at, bytes.size(), true), bytes.data(), bytes.size());
            else
                place_in_stretches(m, at, bytes);
        }
        for (const auto& [offset, byte] : scratch) m.put8(base_ + offset, byte);
    }
    // An entry's bytes in the stretches one writable mapping serves each,
    // the others byte by byte.
    VLR_TWIN_BOOKKEEPING static void place_in_stretches(platform::PcRaceMemory& m, u32 at,
                                                        const std::vector<std::uint8_t>& bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const u32 p = at + static_cast<u32>(i);
            const platform::PcRaceMemory::Region* r = m.find(p, 1);
            if (r != nullptr && r->writable) {
                const std::size_t n = static_cast<std::size_t>(
                    std::min<std::uint64_t>(bytes.size() - i, std::uint64_t{r->base} + r->length - p));
                // A later mapping over part of it serves those bytes instead.
                if (n > 1 && m.find(p, n) == r) {
                    std::memcpy(m.at(p, n, true), bytes.data() + i, n);
                    i += n;
                    continue;
                }
            }
            m.put8(p, bytes[i]);
            ++i;
        }
    }

    // Runs `body` (which sets o.eax and, natively, o.answered) inside the
    // module with every call that leaves it watched; a refusal is caught
    // into the outcome.
    template <class Body>
    void watched(Outcome& o, Body&& body) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        lan::CallWatch watch;
        watch.seen = &TwinModuleRig::seen;
        watch.user = &o.calls;
        s.call_watch = &watch;
        sent_ = &o.sent;
        struct Depth {
            lan::State& s;
            std::vector<Sent>*& sent;
            ~Depth() {
                --s.depth;
                s.call_watch = nullptr;
                sent = nullptr;
            }
        } depth{s, sent_};
        ++s.depth;
        try {
            body();
        } catch (const platform::PcRaceUnmapped& e) {
            o.refused = true;
            o.why = e.what();
            o.unmapped = e.address;
        } catch (const std::exception& e) {
            o.refused = true;
            o.why = e.what();
        }
    }

    // The network set's translation of `routine` through the module's call
    // service; with `bulk`, the bulk set's body of it over the same module
    // (its routines, argument bytes and code words for the network set's),
    // whose calls that leave the set are answered as the module answers
    // them.
    u32 translated(u32 routine, const platform::TranslatedRegisters& registers, std::span<const u32> words,
                   bool bulk = false) {
        namespace lan = platform::lan;
        platform::NativeRuntimeContext& context = *context_;
        lan::State& s = lan::state(context);
        platform::TranslatedModule module = lan::network_module(context, s);
        if (bulk) {
            module.functions = platform::bulk_functions;
            module.pops = platform::bulk_pops_table();
            module.code_data = platform::bulk_code_data;
        }
        const platform::PcCallService service = [&context, &s](const platform::PcRaceCall& call) {
            return lan::network_external(context, s, call);
        };
        return platform::translated_call_list(s.memory, service, module, routine, registers, words);
    }

    // The chunks that differ from the saved state: of the tracked ones,
    // those a write marked since the state was last put back. Every so many
    // passes (every one with `audit_every` 1) the tracked chunks no write
    // marked are compared too, and one that differs is the rig's own fault:
    // a write the marks missed, whose bytes would go unseen and stay.
    VLR_TWIN_BOOKKEEPING void dirty(Outcome& o) const {
        const bool marking = platform::PcWriteMarks::active() == &marks_;
        const bool audit = !marking || ++passes_ % audit_every_ == 0;
        if (!audit) {
            // The chunks a write marked, found from the marks (a few among
            // some two thousand), with the untracked ones in chunk order.
            marked_chunks(candidates_);
            for (const std::size_t i : candidates_) {
                const Chunk& c = chunks_[i];
                if (!as_saved(c)) o.dirty.push_back(i);
            }
            return;
        }
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& c = chunks_[i];
            const bool marked = !marking || c.touched();
            if (!marked && !audit) continue;
            if (as_saved(c)) continue;
            if (!marked)
                throw std::logic_error(hex("twins: the rig missed a write in the chunk at %08X: its bytes changed "
                                           "with no write marked",
                                           c.guest));
            o.dirty.push_back(i);
        }
    }
    // Whether a chunk holds its saved bytes. Most of the module's host
    // windows are a word or a byte, some ninety of them compared after
    // every run: those a byte at a time here, where a library compare's
    // checked call cost more than the bytes.
    VLR_TWIN_BOOKKEEPING bool as_saved(const Chunk& c) const {
        const std::uint8_t* saved = saved_.data() + c.saved;
        if (c.length > 16) return std::memcmp(c.host, saved, c.length) == 0;
        for (u32 k = 0; k < c.length; ++k)
            if (c.host[k] != saved[k]) return false;
        return true;
    }
    // The tracked chunks by their marks: each run of chunks whose mark
    // bytes follow one another in one tracked range, with the first chunk
    // that each of its blocks falls in; and the chunks no write is marked
    // in (host windows), which every pass compares.
    struct MarkRun {
        const std::uint8_t* marks = nullptr;
        std::vector<std::size_t> first;  // a block's first chunk
        std::size_t end = 0;             // one past its last chunk
    };
    VLR_TWIN_BOOKKEEPING void index_marks() {
        runs_.clear();
        unmarked_.clear();
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            const Chunk& c = chunks_[i];
            if (c.marks == nullptr) {
                unmarked_.push_back(i);
                continue;
            }
            MarkRun* run = runs_.empty() ? nullptr : &runs_.back();
            if (run == nullptr || c.marks < run->marks || c.marks > run->marks + run->first.size()) {
                runs_.push_back(MarkRun{c.marks, {}, 0});
                run = &runs_.back();
            }
            run->end = i + 1;
            const std::size_t from = static_cast<std::size_t>(c.marks - run->marks);
            if (run->first.size() < from + c.blocks) run->first.resize(from + c.blocks, SIZE_MAX);
            for (std::size_t b = from; b < from + c.blocks; ++b)
                if (run->first[b] == SIZE_MAX) run->first[b] = i;
        }
    }
    // The chunks a pass compares, in chunk order: those with a marked block
    // and the unmarked ones.
    VLR_TWIN_BOOKKEEPING void marked_chunks(std::vector<std::size_t>& out) const {
        found_.clear();
        for (const MarkRun& run : runs_) {
            const std::size_t n = run.first.size();
            std::size_t b = 0;
            while (b < n) {
                if (b + 8 <= n) {
                    std::uint64_t word;
                    std::memcpy(&word, run.marks + b, 8);
                    if (word == 0) {
                        b += 8;
                        continue;
                    }
                }
                if (run.marks[b] != 0)
                    for (std::size_t k = run.first[b]; k < run.end; ++k) {
                        const Chunk& c = chunks_[k];
                        if (c.marks == nullptr) continue;
                        if (c.marks > run.marks + b) break;
                        if (c.marks + c.blocks <= run.marks + b) continue;
                        if (found_.empty() || found_.back() < k) found_.push_back(k);
                    }
                ++b;
            }
        }
        out.clear();
        std::merge(found_.begin(), found_.end(), unmarked_.begin(), unmarked_.end(), std::back_inserter(out));
    }
    // The guest address of chunk `i`'s first byte.
    u32 chunk_guest(std::size_t i) const { return chunks_[i].guest; }
    // How often a pass over the chunks compares the unmarked ones too.
    void audit_every(unsigned passes) { audit_every_ = passes == 0 ? 1 : passes; }
    VLR_TWIN_BOOKKEEPING void keep(Outcome& o) const {
        dirty(o);
        std::size_t length = o.bytes.size();
        for (const std::size_t i : o.dirty) length += chunks_[i].length;
        o.bytes.reserve(length);
        for (const std::size_t i : o.dirty) o.bytes.insert(o.bytes.end(), chunks_[i].host, chunks_[i].host + chunks_[i].length);
        const platform::lan::State& s = platform::lan::state(*context_);
        o.sockets = s.sockets;
        o.last_error = s.last_error;
    }
    // The heap's block lists as a run left them, read before they are put
    // back: the translation's are compared before its restore. Copied only
    // where the run changed them (most runs free what they take): a copy
    // is a node allocation for every block the module holds, some hundred,
    // made several times an input.
    void take_books(Outcome& o) {
        const platform::GuestHeap& heap = *platform::lan::state(*context_).heap;
        o.books_changed = !(heap.allocated() == books_.allocated && heap.free_blocks() == books_.free_blocks);
        if (o.books_changed) o.books = heap.books();
        else o.books = {};
    }
    // A run's block lists: the saved ones where it left them so.
    const platform::GuestHeap::Books& books_of(const Outcome& o) const { return o.books_changed ? o.books : books_; }
    // The saved state put back after a run.
    VLR_TWIN_BOOKKEEPING void restore_module(Outcome& o) {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        if (o.dirty.empty() && o.bytes.empty()) dirty(o);
        for (const std::size_t i : o.dirty) std::memcpy(chunks_[i].host, saved_.data() + chunks_[i].saved, chunks_[i].length);
        // The bytes are the saved ones again: no chunk differs until the
        // next write.
        marks_.clear();
        take_books(o);
        if (o.books_changed) s.heap->restore_books(books_);
        lan::N::sp = sp_;
        s.memory.truncate(mappings_);
        s.stats.faults = 0;
        // The guest C runtime's seed is the host's, not module memory: a run
        // that draws a number moves it on for the next unless it is put back.
        context_->frontend.random_seed = seed_;
        // So are the socket slots a run opens, binds or closes, and the
        // last socket error.
        s.sockets = sockets_;
        s.last_error = last_error_;
        // So is where the next looked-up text goes in the module's text ring:
        // each run starts at the same place.
        s.text_used = text_used_;
        // So is the race end's latched fault (its blocks are module memory,
        // put back above): once latched, every later event a row hands it
        // is skipped.
        platform::NativeRaceEnd& end = platform::native_race_end(*context_);
        end.fault_latched = end_latch_.latched;
        end.fault_address = end_latch_.address;
        end.fault_text = end_latch_.text;
    }

    // The socket slots and last error as a kept run left them: where a
    // ruling let a call's bytes differ (a socket's handle word among them)
    // the next calls go on from the kept run's sockets, else a socket the
    // other run opened would give a later open another handle.
    void adopt_sockets(const Outcome& kept) {
        platform::lan::State& s = platform::lan::state(*context_);
        s.sockets = kept.sockets;
        s.last_error = kept.last_error;
    }

    // Runs that the rig's own making sets apart, not the bodies: the
    // translation's stack is mapped while it runs, so a word that points
    // into it reads there where the native row finds nothing; and a code
    // word the input bent to a routine that removes other argument bytes
    // than its call site passes (a damaged object table; the library's own
    // never holds one) is refused by the translation's call site, which
    // checks the stack the game would leave unbalanced, where the native
    // row's call has no stack to unbalance.
    static bool artefact(const Outcome& native, const Outcome& translated) {
        const bool stack_word = native.refused && !translated.refused && native.unmapped >= platform::kGuestStackBase &&
                                native.unmapped < platform::kGuestStackBase + platform::kGuestStackSize;
        const bool bent_slot = translated.refused && !native.refused &&
                               translated.why.find(" argument bytes, the verb expects ") != std::string::npos;
        return stack_word || bent_slot;
    }
    // Both runs answered, and are compared beyond their refusals.
    static bool both_answered(const Outcome& native, const Outcome& translated) {
        return !artefact(native, translated) && !native.refused && !translated.refused;
    }

    // What a caller could see differ, less what `ruled` names (the rulings'
    // answer, bytes, calls and refusal bits; with kTwinRuledSent, the
    // datagrams to the native run's ruled destinations, and those alone).
    std::string differences(const Outcome& native, const Outcome& translated, u32 mask, unsigned ruled) const {
        std::string out;
        if (artefact(native, translated)) return out;
        if (native.refused != translated.refused) {
            if ((ruled & kTwinRuledRefusal) == 0)
                out += std::string("refusal: the native row ") + (native.refused ? "refused (" + native.why + ")" : "answered") +
                       ", the translation " + (translated.refused ? "refused (" + translated.why + ")" : "answered") + "\n";
        } else if (!native.refused) {
            if ((ruled & kTwinRuledAnswer) == 0 && (native.eax & mask) != (translated.eax & mask))
                out += hex("answer: native %08X", native.eax & mask) + hex(", translated %08X\n", translated.eax & mask);
            if ((ruled & kTwinRuledBytes) == 0) out += byte_differences(native, translated);
            if ((ruled & kTwinRuledCalls) == 0) out += call_differences(native, translated);
            out += sent_differences(native, translated, (ruled & kTwinRuledSent) != 0 ? native.ruled_sent : kNoneRuled);
        }
        return out;
    }

    std::unique_ptr<platform::NativeRuntimeContext> context_;
    u32 base_ = 0;

private:
    static void seen(void* user, const platform::PcRaceCall& call) {
        auto* calls = static_cast<std::vector<Call>*>(user);
        Call k;
        k.address = call.address;
        k.count = std::min<u32>(call.count, 12);
        for (u32 i = 0; i < 12; ++i) k.args[i] = call.args[i];
        calls->push_back(k);
    }

    VLR_TWIN_BOOKKEEPING std::string byte_differences(const Outcome& a, const Outcome& b) const {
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
            // Most dirty chunks hold the same bytes on both sides: one
            // compare of the chunk, the byte walk only where they differ.
            const bool same = pa == pb || std::memcmp(pa, pb, c.length) == 0;
            for (u32 k = 0; !same && k < c.length && shown < 8; ++k)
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
            out += hex("the heap's blocks differ: native %u blocks held", static_cast<u32>(books_of(a).allocated.size())) +
                   hex(" and %u free", static_cast<u32>(books_of(a).free_blocks.size())) +
                   hex(", translated %u held", static_cast<u32>(books_of(b).allocated.size())) +
                   hex(" and %u free\n", static_cast<u32>(books_of(b).free_blocks.size()));
        return out;
    }

    static bool on_stack(u32 v) {
        namespace lan = platform::lan;
        return (v >= lan::kScratchBase && v < lan::kScratchTop) ||
               (v >= platform::kGuestStackBase && v < platform::kGuestStackBase + platform::kGuestStackSize);
    }

    // The stack words a called routine reads, where fewer than the twelve a
    // translation's call records whatever its callee takes: the words past
    // them are the caller's stale frame, which the two runs lay out apart.
    static u32 words_read(u32 address, u32 recorded) {
        switch (address) {
        case 0x581780: return std::min<u32>(recorded, 3);  // strncpy: destination, source, count
        // The library's free hook reads its block alone: the free entry
        // jumps to it over its caller's stack, whatever lies past the block.
        case 0x525170: return std::min<u32>(recorded, 1);
        // Methods of the frontend's widgets and UI resources that take
        // their object in ECX and nothing on the stack.
        case 0x48F4D0:  // the widget base destructor
        case 0x465250:  // a UI resource's reset
        case 0x4652E0:  // a UI resource's ready test
        case 0x465F30: return 0;  // the frontend's word at 0x7F9228
        default: return recorded;
        }
    }

    // The calls to routines both runs reach, and to those every native row
    // calls through the service as well (compare_calls_whenever), compared
    // in order.
    std::string call_differences(const Outcome& a, const Outcome& b) const {
        auto reaches = [this](const Outcome& o, u32 address) {
            if (std::find(always_compared_.begin(), always_compared_.end(), address) != always_compared_.end())
                return true;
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
            const u32 n = words_read(ka[i]->address, std::min(ka[i]->count, kb[i]->count));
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

    // The datagrams both runs hand the back end, in order, less those to a
    // ruled destination: where each goes and what it holds.
    static inline const std::vector<std::pair<u32, std::uint16_t>> kNoneRuled{};
    static std::string sent_differences(const Outcome& native, const Outcome& translated,
                                        const std::vector<std::pair<u32, std::uint16_t>>& ruled) {
        auto compared = [&ruled](const std::vector<Sent>& all) {
            std::vector<const Sent*> kept;
            for (const Sent& s : all)
                if (std::find(ruled.begin(), ruled.end(), std::pair<u32, std::uint16_t>{s.address, s.port}) == ruled.end())
                    kept.push_back(&s);
            return kept;
        };
        const std::vector<const Sent*> a = compared(native.sent), b = compared(translated.sent);
        if (a.size() != b.size())
            return hex("datagrams: native sends %u", static_cast<u32>(a.size())) +
                   hex(", the translation %u", static_cast<u32>(b.size())) +
                   (ruled.empty() ? std::string("\n") : std::string(" (besides those to a ruled destination)\n"));
        for (std::size_t i = 0; i < a.size(); ++i) {
            const Sent &x = *a[i], &y = *b[i];
            if (x.address != y.address || x.port != y.port)
                return hex("datagram %u goes to ", static_cast<u32>(i)) + hex("%08X", x.address) + hex(":%04X natively", x.port) +
                       hex(", to %08X", y.address) + hex(":%04X translated\n", y.port);
            if (x.bytes != y.bytes) {
                const auto k = std::mismatch(x.bytes.begin(), x.bytes.end(), y.bytes.begin(), y.bytes.end()).first -
                               x.bytes.begin();
                return hex("datagram %u", static_cast<u32>(i)) + hex(" (native %u bytes,", static_cast<u32>(x.bytes.size())) +
                       hex(" translated %u) differs", static_cast<u32>(y.bytes.size())) +
                       hex(" from byte %u\n", static_cast<u32>(k));
            }
        }
        return {};
    }

    static constexpr int kRecordingSocket = 7;
    platform::PcNetworkPlatform previous_platform_;
    std::vector<Sent>* sent_ = nullptr;
    std::span<const u32> always_compared_;
    std::vector<Inbound> inbox_;
    std::size_t inbox_next_ = 0;
    decltype(platform::lan::State::sockets) sockets_{};
    u32 last_error_ = 0;
    std::vector<Chunk> chunks_;
    std::vector<MarkRun> runs_;
    std::vector<std::size_t> unmarked_;
    mutable std::vector<std::size_t> found_, candidates_;
    std::vector<std::uint8_t> saved_;
    // Marks the writes into the data image and the heap while the rig
    // lives (the set active before it is put back when it goes).
    mutable platform::PcWriteMarks marks_;
    platform::PcWriteMarks* previous_marks_ = nullptr;
    mutable unsigned passes_ = 0;
    unsigned audit_every_ = 64;
    platform::GuestHeap::Books books_;
    u32 sp_ = 0;
    std::size_t mappings_ = 0;
    u32 seed_ = 0;
    decltype(platform::lan::State::text_used) text_used_{};
    struct EndLatch {
        bool latched = false;
        u32 address = 0;
        std::string text;
    } end_latch_;
};

}  // namespace velora::test_support
