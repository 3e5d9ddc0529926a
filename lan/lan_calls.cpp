// The calls that leave network code: native rewrites' calls by address, the
// call service of translated network code, the guest sort and array
// routines, and the import hook of the Winsock and system import slots.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "bridge/guest_qsort.h"
#include "bridge/guest_string.h"
#include "bridge/translated_crt.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_stack_services.h"
#include "frontend/frontend_text.h"
#include "install/category_files.h"
#include "lan/lan_crypt.h"
#include "lan/lan_crypt_keys.h"
#include "lan/lan_crypt_wrappers.h"
#include "lan/lan_state.h"
#include "lan/lan_widgets.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race_end/race_end_hook.h"
#include "runtime/event_control.h"
#include "runtime/mode_control.h"
#include "runtime/object_states.h"
#include "runtime/race_services.h"
#include "runtime/native_runtime_context.h"
#include "translated/network/network_set.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {
namespace lan {

namespace {

std::string hex_text(const char* format, u32 value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

[[noreturn]] void array_outside() { throw std::runtime_error("network: array outside the guest map"); }

// Every byte of the array (size x count bytes, in 64 bits) must be mapped.
// It may run over a seam between mappings (the module's globals sit in
// windows of their own over its image), so the walk goes mapping by mapping.
// A size of 0 with elements is refused too: it would name one address
// `count` times.
void require_array(const PcRaceMemory& memory, u32 base, u32 size, u32 count) {
    if (count == 0) return;
    if (size == 0) array_outside();
    const std::uint64_t bytes = std::uint64_t{size} * count;
    const std::uint64_t end = std::uint64_t{base} + bytes;
    if (end > 0x100000000ull) array_outside();
    if (memory.find(base, static_cast<std::size_t>(bytes)) != nullptr) return;
    for (std::uint64_t at = base; at < end;) {
        const PcRaceMemory::Region* r = memory.find(static_cast<u32>(at), 1);
        if (r == nullptr) array_outside();
        at = std::min<std::uint64_t>(end, std::uint64_t{r->base} + r->length);
    }
}

// The race area's stage lookup (0x44C940), with the context's pair as its cache.
u32 stage_property(NativeRuntimeContext& context, u32 key) {
    const driving::Bytes cache(context.network.stage_lookup.data(), context.network.stage_lookup.size());
    if (cache.u32(0) == key) return cache.u32(4);
    PcRaceMemory& area = native_race_area_memory(context, nullptr, false);
    driving::PcStageViews views;
    const std::int32_t count = area.i32(0x7D33C4);
    const u32 table = count > 0 ? area.u32(0x7D33BC) : 0;
    for (std::int32_t i = 0; i < count; ++i) {
        const u32 record = table + 120u * static_cast<u32>(i);
        if (area.u32(record + 4) != key) continue;
        views.records = area.bytes(record, 120);
        views.count = 1;
        break;
    }
    return driving::pc_stage_property(views, key, cache);
}

// 0x465EB0: the text copied into the ring; its guest address.
u32 ring_text(NativeRuntimeContext& context, State& s, u32 id) {
    const FrontendTextTable* table = context.session.text_table;
    const char* text = table != nullptr ? table->get(id) : nullptr;
    if (text == nullptr) throw std::runtime_error("465EB0 text " + std::to_string(id));
    const std::size_t length = std::strlen(text);
    // A text that the whole ring can't hold would be copied past its end.
    if (length + 1 > kTextRingSize) throw std::runtime_error("465EB0 text " + std::to_string(id) + " too long");
    if (length + 1 + s.text_used > kTextRingSize) s.text_used = 0;
    std::memcpy(s.text_ring.data() + s.text_used, text, length + 1);
    const u32 at = kTextRing + s.text_used;
    s.text_used += static_cast<u32>(length / 4 * 4 + 4);
    return at;
}

// The same for a setting label's lookup: a missing text is the empty one,
// copied into the ring as any other.
u32 ring_text_or_empty(NativeRuntimeContext& context, State& s, u32 id) {
    const FrontendTextTable* table = context.session.text_table;
    if (table != nullptr && table->get(id) != nullptr) return ring_text(context, s, id);
    if (1 + s.text_used > kTextRingSize) s.text_used = 0;
    s.text_ring[s.text_used] = 0;
    const u32 at = kTextRing + s.text_used;
    s.text_used += 4;
    return at;
}

u32 frontend_call(NativeRuntimeContext& context, u32 address, u32 ecx, const u32* args, u32 count) {
    u32 out = 0;
    if (native_frontend_owner_call(context, address, ecx, args, count, out) == 0)
        throw std::runtime_error(hex_text("network: frontend call %06X failed", address));
    return out;
}

void sort_580cb0(NativeRuntimeContext& context, State& s, u32 base, u32 count, u32 size, u32 compare) {
    if (count < 2 || size == 0) return;
    require_array(s.memory, base, size, count);
    guest_qsort_580cb0(s.memory, base, count, size, [&](u32 x, u32 y) {
        return static_cast<std::int32_t>(run(context, compare, 0, {x, y}));
    });
}

}  // namespace

u32 network_external(NativeRuntimeContext& context, State& s, const PcRaceCall& call) {
    struct Watched {
        CallWatch* watch;
        ~Watched() {
            if (watch != nullptr) --watch->inside;
        }
    } watched{s.call_watch};
    if (watched.watch != nullptr && watched.watch->inside++ == 0) watched.watch->seen(watched.watch->user, call);
    // The rows that take registers, which translated callers reach here
    // alone: shown with them.
    if (call_recorder != nullptr) [[unlikely]]
        if (call.address == 0x5162F0 || call.address == 0x455C30 || call.address == 0x48FD90 || call.address == 0x4F1260)
            call_recorder->call(s, call);
    u32 result = 0;
    if (translated_crt_call(s.memory, *s.heap, call, result)) return result;
    const u32* a = call.args;
    if (call.address >= 0x570EA0 && call.address <= 0x573CA0) {
        if (!s.keys) s.keys = std::make_shared<CryptKeys>(s.memory, *s.heap);
        if (s.keys->call(call.address, a, result)) return result;
        if (!s.modes) s.modes = std::make_shared<CryptWrappers>(s.memory);
        if (s.modes->call(call.address, a, result)) return result;
    }
    switch (call.address) {
    case 0x4035F0: return kOwnerWindow;
    // A screen of a kind made on the frontend owner (the root screens that
    // another set's copy of the back-to-root routine stacks again): the
    // frontend's own creation, on the owner this module sees at its window.
    case 0x443EB0:
        if (call.ecx != kOwnerWindow) throw std::runtime_error(hex_text("network: 443EB0 on %08X, not the owner", call.ecx));
        return frontend_create_screen(context.frontend, a[0]);
    // The owner's table of the stacked screens' kinds made again, as the
    // frontend's own back-to-root does it.
    case 0x442E70: {
        if (call.ecx != kOwnerWindow) throw std::runtime_error(hex_text("network: 442E70 on %08X, not the owner", call.ecx));
        driving::PcObjectStateServices states;
        states.user = &context.frontend;
        states.call_u32 = [](void* user, u32 routine, u32 handle) { return native_state2_runtime_u32(user, routine, handle); };
        driving::object_refresh_state_table_442e70(frontend_owner_bytes(context.frontend), states);
        return 0;
    }
    case 0x44C940: return stage_property(context, a[0]);
    case 0x4505D0: return context.race.manager.state.u32(0x7D39DC);
    case 0x465EB0: {
        const bool may_miss = s.lookup_may_miss;
        s.lookup_may_miss = false;
        return may_miss ? ring_text_or_empty(context, s, a[0]) : ring_text(context, s, a[0]);
    }
    case 0x495800: return guest_word(context.mission.g_836388);
    // The category name hash (name in EAX) that the set's race counter
    // looks its category up by.
    case 0x4F1260: return driving::runtime_category_hash_4f1260(guest_string(s.memory, call.eax).c_str());
    // The frontend time, the word the native list draw reads, on the x87
    // stack (a native caller takes its bits).
    case 0x4AF500:
        return pc_answer_st0(call, s.memory.f32(0x842110)) ? 0 : s.memory.u32(0x842110);
    // The width of a label's text, measured as the native label rows do:
    // font 9 at its scale (the attribute that 0x42C360 selects is the one
    // they measure with).
    case 0x42C370: {
        N n(context, s);
        return text_width_42c370(n, a[0]);
    }
    // A frontend window's left and top of its text, on the x87 stack (a
    // native caller takes the single's bits).
    case 0x48CAD0:
    case 0x48CAE0: {
        const bool left = call.address == 0x48CAD0;
        const double v = static_cast<double>(s.memory.f32(call.ecx + (left ? 0x1280 : 0x1284))) +
                         static_cast<double>(s.memory.f32(left ? 0x628074 : 0x5C1858));
        return pc_answer_st0(call, v) ? 0 : std::bit_cast<u32>(static_cast<float>(v));
    }
    // The music volume while a LAN screen opens or closes: a host without a
    // music volume hook keeps its volume and the screen is built all the
    // same, as the native base does.
    case 0x42FC90: {
        u32 out = 0;
        native_frontend_owner_call(context, 0x42FC90, 0, a, 1, out);
        return 0;
    }
    // Game control that network code reaches on the running game: a lost or
    // finished car's event ends, and back-to-title leaves the race.
    // The pause pair and the three pause words go through the frontend's
    // setters, so a network resume clears what a pause set.
    // The close answers the slot's flag byte after it in AL and the slot in
    // ECX; a slot past the table is left alone and answers 0.
    case 0x4401D0: {
        driving::event_close_4401d0(context.events, a[0]);
        pc_answer_ecx(call, a[0]);
        return a[0] < driving::kEventSlotCount ? context.events.slots[a[0]].flags : 0;
    }
    case 0x4409C0: {
        driving::clr_ev_pause_flag_4409c0(context.events, native_frontend_pause_services(context.frontend));
        return context.events.pause_depth > 0 ? context.events.pause_depth : 410;
    }
    case 0x440930:
        driving::set_ev_pause_flag_440930(context.events, native_frontend_pause_services(context.frontend));
        return context.events.pause_depth;
    case 0x440A10:
        driving::event_suspend_440a10(context.events, a[0], a[1]);
        return static_cast<std::int32_t>(a[1]) > 0 ? a[0] + a[1] : a[0];
    case 0x43F9D0:
    case 0x449040: {
        const driving::PcEventPauseServices pause = native_frontend_pause_services(context.frontend);
        pause.call(pause.user, call.address, call.address == 0x43F9D0 ? (a[0] & 0xFF) : a[0]);
        return call.address == 0x43F9D0 ? (call.eax & 0xFFFFFF00u) | (a[0] & 0xFF) : a[0];
    }
    case 0x43F8C0: native_runtime_request_mode(context, a[0]); return a[0];
    // The current player's held pad buttons under a mask, as the race end's
    // row answers them (the course table's variant button). The banned-word
    // test's lower-case and substring search too: left unanswered, the
    // translated test faults over any list the image holds, where the
    // native test answers.
    case 0x4536C0:
    case 0x581000:
    case 0x58F5E4: {
        RaceEndHookFrame frame;
        frame.context = &context;
        frame.memory = &s.memory;
        return race_end_hook(frame, call);
    }
    // The game byte in AL, the rest of the caller's EAX kept.
    case 0x43F860: return (call.eax & 0xFFFFFF00u) | context.start.start_flag;
    case 0x450230: {
        u32 out = 0;
        native_race_manager_call(context, 0x450230, a, 1, out, false);
        return out;
    }
    case 0x4C05F0:
        if (a[0] == 0x780440 && native_race_end_event_invoke(context, 0x4C05F0)) return 0;
        throw std::runtime_error("network: 4C05F0 on another work");
    case 0x5231D0: return s.memory.u32(0x85DE8C) != 0 ? s.heap->alloc(a[0]) : 0;
    case 0x523210: return s.memory.u32(0x85DE94) != 0 ? s.heap->realloc(s.memory, a[0], a[1]) : 0;
    case 0x525150: return s.heap->alloc(a[0]);
    case 0x525170: s.heap->free(a[0]); return 0;
    case 0x5251E0: return s.heap->realloc(s.memory, a[0], a[1]);
    case 0x580CB0: sort_580cb0(context, s, a[0], a[1], a[2], a[3]); return 0;
    // The host message rebuild takes its type in a register, answered by
    // lan/'s body of it.
    case 0x5162F0: N(context, s).host_message_5162f0(call.ebx); return 0;
    // So does the race reset's clear of one car pose record (ESI).
    case 0x455C30: N(context, s).pose_reset_455c30(call.esi); return 0;
    // The name map as translated code calls it: source in ECX, destination
    // in EDI, the limit on the stack. A native caller's row takes stack
    // words (source, destination, limit).
    case 0x48FD90:
        if (call.answer == nullptr) break;
        {
            N n(context, s);
            return name_map_48fd90(n, call.ecx, call.edi, a[0]);
        }
    // _snprintf: at most `count` bytes, a NUL only when the text is shorter,
    // -1 when it did not fit.
    case 0x58171F: {
        std::size_t next = 3;
        const std::string text = guest_format(s.memory, a[2], [&] { return next < 12 ? a[next++] : 0u; });
        const std::size_t n = std::min<std::size_t>(text.size(), a[1]);
        for (std::size_t i = 0; i < n; ++i) s.memory.put8(a[0] + static_cast<u32>(i), static_cast<std::uint8_t>(text[i]));
        if (text.size() < a[1]) s.memory.put8(a[0] + static_cast<u32>(n), 0);
        return text.size() > a[1] ? 0xFFFFFFFFu : static_cast<u32>(text.size());
    }
    case 0x536040: return crypt_hash_memory_536040(s.memory, a[0], a[1], a[2], a[3], a[4]);
    case 0x536140: return crypt_find_hash_536140(s.memory, a[0]);
    case 0x5361C0: return crypt_register_hash_5361c0(s.memory, a[0]);
    case 0x5816BD: {
        require_array(s.memory, a[0], a[1], a[2]);
        for (u32 i = 0; i < a[2]; ++i) {
            const u32 element = a[0] + i * a[1];
            if (network_frontend_call(a[3])) {
                u32 out = 0;
                if (native_frontend_owner_call(context, a[3], element, nullptr, 0, out) == 0)
                    throw std::runtime_error("network: array constructor failed");
            } else {
                run(context, a[3], element, {});
            }
        }
        return 0;
    }
    case 0x58165D: {
        require_array(s.memory, a[0], a[1], a[2]);
        for (u32 i = a[2]; i-- > 0;) {
            const u32 element = a[0] + i * a[1];
            if (network_frontend_call(a[3]))
                frontend_call(context, a[3], element, nullptr, 0);
            else
                run(context, a[3], element, {});
        }
        return 0;
    }
    default: break;
    }
    // The set lacks the address: a native row answers it whatever VLR_NET_TR
    // says, before the stand-ins of what is not built and the owner call.
    if (network_native_row(context, s, call.address, call.ecx, call.args, std::min<u32>(call.count, 12), result))
        return result;
    if (unbuilt_network_call(s, call, result)) return result;
    if (network_frontend_call(call.address)) {
        const u32 n = call.address < 0x430000 ? 12 : translated_pops(FrontendCalls, call.address) / 4;
        const bool may_refuse = s.picture_may_refuse;
        s.picture_may_refuse = false;
        if (may_refuse && (call.address == 0x465860 || call.address == 0x465970)) {
            u32 out = 0;
            if (native_frontend_owner_call(context, call.address, call.ecx, call.args, n, out) != 0) return out;
            frontend_call(context, 0x465250, call.ecx, nullptr, 0);
            return 0;
        }
        return frontend_call(context, call.address, call.ecx, call.args, n);
    }
    // Code of another set run on this module (the bulk set's copies of the
    // network screens) reaches routines only the network set carries: the
    // module answers with its own copy, as its own screens' calls of them
    // are answered.
    // It is given the words it removes (a routine whose caller removes them
    // reads what it needs of the call's words).
    if (network_translated(call.address)) {
        const u32 removes = translated_pops(network_pops_table(), call.address) / 4;
        return run_words(context, call.address, call.ecx, call.args,
                         removes != 0 ? std::min<u32>(removes, 12) : std::min<u32>(call.count, 12));
    }
    throw std::runtime_error(hex_text("network: PC callee %08X not bridged", call.address));
}

// ---- Native rewrites' calls ------------------------------------------------------

u32 N::call_list(u32 address, const std::vector<u32>& args, u32 ecx) {
    // A chain of rows that calls itself through a guest class table (a slot
    // naming the routine it sits in) is refused at a bound no screen's own
    // chain comes near, before the host's stack runs out.
    struct Nested {
        u32& calls;
        explicit Nested(u32& c) : calls(c) {
            if (++calls > kMostNestedCalls) {
                --calls;
                throw std::runtime_error("network: native calls nested too deep");
            }
        }
        ~Nested() { --calls; }
    } nested{state.nested_calls};
    // As the runner chooses, without its entry: a row answers unless the
    // address is sent to a translation the set holds.
    const bool in_set = network_translated(address);
    const bool translated = named_in_bypass(address) || (bypassed(address) && in_set);
    if (translated && in_set) return run_list(ctx, address, ecx, args);
    u32 result = 0;
    if (!translated && network_native_row(ctx, state, address, ecx, args.data(), static_cast<u32>(args.size()), result))
        return result;
    if (in_set) return run_list(ctx, address, ecx, args);
    PcRaceCall call;
    call.address = address;
    call.ecx = ecx;
    call.count = static_cast<u32>(args.size());
    if (args.size() > 12) throw std::out_of_range("array::at");
    for (std::size_t i = 0; i < args.size(); ++i) call.args[i] = args[i];
    return network_external(ctx, state, call);
}

u32 N::call(u32 address, std::initializer_list<u32> args, u32 ecx) {
    return call_list(address, std::vector<u32>(args), ecx);
}

u32 N::vcall(u32 object, u32 offset, std::initializer_list<u32> args) {
    const u32 table = memory.u32(object);
    return call_list(memory.u32(table + offset), std::vector<u32>(args), object);
}

u32 N::vcall_present(u32 object, u32 offset, std::initializer_list<u32> args) {
    if (object == 0) return 0;
    const u32 table = memory.u32(object);
    if (table == 0) return 0;
    const u32 routine = memory.u32(table + offset);
    return routine == 0 ? 0 : call_list(routine, std::vector<u32>(args), object);
}

u32 N::owner() { return call_list(0x4035F0, {}, 0); }

u32 N::ws(u32 slot, std::initializer_list<u32> args) {
    u32 pops = 0;
    return winsock_call(state, slot, args.begin(), static_cast<u32>(args.size()), pops);
}

// ---- The import slots ------------------------------------------------------------

namespace {

std::random_device& random_source() {
    static std::random_device device;
    return device;
}

State* import_state(vlrx86::Cpu& cpu) {
    State* s = static_cast<State*>(translated_import_user(cpu));
    return s != nullptr ? s : current_state();
}

// Thread creation (attributes, stack size, start, parameter, flags, id
// word): a pseudo-handle that records the start routine and its parameter;
// nothing runs yet.
u32 create_thread(vlrx86::Cpu& cpu, u32 start, u32 parameter) {
    State* s = import_state(cpu);
    if (s == nullptr) throw std::runtime_error("system import 128 without a network module");
    // Never 0 (failure) nor -1.
    s->next_thread = (s->next_thread + 4) & 0x7FFFFFFC;
    if (s->next_thread == 0) s->next_thread = 4;
    // Threads made and never resumed are few (one a lookup task); past a
    // bound the oldest is forgotten, and its resume answers -1.
    if (s->threads.size() >= 64) s->threads.erase(s->threads.begin());
    s->threads.push_back({s->next_thread, start, parameter});
    return s->next_thread;
}

// Thread resume: the recorded start routine runs once, nested on the
// calling thread, and the handle is spent; a spent or unknown handle
// answers -1.
u32 resume_thread(vlrx86::Cpu& cpu, u32 handle) {
    State* s = import_state(cpu);
    if (s == nullptr) return 0xFFFFFFFFu;
    const auto it = std::find_if(s->threads.begin(), s->threads.end(),
                                 [&](const State::PseudoThread& t) { return t.handle == handle; });
    if (it == s->threads.end()) return 0xFFFFFFFFu;
    const State::PseudoThread thread = *it;
    s->threads.erase(it);
    Session* session = translated_session(cpu);
    if (session == nullptr || session->memory == nullptr || session->service == nullptr || session->module == nullptr)
        throw std::runtime_error("system import 124 outside a translated call");
    const CallSite site = session->site;
    TranslatedRegisters registers;
    translated_call_list(*session->memory, *session->service, *session->module, thread.start, registers,
                         std::span<const u32>(&thread.parameter, 1));
    session->site = site;
    return 1;
}

bool system_import(vlrx86::Cpu& cpu, u32 slot) {
    auto arg = [&](u32 i) { return translated_arg(cpu, i); };
    switch (slot) {
    case 0:
        if (arg(0) != 0) vlrx86::wr32(cpu, arg(0), 1);
        translated_return(cpu, 1, 20);
        return true;
    case 1: {
        const u32 count = arg(1);
        const u32 buffer = arg(2);
        for (u32 i = 0; i < count; ++i) vlrx86::wr8(cpu, buffer + i, random_source()() & 0xFF);
        translated_return(cpu, 1, 12);
        return true;
    }
    case 63: {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const std::uint64_t us =
            static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        vlrx86::wr32(cpu, arg(0), static_cast<u32>(us));
        vlrx86::wr32(cpu, arg(0) + 4, static_cast<u32>(us >> 32));
        translated_return(cpu, 1, 4);
        return true;
    }
    case 64:
        // The wait between the shutdown's drain passes: its argument in ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(arg(0)));
        translated_return(cpu, 0, 4);
        return true;
    case 65:
        vlrx86::wr32(cpu, arg(0), 1000000);
        vlrx86::wr32(cpu, arg(0) + 4, 0);
        translated_return(cpu, 1, 4);
        return true;
    case 73: {
        const u32 answer = resume_thread(cpu, arg(0));
        translated_return(cpu, answer, 4);
        return true;
    }
    case 74: {
        const u32 handle = create_thread(cpu, arg(2), arg(3));
        translated_return(cpu, handle, 24);
        return true;
    }
    default:
        throw std::runtime_error(hex_text("system import %03X not bridged", (slot * 4) & 0x1FC));
    }
}

}  // namespace

// The setting-label refreshes of the network set (the base's, the host
// list's, and the race settings screen's rows build and rows draw, whose
// row 9 shows a group byte another copy sent), by the return address of
// their calls: the routine's address plus the call's ordinal.
bool setting_label_site(u32 ret) {
    return ret - 0x4EDFC0 < 0x40 || ret - 0x4C67C0 < 0x40 || ret - 0x4E68B0 < 0x100 || ret - 0x4E6410 < 0x100;
}

// The player rows' picture requests of the two rooms, by the return address
// of their calls: another copy's picture words may name a frame the
// frontend refuses, and that picture is then left reset for the frame.
bool row_picture_site(u32 ret) { return ret - 0x4C7B20 < 0x40 || ret - 0x4C8880 < 0x40; }

bool network_import_hook(vlrx86::Cpu& cpu, u32 target) {
    if (target == 0x465EB0) {
        State* s = static_cast<State*>(translated_import_user(cpu));
        if (s == nullptr) s = current_state();
        if (s != nullptr) s->lookup_may_miss = setting_label_site(vlrx86::rd32(cpu, cpu.esp));
        return false;
    }
    if (target == 0x465860 || target == 0x465970) {
        State* s = static_cast<State*>(translated_import_user(cpu));
        if (s == nullptr) s = current_state();
        if (s != nullptr) s->picture_may_refuse = row_picture_site(vlrx86::rd32(cpu, cpu.esp));
        return false;
    }
    if (target >= kWinsockThunks && target < kWinsockThunks + 80) {
        State* s = static_cast<State*>(translated_import_user(cpu));
        if (s == nullptr) s = current_state();
        if (s == nullptr) return false;
        u32 args[12];
        for (u32 i = 0; i < 12; ++i) args[i] = translated_arg(cpu, i);
        u32 pops = 0;
        const u32 value = winsock_call(*s, (target - kWinsockThunks) / 4, args, 12, pops);
        translated_return(cpu, value, pops);
        return true;
    }
    if (target >= kSystemThunks && target < kSystemThunks + 328) return system_import(cpu, (target - kSystemThunks) / 4);
    return false;
}

}  // namespace lan
}  // namespace velora::platform
