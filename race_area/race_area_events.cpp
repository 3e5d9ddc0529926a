// The race area's event and display entries and the draw-list executor:
// each claimed routine runs on a freshly built race memory map with the
// area's call service; its faults become abort records and the renderer's
// matrix stack is brought back to where the entry found it.
#include "race_area/race_area_events.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/race_hud_draws.h"
#include "race_area/race_area_service.h"
#include "race_area/race_area_stage.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using race_area::hex;
using race_area::Service;
using u32 = std::uint32_t;

constexpr u32 kDestroy = kRaceAreaDestroy, kInit = kRaceAreaInit, kControl = kRaceAreaControl,
              kSkyInit = kRaceSkyInit, kSkyControl = kRaceSkyControl;
// The renderer's copy of the game's morph table (the colour block).
constexpr u32 kMorphBlock = 0x89BDB8;

void count_abort(NativeRaceAreaRuntime& runtime, const std::string& text) { ++runtime.aborts[text]; }

// The per-text count and last_error change every time, while first_fault keeps the earliest
// latched text and is not overwritten. The event entry latches its faults; the display entry
// passes false.
void record_abort(NativeRaceAreaRuntime& runtime, const std::string& text, bool latch) {
    ++runtime.aborts[text];
    runtime.last_error = text;
    if (latch && runtime.first_fault_pc == 0 && runtime.first_fault.empty()) runtime.first_fault = text;
}

// Only removes levels: a stack already at or below the depth is left as it is.
void pop_to(driving::PcMatrixStack& stack, int depth) {
    while (stack.depth > depth) driving::pc_matrix_pop(stack);
}

bool area_trace() {
    // The environment is read once, on the first call, so setting the variable later in the run
    // has no effect.
    static const bool on = std::getenv("VLR_HOST_AREA_TRACE") != nullptr;
    return on;
}

void trace(NativeRuntimeContext& context, NativeRaceAreaRuntime& runtime) {
    static std::string last;
    const u32 words[] = {0x7D2E80, 0x7D2E88, 0x7D2D80, 0x7D2E5C, 0x7D33B4, 0x7D3188, 0x7D2E7C, 0x7D306C, 0x7D3070};
    const char* names[] = {"2E80=", " 2E88=", " 2D80=", " 2E5C=", " 33B4=", " 3188=", " 2E7C=", " 306C=", " 3070="};
    std::string line;
    for (u32 i = 0; i < 9; ++i) {
        u32 v = 0;
        // The lookup comes first because reading an unmapped word throws; such a word is shown as
        // 0, which looks the same as a mapped zero.
        if (runtime.memory.find(words[i], 4) != nullptr) v = runtime.memory.u32(words[i]);
        line += names[i] + hex(v);
    }
    line += " lanes=";
    for (u32 lane : context.scene_world.collision.lanes) line += hex(lane);
    if (!runtime.last_error.empty()) line += " err=" + runtime.last_error;
    // The frame number is left out of the comparison, so a line appears only when some value
    // changed, not once per frame.
    if (line == last) return;
    std::fprintf(stderr, "AREA f%u %s\n", context.frame_number, line.c_str());
    last = line;
}

// The u16 list at `address` through its 0xFFFF terminator, within its
// mapping.
driving::Bytes mesh_list(PcRaceMemory& memory, u32 address) {
    const PcRaceMemory::Region* region = memory.find(address, 2);
    if (region == nullptr) throw PcRaceUnmapped(address, 2);
    const std::uint64_t offset = address - region->base;
    // The bytes left in the region from the address on. They bound the search, so a list without a
    // terminator throws instead of reading past the host buffer.
    const std::uint64_t room = region->length - offset;
    const std::uint8_t* p = region->host + offset;
    // The returned span includes the terminator: three entries give 8 bytes. The bound at + 2 <=
    // room also keeps an odd last byte from being read as half an entry.
    for (std::uint64_t at = 0; at + 2 <= room; at += 2)
        if (p[at] == 0xFF && p[at + 1] == 0xFF) return memory.bytes(address, static_cast<std::size_t>(at + 2));
    throw PcRaceUnmapped(address, static_cast<std::size_t>(room));
}

void current_matrix(driving::PcMatrixStack& stack, const PcVehicleDrawCall& call) {
    // Overwrites the top of the renderer's stack with the matrix captured when the entry was
    // recorded. The executor pushes a level first, so the caller's matrix underneath survives.
    const driving::Bytes current = stack.current();
    for (std::size_t i = 0; i < 16; ++i) current.putf(4 * i, call.matrix[i]);
}

