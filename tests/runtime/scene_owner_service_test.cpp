// The scene-owner service over a synthetic image (descriptors, the record
// tables of 0x488090, the world id tables and the resource path table at
// their guest addresses), a loader asset pack, a synthetic installation and
// recording neighbours put in the module-entry table.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "install/loader_asset_pack.h"
#include "runtime/exe_view.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner.h"
#include "runtime/scene_owner_tables.h"
#include "tests/support/module_entries_guard.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/synthetic_install.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using std::uint32_t;
using std::uint8_t;
using Blob = std::vector<uint8_t>;
using Rest = std::array<uint32_t, 3>;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;

using velora::test_support::ContextDiff;

// ------------------------------------------------------------ the image

constexpr uint32_t kPrimary = 0x5C5200;    // the course's descriptor entry (P)
// The two descriptors lie 0x100 bytes apart and fill 116 bytes apiece, so a read at a wrong offset
// of one does not land in the other.
constexpr uint32_t kSecondary = 0x5C5300;  // its secondary descriptor (S)
// A filled word holds its descriptor's base value plus its own offset, so an answer tells both
// which descriptor was read and where: primary_word(56) is 0x1038, while the secondary word at the
// same offset is 0x2038.
uint32_t primary_word(uint32_t offset) { return 0x1000 + offset; }
uint32_t secondary_word(uint32_t offset) { return 0x2000 + offset; }

// 0x488090: records v = 0..19 answer 0xA000 + v; by class c the record is
// 13 + c; the mapped table sends m to record 19 - m; the class table at
// 0x6AF268 gives m = 3 × class + column + 1.
constexpr uint32_t kRecords = 0x654868;
// One word per class, indexed in steps of 4 bytes and holding a record number: class 4 gives 17,
// which then selects the record at kRecords + 16 × 17.
constexpr uint32_t kByClass = 0x6549B0;
// Indexed by m in steps of 4 bytes. The order is reversed, so m and the record number differ for
// every m from 0 to 19: m = 5 gives record 14. A lookup that skips this table therefore answers
// the wrong record.
constexpr uint32_t kByMapped = 0x6549C8;
// Three columns per class, one word apiece, holding 1 to 18 over the six classes. Class 2 with
// column 2 gives m = 3 × 2 + 2 + 1 = 9, which the mapped table turns into record 10.
constexpr uint32_t kClassTable = 0x6AF268;
// The base 0xA000 keeps a record's content apart from its number: record 12 answers 0xA00C, so a
// lookup that returned the index itself would show.
uint32_t record_answer(uint32_t v) { return 0xA000 + v; }

// 0x44DBB0's kinds 12 and 13.
constexpr uint32_t kWorldDefault = 0x5D53F8;
// Entries are 16 bytes apart with the answer in their first word. Stage 5 is read at 0x5D4FD8 +
// 80.
constexpr uint32_t kWorldByStage = 0x5D4FD8;
constexpr uint32_t kWorldDefaultAnswer = 0x5D53;
// Stages 0 to 29 answer 0x4FD0 to 0x4FED, none of which equals the default table's 0x5D53, so a
// test can tell which table was used.
uint32_t world_stage_answer(uint32_t stage) { return 0x4FD0 + stage; }

// Resource paths: id 200 names a file the installation holds, 201 one it
// does not, 204 the first one by a path that climbs out of a folder; 547
// (past the last id) names the first one too.
constexpr uint32_t kPathTable = 0x633558;
// The three strings start 0x40 bytes apart and are all shorter than that, terminator included. A
// longer path would run into the next one.
constexpr uint32_t kRawPath = 0x5F1000;
constexpr uint32_t kMissingPath = 0x5F1040;
constexpr uint32_t kClimbingPath = 0x5F1080;

// The image is built once; it is installed for each case (the test
// environment gives the installed image up after every case) and again only
// when a case's set-up runs a second time over it.
void install_scene_image() {
    // A function-local static: the lambda runs on the first call, and the finished bytes then live
    // until the program ends, across all the cases that install them.
    static const velora::test_support::SyntheticImage built = [] {
        velora::test_support::SyntheticImage image;
        // Offset 112 is included, which makes 29 words per descriptor. The highest offset the
        // tests ask for is 108, so their reads stay inside the filled part.
        for (uint32_t off = 0; off <= 112; off += 4) {
            image.put32(kPrimary + off, primary_word(off));
            image.put32(kSecondary + off, secondary_word(off));
        }
        for (uint32_t v = 0; v < 20; ++v) image.put32(kRecords + 16 * v, record_answer(v));
        for (uint32_t c = 0; c < 6; ++c) image.put32(kByClass + 4 * c, 13 + c);
        for (uint32_t m = 0; m < 20; ++m) image.put32(kByMapped + 4 * m, 19 - m);
        // The lookup case whose 0x46C520 word is 22 gets here, since 22 + 3 = 25. Its mapped read
        // succeeds and the record read after it has to fail.
        image.put32(kByMapped + 4 * 25, 0x01000000);  // record 0x01000000 lies past every range
        for (uint32_t c = 0; c < 6; ++c)
            for (uint32_t column = 0; column < 3; ++column)
                image.put32(kClassTable + 4 * (3 * c + column), 3 * c + column + 1);
        image.put32(kWorldDefault, kWorldDefaultAnswer);
        for (uint32_t s = 0; s < 30; ++s) image.put32(kWorldByStage + 16 * s, world_stage_answer(s));
        // The length passed on is strlen + 1, so the terminating zero is written along with the
        // text.
        const auto text = [&](uint32_t at, const char* s) {
            image.put(at, s, static_cast<uint32_t>(std::strlen(s) + 1));
        };
        text(kRawPath, "Data\\raw200.bin");
        text(kMissingPath, "Data\\missing.bin");
        text(kClimbingPath, "Data\\..\\Data\\raw200.bin");
        // Id 203 gets no entry in this table; the runtime asset test uses it as the id without a
        // path pointer.
        image.put32(kPathTable + 4 * 200, kRawPath);
        image.put32(kPathTable + 4 * 201, kMissingPath);
        image.put32(kPathTable + 4 * 204, kClimbingPath);
        // The pointer is valid and names a file that exists. A refusal of id 547 must therefore
        // come from the bound on the id and not from a failed path read.
        image.put32(kPathTable + 4 * 547, kRawPath);
        return image;
    }();
    // Tests that loop over cases call SetUp again while the image is still installed. Without this
    // return they would install it a second time within one case.
    if (exe_image_loaded()) return;
    std::string error;
    // A failed installation throws with the installer's own text, which ends the set-up at once;
    // otherwise the cases would run on with no image and fail far from the cause.
    if (!velora::test_support::install_synthetic_image(
            built.bytes, velora::test_support::synthetic_identity(built.bytes), &error))
        throw std::runtime_error(error);
}

// ------------------------------------------------------------ neighbours

// What the recording neighbours saw and answer.
struct Neighbours {
    // The third element is filled with 0 and carries nothing; tests look at the first two.
    std::vector<std::array<uint32_t, 3>> selects;  // {which, entry, 0}
    // The first element is the guest address of the routine that was reached; arguments a routine
    // does not take stay 0. The order of the vector is the order of the calls.
    std::vector<std::array<uint32_t, 4>> calls;    // {routine, a, b, c}
    // The answer of the neighbours that report success or failure, apart from race_end_select,
    // which records the selection and answers true whatever this holds.
    bool verdict = true;
    // Text and address are handed out by ghost_fault alone. An empty text with address 0 stands
    // for a ghost runtime that has latched nothing.
    std::string ghost_text;
    uint32_t ghost_address = 0;
    uint32_t quest_value = 0;
    std::string error_text;
    // Shared by both road table loaders, so a test that calls the two with different answers has
    // to set it in between.
    uint32_t road_answer = 0;
    bool road_throws = false;
    // Null unless a test sets it, which is why world id kinds 12 and 13 fail in the plain fixture.
    PcRaceMemory* memory = nullptr;
};
// The entry lambdas capture nothing and reach the recorder through this pointer. It must be set
// before any of them runs: SetUp points it at the fixture's member and TearDown clears it, and an
// entry called outside that span would dereference null.
Neighbours* seen = nullptr;

