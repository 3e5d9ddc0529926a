// The native screen objects and their handles: the stage-12 loader's
// factory call-outs (operator new 0x5802CF answered with a native handle,
// the constructors run on storage inside the frontend state), the handle
// table, the virtual dispatch of every handle, the selector's control of
// the current screen (the gate's control is here), and the teardown and
// clearing of the screens. Each screen's own slots are in the
// frontend_screen_handles_*.cpp file named after it.
#include "frontend/frontend_screen_handles.h"

#include <cstring>

#include "frontend/frontend_board_entries.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_screen_handles_parts.h"
#include "frontend/frontend_screen_store.h"
#include "frontend/frontend_title_widgets.h"
#include "network/pc_network_services.h"
#include "runtime/event_control.h"
#include "runtime/float_transition.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "runtime/object_states.h"
#include "runtime/runtime_prepare.h"

namespace velora::platform {
namespace screen_handles_parts {

State* as_state(void* p) { return static_cast<State*>(p); }


// Null means there is no context or it holds no widgets; a caller has to test the pointer before
// using it.
FrontendTitleWidgets* title_widgets(State& s) {
    return s.context != nullptr ? s.context->session.title_widgets : nullptr;
}

// The title owner's storage: the block the title widgets work in, which
// the context holds.
Bytes title_storage(State& s) {
    // The empty view works as the refusal signal. The title constructor and the handle recording
    // stop on size 0, and clearing skips its memset.
    if (s.context == nullptr) return {};
    auto& block = s.context->session.title_state;
    return Bytes(block.data(), block.size());
}

// The user pointer is the state itself, as make_ui sets it. A missing context or player answers
// false, so an unplayed sound counts as refused and not as done.
bool effect_hook(void* user, u32 sound) {
    auto* s = static_cast<State*>(user);
    if (s->context == nullptr) return false;
    const NativeFrontendEffect& effect = s->context->session.effect;
    return effect.play != nullptr && effect.play(effect.user, sound);
}

// The record points back at the state and its sprites, so it must not outlive the state. The step
// is read at this moment, which is why callers build a new record for a call and do not keep one
// across frames.
FrontendUiResources make_ui(State& s) {
    FrontendUiResources ui;
    ui.sprites = &s.sprites;
    ui.step = s.frame_seconds;
    ui.sound = FrontendSoundHook{&s, &effect_hook};
    return ui;
}

}  // namespace screen_handles_parts

namespace {

namespace VLR_UNITY_ID {
using namespace screen_handles_parts;

constexpr u32 kOperatorNew = 0x5802CF;
// Fills second_cls in rows that serve one class, and selector_class after clearing. A class word
// of 83 would match every such row with the right factory, so it must not be given to a real
// screen.
constexpr u32 kNoClass = 83;

// Offsets in the frontend owner object.
constexpr std::size_t kOwnerCallbackCount = 1304;

// Offsets in the gate screen.
constexpr std::size_t kGateCursor = 56;
constexpr std::size_t kGateListWord = 6052;
constexpr std::size_t kGateConfirmed = 6064;
constexpr std::size_t kGateResult = 6068;

// The count is a high-water mark, not a number of live screens. Recording index 9 in a cleared
// table makes it 10 while entries 0 to 8 stay empty, and recording index 2 afterwards leaves it at
// 10. An index past the table throws from at().
void record_handle(State& s, std::size_t index, u32 handle, u8* storage, std::size_t length) {
    auto& e = s.screens.handles.at(index);
    e.handle = handle;
    e.storage = storage;
    e.length = length;
    if (s.screens.handle_count < index + 1) s.screens.handle_count = static_cast<u32>(index + 1);
}

// --- Building --------------------------------------------------------------

struct ScreenRow {
    u32 factory;
    u32 cls;
    // A second class that the same factory may be asked for; both classes share one handle and one
    // table entry.
    u32 second_cls;
    u32 handle;
    // Position in the handle table. Entries 22 to 41 belong to the network screens, so the rows
    // jump from 21 to 42.
    std::size_t index;
};

// The native screens by factory: class (or two), handle and table index.
constexpr ScreenRow kScreens[] = {
    {0x441450, 0, kNoClass, sh::kWelcome, 0},
    {0x441F90, 22, kNoClass, sh::kGate, 1},
    {0x4414B0, 1, kNoClass, sh::kChoice1, 2},
    {0x441510, 2, kNoClass, sh::kChoice2, 3},
    {0x441B10, 44, kNoClass, sh::kTitle, 4},
    {0x442110, 21, kNoClass, sh::kLicence21, 5},
    {0x441E70, 24, kNoClass, sh::kLicence24, 6},
    {0x442590, 58, kNoClass, sh::kCategories, 7},
    {0x4425F0, 59, kNoClass, sh::kMissions, 8},
    {0x4417B0, 10, kNoClass, sh::kCarSelect, 9},
    {0x441E10, 16, kNoClass, sh::kTransmission, 10},
    {0x441810, 4, kNoClass, sh::kMusic, 11},
    {0x441870, 36, kNoClass, sh::kRankings, 12},
    {0x441990, 37, kNoClass, sh::kGhosts, 13},
    {0x4419F0, 38, kNoClass, sh::kCourses, 14},
    {0x441AB0, 43, kNoClass, sh::kShowroom, 15},
    {0x441B70, 49, kNoClass, sh::kRankingSelector, 16},
    {0x441930, 51, kNoClass, sh::kModes, 17},
    {0x4418D0, 57, 48, sh::kBoard48, 18},
    {0x441BD0, 53, 50, sh::kBoard50, 19},
    {0x441570, 6, kNoClass, sh::kNetwork6, 20},
    {0x441630, 8, kNoClass, sh::kNetwork8, 21},
    {0x4415D0, 7, kNoClass, sh::kNetwork7, 42},
    {0x442650, 60, kNoClass, sh::kRequests, 43},
};

// Both the factory and the class have to match. Factory 0x4418D0 is found with class 57 or 48 but
// not with 36. Null sends native_stage12_callback on to its network branch.
const ScreenRow* screen_row(u32 factory, u32 cls) {
    for (const ScreenRow& row : kScreens)
        if (row.factory == factory && (row.cls == cls || row.second_cls == cls)) return &row;
    return nullptr;
}

// Four of these have entries that take the context by reference, and the title's storage lies
// inside the context. Without it none of the five can be built, so the callback refuses before it
// touches any storage.
bool needs_context(u32 handle) {
    return handle == sh::kCarSelect || handle == sh::kTransmission || handle == sh::kMusic || handle == sh::kShowroom ||
           handle == sh::kTitle;
}

// The 6 for any other handle is one past the last board, so it equals none of the board indexes
// the callers compare with and must not be used as an index.
std::size_t board_of(u32 handle) {
    switch (handle) {
    case sh::kRankings: return board_index::kRankings;
    case sh::kGhosts: return board_index::kGhosts;
    case sh::kCourses: return board_index::kCourses;
    case sh::kModes: return board_index::kModes;
    case sh::kBoard48: return board_index::kBoard48;
    case sh::kBoard50: return board_index::kBoard50;
    default: return 6;
    }
}

// The storage the handle table names for a native screen's handle.
Bytes screen_storage(State& s, NativeFrontendScreenStore& st, u32 handle) {
    // An empty view means there is no storage behind the handle. The callback then returns 0 and
    // records nothing, so a handle table entry does not name missing bytes.
    switch (handle) {
    case sh::kWelcome: return Bytes(st.welcome.data(), st.welcome.size());
    case sh::kGate: return Bytes(st.gate.data(), st.gate.size());
    case sh::kChoice1: return Bytes(st.choices[0].data(), st.choices[0].size());
    case sh::kChoice2: return Bytes(st.choices[1].data(), st.choices[1].size());
    case sh::kTitle: return title_storage(s);
    case sh::kLicence21:
    case sh::kLicence24: {
        FrontendLicenseOwners* owners = frontend_licence_owners(s);
        const unsigned kind = handle == sh::kLicence21 ? kLicenseChooserKind : kLicenseEditorKind;
        // The owners can exist without storage for this kind, so the pointer is tested before its
        // size is used.
        if (owners == nullptr || owners->storage(kind) == nullptr) return {};
        return Bytes(owners->storage(kind), owners->size(kind));
    }
    case sh::kCategories: return Bytes(st.categories.object.data(), st.categories.object.size());
    case sh::kMissions: return Bytes(st.missions.object.data(), st.missions.object.size());
    case sh::kRequests: return Bytes(st.requests.object.data(), st.requests.object.size());
    case sh::kCarSelect: return Bytes(st.car_select.data(), st.car_select.size());
    case sh::kTransmission: return Bytes(st.transmission.data(), st.transmission.size());
    case sh::kMusic: return Bytes(st.music.data(), st.music.size());
    case sh::kShowroom: return Bytes(st.showroom.data(), st.showroom.size());
    case sh::kRankingSelector: return Bytes(st.ranking_selector.data(), st.ranking_selector.size());
    // Menu 0 is network 6, menu 1 is network 8 and menu 2 is network 7. The constructor table, the
    // slot dispatch and the teardown rely on the same order. The view covers the menu's own size,
    // not the capacity of the object array.
    case sh::kNetwork6: return Bytes(st.network_menus[0].object.data(), st.network_menus[0].size);
    case sh::kNetwork8: return Bytes(st.network_menus[1].object.data(), st.network_menus[1].size);
    case sh::kNetwork7: return Bytes(st.network_menus[2].object.data(), st.network_menus[2].size);
    default: {
        const std::size_t board = board_of(handle);
        if (board < s.rankings.size()) return Bytes(s.rankings[board].buffer.data(), s.rankings[board].buffer.size());
        return {};
    }
    }
}

std::uint32_t (*factory_of(u32 factory))(const driving::PcFactoryServices&) {
    const driving::PcObjectFactoryRow* row = driving::pc_object_factory_row(factory);
    return row != nullptr ? row->run : nullptr;
}

// The gate list's profile count, read back from the state's gate flags
// (0 profiles give four entries, n give n + 5).
unsigned gate_profiles(const driving::PcFrontendGateList& list) {
    // Returning early keeps the unsigned subtraction from wrapping. A count of 4 gives 0, a count
    // of 8 gives 3, and 13 or more gives 8.
    if (list.count < 5) return 0;
    const unsigned n = list.count - 5;
    return n > 8 ? 8 : n;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// ---------------------------------------------------------------------------

NativeFrontendScreenStore& native_frontend_screen_store(NativeEventFunction36State& state) {
    // The store is made on first use, so every entry point can ask for it without a separate setup
    // step. It is held by shared pointer, so a state copied after this point shares the same
    // screens with its source.
    if (!state.screens.store) state.screens.store = std::make_shared<NativeFrontendScreenStore>();
    return *state.screens.store;
}

// Gives the class's place among the 20 network classes. Class 13 is third, index 2, and its handle
// goes to table entry 22 + 2 = 24; class 74 is last and goes to entry 41. An unlisted class
// answers 0, the same as class 11, so callers check frontend_network_class first.
int native_network_screen_index(unsigned cls) {
    static constexpr unsigned kClasses[] = {11, 12, 13, 14, 15, 17, 19, 25, 26, 27,
                                            28, 34, 46, 61, 65, 70, 71, 72, 73, 74};
    for (int i = 0; i < static_cast<int>(std::size(kClasses)); ++i)
        if (kClasses[i] == cls) return i;
    return 0;
}

// Nothing is allocated. The requested size, helped by the class being built, picks the native
// handle that stands for the object, and 0 tells the factory that the allocation failed. The
// handle's bytes already have a home in the store, the context, the licence owners or the rankings
// buffers.
unsigned native_stage12_factory_allocate(void* p, unsigned routine, unsigned size) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr || routine != kOperatorNew) return 0;
    State& s = *as_state(p);
    auto& st = native_frontend_screen_store(s);
    // The class has to be set by native_stage12_callback before the factory runs, because a size
    // alone can be ambiguous: 332 bytes is asked for by classes 6 and 7, and 500 by classes 8 and
    // 16.
    const u32 cls = s.screens.building_class;
    const bool context = s.context != nullptr;
    const bool owners = frontend_licence_owners(s) != nullptr;
    switch (size) {
    case 332: return cls == 6 ? sh::kNetwork6 : cls == 7 ? sh::kNetwork7 : 0;
    case 340:
        // The handle is stored as well as returned, because the constructor, the slot dispatch and
        // the selector later compare against choice_handle.
        if (cls == 1) return s.screens.choice_handle[0] = sh::kChoice1;
        return s.screens.choice_handle[1] = sh::kChoice2;
    case 500:
        if (cls == 8) return sh::kNetwork8;
        return cls == 16 && context ? sh::kTransmission : 0;
    // The handle must be stored before the constructor call, which accepts only the stored value.
    // The gate and the title below work the same way.
    case 1880: ++st.counters.welcome_allocations; return s.screens.welcome_handle = sh::kWelcome;
    case 6072: ++st.counters.gate_allocations; return s.screens.gate_handle = sh::kGate;
    case 7568: return s.screens.title_handle = sh::kTitle;
    // The two licence sizes are not shared with another screen, so no class test is needed here,
    // only the owners that hold the objects.
    case 51048: return owners ? sh::kLicence21 : 0;
    case 4516: return owners ? sh::kLicence24 : 0;
    case 1140: return cls == 4 && context ? sh::kMusic : 0;
    case 1516: return cls == 49 ? sh::kRankingSelector : 0;
    case 1652: return cls == 58 ? sh::kCategories : 0;
    case 5748: return cls == 10 && context ? sh::kCarSelect : 0;
    case 9224: return cls == 60 ? sh::kRequests : 0;
    case 10492: return cls == 43 && context ? sh::kShowroom : 0;
    case 17544: return cls == 59 ? sh::kMissions : 0;
    case 162244: return cls == 51 ? sh::kModes : 0;
    case 162408: return cls == 37 ? sh::kGhosts : 0;
    case 162568: return cls == 53 || cls == 50 ? sh::kBoard50 : 0;
    case 162728: return cls == 38 ? sh::kCourses : 0;
    // Rankings and board 48 have the same object size, so only the class separates them: 36 gives
    // the first, 57 or 48 the second.
    case 163740:
        if (cls == 36) return sh::kRankings;
        return cls == 57 || cls == 48 ? sh::kBoard48 : 0;
    default: return 0;
    }
}

// Answers the same handle on success and 0 on refusal. Each constructor address accepts only the
// handle of its own screen, so a mismatched pair builds nothing. Where a screen's constructor can
// refuse, the address to blame normally goes to the missing word.
unsigned native_stage12_factory_construct(void* p, unsigned routine, unsigned handle) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr || handle == 0) return 0;
    State& s = *as_state(p);
    auto& st = native_frontend_screen_store(s);
    u32& input_word = s.screens.input_word;