// Pops the renderer's matrix stack on every way out.
struct Pushed {
    // The depth is the one taken before the push, so the destructor removes the pushed level and
    // whatever a throwing leaf left above it.
    driving::PcMatrixStack& stack;
    int depth;
    ~Pushed() { pop_to(stack, depth); }
};

// One renderer's wrapped lookups: the bank lookup asks the renderer first,
// then makes a bank the race may hold resident; the colour-list lookup
// reads the race's own lists through the race map. Both find the runtime
// through the context at each call: it can be released while the renderer
// lives, and then they ask the lookups they replaced.
struct LookupHook {
    // Both pointers are borrowed, and the flush context in turn holds a raw pointer to this
    // object, so it has to stay alive as long as that renderer may look something up.
    NativeRuntimeContext* context = nullptr;
    PcSceneRenderer* renderer = nullptr;
    PcBankResourcesFn previous = nullptr;
    void* previous_user = nullptr;
    PcColourListFn previous_colours = nullptr;
    void* previous_colours_user = nullptr;
};

// The previous lookup is asked a second time after ensure_bank, since that reports only success;
// the resources pointer still comes from the replaced lookup. A bank that cannot be made resident
// answers null.
PcPmtResources* hooked_bank_lookup(void* user, u32 bank) {
    const LookupHook& hook = *static_cast<const LookupHook*>(user);
    const auto ask = [&hook, bank]() -> PcPmtResources* {
        return hook.previous != nullptr ? hook.previous(hook.previous_user, bank) : nullptr;
    };
    if (PcPmtResources* found = ask()) return found;
    if (!hook.context->race_area) return nullptr;
    Service service;
    service.context = hook.context;
    service.runtime = hook.context->race_area.get();
    service.renderer = hook.renderer;
    return service.ensure_bank(bank) ? ask() : nullptr;
}

// A zero-terminated list of record addresses at `table`; the record whose
// first word is `key` answers its word `index`. Every read goes through the
// race map, so a list that runs off its mapping is refused at the address.
bool hooked_colour_list(void* user, u32 table, u32 key, u32 index, u32& out) {
    const LookupHook& hook = *static_cast<const LookupHook*>(user);
    NativeRaceAreaRuntime* runtime = hook.context->race_area.get();
    // The choice rests on whether the table's first word is mapped for the race. Once it is, the
    // previous lookup is not consulted, even when the key is not found.
    if (runtime == nullptr || runtime->memory.find(table, 4) == nullptr)
        return hook.previous_colours != nullptr &&
               hook.previous_colours(hook.previous_colours_user, table, key, index, out);
    const PcRaceMemory& memory = runtime->memory;
    for (u32 at = table;; at += 4) {
        const u32 record = memory.u32(at);
        if (record == 0) return false;
        if (memory.u32(record) == key) {
            // With index 2 this reads the word at record + 8; index 0 would answer the key itself.
            // On a miss, out is left unchanged.
            out = memory.u32(record + 4 * index);
            return true;
        }
    }
}

}  // namespace

