// The scene owner's world loaders over a synthetic image (path strings and
// the model tables at their guest addresses) and a synthetic installation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "install/exe_packs.h"
#include "install/loader_asset_pack.h"
#include "install/race_asset_packs.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner.h"
#include "runtime/scene_world.h"
#include "runtime/scene_world_checks.h"
#include "support/context_diff.h"
#include "support/guest_ranges.h"
#include "tests/support/pack_writers_world.h"
#include "tests/support/synthetic_image.h"
#include "tests/support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using std::uint32_t;
using std::uint8_t;
using Blob = std::vector<uint8_t>;

// ------------------------------------------------------------ the files

Blob size_prefixed(const Blob& payload) {
    // The size word counts the payload alone, not itself: a payload of 12 bytes gives a file of 16
    // bytes whose first word is 12. The loaders' prefix checks rest on this difference of four.
    Blob f(4 + payload.size());
    Bytes::store32(f.data(), static_cast<uint32_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), f.begin() + 4);
    return f;
}

// An environment lights spline with no light: its end key only.
Blob environment_file() {
    // The payload is four floats with the end key in the last one, at byte 12. With the size word
    // the file has 20 bytes, the length that the suffix test and the environment byte count
    // expect.
    Blob s(16, 0);
    Bytes(s.data(), s.size()).putf(12, -999.9f);
    return size_prefixed(s);
}

// A course object table: the size word, the entries {record offset, word}
// ending with offset 0, then the records (80 bytes each, offsets counted
// from byte 4). `fields` is written into every offset word of each record.
Blob object_table(const std::vector<uint32_t>& offsets, uint32_t n, uint32_t fields) {
    // The size word `n` is taken as given and not derived from the offsets, so a caller can build
    // tables that break a rule. The second word of an entry stays 0.
    Blob f(4 + n, 0);
    Bytes v(f.data(), f.size());
    v.put32(0, n);
    uint32_t at = 4;
    for (uint32_t o : offsets) {
        // An entry that would run past the end of the file is left out. With n = 3 the file has 7
        // bytes, the first entry would need bytes 4 to 7, and so not even the terminator gets
        // written.
        if (at + 4 <= f.size()) v.put32(at, o);
        // The sum is taken in 64 bits because 0xFFFFFFF0 + 84 wraps to 0x44 in 32 bits, would pass
        // the test and would send the writes far outside the buffer. Offset 17 with n = 96 is also
        // left unwritten, since 17 + 84 = 101 exceeds the 100 bytes.
        if (o != 0 && std::uint64_t{o} + 84 <= f.size()) {
            // The fields lie at 4, 12, and so on up to 76 within the record, ten in all. The added
            // 4 turns an offset counted from behind the size word into a position in the file.
            for (uint32_t w = 4; w <= 76; w += 8) v.put32(4 + o + w, fields);
        }
        at += 8;
    }
    return f;
}

// A good table: two records at 24 and 104 after three entries.
Blob good_object_table() { return object_table({24, 104, 0}, 184, 8); }

// Every entry up to the size word names the one record at 16, which lies
// over the entries from byte 20 on: the walk passes the size word without
// meeting a terminator.
Blob unterminated_table() {
    // The size word is 96 and the twelve entries at 4, 12, up to 92 fill the file to its last
    // byte. A zero offset anywhere among them would end the walk early and spoil the case.
    Blob f(100, 0);
    Bytes v(f.data(), f.size());
    v.put32(0, 96);
    for (uint32_t o = 4; o <= 92; o += 8) v.put32(o, 16);
    // The record starts at byte 20, so its fields fall on bytes 24, 32, up to 96. Those are the
    // second words of the entries, so the offsets written above survive and the record itself
    // passes its checks: it ends at 16 + 80 = 96, exactly the size word.
    for (uint32_t w = 4; w <= 76; w += 8) v.put32(20 + w, 8);
    return f;
}

// One path string of the image and the file that may stand behind it. `present` decides whether
// SetUp writes the file: empty bytes with `present` set make a file of length 0, while an absent
// file still has its string in the image.
struct PathFile {
    const char* path;  // as the game's executable data holds it
    Blob bytes;        // null: no file
    bool compressed;   // written as one zlib stream
    bool present;
};

// Every path of the image, one per 64 bytes from kPaths.
constexpr uint32_t kPaths = 0x5F0000;

// The position in this list fixes the guest address of the string, for the image builder and for
// path_of alike. The list is built once and not changed afterwards. A path must fit with its NUL
// in 64 bytes, or it would run into the next one.
const std::vector<PathFile>& path_files() {
    static const std::vector<PathFile> files = [] {
        std::vector<PathFile> f;
        f.push_back({"Stage\\T\\coli.bin", velora::test_support::write_coli0200(velora::test_support::small_coli_plan()),
                     false, true});
        f.push_back({"Stage\\T\\coli_bad.bin", Blob(40, 7), false, true});
        f.push_back({"Stage\\T\\env.sz", environment_file(), true, true});
        // The size word is right here, so the refusal this file meets comes from its 14 bytes of
        // payload and not from the prefix.
        f.push_back({"Stage\\T\\env_bad.bin", size_prefixed(Blob{11, 0, 0, 0, 12, 0, 0, 0, 12, 0, 0, 0, 0xFF, 0xFF}),
                     false, true});
        // This name and the next differ in the case of one letter. Here the file inflates to 4 +
        // 12 = 16 bytes; the mixed-case one is stored raw with 4 + 6 = 10, so the length alone
        // tells which way a file was read.
        f.push_back({"Stage\\T\\geo.SZ", size_prefixed(Blob(12, 0x5A)), true, true});
        f.push_back({"Stage\\T\\geo.Sz", size_prefixed(Blob(6, 0x6B)), false, true});
        // The size word 0 agrees with the nothing that follows it, yet the geometry and object
        // table loaders refuse the file as a prefix mismatch: four bytes are too few even when the
        // arithmetic holds.
        f.push_back({"Stage\\T\\four.bin", Blob{0, 0, 0, 0}, false, true});
        f.push_back({"Stage\\T\\off_by_one.bin", [] {
                         // Nine bytes follow the size word, which is then raised to 10, so the
                         // file is one byte shorter than it claims.
                         Blob b = size_prefixed(Blob(9, 1));
                         b[0] += 1;
                         return b;
                     }(),
                     false, true});
        // The string is in the image but no file is written, which separates a missing file from
        // an address that holds no path.
        f.push_back({"Stage\\T\\none.bin", {}, false, false});
        f.push_back({"Stage\\T\\empty.bin", {}, false, true});
        f.push_back({"", {}, false, false});
        f.push_back({"Stage\\T\\crc.bin", velora::test_support::bytes_of("123456789"), false, true});
        f.push_back({"Stage\\T\\table.bin", good_object_table(), false, true});
        f.push_back({"Stage\\T\\table_open.bin", unterminated_table(), false, true});
        // h + 80 one past the size word.
        f.push_back({"Stage\\T\\table_record.bin", object_table({17, 0}, 96, 8), false, true});
        // An offset that wraps to a small end in 32 bits.
        f.push_back({"Stage\\T\\table_wrap.bin", object_table({0xFFFFFFF0u, 0}, 96, 8), false, true});
        // The ten fields hold 96, equal to the size word. A field must be below it, so this is the
        // smallest value that is refused.
        f.push_back({"Stage\\T\\table_field.bin", object_table({16, 0}, 96, 96), false, true});
        f.push_back({".sz", size_prefixed(Blob(3, 2)), false, true});
        return f;
    }();
    return files;
}

// The address follows from the place in the list: crc.bin is entry 11, so it lies at 0x5F0000 + 11
// * 0x40 = 0x5F02C0. An unknown path throws, so a misspelt name stops the case instead of passing
// as a missing file.
uint32_t path_of(const std::string& path) {
    const auto& files = path_files();
    for (std::size_t i = 0; i < files.size(); ++i)
        if (path == files[i].path) return kPaths + 0x40 * static_cast<uint32_t>(i);
    throw std::logic_error("no such path: " + path);
}

// ------------------------------------------------------------ model tables

constexpr uint32_t kCarModelPairs = 0x5B3C34;
// One byte per model, the group it belongs to, for 44 models.
constexpr uint32_t kModelGroups = 0x5C2350;
// Entries of eight bytes, a signed key and then a word. The distance to kModelGroups is 0xF8, room
// for 31 entries; later ones overlap the group bytes.
constexpr uint32_t kGroupResources = 0x5C2258;