void register_neighbours(NativeModuleEntries& e) {
    // Starts from an empty table, so an entry that a test replaced or set to null comes back, and
    // one not assigned below stays unset.
    e = NativeModuleEntries{};
    e.race_end_select = [](NativeRuntimeContext&, uint32_t which, uint32_t index) {
        seen->selects.push_back({which, index, 0});
        return true;
    };
    e.ghost_init_467ac0 = [](NativeRuntimeContext&) {
        seen->calls.push_back({0x467AC0, 0, 0, 0});
        return seen->verdict;
    };
    e.ghost_load_4686c0 = [](NativeRuntimeContext&) {
        seen->calls.push_back({0x4686C0, 0, 0, 0});
        return seen->verdict;
    };
    e.records_init_480fe0 = [](NativeRuntimeContext&, uint32_t a, uint32_t b, uint32_t c) {
        seen->calls.push_back({0x480FE0, a, b, c});
        return seen->verdict;
    };
    e.records_load_481230 = [](NativeRuntimeContext&, uint32_t a, uint32_t b, uint32_t c) {
        seen->calls.push_back({0x481230, a, b, c});
        return seen->verdict;
    };
    // Reports through its two output parameters and records no call, so the tests that count calls
    // see just the routine they asked for.
    e.ghost_fault = [](NativeRuntimeContext&, std::string& text, uint32_t& address) {
        text = seen->ghost_text;
        address = seen->ghost_address;
    };
    // The value and the error text are written even when the verdict is false. This lets a test
    // check that the service drops the value of a refused record.
    e.race_hud_quest_object_45c470 = [](NativeRuntimeContext&, uint32_t record, uint32_t& value, std::string& error) {
        seen->calls.push_back({0x45C470, record, 0, 0});
        value = seen->quest_value;
        error = seen->error_text;
        return seen->verdict;
    };
    e.race_road_tables_46fc30 = [](NativeRuntimeContext&, uint32_t a) {
        seen->calls.push_back({0x46FC30, a, 0, 0});
        return seen->road_answer;
    };
    // The call is recorded before the throw, so it can be seen even when the loader fails.
    e.race_road_tables_46fe50 = [](NativeRuntimeContext&, uint32_t a, uint32_t b) -> uint32_t {
        seen->calls.push_back({0x46FE50, a, b, 0});
        if (seen->road_throws) throw std::runtime_error("road table 3 outside the course");
        return seen->road_answer;
    };
    // The error text is written whatever the verdict is; with the default verdict and the default
    // empty text this is a plain success.
    e.rob_motion_group_request_4f2020 = [](NativeRuntimeContext&, uint32_t group, uint32_t argument,
                                           std::string& error) {
        seen->calls.push_back({0x4F2020, group, argument, 0});
        error = seen->error_text;
        return seen->verdict;
    };
    // Hands out the pointer as it stands at the time of the call, so a test may attach, change or
    // detach the race memory between two calls.
    e.race_area_memory = [](NativeRuntimeContext&) { return seen->memory; };
}

// ------------------------------------------------------------ fixture

struct SceneOwner : ::testing::Test {
    velora::test_support::ModuleEntriesGuard guard;
    // Held by pointer so that a test can swap in a fresh context in the middle of a case. The new
    // one has no course words and no loader pack until SetUp runs again; the ghost rows do without
    // both.
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    // The context refers to this object by address, so assets added or changed during a test are
    // seen by the next call without attaching the pack again.
    LoaderAssetPack pack;
    Neighbours neighbours;

    // May run more than once in a case. It rebuilds the entry table and the context's course
    // words, but leaves the contents of `neighbours` and `pack` as they are.
    void SetUp() override {
        install_scene_image();
        seen = &neighbours;
        register_neighbours(guard.entries());
        // The course copy holds the record id at offset 4 and the guest addresses of the primary
        // and secondary descriptors at 20 and 24. The descriptor, world id and record id rows
        // start from these three words.
        Bytes::store32(course() + 4, 0x0BADF00D);  // record id
        Bytes::store32(course() + 20, kPrimary);
        Bytes::store32(course() + 24, kSecondary);
        context->frontend.loader_pack = &pack;
    }
    void TearDown() override { seen = nullptr; }

    uint8_t* course() { return context->game_mode.course.first_copy; }
    NativeStartModeState& start() { return context->start; }
    NativeSceneOwnerWords& words() { return context->start.scene_owner; }

    // The first argument travels apart from the other three. Some rows read it, such as 0x49B390
    // with its asset id, while others take what they need from rest[0] on, so a value put in the
    // wrong place reads as 0.
    uint32_t call(uint32_t x86, uint32_t first = 0, Rest rest = {}) {
        return native_scene_owner_service(*context, x86, first, rest);
    }
    // The bytes are a filler without structure. A size of 0 gives a record that exists but is
    // empty, which a request treats like a missing one.
    void add_asset(uint32_t id, uint32_t kind, std::size_t size) {
        pack.records.push_back({id, kind, Blob(size, 0x5A)});
    }
    // No fault was recorded.
    void expect_clean(const std::string& what) {
        // A wait sets next_service without being a fault, so a test that has made a call wait must
        // zero that word before this check.
        EXPECT_EQ(start().first_missing_service, 0u) << what;
        EXPECT_EQ(start().next_service, 0u) << what;
        EXPECT_EQ(start().fault_text, "") << what;
    }
};

// ------------------------------------------------------------ the fault record

TEST(SceneOwnerFaultRecord, FirstStaysNextFollowsTextOnlyWhileEmpty) {
    // One state goes through all the steps, so the expectations of a step depend on those before
    // it; the rows cannot be reordered or run alone.
    auto state = std::make_unique<NativeStartModeState>();
    struct Step {
        uint32_t address;
        const char* text;
        uint32_t first, next;
        const char* after;
    };
    const Step steps[] = {
        {0x4F2020, nullptr, 0x4F2020, 0x4F2020, ""},           // a fault without text sets none
        {0x42DEB0, "first text", 0x4F2020, 0x42DEB0, "first text"},  // the first text given stays
        {0x44C220, "second text", 0x4F2020, 0x44C220, "first text"},
        {0x448AD0, nullptr, 0x4F2020, 0x448AD0, "first text"},
    };
    for (const Step& s : steps) {
        // The three fields follow three rules: the first address is latched, the next address is
        // overwritten by each fault, and the text is latched at the first fault that brings one.
        // After the third step they read 0x4F2020, 0x44C220 and "first text".
        scene_owner_fault_at(*state, s.address, s.text);
        EXPECT_EQ(state->first_missing_service, s.first) << std::hex << s.address;
        EXPECT_EQ(state->next_service, s.next) << std::hex << s.address;
        EXPECT_EQ(state->fault_text, s.after) << std::hex << s.address;
    }
}

// ------------------------------------------------------------ plain rows

TEST_F(SceneOwner, PlainRowsAnswerTheirWords) {
    struct Row {
        const char* name;
        uint32_t x86;
        uint32_t first;
        Rest rest;
        // Runs after SetUp and before the snapshot, so what it writes into the context is not
        // taken for a write of the row under test.
        std::function<void(NativeRuntimeContext&)> set;
        uint32_t answer;
        uint32_t fault;  // the first missing service after the call, 0 for none
    };
    const auto none = [](NativeRuntimeContext&) {};
    const Row rows[] = {
        {"0x43DB00", 0x43DB00, 0, {1, 0, 0}, none, 0, 0},
        {"0x440D90", 0x440D90, 0, {}, none, 0, 0},
        {"0x448AD0", 0x448AD0, 0, {0x67, 0, 0}, none, 0, 0},
        {"0x44C2C0 record id", 0x44C2C0, 0, {}, none, 0x0BADF00D, 0},
        {"0x44FCC0", 0x44FCC0, 0, {}, none, 0, 0},
        {"0x44FCE0", 0x44FCE0, 0, {1, 0, 0}, none, 0, 0},
        {"0x46C520", 0x46C520, 0, {}, [](NativeRuntimeContext& c) { c.start.owned.word_46c520 = 2; }, 2, 0},
        {"0x48B140 selected car", 0x48B140, 0, {},
         [](NativeRuntimeContext& c) { c.scene_world.start_words.selected_car = 17; }, 17, 0},
        {"0x48B180 byte at 0x830374", 0x48B180, 0, {}, [](NativeRuntimeContext& c) { c.frontend.g_830374[0] = 3; },
         3, 0},
        {"0x48B1A0 second option", 0x48B1A0, 0, {},
         [](NativeRuntimeContext& c) {
             // The two options differ, so an answer of 4 would show that the first one was read.
             c.start.owned.options = {4, 9};
         },
         9, 0},
        {"0x48B310 answers the goal byte, not the start-owned byte", 0x48B310, 0, {},
         [](NativeRuntimeContext& c) {
             // Both bytes are set to different values: 1 proves the goal byte was read, 7 would
             // mean the start-owned one.
             c.mission_events.goal_byte = 1;
             c.start.owned.byte_48b310 = 7;
         },
         1, 0},
        {"0x495490", 0x495490, 0, {}, [](NativeRuntimeContext& c) { c.start.owned.byte_495490 = 5; }, 5, 0},
        {"0x4957F0 mission byte", 0x4957F0, 0, {},
         [](NativeRuntimeContext& c) { c.scene_world.start_words.mission_byte = 1; }, 1, 0},
        {"0x4962A0 without a mission", 0x4962A0, 0, {}, none, 0, 0},
        {"0x4999A0 mode 0", 0x4999A0, 0, {}, none, 1, 0},
        {"0x4999A0 mode 7", 0x4999A0, 7, {}, none, 1, 0},
        {"0x4999A0 mode 8", 0x4999A0, 8, {}, none, 1, 0},
        {"0x4999A0 mode 1", 0x4999A0, 1, {}, none, 0, 0},
        {"0x4999A0 mode 9", 0x4999A0, 9, {}, none, 0, 0},
        {"0x4999A0 reads the first argument", 0x4999A0, 3, {0, 0, 0}, none, 0, 0},
        {"0x47F110", 0x47F110, 0, {}, none, 0, 0},
        {"0x49A650", 0x49A650, 0, {}, none, 0, 0},
        {"0x4F21B0", 0x4F21B0, 0, {}, none, 1, 0},
        {"0x55A930 clear", 0x55A930, 0x7F9460, {}, none, 0, 0},
        {"0x55A930 set", 0x55A930, 0x7F9460, {},
         [](NativeRuntimeContext& c) { c.start.owned.word_55a930 = 0x100; }, 1, 0},
        {"0x4B00D0 before any race-attack event", 0x4B00D0, 0, {}, none, 0, 0},
        {"0x4B00D0 race-attack series on", 0x4B00D0, 0, {},
         [](NativeRuntimeContext& c) {
             // Bit 0 of the known word is set in 3, so the state word counts, and its own bit 0
             // gives the answer 1.
             c.race.manager.variant9_known = 3;
             c.race.manager.variant9_state = 3;
         },
         1, 0},
        {"0x4B00D0 unknown (bit 0 clear)", 0x4B00D0, 0, {},
         [](NativeRuntimeContext& c) {
             // The state word has bit 0 set here, but 2 in the known word leaves bit 0 clear. The
             // state is then not relied on: the row answers 0 and records a fault instead of
             // answering 1.
             c.race.manager.variant9_known = 2;
             c.race.manager.variant9_state = 1;
         },
         0, 0x4B00D0},
        {"0x477210 a special racer", 0x477210, 0, {},
         [](NativeRuntimeContext& c) { c.mission_events.racer_setup_result = 1; }, 1, 0},
        {"0x477210 result 0", 0x477210, 0, {},
         [](NativeRuntimeContext& c) { c.mission_events.racer_setup_result = 0; }, 0, 0},
        {"0x477210 a plain race: no set-up, no special racer", 0x477210, 0, {}, none, 0, 0},
        {"0x477210 a negative result", 0x477210, 0, {},
         [](NativeRuntimeContext& c) { c.mission_events.racer_setup_result = -1; }, 0, 0x477210},
        {"0x4EFD20 is never answered", 0x4EFD20, 0, {5, 0, 0}, none, 0, 0x4EFD20},
        {"an address nobody answers", 0x401234, 0, {}, none, 0, 0x401234},
    };
    for (const Row& r : rows) {
        // A fresh context per row, because the fault record latches its first address and the
        // words set for one row would change the answers of later ones. SetUp must follow, since
        // the course words and the pack pointer go with the old context.
        context = std::make_unique<NativeRuntimeContext>();
        SetUp();
        r.set(*context);
        // The snapshot is taken last before the call, so the comparison below covers the call and
        // nothing of the preparation.
        const ContextDiff d(*context);
        EXPECT_EQ(call(r.x86, r.first, r.rest), r.answer) << r.name;
        EXPECT_TRUE(d.wrote(GuestWrites())) << r.name;  // an answer alone, no guest byte written
        EXPECT_EQ(start().first_missing_service, r.fault) << r.name;
        // On a fresh context the first fault is also the latest, so both words carry the same
        // address, or 0 when the row has answered.
        EXPECT_EQ(start().next_service, r.fault) << r.name;
    }
}