namespace race_area {

// Installs the race area's hooks once per renderer: the context's colour
// block (the morph table the loader filled, 1,024 entries of three words)
// goes to the renderer's copy of 0x89BDB8 and its float list replaces the
// renderer's, and both lookups are wrapped.
void hook_colours(NativeRuntimeContext& context, PcSceneRenderer& renderer) {
    PcFlushContext* flush = renderer.flush_context.get();
    NativeRaceAreaInputs& inputs = context.race_area_inputs;
    if (flush == nullptr) return;
    // The remembered address alone would not do: a new renderer could be allocated where the old
    // one was, but its flush context would not yet hold these two functions.
    if (inputs.hooked_renderer == &renderer && flush->bank_resources == &hooked_bank_lookup &&
        flush->colour_list == &hooked_colour_list)
        return;
    const NativeFrontendLoaderState& loader = context.frontend.loader;
    if (flush->globals != nullptr) {
        PcRenderGlobals& globals = *flush->globals;
        // The bound counts words: 1,024 entries of 12 bytes make 3,072. The copy is taken at
        // installation, so the early return above also means that later changes to the loader's
        // table are not copied by this function.
        for (u32 i = 0; i < kMorphEntryCount * kMorphEntryBytes / 4; ++i)
            globals.w(kMorphBlock + 4 * i) = driving::Bytes::load32(loader.morph_table.data() + 4 * i);
        globals.morph_values = loader.morph_values;
    }
    auto hook = std::make_shared<LookupHook>();
    hook->context = &context;
    hook->renderer = &renderer;
    // The old functions and their user pointers must be saved before the assignments below replace
    // them, or the hook would end up calling itself.
    hook->previous = flush->bank_resources;
    hook->previous_user = flush->bank_resources_user;
    hook->previous_colours = flush->colour_list;
    hook->previous_colours_user = flush->colour_list_user;
    flush->bank_resources = &hooked_bank_lookup;
    flush->bank_resources_user = hook.get();
    flush->colour_list = &hooked_colour_list;
    flush->colour_list_user = hook.get();
    // Moving the shared pointer does not move the object, so the raw pointers just stored stay
    // valid. Hooks are appended and none is removed here, since an earlier renderer may still
    // point to its own.
    inputs.lookup_hooks.push_back(std::move(hook));
    inputs.hooked_renderer = &renderer;
}

// Replays the recorded entries in order against the renderer and returns how many object entries
// were drawn, not how long the list was. A throwing leaf abandons the rest of the list, but the
// effects of the entries before it remain.
u32 execute(NativeRaceAreaRuntime& runtime, Service& service, PcSceneRenderer& renderer,
            const std::vector<PcVehicleDrawCall>& list) {
    PcRenderContext& r = *renderer.render_context;
    PcFlushContext& f = *renderer.flush_context;
    driving::PcMatrixStack& stack = *r.matrix_stack;
    const int depth = stack.depth;
    driving::pc_matrix_push(stack);
    const Pushed pushed{stack, depth};
    u32 drawn = 0;
    for (const PcVehicleDrawCall& call : list) {
        const auto& a = call.args;
        // Counted before the switch, so skipped objects and unhandled routines show up too.
        ++runtime.draw_leaves[call.routine];
        switch (call.routine) {
        case 0xE4:
            f.device->set_render_state(a[0], a[1]);
            break;
        case 0x4044A0:
            // The saved thresholds live in the runtime, not in this call, so a save without its
            // restore carries over into the next list.
            runtime.render_word_stack.push_back(static_cast<u32>(r.detail_threshold));
            break;
        case 0x4044C0:
            // Taking the back of an empty vector is undefined, so an unpaired restore is turned
            // into an error first.
            if (runtime.render_word_stack.empty()) throw std::runtime_error("4044C0 without a 4044A0");
            r.detail_threshold = static_cast<std::int32_t>(runtime.render_word_stack.back());
            runtime.render_word_stack.pop_back();
            break;
        case 0x4044E0:
            r.detail_threshold = static_cast<std::int32_t>(a[0]);
            break;
        case kDrawPassRecord:
            render_pass_record_4044f0(*f.globals, a[0], a[1], a[2], a[3], a[4]);
            break;
        case kDrawPassDefaults:
            render_pass_defaults_404540(*f.globals, renderer.frame_state.current_pass);
            break;
        case kDrawImmediateOff:
            r.immediate = 0;
            break;
        case kDrawQueueFlush:
            render_queue_flush_4052c0(f, r);
            break;
        case kDrawQueueInOrder: {
            PcRenderQueue& queue = *r.opaque;
            // Kept between lists, so a steady frame allocates nothing.
            static thread_local std::vector<u32> order;
            // Fills in the identity order 0, 1, 2 and so on, which makes the flush handle the
            // opaque queue in the order its entries were added.
            order.resize(queue.count);
            for (u32 i = 0; i < queue.count; ++i) order[i] = i;
            render_queue_flush_405890(f, queue, order);
            break;
        }
        case kDrawObject: {
            // The upper half of the id is the bank: 0x570018 needs bank 0x57. A missing id or a
            // bank that cannot be made resident drops this object only; the break leaves the
            // switch and the list goes on.
            if (a[0] == 0xFFFFFFFF || !service.ensure_bank(a[0] >> 16)) break;
            current_matrix(stack, call);
            // Address 0 means no mesh list and passes an empty span. Any other address is resolved
            // in the race map at this point, not when it was recorded, so the map must still hold
            // the list when the executor runs.
            const driving::Bytes nodes = a[2] != 0 ? mesh_list(runtime.memory, a[2]) : driving::Bytes();
            render_object_405360(r, a[0], static_cast<std::int32_t>(a[1]), nodes, a[3],
                                 static_cast<std::int32_t>(a[4]), static_cast<std::int32_t>(a[5]));
            ++drawn;
            break;
        }
        case kDrawObjectOverride:
            if (a[0] == 0xFFFFFFFF || !service.ensure_bank(a[0] >> 16)) break;
            current_matrix(stack, call);
            render_object_override_4056d0(r, a[0], a[1], a[2], static_cast<std::int32_t>(a[3]));
            ++drawn;
            break;
        case 0x409DF0:
            // Uses the recorded matrix directly and leaves the renderer's stack alone.
            render_set_matrix_410f90(f, call.matrix, a[0]);
            break;
        default:
            throw std::runtime_error("race draw list leaf " + hex(call.routine) + " not handled");
        }
    }
    // Reached only when the whole list ran, so an aborted list adds nothing here although its
    // leaves were counted.
    runtime.draw_records += static_cast<u32>(list.size());
    return drawn;
}

}  // namespace race_area

