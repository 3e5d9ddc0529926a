// The traffic service router: every game call of a traffic run, answered in
// a fixed order, with the book of answered and refused addresses.
#include <algorithm>
#include <span>

#include "bridge/translated_crt.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::platform::traffic_module {

namespace {
namespace VLR_UNITY_ID {

// Both bounds are inclusive: an address below the first or above the last goes to step 5, and only
// the range itself reaches the resource code of step 6.
constexpr u32 kUiFirst = 0x465160;
constexpr u32 kUiLast = 0x4659F0;
// Compared letter for letter with the text of a caught exception in step 3. If the two differ, an
// unknown control part is thrown on instead of being offered to the network services.
constexpr char kUnknownPart[] = "race traffic: unknown control part";

}  // namespace VLR_UNITY_ID
}  // namespace

void Run::routed(u32 x86) {
    ++traffic->routed[x86];
    traffic->last_service = x86;
}

// Never returns. operator() relies on this: its last statement is a call to this method, with no
// return after it.
void Run::missing(u32 x86, const std::string& text) {
    ++traffic->missing[x86];
    throw TrafficUnported(x86, text);
}

// Sends a call back through the whole fixed order of operator(), so it is booked like one from
// outside. Arguments past the twelfth are dropped.
u32 Run::nested(u32 x86, std::initializer_list<u32> args, u32 ecx) {
    PcRaceCall c;
    c.address = x86;
    c.ecx = ecx;
    c.count = static_cast<u32>(std::min<std::size_t>(args.size(), 12));
    std::copy_n(args.begin(), c.count, c.args);
    return (*this)(c);
}

// The precondition of record_u32, which dereferences the pack unchecked. The negative index is
// ruled out before the cast, which would turn -1 into a huge unsigned number.
bool Run::race_selected() const {
    const RaceAssetPack* pack = context->start.race_pack;
    const std::int32_t index = context->scene_world.start_words.mission_race_index;
    return pack != nullptr && index >= 0 && static_cast<u32>(index) < pack->count;
}

// Records are 68 bytes apart: index 3 with offset 8 reads at records_offset + 212. The sum is made
// in 64 bits so that it cannot wrap before the bounds check.
u32 Run::record_u32(u32 offset) const {
    const RaceAssetPack& pack = *context->start.race_pack;
    const std::uint64_t at = pack.records_offset +
                             std::uint64_t{static_cast<u32>(context->scene_world.start_words.mission_race_index)} * 68 +
                             offset;
    // A word ending exactly at the end of the file passes. The cast is there because the refusal
    // is written to the book from a const method.
    if (at + 4 > pack.bytes.size()) const_cast<Run*>(this)->missing(0x4F1A90, "Races record outside Races.bin");
    return driving::Bytes::load32(pack.bytes.data() + at);
}

driving::Bytes Run::ev(u32 address) const { return race->memory.bytes(address, 4336); }

driving::Bytes Run::params(u32 work) const { return race->memory.bytes(race->memory.u32(work + 0x2B4), 9808); }

// The first step that knows the address wins, so moving a step changes who answers an address that
// two of them know.
u32 Run::operator()(const PcRaceCall& call) {
    using namespace VLR_UNITY_ID;
    const u32 y = call.address;
    const u32 count = std::min<u32>(call.count, 12);
    u32 result = 0;
    if (inline_service(call, result)) return result;  // 1

    if (native_race_manager_call(*context, y, call.args, count, result, true) != 0) {  // 2
        routed(y);
        return result;
    }

    if (context->frontend.event.race_variant == 4 && race != nullptr) {  // 3
        try {
            result = control_part == nullptr
                         ? traffic_control_part(*race, y, call.args[0], call.args[1], call.args[2])
                         : control_part(*race, y, call.args[0], call.args[1], call.args[2]);
            routed(y);
            return result;
        } catch (const std::logic_error& e) {
            // Only the unknown-part text lets the call fall through to the network services; any
            // other logic error goes on to the caller.
            if (std::string_view(e.what()) != kUnknownPart) throw;
        }
        if (traffic_network_call(*race, y, call.ecx, call.args, count, result)) {
            routed(y);
            return result;
        }
        if (network_cars_translated(y)) {
            const TranslatedModule module = network_cars_module(matrices, &context->frontend.random_seed);
            // The set's calls out take the same road as those of its other
            // entries: the guest printf answers 0 here too.
            PcRaceContext& run = *race;
            const PcCallService filter = [&run](const PcRaceCall& c) -> u32 { return traffic_network_filter(run, c); };
            routed(y);
            return translated_call_list(race->memory, filter, module, y, {call.eax, call.ecx},
                                        std::span<const u32>(call.args, count));
        }
    }

    if (y == 0x580C38 && traffic->request_heap) {  // 4: operator delete, the request heap's free
        routed(y);
        traffic->request_heap->free(call.args[0]);
        return 0;
    }
    // Operator delete has been answered above whenever there is a request heap, so it does not get
    // this far with one.
    if (traffic->request_heap && translated_crt_call(traffic->memory, *traffic->request_heap, call, result)) {
        routed(y);
        return result;
    }

    if (y < kUiFirst || y > kUiLast) {  // 5
        if (race != nullptr && bulk_translated(y)) {
            routed(y);
            return bulk_call(race->memory, race->service, call, matrices, &context->frontend.random_seed, nullptr);
        }
        missing(y, "traffic service not ported");
    }

    const driving::Bytes view = traffic->memory.bytes(call.ecx, 160);  // 6
    if (y == kUiFirst) {
        routed(y);
        // A constructor answers with its object, hence ecx as the result.
        if (title_ui_resource_construct_465160(view.data, static_cast<std::size_t>(view.size))) return call.ecx;
        missing(kUiFirst, "465160 resource construct");
    }
    FrontendUiResources ui;
    ui.sprites = &context->frontend.sprites;
    ui.error = 0;
    if (ui.call(y, view, call.args, count, result) && ui.error == 0) {
        routed(y);
        return result;
    }
    // When the resource code names an address of its own in error, that one is booked as missing,
    // not the address called.
    missing(ui.error != 0 ? ui.error : y, "sprite resource service");
}

}  // namespace velora::platform::traffic_module