    // The network menus.
    static constexpr struct {
        u32 constructor, handle;
        std::size_t which;
    } kMenus[] = {{0x4C5CD0, sh::kNetwork6, 0}, {0x4C60B0, sh::kNetwork8, 1}, {0x4C5EF0, sh::kNetwork7, 2}};
    // The storage is reused from one build to the next, so the object and its latch are cleared
    // before constructing. A refused construct leaves constructed at 0, and the teardown then
    // skips the menu.
    for (const auto& m : kMenus) {
        if (routine != m.constructor || handle != m.handle) continue;
        NativeNetworkMenuStore& menu = st.network_menus[m.which];
        menu.object.fill(0);
        menu.latch = 0;
        menu.constructed = network_menu_construct(menu.object.data(), menu.size, menu.kind, input_word) ? 1 : 0;
        return menu.constructed != 0 ? handle : 0;
    }

    FrontendUiResources ui = make_ui(s);
    switch (routine) {
    case category_routine::kCategoriesConstruct: {
        if (handle != sh::kCategories) return 0;
        FrontendCategoryServices services{&ui, 0};
        if (!frontend_categories_construct_4e8130(st.categories, input_word, services)) {
            // The address named by the service comes first because it can point at the inner step
            // that refused; the constructor's own address is used when the service named none.
            s.event.missing = services.missing != 0 ? services.missing : routine;
            return 0;
        }
        // Set only after success, because native_frontend_destroy_screens runs slot 0 for the
        // screens whose flag is set.
        st.categories_constructed = 1;
        return handle;
    }
    case category_routine::kMissionsConstruct: {
        if (handle != sh::kMissions) return 0;
        FrontendMissionServices services{&ui, 0};
        if (!frontend_missions_construct_4e9160(st.missions, input_word, services)) {
            s.event.missing = services.missing != 0 ? services.missing : routine;
            return 0;
        }
        st.missions_constructed = 1;
        return handle;
    }
    case request_routine::kConstruct:
        if (handle != sh::kRequests) return 0;
        if (!frontend_requests_construct_4e9e50(st.requests, input_word)) {
            s.event.missing = routine;
            return 0;
        }
        st.requests_constructed = 1;
        return handle;
    case 0x4D9010: {
        if (handle != sh::kRankingSelector) return 0;
        // The latch is cleared before the attempt, so a fault from an earlier selector does not
        // carry over even when this construct is refused.
        st.ranking_selector_latch = 0;
        u32 missing = 0;
        if (!ranking_selector_construct_4d9010(st.ranking_selector.data(), st.ranking_selector.size(), input_word,
                                               missing)) {
            s.event.missing = missing != 0 ? missing : routine;
            return 0;
        }
        return handle;
    }
    case 0x4CB300:
    case 0x4CEBF0:
    case 0x4D05E0:
    case 0x4CE170:
    case 0x4CCFC0:
    case 0x4DA2F0: {
        // The routine and the board must both agree, otherwise built stays 0 and the answer is a
        // refusal. The modes and board 48 share one entry, and its bool argument tells them apart.
        const std::size_t board = board_of(handle);
        u32 built = 0;
        if (routine == 0x4CB300 && board == board_index::kRankings) built = native_rankings_virtual(s, routine);
        if (routine == 0x4CEBF0 && board == board_index::kGhosts) built = native_ghosts_virtual(s, routine);
        if (routine == 0x4D05E0 && board == board_index::kCourses) built = native_courses_virtual(s, routine);
        if (routine == 0x4CE170 && board == board_index::kModes)
            built = native_rankings_menu_virtual(s, false, routine);
        if (routine == 0x4CCFC0 && board == board_index::kBoard48)
            built = native_rankings_menu_virtual(s, true, routine);
        if (routine == 0x4DA2F0 && board == board_index::kBoard50) built = native_rankings_list_virtual(s, routine);
        // The board entries keep the constructed byte themselves.
        if (built == 0) return 0;
        return handle;
    }
    case 0x4C8DE0:
    case 0x4DD410:
    case 0x4C9A90:
    case 0x4D4230: {
        if (s.context == nullptr) return 0;
        // The constructor's address is passed where a slot number normally goes, so one entry
        // function serves both construction and the slots.
        u32 built = 0;
        if (routine == 0x4C8DE0 && handle == sh::kCarSelect) built = native_car_select_virtual(*s.context, routine);
        if (routine == 0x4DD410 && handle == sh::kTransmission)
            built = native_transmission_virtual(*s.context, routine);
        if (routine == 0x4C9A90 && handle == sh::kMusic) built = native_music_virtual(*s.context, routine);
        if (routine == 0x4D4230 && handle == sh::kShowroom) built = native_showroom_virtual(*s.context, routine);
        if (built == 0) return 0;
        // Teardown reads this flag, so it is set only when the entry answered nonzero.
        if (handle == sh::kShowroom) st.showroom_constructed = 1;
        return handle;
    }
    case kLicenseChooserConstructor:
    case kLicenseEditorConstructor: {
        FrontendLicenseOwners* owners = frontend_licence_owners(s);
        const bool chooser = routine == kLicenseChooserConstructor;
        // The owners are tested before the kind is used, and a chooser handle given to the
        // editor's constructor, or the reverse, is refused.
        if (owners == nullptr || handle != (chooser ? sh::kLicence21 : sh::kLicence24)) return 0;
        const unsigned kind = chooser ? kLicenseChooserKind : kLicenseEditorKind;
        if (!owners->construct(kind)) {
            s.event.missing = owners->missing(kind) != 0 ? owners->missing(kind) : routine;
            return 0;
        }
        return handle;
    }
    case 0x4C5120:  // the welcome screen's constructor
        // The callback has already zeroed the object and written its class word, so this step only
        // checks the handle and counts.
        if (handle != s.screens.welcome_handle) return 0;
        ++st.counters.welcome_constructions;
        return handle;
    // The real construction ran in the callback before the factory was started; here the handle is
    // only confirmed against the one the allocation stored.
    case fixed_choice_routine::kConstruct1: return handle == s.screens.choice_handle[0] ? handle : 0;
    case fixed_choice_routine::kConstruct2: return handle == s.screens.choice_handle[1] ? handle : 0;
    case 0x4DEC60:
        if (handle != s.screens.gate_handle) return 0;
        ++st.counters.gate_constructions;
        return handle;
    case title_owner_routine::kConstruct: {
        if (handle != s.screens.title_handle) return 0;
        Bytes title = title_storage(s);
        // Handle and storage are both checked before the widgets are reset, so a refused call
        // leaves the widgets as they were.
        if (title.size == 0) return 0;
        if (FrontendTitleWidgets* widgets = title_widgets(s)) widgets->reset();
        if (!title_owner_construct_complete_4d7140(title, input_word)) {
            s.event.missing = routine;
            return 0;
        }
        ++st.counters.title_constructions;
        return handle;
    }
    default: return 0;
    }
}