std::uint32_t native_race_draw_list_execute(NativeRuntimeContext& context, PcSceneRenderer& renderer,
                                            const std::vector<PcVehicleDrawCall>& draws) {
    // Runs the list against the race map as it stands, without the rebuild or hook installation
    // that the entries below perform, and lets exceptions through to the caller.
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    Service service;
    service.context = &context;
    service.runtime = &runtime;
    service.renderer = &renderer;
    return race_area::execute(runtime, service, renderer, draws);
}

bool native_race_area_event_invoke(NativeRuntimeContext& context, u32 x86, u32 work, u32,
                                   driving::PcMatrixStack& matrices, PcSceneRenderer* renderer) {
    const char* prefix = nullptr;
    switch (x86) {
    case kDestroy: prefix = "44B7F0: "; break;
    case kInit: prefix = "44CB00: "; break;
    case kControl: prefix = "44F7C0: "; break;
    case kSkyInit: prefix = "451A30: "; break;
    case kSkyControl: prefix = "451B40: "; break;
    // An address that is not one of the five is turned down before the runtime is touched, and
    // false tells the caller that it was not claimed.
    default: return false;
    }
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    runtime.frame = context.frame_number;  // 1
    if (renderer != nullptr) race_area::hook_colours(context, *renderer);
    race_area::sync_start_lanes(context, runtime);
    // Comes before the race context is made, so the routine runs on the map for this frame.
    race_area::rebuild(context, runtime, renderer);
    Service service;  // 2
    service.context = &context;
    service.runtime = &runtime;
    service.renderer = renderer;
    // The lambda refers to the service and the service points back to this context. Both are
    // locals of this call, so neither pointer may be kept beyond it.
    PcRaceContext race{runtime.memory, matrices, [&service](const PcRaceCall& c) { return service(c); }};
    service.race = &race;
    const int depth = matrices.depth;
    try {  // 3
        switch (x86) {
        case kDestroy:
            race_area_destroy_44b7f0(race);
            runtime.area_ready = false;
            ++runtime.destroy_count;
            break;
        case kInit:
            if (runtime.course_table.size == 0) throw std::runtime_error("course record table not identified (7D33BC)");
            // Records are 120 bytes apart: a first index of 3 gives 0x41000000 + 360, that is
            // 0x41000168. The word is written after the rebuild and before the init routine
            // starts.
            runtime.memory.put32(0x7D33BC, 0x41000000 + 120 * context.game_mode.course.first_index);
            race_area_init_44cb00(race);
            // Set only after init has returned. A throw skips these lines, and the handler below
            // marks the area failed, which keeps control and display out until an init succeeds.
            runtime.area_ready = true;
            runtime.area_failed = false;
            ++runtime.init_count;
            break;
        case kControl:
            if (runtime.area_failed || !runtime.area_ready) {
                // Only counted, without touching last_error or the first fault, because the init
                // failure that led here has already been recorded.
                count_abort(runtime, "44F7C0 without a completed 44CB00");
                ++runtime.control_aborts;
                break;
            }
            if (runtime.memory.u32(0x7D2E80) == 0) throw std::runtime_error("44E590 entered in state 0: needs the PC ECX");
            // Counted before the call, unlike the init counters, so a control pass that throws is
            // included here as well as in control_aborts.
            ++runtime.control_count;
            race_area_control_44f7c0(race, 0);
            break;
        case kSkyInit:
            // The work address must be nonzero and equal to the argument held in event slot 391. A
            // mismatch is handled like any other failed sky init.
            if (work == 0 || work != context.events.slots[391].argument) throw std::runtime_error("sky work token mismatch");
            race_sky_init_451a30(race, work);
            runtime.sky_ready = true;
            runtime.sky_failed = false;
            ++runtime.sky_init_count;
            break;
        // Only kSkyControl can arrive here, since the prefix switch has already turned away
        // unknown addresses.
        default:
            if (runtime.sky_failed || !runtime.sky_ready) {
                count_abort(runtime, "451B40 without a completed 451A30");
                ++runtime.sky_control_aborts;
                break;
            }
            ++runtime.sky_control_count;
            race_sky_control_451b40(race, work);
            break;
        }
    } catch (const std::exception& e) {  // 4
        record_abort(runtime, prefix + std::string(e.what()), true);
        // A failed init closes its half of the runtime, whereas a failed control call leaves the
        // ready flag set and is tried again at the next event. A destroy that throws is just
        // recorded, and area_ready keeps its value.
        if (x86 == kInit) {
            runtime.area_failed = true;
            runtime.area_ready = false;
        } else if (x86 == kControl) {
            ++runtime.control_aborts;
        } else if (x86 == kSkyControl) {
            ++runtime.sky_control_aborts;
        } else if (x86 == kSkyInit) {
            runtime.sky_failed = true;
            runtime.sky_ready = false;
        }
        // Needed on the failure path alone, where a throw may have skipped the routine's own pops.
        pop_to(matrices, depth);
    }
    if (x86 == kControl && area_trace()) trace(context, runtime);  // 5
    // True means claimed, not successful; failures are visible only through the runtime's counters
    // and texts.
    return true;
}

