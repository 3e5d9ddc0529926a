// Runs a network routine's native row and its translation over two copies of
// one guest state and tells every difference a caller could see: the answer
// under the mask the caller reads, the guest bytes written, a refusal
// against an answer, the calls out that both make through the call
// service (in order, with their arguments) and the datagrams each hands
// the socket back end (where each goes, what it holds). The state is the started module
// over the default synthetic image with a twin case's bytes placed on it, a
// case's words perturbed by the input; each run starts from the same saved
// bytes, heap lists and scratch stack. Used by the differential fuzz targets
// (one a family) over the twin tables' cases.
#pragma once

#include <arpa/inet.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_glue.h"
#include "hud/navi_pub.h"
#include "install/race_asset_packs.h"
#include "hud/navi_quest.h"
#include "lan/lan_state.h"
#include "lan/lan_widgets.h"
#include "network/pc_network_services.h"
#include "runtime/object_records.h"
#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "race_core/car_frame.h"
#include "race_core/player_car_runner.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "runtime/start_owned_call.h"
#include "support/lan_twin_rulings.h"
#include "support/course_builder.h"
#include "support/network_twin_cases.h"
#include "support/twin_module_rig.h"
#include "support/twin_steps.h"
#include "support/twin_word_op.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

class TwinDiffRig : public TwinModuleRig {
public:
    TwinDiffRig() {
        lay_course_kinds();
        snapshot();
    }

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
        Laid l = laid_as_is(c);
        for (std::size_t i = 0; i + 4 <= size && i < 256; i += 4) perturb(l, data + i);
        return l;
    }

    // A case of several calls as an input lays it: the state, then the
    // calls in order, each with its own bytes and words.
    struct StepsLaid {
        Laid state;
        std::vector<std::pair<std::size_t, Laid>> calls;  // the step, its call as laid
    };
    // The op that makes the call now: a kind byte of kTwinCallNow, `a` the step
    // (modulo the case's). The ops before the first call perturb the state,
    // the ops after a call the next call's bytes and words. An input with no
    // such op makes every call of the case in order, the ops perturbing the
    // state; at most 64 calls.
    StepsLaid lay_steps(const TwinSteps& c, const std::uint8_t* data, std::size_t size) const {
        StepsLaid l;
        l.state.placed = c.placed;
        if (c.steps.empty()) return l;
        bool any = false;
        for (std::size_t i = 0; i + 4 <= size && i < 256; i += 4) any = any || data[i] == kTwinCallNow;
        if (!any) {
            for (std::size_t i = 0; i + 4 <= size && i < 256; i += 4) perturb(l.state, data + i);
            for (std::size_t k = 0; k < c.steps.size() && k < 64; ++k) l.calls.push_back({k, laid_as_is(c.steps[k].call)});
            return l;
        }
        std::vector<const std::uint8_t*> ops;
        bool first = true;
        for (std::size_t i = 0; i + 4 <= size && i < 256 && l.calls.size() < 64; i += 4) {
            if (data[i] != kTwinCallNow) {
                if (first) perturb(l.state, data + i);
                else ops.push_back(data + i);
                continue;
            }
            const std::size_t k = data[i + 1] % c.steps.size();
            Laid call = laid_as_is(c.steps[k].call);
            for (const std::uint8_t* op : ops) perturb(call, op);
            ops.clear();
            l.calls.push_back({k, std::move(call)});
            first = false;
        }
        return l;
    }

    // The calls refused before either twin ran, a ruling naming their state
    // as no caller's where a body has no bound (kTwinRuledUnrun).
    std::size_t unrun() const { return unrun_; }

    // Runs both bodies of `c.routine` over the laid state; the differences
    // found, empty when the two agree (or the native side has no row for
    // this state: then the runner runs the translation either way) or a
    // ruling names the difference.
    std::string compare(const TwinCase& c, const Laid& l) {
        if (names_the_translation_stack(l)) return {};
        Outcome native, translated;
        run(c, l, false, native);
        if (!native.answered) {
            restore_module(native);
            return {};
        }
        // The bytes a ruling lets differ: the native run's left in the
        // translated run's place, so that only the others are compared.
        RuledBytes kept;
        keep_ruled(kept);
        keep(native);
        restore_module(native);
        run(c, l, true, translated);
        lay_ruled(kept);
        dirty(translated);
        take_books(translated);
        if ((native.ruled & kTwinKeptTranslationFaults) != 0) {
            // The one outcome the ruling keeps, checked as any other.
            const bool kept_outcome = translated.refused;
            restore_module(translated);
            if (kept_outcome) return {};
            return std::string("the ruled input is not kept as ruled: the translation answered where the game faults "
                               "(the native row ") +
                   (native.refused ? "refused: " + native.why : "answered") + ")\n";
        }
        const std::string out = differences(native, translated, twin_mask(c), native.ruled);
        restore_module(translated);
        return out;
    }

    // Runs a case's calls natively, from its state laid once, keeping what
    // each call leaves; then the same calls translated from the same state,
    // each compared as a single call is (its answer under the step's mask,
    // the bytes as they stand after it, the heap, its calls out, a
    // refusal, the rulings on the state it met). The sequence ends at the
    // first call the native side has no row for, or that either side
    // refuses. Where a ruling lets a call's bytes differ, the translated
    // run goes on with those bytes as the native run left them after that
    // call. The differences found, the call's number first.
    std::string compare_steps(const TwinSteps& c, const StepsLaid& l) {
        namespace lan = platform::lan;
        const std::size_t n = l.calls.size();
        std::vector<Outcome> native(n);
        std::vector<RuledBytes> kept(n);
        std::size_t made = 0;
        {
            bool stack_word = names_the_translation_stack(l.state);
            for (const auto& call : l.calls) stack_word = stack_word || names_the_translation_stack(call.second);
            if (stack_word) return {};
            lan::map_state(*context_, lan::state(*context_));
            if (!placed_whole(l.state)) {
                Outcome spent;
                restore_module(spent);
                return {};
            }
            // The chunks the last kept call found differing are all that
            // differ when no run follows it: put back from its list, with
            // no pass of its own over the module's windows.
            Outcome spent;
            for (; made < n; ++made) {
                const auto& [k, laid] = l.calls[made];
                Outcome& o = native[made];
                deliver_before(c.steps[k]);
                run(c.steps[k].call, laid, false, o);
                deliver({});
                if (!o.answered) {
                    spent.dirty.clear();
                    break;
                }
                keep_ruled(kept[made]);
                keep(o);
                take_books(o);
                spent.dirty = o.dirty;
                if (o.refused) {
                    ++made;
                    break;
                }
            }
            restore_module(spent);
        }
        std::string out;
        lan::map_state(*context_, lan::state(*context_));
        placed_whole(l.state);
        Outcome spent;
        for (std::size_t i = 0; i < made && out.empty(); ++i) {
            const auto& [k, laid] = l.calls[i];
            const TwinCase& call = c.steps[k].call;
            Outcome translated;
            deliver_before(c.steps[k]);
            run(call, laid, true, translated);
            deliver({});
            lay_ruled(kept[i]);
            if (!kept[i].runs.empty()) adopt_sockets(native[i]);
            // Compared as they stand, the translation's bytes read live.
            dirty(translated);
            take_books(translated);
            spent.dirty = translated.dirty;
            std::string found;
            if ((native[i].ruled & kTwinKeptTranslationFaults) != 0) {
                if (!translated.refused)
                    found = "the ruled input is not kept as ruled: the translation answered where the game faults\n";
            } else {
                found = differences(native[i], translated, twin_mask(call), native[i].ruled);
            }
            if (!found.empty()) {
                out = hex("call %u", static_cast<u32>(i)) + hex(" (step %u", static_cast<u32>(k)) +
                      hex(", %06X", call.routine) + std::string(", ") + call.name + "):\n" + found;
            }
            if (translated.refused) break;
        }
        restore_module(spent);
        return out;
    }