TEST_F(SceneOwner, CountedRowsCountTheirCalls) {
    call(0x43DB00);
    // The argument makes no difference to the count; both forms of the call add to the same
    // counter.
    call(0x43DB00, 0, {1, 0, 0});
    call(0x440D90);
    // This row counts in `resources`, the counter that the runtime asset row 0x49B3F0 also raises
    // for kind 0.
    call(0x448AD0);
    call(0x44FCC0);
    call(0x44FCE0);
    call(0x4EF850);
    call(0x4EF860);
    call(0x4EF860);
    // Bit 0 of r0 picks the slot: 0 and 2 go to slot 0, while 1, 3 and 5 go to slot 1, hence {2,
    // 3}.
    for (uint32_t r0 : {0u, 1u, 2u, 3u, 5u}) call(0x4F0380, 0, {r0, 0, 0});
    // 0x101 has bit 0 set and so shares slot 1 with 1. Used whole as an index it would lie far
    // outside the two slots.
    for (uint32_t r0 : {1u, 0x101u}) call(0x4F0400, 0, {r0, 0, 0});
    const NativeSceneOwnerCounters& n = words().counters;
    EXPECT_EQ(n.calls_43db00, 2u);
    EXPECT_EQ(n.ticks_440d90, 1u);
    EXPECT_EQ(n.resources, 1u);
    EXPECT_EQ(n.calls_44fcc0, 2u) << "0x44FCC0 and 0x44FCE0 share one counter";
    EXPECT_EQ(n.clears_4ef850, 1u);
    EXPECT_EQ(n.clears_4ef860, 2u);
    EXPECT_EQ(n.counts_4f0380, (std::array<uint32_t, 2>{2, 3})) << "by bit 0 of r0";
    EXPECT_EQ(n.counts_4f0400, (std::array<uint32_t, 2>{0, 2}));
    expect_clean("counted rows");
}

TEST_F(SceneOwner, StageTableClearsDropTheirCopiedFlag) {
    NativeSceneStageTables& t = context->scene_world.stage_tables;
    // Both flags start set, so that a clear which drops the wrong one, or both, shows. The pairing
    // runs crosswise: the lower address 0x4EF850 belongs to table 6C and 0x4EF860 to table 68.
    t.copied_68 = 1;
    t.copied_6c = 1;
    EXPECT_EQ(call(0x4EF850), 0u);
    EXPECT_EQ(t.copied_6c, 0) << "0x4EF850 clears table 6C's flag";
    EXPECT_EQ(t.copied_68, 1);
    EXPECT_EQ(call(0x4EF860), 0u);
    EXPECT_EQ(t.copied_68, 0) << "0x4EF860 clears table 68's flag";
}

// ------------------------------------------------------------ tables A and B

TEST_F(SceneOwner, TablesAAndBAnswerTheirThirtyEntries) {
    // Table A is neither sorted nor computable from the index: index 3 answers 10 and index 10
    // answers 6. The list is therefore written out in full.
    const std::array<uint32_t, 30> a{1,   2,   3,   10,  5,   4,   7,   8,   9,   11,  6,   330, 331, 332, 333,
                                     334, 335, 336, 343, 338, 337, 340, 341, 342, 344, 339, 345, 346, 347, 348};
    // Ten entries are given and the loop below sets the other twenty to 40, the same answer as
    // index 0. Without that loop they would be 0 from the array's initialization.
    std::array<uint32_t, 30> b{40, 35, 36, 48, 38, 41, 42, 37, 39, 49};
    for (std::size_t i = 10; i < 30; ++i) b[i] = 40;
    for (uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(call(0x46BBE0, 0, {i, 0, 0}), a[i]) << "A " << i;
        EXPECT_EQ(call(0x4BABE0, 0, {i, 0, 0}), b[i]) << "B " << i;
    }
    expect_clean("in range");
    struct Out {
        uint32_t x86, index;
    };
    // 30 is the first index past the end. 0xFFFFFFFF and 0x8000001E are negative as signed
    // numbers, so a signed comparison with 30 would let them through to a read outside the table.
    for (const Out& o : {Out{0x46BBE0, 30}, Out{0x4BABE0, 30}, Out{0x46BBE0, 0xFFFFFFFF}, Out{0x4BABE0, 0x8000001E}}) {
        // The first missing service keeps the first address it is given; without this reset the
        // later rows would still show the address of the first one.
        start().first_missing_service = 0;
        EXPECT_EQ(call(o.x86, 0, {o.index, 0, 0}), 0u);
        EXPECT_EQ(start().first_missing_service, o.x86) << std::hex << o.x86 << " " << o.index;
    }
}

// ------------------------------------------------------------ descriptors

TEST_F(SceneOwner, DescriptorFieldsReadTheirDescriptorAtTheirOffset) {
    // Tells which of the two descriptor pointers of the course the field goes through; the offset
    // then counts from that descriptor's start.
    struct Field {
        bool secondary;
        uint32_t offset;
    };
    // The position in this list is the field index passed in r0. Index 2, for example, reads the
    // secondary descriptor at offset 24 and must answer 0x2018. The two descriptors do not
    // alternate regularly, so the index has to be looked up.
    const Field fields[16] = {{false, 12}, {true, 12},   {true, 24},    {true, 28},   {false, 32}, {false, 36},
                              {false, 40}, {false, 44},  {false, 48},   {true, 48},   {false, 52}, {true, 52},
                              {false, 100}, {false, 104}, {true, 104}, {false, 108}};
    const ContextDiff d(*context);
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t expected =
            fields[i].secondary ? secondary_word(fields[i].offset) : primary_word(fields[i].offset);
        EXPECT_EQ(call(0x44C220, 0, {i, 0, 0}), expected) << "field " << i;
    }
    expect_clean("fields 0 to 15");
    // One past the last field is an ordinary answer of 0, unlike a field whose descriptor cannot
    // be read, which also answers 0 but records a fault.
    EXPECT_EQ(call(0x44C220, 0, {16, 0, 0}), 0u);
    expect_clean("index 16 answers 0 without a fault");
    // The row follows the pointer and answers the word found there, 0x1000, not the descriptor's
    // own address 0x5C5200.
    EXPECT_EQ(call(0x44C2D0), primary_word(0)) << "word 0 of the descriptor";
    EXPECT_TRUE(d.wrote(GuestWrites()));  // reads alone
}

