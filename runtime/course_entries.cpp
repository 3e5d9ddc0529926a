// Course loading entry points: the goal course (0x48B550), a named course,
// the course of the request list (0x46C2F0) and the course a game mode asks
// for (0x44DA00), with the course file reader they hand the course
// provider, the scene owner's reset (0x49BA50) and the mission reload call.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "install/exe_packs.h"
#include "install/retail_asset_store.h"
#include "runtime/course_loading.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

// The scratch buffer never drops below this size. A course blob larger than it sets the size
// instead, so the blob always fits in the buffer that prepare() hands the provider.
constexpr std::uint64_t kScratchFloor = 65536;
constexpr char kCourseFilePath[] = "\\Scripts\\bin\\csc_data_cvt.bin";
constexpr char kScriptsPrefix[] = "\\Scripts\\bin\\";
// sizeof counts the closing NUL. With it included, strncmp would compare that NUL against the
// first letter of the file name and refuse every script path.
constexpr std::size_t kScriptsPrefixLength = sizeof kScriptsPrefix - 1;  // 13

// Goal codes 0 to 29 (and 30 to 59, shifted by 30) to their descriptor.
constexpr std::uint32_t kGoalCodeMap[30] = {0,  1,  3,  6,  8,  9,  5,  2,  4,  7,  10, 11, 12, 14, 13,
                                            15, 21, 24, 17, 16, 20, 23, 18, 19, 22, 29, 25, 27, 28, 26};

constexpr const char* kGoalNames[5] = {"GOAL_A", "GOAL_B", "GOAL_C", "GOAL_D", "GOAL_E"};
// Takes the same index as kGoalNames. The first and last names carry no _TA, so codes such as 60
// and 64 ask for the same record in both tables.
constexpr const char* kGoalNamesTa[5] = {"GOAL_A", "GOAL_B_TA", "GOAL_C_TA", "GOAL_D_TA", "GOAL_E"};

// The request list's course categories by request index.
constexpr const char* kRequestCategories[16] = {
    "Request_Course_VLR", "Request_Course_SP", "Req_Course_MIX_PSP", "Req_Course_MIX_PS2",
    "Test_Course",        "csc_data_cvt",      "csc_data_2",         "csc_data_easy",
    "csc_data_cvt",       "csc_data_2",        "csc_data_cvt_ren",   "csc_data_2_ren",
    "csc_data_cvt_ren",   "csc_data_cvt_ren",  "csc_data_2_ren",     "csc_data_cvt_ren"};

// Read at each load (a load reads files anyway), so the switch follows the
// environment of the moment.
bool fe_dump() { return std::getenv("VLR_FE_DUMP") != nullptr; }

// Fits native_course_pack_read to the provider's callback type. The cast is unchecked, so `user`
// must be the NativeGameModeState that prepare() stored in read_user. A refused read reports size
// 0.
bool read_for_provider(void* user, char const* path, std::uint32_t f1, std::uint32_t f2, std::uint8_t* buffer,
                       std::uint64_t capacity, std::uint64_t* size_out) {
    std::uint64_t length = 0;
    const bool ok = user != nullptr &&
                    native_course_pack_read(*static_cast<NativeGameModeState*>(user), path, f1, f2, buffer, capacity,
                                            length);
    if (size_out != nullptr) *size_out = length;
    return ok;
}

// One course load's working records: the provider over the state's scratch
// buffer, its services, the pack's descriptor tables and the two-matrix
// stack over the state's matrix area.
struct CoursePreparation {
    // The services are built from this member's address, so a preparation must stay in place,
    // neither copied nor moved, until its load has finished.
    driving::PcCourseProviderR077 provider;
    driving::PcCourseRuntimeServices44d720 services;
    driving::PcCourseDescriptorTables44d720 tables;
    driving::PcMatrixStack stack;
};

// Leaves the selector and the record list alone; callers set those themselves.
void clear_one_descriptor_words(driving::PcCourseRuntimeState44d720& c) {
    c.secondary_index = 0;
    c.link_flag = 0;
    c.single_secondary = 0;
    c.single_selector = 0;
    c.single_stage = 0;
    c.single_links[0] = c.single_links[1] = 0;
    std::memset(c.single_cleared, 0, sizeof c.single_cleared);
    c.single_word = 0;
}