// Builds the screen for one factory and class. A row in kScreens leads through storage
// preparation, then the factory, which calls back into the allocate and construct functions above,
// and last the handle table. A class without a row may still be a network screen. The answer is
// the handle, or 0.
unsigned native_stage12_callback(void* p, unsigned factory, unsigned long cls_long) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr) return 0;
    State& s = *as_state(p);
    auto& st = native_frontend_screen_store(s);
    const u32 cls = static_cast<u32>(cls_long);
    // Written before the factory runs, because the allocation call receives only a size and reads
    // the class from here.
    s.screens.building_class = cls;
    const driving::PcFactoryServices services{&s, &native_stage12_factory_allocate, &native_stage12_factory_construct};

    // Marks the class as one that could not be served at all. A constructor that refuses returns a
    // plain 0 further down without this mark, so the two outcomes stay distinguishable.
    const auto unserved = [&] {
        s.screens.unserved_class = cls;
        return 0u;
    };

    if (const ScreenRow* row = screen_row(factory, cls)) {
        if (needs_context(row->handle) && s.context == nullptr) return unserved();
        const bool licence = row->handle == sh::kLicence21 || row->handle == sh::kLicence24;
        // Checked before the factory starts, so missing owners are reported as an unserved class
        // and not as a failed allocation.
        if (licence && frontend_licence_owners(s) == nullptr) return unserved();
        const std::size_t board = board_of(row->handle);
        if (board == board_index::kGhosts || board == board_index::kCourses || board == board_index::kModes ||
            board == board_index::kBoard50) {
            static constexpr std::size_t kBoardSizes[6] = {163740, 162408, 162728, 162244, 163740, 162568};
            // Gives the board a zeroed buffer of its full object size. This must come before the
            // constructor uses it and before screen_storage takes its address, since assign can
            // move the bytes and leave an older view dangling.
            s.rankings[board].buffer.assign(kBoardSizes[board], 0);
        }
        // The welcome screen, the gate and the fixed choices start from
        // zero with their class word.
        Bytes fresh;
        if (row->handle == sh::kWelcome) fresh = Bytes(st.welcome.data(), st.welcome.size());
        if (row->handle == sh::kGate) fresh = Bytes(st.gate.data(), st.gate.size());
        if (row->handle == sh::kChoice1) fresh = Bytes(st.choices[0].data(), st.choices[0].size());
        if (row->handle == sh::kChoice2) fresh = Bytes(st.choices[1].data(), st.choices[1].size());
        // The screens whose state the context keeps are named by their class
        // in the table's view.
        if (row->handle == sh::kCarSelect) fresh = Bytes(st.car_select.data(), st.car_select.size());
        if (row->handle == sh::kTransmission) fresh = Bytes(st.transmission.data(), st.transmission.size());
        if (row->handle == sh::kMusic) fresh = Bytes(st.music.data(), st.music.size());
        if (row->handle == sh::kShowroom) fresh = Bytes(st.showroom.data(), st.showroom.size());
        // For screens not named above, fresh is still empty and their bytes are left alone. The
        // class word at offset 8 goes in after the clear, which would otherwise wipe it.
        if (fresh.size != 0) {
            std::memset(fresh.data, 0, fresh.size);
            fresh.put32(8, cls);
        }
        if (row->handle == sh::kGate) {
            // The result word starts at 2, not at the 0 left by the clear; the selector's
            // completion test compares it with 0. The profile count is worked out from the
            // existing list before the call receives that same list.
            fresh.put32(kGateResult, 2);
            driving::frontend_gate_list_initialize_4ded80(fresh, gate_profiles(s.event.gate_list), s.event.gate_list);
        }
        if (row->handle == sh::kChoice1 || row->handle == sh::kChoice2) {
            const std::size_t which = row->handle == sh::kChoice1 ? 0 : 1;
            st.choice_latch[which] = 0;
            // The choice number is counted from 1 while the arrays count from 0: choice 2 uses
            // which = 1 and passes 2. A refusal here ends the build before any handle has been
            // given out.
            if (!fixed_choice_construct(fresh.data, fresh.size, static_cast<u32>(which + 1), s.screens.input_word)) {
                s.event.missing = which == 0 ? fixed_choice_routine::kConstruct1 : fixed_choice_routine::kConstruct2;
                return 0;
            }
            // Keeps the starting item as the baseline, so the first control call is not counted as
            // a change unless the item really moves.
            st.choice_item[which] = fresh.u32(fixed_choice::kItem);
        }
        const auto run = factory_of(factory);
        if (run == nullptr) return unserved();
        // Passes control to the factory, which reaches allocate and construct through the services
        // record. That record is a local, so it is valid only until this call returns.
        const u32 handle = run(services);
        if (handle == 0) return 0;
        // The view is taken after the factory has run, so storage that came into being during
        // construction is found.
        Bytes storage = screen_storage(s, st, handle);
        if (storage.size == 0) return 0;
        record_handle(s, row->index, handle, storage.data, storage.size);
        return handle;
    }

    // The class must be a network one, and both the context and the network mapping must be
    // present, because the object is created through them and not in the store.
    if (frontend_network_class(cls) && s.context != nullptr && native_network_mapped()) {
        const u32 object = native_network_screen_create(*s.context, factory);
        const u32 length = object != 0 ? native_network_size(object) : 0;
        // A failed create gives length 0, and length 0 gives a null view, so one test covers all
        // three steps.
        u8* view = length != 0 ? native_network_view(object, length) : nullptr;
        if (view == nullptr) return unserved();
        // Stored only once the view exists. The teardown treats a nonzero word as a network screen
        // that still needs its slot 0.
        s.screens.network_objects[cls] = object;
        // The class is built into the handle, so the dispatch recovers it by subtracting the base.
        const u32 handle = sh::kNetworkBase + cls;
        record_handle(s, 22 + static_cast<std::size_t>(native_network_screen_index(cls)), handle, view, length);
        return handle;
    }
    return unserved();
}

