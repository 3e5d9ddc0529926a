// The robots' call hook: one switch over the callee of every game call a
// robot or AUTOSCENE run makes. What no row names goes to the race
// manager, then to the bulk set, then is refused with its address.
#include <algorithm>
#include <cstring>
#include <string>

#include "bridge/pc_matrix_stack.h"
#include "bridge/sound_ring.h"
#include "effects/scene_effects.h"
#include "frontend/frontend_text.h"
#include "install/embedded_exe_ranges.h"
#include "install/retail_asset_store.h"
#include "race/lan_local_player.h"
#include "race/race_area_manager.h"
#include "race/race_effects.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "race/race_score.h"
#include "race_area/race_area_leaves.h"
#include "render/pc_flush.h"
#include "render/pc_matrix_rows.h"
#include "render/pc_render_globals.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "robots/object_db.h"
#include "robots/robot_chains.h"
#include "robots/robot_flag.h"
#include "robots/robot_display.h"
#include "robots/robot_files.h"
#include "robots/robot_motion.h"
#include "robots/robot_work.h"
#include "robots/robots_module.h"
#include "runtime/event_control.h"
#include "runtime/exe_view.h"
#include "runtime/native_runtime_context.h"
#include "runtime/race_services.h"
#include "translated/bulk/bulk_set.h"

namespace velora::platform {
namespace robots_detail {

using u32 = std::uint32_t;

// Serves the calls of a run through a Hook that make_hook wraps: operator() keeps the log and the
// tallies, row picks the answer by callee address, and fallback hands on what row does not name.
// Pointers among the arguments are guest addresses, read through r.memory, so a block that a row
// creates is mapped there before its address goes back. Native rewrites that need a context get a
// nested one, whose hook leads into this same switch, so calls can recurse while sharing the
// robots' state and the matrix stack. A refusal is an exception that unwinds the whole rewrite and
// ends as the latch of its slot in the runner.
RobotsFallbacks& robots_fallbacks() {
    static RobotsFallbacks f{&native_race_manager_call, &bulk_translated, &bulk_call};
    return f;
}

namespace {

// The frame of one call: what the rows reach.
struct Hook {
    // These are references, so the context, the robots and the stack must outlive the service made
    // from them. The draw list may be null, as it is in nested contexts.
    NativeRuntimeContext& c;
    NativeRaceRobots& r;
    driving::PcMatrixStack& stack;
    std::vector<PcVehicleDrawCall>* draws;

    PcRaceMemory& m() { return r.memory; }

    // Throws in both cases; count decides just whether the address enters the missing tally. The
    // address becomes the latch of the run, and some rows pass that of an inner routine instead of
    // the one called, such as 0x44F990 for a script that does not load.
    [[noreturn]] void refuse(u32 x86, bool count = true) {
        if (count) r.missing[x86] += 1;
        throw RobotMissing(x86);
    }
    // Fetches the renderer at the time of the call, since the link may be null. The caller's
    // address is passed along so that the refusal names the routine that needed it.
    PcSceneRenderer& renderer(u32 x86) {
        PcSceneRenderer* s = c.renderer_links.renderer;
        if (s == nullptr) refuse(x86);
        return *s;
    }
    // A nested context for native rewrites: the module's map, the run's
    // matrix stack, the service, no draw list.
    PcRaceContext nested() { return PcRaceContext{r.memory, stack, make_hook(c, r, stack, nullptr), nullptr}; }
    // The bank is the high half of the object number: 0x00C30005 asks for bank 0xC3, or 195.
    // Numbers from 0x2230000 up ask for no bank, so 0x222 is the highest one requested here.
    void ensure_bank(PcSceneRenderer& s, u32 object) {
        if (object < 0x2230000) native_race_bank_ensure(c, s, object >> 16);
    }
    // Reads at most limit bytes and leaves the closing zero out of the name. If no zero turns up,
    // the result is limit bytes long and terminated stays false, so a cut name can be told from a
    // whole one.
    std::string guest_name(u32 at, std::size_t limit, bool& terminated) {
        std::string name;
        terminated = false;
        for (std::size_t i = 0; i < limit; ++i) {
            const std::uint8_t ch = m().u8(at + static_cast<u32>(i));
            if (ch == 0) {
                terminated = true;
                break;
            }
            name.push_back(static_cast<char>(ch));
        }
        return name;
    }