// Models 0..9 have groups 0..9; models 10..29 share groups two by two
// (10..19); models 30..39 and 42, 43 are in groups 20..22, whose first model
// is not below 30; models 40 and 41 name group 45, outside the 44 groups.
uint8_t group_of(uint32_t m) {
    // A group's resource is looked up by the first model of the group, not by the group number.
    // Model 12 is in group 10 + 2 / 2 = 11, whose first model is 12; model 35 is in group 20,
    // whose first model is 30.
    if (m < 10) return static_cast<uint8_t>(m);
    if (m < 30) return static_cast<uint8_t>(10 + (m - 10) / 2);
    if (m < 40) return 20;
    if (m < 42) return 45;
    return m == 42 ? 21 : 22;
}

// Builds the two lookups a model list goes through: car to model by the byte pairs, then model to
// group to resource word. The expected lists in the model tests are worked out from these values,
// so a change here must be carried over to them.
void place_model_tables(velora::test_support::SyntheticImage& image) {
    // Car c is model c for cars 0..49 (cars 44..49 name models outside the
    // 44); a pair with a negative car id comes first and must be passed
    // over; the other pairs are negative too.
    image.put8(kCarModelPairs, 0xFF);
    image.put8(kCarModelPairs + 1, 3);
    // Pair 0 is the negative one, so car c sits in pair c + 1. Car and model get the same number,
    // which lets a test read a car id directly as a model id.
    for (uint32_t c = 0; c < 50; ++c) {
        image.put8(kCarModelPairs + 2 * (c + 1), static_cast<uint8_t>(c));
        image.put8(kCarModelPairs + 2 * (c + 1) + 1, static_cast<uint8_t>(c));
    }
    // 0x80 is -128 as a signed byte. With pairs 51 to 127 negative, a car id of 50 or more, such
    // as 60, 100 or 0x7F, finds no pair, which is what the failure cases need.
    for (uint32_t i = 51; i < 128; ++i) image.put8(kCarModelPairs + 2 * i, 0x80);
    for (uint32_t m = 0; m < 44; ++m) image.put8(kModelGroups + m, group_of(m));
    // Group resources: a negative key first, then keys 0..9, the even keys
    // 10..26 (key 28 is missing) and 30; the word is 0x100 + key. The rest
    // of the 66 entries lie over the group bytes or further on, whose keys
    // never reach 28.
    uint32_t e = 0;
    // Writes the next entry and moves `e` on, so the order of the calls below is the order in the
    // table.
    auto entry = [&](std::int32_t key, uint32_t word) {
        image.put32(kGroupResources + 8 * e, static_cast<uint32_t>(key));
        image.put32(kGroupResources + 8 * e + 4, word);
        ++e;
    };
    entry(-1, 0xDEAD);
    for (std::int32_t k = 0; k < 10; ++k) entry(k, 0x100 + k);
    for (std::int32_t k = 10; k <= 26; k += 2) entry(k, 0x100 + k);
    // This word breaks the pattern of the others: 0x100 + 30 would be 0x11E, but the entry holds
    // 0x130. It is entry 20; the fillers below take entries 21 to 30, and the last of them ends
    // exactly where the group bytes begin.
    entry(30, 0x130);
    while (kGroupResources + 8 * e + 8 <= kModelGroups) entry(-1, 0xBAD);
}

// The image of every case: the paths and the model tables. Built once and
// installed for each case (the test environment gives the installed image up
// after every case).
void install_world_image() {
    // Building the image is kept apart from installing it: the static lambda runs once for the
    // whole program, while the installation below happens again whenever no image is loaded.
    static const velora::test_support::SyntheticImage built = [] {
        velora::test_support::SyntheticImage image;
        const auto& files = path_files();
        for (std::size_t i = 0; i < files.size(); ++i) {
            const std::string p = files[i].path;
            // The extra byte is the terminating NUL, which marks where the path ends in guest
            // memory. The empty path is written too, as a lone NUL.
            image.put(kPaths + 0x40 * static_cast<uint32_t>(i), p.c_str(), static_cast<uint32_t>(p.size() + 1));
        }
        place_model_tables(image);
        return image;
    }();
    // Keeps a second call harmless while an image is still installed. A failed installation
    // throws, so a case does not go on without its tables.
    if (exe_image_loaded()) return;
    std::string error;
    if (!velora::test_support::install_synthetic_image(
            built.bytes, velora::test_support::synthetic_identity(built.bytes), &error))
        throw std::runtime_error(error);
}

// The diagonal of a 4 by 4 matrix lies at indices 0, 5, 10 and 15, hence the step of five.
std::array<float, 16> identity_matrix() {
    std::array<float, 16> m{};
    for (int i = 0; i < 4; ++i) m[5 * i] = 1.0f;
    return m;
}

// What the fake services answer and what they record. The callbacks write the counters; the tests
// set the answers before a call and read the counters after it. A ghost of -1 is an empty slot.
struct Services {
    uint32_t finishes = 0;
    uint32_t finish_mode = 0;
    std::array<std::int32_t, 3> ghosts{-1, -1, -1};
    uint32_t network = 0;
    bool attack_answer = true;
    std::vector<uint32_t> attack_models;
};

// Each case gets its own installation, context and fakes, so states and counters start fresh. The
// context holds a pointer to `fake`, so callbacks may run only while the fixture is alive.
struct SceneWorld : ::testing::Test {
    velora::test_support::OpenedInstall opened;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    Services fake;

    void SetUp() override {
        install_world_image();
        // Absent files are skipped, and compressed ones are written as a zlib stream holding the
        // same bytes. The written name keeps its letter case, because the loader chooses between
        // inflating and raw reading by the suffix.
        for (const PathFile& f : path_files()) {
            if (!f.present) continue;
            if (f.compressed) opened.install.write_sz(replace_backslashes(f.path), f.bytes);
            else opened.install.write(replace_backslashes(f.path), f.bytes);
        }
        // Both store pointers are set here. The tests that make their own contexts set only the
        // one in `frontend`, and that is enough for the loaders to find files; the refusal test
        // therefore has to clear both.
        context->frontend.retail_store = &opened.store;
        context->game_mode.retail_store = &opened.store;
        std::uint8_t* first = context->game_mode.course.first_copy;
        Bytes::store32(first + 20, 0x5C5200);  // descriptor entry id
        Bytes::store32(first + 24, 0x5C5300);  // secondary descriptor word
        Bytes::store32(first + 28, 7);         // descriptor index
        // Finite matrices are a precondition of admission: a NaN in `placement` makes the
        // collision check refuse the file, and one in `identity_a` makes the environment
        // initialisation fail. Two fault cases below do just that.
        const std::array<float, 16> id = identity_matrix();
        std::memcpy(context->game_mode.course.identity_a, id.data(), 64);
        std::memcpy(context->game_mode.course.placement, id.data(), 64);
        wire(context->scene_world.services);
    }

    // The image holds paths with backslashes, as the game writes them, while the installation is
    // written with forward slashes. Only the separators change; the letter case must stay.
    static std::string replace_backslashes(std::string p) {
        for (char& c : p)
            if (c == '\\') c = '/';
        return p;
    }

    // The lambdas capture nothing and reach the fixture's data through `user`, so that pointer has
    // to be set along with them. Other contexts are wired to the same `fake`, which means that its
    // counters are shared between them within a case.
    void wire(NativeSceneWorldServices& s) {
        s.user = &fake;
        s.environment_finish = [](void* u, uint32_t, uint32_t mode, std::array<unsigned, 6>& words, unsigned& phase) {
            Services& f = *static_cast<Services*>(u);
            ++f.finishes;
            f.finish_mode = mode;
            // These two values have no meaning beyond being recognisable: the environment test
            // looks for them in the scene state, which shows that the callback was given the
            // state's own words and phase to fill.
            words[0] = 1;
            phase = 2;
        };
        s.ghost_car = [](void* u, NativeRuntimeContext&, uint32_t x86, std::int32_t slot) {
            // Another address gets -1, so a query made under a wrong address looks like an empty
            // slot. A slot outside 0..2 throws through at().
            return x86 == 0x465F40 ? static_cast<Services*>(u)->ghosts.at(slot) : -1;
        };
        s.network_u32 = [](void* u, uint32_t address) {
            // Only this address reads the chosen value; a read of another one gives 0, so a test
            // that needs the value also proves the address.
            return address == 0x7D68AC ? static_cast<Services*>(u)->network : 0u;
        };
        s.attack_models = [](void* u, NativeRuntimeContext&, uint32_t, uint8_t* models, uint32_t count) {
            // The models are marked before the answer is given, so a refusal can come with flags
            // already filled. The bound keeps a test's model number inside the caller's array.
            Services& f = *static_cast<Services*>(u);
            for (uint32_t m : f.attack_models)
                if (m < count) models[m] = 1;
            return f.attack_answer;
        };
    }

    NativeStartModeState& start() { return context->start; }
    NativeSceneWorldState& world() { return context->scene_world; }
};

// ------------------------------------------------------------ world_file