TEST_F(SceneOwner, DescriptorReadsWithoutACourseAreFaults) {
    // Takes away the primary descriptor alone. Fields of the secondary one must go on working,
    // since a field needs just the descriptor it is read from.
    Bytes::store32(course() + 20, 0);
    const ContextDiff d(*context);
    EXPECT_EQ(call(0x44C220, 0, {0, 0, 0}), 0u);
    EXPECT_EQ(start().first_missing_service, 0x44C220u);
    EXPECT_EQ(call(0x44C220, 0, {1, 0, 0}), secondary_word(12)) << "the secondary descriptor is still there";
    EXPECT_EQ(call(0x44C2D0), 0u);
    EXPECT_EQ(start().first_missing_service, 0x44C220u) << "the first fault stays";
    EXPECT_EQ(start().next_service, 0x44C2D0u);
    EXPECT_TRUE(d.wrote(GuestWrites()));  // the faults are the start mode's own words
    // A descriptor address outside every range.
    Bytes::store32(course() + 24, 0x10);
    // A new snapshot is needed because the store to the course copy just above was made by the
    // test itself and would count as a change against the first one.
    const ContextDiff outside(*context);
    // Field 14 is the secondary descriptor at offset 104, so the read goes to 0x10 + 104 = 0x78,
    // where no range answers. A pointer that is not null is thus still checked when it is used.
    EXPECT_EQ(call(0x44C220, 0, {14, 0, 0}), 0u);
    EXPECT_EQ(start().next_service, 0x44C220u);
    EXPECT_TRUE(outside.wrote(GuestWrites()));
}

// ------------------------------------------------------------ course world ids

TEST_F(SceneOwner, CourseWorldIdsByKind) {
    struct Kind {
        uint32_t kind;
        bool ok;
        uint32_t answer;
    };
    // Kinds 0 and 1, 2 and 3, 6 and 7 read one offset in the primary and in the secondary
    // descriptor: 4, 56 and 96. Kinds 10 and 11 use the primary alone. Kinds 12 and 13 are
    // refused, because two descriptors are not enough to answer them; the other kinds succeed with
    // 0, even 0xFFFFFFFF.
    const Kind kinds[] = {
        {0, true, primary_word(4)},    {1, true, secondary_word(4)},  {2, true, primary_word(56)},
        {3, true, secondary_word(56)}, {4, true, 0},                  {5, true, 0},
        {6, true, primary_word(96)},   {7, true, secondary_word(96)}, {8, true, 0},
        {9, true, 0},                  {10, true, primary_word(68)},  {11, true, primary_word(0)},
        {12, false, 0},                {13, false, 0},                {14, true, 0},
        {0xFFFFFFFF, true, 0},
    };
    for (const Kind& k : kinds) {
        // A value that no kind answers. Kinds such as 4 must therefore really write their 0 and
        // cannot pass by leaving the output alone.
        uint32_t out = 0x55555555;
        EXPECT_EQ(course_world_id(kPrimary, kSecondary, k.kind, out), k.ok) << k.kind;
        // The output is looked at after a success alone; a refused kind promises nothing about it.
        if (k.ok) {
            EXPECT_EQ(out, k.answer) << k.kind;
        }
    }
    uint32_t out = 0;
    EXPECT_FALSE(course_world_id(0, kSecondary, 0, out)) << "no descriptor";
    // Kind 1 reads the secondary descriptor, so a missing primary one does not matter to it.
    EXPECT_TRUE(course_world_id(0, kSecondary, 1, out));
    EXPECT_FALSE(course_world_id(kPrimary, 0x10, 3, out)) << "a descriptor nothing serves";
}

TEST_F(SceneOwner, WorldIdRowFaultsWhereTheRuleFails) {
    EXPECT_EQ(call(0x44DBB0, 0, {2, 0, 0}), primary_word(56));
    EXPECT_EQ(call(0x44DBB0, 0, {4, 0, 0}), 0u);
    expect_clean("kinds 2 and 4");
    // The fixture's race_area_memory entry exists but hands out null, so the row has no current
    // record to start from and turns the failure into a fault at its own address.
    EXPECT_EQ(call(0x44DBB0, 0, {12, 0, 0}), 0u);
    EXPECT_EQ(start().first_missing_service, 0x44DBB0u) << "the service has no race memory for kind 12";
}

// The race memory of kinds 12 and 13: the current record's address at
// 0x7D3188, the records' base at 0x7D33BC.
struct RaceWords {
    // The guest words are kept as bytes, and the maps made in the constructor look straight into
    // these arrays. A later store into a member is seen by the next lookup, and the object must
    // stay where it is; the tests hold it by pointer.
    std::array<uint8_t, 4> current{};
    std::array<uint8_t, 4> base{};
    std::array<uint8_t, 120> record{};      // the current record, at 0x7D4000
    std::array<uint8_t, 4 * 120> records{};  // four records from 0x7D5000
    PcRaceMemory memory;

    RaceWords() {
        Bytes::store32(current.data(), 0x7D4000);
        Bytes::store32(base.data(), 0x7D5000);
        // Offset 36 of a record holds its first successor and offset 40 its second, both as
        // indices into the records at the base address. 0xFFFFFFFF stands for no successor.
        Bytes::store32(record.data() + 36, 2);           // first successor: record 2
        Bytes::store32(record.data() + 40, 0xFFFFFFFF);  // no second successor
        // A record is 120 bytes long and starts with its stage word, so this one lies at guest
        // address 0x7D5000 + 240 = 0x7D50F0.
        Bytes::store32(records.data() + 2 * 120, 5);     // record 2's stage word
        memory.map(0x7D3188, current.data(), 4);
        memory.map(0x7D33BC, base.data(), 4);
        memory.map(0x7D4000, record.data(), record.size());
        // Four records are mapped, up to but not including 0x7D51E0. A successor index of 4 or
        // more leads outside.
        memory.map(0x7D5000, records.data(), records.size());
    }
};

TEST_F(SceneOwner, WorldIdsOfKinds12And13ComeFromTheRunningCourse) {
    auto race = std::make_unique<RaceWords>();
    neighbours.memory = &race->memory;
    uint32_t out = 0;
    // The whole chain: the word at 0x7D3188 leads to the record at 0x7D4000, its offset 36 gives
    // index 2, record 2 has stage 5, and the stage table's entry at 16 × 5 answers 0x4FD5.
    ASSERT_TRUE(native_course_world_id_44dbb0(*context, 12, out));
    EXPECT_EQ(out, world_stage_answer(5)) << "kind 12: the first successor's stage";
    // Kind 13 follows the second successor at offset 40. Having none is not a failure: the lookup
    // succeeds with the default table's word.
    ASSERT_TRUE(native_course_world_id_44dbb0(*context, 13, out));
    EXPECT_EQ(out, kWorldDefaultAnswer) << "kind 13: no second successor, the default table";
    // This call shows that the wider lookup hands the remaining kinds on to the descriptors even
    // while a race memory is attached.
    ASSERT_TRUE(native_course_world_id_44dbb0(*context, 6, out));
    EXPECT_EQ(out, primary_word(96)) << "other kinds: the descriptor rule";

    // A goal course below code 60 takes the default without the race memory.
    context->mission_events.goal_byte = 1;
    // With a second successor in place, the default answer in the goal cases can no longer come
    // from a missing one. Record 1 has stage 9, so the ordinary path would answer 0x4FD9.
    Bytes::store32(race->record.data() + 40, 1);  // a second successor now
    Bytes::store32(race->records.data() + 120, 9);
    struct Goal {
        uint32_t code;
        uint32_t answer;
    };
    // The bound is tested on both sides with 59 and 60. 0xFFFFFFFF is -1 as a signed number and so
    // lies below 60; an unsigned comparison would send it to the successor's stage instead.
    for (const Goal& g : {Goal{0, kWorldDefaultAnswer}, Goal{59, kWorldDefaultAnswer},
                          Goal{60, world_stage_answer(9)}, Goal{0xFFFFFFFF, kWorldDefaultAnswer}}) {
        set_guest_word(context->start.g_656234, g.code);
        ASSERT_TRUE(native_course_world_id_44dbb0(*context, 13, out)) << g.code;
        EXPECT_EQ(out, g.answer) << "goal code " << static_cast<std::int32_t>(g.code);
    }
    // Code 3 lies below 60 and the goal byte is still 1, so kind 13 must be answered before the
    // race memory is even looked for.
    set_guest_word(context->start.g_656234, 3);
    guard.entries().race_area_memory = nullptr;
    EXPECT_TRUE(native_course_world_id_44dbb0(*context, 13, out)) << "the goal course needs no race memory";
    // The goal rule covers kind 13 and not kind 12, which still has to find the current record and
    // fails once the entry is gone.
    EXPECT_FALSE(native_course_world_id_44dbb0(*context, 12, out)) << "kind 12 does";
}