// Routes one slot call to the screen behind a handle. Handles with a fixed meaning go through the
// switch; the choices, welcome, gate and title are matched against the handles stored at
// allocation, so they answer only after being allocated. An unknown handle answers 0, which a
// caller cannot tell from a screen that answered 0.
unsigned native_stage12_handle_virtual(void* p, unsigned handle, unsigned slot) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr) return 0;
    State& s = *as_state(p);
    auto& st = native_frontend_screen_store(s);
    switch (handle) {
    case sh::kCategories: return categories_slot(s, st, slot);
    case sh::kMissions: return missions_slot(s, st, slot);
    case sh::kRequests: return requests_slot(s, st, slot);
    case sh::kRankingSelector: return ranking_selector_slot(s, st, slot);
    case sh::kNetwork6: return network_menu_dispatch(s, st, 0, slot);
    case sh::kNetwork8: return network_menu_dispatch(s, st, 1, slot);
    case sh::kNetwork7: return network_menu_dispatch(s, st, 2, slot);
    case sh::kCarSelect: return s.context != nullptr ? native_car_select_virtual(*s.context, slot) : 0;
    case sh::kTransmission: return s.context != nullptr ? native_transmission_virtual(*s.context, slot) : 0;
    case sh::kMusic: return s.context != nullptr ? native_music_virtual(*s.context, slot) : 0;
    case sh::kShowroom: {
        if (s.context == nullptr) return 0;
        const u32 result = native_showroom_virtual(*s.context, slot);
        // Dropped after slot 0 whatever the entry answered, so the teardown does not ask for the
        // same destroy again.
        if (slot == 0) st.showroom_constructed = 0;
        return result;
    }
    case sh::kRankings:
    case sh::kGhosts:
    case sh::kCourses:
    case sh::kModes:
    case sh::kBoard48:
    case sh::kBoard50: {
        const std::size_t board = board_of(handle);
        u32 result = 0;
        switch (board) {
        case board_index::kRankings: result = native_rankings_virtual(s, slot); break;
        case board_index::kGhosts: result = native_ghosts_virtual(s, slot); break;
        case board_index::kCourses: result = native_courses_virtual(s, slot); break;
        case board_index::kModes: result = native_rankings_menu_virtual(s, false, slot); break;
        case board_index::kBoard48: result = native_rankings_menu_virtual(s, true, slot); break;
        // Only board 50 can arrive here, since the outer cases admit six handles and the five
        // others are named above.
        default: result = native_rankings_list_virtual(s, slot); break;
        }
        return result;
    }
    case sh::kLicence21:
    case sh::kLicence24: {
        FrontendLicenseOwners* owners = frontend_licence_owners(s);
        const unsigned kind = handle == sh::kLicence21 ? kLicenseChooserKind : kLicenseEditorKind;
        u32 out = 0;
        if (owners == nullptr) {
            s.event.missing = 0x443EB0;
            return 0;
        }
        // A true return means the slot ran, and its own answer is in out, which may be 0. Only a
        // false return writes the missing word.
        if (!owners->invoke(kind, slot, out)) {
            s.event.missing = owners->missing(kind);
            return 0;
        }
        return out;
    }
    default: break;
    }
    // Stored handles are 0 after clearing, so without the nonzero test a call with handle 0 would
    // match the first choice.
    if (handle != 0 && handle == s.screens.choice_handle[0]) return fixed_choice_slot(s, st, 0, slot);
    if (handle != 0 && handle == s.screens.choice_handle[1]) return fixed_choice_slot(s, st, 1, slot);
    if (handle != 0 && handle == s.screens.welcome_handle) return welcome_slot(s, st, slot);
    if (handle != 0 && handle == s.screens.gate_handle) {
        // The gate's slots only count calls, with 1 as the answer to init. Its control is done in
        // native_state2_selector_virtual, so a slot 8 sent through here moves nothing.
        ++st.counters.gate_calls;
        return slot == 4 ? 1 : 0;
    }
    if (handle != 0 && handle == s.screens.title_handle) return title_slot(s, st, slot);
    // The lower bound is tested first, because subtracting the base from a smaller handle would
    // wrap around. The class check then rejects values in the range that are not network classes.
    if (handle >= sh::kNetworkBase && handle < sh::kNetworkBase + 96 && frontend_network_class(handle - sh::kNetworkBase))
        return network_screen_slot(s, st, handle, slot);
    return 0;
}