TEST_F(SceneWorld, WorldFileReadsThePathStringFromTheInstallation) {
    WorldFile file;
    ASSERT_TRUE(world_file(*context, path_of("Stage\\T\\crc.bin"), file));
    EXPECT_EQ(file.path, "Stage\\T\\crc.bin");
    EXPECT_EQ(file.bytes->size(), 9u);
    EXPECT_EQ(file.crc32, 0xCBF43926u) << "the standard CRC-32 of \"123456789\"";
    WorldFile again;
    // The counter is taken after the first read. The equal pointers below show that both results
    // share one buffer, and the unchanged counter shows that the installation was not read again.
    const auto reads = opened.store.files_read;
    ASSERT_TRUE(world_file(*context, path_of("Stage\\T\\crc.bin"), again));
    EXPECT_EQ(again.bytes, file.bytes) << "the store's cache answers the second read";
    EXPECT_EQ(opened.store.files_read, reads);
}

TEST_F(SceneWorld, WorldFileCompressionFollowsTheExactSuffix) {
    struct Case {
        const char* path;
        std::size_t length;  // 0: not found
    };
    // The lengths tell the two ways of reading apart. The first two are the sizes after inflating,
    // 4 + 12 and 4 + 16; the last two are files stored raw, 4 + 6 and 4 + 3, which would not
    // inflate as zlib streams.
    const Case cases[] = {
        {"Stage\\T\\geo.SZ", 16},  // upper-case S and Z: inflated
        {"Stage\\T\\env.sz", 20},  // lower case: inflated
        {"Stage\\T\\geo.Sz", 10},  // mixed: read raw
        {".sz", 7},                // shorter than four characters: raw
    };
    for (const Case& c : cases) {
        WorldFile file;
        ASSERT_TRUE(world_file(*context, path_of(c.path), file)) << c.path;
        EXPECT_EQ(file.bytes->size(), c.length) << c.path;
    }
}

TEST_F(SceneWorld, WorldFileRefusals) {
    // One output object goes through all the refusals, and the last check sees that it holds no
    // bytes after them.
    WorldFile file;
    EXPECT_FALSE(world_file(*context, 0x300000, file)) << "below every range";
    EXPECT_FALSE(world_file(*context, path_of(""), file)) << "empty string";
    EXPECT_FALSE(world_file(*context, path_of("Stage\\T\\none.bin"), file)) << "missing file";
    EXPECT_FALSE(world_file(*context, path_of("Stage\\T\\empty.bin"), file)) << "empty file";
    // The store is taken away last. Earlier, the other refusals would have passed for want of a
    // store and proved nothing about their own reason.
    context->frontend.retail_store = nullptr;
    context->game_mode.retail_store = nullptr;
    EXPECT_FALSE(world_file(*context, path_of("Stage\\T\\crc.bin"), file)) << "no store";
    EXPECT_EQ(file.bytes, nullptr);
}

// ------------------------------------------------------------ the protocol

// One loader of the family, driven with one path.
struct Loader {
    const char* name;
    // The rows fix the lane and leave the context open, so the same row can be driven on a fresh
    // context. `state` reads the lane that `call` works on; the two must name the same lane.
    uint32_t (*call)(NativeRuntimeContext&, uint32_t path);
    uint32_t (*state)(NativeRuntimeContext&);
    const char* path;
    bool sets_wait;  // the found file makes the scene owner wait for 0x44F880
};

// The environment takes three paths in one call, so its row passes 0 for lanes 0 and 1; these are
// done at once and leave lane 2 to be followed. The object table is the one loader here that sets
// no wait after finding its file.
const Loader kLoaders[] = {
    {"collision 0x43DBA0 lane 2",
     [](NativeRuntimeContext& c, uint32_t p) { return native_scene_owner_collision_43dba0(c, p, 2); },
     [](NativeRuntimeContext& c) { return c.scene_world.collision.lanes[2]; }, "Stage\\T\\coli.bin", true},
    {"environment 0x44AA80 lane 2",
     [](NativeRuntimeContext& c, uint32_t p) { return native_scene_owner_environment_44aa80(c, 0, 0, p); },
     [](NativeRuntimeContext& c) { return c.scene_world.environment.lanes[2]; }, "Stage\\T\\env.sz", true},
    {"geometry 0x44C310 lane 1",
     [](NativeRuntimeContext& c, uint32_t p) { return native_scene_owner_geometry_44c310(c, p, 1); },
     [](NativeRuntimeContext& c) { return c.scene_world.geometry.lanes[1].state; }, "Stage\\T\\geo.SZ", true},
    {"stage objects 0x4F10D0",
     [](NativeRuntimeContext& c, uint32_t p) { return native_scene_owner_object_4f10d0(c, p); },
     [](NativeRuntimeContext& c) { return c.scene_world.objects.stage_objects.state; }, "Stage\\T\\geo.Sz", true},
    {"course object table 0x4F0430",
     [](NativeRuntimeContext& c, uint32_t p) { return native_scene_owner_object_4f0430(c, p, 0); },
     [](NativeRuntimeContext& c) { return c.scene_world.objects.object_table.state; }, "Stage\\T\\table.bin", false},
};

TEST_F(SceneWorld, EachLoaderFindsThenAdmitsThenIsDone) {
    // Each row: answer, lane state and next service after the call.
    struct Step {
        // Answer 1 asks the caller to call again, and 0 means that nothing is left to do.
        uint32_t answer;
        uint32_t state;
        bool waiting;
    };
    // The first call finds the file and counts the lane, the second checks and admits it, and the
    // third finds it done and changes nothing. Finding and admitting are never joined in one call
    // for a lane that has a file.
    const Step steps[] = {{1, kLaneCounted, true}, {0, kLaneAdmitted, false}, {0, kLaneAdmitted, false}};
    for (const Loader& l : kLoaders) {
        SCOPED_TRACE(l.name);
        auto c = std::make_unique<NativeRuntimeContext>();
        c->frontend.retail_store = &opened.store;
        // The course carries the descriptor words and the finite matrices. Collision and
        // environment need the matrices for the second step, so a context left at its defaults
        // would not stand for a real start.
        c->game_mode.course = context->game_mode.course;
        wire(c->scene_world.services);
        for (const Step& s : steps) {
            // Cleared before each call, because an address left by the first call would otherwise
            // look as if the second had set it.
            c->start.next_service = 0;
            EXPECT_EQ(l.call(*c, path_of(l.path)), s.answer);
            EXPECT_EQ(l.state(*c), s.state);
            EXPECT_EQ(c->start.next_service, s.waiting && l.sets_wait ? 0x44F880u : 0u);
        }
        EXPECT_EQ(c->start.first_missing_service, 0u) << c->start.fault_text;
    }
}

// Path 0 means that the course has no such file. The contexts here get no store, so the lanes can
// reach the admitted state without a file being looked up.
TEST_F(SceneWorld, AnAbsentLaneIsDoneAtOnce) {
    for (const Loader& l : kLoaders) {
        SCOPED_TRACE(l.name);
        auto c = std::make_unique<NativeRuntimeContext>();
        wire(c->scene_world.services);
        EXPECT_EQ(l.call(*c, 0), 0u);
        EXPECT_EQ(l.state(*c), kLaneAdmitted);
        EXPECT_EQ(c->start.first_missing_service, 0u);
    }
}

TEST_F(SceneWorld, AdmittedLanesKeepTheirFileAndIdentity) {
    const uint32_t coli = path_of("Stage\\T\\coli.bin");
    // Two calls bring a lane to the end: the first answers 1 with the file found, the second 0
    // with it admitted. The counters below stay at 1, so the second call does not count as another
    // request.
    ASSERT_EQ(native_scene_owner_collision_43dba0(*context, coli, 0), 1u);
    ASSERT_EQ(native_scene_owner_collision_43dba0(*context, coli, 0), 0u);
    const NativeSceneCollision& c = world().collision;
    EXPECT_EQ(c.state, 2u);
    EXPECT_EQ(c.descriptor_index, 7u);
    EXPECT_EQ(c.source_set, 1u);
    EXPECT_EQ(c.requests, 1u);
    EXPECT_EQ(c.loaded, 1u);
    EXPECT_TRUE(c.world.query_ready());
    // The identity joins the course's descriptor with the file: index 7 and word 0x5C5200 come
    // from the words SetUp stored at 28 and 20 of the first copy. Lane 3 takes its word from byte
    // 24 instead.
    const CourseWorldSourceIdentity& id = c.world.source_identity(0);
    EXPECT_EQ(id.descriptor_index, 7u);
    EXPECT_EQ(id.descriptor_word, 0x5C5200u) << "lanes 0 and 1: the descriptor entry id";
    EXPECT_EQ(id.path_address, coli);
    ASSERT_EQ(native_scene_owner_collision_43dba0(*context, coli, 3), 1u);
    ASSERT_EQ(native_scene_owner_collision_43dba0(*context, coli, 3), 0u);
    EXPECT_EQ(c.world.source_identity(3).descriptor_word, 0x5C5300u) << "lanes 2 and 3: the secondary word";

    const uint32_t geo = path_of("Stage\\T\\geo.SZ");
    native_scene_owner_geometry_44c310(*context, geo, 0);
    ASSERT_EQ(native_scene_owner_geometry_44c310(*context, geo, 0), 0u);
    const NativeSceneByteLane& lane = world().geometry.lanes[0];
    // The lane keeps the whole inflated file, size word included, so 16 bytes and not 12. The CRC
    // below is taken over these same bytes, not over the compressed ones on disk.
    EXPECT_EQ(lane.bytes, size_prefixed(Blob(12, 0x5A)));
    EXPECT_EQ(lane.identity.descriptor_index, 7u);
    EXPECT_EQ(lane.identity.descriptor_word, 0x5C5200u);
    EXPECT_EQ(lane.identity.path_address, geo);
    EXPECT_EQ(lane.identity.crc32, pack_crc32(lane.bytes.data(), lane.bytes.size()));
    EXPECT_EQ(world().geometry.requests, 1u);
    EXPECT_EQ(world().geometry.allocations, 1u);
    EXPECT_EQ(world().geometry.bytes, 16u);
}