// Puts the course state back to "nothing loaded" and wires `p` to buffers inside `g`. The course
// pack must not be null, which callers check first. Another prepare() on the same state overwrites
// the scratch and matrix areas that an earlier `p` points into.
void prepare(NativeGameModeState& g, CoursePreparation& p) {
    // Counts attempts; loading.loaded_courses counts the loads that succeeded.
    g.course_loads += 1;

    driving::PcCourseRuntimeState44d720& c = g.course;
    c.word_a = 0xFFFFFFFF;
    c.word_b = 0xFFFFFFFF;
    // Starts as a record-list course. native_course_load_named replaces this value when it is
    // given a descriptor index.
    c.selector = 66;
    clear_one_descriptor_words(c);
    std::memset(c.inline_record, 0, sizeof c.inline_record);
    c.records = nullptr;
    c.length = 0;
    c.inline_used = 0;
    c.first_index = 0;
    c.record_count = 0;
    c.depth = 0;
    c.loaded = 0;

    // assign() keeps the storage when it is large enough.
    const std::uint64_t file = g.course_pack->course_blob.size();
    // This may move the storage, so the provider must take its buffer pointer afterwards, as it
    // does below.
    g.scratch.assign(static_cast<std::size_t>(std::max(kScratchFloor, file)), 0);

    NativeCourseLoadWords& w = g.loading;
    w.matrix_area.fill(0);
    // Writes 1.0 at byte offsets 0, 20, 40 and 60, the diagonal of a 4x4 float matrix. With the
    // zero fill before it, the first matrix of the area becomes the identity.
    for (std::size_t i = 0; i < 4; ++i) {
        const float one = 1.0f;
        std::memcpy(w.matrix_area.data() + 4 * (5 * i), &one, 4);
    }
    p.stack = driving::PcMatrixStack{w.matrix_area.data(), w.matrix_area.size(), 0, 0, 2};

    p.provider = driving::PcCourseProviderR077{};
    p.provider.buffer = g.scratch.data();
    p.provider.capacity = g.scratch.size();
    p.provider.read_user = &g;
    p.provider.read = read_for_provider;
    // No random function: nothing these loads apply shuffles.
    p.services = driving::course_provider_services_r077(&p.provider, nullptr);
    p.tables = driving::course_descriptor_tables_r078(g.course_pack->descriptors);
}

// Call it after the apply and while `p` is still alive, because the byte count and loaded flag
// exist only in the local provider.
void keep_statistics(NativeGameModeState& g, const CoursePreparation& p) {
    NativeCourseLoadWords& w = g.loading;
    w.bytes_read = p.provider.size;
    w.provider_flag = p.provider.loaded;
    const auto& placement = g.course.placement;
    const bool placed = std::any_of(std::begin(placement), std::end(placement), [](std::uint8_t b) { return b != 0; });
    // Needs both a loaded course and at least one nonzero placement byte, since a real placement
    // matrix cannot be all zero.
    w.placement = g.course.loaded == 1 && placed ? 1 : 0;
}

}  // namespace

// Serves the main course file from the pack in memory and other files under the scripts folder
// from the retail store. The main path is matched exactly, including case and backslashes. Both
// sources refuse an empty file or one larger than `capacity` before writing to `destination`.
bool native_course_pack_read(NativeGameModeState& state, const char* path, std::uint32_t f1, std::uint32_t f2,
                             std::uint8_t* destination, std::uint64_t capacity, std::uint64_t& length) {
    // Cleared first so that every refusal below reports a length of 0.
    length = 0;
    NativeCourseLoadWords& w = state.loading;
    w.reads += 1;
    // The two read arguments are only range-checked here; neither changes which bytes are
    // returned. A read refused at this point is counted but leaves last_path as it was.
    if (f1 > 1 || f2 > 1 || destination == nullptr || path == nullptr || state.course_pack == nullptr) return false;
    w.last_path = path;

    if (std::strcmp(path, kCourseFilePath) == 0) {
        const std::vector<std::uint8_t>& bytes = state.course_pack->course_blob;
        if (bytes.empty() || bytes.size() > capacity) return false;
        std::memcpy(destination, bytes.data(), bytes.size());
        length = bytes.size();
        return true;
    }
    if (std::strncmp(path, kScriptsPrefix, kScriptsPrefixLength) != 0 || state.retail_store == nullptr) return false;
    // The store refuses a relative path that climbs out of the installation.
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Swaps the prefix for a relative one with forward slashes: "\Scripts\bin\csc_data_2.bin"
    // becomes "Scripts/bin/csc_data_2.bin".
    const std::string relative = std::string("Scripts/bin/") + (path + kScriptsPrefixLength);
    if (!retail_asset_read_relative(*state.retail_store, relative, bytes, capacity, error)) return false;
    if (bytes.empty() || bytes.size() > capacity) return false;
    std::memcpy(destination, bytes.data(), bytes.size());
    length = bytes.size();
    return true;
}

