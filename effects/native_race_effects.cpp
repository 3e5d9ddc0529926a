// The race-effects module: every entry builds the module's guest map,
// installs its call service, runs one rewrite and latches the first fault.
#include "effects/native_race_effects.h"

#include "bridge/bytes.h"
#include "bridge/sound_ring.h"
#include "effects/effects_local.h"
#include "effects/module_runner.h"
#include "effects/particle_device.h"
#include "effects/particles.h"
#include "effects/race_particles_data.h"
#include "install/course_world.h"
#include "race/race_area_manager.h"
#include "race/race_effects.h"
#include "race/race_end.h"
#include "race/race_ghosts.h"
#include "render/pc_flush.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/dev_hooks.h"
#include "runtime/native_runtime_context.h"
#include "translated/bulk/bulk_set.h"
#include "vehicle/road_info.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace velora::platform {

using driving::Bytes;

namespace {

using effects_local::put_word;

// Connects the host's events, services and drawing to the rewritten effect routines. The runs
// share one guest map, held in the effects state and rebuilt by race_effects_map_memory before
// each of them; a PcRaceContext joins it to a matrix stack and a call service. Calls from the
// rewrites go to the event, display or fallback service, and the last resort is a counted
// exception, which module_run turns into a fault. Scene and particle faults latch apart, so one
// side can keep running after the other has stopped. The setter entry works without runner and
// latch.
constexpr std::uint32_t kParticleInit = 0x41BBF0;
constexpr std::uint32_t kParticleControl = 0x41BC60;
constexpr std::uint32_t kSceneInit = kSceneEffectsInit;
constexpr std::uint32_t kSceneDestroy = kSceneEffectsDestroy;
constexpr std::uint32_t kSceneControl = kSceneEffectsControl;
constexpr std::uint32_t kDisplay = 0x41BD10;

constexpr std::uint32_t kBankEffects = 87;
constexpr std::uint32_t kBankEnding = 208;
constexpr std::uint32_t kSpriteSlots = 1344;

// The format must take exactly one unsigned value; text beyond 95 characters is cut off.
std::string hex8(const char* format, std::uint32_t value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The bank's number of textures, its handle table and entry table, when
// the bank can answer for textures at all.
const PcPmtResources* bank_87(NativeRuntimeContext& c) {
    NativeRaceEffectsState& s = c.effects;
    // A bank that could not be supplied is remembered as missing and not asked for again. A
    // context without a bank supplier returns null as well, but leaves the mark unset, so a
    // supplier installed later is still tried.
    if (s.bank87_missing != 0 || !c.model_bank) return nullptr;
    PcPmtResources* bank = c.model_bank(kBankEffects);
    if (bank == nullptr) s.bank87_missing = 1;
    return bank;
}

// Maps bank `bank` at `base` with its descriptor and pointer word, when its
// texture table offset is set and inside its bytes.
void map_bank(PcRaceMemory& memory, PcPmtResources* bank, std::uint32_t base, std::uint32_t descriptor_guest,
              std::uint32_t pointer_guest, std::array<std::uint8_t, 72>& descriptor,
              std::array<std::uint8_t, 4>& pointer) {
    if (bank == nullptr || bank->texture_table == 0) return;
    const Bytes bytes(bank->system.data(), bank->system.size());
    if (!bytes.fits(bank->texture_table, 4)) return;
    descriptor.fill(0);
    // The guest finds the texture table in two hops: the descriptor's word at +36 gives the
    // address of the pointer word, and that holds the table's guest address. If the bank stores
    // 0x120 at its table offset and is mapped at 0x62000000, the pointer word becomes 0x62000120.
    // Both arrays belong to the caller and have to outlive the map.
    put_word(descriptor.data(), base);
    put_word(descriptor.data() + 36, pointer_guest);
    put_word(pointer.data(), base + bytes.u32(bank->texture_table));
    memory.map(descriptor_guest, descriptor.data(), descriptor.size());
    memory.map(pointer_guest, pointer.data(), pointer.size());
    if (!bank->system.empty()) memory.map(base, bank->system.data(), bank->system.size());
}

// The course world's lane tables the effects read, each in its own window:
// the lane's 64-byte header (its keyed polygon count at +12) through 0x780140
// and its length table (one u16 section number per road polygon) through
// 0x780228, the tables the traffic lends at those two words. A lane with a
// table larger than its window is left out.
void map_lanes(NativeRuntimeContext& c, PcRaceMemory& memory, NativeRaceEffectsState& s) {
    // Clearing both pointer arrays first means a lane that is unloaded, empty or too large reads
    // as 0. Readers such as emit in the course puffs test for that before they follow the pointer.
    s.lane_first.fill(0);
    s.lane_second.fill(0);
    CourseWorldRuntime& world = c.game_mode.world;
    bool any = false;
    for (std::uint32_t k = 0; k < 4; ++k) any = any || world.lane_loaded(k);
    if (any && world.query_ready()) {
        const driving::CourseWorldTables tables = world.tables();
        for (std::uint32_t k = 0; k < 4; ++k) {
            if (!world.lane_loaded(k)) continue;
            const Bytes first = tables.lanes[k].header;
            const Bytes second = tables.lanes[k].length_table;
            if (first.size == 0 || second.size == 0 || first.size > 0x10000 || second.size > 0x100000) continue;
            // Lane 2 gets its header at 0x5D320000 and its length table at 0x5D600000. The size
            // limits tested above equal the window steps, so neighbouring lanes can't overlap; a
            // larger limit needs larger steps.
            const std::uint32_t a = 0x5D300000 + k * 0x10000;
            const std::uint32_t b = 0x5D400000 + k * 0x100000;
            memory.map_const(a, first.data, first.size);
            memory.map_const(b, second.data, second.size);
            put_word(s.lane_first.data() + 4 * k, a);
            put_word(s.lane_second.data() + 4 * k, b);
        }
    }
    // The pointer words are mapped even when no lane is available, so reading them yields 0 and
    // not an unmapped access.
    memory.map(0x780140, s.lane_first.data(), 16);
    memory.map(0x780228, s.lane_second.data(), 16);
}

void copy_block_82e7c0(const std::array<std::uint8_t, 44>& from, std::array<std::uint8_t, 44>& to) {
    // Only the listed fields are copied and the gaps stay 0. The entry {4, 2}, for example, takes
    // bytes 4 and 5 and leaves 6 and 7 clear, whatever the source holds there.
    to.fill(0);
    struct Field {
        std::size_t offset, width;
    };
    static constexpr Field kFields[] = {{0, 4},  {4, 2},  {8, 4},  {12, 2}, {16, 4},
                                        {20, 1}, {24, 4}, {28, 2}, {32, 8}, {40, 4}};
    for (const Field& f : kFields) std::memcpy(to.data() + f.offset, from.data() + f.offset, f.width);
}

[[noreturn]] void unported(NativeRuntimeContext& c, std::uint32_t address) {
    // The count is raised before the throw, so race_effects_status can list the address even
    // though the run is given up.
    c.effects.unported[address] += 1;
    throw std::runtime_error(hex8("PC callee %08x is not ported natively", address));
}

std::uint32_t texture_size_call(NativeRuntimeContext& c, PcRaceContext& run, const PcRaceCall& call) {
    // Only calls with a zero second argument are answered from the bank, with width and height
    // written at +24 and +28 of the guest record. A missing bank or an unknown texture takes the
    // fallback as well, and nothing is written before that.
    if (call.args[1] == 0) {
        if (const PcPmtResources* bank = bank_87(c)) {
            std::uint32_t width = 0, height = 0;
            if (race_effects_texture_size(*bank, call.args[0], width, height)) {
                run.memory.put32(call.args[2] + 24, width);
                run.memory.put32(call.args[2] + 28, height);
                return 0;
            }
        }
    }
    return race_effects_fallback_call(c, run, call);
}

std::uint32_t sprite_create(NativeRuntimeContext& c, const PcRaceCall& call) {
    FrontendSprites& sprites = c.frontend.sprites;
    FrontendSpriteTiming timing{};
    // The scene lookup serves as a test of whether the bank is bound. If it is not, the upper 16
    // bits of the id name the bank: 0x00570003 binds bank 0x57. A failed binding throws, so no
    // sprite is created from an unbound bank.
    if (!sprites.bank_scene(call.args[0], timing)) {
        std::string message;
        if (!native_sprani_bind_bank(c, call.args[0] >> 16, &message))
            throw std::runtime_error("SPRANI bank: " + message);
    }
    return sprites.create(call.args[0], call.args[1], call.args[2], -1, -1, false,
                          guest_word(c.frontend.g_95b214));
}

// Latches a particle fault of a service or the display: its address, or
// the routine's own, and the prefixed text.
void latch_particles(NativeRaceEffectsState& s, const ModuleRunFault& f, std::uint32_t routine,
                     const char* prefix) {
    // A fault without an address takes the routine's own, so the status line still names where it
    // came from.
    s.particle_fault = f.address != 0 ? f.address : routine;
    s.particle_message = std::string(prefix) + f.text;
}

// The event entry's latch and report.
void latch_event(NativeRaceEffectsState& s, bool scene, std::uint32_t callback, const ModuleRunFault& f) {
    // The scene latch is tested by its address, so the callback stands in when the fault has none
    // and the value can't stay 0.
    const std::uint32_t address = f.address != 0 ? f.address : callback;
    if (scene) {
        s.scene_fault = address;
        s.scene_message = f.text;
    } else {
        s.particle_fault = address;
        // The particle latch is tested by its message, so an empty text has to be replaced;
        // otherwise the fault would not latch and the routine would run again.
        s.particle_message = f.text.empty() ? "fault without a text" : f.text;
    }
    dev_log("race effects fault cb=%x pc=%x: %s", callback, f.address, f.text.c_str());
}

bool particles_latched(const NativeRaceEffectsState& s) { return !s.particle_message.empty(); }

// One particle service: map with the particle tables, the fallback as the
// call service, the rewrite under the runner.
template <typename F>
std::uint32_t particle_service(NativeRuntimeContext& c, driving::PcMatrixStack& stack, std::uint32_t routine,
                               const char* prefix, std::uint32_t& counter, F&& body) {
    // Returns 1 after a full run and 0 when the particle side is latched or the body raised a
    // fault. The counter moves only on success, so it counts completed runs.
    NativeRaceEffectsState& s = c.effects;
    if (particles_latched(s)) return 0;
    const ModuleRunFault f = module_run(stack, [&] {
        race_effects_map_memory(c, true);
        PcRaceContext run{s.memory, stack, {}};
        // The service refers back to run, which is why it is installed after run is built. Nested
        // calls need the same memory and stack, so run must outlive every call made through it.
        run.service = [&c, &run](const PcRaceCall& call) { return race_effects_fallback_call(c, run, call); };
        PcParticleContext pc{run, &c.frontend.random_seed, nullptr};
        body(pc);
    });
    if (f.raised) {
        latch_particles(s, f, routine, prefix);
        return 0;
    }
    ++counter;
    return 1;
}

}  // namespace

void race_effects_map_memory(NativeRuntimeContext& c, bool particles) {
    NativeRaceEffectsState& s = c.effects;
    NativeRaceEffectsGlobals& g = c.effects_globals;
    PcRaceMemory& memory = s.memory;
    // Dropping all regions first makes the function repeatable. Anything a caller maps on top, as
    // the display does, must come after this call and is gone at the next one.
    memory.truncate(0);

    // The race area's regions are taken over with their access kept, so what is read-only there
    // stays read-only for the effects.
    for (const PcRaceMemory::Region& r : native_race_area_memory(c).regions()) {
        if (r.writable)
            memory.map(r.base, r.host, static_cast<std::size_t>(r.length));
        else
            memory.map_const(r.base, r.host, static_cast<std::size_t>(r.length));
    }
    if (c.race_end) memory.map(0x638DF0, c.race_end->block_638df0.data(), 384);
    memory.map(0x780280, g.g_780280.data(), g.g_780280.size());
    memory.map(0x842130, g.g_842130.data(), g.g_842130.size());
    // The game's word 0x79F5EC is event slot 387's work word: once the slot
    // has a work, the context's copy follows it, so the accessors the race
    // area and the race end call reach the work the scene effects run on.
    if (const std::uint32_t work = c.events.slots[387].argument; work != 0) set_guest_word(g.g_79f5ec, work);
    s.pointer_79f5ec = g.g_79f5ec;
    memory.map(0x79F5EC, s.pointer_79f5ec.data(), 4);
    // The slot flags are copied in afresh on every mapping. A write by a rewrite lands in this
    // copy and does not reach the event slots.
    for (std::size_t i = 0; i < s.event_status.size(); ++i) s.event_status[i] = c.events.slots[i].flags;
    memory.map(0x79FB48, s.event_status.data(), s.event_status.size());
    s.event_status_397[0] = c.events.slots[397].flags;
    memory.map(0x79FB48 + 397, s.event_status_397.data(), 1);
    // The block is rebuilt from zero with two live values: the race variant appears at 0x780258
    // and the current mode at 0x78026C.
    s.race_globals.fill(0);
    put_word(s.race_globals.data() + 12, c.frontend.event.race_variant);
    put_word(s.race_globals.data() + 32, c.mode.current);
    memory.map(0x78024C, s.race_globals.data(), s.race_globals.size());
    // The guest reads a pointer at 0x799D18, so the word is given a made-up address and the host
    // buffer is mapped there. The word at 0x79F574 below works the same way; both addresses must
    // stay clear of the other windows.
    put_word(s.alias_799d18.data(), 0x60000000);
    memory.map(0x799D18, s.alias_799d18.data(), 4);
    memory.map(0x60000000, c.frontend.g_7804b0.data(), c.frontend.g_7804b0.size());
    put_word(s.alias_79f574.data(), 0x61000000);
    memory.map(0x79F574, s.alias_79f574.data(), 4);
    memory.map(0x61000000, c.frontend.g_79fe10.data(), c.frontend.g_79fe10.size());
    // The light block is mapped only when its pointer has been set.
    if (s.renderer_lights != nullptr) memory.map(0x899B98, s.renderer_lights, 2400);

    // Scene routines and the setter run without these regions, so a particle address touched from
    // there is not supplied by this block.
    if (particles) {
        PcParticleState& p = c.particles;
        particle_state_take_images(p);
        memory.map(0x74E8E0, p.data.data(), p.data.size());
        memory.map(0x8A8CE4, p.work.data(), p.work.size());
        memory.map(0x8A8C18, g.g_8a8c18.data(), g.g_8a8c18.size());
        memory.map(0x95AF4C, g.g_95af4c.data(), g.g_95af4c.size());
        memory.map(0x64FE1C, p.tire_marks.data(), p.tire_marks.size());
        memory.map(0x819638, p.second.data(), p.second.size());
        memory.map(0x98ABCC, g.g_98abcc.data(), g.g_98abcc.size());
        particles_map_tables(memory);
        ghost_map_car_tables(memory);
        if (s.renderer_globals_8a8c18 != nullptr) memory.map(0x8A8C18, s.renderer_globals_8a8c18, 68);
        // The count of presented frames is copied in, so it stays fixed for the length of one run.
        put_word(s.word_95af0c.data(), c.frame.presented);
        memory.map(0x95AF0C, s.word_95af0c.data(), 4);
        s.zero_7f94c0.fill(0);
        memory.map(0x7F94C0, s.zero_7f94c0.data(), 4);
        copy_block_82e7c0(c.start.g_8367c0, s.block_82e7c0);
        memory.map(0x82E7C0, s.block_82e7c0.data(), s.block_82e7c0.size());
        map_lanes(c, memory, s);
        memory.map(0x82E7F0, c.frontend.g_82e7f0.data(), c.frontend.g_82e7f0.size());
        // The missing mark is shared with bank_87, so a failure seen by either stops both from
        // asking. Descriptors are 72 bytes apart, which puts that of bank 87 at 0x7C4078.
        if (s.bank87_missing == 0 && c.model_bank) {
            PcPmtResources* bank = c.model_bank(kBankEffects);
            if (bank == nullptr)
                s.bank87_missing = 1;
            else
                map_bank(memory, bank, 0x62000000, 0x7C2800 + 72 * kBankEffects, 0x62FFF000, s.bank87_descriptor,
                         s.bank87_pointer);
        }
    }
    // The ending bank is mapped in mode 24 only, for scene and particle runs alike. It has no
    // missing mark, so it is asked for on each mapping, and map_bank returns at once for a null
    // bank.
    if (c.mode.current == 24 && c.model_bank) {
        map_bank(memory, c.model_bank(kBankEnding), 0x63000000, 0x7C2800 + 72 * kBankEnding, 0x63FFF000,
                 s.bank208_descriptor, s.bank208_pointer);
    }
}

std::uint32_t race_effects_fallback_call(NativeRuntimeContext& c, PcRaceContext& run, const PcRaceCall& call) {
    // This answers course_point in the course puffs. Without a ready world the query still runs,
    // on tables that hold just their lane numbers and a scale of 1, so the caller gets an answer
    // and no fault.
    if (call.address == 0x43E3B0) {
        CourseWorldRuntime& world = c.game_mode.world;
        driving::CourseWorldTables tables;
        if (world.query_ready()) {
            tables = world.tables();
        } else {
            for (std::uint32_t k = 0; k < 4; ++k) tables.lanes[k].lane = k;
            tables.scale = {1.0f, 1.0f};
        }
        // The context keeps no course direction words yet: both read 0.
        driving::PcRoadInfoContext road{&tables, &run.matrices, 0.0f, 0.0f};
        // The record spans 100 bytes and the place 16; the caller must have both mapped in full,
        // as the puffs' scratch window does.
        const Bytes record = run.memory.bytes(call.args[0], 100);
        const Bytes place = run.memory.bytes(call.args[1], 16);
        return static_cast<std::uint32_t>(
            driving::pc_get_cs_road_info_by_cs_len(record, place, static_cast<std::int32_t>(call.args[2]), road));
    }
    // Translated code receives the caller's own service, so a call it makes goes back through the
    // event service if the run started there.
    if (bulk_translated(call.address))
        return bulk_call(run.memory, run.service, call, &run.matrices, &c.frontend.random_seed, nullptr);
    unported(c, call.address);
}

std::uint32_t race_effects_event_call(NativeRuntimeContext& c, PcRaceContext& run, const PcRaceCall& call) {
    switch (call.address) {
    case 0x424940: {
        // Sounds are queued in the ring, not played here; backfire_req_41f5f0 arrives with 81.
        NativeRaceSound& sound = c.race.sound;
        driving::PcSoundQueue queue{Bytes(sound.ring.data(), sound.ring.size()),
                                    Bytes(sound.ring_indices.data(), sound.ring_indices.size()), sound.ring_gate};
        driving::pc_enqueue_sound(queue, call.args[0]);
        return 0;
    }
    case 0x428320: return sprite_create(c, call);
    case 0x4285A0:
        // A slot number outside the table is ignored, which also covers -1, since the unsigned
        // comparison sees it as 0xFFFFFFFF.
        if (call.args[0] < kSpriteSlots) c.frontend.sprites.release(call.args[0]);
        return 0;
    case 0x4287B0:
        if (call.args[0] < kSpriteSlots) {
            std::array<float, 16> m{};
            // The sixteen floats are copied out of guest memory first, so the sprite code gets a
            // host array and no guest address.
            for (std::uint32_t i = 0; i < 16; ++i) m[i] = run.memory.f32(call.args[1] + 4 * i);
            c.frontend.sprites.set_matrix(call.args[0], m);
        }
        return 0;
    case 0x428880:
        // A negative handle reports status 0 without asking the sprites.
        return static_cast<std::int32_t>(call.args[0]) < 0 ? 0 : c.frontend.sprites.status(call.args[0]);
    case 0x10000044: return texture_size_call(c, run, call);
    default: return race_effects_fallback_call(c, run, call);
    }
}

std::uint32_t race_effects_display_call(NativeRuntimeContext& c, PcSceneRenderer& renderer,
                                        const PcRaceCall& call) {
    switch (call.address) {
    // Drawing has its own short list and does not use the fallback, so any other address ends in a
    // display fault.
    case 0x408880:
        render_reset_states_408880(*renderer.flush_context, renderer.frame_state.current_pass);
        return 0;
    case 0x409DF0:
    case 0x411060: {
        std::array<float, 16> m{};
        const Bytes current = renderer.matrix_stack.current();
        for (std::size_t i = 0; i < 16; ++i) m[i] = current.f32(4 * i);
        // Both addresses send the current matrix to the device state; 0x409DF0 takes the slot from
        // its argument and 0x411060 uses 6.
        render_set_matrix_410f90(*renderer.flush_context, m, call.address == 0x409DF0 ? call.args[0] : 6);
        return 0;
    }
    // The write goes to the renderer's globals and not to the copy mapped for the run, so the
    // rewrite doesn't see it at 0x95D860.
    case 0x10000100: renderer.globals.w(call.args[0]) = call.args[1]; return 0;
    default: unported(c, call.address);
    }
}

bool native_race_effects_invoke(NativeRuntimeContext& c, std::uint32_t routine, driving::PcMatrixStack& stack) {
    const bool scene = routine == kSceneInit || routine == kSceneDestroy || routine == kSceneControl;
    // False means the routine does not belong to this module. A latched or faulting one still
    // returns true, so the caller can't tell from the result whether the work was done.
    if (!scene && routine != kParticleInit && routine != kParticleControl) return false;
    NativeRaceEffectsState& s = c.effects;
    // Each side tests its own latch: after a particle fault the scene routines go on, and the
    // other way round.
    if (scene ? s.scene_fault != 0 : particles_latched(s)) return true;
    const ModuleRunFault f = module_run(stack, [&] {
        // Both sides rebuild the same map object, so a run must not be started from inside another
        // one.
        race_effects_map_memory(c, !scene);
        PcRaceContext run{s.memory, stack, {}};
        run.service = [&c, &run](const PcRaceCall& call) { return race_effects_event_call(c, run, call); };
        PcParticleContext pc{run, &c.frontend.random_seed, nullptr};
        switch (routine) {
        case kParticleInit: particles_init_41bbf0(pc); break;
        case kParticleControl: particles_control_41bc60(pc); break;
        case kSceneInit: scene_effects_init_4afbb0(run); break;
        case kSceneDestroy: scene_effects_destroy_4afc70(run); break;
        // The default is the scene control, which holds because the routine was checked against
        // the five known addresses above.
        default: scene_effects_control_4afdc0(run); break;
        }
    });
    // A fault leaves before the counters, so they show completed runs only.
    if (f.raised) {
        latch_event(s, scene, routine, f);
        return true;
    }
    switch (routine) {
    case kParticleInit: ++s.particle_inits; break;
    case kParticleControl: ++s.particle_controls; break;
    case kSceneInit: ++s.scene_inits; break;
    case kSceneDestroy: ++s.scene_destroys; break;
    default: ++s.scene_controls; break;
    }
    return true;
}

bool native_race_effects_display(NativeRuntimeContext& c, std::uint32_t routine, PcSceneRenderer& renderer) {
    if (routine != kDisplay) return false;
    NativeRaceEffectsState& s = c.effects;
    if (particles_latched(s)) return true;
    driving::PcMatrixStack& stack = renderer.matrix_stack;
    const ModuleRunFault f = module_run(stack, [&] {
        race_effects_map_memory(c, true);
        std::array<std::uint8_t, 576>& copy = c.effects_globals.g_95d860;
        // The 576 bytes are copied word by word at the start of the run, giving the rewrite a
        // snapshot of the renderer's globals.
        for (std::uint32_t i = 0; i < 576; i += 4) put_word(copy.data() + i, renderer.globals.w(0x95D860 + i));
        s.memory.map(0x95D860, copy.data(), copy.size());
        const float pair[2] = {640.0f, 480.0f};
        // The pair is copied into the state because the map keeps pointing at its host bytes after
        // this local array is gone.
        std::memcpy(s.screen_pair.data(), pair, 8);
        s.memory.map_const(0x740C8C, s.screen_pair.data(), 8);
        // The write goes through the guest map, so it has to follow the mapping call.
        s.memory.put32(particles::kPixelShader, renderer.pixel_shader_95af9c());
        PcRaceContext run{s.memory, stack, {}};
        run.service = [&c, &renderer](const PcRaceCall& call) { return race_effects_display_call(c, renderer, call); };
        DeviceAdapter adapter(renderer.device);
        // This is the only context here that carries a device; the event and service runs pass
        // null, so drawing has to stay in the display routine.
        PcParticleContext pc{run, &c.frontend.random_seed, &adapter};
        particles_display_41bd10(pc);
    });
    if (f.raised)
        latch_particles(s, f, kDisplay, "display: ");
    else
        ++s.displays;
    return true;
}

std::uint32_t native_race_effects_smoke_4208a0(NativeRuntimeContext& c, driving::PcMatrixStack& stack,
                                               std::uint32_t count, std::uint32_t x, std::uint32_t y,
                                               std::uint32_t z, std::uint32_t colour) {
    // The coordinates and the colour are passed on as raw 32-bit words, without conversion.
    return particle_service(c, stack, 0x4208A0, "4208A0: ", c.effects.smokes, [&](PcParticleContext& pc) {
        particles_smoke_emit_4208a0(pc, count, x, y, z, colour);
    });
}

std::uint32_t native_race_effects_tire_reset(NativeRuntimeContext& c, driving::PcMatrixStack& stack) {
    // The tyre reset keeps no counter of its own.
    std::uint32_t runs = 0;
    // particle_service needs a counter to raise, so a local one is given and then dropped; success
    // is still seen in the return value.
    return particle_service(c, stack, 0x41FB10, "41FB10/41C420: ", runs,
                            [](PcParticleContext& pc) { particles_tire_reset_41fb10_41c420(pc); });
}

std::uint32_t native_race_effects_flare_420560(NativeRuntimeContext& c, driving::PcMatrixStack& stack) {
    return particle_service(c, stack, 0x420560, "420560: ", c.effects.flares,
                            [](PcParticleContext& pc) { particles_flare_420560(pc); });
}

std::uint32_t native_race_effects_setter(NativeRuntimeContext& c, const PcRaceCall& call, std::uint32_t& eax) {
    // The setter maps without the particle tables and gets an empty matrix stack of its own, so
    // nothing it does to the stack reaches the caller. An exception thrown inside passes straight
    // to the caller and latches nothing.
    race_effects_map_memory(c, false);
    driving::PcMatrixStack none;
    PcRaceContext run{c.effects.memory, none, {}};
    run.service = [&c, &run](const PcRaceCall& inner) { return race_effects_event_call(c, run, inner); };
    return scene_effects_setter(run, call, eax);
}

std::string race_effects_status(const NativeRuntimeContext& c) {
    const NativeRaceEffectsState& s = c.effects;
    // The fixed buffer holds only the counters and short entries; fault messages are appended to
    // the string directly, so long ones are not cut.
    char line[320];
    std::snprintf(line, sizeof line,
                  "race effects: scene inits=%u controls=%u destroys=%u particles inits=%u controls=%u "
                  "displays=%u smokes=%u flares=%u faults=%x/%x",
                  s.scene_inits, s.scene_controls, s.scene_destroys, s.particle_inits, s.particle_controls,
                  s.displays, s.smokes, s.flares, s.scene_fault, s.particle_fault);
    std::string out = line;
    // Each address is printed with its number of failed calls, in hexadecimal and decimal: three
    // calls to 0x424940 read " 424940 x3".
    if (!s.unported.empty()) {
        out += " unported:";
        for (const auto& [address, count] : s.unported) {
            std::snprintf(line, sizeof line, " %x x%u", address, count);
            out += line;
        }
    }
    if (s.scene_fault != 0) out += " [scene: " + s.scene_message + "]";
    if (!s.particle_message.empty()) out += " [particles: " + s.particle_message + "]";
    return out;
}

}  // namespace velora::platform