// Runs one control step for the current screen. It looks up the class recorded for the handle,
// checks that the two belong together, lets the screen act and then uses up the requested action.
// Slots other than 8 return before anything changes, so they leave the action pending.
unsigned native_state2_selector_virtual(void* p, unsigned handle, unsigned slot) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr || slot != 8) return 0;
    State& s = *as_state(p);
    auto& st = native_frontend_screen_store(s);
    ++st.counters.selector_controls;
    st.control_word = 0;
    const u32 cls = frontend_handle_class(s, handle);
    st.selector_class = cls;

    // Guards against a class word that does not fit the handle; on a mismatch no screen runs and
    // the result stays 0. Classes 50 and 53 both expect the handle of board 50, and 48 and 57 that
    // of board 48.
    const auto agrees = [&]() -> bool {
        switch (cls) {
        case 0: return handle == sh::kWelcome;
        case 1: return handle == sh::kChoice1;
        case 2: return handle == sh::kChoice2;
        case 4: return handle == sh::kMusic;
        case 6: return handle == sh::kNetwork6;
        case 7: return handle == sh::kNetwork7;
        case 8: return handle == sh::kNetwork8;
        case 10: return handle == sh::kCarSelect;
        case 16: return handle == sh::kTransmission;
        case 21: return handle == sh::kLicence21;
        case 22: return handle == sh::kGate;
        case 24: return handle == sh::kLicence24;
        case 36: return handle == sh::kRankings;
        case 37: return handle == sh::kGhosts;
        case 38: return handle == sh::kCourses;
        case 43: return handle == sh::kShowroom;
        case 44: return handle == sh::kTitle;
        case 49: return handle == sh::kRankingSelector;
        case 50:
        case 53: return handle == sh::kBoard50;
        case 51: return handle == sh::kModes;
        case 48:
        case 57: return handle == sh::kBoard48;
        case 58: return handle == sh::kCategories;
        case 59: return handle == sh::kMissions;
        case 60: return handle == sh::kRequests;
        default: return frontend_network_class(cls) && handle == sh::kNetworkBase + cls;
        }
    };

    u32 result = 0;
    if (agrees()) {
        if ((cls == 1 || cls == 2) && handle == s.screens.choice_handle[cls - 1]) {
            // Control runs first and the item is read afterwards, so the comparison below sees the
            // effect of this very step.
            result = native_stage12_handle_virtual(p, handle, 8);
            const std::size_t which = cls - 1;
            const u32 item = Bytes(st.choices[which].data(), st.choices[which].size()).u32(fixed_choice::kItem);
            if (item != st.choice_item[which]) {
                ++st.counters.choice_changes;
                st.choice_item[which] = item;
            }
        } else if (cls == 22 && handle == s.screens.gate_handle) {
            Bytes gate(st.gate.data(), st.gate.size());
            // An idle action of -1 becomes 0xFFFFFFFF here, which matches none of the values 0, 1,
            // 2 and 4 tested below.
            const u32 action = static_cast<u32>(s.event.requested_action);
            result = driving::frontend_gate_control_4df120(gate, action, gate.u32(kGateListWord) == 0,
                                                           frontend_owner_bytes(s).i32(kOwnerCallbackCount) > 0,
                                                           s.event.variant_copy, &s.event.gate_list);
            // Read after the control call, so the confirmed byte and the result word are the ones
            // this action left behind.
            if (action == 0 || action == 1) {
                if (gate.data[kGateConfirmed] == 0 && gate.u32(kGateResult) != 0) s.event.gate_completion[0] = 1;
            }
            // Only a real change of the cursor is counted; an action that leaves it in place adds
            // nothing.
            if (action == 2 || action == 4) {
                const u32 cursor = gate.u32(kGateCursor);
                if (cursor != st.gate_cursor) {
                    ++st.counters.gate_moves;
                    st.gate_cursor = cursor;
                }
            }
        } else {
            result = native_stage12_handle_virtual(p, handle, 8);
        }
    }
    st.last_result = result;
    // Reset on every path past the slot test, including a class mismatch, so a single request
    // cannot act on two control calls.
    s.event.requested_action = -1;
    return result;
}