bool native_race_area_display(NativeRuntimeContext& context, PcSceneRenderer& renderer, u32 x86, u32 work, u32) {
    if (x86 == 0x44F830) {
        NativeRaceAreaRuntime& runtime = native_race_area(context);
        // This entry draws nothing: it notes that the text was wanted, and checks the mapping
        // first because an unmapped read would throw outside any handler.
        if (runtime.memory.find(0x7D34C4, 4) != nullptr && runtime.memory.u32(0x7D34C4) != 0)
            count_abort(runtime, "44F830 LOADING text (debug font not ported)");
        return true;
    }
    const bool area = x86 == 0x44F120;
    if (!area && x86 != 0x4521C0) return false;
    NativeRaceAreaRuntime& runtime = native_race_area(context);
    const char* name = area ? "44F120" : "4521C0";
    // The area and the sky have separate ready flags, so one can be shown while the other has
    // failed. The entry still counts as claimed.
    if (area ? !runtime.area_ready : !runtime.sky_ready) {  // 1
        count_abort(runtime, area ? "44F120 without a completed 44CB00" : "4521C0 without a completed 451A30");
        ++(area ? runtime.display_aborts : runtime.sky_display_aborts);
        return true;
    }
    runtime.frame = context.frame_number;  // 2
    // Tied to the area entry, so showing the sky in the same frame does not step the banks again.
    if (area) renderer.step_banks(1.5);
    race_area::hook_colours(context, renderer);  // 3
    race_area::sync_start_lanes(context, runtime);
    race_area::rebuild(context, runtime, &renderer);
    // The list lives in the runtime and still holds the previous entry's records, which would
    // otherwise be drawn again.
    runtime.draw_list.clear();
    Service service;  // 4
    service.context = &context;
    service.runtime = &runtime;
    service.renderer = &renderer;
    PcRaceContext race{runtime.memory, renderer.matrix_stack, [&service](const PcRaceCall& c) { return service(c); },
                       &runtime.draw_list};
    service.race = &race;
    const int depth = renderer.matrix_stack.depth;
    try {  // 5
        if (area) {
            race_area_display_44f120(race);
            ++runtime.display_count;
        } else {
            race_sky_display_4521c0(race, work);
            ++runtime.sky_display_count;
        }
    } catch (const std::exception& e) {
        record_abort(runtime, name + std::string(": ") + e.what(), false);
        ++(area ? runtime.display_aborts : runtime.sky_display_aborts);
        pop_to(renderer.matrix_stack, depth);
        // A half-recorded scene is thrown away, so the executor below runs on an empty list and
        // the draw count becomes 0.
        runtime.draw_list.clear();
    }
    try {  // 6
        // Has its own handler so that a fault here is told apart by its text. By then
        // display_count has already gone up, so such a frame appears in both the display and the
        // abort counters, and the stored draw count keeps its earlier value.
        race_area::execute(runtime, service, renderer, runtime.draw_list);
        (area ? runtime.area_draws : runtime.sky_draws) = static_cast<u32>(runtime.draw_list.size());
    } catch (const std::exception& e) {
        record_abort(runtime, name + std::string(" draw list: ") + e.what(), false);
        ++(area ? runtime.display_aborts : runtime.sky_display_aborts);
    }
    return true;
}

}  // namespace velora::platform
