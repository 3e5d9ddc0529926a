// The screen handles of the screens that latch a refusal: the two fixed
// choices, the ranking selector, the categories, the missions and the
// requests, each a virtual slot dispatch over its storage in the screen
// store, with the latch rule they share.
#include <cstddef>
#include <cstdint>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_screen_handles_parts.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_stack_services.h"
#include "install/embedded_exe_ranges.h"
#include "install/retail_asset_store.h"
#include "runtime/exe_view.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/object_records.h"
#include "runtime/object_states.h"

namespace velora::platform::screen_handles_parts {

constexpr u32 kRecordReset = 0x4940D0;

// Offsets in the frontend owner object.
constexpr std::size_t kOwnerSlots = 1308;

// --- The fixed choices and the ranking selector -----------------------------

bool fixed_choice_call(void* user, u32 routine, const u32* args, std::size_t count) {
    State& s = *as_state(user);
    if (routine == fixed_choice_routine::kPromptPair) {
        if (count < 2) return false;
        driving::object_store_depth_pair_442f20(frontend_owner_bytes(s), static_cast<u8>(args[0]), static_cast<u8>(args[1]));
        return true;
    }
    if (routine == fixed_choice_routine::kPromptBar || routine == fixed_choice_routine::kPrompts) {
        const u32 before = s.event.missing;
        s.event.missing = 0;
        native_frontend_commands(s, routine, frontend_owner_bytes(s), kOwnerSlots, args, count);
        const bool refused = s.event.missing != 0;
        if (!refused) s.event.missing = before;
        return !refused;
    }
    return false;
}

FixedChoiceServices choice_services(State& s, FrontendUiResources& ui) {
    FixedChoiceServices services;
    services.ui = &ui;
    services.step = s.frame_seconds;
    services.owner = frontend_owner_bytes(s);
    services.records = &s.record_manager;
    services.user = &s;
    services.call = &fixed_choice_call;
    return services;
}

// The ranking selector's call: the record manager's reset, every other
// routine answered with nothing to do.
bool ranking_selector_call(void* user, u32 routine, const u32*, std::size_t) {
    State& s = *as_state(user);
    if (routine == kRecordReset) return s.record_manager.reset() != 0;
    return true;
}

// --- Latching screens --------------------------------------------------------

// A refusal keeps a latch already set, else latches what the screen
// reported, else its default; the latch goes to the missing-routine word.
u32 refuse_latched(State& s, u32& latch, u32 reported, u32 fallback) {
    if (latch == 0) latch = reported != 0 ? reported : fallback;
    s.event.missing = latch;
    return 0;
}

bool latched_answers(u32 latch, unsigned slot) { return latch == 0 || slot == 0 || slot == 16; }

u32 answer(unsigned slot, u32 result) {
    if (slot == 4) return 1;
    if (slot == 8) return result;
    return 0;
}

u32 categories_slot(State& s, NativeFrontendScreenStore& st, unsigned slot) {
    constexpr u32 kDefault = category_routine::kCategoriesControl;
    if (!latched_answers(st.categories_latch, slot)) return 0;
    FrontendUiResources ui = make_ui(s);
    FrontendCategoryServices services{&ui, 0};
    u32 result = 0;
    bool ok = false;
    switch (slot) {
    case 0:
        ok = frontend_categories_suspend_4e8a30(st.categories, services);
        st.categories_constructed = 0;
        break;
    case 4: ok = frontend_categories_init_4e8760(st.categories, services); break;
    case 8: ok = frontend_categories_control_4e8780(st.categories, services, result); break;
    case 12: ok = frontend_categories_display_4e8c60(st.categories, services); break;
    case 16: ok = frontend_categories_suspend_4e8a30(st.categories, services); break;
    default: break;
    }
    if (!ok) return refuse_latched(s, st.categories_latch, services.missing, kDefault);
    return answer(slot, result);
}

u32 missions_slot(State& s, NativeFrontendScreenStore& st, unsigned slot) {
    constexpr u32 kDefault = category_routine::kMissionsControl;
    if (!latched_answers(st.missions_latch, slot)) return 0;
    FrontendUiResources ui = make_ui(s);
    FrontendMissionServices services{&ui, 0};
    u32 result = 0;
    bool ok = false;
    switch (slot) {
    case 0:
        ok = frontend_missions_suspend_4e9bb0(st.missions, services);
        st.missions_constructed = 0;
        break;
    case 4: ok = frontend_missions_init_4e92d0(st.missions, services); break;
    case 8: ok = frontend_missions_control_4e9360(st.missions, services, result); break;
    case 12: ok = frontend_missions_display_4e95a0(st.missions, services); break;
    case 16: ok = frontend_missions_suspend_4e9bb0(st.missions, services); break;
    default: break;
    }
    if (!ok) return refuse_latched(s, st.missions_latch, services.missing, kDefault);
    return answer(slot, result);
}

// Where the request screen's map and stage records lie in its memory: the
// menu categories 4 to 6 are the missions 0 to 2, whose stage records are
// the frontend's first three request-course tables.
constexpr u32 kRequestStageWords = request_guest::kStageRecords;
constexpr u32 kRequestMissionFirst = 4, kRequestMissions = 3;
constexpr u32 kRequestTablesBase = 0x31000000, kRequestTableStep = 0x10000;

// The memory of the requests screen, mapped again when the image's bytes or
// a course table moved; null while no image is installed (the tables are
// the image's). The licence is the services' own.
const PcRaceMemory* request_memory(State& s, NativeFrontendScreenStore& st) {
    NativeFrontendScreenStore::RequestGuest& g = st.request_guest;
    if (EmbeddedExeRanges[0].bytes == nullptr) return nullptr;
    std::array<const void*, 4> bound{EmbeddedExeRanges[0].bytes};
    std::array<std::size_t, 3> lengths{};
    for (u32 m = 0; m < kRequestMissions; ++m) {
        bound[1 + m] = s.course_tables[m].records.data();
        lengths[m] = s.course_tables[m].records.size();
    }
    if (g.mapped != 0 && g.bound == bound && g.lengths == lengths) return &g.memory;
    g.memory = PcRaceMemory();
    // Earlier rows serve a byte two rows cover, as in the image's view.
    for (std::size_t i = EmbeddedExeRangeCount; i-- > 0;) {
        const EmbeddedExeRange& r = EmbeddedExeRanges[i];
        if (r.bytes != nullptr) g.memory.map_const(r.address, r.bytes, static_cast<std::size_t>(r.length));
    }
    const Bytes words(g.words.data(), g.words.size());
    for (u32 m = 0; m < kRequestMissions; ++m) {
        const FrontendCourseTable& table = s.course_tables[m];
        const u32 at = kRequestTablesBase + kRequestTableStep * m;
        const bool whole = table.records.size() <= kRequestTableStep && !table.records.empty();
        // The records are only read: a copy the loader owns.
        if (whole) g.memory.map_const(at, table.records.data(), table.records.size());
        words.put32(4 * (kRequestMissionFirst + m), whole ? at : 0);
    }
    g.memory.map(kRequestStageWords, g.words.data(), g.words.size());
    g.bound = bound;
    g.lengths = lengths;
    g.mapped = 1;
    return &g.memory;
}

// The category file of course code c, as the frontend's loader opened it
// into slot c + 4 of its table of loaded course data. The screen asks only
// for the codes 0 to 59, which have a slot.
bool request_category_blob(void* user, std::int32_t course, driving::PcRelocCategoryBlobR077& blob) {
    const LoaderAssetRecord* asset =
        runtime_asset(*as_state(user), kCategoryBlobId + 4 + static_cast<u32>(course), 0);
    return asset != nullptr && driving::course_reloc_blob_open_r077(asset->bytes.data(), asset->bytes.size(), blob);
}

FrontendRequestServices request_services(State& s, NativeFrontendScreenStore& st, FrontendUiResources& ui) {
    FrontendRequestServices services;
    services.ui = &ui;
    services.memory = request_memory(s, st);
    services.glyphs = &frontend_text_lists(s).screen_glyphs[NativeFrontendLists::kRequestsGlyphs];
    services.category_blob = request_category_blob;
    services.owner = frontend_owner_bytes(s);
    services.licence = Bytes(s.g_7c23e0.data(), s.g_7c23e0.size());
    services.input = &s.event.input;
    services.input_word = &s.screens.input_word;
    services.fonts = s.font_pack;
    services.texts = s.context != nullptr ? s.context->session.text_table : nullptr;
    services.user = &s;
    return services;
}

u32 requests_slot(State& s, NativeFrontendScreenStore& st, unsigned slot) {
    constexpr u32 kDefault = request_routine::kControl;
    if (!latched_answers(st.requests_latch, slot)) return 0;
    FrontendUiResources ui = make_ui(s);
    FrontendRequestServices services = request_services(s, st, ui);
    u32 result = 0;
    bool ok = false;
    switch (slot) {
    case 0:
        ok = frontend_requests_suspend_4eaeb0(st.requests, services);
        st.requests_constructed = 0;
        break;
    case 4: ok = frontend_requests_init_4ea330(st.requests, services); break;
    case 8: ok = frontend_requests_control_4ea3c0(st.requests, services, result); break;
    case 12: ok = frontend_requests_display_4ea610(st.requests, services); break;
    case 16: ok = frontend_requests_suspend_4eaeb0(st.requests, services); break;
    default: break;
    }
    if (!ok) return refuse_latched(s, st.requests_latch, services.missing, kDefault);
    return answer(slot, result);
}

u32 ranking_selector_slot(State& s, NativeFrontendScreenStore& st, unsigned slot) {
    constexpr u32 kDefault = 0x4D90A0;
    if (!latched_answers(st.ranking_selector_latch, slot)) return 0;
    // Its display draws nothing of its own.
    if (slot == 12) return 1;
    FrontendUiResources ui = make_ui(s);
    FixedChoiceServices services = choice_services(s, ui);
    services.call = &ranking_selector_call;
    Bytes view(st.ranking_selector.data(), st.ranking_selector.size());
    u32 result = 0;
    bool ok = false;
    switch (slot) {
    case 0:
    case 16: ok = ranking_selector_suspend_4d8fd0(view, services); break;
    case 4: ok = ranking_selector_init_4d8ee0(view, services, st.ranking_globals); break;
    case 8: ok = ranking_selector_control_4d90a0(view, services, st.ranking_globals, result); break;
    default: break;
    }
    if (!ok) return refuse_latched(s, st.ranking_selector_latch, services.missing, kDefault);
    return answer(slot, result);
}

u32 fixed_choice_slot(State& s, NativeFrontendScreenStore& st, std::size_t which, unsigned slot) {
    static constexpr u32 kDefaults[2] = {fixed_choice_routine::kTick1, fixed_choice_routine::kTick2};
    u32& latch = st.choice_latch[which];
    if (!latched_answers(latch, slot)) return 0;
    const u32 kind = static_cast<u32>(which + 1);
    auto& storage = st.choices[which];
    FrontendUiResources ui = make_ui(s);
    FixedChoiceServices services = choice_services(s, ui);
    Bytes view(storage.data(), storage.size());
    u32 result = 0;
    bool ok = false;
    switch (slot) {
    case 0:
    case 16: ok = fixed_choice_suspend(view, kind, services); break;
    case 4: ok = fixed_choice_init(view, kind, services); break;
    case 8: ok = fixed_choice_tick(storage.data(), storage.size(), kind, services, result); break;
    case 12: return 0;
    default: break;
    }
    if (ok) return answer(slot, result);
    u32 reported = services.missing;
    if (reported == kRecordReset && st.substitute_4940d0 != 0) reported = st.substitute_4940d0;
    return refuse_latched(s, latch, reported, kDefaults[which]);
}

}  // namespace velora::platform::screen_handles_parts