// A failed call and a call that answered 0 both return 0, so the value alone does not show whether
// the routine ran.
unsigned native_state2_selector_void(void* p, unsigned routine, unsigned) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr) return 0;
    State& s = *as_state(p);
    if (s.context == nullptr) return 0;
    u32 out = 0;
    return native_network_invoke(*s.context, routine, 0, nullptr, 0, out) != 0 ? out : 0;
}

// Slot 16, suspend, is passed on for any handle. Slot 0, destroy, goes through only for the two
// licence screens and only when forced. Every other request answers 0 and leaves the screen
// untouched.
unsigned native_commit_virtual(void* p, unsigned handle, unsigned slot, unsigned, bool force) {
    using namespace VLR_UNITY_ID;
    if (p == nullptr) return 0;
    if (slot == 16) return native_stage12_handle_virtual(p, handle, 16);
    if (slot == 0 && force && (handle == sh::kLicence21 || handle == sh::kLicence24))
        return native_stage12_handle_virtual(p, handle, 0);
    return 0;
}

// Runs slot 0 for the screens that are marked as constructed. It has to come before
// native_frontend_clear_screens, which zeroes the flags and object words tested here; in the other
// order nothing would be destroyed. The context must still be present for the showroom, whose slot
// is otherwise skipped.
void native_frontend_destroy_screens(NativeEventFunction36State& s) {
    using namespace VLR_UNITY_ID;
    auto& st = native_frontend_screen_store(s);
    if (st.categories_constructed != 0) native_stage12_handle_virtual(&s, sh::kCategories, 0);
    if (st.missions_constructed != 0) native_stage12_handle_virtual(&s, sh::kMissions, 0);
    if (st.requests_constructed != 0) native_stage12_handle_virtual(&s, sh::kRequests, 0);
    // The boards are split into two groups with the showroom between them, and the flags for both
    // are asked from native_board_constructed, since the store has none for boards.
    for (u32 handle : {sh::kRankings, sh::kGhosts, sh::kCourses})
        if (native_board_constructed(s, static_cast<NativeBoard>(board_of(handle))))
            native_stage12_handle_virtual(&s, handle, 0);
    if (st.showroom_constructed != 0) native_stage12_handle_virtual(&s, sh::kShowroom, 0);
    for (u32 handle : {sh::kModes, sh::kBoard48, sh::kBoard50})
        if (native_board_constructed(s, static_cast<NativeBoard>(board_of(handle))))
            native_stage12_handle_virtual(&s, handle, 0);
    for (std::size_t i = 0; i < st.network_menus.size(); ++i)
        if (st.network_menus[i].constructed != 0)
            native_stage12_handle_virtual(&s, i == 0 ? sh::kNetwork6 : i == 1 ? sh::kNetwork8 : sh::kNetwork7, 0);
    // The index is the class number, so adding it to the base gives back the handle the callback
    // issued.
    for (u32 cls = 0; cls < s.screens.network_objects.size(); ++cls)
        if (s.screens.network_objects[cls] != 0) native_stage12_handle_virtual(&s, sh::kNetworkBase + cls, 0);
}