// A negative `index` loads the record list called `record`; zero or above selects that single
// descriptor. Without a course pack it answers false and changes nothing.
bool native_course_load_named(NativeRuntimeContext& context, const char* category, const char* record,
                              std::int32_t index, std::uint32_t level) {
    NativeGameModeState& g = context.game_mode;
    if (g.course_pack == nullptr) return false;
    CoursePreparation p;
    prepare(g, p);
    // Must follow prepare(), which would set the selector back to 66.
    if (index >= 0) {
        clear_one_descriptor_words(g.course);
        g.course.selector = static_cast<std::uint32_t>(index);
    }
    driving::PcCourseRuntimeBridgeR077 bridge;
    bridge.mode = 1;
    bridge.level = level;
    bridge.tables = p.tables;
    bridge.state = &g.course;
    bridge.stack = &p.stack;
    bridge.services = p.services;
    // The names shift by one place here: `category` is passed as the course file and `record` as
    // the category inside it, for example "VLR_goals" and "GOAL_A".
    const int result = driving::runtime_course_apply_bridge_r077(&bridge, category, record, 0);
    g.loading.level = bridge.level;
    keep_statistics(g, p);
    return result != 0;
}

// Codes 60 to 83 name a record in a course file, and codes below 60 become a descriptor index.
// `status` is both the load level passed down and the result: it becomes 3 after a successful
// load.
bool native_goal_course_48b550(NativeRuntimeContext& context, std::uint32_t code, std::uint8_t flag,
                               std::uint32_t& status) {
    if (code > 83) return false;
    const char* category = "VLR_goals";
    const char* record = "GOAL_A";
    std::int32_t index = -1;
    if (code >= 60) {
        // The time-attack record follows the mission's goal byte; the flag
        // argument only moves the one-descriptor courses below.
        const bool ta = context.mission_events.goal_byte != 0 && context.start.start_flag != 0;
        const char* const* names = ta ? kGoalNamesTa : kGoalNames;
        // Codes 60 to 79 form four groups of five, one course file each. Code 67 gives "SP_goals"
        // with names[2], which is GOAL_C or GOAL_C_TA.
        if (code < 65) {
            record = names[code - 60];
        } else if (code < 70) {
            category = "SP_goals";
            record = names[code - 65];
        } else if (code < 75) {
            category = "VLR_reverse_goals";
            record = names[code - 70];
        } else if (code < 80) {
            category = "SP_reverse_goals";
            record = names[code - 75];
        } else if (code == 80) {
            category = "csc_data_2_ren";
            record = ta ? "csc_data_2_ren_course_TA" : "csc_data_2_ren_course";
        } else if (code == 81) {
            category = "csc_data_2_ren";
            record = ta ? "csc_data_2_reverse_ren_course_TA" : "csc_data_2_reverse_ren_course";
        } else if (code == 82) {
            category = "csc_data_cvt_ren";
            record = ta ? "csc_data_cvt_ren_course_TA" : "csc_data_cvt_ren_course";
        } else {
            category = "csc_data_cvt_ren";
            record = ta ? "csc_data_cvt_reverse_ren_course_TA" : "csc_data_cvt_reverse_ren_course";
        }
    } else {
        // Code 31 gives a = 1, b = 31 and index 31. Code 0 maps to 0 and becomes 60, or 62 with
        // the flag; code 15 becomes 61, or 63. Codes 30 and 45 change only with the flag, to 64
        // and 65. The highest index is therefore 65, just below the 66 that marks a record list.
        const bool second = code >= 30;
        const std::uint32_t a = second ? code - 30 : code;
        const std::uint32_t b = kGoalCodeMap[a] + (second ? 30 : 0);
        std::uint32_t d = b == 0 ? 60 : b == 15 ? 61 : b;
        if (flag != 0) {
            if (d == 30) d = 64;
            else if (d == 45) d = 65;
            else if (d == 60) d = 62;
            else if (d == 61) d = 63;
        }
        index = static_cast<std::int32_t>(d);
    }
    // A status above 2 counts as already loaded, whatever the code, so a caller who wants another
    // course must lower it first.
    if (status > 2) return true;

    const bool ok = native_course_load_named(context, category, record, index, status);
    if (fe_dump()) {
        const NativeCourseLoadWords& w = context.game_mode.loading;
        std::fprintf(stderr, "48B550 code=%x %s/%s resource=%d ok=%d bytes=%u path=%s\n", code, category, record,
                     index, ok ? 1 : 0, static_cast<unsigned>(w.bytes_read), w.last_path.c_str());
    }
    // Leaves the status unchanged, so a later call tries the load again.
    if (!ok) return false;
    status = 3;
    context.game_mode.loading.loaded_courses += 1;
    return true;
}

