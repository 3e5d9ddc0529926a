// The hook's rows over the scene renderer, the cars and the race area,
// with the ending's light records.
#include "race_end/race_end_hook_internal.h"

#include <array>
#include <bit>

#include "bridge/bytes.h"
#include "race/race_area_manager.h"
#include "race/race_area_record.h"
#include "race/race_hud_sprites.h"
#include "race/race_ghosts.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_port.h"
#include "race_end/race_end_runner.h"
#include "race/sprite_2d_runtime.h"
#include "install/category_files.h"
#include "runtime/course_data.h"
#include "runtime/scene_owner_tables.h"
#include "runtime/native_runtime_context.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_shadows.h"
#include "install/embedded_exe_ranges.h"
#include "vehicle/vehicle_body_setup.h"

namespace velora::platform::race_end_rows {

// ---- Scene renderer, cars and the race area -------------------------------------------------

PcSceneRenderer& renderer_or(RaceEndHookFrame& f, u32 x86, const char* text) {
    // The link is read again on each use because it may be null. The caller supplies the routine
    // address and the text, so the fault names what needed the renderer.
    PcSceneRenderer* renderer = f.context->renderer_links.renderer;
    if (renderer == nullptr) throw EndUnported(x86, text);
    return *renderer;
}
// ---- The ending's light records ----------------------------------------------------------

// The ending's light routines run over a memory of their own: the image
// and the renderer's light table and light block.
u32 row_ending_lights(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcSceneRenderer& renderer = renderer_or(f, c.address, "no renderer for the light records");
    // This memory lives for one call. It holds the image ranges and two blocks of the renderer, so
    // a light routine that reaches for other guest memory doesn't find the race's maps here.
    PcRaceMemory lights;
    // Ranges without embedded bytes are passed over, and an access to them stays unmapped.
    for (const EmbeddedExeRange& r : EmbeddedExeRanges)
        if (r.bytes != nullptr) lights.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    // Both maps below point straight into the renderer's environment bytes, so what the routine
    // writes there needs no copying back. The light table starts at byte 0 and the second block at
    // kFogOffset.
    std::uint8_t* environment = renderer.environment.bytes.data();
    lights.map(kShadowLightTableGuest, environment, PcSceneEnvironment::kLightBytes);
    lights.map(0x7D3A10, environment + PcSceneEnvironment::kFogOffset, PcSceneEnvironment::kFogBytes);
    try {
        return ending_light_service(lights, *f.stack, c);
    } catch (const GhostUnported& e) {
        // Translated into the race end's own fault type, under the address of the routine that was
        // called.
        throw EndUnported(c.address, e.what());
    }
}

PcSceneRenderer& bank_renderer(RaceEndHookFrame& f, const PcRaceCall& c) {
    PcSceneRenderer& renderer = renderer_or(f, c.address, "no renderer for the bank objects");
    // The upper half of the object id is its bank: 0x00120034 belongs to bank 0x12.
    const u32 bank = c.args[0] >> 16;
    // The bank is asked for before the caller queries the object. Numbers above 0x222 skip this
    // step, and the renderer is still returned for them.
    if (bank <= 0x222) native_race_bank_ensure(*f.context, renderer, bank);
    return renderer;
}
u32 row_object_group_type_4066d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_renderer(f, c).object_group_type_4066d0(c.args[0], c.args[1]);
}
u32 row_object_mesh_flags_406730(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_renderer(f, c).object_mesh_flags_406730(c.args[0], c.args[1], c.args[2]);
}
u32 row_object_shaders_4103f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return bank_renderer(f, c).object_shaders_4103f0(c.args[0], c.args[1]);
}
u32 row_area_mesh_count_406780(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Unlike the three rows above, this one is answered by the race area, so the area must exist,
    // while the renderer link is handed on as it is, null included.
    if (f.context->race_area == nullptr) throw EndUnported(c.address, "no AREA owner for the bank objects");
    return native_race_area_call(*f.context, f.context->renderer_links.renderer, c);
}
// The light record words the race area's body writes, over the renderer's
// light table (guest 0x899B98).
u32 row_light_words_407e40(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcSceneRenderer& renderer = renderer_or(f, c.address, "no renderer for the light records");
    // A bounded view of the renderer's own bytes, so the words written through it change the light
    // table itself.
    const driving::Bytes lights(renderer.environment.bytes.data(), PcSceneEnvironment::kLightBytes);
    race_light_words_407e40(lights, c.args[0], c.args[1], c.args[2], c.args[3], c.args[4], c.args[5]);
    return 0;
}
u32 row_glow_4162b0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    const u8* glow = f.context->renderer_links.globals_8a8c18;
    if (glow == nullptr) throw EndUnported(c.address, "glow record 8A8C18 not bound");
    // The record's first word holds the bits of a float, and the answer is a quarter of it, again
    // as bits: a stored 2.0 returns 0x3F000000, which is 0.5.
    return std::bit_cast<u32>(std::bit_cast<float>(driving::Bytes::load32(glow)) * 0.25f);
}
u32 row_car_shadow(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // The row hands over the front end's own car block, which stands for guest address 0x7804B0
    // and no other car.
    if (c.args[0] != 0x7804B0) throw EndUnported(c.address, "car shadow of another car");
    auto& car = f.context->frontend.g_7804b0;
    const auto& display = f.context->car_events.car_display;
    // A missing display callback and one that answers false are treated alike: the miss is counted
    // and the race end goes on.
    if (!display || !display(c.address, driving::Bytes(car.data(), car.size()))) ++f.end->shadow_misses;
    return 0;
}
u32 row_car_reflection_46bbc0(RaceEndHookFrame& f, const PcRaceCall&, const HookRow&) {
    PcSceneRenderer* renderer = f.context->renderer_links.renderer;
    auto& car = f.context->frontend.g_7804b0;
    if (renderer != nullptr) {
        // The reflection set-up runs before the map is requested. A nonzero answer ends the row; a
        // zero answer or no renderer leads to the release note for 0x406630.
        native_car_reflection_init(*renderer);
        if (renderer->environment_map_46bbc0(driving::Bytes(car.data(), car.size())) != 0) return 0;
    }
    race_end_released(*f.end, 0x406630);
    return 0;
}
u32 row_car_collision_4f6e40(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    if (c.args[0] != 0x7804B0) throw EndUnported(c.address, "4F6E40 on another car");
    PcRaceMemory& m = *f.memory;
    // The row number is a signed byte and picks a 60-byte record: row 2 starts at 0x5E8B00.
    const std::int32_t row = static_cast<std::int8_t>(m.u8(0x7804C1));
    std::array<u8, 60> record;
    const u32 at = 0x5E8A88 + static_cast<u32>(60 * row);
    // The record is gathered into a local array because the collision set-up takes a view of host
    // bytes, not a guest address.
    for (u32 i = 0; i < record.size(); ++i) record[i] = m.u8(at + i);
    auto& car = f.context->frontend.g_7804b0;
    vehicle_collision_init_4f6e40(driving::Bytes(car.data(), car.size()), driving::Bytes(record.data(), record.size()));
    return 0;
}
// The placement of the course's first stage, from its primary descriptor,
// into the course state; the matrix stack is this call's own.
u32 row_course_matrix_44c0d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRuntimeContext& context = *f.context;
    // A course without a descriptor entry leaves the course state as it is. This comes before the
    // pack test, so such a course doesn't need a loaded pack.
    if (course_descriptor_entry(context) == 0) return 0;
    const CourseAssetPack* pack = context.game_mode.course_pack;
    if (pack == nullptr) throw EndUnported(c.address, "course descriptors not loaded");
    const driving::PcCourseDescriptorTables44d720 tables = driving::course_descriptor_tables_r078(pack->descriptors);
    const u32 index = course_descriptor_index(context);
    // The index must lie below the table's count: with a count of 10 the last usable index is 9.
    if (tables.entries == nullptr || index >= tables.count) throw EndUnported(c.address, "course descriptor index");
    std::array<u8, 128> area{};
    // A step of 20 bytes walks the diagonal of a 4 by 4 float matrix, at bytes 0, 20, 40 and 60.
    // The first 64 bytes become an identity matrix and the other 64 stay zero.
    for (u32 i = 0; i < 4; ++i) driving::Bytes::store32(area.data() + 20 * i, std::bit_cast<u32>(1.0f));
    driving::PcMatrixStack stack{area.data(), area.size(), 0, 0, 2};
    runtime_course_matrix_44c0d0(tables.entries[index], stack, context.game_mode.course);
    return 0;
}
u32 row_area_teardown(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    race_end_released(*f.end, c.address);
    // A call that carries no arguments passes 0 on, so a leftover in args[0] isn't used.
    return native_race_area_teardown(*f.context, c.address, c.count == 0 ? 0 : c.args[0]);
}
u32 row_area_record_44c8d0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    return race_area_record_44c8d0(*f.memory, c.args[0]);
}
u32 row_stage_level_44c940(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    // Reads the race area's own memory, while the row above works on the memory of the running
    // race end.
    return race_area_value_44c940(native_race_area_memory(*f.context), c.args[0]);
}
u32 row_area_loader(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    NativeRaceAreaRuntime* area = f.context->race_area.get();
    if (area == nullptr) {
        // With no area, a zero argument has nothing to set and passes; a nonzero one would be
        // lost, so it faults.
        if (c.args[0] == 0) return 0;
        throw EndUnported(c.address, "44FCC0 / 44FCE0 with no AREA owner");
    }
    // While a slot's load is active and its state is below 3, the words stay unwritten. The answer
    // is 0 in that case too.
    for (const NativeRaceAreaRuntime::Slot& slot : area->slots)
        if (slot.async.active != 0 && slot.async.state < 3) return 0;
    PcRaceMemory& m = *f.memory;
    try {
        // Both places are probed before the first write, so a missing map gives the named fault
        // and never a half-made change. The 8 bytes cover 7D34C0 and 7D34C4.
        m.at(0x7D34C0, 8, true);
        m.at(0x7D34A8, 4, true);
    } catch (const PcRaceUnmapped&) {
        throw EndUnported(c.address, "area loader words 7D34A8 / 7D34C0 / 7D34C4");
    }
    // 44FCC0 stores its argument in the second word and also clears 7D34A8. The other address sets
    // the first word and leaves 7D34A8 alone.
    if (c.address == 0x44FCC0) {
        m.put32(0x7D34C4, c.args[0]);
        m.put32(0x7D34A8, 0);
    } else {
        m.put32(0x7D34C0, c.args[0]);
    }
    return 0;
}
u32 row_image_entry_42c2f0(RaceEndHookFrame& f, const PcRaceCall& c, const HookRow&) {
    PcRaceMemory& m = *f.memory;
    std::array<u8, 20> entry;
    // The entry is copied out, worked on as host bytes and copied back, so the guest sees the
    // result only after the call has returned.
    for (u32 i = 0; i < entry.size(); ++i) entry[i] = m.u8(c.args[0] + i);
    pc_image_entry_42c2f0(native_runtime_state(f.context->sprite2d).sprite_state, entry.data(), c.args[1]);
    for (u32 i = 0; i < entry.size(); ++i) m.put8(c.args[0] + i, entry[i]);
    // An entry whose first word is still zero afterwards is remembered under its guest address
    // with the image argument; a later call for the same address replaces that note.
    if (driving::Bytes::load32(entry.data()) == 0) f.end->image_map[c.args[0]] = c.args[1];
    return 0;
}

}  // namespace velora::platform::race_end_rows