// The geometry the race start loads through the scene owner reaches the race
// area as its START lanes: each lane the start completes is handed over once,
// with its whole file and a new lane generation; the start's geometry reset
// begins a new START generation with both lanes unloaded. Asking a done lane
// again hands nothing over again.
TEST_F(SceneWorld, TheStartsGeometryReachesTheRaceAreaAsItsStartLanes) {
    const NativeRaceAreaInputs& in = context->race_area_inputs;
    // The call goes through the dispatcher by guest address, which is what makes a finished lane
    // pass on to the race area. The direct loader call at the end of this test does not do that.
    auto service = [this](uint32_t x86, uint32_t path, uint32_t lane) {
        return native_scene_owner_service(*context, x86, 0, {path, lane, 0});
    };
    // The reset comes first because it opens the START generation; its number is compared again
    // after the loads, which must not change it, and after the next reset, which raises it by one.
    EXPECT_EQ(service(0x44C2E0, 0, 0), 0u);
    const uint32_t generation = in.start_generation;
    EXPECT_NE(generation, 0u);
    const uint32_t geometry = path_of("Stage\\T\\geo.SZ");
    EXPECT_EQ(service(0x44C310, geometry, 0), 1u) << "found and counted";
    EXPECT_EQ(in.start_lanes[0].state, kLaneNotAsked) << "nothing handed over while it loads";
    EXPECT_EQ(service(0x44C310, geometry, 0), 0u);
    EXPECT_EQ(service(0x44C310, 0, 1), 0u) << "lane 1 absent";
    struct Lane {
        uint32_t index;
        std::size_t bytes;
    };
    // The absent lane is handed over like the loaded one, as admitted with no bytes, so the
    // receiver can tell a lane that is empty from one not asked for yet. Both get lane generation
    // 1.
    for (const Lane l : {Lane{0, 16}, Lane{1, 0}}) {
        SCOPED_TRACE(l.index);
        EXPECT_EQ(in.start_lanes[l.index].state, kLaneAdmitted);
        EXPECT_EQ(in.start_lanes[l.index].bytes, world().geometry.lanes[l.index].bytes);
        EXPECT_EQ(in.start_lanes[l.index].bytes.size(), l.bytes);
        EXPECT_EQ(in.start_lanes[l.index].generation, 1u);
    }
    EXPECT_EQ(service(0x44C310, geometry, 0), 0u);
    EXPECT_EQ(in.start_lanes[0].generation, 1u) << "a done lane is handed over once";
    EXPECT_EQ(in.start_generation, generation);
    EXPECT_EQ(service(0x44C2E0, 0, 0), 0u);
    EXPECT_EQ(in.start_generation, generation + 1);
    // `in` is a reference into the context, so these checks see what the reset did to the lanes
    // without fetching them again.
    for (const NativeStartLane& lane : in.start_lanes) {
        EXPECT_EQ(lane.state, kLaneNotAsked);
        EXPECT_TRUE(lane.bytes.empty());
    }
    // The race area's own stage loads call the loader directly: the START
    // lanes stay as the start left them.
    EXPECT_EQ(native_scene_owner_geometry_44c310(*context, 0, 1), 0u);
    EXPECT_EQ(in.start_lanes[1].state, kLaneNotAsked);
}

// Path 0 completes a lane that was not asked before, but not one whose file is already counted.
// The answer is 0 in both cases, so the caller cannot tell them apart by it; the call with the
// real path is still needed to admit the file.
TEST_F(SceneWorld, StageObjectsAskedWithoutAPathWhileCountedStayCounted) {
    const uint32_t path = path_of("Stage\\T\\geo.Sz");
    ASSERT_EQ(native_scene_owner_object_4f10d0(*context, path), 1u);
    EXPECT_EQ(native_scene_owner_object_4f10d0(*context, 0), 0u);
    EXPECT_EQ(world().objects.stage_objects.state, kLaneCounted);
    EXPECT_EQ(native_scene_owner_object_4f10d0(*context, path), 0u);
    EXPECT_EQ(world().objects.stage_objects.state, kLaneAdmitted);
    EXPECT_EQ(world().objects.files, 1u);
}

// ------------------------------------------------------------ faults

