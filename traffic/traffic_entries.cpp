// The traffic module's entry points: every run rebuilds the map, runs one
// routine in a fresh frame with the router as call service, copies back what
// the game may change and latches the first fault of its kind.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "race/race_end.h"
#include "race/race_hud_draws.h"
#include "race/race_traffic.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

namespace velora::platform::traffic_module {

// Must be called from inside a catch handler: the bare throw raises the current exception again to
// sort it by type, and without one the program terminates. It overwrites whatever the latch held,
// so keeping the first fault relies on callers testing latched before they run.
void latch_fault(TrafficLatch& latch, u32 fixed) {
    try {
        // The two types that carry their own address are caught ahead of std::exception; behind
        // it, a type derived from it would lose that address. The rest are filed under the fixed
        // address supplied by the caller.
        throw;
    } catch (const TrafficUnported& e) {
        latch.address = e.address;
        latch.text = e.what();
    } catch (const PcRaceUnmapped& e) {
        latch.address = e.address;
        latch.text = std::string("unmapped PC address: ") + e.what();
    } catch (const std::exception& e) {
        latch.address = fixed;
        latch.text = e.what();
    } catch (...) {
        latch.address = fixed;
        latch.text = "unknown exception";
    }
    latch.latched = true;
}

// Moves results from the traffic state into the context, racers first and then single values. A
// value a routine changes in t is not passed on by this function unless it is listed here.
void copy_back(NativeRuntimeContext& context, NativeRaceTraffic& t) {
    racers_out(context, t);
    set_guest_word(context.mission.g_680ad4, t.traffic_count);
    context.mission.traffic_complement = t.further_count;
    context.mission_events.racer_setup.seed = t.seeds[0];
    set_guest_word(context.mission.g_64e190, t.words_64e190[0]);
    set_guest_word(context.mission.g_64e194, t.words_64e190[1]);
    // The block begins at 0x7F9460, so this word is read 0x60 bytes into it.
    set_guest_word(context.start.g_7f94c0, driving::Bytes::load32(t.request_block.data() + (0x7F94C0 - 0x7F9460)));
}

}  // namespace velora::platform::traffic_module