// Returns the screens to their unbuilt state without calling any destroy slot. Some object bytes
// are left in place, such as those of the categories, missions, requests and network menus; only
// their flags and latches are reset, and the network menus are cleared again when next
// constructed.
void native_frontend_clear_screens(NativeEventFunction36State& s) {
    using namespace VLR_UNITY_ID;
    auto& st = native_frontend_screen_store(s);
    st.welcome.fill(0);
    st.gate.fill(0);
    for (auto& c : st.choices) c.fill(0);
    Bytes title = title_storage(s);
    // Without a context the view is empty and there is nothing to clear.
    if (title.size != 0) std::memset(title.data, 0, title.size);
    st.choice_latch.fill(0);
    st.choice_item.fill(0);
    st.categories_latch = st.missions_latch = st.requests_latch = st.ranking_selector_latch = 0;
    st.categories_constructed = st.missions_constructed = st.requests_constructed = 0;
    for (auto& menu : st.network_menus) {
        menu.constructed = 0;
        menu.latch = 0;
    }
    // The boards' constructed bytes are kept in the state and not in the store, so they need a
    // clear of their own.
    s.welcome.board_constructed.fill(0);
    st.showroom_constructed = 0;
    // Class 0 is the welcome screen, so zero could not stand for no class here.
    st.selector_class = kNoClass;
    st.title.session_read = 0;
    st.title.session_present = 0;
    st.title.session_word = 0;

    auto& screens = s.screens;
    // From here on no handle resolves to storage until the callback records it again.
    screens.handles.fill(driving::PcNativeHandleEntry{});
    screens.handle_count = 0;
    screens.welcome_handle = screens.gate_handle = screens.title_handle = 0;
    screens.choice_handle[0] = screens.choice_handle[1] = 0;
    // All bits set for the same reason: 0 would read as the welcome class having been refused.
    screens.unserved_class = 0xFFFFFFFF;
    screens.input_word = 12;
    screens.title_missing = 0;
    // Forgets the network objects without releasing them, so their slot 0 must already have run.
    screens.network_objects.fill(0);
}

}  // namespace velora::platform