TEST_F(SceneWorld, EveryFaultAnswersOneAtItsAddressWithItsText) {
    // A case names the answer's two traces: the address the fault is reported under, which may be
    // an inner routine and not the loader called, and the exact text. A prefix mismatch in
    // geometry, for instance, shows 0x44FC60 and not 0x44C310.
    struct Case {
        const char* name;
        uint32_t (*run)(NativeRuntimeContext&);
        uint32_t address;
        const char* text;
    };
    // Each loader is called twice: a check fault shows on the second call.
    const Case cases[] = {
        {"collision lane 4",
         [](NativeRuntimeContext& c) { return native_scene_owner_collision_43dba0(c, path_of("Stage\\T\\coli.bin"), 4); },
         0x43DBA0, "collision lane outside 0..3"},
        {"collision missing",
         [](NativeRuntimeContext& c) { return native_scene_owner_collision_43dba0(c, path_of("Stage\\T\\none.bin"), 0); },
         0x43DBA0, "collision file missing"},
        {"collision refused",
         [](NativeRuntimeContext& c) {
             // The file is found by this call and refused by the next. A missing file or a bad
             // lane number fails in the first call, which is why such cases call once.
             native_scene_owner_collision_43dba0(c, path_of("Stage\\T\\coli_bad.bin"), 0);
             return native_scene_owner_collision_43dba0(c, path_of("Stage\\T\\coli_bad.bin"), 0);
         },
         0x43DBA0, "collision root rejected"},
        {"collision placement not finite",
         [](NativeRuntimeContext& c) {
             // The file is the good one, so the refusal comes from the matrix alone. One bad
             // element out of sixteen is enough.
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(c.game_mode.course.placement, &nan, 4);
             native_scene_owner_collision_43dba0(c, path_of("Stage\\T\\coli.bin"), 1);
             return native_scene_owner_collision_43dba0(c, path_of("Stage\\T\\coli.bin"), 1);
         },
         0x43DBA0, "collision root rejected"},
        {"environment missing",
         [](NativeRuntimeContext& c) {
             return native_scene_owner_environment_44aa80(c, path_of("Stage\\T\\none.bin"), 0, 0);
         },
         0x44A0F0, "environment file missing"},
        {"environment refused",
         [](NativeRuntimeContext& c) {
             native_scene_owner_environment_44aa80(c, 0, 0, path_of("Stage\\T\\env_bad.bin"));
             return native_scene_owner_environment_44aa80(c, 0, 0, path_of("Stage\\T\\env_bad.bin"));
         },
         0x44A940, "environment file rejected"},
        {"environment matrix not finite",
         [](NativeRuntimeContext& c) {
             // No lane has a path here, so all three are done at once and the initialisation
             // already runs in this first call. It fails on the matrix without a file being
             // involved.
             const float nan = std::numeric_limits<float>::quiet_NaN();
             std::memcpy(c.game_mode.course.identity_a, &nan, 4);
             return native_scene_owner_environment_44aa80(c, 0, 0, 0);
         },
         0x44A940, "environment initialisation failed"},
        {"geometry lane 2",
         [](NativeRuntimeContext& c) { return native_scene_owner_geometry_44c310(c, 0, 2); }, 0x44C310,
         "geometry lane outside 0/1"},
        {"geometry missing",
         [](NativeRuntimeContext& c) { return native_scene_owner_geometry_44c310(c, path_of("Stage\\T\\none.bin"), 0); },
         0x44C310, "geometry file missing"},
        {"geometry of four bytes",
         [](NativeRuntimeContext& c) {
             native_scene_owner_geometry_44c310(c, path_of("Stage\\T\\four.bin"), 0);
             return native_scene_owner_geometry_44c310(c, path_of("Stage\\T\\four.bin"), 0);
         },
         0x44FC60, "geometry allocation size prefix mismatch"},
        {"geometry size word off by one",
         [](NativeRuntimeContext& c) {
             native_scene_owner_geometry_44c310(c, path_of("Stage\\T\\off_by_one.bin"), 1);
             return native_scene_owner_geometry_44c310(c, path_of("Stage\\T\\off_by_one.bin"), 1);
         },
         0x44FC60, "geometry allocation size prefix mismatch"},
        {"stage objects missing",
         [](NativeRuntimeContext& c) { return native_scene_owner_object_4f10d0(c, path_of("Stage\\T\\none.bin")); },
         0x4F10D0, "stage object file missing"},
        {"stage objects size word",
         [](NativeRuntimeContext& c) {
             native_scene_owner_object_4f10d0(c, path_of("Stage\\T\\off_by_one.bin"));
             return native_scene_owner_object_4f10d0(c, path_of("Stage\\T\\off_by_one.bin"));
         },
         0x44FC60, "stage object size prefix mismatch"},
        {"object table lane 1",
         [](NativeRuntimeContext& c) { return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table.bin"), 1); },
         0x4F0430, "object table lane above 0"},
        {"object table missing",
         [](NativeRuntimeContext& c) { return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\none.bin"), 0); },
         0x4F0430, "course object table file missing"},
        {"object table size word",
         [](NativeRuntimeContext& c) {
             native_scene_owner_object_4f0430(c, path_of("Stage\\T\\four.bin"), 0);
             return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\four.bin"), 0);
         },
         0x44FC60, "course object table size prefix mismatch"},
        {"object table unterminated",
         [](NativeRuntimeContext& c) {
             native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_open.bin"), 0);
             return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_open.bin"), 0);
         },
         0x4F04B0, "course object table unterminated"},
        {"object record one past the size word",
         [](NativeRuntimeContext& c) {
             native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_record.bin"), 0);
             return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_record.bin"), 0);
         },
         0x4F04B0, "course object record outside file"},
        {"object record offset 0xFFFFFFF0",
         [](NativeRuntimeContext& c) {
             native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_wrap.bin"), 0);
             return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_wrap.bin"), 0);
         },
         0x4F04B0, "course object record outside file"},
        {"object record field at the size word",
         [](NativeRuntimeContext& c) {
             native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_field.bin"), 0);
             return native_scene_owner_object_4f0430(c, path_of("Stage\\T\\table_field.bin"), 0);
         },
         0x4F04B0, "course object pointer outside file"},
        {"stage table 68 without a pack",
         [](NativeRuntimeContext& c) { return native_scene_owner_static_tables(c, 0x4EFB50, 0); }, 0x4EFB50,
         "stage17 table pack missing"},
        {"stage table 6C without a pack",
         [](NativeRuntimeContext& c) { return native_scene_owner_static_tables(c, 0x4EFAF0, 0); }, 0x4EFAF0,
         "stage17 table pack missing"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh context per case is required, since a context keeps its first fault and would
        // report that one for the cases after it. The stage table cases rely on it having no pack.
        auto c = std::make_unique<NativeRuntimeContext>();
        c->frontend.retail_store = &opened.store;
        c->game_mode.course = context->game_mode.course;
        wire(c->scene_world.services);
        EXPECT_EQ(k.run(*c), 1u);
        EXPECT_EQ(c->start.first_missing_service, k.address);
        // At the first fault both words name the same address. They part below:
        // `first_missing_service` and the text stay with the first fault, while `next_service`
        // follows the latest.
        EXPECT_EQ(c->start.next_service, k.address);
        EXPECT_EQ(c->start.fault_text, k.text);
        // A later fault elsewhere moves the next service only.
        EXPECT_EQ(native_scene_owner_geometry_44c310(*c, 0, 5), 1u);
        EXPECT_EQ(c->start.first_missing_service, k.address);
        EXPECT_EQ(c->start.next_service, 0x44C310u);
        EXPECT_EQ(c->start.fault_text, k.text);
    }
}

TEST_F(SceneWorld, CollisionLaneFourReadsNothing) {
    // The lane number is checked before the path is used. A valid path is given on purpose: had
    // the order been the other way round, the read counter would have moved.
    const auto reads = opened.store.files_read;
    EXPECT_EQ(native_scene_owner_collision_43dba0(*context, path_of("Stage\\T\\coli.bin"), 4), 1u);
    EXPECT_EQ(opened.store.files_read, reads);
    EXPECT_EQ(world().collision.requests, 0u);
}

TEST_F(SceneWorld, AFailedCheckLeavesTheLaneCounted) {
    const uint32_t path = path_of("Stage\\T\\four.bin");
    native_scene_owner_geometry_44c310(*context, path, 0);
    // The refused lane falls back neither to not asked nor to admitted, so the next call repeats
    // the check on it and gives the same answer. Its bytes stay empty, and a reader does not meet
    // a half-accepted file.
    EXPECT_EQ(native_scene_owner_geometry_44c310(*context, path, 0), 1u);
    EXPECT_EQ(world().geometry.lanes[0].state, kLaneCounted);
    EXPECT_EQ(native_scene_owner_geometry_44c310(*context, path, 0), 1u) << "asked again, it fails again";
    EXPECT_TRUE(world().geometry.lanes[0].bytes.empty());
}

// ------------------------------------------------------------ environment

TEST_F(SceneWorld, EnvironmentCompletesOnceThenAnswersDone) {
    // An arbitrary mode, looked for again in `finish_mode` to show that the finish callback gets
    // the current one.
    context->mode.current = 13;
    const uint32_t env = path_of("Stage\\T\\env.sz");
    EXPECT_EQ(native_scene_owner_environment_44aa80(*context, 0, 0, env), 1u) << "lanes 0 and 1 absent, 2 counted";
    EXPECT_EQ(world().environment.lanes[0], kLaneAdmitted);
    EXPECT_EQ(world().environment.lanes[1], kLaneAdmitted);
    EXPECT_EQ(world().environment.lanes[2], kLaneCounted);
    // The finish has to wait until all three lanes are done. Running it after the two absent lanes
    // would complete the environment without the file of lane 2.
    EXPECT_EQ(fake.finishes, 0u);
    EXPECT_EQ(native_scene_owner_environment_44aa80(*context, 0, 0, env), 0u) << "lane 2 and the finish";
    EXPECT_EQ(world().environment.initialisations, 1u);
    EXPECT_EQ(fake.finishes, 1u);
    EXPECT_EQ(fake.finish_mode, 13u);
    EXPECT_EQ(world().environment.words[0], 1u);
    EXPECT_EQ(world().environment.phase, 2u);
    // Only a lane with a file counts here, although three are in the admitted state. The 20 bytes
    // are the inflated file, 4 + 16.
    EXPECT_EQ(world().environment.admitted, 1u);
    EXPECT_EQ(world().environment.bytes, 20u);
    // The repeated calls must leave both counters at 1: a second initialisation would throw away
    // what the finish callback has set up.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(native_scene_owner_environment_44aa80(*context, 0, 0, env), 0u);
    EXPECT_EQ(world().environment.initialisations, 1u);
    EXPECT_EQ(fake.finishes, 1u);

    EXPECT_EQ(native_scene_owner_environment_reset_44a080(*context), 0u);
    EXPECT_EQ(world().environment.resets, 1u);
    EXPECT_EQ(world().environment.lanes, (std::array<uint32_t, 3>{}));
    EXPECT_EQ(world().environment.admitted, 0u);
    EXPECT_EQ(world().environment.bytes, 0u);
    // The reset also takes the inputs from the runtime, not just the lane states, so nothing can
    // run on the old course's lights before the environment is initialised again. No path is
    // needed for that, as the next call shows.
    EXPECT_FALSE(world().environment.runtime.inputs_ready());
    EXPECT_EQ(native_scene_owner_environment_44aa80(*context, 0, 0, 0), 0u);
    EXPECT_EQ(world().environment.initialisations, 2u) << "a reset environment initialises again";
}

TEST_F(SceneWorld, GeometryResetFreesBothLanes) {
    const uint32_t geo = path_of("Stage\\T\\geo.SZ");
    for (uint32_t lane : {0u, 1u}) {
        native_scene_owner_geometry_44c310(*context, geo, lane);
        native_scene_owner_geometry_44c310(*context, geo, lane);
    }
    // A leftover text is planted by hand, since two good loads leave no error for the reset to
    // clear.
    world().geometry.error = "stale";
    EXPECT_EQ(native_scene_owner_geometry_reset_44c2e0(*context), 0u);
    for (const NativeSceneByteLane& l : world().geometry.lanes) {
        EXPECT_EQ(l.state, kLaneNotAsked);
        EXPECT_TRUE(l.bytes.empty());
        // A vector that is only cleared keeps its capacity, so this check demands that the memory
        // itself is given back.
        EXPECT_EQ(l.bytes.capacity(), 0u);
        EXPECT_EQ(l.identity.path_address, 0u);
    }
    EXPECT_EQ(world().geometry.allocations, 0u);
    EXPECT_EQ(world().geometry.bytes, 0u);
    EXPECT_EQ(world().geometry.error, "");
    EXPECT_EQ(world().geometry.resets, 1u);
    EXPECT_EQ(native_scene_owner_geometry_44c310(*context, geo, 0), 1u) << "asked afresh";
}

// ------------------------------------------------------------ stage tables

TEST_F(SceneWorld, StageTablesCopyOnceAndCheckTheIdentity) {
    auto pack = std::make_unique<Stage17AssetPack>();
    // Record 7 is used because the course's descriptor index is 7. The two tables get different
    // fill bytes, so a copy into the wrong block would show in the comparison.
    pack->records[7].token_a = 0x68;
    pack->records[7].table_a.fill(0xA8);
    pack->records[7].token_b = 0x6C;
    pack->records[7].table_b.fill(0xAC);
    context->stage_pack = pack.get();

    // Every guest block of the context at the game's addresses.
    PcRaceMemory blocks;
    map_native_runtime_guest_blocks(*context, blocks);
    // Each call takes a new snapshot of the mapped blocks, so a scope compares only what was
    // written since its own start.
    const auto blocks_diff = [&] { return velora::test_support::GuestDiff::writable(blocks); };
    using velora::test_support::GuestWrites;
    {
        // Each table into its own block, whole, and nothing else.
        const auto d = blocks_diff();
        EXPECT_EQ(native_scene_owner_static_tables(*context, 0x4EFB50, 0x68), 0u);
        EXPECT_TRUE(d.wrote(GuestWrites().bytes(
            0x84BD08, std::vector<uint8_t>(pack->records[7].table_a.begin(), pack->records[7].table_a.end()))));
    }
    {
        const auto d = blocks_diff();
        EXPECT_EQ(native_scene_owner_static_tables(*context, 0x4EFAF0, 0x6C), 0u);
        EXPECT_TRUE(d.wrote(GuestWrites().bytes(
            0x84BF60, std::vector<uint8_t>(pack->records[7].table_b.begin(), pack->records[7].table_b.end()))));
    }
    EXPECT_EQ(world().stage_tables.copied_68, 1u);
    EXPECT_EQ(world().stage_tables.copied_6c, 1u);
    EXPECT_EQ(world().stage_tables.identity_68, 0x68u);
    EXPECT_EQ(world().stage_tables.bytes, 446u);

    // While copied, only the identity is checked.
    pack->records[7].table_a.fill(0x11);
    {
        // Checked, its mismatches refused: no guest byte written.
        const auto d = blocks_diff();
        // The table in the pack now holds 0x11, but the lane was copied before: the call answers 0
        // and the diff at the end of this scope finds no byte changed.
        EXPECT_EQ(native_scene_owner_static_tables(*context, 0x4EFB50, 0x68), 0u);
        EXPECT_EQ(world().stage_tables.bytes, 446u);
        EXPECT_EQ(native_scene_owner_static_tables(*context, 0x4EFB50, 0x6C), 1u);
        EXPECT_EQ(start().first_missing_service, 0x4EFB50u);
        EXPECT_EQ(start().fault_text, "stage17 table 68 identity mismatch");
        // Token 0x68 belongs to the other table, so this is refused too. Only `next_service` can
        // show it, because the first fault already took the other two fields.
        EXPECT_EQ(native_scene_owner_static_tables(*context, 0x4EFAF0, 0x68), 1u);
        EXPECT_EQ(start().next_service, 0x4EFAF0u);
        EXPECT_TRUE(d.wrote(GuestWrites()));
    }

    // A context that has copied nothing checks the identity before its first copy as well, so a
    // wrong token is not accepted just because the lane is new.
    auto fresh = std::make_unique<NativeRuntimeContext>();
    fresh->stage_pack = pack.get();
    fresh->game_mode.course = context->game_mode.course;
    EXPECT_EQ(native_scene_owner_static_tables(*fresh, 0x4EFAF0, 0x68), 1u);
    EXPECT_EQ(fresh->start.fault_text, "stage17 table 6C identity mismatch");
    Bytes::store32(fresh->game_mode.course.first_copy + 28, 66);
    // Only the text is cleared so that the next fault can leave its own. `first_missing_service`
    // still holds 0x4EFAF0, and therefore the check below reads `next_service`.
    fresh->start.fault_text.clear();
    EXPECT_EQ(native_scene_owner_static_tables(*fresh, 0x4EFB50, 0x68), 1u);
    EXPECT_EQ(fresh->start.next_service, 0x4EFB50u);
    EXPECT_EQ(fresh->start.fault_text, "stage17 table pack missing") << "descriptor index 66";
}

// ------------------------------------------------------------ motion groups

// A directory whose entry for `group` names "walk" with the list {"a", "b"}.
Blob motion_directory(uint32_t group) {
    // An entry takes 16 bytes: name offset, list offset, count and a reserved word that must stay
    // 0. The names at 15296 and the list at 15232 lie in the space of entries 956 and 952, clear
    // of the groups 5 and 959 the tests use.
    Blob d(kMotionDirectorySize, 0);
    Bytes v(d.data(), d.size());
    const uint32_t names = 15360 - 64;
    // Nine bytes with the closing NUL: "walk" starts at 0, "a" at 5 and "b" at 7, which is where
    // the two list words below point.
    std::memcpy(d.data() + names, "walk\0a\0b", 9);
    const uint32_t list = 15360 - 128;
    v.put32(list, names + 5);
    v.put32(list + 4, names + 7);
    v.put32(16 * group, names);
    v.put32(16 * group + 4, list);
    v.put32(16 * group + 8, 2);
    return d;
}

TEST(MotionGroups, EachCheckFailsAlone) {
    const Blob good_data = size_prefixed(Blob(12, 3));
    struct Case {
        const char* name;
        Blob directory;
        uint32_t group;
        Blob data;
        bool ready;
    };
    // The blob is taken by value, so the good one stays as it is for the other rows. For group 5
    // the entry starts at 80, which puts the name at 80, the list at 84 and the reserved word at
    // 92.
    auto edit = [](Blob d, uint32_t at, uint32_t value) {
        Bytes(d.data(), d.size()).put32(at, value);
        return d;
    };
    Blob short_directory = motion_directory(5);
    short_directory.pop_back();
    Blob no_nul = motion_directory(5);
    // The fill covers everything from the name to the end of the directory, so a search for the
    // NUL reaches the end without finding one.
    std::memset(no_nul.data() + 15360 - 64, 'x', 64);
    Blob listed_no_nul = motion_directory(5);
    listed_no_nul[15360 - 64 + 8] = 'x';
    // The fill starts at byte 8 of the names, on the NUL of "b". "walk" and "a" keep theirs, so
    // only the second listed name runs to the end of the directory.
    std::memset(listed_no_nul.data() + 15360 - 56, 'y', 56);
    // Each refused row departs from a good one in a single point, and the good rows sit on the
    // bounds: data of 8 and of 1,048,576 bytes, and group 959, whose entry ends at 960 * 16 =
    // 15,360. A list at 15,356 fails because two words need eight bytes and four are left.
    const Case cases[] = {
        {"ready", motion_directory(5), 5, good_data, true},
        {"last group", motion_directory(959), 959, good_data, true},
        {"data of 8 bytes", motion_directory(5), 5, size_prefixed(Blob(4, 0)), true},
        {"data of 1,048,576 bytes", motion_directory(5), 5, size_prefixed(Blob(1048572, 0)), true},
        {"directory of 15,359 bytes", short_directory, 5, good_data, false},
        {"group 960", motion_directory(5), 960, good_data, false},
        {"data of 7 bytes", motion_directory(5), 5, size_prefixed(Blob(3, 0)), false},
        {"data of 1,048,577 bytes", motion_directory(5), 5, size_prefixed(Blob(1048573, 0)), false},
        {"data size word off by one", motion_directory(5), 5, edit(good_data, 0, 13), false},
        {"name offset 15,360", edit(motion_directory(5), 80, 15360), 5, good_data, false},
        {"name without its NUL", no_nul, 5, good_data, false},
        {"reserved word set", edit(motion_directory(5), 92, 1), 5, good_data, false},
        {"name list past the directory", edit(motion_directory(5), 84, 15360 - 4), 5, good_data, false},
        {"a listed name without its NUL", listed_no_nul, 5, good_data, false},
        {"a listed name offset 15,360", edit(motion_directory(5), 15360 - 128, 15360), 5, good_data, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderAssetPack pack;
        // The directory has the id 0x30000 and the data of a group 0x30000 plus its number. Group
        // 960 gets its data too, so its refusal comes from the group bound and not from a missing
        // asset.
        pack.records.push_back({0x30000, 0, c.directory});
        pack.records.push_back({0x30000 + c.group, 0, c.data});
        auto context = std::make_unique<NativeRuntimeContext>();
        context->frontend.loader_pack = &pack;
        // 77 is a marker: a refusal must leave the length untouched, and success must replace it
        // by the size of the data, size word included.
        uint32_t length = 77;
        EXPECT_EQ(scene_owner_motion_group_ready_table(*context, c.group, length), c.ready);
        EXPECT_EQ(length, c.ready ? c.data.size() : 77u);
    }
    auto context = std::make_unique<NativeRuntimeContext>();
    LoaderAssetPack only_directory;
    only_directory.records.push_back({0x30000, 0, motion_directory(5)});
    context->frontend.loader_pack = &only_directory;
    uint32_t length = 0;
    EXPECT_FALSE(scene_owner_motion_group_ready_table(*context, 5, length)) << "no data asset";
}

// ------------------------------------------------------------ the model list

// The model flags at 0x8367C0 a list sets, each to 1.
velora::test_support::GuestWrites model_flags(const std::vector<uint32_t>& models) {
    // The flags are one byte per model, so model 33 is at 0x8367C0 + 33. The comparison takes this
    // as the full set of writes, and a flag too many fails like one too few.
    velora::test_support::GuestWrites w;
    for (uint32_t m : models) w.u8(0x8367C0 + m, 1);
    return w;
}

TEST_F(SceneWorld, ModelListForEachRaceVariant) {
    // Four racer records of 160 bytes, with the active word at 84, the excluded word at 92 and the
    // model byte at 114. Just racer 0 passes all three conditions; model 50 is dropped without a
    // fault.
    Blob racers(4 * 160, 0);
    Bytes r(racers.data(), racers.size());
    auto racer = [&](uint32_t i, uint32_t active, uint32_t excluded, uint8_t model) {
        r.put32(160 * i + 84, active);
        r.put32(160 * i + 92, excluded);
        racers[160 * i + 114] = model;
    };
    racer(0, 1, 0, 7);
    racer(1, 0, 0, 8);   // not active
    racer(2, 1, 1, 9);   // excluded
    racer(3, 1, 0, 50);  // no such model

    struct Case {
        uint32_t variant;
        bool answer;
        std::vector<uint32_t> models;
        std::vector<uint32_t> resources;
        uint32_t fault;  // 0: none
        const char* text;
    };
    // Cars and models have equal numbers here, and the resource follows from the group's first
    // model: car 20 is in group 15, first model 20, word 0x114; car 35 is in group 20, first model
    // 30, word 0x130. In variant 9 model 41 is flagged, but its group 45 lies outside the 44, so
    // it adds no resource.
    const std::vector<Case> cases = {
        {0, true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0x100, 0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109}, 0, ""},
        {1, true, {0, 2, 3, 4, 5, 6, 7, 8, 9}, {0x100, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109}, 0, ""},
        {2, true, {2, 5, 8}, {0x102, 0x105, 0x108}, 0, ""},
        // Count 3, local slot 1: the cars of slots 0 and 2.
        {3, true, {6, 20}, {0x106, 0x114}, 0, ""},
        {4, true, {6, 20}, {0x106, 0x114}, 0, ""},
        {5, true, {}, {}, 0, ""},
        // Not a type-4 mission: the racers.
        {6, true, {7}, {0x107}, 0, ""},
        // Selected car 4; ghost slot 0 empty, slots 1 and 2 cars 12 and 35.
        {7, true, {4, 12, 35}, {0x104, 0x10C, 0x130}, 0, ""},
        {8, true, {}, {}, 0, ""},
        {9, true, {1, 3, 41}, {0x101, 0x103}, 0, ""},
        {10, true, {}, {}, 0, ""},
        {11, false, {}, {}, 0x49B870, "49B870 model list for this variant not ported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        auto ctx = std::make_unique<NativeRuntimeContext>();
        wire(ctx->scene_world.services);
        ctx->mission_events.racer_setup.racers = racers;
        ctx->mission_events.racer_setup.count = 4;
        // The same inputs serve all the variants, with different cars for each source. A variant
        // that read the wrong source would therefore show models from another row.
        fake.ghosts = {-1, 12, 35};
        fake.network = 1;
        fake.attack_models = {1, 3, 41};
        ctx->frontend.event.race_variant = c.variant;
        ctx->scene_world.start_words.selected_car = 4;
        ctx->scene_world.start_words.local_slot = 1;
        auto& block = ctx->race.car_world.car_block_7de418;
        // Byte 0 is the number of players, and the car of slot s is at 13 + 108 * s. Slot 1 is the
        // local one, so its car 9 must not appear in the lists of variants 3 and 4.
        block[0] = 3;
        block[13] = 6;
        block[13 + 108] = 9;
        block[13 + 216] = 20;
        // The snapshot comes after the setup, or the bytes set above in the player block would
        // count as writes of the call.
        const velora::test_support::ContextDiff d(*ctx);
        EXPECT_EQ(native_scene_owner_models_49b870(*ctx), c.answer);
        // Of the guest blocks, the model flags of the list alone, each set.
        EXPECT_TRUE(d.wrote(model_flags(c.models)));
        EXPECT_EQ(ctx->scene_world.model_resources, c.resources);
        EXPECT_EQ(ctx->scene_world.model_resource_count, c.resources.size());
        EXPECT_EQ(ctx->start.first_missing_service, c.fault);
        EXPECT_EQ(ctx->start.fault_text, c.text);
    }
}

TEST_F(SceneWorld, ModelListFailures) {
    struct Case {
        const char* name;
        void (*setup)(NativeRuntimeContext&, Services&);
        uint32_t fault;
        const char* text;
        std::vector<uint32_t> models = {};  // the flags set before the failure
    };
    const Case cases[] = {
        {"selected car without a pair",
         [](NativeRuntimeContext& c, Services&) {
             c.frontend.event.race_variant = 7;
             // The pairs end at car 49, so 60 has none.
             c.scene_world.start_words.selected_car = 60;
         },
         0x46C840, "46C840 car without a model entry"},
        {"ghost car without a pair",
         [](NativeRuntimeContext& c, Services& f) {
             c.frontend.event.race_variant = 7;
             // Car 2 has a pair and car 100 has not. The empty list of expected flags shows that
             // the cars accepted before the bad one leave no trace either.
             f.ghosts = {2, 100, -1};
         },
         0x46C840, "46C840 ghost car without a model entry"},
        {"network car without a pair",
         [](NativeRuntimeContext& c, Services& f) {
             c.frontend.event.race_variant = 4;
             f.network = 1;
             c.race.car_world.car_block_7de418[0] = 1;
             c.race.car_world.car_block_7de418[13] = 0x7F;
             // A local slot outside the single player keeps slot 0 from being passed over, so its
             // car 0x7F is really looked up.
             c.scene_world.start_words.local_slot = 5;
         },
         0x46C840, "46C840 network car without a model entry"},
        // The player block holds 76 players' records: a 77th lies past it.
        {"network slot past the player block",
         [](NativeRuntimeContext& c, Services& f) {
             c.frontend.event.race_variant = 3;
             f.network = 0;
             // The 77th record's car would be at 13 + 108 * 76 = 8,221, while the last one inside
             // the block is at 8,113. The count is not believed beyond the block: the call is
             // refused with the same fault as an unknown car.
             c.race.car_world.car_block_7de418[0] = 77;
         },
         0x46C840, "46C840 network car without a model entry"},
        {"attack models refused",
         [](NativeRuntimeContext& c, Services& f) {
             c.frontend.event.race_variant = 9;
             f.attack_answer = false;
         },
         0x4B0390, "4B0390 model outside the tables"},
        {"group without a resource entry: no text",
         [](NativeRuntimeContext& c, Services&) {
             c.frontend.event.race_variant = 7;
             // Model 28 is in group 19, whose first model is 28, the key left out of the resource
             // table. The list itself is complete by then, so the call answers false without
             // reporting a fault.
             c.scene_world.start_words.selected_car = 28;
         },
         0, "", {28}},  // car 28's model, 28
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = std::make_unique<NativeRuntimeContext>();
        // The cases change the fakes, so they are put back to their defaults before the next
        // setup.
        fake = Services{};
        wire(c->scene_world.services);
        k.setup(*c, fake);
        const velora::test_support::ContextDiff d(*c);
        EXPECT_FALSE(native_scene_owner_models_49b870(*c));
        // A list refused while it is filled sets no model flag; a group
        // without a resource entry fails after the flags are set.
        EXPECT_TRUE(d.wrote(model_flags(k.models)));
        EXPECT_EQ(c->start.first_missing_service, k.fault);
        EXPECT_EQ(c->start.fault_text, k.text);
    }
}

TEST_F(SceneWorld, RacerCountPastTheListReadsOnlyTheList) {
    context->frontend.event.race_variant = 6;
    RacerSetupState& setup = context->mission_events.racer_setup;
    setup.racers.assign(160, 0);
    Bytes(setup.racers.data(), 160).put32(84, 1);
    setup.racers[114] = 5;
    // The count claims 1000 racers over a list of one record. The walk is held to the bytes of the
    // list, and the surplus is neither a fault nor a read past the end.
    setup.count = 1000;
    const velora::test_support::ContextDiff d(*context);
    EXPECT_TRUE(native_scene_owner_models_49b870(*context));
    EXPECT_TRUE(d.wrote(model_flags({5})));
    EXPECT_EQ(context->scene_world.model_resources, std::vector<uint32_t>{0x105});
}

TEST_F(SceneWorld, LanPlayersUpToTheBlockEnd) {
    // 76 players: the last record's car id is the block's byte 8,113.
    world().services.network_u32 = [](void*, uint32_t) { return 1u; };
    context->frontend.event.race_variant = 3;
    auto& block = context->race.car_world.car_block_7de418;
    block[0] = 76;
    context->scene_world.start_words.local_slot = 0;
    // The car byte of slot 75 is at 13 + 8,100 = 8,113. Slot 0 is the local one and is passed
    // over; slots 1 to 74 hold 0, so model 0 is flagged as well and the repeated car sets it just
    // once.
    block[13 + 108 * 75] = 33;
    const velora::test_support::ContextDiff d(*context);
    EXPECT_TRUE(native_scene_owner_models_49b870(*context));
    EXPECT_EQ(context->start.g_8367c0[33], 1);
    EXPECT_EQ(context->start.g_8367c0[0], 1) << "the players between hold car 0";
    EXPECT_TRUE(d.wrote(model_flags({0, 33})));
}

TEST_F(SceneWorld, MissionTypeFourPicksTheSelectedCarForVariantSix) {
    auto plan = velora::test_support::default_races_plan();
    // Only this race is made a type 4. The later rows miss it by key or variant, or are stopped by
    // one of the other conditions.
    plan.races[5].type = 4;  // key 1001, variant 3
    const Blob bytes = velora::test_support::write_races(plan);
    RaceAssetPack pack;
    ASSERT_TRUE(parse_race_asset_pack(bytes.data(), bytes.size(), pack));

    struct Case {
        const char* name;
        uint8_t mission_byte;
        std::int32_t race_index;
        bool attached;
        uint32_t key, sub_key;
        bool type4;
    };
    // The first row meets all the conditions, and each later row breaks one of them, so no
    // condition can be dropped without a row noticing.
    const Case cases[] = {
        {"type 4", 1, 0, true, 1001, 3, true},
        {"another type", 1, 0, true, 1001, 2, false},
        {"no such race", 1, 0, true, 999, 1, false},
        {"mission byte 0", 0, 0, true, 1001, 3, false},
        {"mission byte 2", 2, 0, true, 1001, 3, false},  // the byte must be exactly 1
        {"negative race index", 1, -1, true, 1001, 3, false},
        {"no race records", 1, 0, false, 1001, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ctx = std::make_unique<NativeRuntimeContext>();
        wire(ctx->scene_world.services);
        fake = Services{};
        ctx->scene_world.start_words.mission_byte = c.mission_byte;
        ctx->scene_world.start_words.mission_race_index = c.race_index;
        ctx->start.race_pack = c.attached ? &pack : nullptr;
        ctx->words.chosen_race[0] = c.key;
        ctx->words.chosen_race[1] = c.sub_key;
        // The predicate is asked directly and then through the variant 6 list, which must branch
        // on the same answer.
        EXPECT_EQ(native_mission_type4_4962a0(*ctx), c.type4);
        ctx->frontend.event.race_variant = 6;
        // Car 35 has a pair and a resource, and the racer list is left empty, so the two branches
        // give visibly different results: one word or none.
        ctx->scene_world.start_words.selected_car = 35;
        EXPECT_TRUE(native_scene_owner_models_49b870(*ctx));
        // A type-4 mission takes the selected car (model 35, group 20,
        // resource key 30); otherwise the racer list, here empty.
        EXPECT_EQ(ctx->scene_world.model_resources, c.type4 ? std::vector<uint32_t>{0x130} : std::vector<uint32_t>{});
    }
}

TEST_F(SceneWorld, MissingServicesAnswerNeutrally) {
    // Services without callbacks, as a context has them before anything is wired. Absent callbacks
    // must be passed over and not called.
    world().services = NativeSceneWorldServices{};
    context->frontend.event.race_variant = 7;
    context->scene_world.start_words.selected_car = 2;
    {
        const velora::test_support::ContextDiff d(*context);
        EXPECT_TRUE(native_scene_owner_models_49b870(*context)) << "no ghosts";
        EXPECT_TRUE(d.wrote(model_flags({2})));  // the selected car's model alone
    }
    EXPECT_EQ(context->scene_world.model_resources, std::vector<uint32_t>{0x102});
    context->frontend.event.race_variant = 9;
    // A second snapshot is needed because the first list has set the flag of model 2, which would
    // otherwise count against the calls below. Without an attack callback variant 9 is refused,
    // whereas missing ghosts merely shorten the list.
    const velora::test_support::ContextDiff d(*context);
    EXPECT_FALSE(native_scene_owner_models_49b870(*context));
    EXPECT_EQ(context->start.fault_text, "4B0390 model outside the tables");
    EXPECT_EQ(native_scene_owner_environment_44aa80(*context, 0, 0, 0), 0u) << "initialised without a finish";
    EXPECT_TRUE(d.wrote(velora::test_support::GuestWrites()));  // neither writes a guest byte
    EXPECT_EQ(world().environment.initialisations, 1u);
}

// ------------------------------------------------------------ the checks

TEST(CourseObjectTable, WalkOfEntriesAndRecords) {
    struct Case {
        const char* name;
        Blob file;
        CourseObjectTableCheck result;
    };
    // The bounds come in pairs around the size word 96. A record at 16 ends at 96 and passes, one
    // at 17 does not; a field of 95 passes, one of 96 does not. With a size word of 3 the file
    // ends before the first entry is complete, which counts as unterminated and not as a size
    // mismatch.
    const Case cases[] = {
        {"two records", good_object_table(), CourseObjectTableCheck::ok},
        {"only the terminator", object_table({0}, 8, 0), CourseObjectTableCheck::ok},
        {"four bytes", Blob{0, 0, 0, 0}, CourseObjectTableCheck::size_mismatch},
        {"size word too large", [] {
             Blob b = good_object_table();
             b[0] += 1;
             return b;
         }(), CourseObjectTableCheck::size_mismatch},
        {"no terminator", unterminated_table(), CourseObjectTableCheck::unterminated},
        {"terminator past the size word", object_table({0}, 3, 0), CourseObjectTableCheck::unterminated},
        {"record ends at the size word", object_table({16, 0}, 96, 8), CourseObjectTableCheck::ok},
        {"record one past the size word", object_table({17, 0}, 96, 8), CourseObjectTableCheck::record_outside},
        {"offset 0xFFFFFFF0", object_table({0xFFFFFFF0u, 0}, 96, 8), CourseObjectTableCheck::record_outside},
        {"offset 0xFFFFFFFF", object_table({0xFFFFFFFFu, 0}, 96, 8), CourseObjectTableCheck::record_outside},
        {"field equal to the size word", object_table({16, 0}, 96, 96), CourseObjectTableCheck::pointer_outside},
        {"field one below it", object_table({16, 0}, 96, 95), CourseObjectTableCheck::ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(course_object_table_check_4f04b0(c.file.data(), c.file.size()), c.result) << c.name;
    }
    Blob one_field = object_table({16, 0}, 96, 8);
    // The table is good but for one word, the record's last field at byte 4 + 16 + 76 = 96, which
    // gets 200. A walk that stopped after nine fields would accept it.
    Bytes(one_field.data(), one_field.size()).put32(4 + 16 + 76, 200);
    EXPECT_EQ(course_object_table_check_4f04b0(one_field.data(), one_field.size()),
              CourseObjectTableCheck::pointer_outside)
        << "the last of the ten fields";
    // With no data the length must be tested before the size word is read.
    EXPECT_EQ(course_object_table_check_4f04b0(nullptr, 0), CourseObjectTableCheck::size_mismatch);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