TEST_F(SceneOwner, WorldIdsOfKinds12And13FailWhereTheRaceMemoryEnds) {
    auto race = std::make_unique<RaceWords>();
    // The breaks below are made one at a time along the chain, and the former one is repaired
    // before the next, so a failure belongs to a single link.
    neighbours.memory = &race->memory;
    uint32_t out = 0;
    // The current record points where nothing is mapped.
    Bytes::store32(race->current.data(), 0x7E0000);
    EXPECT_FALSE(native_course_world_id_44dbb0(*context, 12, out));
    // A successor index past the mapped records.
    Bytes::store32(race->current.data(), 0x7D4000);
    // Index 40 would lie at 0x7D5000 + 40 × 120 = 0x7D62C0, beyond the four mapped records.
    Bytes::store32(race->record.data() + 36, 40);
    EXPECT_FALSE(native_course_world_id_44dbb0(*context, 12, out));
    // A stage word whose table entry lies outside the image.
    Bytes::store32(race->record.data() + 36, 3);
    // Record 3 is the last mapped one, so its stage word can be read. The entry it leads to, 16 ×
    // 0x01000000 bytes into the stage table, lies past the image, and the lookup must fail there
    // and not answer a default.
    Bytes::store32(race->records.data() + 3 * 120, 0x01000000);
    EXPECT_FALSE(native_course_world_id_44dbb0(*context, 12, out));
    // The entry is still registered here and answers null, the other way of having no race memory
    // besides a missing entry.
    neighbours.memory = nullptr;
    EXPECT_FALSE(native_course_world_id_44dbb0(*context, 12, out)) << "no race memory at all";
}

// ------------------------------------------------------------ 0x488090

TEST_F(SceneOwner, RecordLookup488090) {
    // The fields are the inputs of the lookup, followed by the expected outcome. `which` is passed
    // as r0, and the others are written into the context before the call.
    struct Case {
        const char* name;
        uint32_t which;
        uint32_t mode;
        uint8_t flag;
        uint32_t variant;
        uint32_t selector;
        uint32_t word_46c520;
        uint32_t record;  // the record answered, or the fault address when `fault`
        bool fault;
    };
    // With `which` 0, mode 3 and a clear flag are settled first, and then the class picks the
    // record. With `which` 1, a clear flag looks at mode and variant; a set flag goes through the
    // class table, except for variant 5. Selectors 3 and 4 swap their classes: selector 3 with
    // variant 0 is class 4, m = 13, record 6. Variants 0, 2 and 9 use columns 0, 1 and 2.
    const Case cases[] = {
        {"0: mode 3", 0, 3, 1, 0, 9, 0, 12, false},
        {"0: flag clear", 0, 13, 0, 0, 9, 0, 11, false},
        {"0: by class of selector 0", 0, 13, 1, 0, 0, 0, 13, false},
        {"0: selector 3 is class 4", 0, 13, 1, 0, 3, 0, 17, false},
        {"0: selector 4 is class 3", 0, 13, 1, 0, 4, 0, 16, false},
        {"0: selector 5", 0, 13, 1, 0, 5, 0, 18, false},
        {"0: selector 6", 0, 13, 1, 0, 6, 0, 0x488090, true},
        {"1: flag clear, mode 3", 1, 3, 0, 1, 9, 0, 8, false},
        {"1: flag clear, variant 1", 1, 13, 0, 1, 9, 0, 9, false},
        {"1: flag clear, variant 3", 1, 13, 0, 3, 9, 0, 9, false},
        {"1: flag clear, variant 4", 1, 13, 0, 4, 9, 0, 9, false},
        {"1: flag clear, variant 5", 1, 13, 0, 5, 9, 0, 9, false},
        {"1: flag clear, variant 0", 1, 13, 0, 0, 9, 0, 6, false},
        {"1: flag clear, variant 2", 1, 13, 0, 2, 9, 0, 6, false},
        {"1: flag clear, variant 10", 1, 13, 0, 10, 9, 0, 6, false},
        // m = 3 × class + column + 1, record 19 - m.
        {"1: class 0, variant 0", 1, 13, 1, 0, 0, 0, 18, false},
        {"1: class 1, variant 2", 1, 13, 1, 2, 1, 0, 14, false},
        {"1: class 2, variant 9", 1, 13, 1, 9, 2, 0, 10, false},
        {"1: selector 3 (class 4), variant 0", 1, 13, 1, 0, 3, 0, 6, false},
        {"1: selector 5, variant 9", 1, 3, 1, 9, 5, 0, 1, false},
        {"1: variant 5 takes 0x46C520 + 3", 1, 13, 1, 5, 0, 2, 14, false},
        {"1: selector 6", 1, 13, 1, 0, 6, 0, 0x488090, true},
        {"1: variant 5, mapped read outside the image", 1, 13, 1, 5, 0, 0x10000000, 0x488090, true},
        {"1: variant 5 wraps 0x46C520 + 3 to m = 0", 1, 13, 1, 5, 0, 0xFFFFFFFD, 19, false},
        {"1: variant 5, a record outside the image", 1, 13, 1, 5, 0, 22, 0x488090, true},
        {"2 counts as not 0", 2, 13, 0, 0, 0, 0, 6, false},
    };
    for (const Case& c : cases) {
        // Inputs left over from the former case, and its latched fault, would otherwise reach this
        // one.
        context = std::make_unique<NativeRuntimeContext>();
        SetUp();
        context->mode.current = c.mode;
        context->start.start_flag = c.flag;
        context->frontend.event.race_variant = c.variant;
        context->start.owned.selector_488090 = c.selector;
        context->start.owned.word_46c520 = c.word_46c520;
        const uint32_t answer = call(0x488090, 0, {c.which, 0, 0});
        // In a fault case the `record` field holds the expected fault address, not a record
        // number, so it must not go through record_answer.
        if (c.fault) {
            EXPECT_EQ(answer, 0u) << c.name;
            EXPECT_EQ(start().first_missing_service, c.record) << c.name;
        } else {
            EXPECT_EQ(answer, record_answer(c.record)) << c.name;
            expect_clean(c.name);
        }
    }
}

// ------------------------------------------------------------ race end selections

TEST_F(SceneOwner, SelectionRowsTakeTheirEntryWithinTheTable) {
    struct Case {
        uint32_t x86, r0, r1;
        bool selected;
        uint32_t which, entry, fault;
    };
    // The index is r0 + 12 × r1, taken from the low 16 bits of both: 11 + 12 × 235 = 2831.
    // 0x452E30 adds 4 to reach its entry, so its last valid index is 2827, made of 7 and 235.
    // Faults carry an address inside the routine, 0x452DC5 or 0x452E48, and not its start.
    const Case cases[] = {
        {0x452DB0, 11, 235, true, 0, 2831, 0},       // index 2,831: the last entry
        {0x452DB0, 0, 236, false, 0, 0, 0x452DC5},   // index 2,832
        {0x452DB0, 0x1000B, 0x200EB, true, 0, 2831, 0},  // only the low 16 bits count
        {0x452DB0, 0xFFFF, 0, false, 0, 0, 0x452DC5},
        {0x452E30, 7, 235, true, 1, 2831, 0},        // index 2,827 reads entry 2,831
        {0x452E30, 8, 235, false, 1, 0, 0x452E48},   // index 2,828
        {0x452E30, 0, 0, true, 1, 4, 0},
    };
    for (const Case& c : cases) {
        // The recorder and both fault words outlive a row, so they are cleared before the next
        // one; the counters are left to add up for the checks at the end.
        neighbours.selects.clear();
        start().first_missing_service = 0;
        start().next_service = 0;
        // The answer is 0 for a refused selection too. The caller learns of it through the fault
        // record alone.
        EXPECT_EQ(call(c.x86, 0, {c.r0, c.r1, 0}), 0u);
        if (c.selected) {
            ASSERT_EQ(neighbours.selects.size(), 1u) << std::hex << c.x86 << " " << c.r0 << " " << c.r1;
            EXPECT_EQ(neighbours.selects[0][0], c.which);
            EXPECT_EQ(neighbours.selects[0][1], c.entry);
        } else {
            EXPECT_TRUE(neighbours.selects.empty());
        }
        EXPECT_EQ(start().first_missing_service, c.fault) << std::hex << c.x86 << " " << c.r0 << " " << c.r1;
    }
    EXPECT_EQ(words().kept_452e30, (std::array<uint32_t, 2>{0, 0})) << "the last 0x452E30 arguments";
    // The low 16 bits of the first argument are 0x2345, or 9029, already past the last entry. The
    // selection is refused, yet its arguments are kept, with their upper bits.
    call(0x452E30, 0, {0x12345, 0x6789A, 0});
    EXPECT_EQ(words().kept_452e30, (std::array<uint32_t, 2>{0x12345, 0x6789A})) << "kept whole";
    // Refused selections are counted as well: the table holds four 0x452DB0 rows, two of them out
    // of range.
    EXPECT_EQ(words().counters.selections_452db0, 4u);
    // Three rows of the table and the extra call above.
    EXPECT_EQ(words().counters.selections_452e30, 4u);
}

// ------------------------------------------------------------ resource requests