// Uses the status word of the start state, which the call updates in place.
bool native_goal_course_48b550(NativeRuntimeContext& context, std::uint32_t code, std::uint8_t flag) {
    return native_goal_course_48b550(context, code, flag, context.start.goal.status);
}

std::uint32_t native_game_load_request_course(NativeRuntimeContext& context) {
    NativeGameModeState& g = context.game_mode;
    const NativeGoalCourseWords& goal = context.start.goal;
    if (g.course_pack == nullptr || goal.request_index >= 16) return 0;
    const NativeModuleEntries& modules = native_module_entries();
    if (!native_module_entry(modules.race_traffic_course_level, "race_traffic_course_level")) return 0;
    // A reference to the module's own word, so the write after the apply is seen there too.
    std::uint32_t& traffic_level = *modules.race_traffic_course_level(context);
    g.course_number = 0;
    CoursePreparation p;
    prepare(g, p);

    driving::PcCourseApplyRequest44d720 request;
    request.course_file = kRequestCategories[goal.request_index];
    // In the request list the course file and the category inside it share one name.
    request.category = kRequestCategories[goal.request_index];
    request.mode = 1;
    request.level = traffic_level;
    request.goal_mode = goal.goal_mode != 0 ? 1 : 0;
    request.goal_id = goal.goal_mode != 0 ? goal.goal_record : 0;
    request.read_a = 1;
    request.shuffle = 0;
    const int result = driving::runtime_apply_course_data_44d720(request, p.tables, g.course, p.stack, p.services);
    // This path applies without a bridge, so it raises the level itself. request.level still holds
    // the value from before the apply.
    if (result != 0 && request.level <= 2) traffic_level = 3;
    g.loading.level = traffic_level;
    keep_statistics(g, p);
    // The result alone is not enough: it is also 1 when the level kept the apply from loading. The
    // provider flag shows that a file was really read.
    if (g.loading.placement == 1 && g.loading.provider_flag != 0 && result != 0 && g.course.record_count >= 1)
        g.loading.loaded_courses += 1;
    return static_cast<std::uint32_t>(result);
}

void native_game_load_course(NativeGameModeState& state, std::uint32_t argument, std::uint8_t flag) {
    if (state.course_pack == nullptr) return;
    CoursePreparation p;
    prepare(state, p);
    // A fresh bridge each call: the course is applied again every time.
    driving::PcCourseRuntimeBridgeR077 bridge;
    bridge.mode = 1;
    bridge.level = 1;
    bridge.tables = p.tables;
    bridge.state = &state.course;
    bridge.stack = &p.stack;
    bridge.services = p.services;
    const driving::PcCourseLoadServices44da00 services = driving::runtime_course_load_services_r077(&bridge);
    // The load state is passed through a local copy and written back after the call.
    driving::PcCourseLoadState44da00 load_state{state.loading.load_state};
    const int result = driving::runtime_course_load_44da00(argument, flag, load_state, services);
    state.loading.load_state = load_state.word;
    state.loading.level = bridge.level;
    keep_statistics(state, p);
    // With flag 0 the load answers 1 even if the apply failed, so the bridge level of 3 is what
    // proves success.
    if (state.loading.placement == 1 && state.loading.provider_flag != 0 && result != 0 && bridge.level == 3 &&
        state.course.record_count >= 1)
        state.loading.loaded_courses += 1;
}

void native_runtime_load_course(NativeRuntimeContext& context, std::uint32_t course, std::uint8_t flag) {
    native_game_load_course(context.game_mode, course, flag);
}

void native_scene_owner_reset_49ba50(NativeRuntimeContext& context) {
    context.start.g_8367c0.fill(0);
    context.start.stage_word = 5;
}

bool native_mission_reload_call(NativeRuntimeContext& context, std::uint32_t x86) {
    NativeEventFunction36State& state = context.frontend;
    state.context = &context;
    // Only the low byte of the answer counts, so 0x100 would be read as false.
    return (native_shared_loader_call(state, x86, nullptr, 0) & 0xFF) != 0;
}

}  // namespace velora::platform
