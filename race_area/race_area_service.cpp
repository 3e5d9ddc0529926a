// The race area's call service: every game routine that race-area code
// calls by x86 address is answered here natively, handed to the race
// manager, answered by the C runtime on the traffic heap, run translated,
// or refused (counted, the first refusal latched).
#include <algorithm>
#include <array>
#include <cstring>

#include "bridge/translated_crt.h"
#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_hud_draws.h"
#include "race/race_robots.h"
#include "race/race_traffic.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_service.h"
#include "race_core/driving_routines.h"
#include "render/pc_scene_renderer.h"
#include "runtime/course_data.h"
#include "runtime/native_runtime_context.h"
#include "runtime/runtime_prepare.h"
#include "runtime/scene_world.h"
#include "translated/bulk/bulk_set.h"
#include "vehicle/course_surface.h"

namespace velora::platform::race_area {

namespace {

// Addresses whose refusal answers 0 instead of throwing. The list must stay in ascending order
// because soft_address uses a binary search; a misplaced entry could go unfound, and its refusal
// would then throw.
constexpr u32 kSoft[] = {0x407C30, 0x407E40, 0x4103A0, 0x4103F0, 0x4249F0, 0x4278C0, 0x429920, 0x4299C0,
                         0x42DEB0, 0x42DFB0, 0x43DE50, 0x4401D0, 0x440CD0, 0x440D10, 0x448990, 0x448AD0,
                         0x44A1A0, 0x44FC60, 0x4502D0, 0x450310, 0x451DD0, 0x46C260, 0x46C2C0, 0x46C360,
                         0x46C4C0, 0x46FC30, 0x4AF550, 0x4AF560, 0x4AF570, 0x4AF580, 0x4AF590, 0x4AFB40,
                         0x4AFB50, 0x4AFB70, 0x4AFB80, 0x4AFD90, 0x4EF850, 0x4EF860, 0x4EFAF0, 0x4EFB50,
                         0x4EFD20, 0x4F03A0, 0x4F0600, 0x4F0D10, 0x4F11B0, 0x4F21C0};
// Stops the build when an entry is added or dropped without updating the count. It does not check
// the order.
static_assert(std::size(kSoft) == 46);

// Reached through fallback. Only 0x4502D0 and 0x450310 are also in kSoft, so without an answer
// from the manager those two return 0 and the other six throw. The search over this set is linear,
// so its order is free.
constexpr u32 kManagerSet[] = {0x44FF10, 0x450130, 0x4502C0, 0x4502D0, 0x450300, 0x450310, 0x450380, 0x450630};

// Every call in this set goes to scene_effect. 0x4AF5A0, 0x4AFB60, 0x4AFB90 and 0x4AFBA0 are not
// soft, so these four throw when the setter cannot answer.
constexpr u32 kSceneEffects[] = {0x4AF550, 0x4AF560, 0x4AF570, 0x4AF580, 0x4AF590, 0x4AF5A0, 0x4AFB40,
                                 0x4AFB50, 0x4AFB60, 0x4AFB70, 0x4AFB80, 0x4AFB90, 0x4AFBA0, 0x4AFD90};

// The stage objects, lanes and row tables with the collision release.
constexpr u32 kStageObjects[] = {0x43DE50, 0x4EF850, 0x4EF860, 0x4EFAF0, 0x4EFB50, 0x4EFD20, 0x4F03A0,
                                 0x4F0430, 0x4F0600, 0x4F0910, 0x4F0CB0, 0x4F0D10, 0x4F10D0, 0x4F11B0};

// The request manager's routines the course set-up leaves open.
constexpr u32 kRequests[] = {0x46C240, 0x46C250, 0x46C260, 0x46C2C0, 0x46C380, 0x46C4C0};

// The array is taken by reference so that its length is deduced and std::end works; a pointer
// would lose the length.
template <std::size_t N>
bool in(const u32 (&set)[N], u32 x86) {
    return std::find(std::begin(set), std::end(set), x86) != std::end(set);
}

// The report's firsts() unpacks entries with the same shift, so the two have to change together.
constexpr u32 kFrameShift = 32;

}  // namespace

bool soft_address(u32 x86) { return std::binary_search(std::begin(kSoft), std::end(kSoft), x86); }

// Counts an answered call; the old count of 0 marks the first one, which is also stored with its
// frame. Cases that call this before their own checks count a call that then throws under both
// routed and missing.
void Service::routed(u32 x86) {
    if (runtime->routed[x86]++ == 0)
        runtime->routed_first.push_back(std::uint64_t{runtime->frame} << kFrameShift | x86);
}

// Counts a refused call and notes the first frame of each address. A first_fault_pc of 0 means
// that nothing is latched yet, so only the first refusal of the runtime sets the fault text.
void Service::count_missing(u32 x86, const std::string& reason) {
    if (runtime->missing[x86]++ == 0)
        runtime->missing_first.push_back(std::uint64_t{runtime->frame} << kFrameShift | x86);
    if (runtime->first_fault_pc == 0) {
        runtime->first_fault_pc = x86;
        runtime->first_fault = "PC " + hex(x86) + ": " + reason;
    }
}

// Always throws, even for a soft address. Cases use it directly when an answer of 0 would mislead
// the caller.
void Service::missing_value(u32 x86, const std::string& reason) {
    count_missing(x86, reason);
    throw PcRaceMissingService(x86, reason);
}

// The soft test comes first because missing_value does its own counting; either way the refusal is
// counted once.
u32 Service::missing(u32 x86, const std::string& reason) {
    if (!soft_address(x86)) missing_value(x86, reason);
    count_missing(x86, reason);
    return 0;
}

// Reads at most 260 bytes including the terminator, so the longest accepted string has 259
// characters. Without a zero byte in that range it throws and does not return a cut text.
std::string Service::exe_string(u32 address) {
    std::string text;
    for (u32 i = 0; i < 260; ++i) {
        const std::uint8_t c = runtime->memory.u8(address + i);
        if (c == 0) return text;
        text.push_back(static_cast<char>(c));
    }
    throw std::runtime_error("PC string at " + hex(address) + " not terminated");
}

// The id is recorded even when no request hook is set, so the report's sound count covers requests
// that nobody received.
void Service::sound_request(u32 id) {
    runtime->sound_requests.push_back(id);
    const NativeRaceAreaInputs& in = context->race_area_inputs;
    if (in.effect_request != nullptr) in.effect_request(in.effect_user, id);
}

// The type indexes the lanes without a range test, so callers must pass 0 to 3. A lane whose run
// flag is not 1 is handed on as absent with an empty header.
u32 Service::course_end_position(u32 type) {
    const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
    const driving::CourseCollisionTables& lane = tables.lanes[type];
    const bool present = lane.run_flag_b == 1;
    return driving::pc_course_end_position({present ? lane.header : driving::Bytes(), present, lane.length_table});
}

// The query mode picks the source: 3 returns the key already stored in the inputs, 1 searches the
// course surface under the camera, 0 goes by the car record, and any other mode gives 0xFFFF.
u32 Service::camera_key_487320() {
    NativeRaceAreaInputs& in = context->race_area_inputs;
    switch (in.camera_query_mode) {
    case 3:
        return in.camera_key;
    case 1: {
        // The course query takes a reference to the renderer's matrix stack, so it cannot run
        // without a renderer.
        if (renderer == nullptr) missing_value(0x487320, "camera course query needs the renderer matrices");
        const driving::CourseWorldTables tables = context->game_mode.world.tables_or_empty();
        // The query runs over the context's course query work.
        driving::EasyLctPredictionState prediction;
        std::copy_n(in.course_query.begin(), 16, prediction.slots.begin());
        prediction.index = in.course_query[16];
        prediction.predicted = in.course_query[17];
        driving::CourseWorldQuery query{tables, renderer->matrix_stack, prediction};
        driving::CourseProbe probe{in.camera_position[0], in.camera_position[1], in.camera_position[2]};
        // All bits set stands for no polygon, which key_of turns into key 0.
        u32 polygon = 0xFFFFFFFF;
        const u32 status = driving::get_y_position_prog(query, 256, probe, &polygon, nullptr, nullptr);
        // The 18 words go back after the query, 16 slots, then the index, then the predicted
        // value, so that the next query continues from this prediction.
        std::copy_n(prediction.slots.begin(), 16, in.course_query.begin());
        in.course_query[16] = prediction.index;
        in.course_query[17] = prediction.predicted;
        const driving::CourseCollisionTables& primary = tables.lanes[0];
        // Keys are 16-bit values, one per polygon, so polygon 5 has its key at byte 10 of the
        // length table.
        auto key_of = [&primary](std::uint64_t p) -> u32 {
            if (p == 0xFFFFFFFF) return 0;
            return primary.length_table.u16(static_cast<std::size_t>(2 * p));
        };
        // Any status but 1 uses the polygon the query reported. Status 1 goes on to a search for
        // the nearest polygon, and that search gives 0xFFFF when the lane's tables cannot support
        // it.
        if (status != 1) return key_of(polygon);
        if ((primary.valid & 1) == 0 || primary.polygon_table.size == 0 || primary.run_flag_b != 1 ||
            primary.header.size < 16)
            return 0xFFFF;
        // This header word bounds the search. It is read as signed, so a zero or negative value
        // ends here and cannot become a huge loop count.
        const std::int32_t keyed = primary.header.i32(12);
        if (keyed < 1) return 0xFFFF;
        std::uint64_t best = 0;
        float best_distance = 0.0f;
        // Each polygon record has 64 bytes with a point in the floats at 48, 52 and 56; for
        // polygon 2 these are bytes 176, 180 and 184. Squared distances are enough, since they
        // rank the points in the same order as the distances.
        for (std::uint64_t p = 0; p < static_cast<std::uint64_t>(keyed); ++p) {
            const std::uint64_t record = 64 * p;
            const float dx = primary.polygon_table.f32(static_cast<std::size_t>(record + 48)) - probe.x;
            const float dy = primary.polygon_table.f32(static_cast<std::size_t>(record + 52)) - probe.y;
            const float dz = primary.polygon_table.f32(static_cast<std::size_t>(record + 56)) - probe.z;
            const float xx = dx * dx;
            const float yy = dy * dy;
            const float zz = dz * dz;
            const float distance = (xx + yy) + zz;
            // The first polygon is taken without a comparison. On a tie the later one wins:
            // squared distances 9, 4, 4 select polygon 2.
            if (p == 0 || distance <= best_distance) {
                best = p;
                best_distance = distance;
            }
        }
        return key_of(best);
    }
    case 0: {
        const driving::Bytes car(context->frontend.g_7804b0.data(), context->frontend.g_7804b0.size());
        // A zero word at 92 of the car record gives the 16-bit key at 100. Otherwise the end
        // position of lane 0 is the answer while the word at 0x7D3064 is 0, and 0 after that.
        if (car.u32(92) == 0) return car.u16(100);
        if (runtime->memory.u32(0x7D3064) == 0) return course_end_position(0);
        return 0;
    }
    default:
        return 0xFFFF;
    }
}

// Setters need the work of event 387, so a closed event is refused before the call. A throwing
// setter is turned into a refusal with its text, which gives 0 for a soft address and
// PcRaceMissingService for the rest.
u32 Service::scene_effect(const PcRaceCall& call) {
    const u32 x86 = call.address;
    if (context->events.slots[387].argument == 0) return missing(x86, "SCN_EFC (event 387) work not open");
    u32 out = 0;
    bool answered = false;
    std::string fault;
    try {
        answered = native_race_effects_setter(*context, call, out) != 0;
    } catch (const std::exception& e) {
        fault = e.what();
    }
    // The refusal is raised outside the try block; inside it, the exception that missing throws
    // would be caught by the handler above.
    if (!fault.empty()) return missing(x86, "SCN_EFC setter: " + fault);
    if (!answered) return missing(x86, "SCN_EFC setter");
    routed(x86);
    return out;
}

// Tries the remaining sources in a fixed order: the race manager for its own set, the C runtime,
// translated code, then refusal. A manager address never goes on to the later sources, even when
// the hook is unset or declines.
u32 Service::fallback(const PcRaceCall& call) {
    const u32 x86 = call.address;
    if (in(kManagerSet, x86)) {
        u32 eax = 0;
        if (runtime->manager_hook && runtime->manager_hook(call, eax)) {
            routed(x86);
            return eax;
        }
        return missing(x86, "race manager (event 359, 7D39xx) not ported: hook unset");
    }
    NativeRaceTraffic& traffic = native_race_traffic(*context);
    u32 eax = 0;
    // The heap is tested first because the call dereferences it; without one the C runtime step is
    // passed over.
    if (traffic.request_heap && translated_crt_call(runtime->memory, *traffic.request_heap, call, eax)) {
        routed(x86);
        return eax;
    }
    // Translated code needs the race context for its matrices and for the service that handles the
    // game calls it makes in turn.
    if (race != nullptr && bulk_translated(x86)) {
        routed(x86);
        return bulk_call(runtime->memory, race->service, call, &race->matrices, &context->frontend.random_seed, nullptr);
    }
    return missing(x86, "not ported");
}

u32 Service::operator()(const PcRaceCall& call) { return dispatch(call); }

// Banks get the first chance, then the address sets, then the switch; whatever is left goes to
// fallback. Routines without a result answer 0, and yes-or-no routines answer 1 or 0.
u32 Service::dispatch(const PcRaceCall& call) {
    const u32 x86 = call.address;
    const u32* a = call.args;
    NativeRuntimeContext& c = *context;
    u32 eax = 0;
    if (bank_call(call, eax)) return eax;
    if (in(kSceneEffects, x86)) return scene_effect(call);
    // An address in this set may still be declined by object_call, and only then does fallback
    // look for another source.
    if (in(kStageObjects, x86)) return object_call(call, eax) ? eax : fallback(call);
    if (in(kRequests, x86)) {
        std::array<std::uint8_t, 64> matrix{};
        driving::PcMatrixStack local{matrix.data(), matrix.size(), 0, 0, 1};
        // Without a race context the request routines work on a local stack with room for one
        // 64-byte matrix.
        driving::PcMatrixStack& stack = race != nullptr ? race->matrices : local;
        // At most 12 argument words are passed on, however many the call claims.
        if (native_race_requests_call(c, stack, x86, a, std::min<u32>(call.count, 12), eax)) {
            routed(x86);
            return eax;
        }
        return fallback(call);
    }
    switch (x86) {
    case 0x407C30:
    case 0x407E40: {
        // Both light routines are soft, so without a renderer the call is counted as missing and
        // answers 0.
        if (renderer == nullptr) return missing(x86, "no renderer (light tables 899B98)");
        routed(x86);
        const driving::Bytes lights(renderer->environment.bytes.data(), PcSceneEnvironment::kLightBytes);
        if (x86 == 0x407C30)
            race_light_word_407c30(lights, a[0], a[1], a[2], a[3]);
        else
            race_light_words_407e40(lights, a[0], a[1], a[2], a[3], a[4], a[5]);
        return 0;
    }
    case 0x40ECB0:
        routed(x86);
        return c.race_area_inputs.word_40ecb0;
    case 0x4103A0:
        routed(x86);
        // The mode is kept in the runtime even when there is no renderer. A renderer receives only
        // the first element of the result.
        runtime->shader_mode = race_shader_mode_4103a0(a[0], a[1]);
        if (renderer != nullptr) renderer->shader_globals.mode = runtime->shader_mode[0];
        return 0;
    case 0x4249F0:
        routed(x86);
        sound_request(a[0]);
        return 0;
    case 0x427700:
        routed(x86);
        return c.sound.request_427700(a[0]) ? 1 : 0;
    case 0x4278C0:
        routed(x86);
        c.race_area_inputs.unloaded_sound_banks.push_back(a[0]);
        // The bank number is the second byte of the id, so 0x1234 unloads bank 0x12, while the
        // full id is recorded.
        c.sound.unload_4278d0((a[0] >> 8) & 0xFF);
        return 0;
    case 0x4299C0:
    case 0x42DFB0:
        // These two count as answered but have no effect.
        routed(x86);
        return 0;
    case 0x43D470:
        routed(x86);
        // course_end_position indexes the lanes directly, so the type is checked here. The address
        // is not soft, and a bad type throws.
        if (a[0] >= 4) missing_value(x86, "course type outside 0..3");
        return course_end_position(a[0]);
    case 0x43DBA0:
        routed(x86);
        return native_scene_owner_collision_43dba0(c, a[0], a[1]);
    case 0x43F960:
        routed(x86);
        return race_preset_43f960(c.start.preset) ? 1 : 0;
    // The close leaves the slot in ECX, as the game's does, for a translated
    // caller.
    case 0x4401D0:
        routed(x86);
        driving::event_close_4401d0(c.events, a[0]);
        pc_answer_ecx(call, a[0]);
        return 0;
    case 0x440CD0:
        routed(x86);
        return release_440cd0(a[0]);
    case 0x440D10:
        routed(x86);
        driving::push_alloc_state_a_440d10(runtime->allocator_states, a[0]);
        return 0;
    case 0x440D30:
        routed(x86);
        return driving::pop_alloc_state_a_440d30(runtime->allocator_states);
    case 0x440D50:
        routed(x86);
        driving::push_alloc_state_b_440d50(runtime->allocator_states, a[0]);
        return 0;
    case 0x440D70:
        routed(x86);
        return driving::pop_alloc_state_b_440d70(runtime->allocator_states);
    case 0x44A1A0:
        routed(x86);
        native_scene_owner_environment_reset_44a080(c);
        return 0;
    case 0x44AA80:
        routed(x86);
        return native_scene_owner_environment_44aa80(c, a[0], a[1], a[2]);
    case 0x44BC60: {
        routed(x86);
        const std::int32_t value = static_cast<std::int32_t>(a[0]);
        // Below 340, multiples of 100 request sound 136 and multiples of 160 request sound 135. A
        // value of 0 requests both, 136 first; 200 requests only 136, and 320 only 135.
        if (value < 340) {
            if (value % 100 == 0) sound_request(136);
            if (value % 160 == 0) sound_request(135);
        }
        return 0;
    }
    case 0x44C310: {
        routed(x86);
        // A slot the area left idle starts a new stage's load: the lane the
        // last stage filled is emptied first.
        if (a[1] < 2 && runtime->memory.u32(0x7D2E70 + 4 * a[1]) == 0) {
            // The test on a[1] keeps the lane index to 0 or 1; slot 1 has its word at 0x7D2E74.
            // Swapping with an empty vector releases the old buffer, whereas clear() could keep
            // its capacity.
            NativeSceneByteLane& lane = c.scene_world.geometry.lanes[a[1]];
            lane.state = kLaneNotAsked;
            std::vector<std::uint8_t>().swap(lane.bytes);
            lane.identity = {};
        }
        return native_scene_owner_geometry_44c310(c, a[0], a[1]);
    }
    case 0x44F880:
        routed(x86);
        return poll_44f880(a[0]);
    case 0x44FC60:
        routed(x86);
        return take_44fc60(a[0], a[1], a[2], a[3]);
    case 0x44FD80:
        routed(x86);
        return submit_44fd80(a[0], a[1]);
    case 0x451350:
        if (runtime->manager_hook && runtime->manager_hook(call, eax)) {
            routed(x86);
            return eax;
        }
        // missing_value throws, so control does not run on into the next case.
        missing_value(x86, "451350 index " + std::to_string(a[0]) + ": race manager hook unset");
    case 0x451DD0:
        routed(x86);
        if (race == nullptr) missing_value(x86, "sky reset without a race context");
        race_sky_reset_451dd0(*race);
        return 0;
    case 0x451E90:
        routed(x86);
        if (race == nullptr) missing_value(x86, "sky step without a race context");
        return race_sky_step_451e90(*race) ? 1 : 0;
    case 0x4556F0:
        // The fixed answer holds only while network_manager is not 1. The check comes before
        // routed, so a refused call is not counted as answered.
        if (c.race_area_inputs.network_manager == 1) missing_value(x86, "7F1930/7F1884 with a network manager");
        routed(x86);
        return 1;
    case 0x455B80:
    case 0x455BA0:
    case 0x455BD0:
        if (c.race_area_inputs.network_manager == 1) missing_value(x86, "7F1930 with a network manager");
        routed(x86);
        return 0;
    case 0x45AEE0:
        routed(x86);
        if (!c.race_end) return 1;  // the race end's state word starts at 2
        // The bytes are joined lowest first, and only a word of 2 answers 1. The top byte is cast
        // to unsigned before the shift because a value from 0x80 up would not fit an int. A block
        // that guest() does not find answers 0, unlike an absent race end, which answers 1.
        if (const std::uint8_t* word = c.race_end->guest(0x7F1960, 4))
            return (word[0] | word[1] << 8 | word[2] << 16 | static_cast<std::uint32_t>(word[3]) << 24) == 2 ? 1 : 0;
        return 0;
    case 0x45C470:
    case 0x45DFB0:
    case 0x45E000:
    case 0x47FBD0: {
        std::string error;
        // The HUD service supplies the reason for its refusal, and that text becomes the fault
        // text.
        if (!native_race_hud_service(c, x86, a, std::min<u32>(call.count, 12), eax, error)) missing_value(x86, error);
        routed(x86);
        return eax;
    }
    case 0x46C360:
        routed(x86);
        driving::runtime_course_force_mode_46c360(c.game_mode.course, a[0]);
        return 0;
    case 0x46C500:
        routed(x86);
        // Without a session the answer is 0 and the second word is not touched, so its mapping
        // matters only while a session runs.
        if (guest_word(c.start.g_7f94c0) == 0) return 0;
        if (runtime->memory.find(0x7F94C8, 4) == nullptr) missing_value(x86, "LAN session word 7F94C8 not mapped");
        return runtime->memory.u32(0x7F94C8) == 1 ? 1 : 0;
    case 0x46FC30:
        routed(x86);
        native_race_road_tables_46fc30(c, a[0]);
        return 0;
    case 0x46FE50:
        routed(x86);
        return native_race_road_tables_46fe50(c, a[0], a[1]);
    case 0x4872E0:
        routed(x86);
        driving::runtime_external_block_4872e0(c.race_area_inputs.external_block);
        return c.race_area_inputs.external_block;
    case 0x487320:
        routed(x86);
        return camera_key_487320();
    case 0x48B310:
        routed(x86);
        return c.start.g_830394[0];
    case 0x48B350:
        routed(x86);
        return driving::platform_counter_lt_60_48b350(static_cast<std::int32_t>(guest_word(c.start.g_656234)));
    case 0x495490:
        routed(x86);
        return c.start.owned.byte_495490;
    case 0x4957F0:
        routed(x86);
        return c.scene_world.start_words.mission_byte;
    case 0x49B2D0:
        routed(x86);
        return c.race_area_inputs.word_49b2d0;
    case 0x4F21C0:
        routed(x86);
        // The address is in kSoft, but the direct missing_value call goes round that list, so a
        // failed release throws with the robots' own error text.
        if (!native_rob_motion_group_release_4f21c0(c, a[0])) missing_value(x86, c.race_area_inputs.robot_error);
        return 0;
    default:
        return fallback(call);
    }
}

}  // namespace velora::platform::race_area