TEST_F(SceneOwner, RequestsTakeFoundAssetsUpToSixtyFour) {
    add_asset(43, 8, 100);
    add_asset(44, 8, 0);  // empty
    // An empty request list counts as not ready, so a wait cannot end before anything has been
    // asked for.
    EXPECT_FALSE(scene_owner_resources_ready(*context)) << "false while no request was made";
    ASSERT_TRUE(scene_owner_request(*context, 43, 8));
    EXPECT_EQ(words().requests.count, 1u);
    EXPECT_EQ(words().requests.ids[0], 43u);
    EXPECT_EQ(words().requests.kinds[0], 8u);
    EXPECT_EQ(words().requests.bytes, 100u);
    EXPECT_TRUE(scene_owner_resources_ready(*context));
    expect_clean("a found asset");

    struct Refused {
        uint32_t id, kind;
    };
    // Three ways to be refused: the id exists under another kind, the asset exists but is empty,
    // and the id is not in the pack.
    for (const Refused& r : {Refused{43, 9}, Refused{44, 8}, Refused{45, 8}}) {
        start().next_service = 0;
        EXPECT_FALSE(scene_owner_request(*context, r.id, r.kind)) << r.id << "/" << r.kind;
        EXPECT_EQ(start().next_service, 0x49B390u);
        EXPECT_EQ(start().first_missing_service, 0u) << "a refused request only sets the next service";
        EXPECT_EQ(start().fault_text, "");
    }
    // Repeats are not merged. The same asset takes a new slot and adds its 100 bytes again, which
    // gives 64 slots and 6400 bytes.
    for (int i = 1; i < 64; ++i) ASSERT_TRUE(scene_owner_request(*context, 43, 8)) << i;
    EXPECT_EQ(words().requests.bytes, 6400u);
    start().next_service = 0;
    // The list is full. The request must be refused before a 65th slot is written, and the count
    // stays at 64.
    EXPECT_FALSE(scene_owner_request(*context, 43, 8)) << "the 65th request fails although the asset exists";
    EXPECT_EQ(words().requests.count, 64u);
    EXPECT_EQ(start().next_service, 0x49B390u);
}

TEST_F(SceneOwner, ResourcesReadyResolvesEveryRequestAgain) {
    add_asset(43, 8, 10);
    add_asset(60, 9, 20);
    ASSERT_TRUE(scene_owner_request(*context, 43, 8));
    ASSERT_TRUE(scene_owner_request(*context, 60, 9));
    EXPECT_TRUE(scene_owner_resources_ready(*context));
    // Changes the asset behind a request already accepted. Readiness looks the pack up anew and
    // does not rest on what was found at request time.
    pack.records[1].bytes.clear();
    EXPECT_FALSE(scene_owner_resources_ready(*context)) << "an asset that became empty";
    // The asset comes back with 3 bytes instead of 20. The last positive check below accepts it,
    // so readiness depends on the asset being there and filled, not on the size recorded with the
    // request.
    pack.records[1].bytes.assign(3, 1);
    // The id is changed in place, so the request for 43 no longer finds anything although the
    // bytes are still there.
    pack.records[0].id = 99;
    EXPECT_FALSE(scene_owner_resources_ready(*context)) << "an asset that went away";
    pack.records[0].id = 43;
    EXPECT_TRUE(scene_owner_resources_ready(*context));
    context->frontend.loader_pack = nullptr;
    EXPECT_FALSE(scene_owner_resources_ready(*context)) << "neither a pack nor a store attached";
}

TEST_F(SceneOwner, LoaderRequestRowSetsTheResourceText) {
    // The asset id travels as the first argument and the kind as r0; 0x2B is 43, which the text
    // shows in decimal.
    EXPECT_EQ(call(0x49B390, 0x2B, {8, 0, 0}), 0u);
    EXPECT_EQ(start().fault_text, "retail resource 43/8 unavailable");
    // The refused request itself leaves 0x49B390 as the next service. The row then records its
    // fault at 0x42DEB0, which replaces that word and also sets the first missing service.
    EXPECT_EQ(start().next_service, 0x42DEB0u);
    EXPECT_EQ(start().first_missing_service, 0x42DEB0u);
    EXPECT_EQ(call(0x49B390, 62, {8, 0, 0}), 0u);
    EXPECT_EQ(start().fault_text, "retail resource 43/8 unavailable") << "the first text stays";
    add_asset(45, 8, 4);
    EXPECT_EQ(call(0x49B390, 45, {8, 0, 0}), 0u);
    EXPECT_EQ(words().requests.count, 1u);
    // The log takes the id before the outcome is known, so the two refused ids stand beside the
    // one that was accepted.
    EXPECT_EQ(words().log_49b390, (std::vector<uint32_t>{43, 62, 45})) << "every call is logged";
}

TEST_F(SceneOwner, ReleaseRowLogsAndCounts) {
    // Neither id was requested and the pack is empty. A release is logged and counted without
    // being matched against a request.
    EXPECT_EQ(call(0x49B3C0, 43, {8, 0, 0}), 0u);
    EXPECT_EQ(call(0x49B3C0, 70, {8, 0, 0}), 0u);
    EXPECT_EQ(words().log_49b3c0, (std::vector<uint32_t>{43, 70}));
    EXPECT_EQ(words().counters.releases, 2u);
    EXPECT_EQ(words().requests.count, 0u);
    expect_clean("releases");
}

// 0x49B3F0 over a synthetic installation.
struct SceneOwnerInstall : SceneOwner {
    velora::test_support::OpenedInstall opened;

    void SetUp() override {
        // The base set-up must come first: it fills the context that the store is then attached
        // to.
        SceneOwner::SetUp();
        // The file is written with a forward slash, while the path in the guest table has a
        // backslash. The row must match the two for id 200 to be found.
        opened.install.write("Data/raw200.bin", Blob(12, 1));
        context->frontend.retail_store = &opened.store;
    }
};

TEST_F(SceneOwnerInstall, RuntimeAssetRowTakesPlainFilesByPath) {
    add_asset(0xBA, 8, 32);
    // The three counts are running totals over the table, not per case: the loop clears the fault
    // words but not the counters, so the order of the cases matters.
    struct Case {
        const char* name;
        uint32_t id, kind;
        uint32_t paths, requests, resources, fault;
    };
    // Kind 0 raises the resource counter and looks nothing up. Id 0xBA is in the pack and becomes
    // a request. The ids after it are not in the pack, so they are tried by path; a refusal leaves
    // all three totals at 1.
    const Case cases[] = {
        {"kind 0 counts", 200, 0, 0, 0, 1, 0},
        {"an asset of the pack is requested", 0xBA, 8, 0, 1, 1, 0},
        {"a raw file by its path", 200, 8, 1, 1, 1, 0},
        {"a path the installation lacks", 201, 8, 1, 1, 1, 0x448AD0},
        {"past the last id", 547, 8, 1, 1, 1, 0x448AD0},
        {"no path pointer", 203, 8, 1, 1, 1, 0x448AD0},
        {"a path that climbs out of a folder is refused", 204, 8, 1, 1, 1, 0x448AD0},
    };
    for (const Case& c : cases) {
        // Address and text are both latched, so both are cleared to let a later case show its own.
        start().first_missing_service = 0;
        start().fault_text.clear();
        EXPECT_EQ(call(0x49B3F0, c.id, {c.kind, 0, 0}), 0u) << c.name;
        EXPECT_EQ(words().resource_paths.size(), c.paths) << c.name;
        EXPECT_EQ(words().requests.count, c.requests) << c.name;
        EXPECT_EQ(words().counters.resources, c.resources) << c.name;
        EXPECT_EQ(start().first_missing_service, c.fault) << c.name;
        if (c.fault != 0) {
            EXPECT_EQ(start().fault_text, "retail resource " + std::to_string(c.id) + "/" + std::to_string(c.kind) +
                                              " unavailable")
                << c.name;
        }
    }
    // The path is kept as the guest table spells it, backslash included.
    EXPECT_EQ(words().resource_paths[0], "Data\\raw200.bin");
    // Ids are logged in the order of the calls, with kind 0 and the refused ones among them, so
    // 200 appears twice.
    EXPECT_EQ(context->scene_world.model_resources, (std::vector<uint32_t>{200, 0xBA, 200, 201, 547, 203, 204}))
        << "the model resource list is the row's log";
}

// ------------------------------------------------------------ motion groups

TEST_F(SceneOwner, MotionGroupRowAsksTheTableThenTheRobots) {
    // The pack is empty, so the group fails at the table stage, at 0x4F2020. A refusal by the
    // robots is told apart by its address, 0x4F2060.
    EXPECT_EQ(call(0x49B420, 6, {0, 0, 0}), 0u);
    EXPECT_EQ(start().first_missing_service, 0x4F2020u) << "no directory: the group is not ready";
    EXPECT_EQ(start().fault_text, "");
    EXPECT_TRUE(neighbours.calls.empty()) << "the robots are not asked";

    add_asset(0x30000, 0, 15360);  // an all-zero directory serves every group
    // The helper fills an asset with 0x5A, so the directory's bytes are replaced by zeros.
    pack.records.back().bytes.assign(15360, 0);
    // The data of group 6 is the asset 0x30000 + 6, 16 bytes long with 12 in its first word. Its
    // full size is what the byte total shows below.
    Blob data(16, 0);
    Bytes::store32(data.data(), 12);
    pack.records.push_back({0x30000 + 6, 0, data});
    start().first_missing_service = 0;
    start().next_service = 0;
    EXPECT_EQ(call(0x49B420, 6, {1, 0, 0}), 0u);
    ASSERT_EQ(neighbours.calls.size(), 1u);
    // The group number and the argument reach the robots unchanged, with the argument 1 taken from
    // r0.
    EXPECT_EQ(neighbours.calls[0], (std::array<uint32_t, 4>{0x4F2020, 6, 1, 0}));
    EXPECT_EQ(words().motion_groups, 1u);
    EXPECT_EQ(words().motion_group_bytes, 16u);
    expect_clean("a taken group");

    // The table stage still succeeds, so from here on the outcome is decided by the robots'
    // answer.
    neighbours.verdict = false;
    neighbours.error_text = "motion slot table full";
    EXPECT_EQ(call(0x49B420, 6, {0, 0, 0}), 0u);
    EXPECT_EQ(start().first_missing_service, 0x4F2060u);
    EXPECT_EQ(start().fault_text, "motion slot table full");
    // A group counts as taken only after the robots have agreed; the refused call leaves the total
    // at 1.
    EXPECT_EQ(words().motion_groups, 1u);

    guard.entries().rob_motion_group_request_4f2020 = nullptr;
    EXPECT_EQ(call(0x49B420, 6, {0, 0, 0}), 0u);
    EXPECT_EQ(start().next_service, 0x4F2060u) << "a missing robots entry refuses the group";
    // All four calls are logged, including the three that ended in a fault.
    EXPECT_EQ(words().log_49b420, (std::vector<uint32_t>{6, 6, 6, 6}));
}