    // A call enters the answered tally after row has returned, so one that throws is not counted
    // here. Rows that do their own counting clear the flag.
    u32 operator()(const PcRaceCall& call) {
        bool count = true;
        std::vector<u32>* log = r.call_log;
        std::size_t answer_at = 0;
        if (log != nullptr) {
            // The log keeps the full call.count but at most 12 arguments, so a reader must apply
            // the same limit to find the next record. A call with 2 arguments takes 6 words:
            // address, ecx, count, two arguments and the answer.
            const u32 n = std::min<u32>(call.count, 12);
            log->insert(log->end(), {call.address, call.ecx, call.count});
            log->insert(log->end(), call.args, call.args + n);
            // An index is kept, not a pointer, because nested calls append to the same log while
            // row runs and may move its storage. If row throws, the placeholder 0xFFFFFFFF stays
            // as the answer.
            answer_at = log->size();
            log->push_back(0xFFFFFFFF);
        }
        const u32 result = row(call, count);
        if (log != nullptr) (*log)[answer_at] = result;
        if (count) r.answered[call.address] += 1;
        return result;
    }
    u32 fallback(const PcRaceCall& call);
    void flag_display_402170();
    u32 row(const PcRaceCall& call, bool& answered);
    u32 start_event_440890();
    u32 script_load_44fd80(u32 name_at, u32 argument);
    u32 script_handle(u32 x86, const PcRaceCall& call);
};

// A nonzero return from the manager means that it answered and that out holds the result; it is
// told 12 arguments whatever call.count says. Either fallback may be null and is then passed over.
u32 Hook::fallback(const PcRaceCall& call) {
    const RobotsFallbacks& f = robots_fallbacks();
    u32 out = 0;
    if (f.manager != nullptr && f.manager(c, call.address, call.args, 12, out, false) != 0) return out;
    // The translated routine gets a new hook with the same draw list, so its own calls come back
    // to this switch and draws are still recorded. It also shares the random seed with rows
    // 0x580F33 and 0x580F40.
    if (f.bulk_has != nullptr && f.bulk_has(call.address))
        return f.bulk_run(r.memory, make_hook(c, r, stack, draws), call, &stack, &c.frontend.random_seed, nullptr);
    refuse(call.address);
}

// Plain function in the form of a callback: user must be the PcRenderGlobals that the flag draw
// carries beside it.
void write_render_global(void* user, u32 address, u32 value) { static_cast<PcRenderGlobals*>(user)->w(address) = value; }

// Draws the flag cloth straight to the device. The bank is made present first, then its resources
// are looked up, and the render states are reset both before and after the draw.
void Hook::flag_display_402170() {
    PcSceneRenderer& s = renderer(0x402170);
    // Masking bit 1 makes 1 and 3 choose bank 195; other values, such as 0 or 2, choose 299.
    const u32 bank = (m().u32(0x78024C) & ~2u) == 1 ? 195 : 299;
    native_race_bank_ensure(c, s, bank);
    PcFlushContext* f = s.flush_context.get();
    PcPmtResources* resources =
        f != nullptr && f->bank_resources != nullptr ? f->bank_resources(f->bank_resources_user, bank) : nullptr;
    // A missing flush context, a missing lookup and a failed lookup all arrive here as null. Past
    // this check f is known to be non-null, which the dereferences below rely on.
    if (resources == nullptr) refuse(0x448810);
    render_reset_states_408880(*f, s.frame_state.current_pass);
    // The save slots of the draw live in the particles' work block; one map
    // kept for every draw (all of this runs on the main thread).
    static PcRaceMemory slots;
    // The map outlives the call while the context is a parameter, so the mapping of the previous
    // draw is dropped before this context's work block goes in.
    slots.truncate(0);
    slots.map(0x8A8CE4, c.particles.work.data(), c.particles.work.size());
    PcRobFlagDraw draw{&m(), &slots, &s.device, rob_flag_texture_401b80(*resources), &write_render_global, &s.globals};
    rob_flag_draw_401b80(draw, kRobFlagVertices, kRobFlagIndices, 5, 7);
    s.globals.w(0x89EDE0) = 0;
    s.globals.w(0x89EDE8) = 0;
    render_reset_states_408880(*f, s.frame_state.current_pass);
}

// Takes the first free slot from 362 to 381, with 382 as the last resort; a slot is free when its
// two low flag bits are clear. The number 382 comes back both when that slot was started and when
// none was free.
u32 Hook::start_event_440890() {
    driving::PcEventControlState& ev = c.events;
    u32 s = 382;
    for (u32 i = 362; i <= 381; ++i) {
        if ((ev.slots[i].flags & 3) == 0) {
            s = i;
            break;
        }
    }
    if (s == 382 && (ev.slots[382].flags & 3) != 0) return 382;
    driving::PcEventSlot& slot = ev.slots[s];
    // Clears bits 3 and 4 and sets bit 0, which takes the slot out of the free scan above: 0x5C
    // becomes 0x45. The result is copied to slot_bytes so that both records agree.
    slot.flags = static_cast<std::uint8_t>((slot.flags & 0xE7) | 1);
    r.slot_bytes[s] = slot.flags;
    // The slot carries descriptor 102 without its init routine.
    const driving::PcRoutineDescriptor& d = c.routine_descriptors[102];
    slot.init = 0;
    slot.control = d.control;
    slot.display = d.display;
    slot.shadow = d.shadow;
    slot.destructor = d.destructor;
    // The scene comes from the descriptor of the slot itself, unlike the routines above, which
    // come from routine descriptor 102.
    slot.display_scene = c.event_descriptors[s].display_scene;
    PcRaceContext ctx = nested();
    // Called directly, since the slot's init was set to 0 above. It receives the argument already
    // held by the slot.
    race_robot_common_init_487810(ctx, slot.argument);
    return s;
}

// Loads a script into the guest range from kScriptHeap to kScriptHeapEnd and answers with a
// handle, not an address; script_handle later trades the handle for the address. A failure is
// refused under 0x44F990.
u32 Hook::script_load_44fd80(u32 name_at, u32 argument) {
    bool terminated = false;
    const std::string name = guest_name(name_at, 260, terminated);
    // At least one character must stand before the suffix: "a.sz" counts as compressed, while
    // ".sz" alone does not.
    const bool compressed = name.size() >= 4 && name.compare(name.size() - 3, 3, ".sz") == 0;
    RetailAssetStore* store = c.frontend.retail_store;
    std::string error;
    const std::vector<std::uint8_t>* file =
        store != nullptr ? retail_asset_guest_path(*store, name, compressed, &error) : nullptr;
    if (file == nullptr) {
        // Set before the refusal because the runner fills an AUTOSCENE text just when it is still
        // empty. The reason given here therefore survives instead of the general message about a
        // service that is not ported.
        r.autoscene_text = "script " + name + " unreadable: " + (store != nullptr ? error : "no retail store");
        refuse(0x44F990);
    }
    std::vector<std::uint8_t> image;
    // The loader is given script_next, the address at which the image is mapped below, so
    // script_next must not move until the image has been built.
    if (!race_area_loader_image(*file, compressed, r.script_next, argument, image, error)) {
        r.autoscene_text = name + ": " + error;
        refuse(0x44F990);
    }
    // In 64 bits: an image near 4 GiB must not wrap past the heap's end.
    if (std::uint64_t{r.script_next} + image.size() > kScriptHeapEnd) {
        r.autoscene_text = "AUTOSCENE script heap exhausted";
        refuse(0x44F990);
    }
    const u32 at = r.script_next;
    // Rounds the next load address up to a 4096-byte boundary: 5000 bytes at 0x73900000 put the
    // next image at 0x73902000. The sum is made in 64 bits so that the rounding cannot wrap.
    r.script_next = static_cast<u32>((std::uint64_t{at} + image.size() + 4095) & ~std::uint64_t{4095});
    // The image is moved into its block before it is mapped, so the map points at the stored bytes
    // and not at the local vector, which ends with this call.
    r.script_heap.push_back(RobFileHeapBlock{at, std::move(image)});
    RobFileHeapBlock& b = r.script_heap.back();
    m().map(b.address, b.bytes.data(), b.bytes.size());
    r.script_handles.push_back(at);
    // Handles count from 1, after the push above: the first is 0x75000001, and kScriptHandleBase
    // itself is not a handle.
    return kScriptHandleBase + static_cast<u32>(r.script_handles.size());
}

// Serves two routines that share one validity test: 0x44F880 reports that the handle is ready, and
// 0x44FC60 hands out the image and uses the handle up.
u32 Hook::script_handle(u32 x86, const PcRaceCall& call) {
    const u32 handle = call.args[0];
    // The first comparison keeps the subtraction from wrapping. The index must then lie inside the
    // list and its entry must not have been used up: 0x75000001 tests entry 0.
    const bool valid = handle > kScriptHandleBase && handle - kScriptHandleBase - 1 < r.script_handles.size() &&
                       r.script_handles[handle - kScriptHandleBase - 1] != 0;
    if (!valid) refuse(x86);
    if (x86 == 0x44F880) return 1;
    u32& entry = r.script_handles[handle - kScriptHandleBase - 1];
    for (const RobFileHeapBlock& b : r.script_heap) {
        if (b.address != entry) continue;
        // Three guest words are written through the pointers in the arguments: the image's start,
        // 0, and its end less 8 bytes. For 5000 bytes at 0x73900000 the last is 0x73901380.
        m().put32(call.args[1], b.address);
        m().put32(call.args[2], 0);
        m().put32(call.args[3], static_cast<u32>(b.address + b.bytes.size() - 8));
        break;
    }
    // Zeroing the entry makes a second use of the handle fail the test above. The list is not
    // shortened, so other handles keep their index, and the image itself stays mapped.
    entry = 0;
    return 0;
}

// Answers one call, or throws. Routines with nothing to answer return 0, and float arguments
// arrive as raw bits that f32 reinterprets: 0x3F800000 is 1.0.
u32 Hook::row(const PcRaceCall& call, bool& answered) {
    const u32* a = call.args;
    const u32 x86 = call.address;
    auto f32 = [&](int i) { return std::bit_cast<float>(a[i]); };
    // Left true, this lets operator() count the call. Rows 0x448CD0 and 0x44FD80 clear it because
    // they count before their main step, which keeps the call in the tally even if that step
    // throws.
    answered = true;
    switch (x86) {
    // Robot routines of this module.
    case 0x487810: {
        PcRaceContext ctx = nested();
        race_robot_common_init_487810(ctx, a[0]);
        return 0;
    }
    case 0x487B70: {
        PcRaceContext ctx = nested();
        race_robot_motion_connect_487b70(ctx, a[0], a[1], a[2]);
        return 0;
    }
    case 0x487C30: {
        PcRaceContext ctx = nested();
        return race_robot_set_chara_487c30(ctx, a[0], a[1]);
    }
    // Fills the 64 bytes at offset 16 of the work, either from the guest matrix in the second
    // argument or, when that is null, from the matrix stack.
    case 0x487D10:
        if (a[1] != 0) {
            for (u32 i = 0; i < 16; ++i) m().put32(a[0] + 16 + 4 * i, m().u32(a[1] + 4 * i));
        } else {
            driving::pc_matrix_get(stack, m().bytes(a[0] + 16, 64));
        }
        return 0;
    // Sets or clears bit 3 of the word at offset 4 by the second argument and keeps the other
    // bits.
    case 0x487D40: {
        const u32 w = m().u32(a[0] + 4);
        m().put32(a[0] + 4, a[1] != 0 ? (w | 8u) : (w & ~8u));
        return 0;
    }
    case 0x488450: {
        PcRaceContext ctx = nested();
        race_robot_control_488450(ctx, a[0]);
        return 0;
    }
    // The flag cloth.
    case 0x402100: {
        PcRaceContext ctx = nested();
        rob_flag_init_402100(ctx);
        return 0;
    }
    case 0x402140: {
        PcRaceContext ctx = nested();
        rob_flag_ctrl_402140(ctx);
        return 0;
    }
    case 0x402170:
        flag_display_402170();
        return 0;
    case 0x4021A0:
        rob_flag_dest_4021a0(m());
        return 0;
    // The cloth's distance constraint as a translated cloth step calls it:
    // eax the working position (written back), ecx the neighbour, edx the
    // position before the step, the f32 rest length on the stack (the
    // caller pops); nothing is answered.
    case 0x401720:
        spring_401720_at(m(), call.eax, call.ecx, call.edx, f32(0));
        return 0;
    // Swing chains (a0 robot work, a1 motion work).
    case 0x514E80:
        rob_dangle_reset_514e80(m(), r.heap, a[0]);
        return 0;
    case 0x514F60: {
        PcRaceContext ctx = nested();
        rob_dangle_init_514f60(ctx, r.heap, a[0], a[1]);
        return 0;
    }
    case 0x515040: {
        PcRaceContext ctx = nested();
        rob_dangle_ctrl_515040(ctx, a[0], a[1]);
        return 0;
    }
    // Bone sets, motion playback and the display (ecx = motion or robot work).
    case 0x4F1CF0:
        // Bone sets take both the robots' heap and the race area's allocator states, the same
        // states that rows 0x440D10 to 0x440D70 push and pop.
        rob_set_bone_4f1cf0(m(), r.heap, native_race_area(c).allocator_states, call.ecx, a[0], a[1]);
        return 0;
    case 0x4F2260:
        rob_unset_bone_4f2260(m(), r.heap, native_race_area(c).allocator_states, call.ecx);
        return 0;
    case 0x4F2280: {
        PcRaceContext ctx = nested();
        return rob_motion_set_motion_4f2280(ctx, call.ecx, a[0]);
    }
    case 0x4F1D30: {
        PcRaceContext ctx = nested();
        rob_motion_set_frame_4f1d30(ctx, call.ecx, f32(0));
        return 0;
    }
    case 0x4F1E60:
        return rob_motion_set_loop_4f1e60(m(), call.ecx, a[0]);
    case 0x4F2320: {
        PcRaceContext ctx = nested();
        rob_motion_connect_4f2320(ctx, call.ecx, a[0], f32(1), f32(2));
        return 0;
    }
    case 0x4F2520: {
        PcRaceContext ctx = nested();
        rob_motion_calc_4f2520(ctx, call.ecx);
        return 0;
    }
    case 0x514BF0: {
        PcRaceContext ctx = nested();
        rob_disp_init_514bf0(ctx, a[0]);
        return 0;
    }
    case 0x514E60: {
        PcRaceContext ctx = nested();
        rob_disp_disp_514e60(ctx, a[0]);
        return 0;
    }
    case 0x5147D0:
        rob_disp_ctrl_5147d0(m(), a[0]);
        return 0;
    case 0x514800:
        rob_disp_word_514800(m(), a[0], a[1], a[2]);
        return 0;
    case 0x514880:
        rob_disp_vector_514880(m(), a[0], a[1], a[2]);
        return 0;
    case 0x514830: {
        PcRaceContext ctx = nested();
        return rob_disp_model_514830(ctx, a[0], a[1], a[2]);
    }
    case 0x5148D0: {
        PcRaceContext ctx = nested();
        rob_disp_hand_gu_5148d0(ctx, a[0]);
        return 0;
    }
    case 0x5148F0: {
        PcRaceContext ctx = nested();
        rob_disp_hand_pa_5148f0(ctx, a[0]);
        return 0;
    }
    case 0x45B380:
        return race_robot_model_flag_45b380(a[0]);
    case 0x46BC30: {
        PcRaceContext ctx = nested();
        race_char_grip_46bc30(ctx, a[0], f32(1), a[2], a[3]);
        return 0;
    }
    case 0x48F4E0:
        return m().u32(call.ecx + 4);
    case 0x4ED890:
        m().put32(call.ecx + 24, a[0]);
        return 0;
    case 0x4F1E30: {
        // The value is held to the length at offset 20, and zero or less turns into the length
        // itself. With a length of 30, 45 gives 30, 12 stays 12, and 0 gives 30.
        const float length = m().f32(call.ecx + 20);
        const float x = std::min(f32(0), length);
        m().putf(call.ecx + 28, x <= 0.0f ? length : x);
        return 0;
    }
    case 0x4F1E70:
        return (m().u32(call.ecx + 8) >> 2) & 1;
    case 0x483E10: {
        const u32 cam = m().u32(0x79F574);
        auto copy = [&](u32 from, u32 to, u32 words) {
            for (u32 i = 0; i < words; ++i) m().put32(to + 4 * i, m().u32(from + 4 * i));
        };
        // A null source leaves its camera field as it was, so a caller can change some of the four
        // and keep the others.
        if (a[0] != 0) copy(a[0], cam + 224, 3);
        if (a[1] != 0) copy(a[1], cam + 236, 3);
        if (a[2] != 0) copy(a[2], cam + 304, 1);
        if (a[3] != 0) copy(a[3], cam + 164, 1);
        // Must come after the copies above: offset 212 takes the three words just stored at 224,
        // or the old ones when the first argument was null.
        copy(cam + 224, cam + 212, 3);
        return 0;
    }
    // The scene renderer.
    case 0x4044F0:
        render_pass_record_4044f0(renderer(x86).globals, a[0], a[1], a[2], a[3], a[4]);
        return 0;
    case 0x404540: {
        PcSceneRenderer& s = renderer(x86);
        render_pass_defaults_404540(s.globals, s.frame_state.current_pass);
        return 0;
    }
    case 0x4052B0:
        renderer(x86).render_context->immediate = 0;
        return 0;
    case 0x4052C0: {
        PcSceneRenderer& s = renderer(x86);
        render_queue_flush_4052c0(*s.flush_context, *s.render_context);
        return 0;
    }
    case 0x405350: {
        PcSceneRenderer& s = renderer(x86);
        PcRenderQueue& q = *s.render_context->alpha;
        // The list 0, 1, 2 and so on makes the flush follow the order in which the alpha queue was
        // filled, with no sorting by this row. An empty queue gives an empty list.
        std::vector<u32> order(q.count);
        for (u32 i = 0; i < q.count; ++i) order[i] = i;
        render_queue_flush_405890(*s.flush_context, q, order);
        return 0;
    }
    case 0x405360: {
        PcSceneRenderer& s = renderer(x86);
        // The object's bank has to be present before the render call looks the object up; the
        // other rows that take an object number keep the same order.
        ensure_bank(s, a[0]);
        render_object_405360(*s.render_context, a[0], static_cast<std::int32_t>(a[1]), driving::Bytes(), a[3],
                             static_cast<std::int32_t>(a[4]), static_cast<std::int32_t>(a[5]));
        return 0;
    }
    case 0x405450: {
        PcSceneRenderer& s = renderer(x86);
        // The two shapes of a morph may lie in different banks, so both are made present before
        // the draw.
        ensure_bank(s, a[0]);
        ensure_bank(s, a[1]);
        render_object_morph_405450(*s.render_context, a[0], a[1], static_cast<std::int32_t>(a[2]), a[3],
                                   static_cast<std::int32_t>(a[4]));
        return 0;
    }
    case 0x405580: {
        // The palette's size in 64 bits: a count of 0x04000001 asks for
        // 4 GiB + 64 bytes, which no map serves, never for 64 bytes. Read
        // before anything is drawn, so the count handed on is the count read.
        const std::uint64_t bytes = std::uint64_t{a[5]} * 64;
        if (bytes > 0xFFFFFFFFull) throw PcRaceUnmapped(a[4], static_cast<std::size_t>(bytes));
        // A count of 0 touches no guest memory and draws with an empty palette. Otherwise the
        // whole range has to be mapped: 3 matrices need 192 bytes.
        const std::uint8_t* p = bytes != 0 ? m().at(a[4], static_cast<std::size_t>(bytes), false) : nullptr;
        std::vector<PcMatrixSlot> palette(a[5]);
        // Copies the matrices out of guest memory into host slots, which relies on a PcMatrixSlot
        // taking 64 bytes.
        if (bytes != 0) std::memcpy(palette.data(), p, static_cast<std::size_t>(bytes));
        PcSceneRenderer& s = renderer(x86);
        ensure_bank(s, a[0]);
        render_object_palette_405580(*s.render_context, a[0], static_cast<std::int32_t>(a[1]), a[2],
                                     static_cast<std::int32_t>(a[3]), palette.data(), a[5]);
        return 0;
    }
    case 0x406800:
        renderer(x86).render_context->morph_word = a[0];
        return 0;
    case 0x40D840: {
        PcSceneRenderer& s = renderer(x86);
        render_environment_40d840(*s.flush_context, static_cast<std::int32_t>(a[0]), c.events.slots[386].flags,
                                  s.environment.tables());
        return 0;
    }
    case 0x410670:
        scene_pass_reset_410670(renderer(x86));
        return 0;
    case 0x4066D0: {
        PcSceneRenderer& s = renderer(x86);
        ensure_bank(s, a[0]);
        return s.object_group_type_4066d0(a[0], a[1]);
    }
    case 0x406730: {
        PcSceneRenderer& s = renderer(x86);
        ensure_bank(s, a[0]);
        return s.object_mesh_flags_406730(a[0], a[1], a[2]);
    }
    case 0x4103F0: {
        PcSceneRenderer& s = renderer(x86);
        ensure_bank(s, a[0]);
        return s.object_shaders_4103f0(a[0], a[1]);
    }
    case 0x409E00:
        scene_transform_row_409e00(renderer(x86), stack, a[0]);
        return 0;
    case 0x4082B0:
        return scene_light_address_4082b0(a[0], a[1], a[2]);
    // Services of other modules, and answers from the context.
    case 0x420560:
        // A zero result means that the effect was not taken on. It is counted as declined, but the
        // row still returns normally, so the call enters the answered tally as well.
        if (native_race_effects_flare_420560(c, stack) == 0) r.declined[x86] += 1;
        return 0;
    case 0x4208A0:
        // The second argument is a guest pointer to three consecutive words, which are read here
        // and passed by value.
        if (native_race_effects_smoke_4208a0(c, stack, a[0], m().u32(a[1]), m().u32(a[1] + 4), m().u32(a[1] + 8),
                                             a[2]) == 0)
            r.declined[x86] += 1;
        return 0;
    case 0x424940: {
        // The queue object is built for each call over the ring and indices held in the context,
        // so what is queued outlasts it.
        driving::PcSoundQueue q{driving::Bytes(c.race.sound.ring.data(), c.race.sound.ring.size()),
                                driving::Bytes(c.race.sound.ring_indices.data(), c.race.sound.ring_indices.size()),
                                c.race.sound.ring_gate};
        driving::pc_enqueue_sound(q, a[0]);
        return 0;
    }
    case 0x4249F0:
        if (c.race_area_inputs.effect_request != nullptr)
            c.race_area_inputs.effect_request(c.race_area_inputs.effect_user, a[0]);
        else
            r.declined[x86] += 1;
        return 0;
    case 0x455AD0:
        return c.race.g_7dd138[0];
    case 0x455C10:
        return lan_local_player_455c10(c);
    case 0x45BF30: {
        // The score is read from a temporary map filled with the HUD's end blocks, apart from the
        // map of the run.
        PcRaceMemory hud;
        native_race_hud_map_end_blocks(c, hud);
        return static_cast<u32>(navi_score_mean_45bf30(hud, static_cast<std::int32_t>(a[0])));
    }
    case 0x45C440:
        return guest_word(c.race.g_7f2428);
    case 0x46C520: case 0x46C530:
        // The answer 0 holds while this word is zero. Otherwise the call is tallied as answered
        // and then refused, so it shows up in both tallies.
        if (guest_word(c.start.g_7f94c0) != 0) {
            r.answered[x86] += 1;
            refuse(x86);
        }
        return 0;
    case 0x47FBD0: {
        u32 eax = 0;
        std::string error;
        // A failing HUD service throws like other refusals but does not raise the missing tally.
        if (!native_race_hud_service(c, x86, a, call.count, eax, error)) refuse(x86, false);
        return eax;
    }
    case 0x4AF520: {
        // Works as an exchange: the new word is stored and the former one is answered, with a copy
        // kept beside it.
        const u32 before = r.word_4af520;
        r.word_4af520_before = before;
        r.word_4af520 = a[0];
        return before;
    }
    case 0x505340: {
        // Reads a word from a table in the embedded image, three words to a row: arguments 2 and 1
        // give index 7 and address 0x6AF284. A range must cover the full four bytes, or the call
        // is refused.
        const u32 at = 0x6AF268 + 4 * (3 * a[0] + a[1]);
        const EmbeddedExeRange* range = image_range_covering(at, 4);
        if (range == nullptr) refuse(x86);
        u32 v;
        std::memcpy(&v, range->bytes + (at - range->address), 4);
        return v;
    }
    case 0x580253: {
        // The new block is mapped before its address is answered, so the caller can write to it at
        // once. A 0 from the heap is passed on as the answer, with nothing mapped.
        const u32 block = r.heap.malloc(a[0]);
        if (block != 0) {
            for (RobotHeap::Block& b : r.heap.blocks)
                if (b.address == block) m().map(b.address, b.bytes.data(), b.bytes.size());
        }
        return block;
    }
    case 0x580F33:
        c.frontend.random_seed = a[0];
        return 0;
    case 0x580F40:
        return frontend_crt_random_580f40(c.frontend.random_seed);
    case 0x440D10:
        driving::push_alloc_state_a_440d10(native_race_area(c).allocator_states, a[0]);
        return 0;
    case 0x440D50:
        driving::push_alloc_state_b_440d50(native_race_area(c).allocator_states, a[0]);
        return 0;
    case 0x440D30:
        return driving::pop_alloc_state_a_440d30(native_race_area(c).allocator_states);
    case 0x440D70:
        return driving::pop_alloc_state_b_440d70(native_race_area(c).allocator_states);
    case 0x44B7B0: {
        PcRaceMemory& area = native_race_area_memory(c, c.renderer_links.renderer, false);
        // Once the byte is set, an argument of 0 is answered with 1 without a look at the record.
        // A nonzero argument gets 0 on every path through this row.
        if (area.u8(0x7D33D0) != 0 && a[0] == 0) return 1;
        const u32 record = area.u32(0x7D3188);
        if (area.u32(record + 44) != 0xFFFFFFFF) return 0;
        // With both words at 0xFFFFFFFF, the first call with argument 0 sets the byte, so later
        // ones take the short way above.
        if (area.u32(record + 48) == 0xFFFFFFFF && a[0] == 0) {
            area.put8(0x7D33D0, 1);
            return 1;
        }
        return 0;
    }
    case 0x44BCE0: case 0x44BD20: {
        // Both routines run the same tests and differ in their answer: one says 0 or 1, the other
        // gives the word at offset 744, or 0xFFFFFFFF if a test fails. With 3 in that word they
        // answer 1 and 3.
        const bool bcE0 = x86 == 0x44BCE0;
        const u32 car = m().u32(0x799D18);
        if (car == 0 || m().u32(car + 388) == 0 || m().u32(car + 92) == 0) return bcE0 ? 0 : 0xFFFFFFFF;
        // The car is read from the run's own map, but the record lives in the race area's map, so
        // the two address spaces must not be mixed up.
        PcRaceMemory& area = native_race_area_memory(c, c.renderer_links.renderer, false);
        const u32 record = area.u32(0x7D3188);
        if (record == 0 || area.u32(record) != 20 || area.i32(record + 744) < 0) return bcE0 ? 0 : 0xFFFFFFFF;
        return bcE0 ? 1 : area.u32(record + 744);
    }
    case 0x44C940: {
        // Remembers the last key asked for, so a repeated question skips the search through the
        // table.
        if (a[0] == r.cache_44c940_key) return r.cache_44c940_value;
        PcRaceMemory& area = native_race_area_memory(c, c.renderer_links.renderer, false);
        const u32 count = area.u32(0x7D33C4);
        const u32 base = area.u32(0x7D33BC);
        u32 value = 0;
        for (u32 i = 0; i < count; ++i) {
            // Entries are 120 bytes long, with the key at offset 4 and the value at 8; entry 2 has
            // its key at base + 244. The first match wins.
            if (area.u32(base + 120 * i + 4) == a[0]) {
                value = area.u32(base + 120 * i + 8);
                break;
            }
        }
        // A key that was not found is remembered too, with the value 0.
        r.cache_44c940_key = a[0];
        r.cache_44c940_value = value;
        return value;
    }
    case 0x440890:
        return start_event_440890();
    case 0x440A60:
        // Serves one case: event 6 asking for 292 bytes, which is 0x124. That is why the two
        // trailing words sit at 0x124 and 0x128 of the fixed work block, and why work_end points
        // at 0x124.
        if (c.events.current != 6 || a[0] != 292) refuse(x86);
        m().put32(kAutosceneWork + 0x124, kAutosceneWork);
        m().put32(kAutosceneWork + 0x128, a[1]);
        c.events.slots[6].argument = kAutosceneWork;
        c.events.slots[6].work_end = kAutosceneWork + 0x124;
        r.current_work = kAutosceneWork;
        return kAutosceneWork;
    case 0x440B20:
        if (c.events.current != 6) refuse(x86);
        // Clears work_end alone; the slot's argument and current_work keep their values.
        c.events.slots[6].work_end = 0;
        return 0;
    case 0x440CD0: {
        // The argument is the address of a pointer variable, which leads to a word holding the
        // block's address. A null variable means that there is nothing to release.
        const u32 p = m().u32(a[0]);
        if (p == 0) return 0;
        const u32 q = m().u32(p);
        // The owner is told by address: 0x72000010 goes back to the robots' heap, 0x73901000 is a
        // script image and is left in place, and 0x73800000 is refused.
        if ((q >> 24) == 0x72)
            r.heap.free(q);
        else if (q < kScriptHeap || q >= kScriptHeapEnd)
            refuse(x86);
        // Clearing the caller's variable makes a repeated release return early. A refusal above
        // leaves the variable untouched.
        m().put32(a[0], 0);
        return 0;
    }
    case 0x448CD0: {
        if (c.object_table.built == 0) refuse(0x448B90);
        bool terminated = false;
        // Room for 256 characters and the closing zero. A longer name raises a plain runtime
        // error, which the runner latches as 0xFFFFFFFF instead of an address.
        const std::string name = guest_name(a[0], 257, terminated);
        if (!terminated) throw std::runtime_error("race robots: 448CD0 name not terminated");
        c.object_db.lookups += 1;
        r.answered[x86] += 1;
        answered = false;  // counted here, once
        const u32 handle = object_db_find_448b10(c.object_table, name);
        // An unknown name is a normal answer of 0xFFFFFFFF with a miss counted, not a refusal.
        if (handle == 0xFFFFFFFF) c.object_db.misses += 1;
        return handle;
    }
    case 0x44FD80:
        // Counted before the load, so a script that fails appears here under this address and in
        // the missing tally under 0x44F990.
        r.answered[x86] += 1;
        answered = false;
        return script_load_44fd80(a[0], a[1]);
    case 0x44F880: case 0x44FC60:
        return script_handle(x86, call);
    case 0x42E020:
        return 1;
    // Listed so that they are answered with 0 here and do not reach the fallbacks.
    case 0x417F70: case 0x42EBF0: case 0x4489F0: case 0x44FD00: case 0x49A650: case 0x51B740:
        return 0;
    default:
        return fallback(call);
    }
}

}  // namespace

PcCallService make_hook(NativeRuntimeContext& c, NativeRaceRobots& r, driving::PcMatrixStack& stack,
                        std::vector<PcVehicleDrawCall>* draws) {
    // The Hook is kept by value inside the callable, but its members still refer to the caller's
    // objects, so copies of the service share their state. The lambda is mutable because the
    // Hook's call operator is not const.
    return [hook = Hook{c, r, stack, draws}](const PcRaceCall& call) mutable { return hook(call); };
}

}  // namespace robots_detail
}  // namespace velora::platform