namespace velora::platform {

namespace {

using traffic_module::Run;
using traffic_module::TrafficUnported;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
using traffic_module::run_in_frame;

// Holds plain pointers and owns nothing, so the context, the traffic state and the matrix stack
// must outlive the run. Callers that draw fill in display or binding afterwards.
Run make_run(NativeRuntimeContext& context, NativeRaceTraffic& t, driving::PcMatrixStack& stack) {
    Run run;
    run.context = &context;
    run.traffic = &t;
    run.matrices = &stack;
    return run;
}

// The hook, the car service and the ranking: one template.
template <class Body>
bool run_traffic(NativeRuntimeContext& context, driving::PcMatrixStack& stack, Body body) {
    // Each user of this template shares the t.traffic latch and the same fallback address, so a
    // fault in the ranking also stops the hook and the car service.
    NativeRaceTraffic& t = native_race_traffic(context);
    Run run = make_run(context, t, stack);
    const bool ok = run_in_frame(context, t, stack, t.traffic, 0x47EC00, run, nullptr, [] {}, body);
    if (!ok) std::fprintf(stderr, "race traffic latched: %s\n", t.traffic.text.c_str());
    return ok;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Maps an address to a routine and runs it. False means not handled, either because the address is
// unknown or because a spawn or mark run has just failed.
bool native_race_traffic_hook(NativeRuntimeContext& context, u32 x86, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    NativeRaceTraffic& t = native_race_traffic(context);
    void (*routine)(PcRaceContext&) = nullptr;
    // Init and control answer true even when their run faults. Once the latch is set, the later
    // calls that reach its test answer true as well and are only counted as skipped.
    bool answer_after_fault = false;
    switch (x86) {
    case 0x47D8B0:
        routine = &traffic_spawn_47d8b0;
        break;
    case 0x47DAC0:
        ++t.inits;
        // The reset comes before the latch test, so it takes place even if an earlier fault was
        // latched.
        t.reset_for_race();
        routine = &traffic_init_47dac0;
        answer_after_fault = true;
        break;
    case 0x47DC00:
        ++t.destroys;
        // Destroy is only counted; no routine runs, and the latch is not consulted.
        return true;
    case 0x47EC00:
        ++t.controls;
        routine = &traffic_control_47ec00;
        answer_after_fault = true;
        break;
    case 0x4B0330:
        routine = &traffic_mark_4b0330;
        break;
    default:
        return false;
    }
    if (t.traffic.latched) {
        ++t.skipped;
        return true;
    }
    if (run_traffic(context, stack, [routine](PcRaceContext& race) { routine(race); })) return true;
    return answer_after_fault;
}

// Serves a single routine for one car. Unlike the hook it answers false when latched, so the
// caller learns that nothing was run.
bool native_race_traffic_car_service(NativeRuntimeContext& context, u32 x86, u32 work,
                                     driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    if (x86 != 0x479670 || work == 0) return false;
    NativeRaceTraffic& t = native_race_traffic(context);
    if (t.traffic.latched) return false;
    return run_traffic(context, stack,
                       [work](PcRaceContext& race) { traffic_control_part(race, 0x479670, work, 0, 0); });
}

bool native_race_traffic_ranking(NativeRuntimeContext& context, u32 argument, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    NativeRaceTraffic& t = native_race_traffic(context);
    if (t.traffic.latched) return false;
    // Counted after the latch test but before the run, so the figure includes a run that faults
    // and leaves out those refused.
    ++t.rankings;
    return run_traffic(context, stack,
                       [argument](PcRaceContext& race) { traffic_control_part(race, 0x476760, argument, 0, 0); });
}

// Scoring has its own latch: a fault here stops later scoring but leaves traffic control running,
// and the other way round.
bool native_race_score(NativeRuntimeContext& context, driving::PcMatrixStack& stack, u32 x86, u32 argument) {
    using namespace VLR_UNITY_ID;
    NativeRaceTraffic& t = native_race_traffic(context);
    if (t.score.latched) {
        ++t.score_skipped;
        return false;
    }
    ++t.score_runs;
    Run run = make_run(context, t, stack);
    NativeRaceEnd& end = native_race_end(context);
    const bool ok = run_in_frame(
        context, t, stack, t.score, x86, run, nullptr,
        [&] {
            native_race_hud_map_thrill(context, t.memory);
            t.memory.map(0x84BCF8, end.guest(0x84BCF8, 4), 4);
        },
        [&](PcRaceContext& race) { traffic_control_part(race, x86, argument, 0, 0); });
    // Printed once per latching fault, as later calls leave at the latch test. The last service is
    // included because it narrows down where the routine stopped.
    if (!ok)
        std::fprintf(stderr, "race score latched: %s (pc %x arg %x, mode %u variant %u, last service %x)\n",
                     t.score.text.c_str(), x86, argument, context.mode.current,
                     context.frontend.event.race_variant, t.last_service);
    return ok;
}

// Runs a thrill routine with the caller's binding, which supplies the renderer, the extra memory
// map and the draw list. The binding is used by pointer and has to stay alive for the whole call.
bool native_race_traffic_thrill(NativeRuntimeContext& context, driving::PcMatrixStack& stack, u32 x86,
                                NativeThrillBinding& binding) {
    using namespace VLR_UNITY_ID;
    NativeRaceTraffic& t = native_race_traffic(context);
    if (t.thrill.latched) {
        ++t.thrill_skipped;
        return false;
    }
    ++t.thrill_runs;
    Run run = make_run(context, t, stack);
    run.binding = &binding;
    run.display = binding.renderer;
    // A draw list is handed over only when the binding asks for display; otherwise the run gets
    // none.
    const bool ok = run_in_frame(
        context, t, stack, t.thrill, x86, run, binding.display ? binding.draws : nullptr,
        [&] {
            // The binding's callback maps its own data into the traffic memory. Without one, the
            // gap is reported through service_hole under the name thrill.map.
            if (binding.map != nullptr)
                binding.map(binding.user, t.memory);
            else
                driving::service_hole("native_race_traffic_thrill", "thrill.map");
        },
        [&](PcRaceContext& race) {
            // A thrill_part set in the traffic state takes over from the common router for these
            // calls.
            if (t.thrill_part != nullptr)
                t.thrill_part(race, x86);
            else
                traffic_control_part(race, x86, 0, 0, 0);
        });
    if (!ok) {
        std::fprintf(stderr, "thrill chase latched: %s\n", t.thrill.text.c_str());
        if (std::getenv("VLR_THRILL_DEBUG") != nullptr)
            for (u32 slot = 16; slot < driving::kEventSlotCount; ++slot) {
                const driving::PcEventSlot& s = context.events.slots[slot];
                // Slots with both low flag bits clear are left out of the dump.
                if ((s.flags & 3u) == 0) continue;
                std::fprintf(stderr, "  event %x flags %x work %x init %x ctrl %x fn %x\n", slot, s.flags, s.argument,
                             s.init, s.control, s.routine_index);
            }
    }
    return ok;
}

// Answers a query, so it uses a throwaway latch: an earlier fault does not block it, and a fault
// here does not stop traffic. The answer is read as signed, so 0xFFFFFFFF arrives as -1, and out
// is untouched on failure.
bool native_race_traffic_cs_diff(NativeRuntimeContext& context, driving::PcMatrixStack& stack, u32 a, u32 b,
                                 std::int32_t& out) {
    using namespace VLR_UNITY_ID;
    NativeRaceTraffic& t = native_race_traffic(context);
    Run run = make_run(context, t, stack);
    TrafficLatch none;
    u32 value = 0;
    if (!run_in_frame(context, t, stack, none, 0x46F990, run, nullptr, [] {},
                      [&](PcRaceContext& race) { value = traffic_control_part(race, 0x46F990, a, b, 0); }))
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// Only three routines may be called this way. As with the difference query, the latch is local and
// the shared ones stay as they are; out counts only when the result is true.
bool native_race_traffic_car_call(NativeRuntimeContext& context, u32 x86, u32 argument,
                                  driving::PcMatrixStack& stack, u32& out, std::string& error) {
    using namespace VLR_UNITY_ID;
    if (x86 != 0x46E4B0 && x86 != 0x46E740 && x86 != 0x504E70) return false;
    NativeRaceTraffic& t = native_race_traffic(context);
    Run run = make_run(context, t, stack);
    TrafficLatch none;
    // The error string takes the exception's own message.
    if (!run_in_frame(context, t, stack, none, x86, run, nullptr, [] {}, [&](PcRaceContext& race) {
            try {
                out = traffic_control_part(race, x86, argument, 0, 0);
            } catch (const std::exception& e) {
                error = e.what();
                // Thrown again so that run_in_frame still sees the failure. Swallowing it here
                // would make a broken call look like a success.
                throw;
            }
        }))
        return false;
    return true;
}

namespace {
namespace VLR_UNITY_ID {

// The gate for native_race_traffic_object_invoke: an address not in this list is declined there
// with false. Display routines sit in their own list because they go through a separate entry
// point with a renderer.
constexpr u32 kObjectCallbacks[] = {
    0x4A8A60, 0x4A8A70, 0x4A8B50, 0x4A8BA0, 0x4A8C20, 0x4A8C60, 0x4A9010, 0x4A9C50, 0x4A9C70, 0x4A9C80,
    0x4A9F40, 0x4A9F80, 0x4AA070, 0x4AA560, 0x4AA620, 0x4AA7D0, 0x4AA920, 0x4AADA0, 0x4AADC0, 0x4AAFC0,
    0x4AB160, 0x4AB1F0, 0x4AB2B0, 0x4AB2E0, 0x4AB760, 0x4AB960, 0x4AB9B0, 0x4ABCD0, 0x4ABE40, 0x4ABF20,
    0x4AC200, 0x4AC440, 0x4AC790, 0x4AC8C0, 0x4ACB00, 0x4ACBC0, 0x4ACD50, 0x4ACDE0, 0x4AEF50};
constexpr u32 kObjectDisplays[] = {0x4A8A90, 0x4A8D80, 0x4A9030, 0x4A9DF0};

// The array is taken by reference so that its length is deduced; an address added to a list is
// picked up without a count to update.
template <std::size_t N>
bool holds(const u32 (&set)[N], u32 x86) {
    for (u32 v : set)
        if (v == x86) return true;
    return false;
}

}  // namespace VLR_UNITY_ID
}  // namespace

namespace {
namespace VLR_UNITY_ID {

void objects_latched_line(const NativeRuntimeContext& context, const NativeRaceTraffic& t) {
    std::fprintf(stderr, "course objects latched: %s (mode %u variant %u, last service %x)\n", t.objects.text.c_str(),
                 context.mode.current, context.frontend.event.race_variant, t.last_service);
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Runs one course object callback for the current event slot. False means the callback is not
// handled here; a skipped or faulting one still answers true.
bool native_race_traffic_object_invoke(NativeRuntimeContext& context, u32 callback, driving::PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    // Setting VLR_NO_OBJECTS to any value, even an empty one, declines these callbacks. The
    // display entry point does not look at it.
    if (std::getenv("VLR_NO_OBJECTS") != nullptr || !holds(kObjectCallbacks, callback)) return false;
    NativeRaceTraffic& t = native_race_traffic(context);
    const u32 slot = context.events.current;
    // A current slot outside the table gives no event, and the callback then runs with a work
    // address of 0.
    const driving::PcEventSlot* event = slot < driving::kEventSlotCount ? &context.events.slots[slot] : nullptr;
    const u32 work = event != nullptr ? event->argument : 0;
    if (std::getenv("VLR_OBJECTS_TRACE") != nullptr)
        std::fprintf(stderr, "[objects] frame %u event %x callback %x work %x flags %x\n", context.frame_number, slot,
                     callback, work, event != nullptr ? event->flags : 0u);
    // The kind is told by address: the one destroy routine first, then a match with the slot's
    // init, and the rest as control. This comes before the latch test, so the totals include
    // skipped calls.
    if (callback == 0x4AEF50)
        ++t.object_dest;
    else if (event != nullptr && callback == event->init)
        ++t.object_init;
    else
        ++t.object_ctrl;
    if (t.objects.latched) {
        ++t.object_skipped;
        return true;
    }
    Run run = make_run(context, t, stack);
    if (!run_in_frame(context, t, stack, t.objects, 0x4A8A90, run, nullptr, [] {}, [&](PcRaceContext& race) {
            // A 0 from the dispatcher means it did not take the callback. Throwing turns that into
            // a fault whose address is the callback itself.
            if (traffic_object_callback(race, callback, work) == 0)
                throw TrafficUnported(callback, "course object callback");
        }))
        objects_latched_line(context, t);
    return true;
}

// The drawing half of the course objects. It shares the t.objects latch with the callbacks, so a
// fault on either side stops both.
bool native_race_objects_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, u32 callback, u32 work) {
    using namespace VLR_UNITY_ID;
    if (!holds(kObjectDisplays, callback)) return false;
    NativeRaceTraffic& t = native_race_traffic(context);
    if (std::getenv("VLR_OBJECTS_TRACE") != nullptr)
        std::fprintf(stderr, "[objects] frame %u display %x work %x\n", context.frame_number, callback, work);
    if (t.objects.latched) {
        ++t.object_skipped;
        return true;
    }
    driving::PcMatrixStack& stack = renderer.matrix_stack;
    Run run = make_run(context, t, stack);
    run.display = &renderer;
    // The list keeps its capacity from frame to frame.
    std::vector<PcVehicleDrawCall>& draws = t.object_draws;
    // Must be emptied first, or the draws of the previous call would be issued again.
    draws.clear();
    if (!run_in_frame(
            context, t, stack, t.objects, 0x4A8A90, run, &draws,
            [&] { t.memory.map(0x899B98, renderer.environment.bytes.data(), PcSceneEnvironment::kLightBytes); },
            [&](PcRaceContext& race) {
                if (traffic_object_callback(race, callback, work) == 0)
                    throw TrafficUnported(callback, "course object display");
            })) {
        objects_latched_line(context, t);
        // Leaves before the list is executed, so a half-filled list from a faulting routine is not
        // drawn.
        return true;
    }
    // Counts completed runs only, in contrast to the init and control totals.
    ++t.object_disp;
    try {
        native_race_draw_list_execute(context, renderer, draws);
    } catch (const std::exception& e) {
        // A failure while drawing does not latch: it is counted, the next call tries again, and
        // the text is kept only if none is stored yet.
        ++t.draw_faults;
        if (t.objects.text.empty()) t.objects.text = std::string("object draw list: ") + e.what();
    }
    return true;
}

// Recognises a car by its whole set of init, control and destructor. A mixed set fails: init
// 0x4A5F10 with control 0x4A5C70 matches no row, although each appears in one.
bool native_traffic_car_slot(const driving::PcEventSlot& s) {
    const bool network_destroy = s.destructor == 0x49A650;
    if (s.init == 0x4A5F10 && s.control == 0x4A60D0 && network_destroy) return true;
    if (s.init == 0x4A5B90 && s.control == 0x4A5C70 && network_destroy) return true;
    // Either network init is also accepted with the control routine that the other cars use.
    if ((s.init == 0x4A5B90 || s.init == 0x4A5F10) && s.control == 0x47E780 && network_destroy) return true;
    return (s.init == 0x4704A0 || s.init == 0x4AD280 || s.init == 0x4AD310) && s.control == 0x47E780 &&
           s.destructor == 0x470560;
}

namespace {
namespace VLR_UNITY_ID {

// The address is written as bare upper-case hex. Eight digits and the terminator fit the buffer
// with room to spare.
void append_latch(std::string& out, const char* head, const TrafficLatch& l) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%X", l.address);
    out += head;
    out += buf;
    out += " (" + l.text + ")";
}

// One item per address in ascending order, since the map is sorted: address 0x47EC00 with a count
// of 3 prints as " 47EC00x3".
void append_book(std::string& out, const char* head, const std::map<u32, u32>& book) {
    out += head;
    for (const auto& [address, count] : book) {
        char buf[40];
        std::snprintf(buf, sizeof buf, " %Xx%u", address, count);
        out += buf;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Builds a one-line report and changes nothing.
std::string native_race_traffic_status(const NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    // Looks at the pointer directly, so asking for the status before any traffic has run does not
    // need a traffic state.
    if (!context.traffic) return "race traffic: not started";
    const NativeRaceTraffic& t = *context.traffic;
    auto n = [](u32 v) { return std::to_string(v); };
    std::string s = "race traffic inits=" + n(t.inits) + " controls=" + n(t.controls) + " destroys=" + n(t.destroys) +
                    " cars: init=" + n(t.car_inits) + " ctrl=" + n(t.car_controls) + " dest=" + n(t.car_destroys) +
                    " rankings=" + n(t.rankings) + " skipped=" + n(t.skipped) +
                    " texture_swaps_not_applied=" + n(t.swaps_not_applied) + " latched=" + n(t.traffic.latched);
    if (t.traffic.latched) append_latch(s, " fault=", t.traffic);
    // This group and the two after it appear only once they have something to tell, a count or a
    // latch, which keeps the line short in races that do not use them.
    if (t.object_init != 0 || t.object_ctrl != 0 || t.object_disp != 0 || t.objects.latched) {
        s += " objects init=" + n(t.object_init) + " ctrl=" + n(t.object_ctrl) + " disp=" + n(t.object_disp) +
             " dest=" + n(t.object_dest) + " skipped=" + n(t.object_skipped) + " draw_faults=" + n(t.draw_faults) +
             " sprites_pending=" + n(static_cast<u32>(t.pending_draws.size()));
        if (t.objects.latched) append_latch(s, " OBJECTS LATCHED fault=", t.objects);
    }
    if (t.thrill_runs != 0 || t.thrill.latched) {
        s += " thrill runs=" + n(t.thrill_runs) + " skipped=" + n(t.thrill_skipped) +
             " mode7f2428=" + n(guest_word(context.race.g_7f2428));
        if (t.thrill.latched) append_latch(s, " THRILL LATCHED fault=", t.thrill);
    }
    if (t.score_runs != 0 || t.score.latched) {
        s += " score runs=" + n(t.score_runs) + " skipped=" + n(t.score_skipped);
        if (t.score.latched) append_latch(s, " SCORE LATCHED fault=", t.score);
    }
    append_book(s, " routed:", t.routed);
    append_book(s, " missing:", t.missing);
    return s;
}

}  // namespace velora::platform