// ------------------------------------------------------------ neighbours

TEST_F(SceneOwner, GhostRowsForwardAndLatchTheGhostFault) {
    struct Row {
        uint32_t x86;
        Rest rest;
        // The routine's address followed by its arguments, as the recorder writes them down.
        std::array<uint32_t, 4> forwarded;
    };
    const Row rows[] = {
        {0x467AC0, {}, {0x467AC0, 0, 0, 0}},
        {0x4686C0, {}, {0x4686C0, 0, 0, 0}},
        {0x480FE0, {17, 2, 1}, {0x480FE0, 17, 2, 1}},
        {0x481230, {3, 4, 5}, {0x481230, 3, 4, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.x86);
        // The assignment resets the recorder in place. `seen` keeps pointing at the same object,
        // so the entries need no new registration.
        neighbours = Neighbours{};
        context = std::make_unique<NativeRuntimeContext>();
        EXPECT_EQ(call(r.x86, 0, r.rest), 0u);
        ASSERT_EQ(neighbours.calls.size(), 1u);
        EXPECT_EQ(neighbours.calls[0], r.forwarded);
        expect_clean("done");

        neighbours.verdict = false;
        neighbours.ghost_text = "ghost file damaged";
        // The latched address lies inside the ghost code and differs from all four rows, so the
        // check below can tell it from the routine's own address.
        neighbours.ghost_address = 0x467C11;
        EXPECT_EQ(call(r.x86, 0, r.rest), 0u);
        EXPECT_EQ(start().first_missing_service, 0x467C11u) << "at the ghost runtime's latched address";
        EXPECT_EQ(start().fault_text, "ghost file damaged");

        neighbours.ghost_text.clear();
        neighbours.ghost_address = 0;
        EXPECT_EQ(call(r.x86, 0, r.rest), 0u);
        // The first missing service still holds 0x467C11 from the call before, so the fallback
        // address is visible in the next service alone.
        EXPECT_EQ(start().next_service, r.x86) << "nothing latched: the routine itself";
        EXPECT_EQ(start().fault_text, "ghost file damaged");
    }
}

TEST_F(SceneOwner, QuestObjectRow) {
    neighbours.quest_value = 0x5F2000;
    EXPECT_EQ(call(0x45C470, 0, {0x0BADF00D, 0, 0}), 0x5F2000u);
    EXPECT_EQ(neighbours.calls[0], (std::array<uint32_t, 4>{0x45C470, 0x0BADF00D, 0, 0}));
    expect_clean("a quest object");
    // The neighbour still hands out 0x5F2000 along with its refusal, so the answer 0 below shows
    // that the service discards the value.
    neighbours.verdict = false;
    neighbours.error_text = "quest record 12 unknown";
    EXPECT_EQ(call(0x45C470, 0, {12, 0, 0}), 0u);
    EXPECT_EQ(start().first_missing_service, 0x45C470u);
    EXPECT_EQ(start().fault_text, "quest record 12 unknown");
}

TEST_F(SceneOwner, RoadTableRows) {
    neighbours.road_answer = 1;
    EXPECT_EQ(call(0x46FC30, 0, {1, 0, 0}), 1u);
    EXPECT_EQ(words().counters.road_tables_46fc30, 1u);
    neighbours.road_answer = 0;
    EXPECT_EQ(call(0x46FE50, 0, {0, 0x77, 11}), 0u);
    // The third argument, 11, is not passed on: the loader takes two, and the recorder's last
    // element stays 0.
    EXPECT_EQ(neighbours.calls.back(), (std::array<uint32_t, 4>{0x46FE50, 0, 0x77, 0}));
    expect_clean("road tables");

    neighbours.road_throws = true;
    // For this row 1 means not done and 0 means done, so an answer of 0 after an exception would
    // pass a failed load off as finished.
    EXPECT_EQ(call(0x46FE50, 0, {0, 0x77, 11}), 1u) << "an exception answers 1";
    EXPECT_EQ(start().first_missing_service, 0x46FE50u);
    EXPECT_EQ(start().fault_text, "road table 3 outside the course");

    guard.entries().race_road_tables_46fe50 = nullptr;
    guard.entries().race_road_tables_46fc30 = nullptr;
    EXPECT_EQ(call(0x46FE50, 0, {0, 0x77, 11}), 1u) << "a missing loader is not done";
    // Without its loader this row answers 0, unlike 0x46FE50 just above, which answers 1.
    EXPECT_EQ(call(0x46FC30, 0, {0, 0, 0}), 0u);
}

TEST_F(SceneOwner, ANeighboursExceptionIsAFaultAtItsRoutine) {
    // The return type has to be spelled out: a body that just throws would be deduced as void,
    // which does not fit an entry that returns bool.
    guard.entries().ghost_init_467ac0 = [](NativeRuntimeContext&) -> bool {
        throw std::runtime_error("ghost table torn");
    };
    EXPECT_EQ(call(0x467AC0), 0u);
    EXPECT_EQ(start().first_missing_service, 0x467AC0u);
    EXPECT_EQ(start().fault_text, "ghost table torn");
}

// ------------------------------------------------------------ sound and waits

TEST_F(SceneOwner, SceneAudioRows) {
    // Both words start with values other than 0, so the zeros below must come from the reset.
    words().audio_command = 4;
    words().audio_phase = 2;
    EXPECT_EQ(call(0x4276B0), 0u);
    EXPECT_EQ(words().audio_command, 0u);
    EXPECT_EQ(words().audio_phase, 0u);
    EXPECT_EQ(words().counters.audio_resets, 1u);
    // Taken before the call, to show that the device receives nothing; the service's own counter
    // goes up all the same.
    const auto requests = context->sound.counters().requests;
    context->sound.ready = 0;
    EXPECT_EQ(call(0x427700, 0, {0x45A7, 0, 0}), 0u) << "a sound device that is not ready answers done";
    EXPECT_EQ(context->sound.counters().requests, requests);
    EXPECT_EQ(words().counters.sound_requests, 1u);
    expect_clean("sound");
}

TEST_F(SceneOwner, LoaderWaitNeedsEveryFlagClearAndTheResources) {
    add_asset(43, 8, 10);
    struct Case {
        const char* name;
        std::function<void(NativeFrontendLoaderState&)> set;
    };
    // One flag per case with the other three clear, so a condition that ignored a flag would let
    // exactly its case through.
    const Case cases[] = {
        {"busy", [](NativeFrontendLoaderState& l) { l.busy = 1; }},
        {"shared parts pending", [](NativeFrontendLoaderState& l) { l.parts_pending = 1; }},
        {"morph waiting", [](NativeFrontendLoaderState& l) { l.morph_waiting = 1; }},
        {"bulk loader has more", [](NativeFrontendLoaderState& l) { l.more_to_load = 1; }},
    };
    NativeFrontendLoaderState& loader = context->frontend.loader;
    const auto clear = [&] {
        loader.busy = 0;
        loader.parts_pending = 0;
        loader.morph_waiting = 0;
        loader.more_to_load = 0;
    };
    clear();
    // All four flags are clear, so what holds the wait here is the empty request list.
    EXPECT_EQ(call(0x448980), 0u) << "no request recorded yet";
    EXPECT_EQ(start().next_service, 0x448980u);
    ASSERT_TRUE(scene_owner_request(*context, 43, 8));
    start().next_service = 0;
    EXPECT_EQ(call(0x448980), 1u);
    expect_clean("ready");
    for (const Case& c : cases) {
        // Undoes the flag of the former case, so that each wait is caused by a single flag.
        clear();
        c.set(loader);
        start().next_service = 0;
        const ContextDiff d(*context);
        EXPECT_EQ(call(0x448980), 0u) << c.name;
        EXPECT_TRUE(d.wrote(GuestWrites())) << c.name;  // a wait writes no guest byte
        EXPECT_EQ(start().next_service, 0x448980u) << c.name;
        EXPECT_EQ(start().first_missing_service, 0u) << c.name << ": a wait is not a fault";
    }
}

TEST_F(SceneOwner, StartLoadingWaitSetsOnlyTheNextService) {
    // Set beforehand to an address that is neither of the two waits, so both an overwrite and a
    // clear would show.
    start().first_missing_service = 0x4F2020;
    for (uint32_t x86 : {0x4299A0u, 0x42DF90u}) {
        const ContextDiff d(*context);
        EXPECT_EQ(call(x86), 0u) << std::hex << x86;
        EXPECT_TRUE(d.wrote(GuestWrites())) << std::hex << x86;  // nor any guest byte
        EXPECT_EQ(start().next_service, x86);
        EXPECT_EQ(start().first_missing_service, 0x4F2020u) << "the first missing service is not touched";
    }
}

TEST_F(SceneOwner, StartLoadingWaitNeedsTheStartLoadingAndTheSceneResources) {
    // The START loading asset as the start mode latched it, and the
    // frontend's shared loader done with its three parts.
    add_asset(47, 2, 64);
    start().loader_asset_id = 47;
    // Equal to the size of the asset added above. The latched id and size have to agree with the
    // asset that the pack still serves.
    start().loader_bytes = 64;
    start().size_latched = 1;
    context->frontend.event.shared_result = 1;
    context->frontend.event.shared_loader.step = 6;
    NativeFrontendLoaderState& loader = context->frontend.loader;
    loader.parts_pending = 0;
    loader.morph_waiting = 0;
    loader.more_to_load = 0;
    // One part short of three. This holds back 0x42DF90 but not 0x4299A0, which is how the two
    // waits are told apart below.
    loader.parts_loaded = 2;
    for (uint32_t x86 : {0x4299A0u, 0x42DF90u}) {
        start().next_service = 0;
        // The START loading asset is in place, but the scene has requested nothing, and both waits
        // need the scene's resources too.
        EXPECT_EQ(call(x86), 0u) << std::hex << x86 << ": no scene resource requested yet";
        EXPECT_EQ(start().next_service, x86);
    }
    add_asset(43, 8, 10);
    ASSERT_TRUE(scene_owner_request(*context, 43, 8));
    start().next_service = 0;
    // This wait ends with two parts loaded, so it does not depend on the third.
    EXPECT_EQ(call(0x4299A0), 1u);
    EXPECT_EQ(call(0x42DF90), 0u) << "two shared parts of three";
    EXPECT_EQ(start().next_service, 0x42DF90u);
    loader.parts_loaded = 3;
    start().next_service = 0;
    EXPECT_EQ(call(0x42DF90), 1u);
    expect_clean("both ready");
}

// ------------------------------------------------------------ world loader rows

TEST_F(SceneOwner, WorldLoaderRowsPassTheirArguments) {
    NativeSceneWorldState& world = context->scene_world;
    // r0 is the address of the path and r1 the lane. Without a path there is nothing to load: the
    // lane is marked as admitted and the row answers 0, which is no fault.
    EXPECT_EQ(call(0x43DBA0, 0, {0, 1, 0}), 0u) << "no path: lane 1 absent";
    EXPECT_EQ(world.collision.lanes[1], kLaneAdmitted);
    EXPECT_EQ(call(0x44C310, 0, {0, 1, 0}), 0u);
    EXPECT_EQ(world.geometry.lanes[1].state, kLaneAdmitted);
    EXPECT_EQ(call(0x4F10D0, 0, {0, 0, 0}), 0u);
    EXPECT_EQ(world.objects.stage_objects.state, kLaneAdmitted);
    EXPECT_EQ(call(0x4F0430, 0, {0, 0, 0}), 0u);
    EXPECT_EQ(world.objects.object_table.state, kLaneAdmitted);
    EXPECT_EQ(call(0x44A080), 0u);
    EXPECT_EQ(world.environment.resets, 1u);
    // Takes three path addresses at once, one per lane of the environment, and all three are 0
    // here.
    call(0x44AA80, 0, {0, 0, 0});
    EXPECT_EQ(world.environment.lanes, (std::array<uint32_t, 3>{kLaneAdmitted, kLaneAdmitted, kLaneAdmitted}))
        << "no paths: three absent lanes";
    // The geometry reset counts itself and puts lane 1, admitted a few lines above, back to not
    // asked.
    EXPECT_EQ(call(0x44C2E0), 0u);
    EXPECT_EQ(world.geometry.resets, 1u);
    EXPECT_EQ(world.geometry.lanes[1].state, kLaneNotAsked);
    expect_clean("absent lanes");

    struct Refusal {
        uint32_t x86;
        Rest rest;
        uint32_t fault;
    };
    // The first three rows pass an r1 that the row does not accept; collision has four lanes, so
    // lane 4 is one past the end. For the last two, 7 is the refused r0. A refusal answers 1,
    // where the calls above answered 0.
    for (const Refusal& r : {Refusal{0x43DBA0, {0, 4, 0}, 0x43DBA0}, Refusal{0x44C310, {0, 2, 0}, 0x44C310},
                             Refusal{0x4F0430, {0, 1, 0}, 0x4F0430}, Refusal{0x4EFB50, {7, 0, 0}, 0x4EFB50},
                             Refusal{0x4EFAF0, {7, 0, 0}, 0x4EFAF0}}) {
        EXPECT_EQ(call(r.x86, 0, r.rest), 1u) << std::hex << r.x86;
        // The refusals pile up on one context, so the next service is the word that shows the
        // current one.
        EXPECT_EQ(start().next_service, r.fault) << std::hex << r.x86;
    }
}

TEST_F(SceneOwner, ModelListFaultFollowsTheListsOwnFault) {
    context->frontend.event.race_variant = 9;  // needs the attack models, which nobody serves
    EXPECT_EQ(call(0x49B870), 0u);
    // Two faults are recorded in turn: the list's own at 0x4B0390 and then the row's at 0x49B870.
    // The latch keeps the inner cause as the first, and its text stays too.
    EXPECT_EQ(start().first_missing_service, 0x4B0390u);
    EXPECT_EQ(start().next_service, 0x49B870u);
    EXPECT_EQ(start().fault_text, "4B0390 model outside the tables") << "the model list's text";
}

// ------------------------------------------------------------ the enter's reset

TEST_F(SceneOwner, EnterResetBeginsANewSequence) {
    add_asset(43, 8, 10);
    call(0x49B390, 43, {8, 0, 0});
    // Asset 44 is not in the pack, so this call leaves a fault behind, which the reset has to
    // clear along with the logs and the request of 43.
    call(0x49B390, 44, {8, 0, 0});
    call(0x49B3C0, 43, {8, 0, 0});
    call(0x49B420, 6, {0, 0, 0});
    // Kind 0 leaves its id in the model resource list, so that the list is not empty before the
    // reset.
    call(0x49B3F0, 1, {0, 0, 0});
    call(0x452E30, 0, {1, 2, 0});
    call(0x4F0380, 0, {1, 0, 0});
    words().resource_paths.push_back("Data\\raw200.bin");
    NativeSceneWorldState& world = context->scene_world;
    world.model_resource_count = 3;
    // The state below is written by hand, so that each field checked afterwards starts with
    // something to clear.
    world.collision.lanes = {2, 2, 1, 0};
    world.collision.state = 2;
    world.collision.requests = 4;
    world.collision.error = "collision root rejected";
    world.objects.stage_objects.state = kLaneAdmitted;
    world.objects.stage_objects.bytes.assign(8, 1);
    world.objects.object_table.state = kLaneCounted;
    world.objects.object_table.identity.path_address = 0x5F0000;
    world.environment.resets = 2;
    world.geometry.lanes[0].state = kLaneAdmitted;
    // A value other than the 5 that the reset writes, so the check below cannot pass on a word
    // left alone.
    start().stage_word = 33;

    native_scene_owner_enter_reset(*context);

    expect_clean("after the reset");
    EXPECT_EQ(words().requests.count, 0u);
    EXPECT_EQ(words().requests.bytes, 0u);
    EXPECT_TRUE(words().log_49b390.empty());
    EXPECT_TRUE(words().log_49b3c0.empty());
    EXPECT_TRUE(words().log_49b420.empty());
    EXPECT_TRUE(words().resource_paths.empty());
    EXPECT_TRUE(world.model_resources.empty());
    EXPECT_EQ(world.model_resource_count, 0u);
    EXPECT_EQ(world.collision.lanes, (std::array<uint32_t, 4>{}));
    EXPECT_EQ(world.collision.state, 0u);
    EXPECT_EQ(world.collision.requests, 0u);
    EXPECT_EQ(world.collision.error, "");
    EXPECT_FALSE(world.collision.world.lane_loaded(0));
    EXPECT_EQ(world.objects.stage_objects.state, kLaneNotAsked);
    EXPECT_TRUE(world.objects.stage_objects.bytes.empty());
    EXPECT_EQ(world.objects.object_table.state, kLaneNotAsked);
    EXPECT_EQ(world.objects.object_table.identity.path_address, 0u);
    // The stage word is not zeroed: a new sequence starts it at 5.
    EXPECT_EQ(start().stage_word, 5u);
    EXPECT_EQ(world.environment.resets, 2u) << "the environment is the start mode's to reset";
    // The geometry lanes are left alone by this reset as well; they are cleared by the row
    // 0x44C2E0.
    EXPECT_EQ(world.geometry.lanes[0].state, kLaneAdmitted);
    // Asset 43 is still in the pack, so the answer is false because the request list is empty
    // again, and a wait of the new sequence cannot pass on an old request.
    EXPECT_FALSE(scene_owner_resources_ready(*context)) << "no request in the new sequence";
}

}  // namespace