private:
    // The datagrams a step has reach the own socket before its call, from
    // its sender at the transport's port, for each run alike.
    void deliver_before(const TwinStep& s) {
        std::vector<Inbound> in;
        in_addr from{};
        inet_pton(AF_INET, s.from, &from);
        for (const std::vector<std::uint8_t>& d : s.delivered) in.push_back(Inbound{d, from.s_addr, htons(41455)});
        deliver(std::move(in));
    }

    // A laid word that names the translation's own stack, which is mapped
    // only while a translation runs: there the translation reads its own
    // frames where the native row finds nothing, and a native row that
    // meets it inside a loop that drops what fails (the receive loop) shows
    // no refusal for `artefact` to set apart. No caller hands such a word;
    // the input is not run. The scan reads a word at every byte offset of
    // every entry of every call an input makes: the rig's own, kept out of
    // the fuzzer's tracing (its traced compares were some thirtieth of the
    // transport target's time).
    VLR_TWIN_BOOKKEEPING static bool names_the_translation_stack(const Laid& l) {
        const auto in_stack = [](u32 v) { return v - platform::kGuestStackBase < platform::kGuestStackSize; };
        if (in_stack(l.self)) return true;
        for (const u32 a : l.args)
            if (in_stack(a)) return true;
        for (const TwinBytes& t : l.placed) {
            const std::uint8_t* p = t.bytes.data();
            for (std::size_t i = 0; i + 4 <= t.bytes.size(); ++i) {
                u32 v;
                std::memcpy(&v, p + i, 4);
                if (in_stack(v)) return true;
            }
        }
        return false;
    }

    // A case's state placed before its first call; false when an entry the
    // input moved lies outside the map (the same for both runs).
    bool placed_whole(const Laid& state) {
        try {
            place_bytes(state.placed, state.scratch);
        } catch (const std::exception&) {
            return false;
        }
        return true;
    }

    Laid laid_as_is(const TwinCase& c) const {
        Laid l;
        l.placed = c.placed;
        for (const u32 a : c.args) l.args.push_back(twin_resolve(a, base_));
        l.self = twin_resolve(c.self, base_);
        return l;
    }

    // One op of four bytes (kind, a, b, v) on a laid state.
    void perturb(Laid& l, const std::uint8_t* op) const {
        const std::uint8_t kind = op[0] & 3, a = op[1], b = op[2], v = op[3];
        switch (kind) {
        case 0:  // a byte of a placed entry
        case 3:  // a whole word of a placed entry (twin_word)
            if (l.placed.empty()) break;
            {
                TwinBytes& t = l.placed[a % l.placed.size()];
                if (t.bytes.empty()) break;
                if (kind == 0)
                    t.bytes[b % t.bytes.size()] = v;
                else
                    twin_set_placed_word(t, b, v);
            }
            break;
        case 1: {  // an argument word, or the object (index = count)
            const std::size_t n = l.args.size() + 1;
            u32& w = (a % n) == l.args.size() ? l.self : l.args[a % n];
            if ((b & 4) != 0) {
                // Whole: a count, a small negative word, or a pointer.
                w = twin_word_at(v, base_);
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

    // The course kind table (a word a course) lies in the installed image,
    // which the module maps read-only and the default image leaves zero:
    // the rig lays a writable copy over it, kinds 14 to 18 in turn, so that
    // the race setup's course tests see each kind and a case's bytes can
    // change them.
    static constexpr u32 kCourseKinds = 0x5E3104, kCourseKindCount = 30;
    std::array<std::uint8_t, 4 * kCourseKindCount> course_kinds_{};
    void lay_course_kinds() {
        namespace lan = platform::lan;
        lan::State& s = lan::state(*context_);
        for (u32 c = 0; c < kCourseKindCount; ++c) {
            const u32 kind = 14 + c % 5;
            for (u32 k = 0; k < 4; ++k) course_kinds_[4 * c + k] = static_cast<std::uint8_t>(kind >> (8 * k));
        }
        // Among the module's own windows, which every call maps again after
        // them.
        s.memory.truncate(static_cast<std::size_t>(s.base_mappings));
        s.memory.map(kCourseKinds, course_kinds_.data(), course_kinds_.size());
        s.base_mappings = s.memory.count();
        lan::map_state(*context_, s);
    }

    // The byte ranges a ruling lets differ on the state of the current
    // compare, taken before the native run.
    std::vector<std::pair<u32, u32>> ruled_bytes_;

    using RuledBytes = TwinRuledBytes;
    void keep_ruled(RuledBytes& kept) { twin_keep_ruled(memory(), ruled_bytes_, kept); }
    void lay_ruled(const RuledBytes& kept) { twin_lay_ruled(memory(), kept); }
    // The calls refused before either twin ran (kTwinRuledUnrun).
    std::size_t unrun_ = 0;

    void run(const TwinCase& c, const Laid& l, bool translated, Outcome& o) {
        namespace lan = platform::lan;
        const u32 routine = c.routine;
        platform::NativeRuntimeContext& context = *context_;
        lan::State& s = lan::state(context);
        lan::map_state(context, s);
        const ForTheCall<platform::LicenseProgressTables> progress(
            context.frontend.event.progress, c.progress != nullptr,
            c.progress != nullptr ? *c.progress : platform::LicenseProgressTables{});
        const ForTheCall<const platform::FrontendFontPack*> fonts(context.frontend.font_pack, c.no_font_pack, nullptr);
        try {
            place_bytes(l.placed, l.scratch);
        } catch (const std::exception& e) {
            // A perturbed entry that lies outside the map: the same for both.
            o.answered = false;
            return;
        }
        if (c.counts_of_the_race_category && c.progress != nullptr && !count_the_race_category(context.frontend.event.progress)) {
            o.answered = false;
            return;
        }
        std::optional<platform::RaceAssetPack> races_laid;
        platform::RaceAssignmentPack keys_laid;
        if (c.race_pack != nullptr && !races_of_the_race_category(*c.race_pack, races_laid, keys_laid)) {
            o.answered = false;
            return;
        }
        // The race count reads the frontend's race data, which it holds once
        // it has loaded a races file and marked the game's race category
        // loaded (state 3): a case that lays no race data under a category
        // marked loaded lays a state no flow makes, and neither twin runs.
        constexpr u32 kRaceCount = 0x495930, kCategoryState = 0x836358;
        if (routine == kRaceCount && c.race_pack == nullptr && s.memory.find(kCategoryState, 4) != nullptr &&
            s.memory.u32(kCategoryState) == 3) {
            o.answered = false;
            return;
        }
        const bool race_data_laid = c.race_pack != nullptr;
        const ForTheCall<const platform::RaceAssetPack*> races(context.frontend.race_pack, race_data_laid,
                                                               races_laid ? &*races_laid : nullptr);
        const ForTheCall<const platform::RaceAssignmentPack*> keys(context.frontend.assignment_pack, race_data_laid,
                                                                   &keys_laid);
        const std::vector<platform::PcNetworkInterface>* listed = c.interfaces.get();
        const ForTheCall<std::function<std::vector<platform::PcNetworkInterface>()>> interfaces(
            s.platform.interfaces, listed != nullptr, [listed] { return *listed; });
        const std::uint16_t held = c.port_held;
        const ForTheCall<std::function<int(unsigned short, bool)>> bound(
            s.platform.open, held != 0, [held, open = s.platform.open](unsigned short port, bool broadcast) {
                return port == held ? -1 : open(port, broadcast);
            });
        const TwinRulingInput ruling{routine,   l.self,    l.args.data(), static_cast<u32>(l.args.size()),
                                     &s.memory, &context.frontend.event.progress};
        o.ruled = lan_twin_ruled(ruling);
        if ((o.ruled & kTwinRuledUnrun) != 0) {
            // Neither twin runs: the state is no caller's, and a body would
            // walk it with no bound. Seen as a state the native side has no
            // row for, so the translation is not run either.
            if (!translated) ++unrun_;
            o.answered = false;
            return;
        }
        if (!translated) {
            ruled_bytes_.clear();
            lan_twin_ruled_bytes(ruling, [this](u32 at, u32 length) { ruled_bytes_.push_back({at, length}); });
            lan_twin_ruled_sent(ruling, [&o](u32 address, std::uint16_t port) { o.ruled_sent.push_back({address, port}); });
        }
        const RegisterRow* row = register_row(routine);
        std::vector<u32> words = l.args;
        if (row != nullptr && !dispatched(*row, words)) {
            o.answered = false;
            return;
        }
        const TopScreen top(context.frontend, c.top_screen);
        const CodeDataLent code(s.memory, !translated, c.bulk ? platform::bulk_code_data : platform::network_code_data);
        watched(o, [&] {
            if (row != nullptr && !translated) {
                lan::N n(context, s);
                o.eax = native_register_row(context, s, n, routine, l.self, words);
            } else if (!translated && c.hud_rank) {
                o.eax = hud_rank(s.memory, l.args.empty() ? 0 : l.args[0], c.hud_missing);
            } else if (!translated && (c.runner_rank || c.manager_rank)) {
                o.eax = race_rank(context, s.memory, l.args.empty() ? 0 : l.args[0], c.runner_rank);
            } else if (!translated && c.start_owned) {
                if (!platform::native_start_owned_call(context, routine, l.args.data(), l.args.size(), o.eax))
                    throw std::runtime_error("the start mode's call declined");
            } else if (!translated) {
                native_row(context, s, routine, l, o);
            } else {
                platform::TranslatedRegisters registers;
                registers.ecx = l.self;
                std::size_t first = 0;
                if (row != nullptr && row->eax) registers.eax = words[first++];
                if (row != nullptr && row->ebx) registers.ebx = words[first++];
                if (row != nullptr && row->esi) registers.esi = words[first++];
                if (row != nullptr && row->edi) registers.edi = words[first++];
                o.eax = this->translated(routine, registers,
                                         std::span<const u32>(words.data() + first, words.size() - first), c.bulk);
            }
        });
    }

    // The race reset (0x459210) is asked for by the runtime's start call by
    // its address, which hands it to the network module only while a
    // session is current: the native side is reached as the game reaches
    // it, through the start call's row. Without a session the start call
    // declines, having run nothing, and the module's own row answers the
    // module's callers. A fault the module's entry catches and counts is the
    // native side's refusal, the count put back as the run found it.
    static void native_row(platform::NativeRuntimeContext& context, platform::lan::State& s, u32 routine, const Laid& l,
                           Outcome& o) {
        namespace lan = platform::lan;
        constexpr u32 kRaceReset = 0x459210;
        if (routine == kRaceReset) {
            platform::NativeNetworkStats& stats = platform::native_network_stats();
            const auto faults = stats.faults;
            const std::string last = stats.last_fault;
            const bool started = platform::native_start_owned_call(context, routine, l.args.data(), l.args.size(), o.eax);
            if (stats.faults != faults) {
                o.refused = true;
                o.why = stats.last_fault;
                stats.faults = faults;
                stats.last_fault = last;
                return;
            }
            if (started) return;
        }
        // The module's rank in a racing LAN race asks the traffic runtime,
        // over the race's words laid from the guest bytes as the car
        // control's route lays them. The runtime's latch there is a fault
        // the row only reports (a service hole, answering 0): the native
        // side's refusal, as the latched runner's is.
        constexpr u32 kRank = 0x45A2B0, kRaceState = 0x78026C, kMode = 0x780258;
        const bool lan_racing = routine == kRank && s.memory.find(kRaceState, 4) != nullptr &&
                                s.memory.u32(kRaceState) == 16 && s.memory.find(kMode, 4) != nullptr &&
                                (s.memory.u32(kMode) == 3 || s.memory.u32(kMode) == 4);
        const RaceBlockLaid laid(context, s.memory, lan_racing);
        if (lan_racing) platform::native_race_traffic(context).traffic.latched = false;
        o.answered = lan::network_native_row(context, s, routine, l.self, l.args.data(), static_cast<u32>(l.args.size()),
                                             o.eax);
        if (lan_racing && platform::native_race_traffic(context).traffic.latched) {
            o.refused = true;
            o.why = "the traffic runtime latched: " + platform::native_race_traffic(context).traffic.text;
        }
    }

    // 0x45A2B0 as the race HUD asks it of a car byte, the HUD's rank
    // service the traffic runtime's rank of the network cars. A fault in
    // the runtime's run latches it, and the service answers no rank, as the
    // HUD's own service does.
    static u32 hud_rank(platform::PcRaceMemory& memory, u32 car, u32 missing) {
        platform::NaviPubServices hud;
        hud.memory = &memory;
        hud.missing = missing;
        hud.rank_user = &memory;
        hud.rank = [](void* user, std::uint8_t position, unsigned& rank) {
            std::array<std::uint8_t, 64 * 16> arena{};
            driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
            platform::PcRaceContext race{*static_cast<platform::PcRaceMemory*>(user), stack, {}};
            const u32 words[1] = {position};
            u32 result = 0;
            try {
                if (!platform::traffic_network_call(race, 0x45A2B0, 0, words, 1, result)) return false;
            } catch (const std::exception&) {
                return false;
            }
            rank = result;
            return true;
        };
        u32 rank = 0;
        if (!platform::navi::rank_45a2b0(hud, memory, static_cast<std::uint8_t>(car), rank))
            throw std::runtime_error("the HUD's rank found no answer");
        return rank;
    }

    // 0x45A2B0 as the race's own callers reach it: the player car's control
    // through its runner's child row, or the race manager's rules through the
    // manager's row. Both read the host's words, laid here from the guest
    // bytes the translation reads (in its order, so an unmapped word faults
    // on both sides): the race state, the mode in a racing state, the rank
    // table's byte of the position otherwise. In a ranked LAN race both rows
    // ask the traffic runtime over the host's car block laid from the guest
    // bytes (RaceBlockLaid). The manager's row asks the network module in
    // play mode 4 whatever the state: outside the racing state the network's
    // rank bytes beside its entries, which hold the same rank table, over
    // the course world a race has loaded (the network's run needs it).
    static u32 race_rank(platform::NativeRuntimeContext& context, platform::PcRaceMemory& memory, u32 car,
                         bool runner) {
        constexpr u32 kRaceState = 0x78026C, kMode = 0x780258, kRanks = 0x7DF118, kRankTable = 3328;
        const u32 state = memory.u32(kRaceState);
        const u32 mode = state == 16 ? memory.u32(kMode) : memory.find(kMode, 4) != nullptr ? memory.u32(kMode) : 0;
        const bool lan_racing = state == 16 && (mode == 3 || mode == 4);
        const bool network = !runner && (mode == 4 || lan_racing);
        const std::uint8_t position = static_cast<std::uint8_t>(car);
        if (state != 16) (void)memory.u8(kRanks + position);
        std::array<std::uint8_t, 256> ranks{};
        for (u32 i = 0; i < ranks.size(); ++i)
            if (memory.find(kRanks + i, 1) != nullptr) ranks[i] = memory.u8(kRanks + i);
        std::uint8_t* table = runner || network ? context.race.car_world.car_block_7de418.data() + kRankTable
                                                : context.race.manager.ranks.data();
        std::array<std::uint8_t, 256> kept{};
        std::memcpy(kept.data(), table, kept.size());
        platform::CourseWorldRuntime& world = context.game_mode.world;
        // A racing LAN race's block lays the world with it.
        const bool world_only = network && !lan_racing;
        if (world_only) lay_race_world(world);
        struct Unload {
            platform::CourseWorldRuntime& world;
            bool laid;
            ~Unload() {
                if (laid) world.reset();
            }
        } unload{world, world_only};
        const u32 kept_state = context.mode.current, kept_mode = context.frontend.event.race_variant;
        u32& car_event = context.events.slots[8].argument;
        const u32 kept_event = car_event;
        std::memcpy(table, ranks.data(), ranks.size());
        context.mode.current = state;
        context.frontend.event.race_variant = mode;
        // The race's player car event holds the car work the manager binds.
        car_event = 0x7804B0;
        struct PutBack {
            platform::NativeRuntimeContext& c;
            std::uint8_t* table;
            const std::array<std::uint8_t, 256>& kept;
            u32 state, mode, event;
            ~PutBack() {
                std::memcpy(table, kept.data(), kept.size());
                c.mode.current = state;
                c.frontend.event.race_variant = mode;
                c.events.slots[8].argument = event;
            }
        } put_back{context, table, kept, kept_state, kept_mode, kept_event};
        const RaceBlockLaid laid(context, memory, lan_racing);
        if (!runner) {
            // A case is a frame of its own: the race area maps the host's
            // words anew for it, as it does once a frame.
            platform::native_race_area(context).map_generation = context.frame_number;
            const u32 word = position;
            u32 result = 0;
            if (platform::native_race_manager_call(context, 0x45A2B0, &word, 1, result, false) == 0)
                throw std::runtime_error("the race manager declined 0x45A2B0");
            return result;
        }
        std::array<std::uint8_t, 4336> work{};
        work[16] = position;
        std::array<std::uint8_t, 64 * 16> arena{};
        driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
        platform::Frame f(context, context.race.car_world, stack);
        platform::build_frame(f, driving::Bytes(work.data(), work.size()));
        platform::game_service(reinterpret_cast<std::uintptr_t>(&f), 0x45A2B0, 0);
        if (f.latched) throw std::runtime_error("the player car's rank latched: " + f.world.fault_message);
        return f.parent_inputs.rank;
    }

    // The race's words the traffic runtime reads from the host rather than
    // from the network module's windows (the car block with its entries and
    // rank table, the own entry's index byte, the network frame clock), laid
    // from the guest bytes the translation reads for the call alone, the
    // race area's words mapped anew over the race state and mode the rig
    // set, and the course world a race has loaded (the runtime's run needs
    // it); put back as the rig found them, the runtime's latch too (a case's
    // fault is that case's refusal, not the next one's).
    class RaceBlockLaid {
    public:
        RaceBlockLaid(platform::NativeRuntimeContext& context, const platform::PcRaceMemory& memory, bool laid)
            : context_(context), laid_(laid) {
            if (!laid_) return;
            auto& race = context.race;
            block_ = race.car_world.car_block_7de418;
            own_ = race.g_7dd138;
            clock_ = race.g_7f1938;
            constexpr u32 kBlock = 0x7DE418, kOwn = 0x7DD138, kClock = 0x7F1938;
            for (u32 i = 0; i < block_.size(); ++i)
                if (memory.find(kBlock + i, 1) != nullptr) race.car_world.car_block_7de418[i] = memory.u8(kBlock + i);
            if (memory.find(kOwn, 1) != nullptr) race.g_7dd138[0] = memory.u8(kOwn);
            for (u32 i = 0; i < 4; ++i)
                if (memory.find(kClock + i, 1) != nullptr) race.g_7f1938[i] = memory.u8(kClock + i);
            platform::native_race_area(context).map_generation = context.frame_number;
            lay_race_world(context.game_mode.world);
            latch_ = platform::native_race_traffic(context).traffic;
        }
        ~RaceBlockLaid() {
            if (!laid_) return;
            context_.game_mode.world.reset();
            platform::native_race_traffic(context_).traffic = latch_;
            context_.race.car_world.car_block_7de418 = block_;
            context_.race.g_7dd138 = own_;
            context_.race.g_7f1938 = clock_;
        }
        RaceBlockLaid(const RaceBlockLaid&) = delete;
        RaceBlockLaid& operator=(const RaceBlockLaid&) = delete;

    private:
        platform::NativeRuntimeContext& context_;
        bool laid_;
        std::array<std::uint8_t, 8192> block_{};
        platform::GuestBytes<1> own_{};
        platform::GuestWord clock_{};
        platform::TrafficLatch latch_{};
    };

    // The words of the executable's code that a set reads as data, which the
    // bridge maps read-only while the set's translation runs, as the game
    // reads its own code: the native run is handed the same bytes, so that a
    // word bent into one of those spans reads the same on both sides rather
    // than only where the translation runs. A span the image lacks is left
    // out, as the translation's call is then refused at its start.
    class CodeDataLent {
    public:
        CodeDataLent(platform::PcRaceMemory& memory, bool lent, const platform::TranslatedCodeData* d)
            : memory_(memory), kept_(memory.count()), lent_(lent) {
            if (!lent_) return;
            for (; d->length != 0; ++d) {
                const platform::TranslatedCodeData one[] = {*d, {0, 0, nullptr}};
                try {
                    platform::translated_map_code_data(memory_, one, 0);
                } catch (const std::exception&) {
                }
            }
        }
        ~CodeDataLent() {
            if (lent_ && memory_.count() > kept_) memory_.truncate(kept_);
        }
        CodeDataLent(const CodeDataLent&) = delete;
        CodeDataLent& operator=(const CodeDataLent&) = delete;

    private:
        platform::PcRaceMemory& memory_;
        std::size_t kept_;
        bool lent_;
    };

    // The course world a race has loaded: one road lane, both group
    // transforms the identity.
    static void lay_race_world(platform::CourseWorldRuntime& world) {
        static const BuiltCourseLane lane = build_course_lane(flat_and_sloped_lane());
        std::string error;
        std::array<float, 16> identity{};
        for (int i = 0; i < 4; ++i) identity[5 * i] = 1.0f;
        if (!world.admit_lane(0, lane.block.data(), lane.block.size(), platform::CourseWorldSourceIdentity{}, &error) ||
            !world.set_transform(0, identity, &error) || !world.set_transform(1, identity, &error))
            throw std::logic_error("twins: the race's course world: " + error);
    }

    // A host value a case names (the progress tables, the race data, the
    // socket back end's interfaces), in place for the call alone and the
    // rig's own put back after it; left as it is where the case names none.
    template <class T>
    class ForTheCall {
    public:
        ForTheCall(T& at, bool laid, T value) : at_(at), laid_(laid) {
            if (!laid_) return;
            kept_ = std::move(at_);
            at_ = std::move(value);
        }
        ~ForTheCall() {
            if (laid_) at_ = std::move(kept_);
        }
        ForTheCall(const ForTheCall&) = delete;
        ForTheCall& operator=(const ForTheCall&) = delete;

    private:
        T& at_;
        T kept_{};
        bool laid_;
    };

    // The progress tables' race counts and loaded flag as the frontend
    // builds them from the race data the game's race category holds in the
    // laid bytes: each category's count as the set's count of it answers,
    // loaded where the category is (state 3). False where a count faults:
    // no race data loaded makes such a category, and the frontend built no
    // tables from it.
    bool count_the_race_category(platform::LicenseProgressTables& tables) {
        const platform::PcRaceMemory& m = memory();
        tables.flags[3] = m.find(0x836358, 4) != nullptr && m.u32(0x836358) == 3 ? 1 : 0;
        for (u32 category = 0; category < tables.race_counts.size(); ++category) {
            const u32 word[1] = {category};
            try {
                tables.race_counts[category] =
                    static_cast<std::uint8_t>(this->translated(0x495930, platform::TranslatedRegisters{}, word));
            } catch (const std::exception&) {
                return false;
            }
        }
        return true;
    }

    // The frontend's race data as the game's race category in the laid
    // bytes holds it (the case's pack, its records the category's) and its
    // race keys the selector table's first forty; no races where the
    // category is not loaded. False where the bytes hold no such data: a
    // category of another count than the races file's or bytes outside the
    // map, which no file the frontend loads makes.
    bool races_of_the_race_category(const platform::RaceAssetPack& pack, std::optional<platform::RaceAssetPack>& races,
                                    platform::RaceAssignmentPack& keys) {
        constexpr u32 kCategory = 0x836350, kSelectors = 0x836370, kName = 0x5C1D6C;
        const platform::PcRaceMemory& m = memory();
        if (m.find(kSelectors, 4) == nullptr || m.find(kCategory + 8, 4) == nullptr) return false;
        const u32 table = m.u32(kSelectors);
        if (m.find(table, 8 * platform::kRaceAssignmentCount) == nullptr) return false;
        keys.count = platform::kRaceAssignmentCount;
        keys.keys.resize(platform::kRaceAssignmentCount);
        for (u32 i = 0; i < platform::kRaceAssignmentCount; ++i) keys.keys[i] = m.u32(table + 8 * i);
        if (m.u32(kCategory + 8) != 3) return true;
        const u32 words[2] = {kName, kCategory};
        u32 records = 0, count = 0;
        try {
            records = this->translated(0x4F1A90, platform::TranslatedRegisters{}, words);
            count = this->translated(0x4F1BA0, platform::TranslatedRegisters{}, words);
        } catch (const std::exception&) {
            return false;
        }
        constexpr u32 kBytes = platform::kRaceRecordCount * platform::kRaceRecordSize;
        if (count != platform::kRaceRecordCount || m.find(records, kBytes) == nullptr) return false;
        races = pack;
        for (u32 i = 0; i < kBytes; ++i) races->bytes.at(races->records_offset + i) = m.u8(records + i);
        return true;
    }

    // The frontend's top screen a case names, stacked on the owner for the
    // call alone: one screen of that class at level 1, its handle past the
    // runtime's, and the owner's depth and handles put back after it.
    class TopScreen {
    public:
        TopScreen(platform::NativeEventFunction36State& frontend, u32 cls) : frontend_(frontend), cls_(cls) {
            if (cls_ == 0) return;
            namespace ol = driving::owner_layout;
            auto& screens = frontend_.screens;
            count_ = screens.handle_count;
            if (count_ >= platform::NativeFrontendScreens::kHandles) throw std::logic_error("twins: no handle left for a top screen");
            const driving::Bytes owner = platform::frontend_owner_bytes(frontend_);
            depth_ = owner.u32(ol::kStackDepth);
            level_ = owner.u32(ol::kStack + 4);
            storage_.fill(0);
            std::memcpy(storage_.data() + 8, &cls_, 4);
            screens.handles[count_] = {kHandle, storage_.data(), storage_.size()};
            screens.handle_count = count_ + 1;
            owner.put32(ol::kStackDepth, 1);
            owner.put32(ol::kStack + 4, kHandle);
        }
        ~TopScreen() {
            if (cls_ == 0) return;
            namespace ol = driving::owner_layout;
            const driving::Bytes owner = platform::frontend_owner_bytes(frontend_);
            owner.put32(ol::kStackDepth, depth_);
            owner.put32(ol::kStack + 4, level_);
            frontend_.screens.handles[count_] = {};
            frontend_.screens.handle_count = count_;
        }
        TopScreen(const TopScreen&) = delete;
        TopScreen& operator=(const TopScreen&) = delete;

    private:
        static constexpr u32 kHandle = 0x7F01;
        platform::NativeEventFunction36State& frontend_;
        u32 cls_;
        u32 count_ = 0, depth_ = 0, level_ = 0;
        std::array<std::uint8_t, 16> storage_{};
    };

    // The rows that take registers beside their stack words, which the
    // native side has as members its dispatchers call (0x515C30, 0x516C10,
    // 0x516CF0 and the host's update pass) rather than rows by address, or
    // as the call service's rows for translated callers (the race reset's
    // pose clear 0x455C30, the name map 0x48FD90 with its source in ECX): a
    // case's first words are the registers (EBX before ESI before EDI), the
    // rest its stack words. The rows that take their first word in EAX
    // (the category hash's name, the sync's and the state offer's reader,
    // the join's key with its reader in ECX as the object) have it first.
    // The session's base and a player's constructors (0x4545D0, 0x433270),
    // which the native side has as members that its session and player
    // rows call, take their object alone and answer it, as the game's do.
    struct RegisterRow {
        u32 routine;
        bool ebx, esi, edi;
        u32 words;  // registers and stack words together
        bool eax;
    };
    static constexpr RegisterRow kRegisterRows[] = {
        {0x5152B0, false, true, false, 1, false}, {0x515300, false, true, false, 1, false}, {0x5157B0, true, true, false, 3, false},
        {0x515B60, false, true, false, 1, false}, {0x5162F0, true, false, false, 2, false}, {0x516460, false, true, false, 2, false},
        {0x516500, false, true, false, 2, false}, {0x516B10, false, true, false, 2, false}, {0x455C30, false, true, false, 1, false},
        {0x48FD90, false, false, true, 2, false}, {0x4F1260, false, false, false, 1, true}, {0x515350, false, false, false, 1, true},
        {0x516850, false, true, false, 3, true}, {0x516A10, false, true, false, 2, true},
        {0x4545D0, false, false, false, 0, false}, {0x433270, false, false, false, 0, false},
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
    static u32 native_register_row(platform::NativeRuntimeContext& context, platform::lan::State& s,
                                   platform::lan::N& n, u32 routine, u32 self, const std::vector<u32>& w) {
        switch (routine) {
        case 0x4F1260: {
            // The hash answers translated callers as one of the module's
            // calls out, its name in EAX.
            platform::PcRaceCall call{};
            call.address = routine;
            call.eax = w[0];
            return platform::lan::network_external(context, s, call);
        }
        case 0x5162F0:
        case 0x455C30: {
            // The host message rebuild (its type in EBX) and the pose clear
            // (its record in ESI) as the module's translated callers reach
            // them: through the call service's rows.
            platform::PcRaceCall call{};
            call.address = routine;
            (routine == 0x5162F0 ? call.ebx : call.esi) = w[0];
            // The row is the call the case makes, not one out of it: the
            // watch sees the calls its body makes as it sees a member's.
            platform::lan::CallWatch* watch = s.call_watch;
            if (watch != nullptr) --watch->inside;
            struct Level {
                platform::lan::CallWatch* watch;
                ~Level() {
                    if (watch != nullptr) ++watch->inside;
                }
            } level{watch};
            platform::lan::network_external(context, s, call);
            return 0;
        }
        case 0x515350: return n.sync_in_515350(w[0]);
        case 0x516850: n.join_516850(self, w[0], w[1], w[2]); return 0;
        case 0x516A10: n.state_offer_516a10(w[0], w[1]); return 0;
        case 0x48FD90: return platform::lan::name_map_48fd90(n, self, w[0], w[1]);
        case 0x5152B0: return n.start_in_5152b0(w[0]);
        case 0x515300: return n.other_in_515300(w[0]);
        case 0x5157B0: n.version_gate_5157b0(w[0], w[1], w[2]); return 0;
        case 0x515B60: return n.welcome_515b60(w[0]);
        case 0x516460: n.acknowledgement_516460(w[0], w[1]); return 0;
        case 0x516500: n.guest_status_516500(w[0], w[1]); return 0;
        case 0x516B10: return n.where_516b10(w[0], w[1]);
        case 0x4545D0: n.session_base_4545d0(self); return self;
        case 0x433270: n.player_433270(self); return self;
        default: throw std::logic_error("twins: a register row without its member");
        }
    }
};

}  // namespace velora::test_support
