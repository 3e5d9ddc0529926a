// The robots' files: the file service, the RobMotion tables load, the
// motion groups, the character load and the heaps' reuse of their blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "race/race_glue.h"
#include "race/race_robots.h"
#include "robots/robot_files.h"
#include "runtime/native_runtime_context.h"
#include "support/guest_ranges.h"
#include "support/robot_files_writer.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::test_support;
using u32 = std::uint32_t;

// Runs f and gives back the text of the std::exception it throws, or an empty string when it
// returns normally. The tests compare this with an expected text, so an exception whose own text
// is empty would pass for success.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The smallest skeleton with a parent link: two bones in one set, bone 1 the child of bone 0. Its
// file is far shorter than a page, so the block after it starts one page on.
std::vector<std::uint8_t> small_bone_bin() {
    BoneSetSpec set;
    set.bones.resize(2);
    set.bones[0].children = {1};
    return write_bone_bin({set});
}

// The tables work on state inside the context: t is a reference into c, so c has to be declared
// before it. The context gets only a pointer to pack, which is why the pack is a member and not a
// local of load.
struct Files : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    NativeRobMotionTables& t = c->race.robots.motion;
    LoaderAssetPack pack;

    // A tables load from a loader pack with `records` motion records.
    void load(std::vector<MotionRecordSpec> records = motion_records(63)) {
        pack = robot_loader_assets(small_bone_bin(), write_motdata_table(records));
        c->frontend.loader_pack = &pack;
        native_rob_motion_tables_init(*c);
    }
    // Builds a guest view over the tables and over each heap block held at this moment. Writes
    // through the view reach the context's own bytes, and later changes to those bytes show in it.
    // A block added after the call is not mapped, so tests take a new view after a load that may
    // have added one.
    PcRaceMemory tables() {
        PcRaceMemory m;
        m.map(NativeRobMotionTables::kTables, t.tables.data(), t.tables.size());
        for (RobFileHeapBlock& b : t.heap) m.map(b.address, b.bytes.data(), b.bytes.size());
        return m;
    }
};

// ---------------------------------------------------------------------------
// The file service.

struct Service : Files {
    // The file service works on these members directly. A test can set next before a call and read
    // next, status and opened after it, and a block the service allocates becomes readable through
    // m.
    std::vector<RobFileHeapBlock> heap;
    u32 next = 0x70000000;
    std::string status;
    u32 opened = 0;
    PcRaceMemory m;
    std::vector<std::uint8_t> names = std::vector<std::uint8_t>(64, 0);
    // Filled with 0xEE, a value the 0x5A file does not hold, so that a copy into the buffer shows.
    std::vector<std::uint8_t> out = std::vector<std::uint8_t>(64, 0xEE);
    std::unique_ptr<RobFiles> files;

    void SetUp() override {
        pack = robot_loader_assets(std::vector<std::uint8_t>(12, 0x5A), {1, 2, 3});
        c->frontend.loader_pack = &pack;
        std::memcpy(names.data(), "\\Common\\bone.bin", 17);
        // The second name sits 32 bytes in, at guest address 0x5DA020. The copied lengths, 17 and
        // 18, include the terminator.
        std::memcpy(names.data() + 32, "\\Common\\other.bin", 18);
        m.map(0x5DA000, names.data(), names.size());
        m.map(0x600000, out.data(), out.size());
        // Made last, after the pack pointer and both mappings are in place. 0x71000000 is the
        // first address past the heap that starts at 0x70000000, so the blocks have 16 MiB in all.
        files = std::make_unique<RobFiles>(*c, m, heap, next, 0x71000000, status, opened);
    }
    u32 call(u32 x86, std::initializer_list<u32> args) {
        PcRaceCall k;
        k.address = x86;
        u32 i = 0;
        for (u32 a : args) k.args[i++] = a;
        k.count = i;
        return (*files)(k);
    }
};

// Handles count up from 0x74000001. A name the pack lacks answers 0 and leaves its reason in
// status without throwing, and the count of opened files stays at 1.
TEST_F(Service, OpensFromTheLoaderPackAndNamesWhatItLacks) {
    EXPECT_EQ(call(0x4239C0, {0x5DA000, 0}), 0x74000001u);
    EXPECT_EQ(opened, 1u);
    EXPECT_EQ(call(0x423F10, {0x74000001}), 12u);
    EXPECT_EQ(call(0x4239C0, {0x5DA020, 0}), 0u);
    EXPECT_EQ(status, "file \\Common\\other.bin not found");
    EXPECT_EQ(opened, 1u);
}

TEST_F(Service, ReadsAndHandlesAtTheirEdges) {
    // Only one file is open, so 0x74000002 is the first handle never given out, and 0x74000000
    // lies one below the first valid one.
    ASSERT_EQ(call(0x4239C0, {0x5DA000, 0}), 0x74000001u);
    struct Case {
        const char* what;
        u32 x86;
        std::vector<u32> args;
        std::string error;  // empty: answers `answer`
        u32 answer;
    };
    // The read bounds are on size times count, against 12 bytes. 8 x 2 = 16 is past the end.
    // 0x80000000 x 2 is 2^32, which would be 0 in 32 bits and look like an empty read, so the
    // product has to be formed in a wider type. A true count of 0 is accepted and answers 0.
    const std::vector<Case> cases = {
        {"2 x 8 from a 12-byte file", 0x423CB0, {0x600000, 8, 2, 0x74000001}, "robot files: read past the file", 0},
        {"a product wrapping to 0 in 32 bits", 0x423CB0, {0x600000, 0x80000000, 2, 0x74000001},
         "robot files: read past the file", 0},
        {"0 elements", 0x423CB0, {0x600000, 8, 0, 0x74000001}, "", 0},
        {"close of a handle never opened", 0x423BD0, {0x74000002}, "robot files: bad file handle", 0},
        {"size of the base handle", 0x423F10, {0x74000000}, "robot files: bad file handle", 0},
        {"read of handle 0", 0x423CB0, {0x600000, 1, 1, 0}, "robot files: bad file handle", 0},
        {"malloc of 0", 0x580253, {0}, "robot files: heap exhausted", 0},
        {"malloc above 1 MiB", 0x580253, {0x100001}, "robot files: heap exhausted", 0},
        {"an unported routine", 0x401000, {}, "race robots: service without a native port", 0},
    };
    for (const Case& k : cases) {
        std::vector<u32> a = k.args;
        PcRaceCall call_record;
        call_record.address = k.x86;
        for (std::size_t i = 0; i < a.size(); ++i) call_record.args[i] = a[i];
        // A value no case expects, so an accepted call must really have given its answer. When the
        // call throws, the answer is left alone and not compared.
        u32 answer = 0xDEAD;
        const std::string error = message_of([&] { answer = (*files)(call_record); });
        EXPECT_EQ(error, k.error) << k.what;
        if (k.error.empty()) {
            EXPECT_EQ(answer, k.answer) << k.what;
        }
    }
    EXPECT_EQ(out[0], 0xEE) << "nothing was copied by a failed or empty read";
}

// No file position is kept between reads. After the first 4 bytes, a kept position would make the
// 12-byte read end at 16 and be refused. The answers also show that elements are counted, not
// bytes: 4 x 1 gives 1, and 1 x 12 gives 12.
TEST_F(Service, ReadsAlwaysFromTheStartOfTheFile) {
    const u32 h = call(0x4239C0, {0x5DA000, 0});
    EXPECT_EQ(call(0x423CB0, {0x600000, 4, 1, h}), 1u);
    // Cleared in place at the same size, which keeps the vector's storage. The mapping at 0x600000
    // points at that storage and would go stale if the vector were replaced or grown.
    out.assign(out.size(), 0);
    EXPECT_EQ(call(0x423CB0, {0x600000, 1, 12, h}), 12u);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_EQ(out[11], 0x5A);
    EXPECT_EQ(out[12], 0);
}

// 100 bytes move next by a whole page, 0x1000, and exactly 1 MiB is still accepted, moving it by
// 0x100000.
TEST_F(Service, MallocTakesPageRoundedZeroedBlocksUpToTheLimit) {
    EXPECT_EQ(call(0x580253, {100}), 0x70000000u);
    EXPECT_EQ(next, 0x70001000u);
    EXPECT_EQ(m.u32(0x70000000), 0u);
    EXPECT_EQ(call(0x580253, {0x100000}), 0x70001000u);
    EXPECT_EQ(next, 0x70101000u);
    // With 0x100 bytes left, 0x101 would end at 0x71000001 and is refused, while 0x100 ends
    // exactly on the limit and fits. The refusal leaves next where it was, so the second call
    // still gets 0x70FFFF00.
    next = 0x70FFFF00;
    EXPECT_EQ(message_of([&] { call(0x580253, {0x101}); }), "robot files: heap exhausted");
    EXPECT_EQ(call(0x580253, {0x100}), 0x70FFFF00u);
}

// ---------------------------------------------------------------------------
// The tables load.

TEST(RobotStrrchr, FindsTheLastCharacterOrTheTerminator) {
    std::vector<std::uint8_t> s(32, 0);
    std::memcpy(s.data(), "A.B.C", 6);
    // The second string starts at 0x1008, after one that contains dots. A search that ran back
    // past its own start would find the dot at 0x1003 instead of answering 0.
    std::memcpy(s.data() + 8, "ABC", 4);
    PcRaceMemory m;
    m.map(0x1000, s.data(), s.size());
    EXPECT_EQ(pc_crt_strrchr_581090(m, 0x1000, '.'), 0x1003u);
    EXPECT_EQ(pc_crt_strrchr_581090(m, 0x1000, 'A'), 0x1000u);
    EXPECT_EQ(pc_crt_strrchr_581090(m, 0x1008, '.'), 0u);
    EXPECT_EQ(pc_crt_strrchr_581090(m, 0x1008, 0), 0x100Bu);
    EXPECT_EQ(pc_crt_strrchr_581090(m, 0x1010, '.'), 0u) << "an empty string";
}

// Four records cover the branches of the load: a name with an extension, which becomes .sz, a name
// without a dot, which stays as it is, a record with no list, and a list with known offsets to
// relocate.
TEST_F(Files, TablesLoadRelocatesAndPatchesTheNames) {
    std::vector<MotionRecordSpec> records = motion_records(63);
    records[0].name = "ANM_DRV.gz";
    records[1].name = "ANM_DRV";
    records[2].has_list = false;
    records[3].list = {0x10, 0x20};
    load(records);
    ASSERT_TRUE(t.loaded) << t.status;
    EXPECT_EQ(t.runs, 1u);
    EXPECT_EQ(t.files, 2u);
    PcRaceMemory m = tables();
    const u32 bone = m.u32(0x84D974), table = m.u32(0x84D970);
    EXPECT_EQ(bone, 0x70000000u);
    // The bone file is followed directly by its trailer, and 0x84DE68 holds the trailer's address,
    // not that of the data.
    EXPECT_EQ(m.u32(0x84DE68), bone + static_cast<u32>(small_bone_bin().size()));
    EXPECT_EQ(m.u32(m.u32(0x84DE68)), bone) << "the trailer's first word is the data address";
    EXPECT_EQ(table, 0x70001000u);
    EXPECT_EQ(m.u32(0x84DE70), 63u);
    auto name = [&](u32 g) {
        std::string s;
        for (u32 a = m.u32(table + 16 * g); m.u8(a) != 0; ++a) s.push_back(static_cast<char>(m.u8(a)));
        return s;
    };
    EXPECT_EQ(name(0), "ANM_DRV.sz");
    EXPECT_EQ(name(1), "ANM_DRV");
    EXPECT_EQ(name(62), "G62.sz");
    // A record is 16 bytes, with its name's address at +0 and its list's at +4. Adding the table
    // address to a 0 here would turn "no list" into a pointer to the first record.
    EXPECT_EQ(m.u32(table + 16 * 2 + 4), 0u) << "no list stays 0";
    // List entries are offsets within the file too: the second one, 0x20, becomes table + 0x20.
    EXPECT_EQ(m.u32(m.u32(table + 16 * 3 + 4) + 4), table + 0x20);
    // First, middle and last of the 63 groups. A 16-byte slot holds 2 (idle) at +4 and 4 at +12
    // after a load, and the group's block address in the separate array at 0x84DD68 is 0.
    for (u32 g : {0u, 30u, 62u}) {
        EXPECT_EQ(m.u32(0x84D978 + 16 * g + 4), 2u);
        EXPECT_EQ(m.u32(0x84D978 + 16 * g + 12), 4u);
        EXPECT_EQ(m.u32(0x84DD68 + 4 * g), 0u);
    }
}

TEST_F(Files, ANegativeListCountRelocatesNoEntry) {
    std::vector<std::uint8_t> table = write_motdata_table(motion_records(63));
    // Record 0 starts the file: its list offset is at byte 4 and its list count at byte 8, both
    // little-endian.
    const u32 list = table[4] | table[5] << 8 | table[6] << 16 | table[7] << 24;
    const u32 before = table[list] | table[list + 1] << 8;
    // All bytes 0xFF make the count -1. It has to be compared as signed, since an unsigned count
    // would be over four billion entries.
    table[8] = table[9] = table[10] = table[11] = 0xFF;
    pack = robot_loader_assets(small_bone_bin(), table);
    c->frontend.loader_pack = &pack;
    native_rob_motion_tables_init(*c);
    ASSERT_TRUE(t.loaded) << t.status;
    PcRaceMemory m = tables();
    // The address of the list is still relocated. Only the entries behind it keep the values they
    // had in the file.
    EXPECT_EQ(m.u32(m.u32(m.u32(0x84D970) + 4)), before);
}

TEST_F(Files, AFirstLoadWithoutBoneFileReadsThroughTheZeroTrailer) {
    pack = robot_loader_assets({}, write_motdata_table(motion_records(63)));
    // Removing the first record takes the bone file out of the pack altogether, which differs from
    // a bone file of length 0.
    pack.records.erase(pack.records.begin());
    c->frontend.loader_pack = &pack;
    native_rob_motion_tables_init(*c);
    EXPECT_FALSE(t.loaded);
    EXPECT_EQ(t.fault, 0u);
    // The load does not stop at the file it could not open. It goes on to a 4-byte read at address
    // 0, and the status joins both reasons.
    EXPECT_EQ(t.status, "file \\Common\\bone.bin not found: " + PcRaceUnmapped::message(0, 4));
}

// The patch loop runs over 63 names whatever the table holds. With 8 records it comes to the
// terminator, whose name address is 0, and the access there ends the load.
TEST_F(Files, TablesFewerThan63RecordsFaultOnTheTerminatorsName) {
    load(motion_records(8));
    EXPECT_FALSE(t.loaded) << "the 63 names are patched past the terminating record";
    EXPECT_EQ(t.fault, 0u);
}

TEST_F(Files, ATablesLoadOfTheSameLengthsTakesItsBlocksBack) {
    load();
    ASSERT_TRUE(t.loaded);
    const u32 next = t.next;
    const std::size_t blocks = t.heap.size();
    PcRaceMemory first = tables();
    const u32 table = first.u32(0x84D970);
    // What the groups held before the load is put back to idle and empty.
    for (u32 g : {0u, 30u, 62u}) {
        first.put32(0x84DD68 + 4 * g, 0x70002000);
        for (u32 o = 0; o < 16; o += 4) first.put32(0x84D978 + 16 * g + o, 7);
    }
    // Repeated so that a load which took even one new page each time would show in next and in the
    // block count below.
    for (int i = 0; i < 20; ++i) {
        native_rob_motion_tables_init(*c);
        ASSERT_TRUE(t.loaded) << t.status;
    }
    const PcRaceMemory after = tables();
    for (u32 g : {0u, 30u, 62u}) {
        EXPECT_EQ(after.u32(0x84DD68 + 4 * g), 0u) << g;
        EXPECT_EQ(after.u32(0x84D978 + 16 * g), 0u) << g;
        EXPECT_EQ(after.u32(0x84D978 + 16 * g + 4), 2u) << g;
        EXPECT_EQ(after.u32(0x84D978 + 16 * g + 8), 0u) << g;
        EXPECT_EQ(after.u32(0x84D978 + 16 * g + 12), 4u) << g;
    }
    EXPECT_EQ(t.next, next);
    EXPECT_EQ(t.heap.size(), blocks);
    PcRaceMemory m = tables();
    EXPECT_EQ(m.u32(0x84D970), table);
    EXPECT_EQ(m.u32(m.u32(table)), 0x2E303047u) << "relocated once, not once per load (\"G00.\")";
    // Other lengths take new blocks.
    std::vector<MotionRecordSpec> longer = motion_records(64);
    load(longer);
    ASSERT_TRUE(t.loaded);
    EXPECT_GT(t.next, next);
}

// ---------------------------------------------------------------------------
// Motion groups.

struct Groups : Files {
    OpenedInstall install;
    void SetUp() override {
        c->frontend.retail_store = &install.store;
        load();
        ASSERT_TRUE(t.loaded) << t.status;
    }
    // Tests call this after the store was opened in SetUp, so a request has to find files added
    // since then.
    void put_group(const std::string& name, std::vector<std::uint8_t> body) {
        install.install.write_sz("Anims/" + name, body);
    }
    bool request(u32 g, u32 r, std::string& error) { return native_rob_motion_group_request_4f2020(*c, g, r, error); }
};

TEST_F(Groups, RequestsAtTheirEdges) {
    put_group("G03.sz", std::vector<std::uint8_t>(3, 0));
    std::string error;
    struct Case {
        const char* what;
        u32 group;
        bool ok;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"not in the installation", 5, false, "motion group \\Anims\\G05.sz unreadable: "},
        {"a short file", 3, false, "\\Anims\\G03.sz: short .sz"},
    };
    for (const Case& k : cases) {
        const PcRaceMemory before = tables();
        const u32 slot = 0x84D978 + 16 * k.group;
        ASSERT_EQ(before.u32(slot + 4), 2u) << k.what;  // idle
        // The first refused request leaves busy set. For the second one the word already holds 1,
        // so it is no change and must not be expected in the diff.
        const bool busy = before.u32(0x84DE64) != 0;
        const auto diff = test_support::GuestDiff::writable(before);
        EXPECT_EQ(request(k.group, 7, error), k.ok) << k.what;
        // Only the start of the text is compared, because the store's own reason follows it for an
        // unreadable file.
        EXPECT_EQ(error.substr(0, k.text.size()), k.text) << k.what;
        EXPECT_EQ(t.status, error) << k.what;
        // The slot is put under way with the request word (4 to 7) and
        // busy set before the read refuses, and stays so; no group data.
        test_support::GuestWrites taken;
        taken.u32(slot + 4, 0).u32(slot + 12, 7);
        if (!busy) taken.u32(0x84DE64, 1);
        EXPECT_TRUE(diff.wrote(taken)) << k.what;
    }
    // A slot under way answers true and changes nothing.
    const PcRaceMemory under_way = tables();
    const auto kept = test_support::GuestDiff::writable(under_way);
    // Group 5 is still under way from the first case. Its request word stays 7; the 9 is not
    // stored.
    EXPECT_TRUE(request(5, 9, error));
    EXPECT_TRUE(kept.wrote(test_support::GuestWrites()));
    // Groups run from 0 to 62. The slot of group 63 would be at 0x84D978 + 16 x 63 = 0x84DD68,
    // which is already the first word of the block addresses.
    EXPECT_THROW(request(63, 0, error), std::out_of_range);
}

TEST_F(Groups, AGroupPastTheRecordCountIsSetIdleWithItsRequestWord) {
    PcRaceMemory m = tables();
    // Lowers the record count before the snapshot is taken, so this write is not part of the diff.
    // Group 10 is then past the 8 records, and no file was written for it, so an attempted read
    // would fail the request.
    m.put32(0x84DE70, 8);
    std::string error;
    const auto diff = test_support::GuestDiff::writable(m);
    EXPECT_TRUE(request(10, 0x55, error));
    // Idle again with its request word, busy cleared again, no data: only
    // the request word differs.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(0x84D978 + 16 * 10 + 12, 0x55)));
    EXPECT_EQ(t.groups, 0u);
}

TEST_F(Groups, AGroupOf1000BytesTakes996AndItsTrailer) {
    std::vector<std::uint8_t> body(1000, 0x11);
    put_group("G04.sz", body);
    // Fixes where the next block goes, so that the addresses below can be written out.
    t.next = 0x70003000;
    std::string error;
    const PcRaceMemory before = tables();
    const auto diff = test_support::GuestDiff::writable(before);
    ASSERT_TRUE(request(4, 0x66, error)) << error;
    // The last 4 of the 1000 bytes are not kept. 996 bytes and the 8-byte trailer make 1004, which
    // takes one page. The trailer lies at 0x70003000 + 0x3E4, since 996 is 0x3E4.
    EXPECT_EQ(t.next, 0x70004000u);
    // The tables: the group's block, its slot's trailer address and its
    // request word (the slot idle and busy clear again, as they were).
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x84DD68 + 16, 0x70003000)
                               .u32(0x84D978 + 64, 0x700033E4)
                               .u32(0x84D978 + 64 + 12, 0x66)));
    // The new block, which the tables did not map before, whole: 996 bytes
    // of the group, then its trailer (the block and the request word).
    std::vector<std::uint8_t> block(996, 0x11);
    // The trailer's two words in little-endian order: the block's own address, then the request
    // word.
    for (const u32 word : {0x70003000u, 0x66u})
        for (u32 k = 0; k < 4; ++k) block.push_back(static_cast<std::uint8_t>(word >> (8 * k)));
    const auto made = std::find_if(t.heap.begin(), t.heap.end(), [](const RobFileHeapBlock& b) { return b.address == 0x70003000; });
    ASSERT_NE(made, t.heap.end());
    // The block's bytes have the exact length of 1004. Only the address of the next block is
    // rounded to a page.
    EXPECT_EQ(made->bytes, block);
    EXPECT_EQ(t.groups, 1u);
    // Loaded: a second request sets the slot idle and loads nothing.
    EXPECT_TRUE(request(4, 0x67, error));
    EXPECT_EQ(t.groups, 1u);
}

TEST_F(Groups, TheHeapLimitIsCheckedIn64Bits) {
    put_group("G04.sz", std::vector<std::uint8_t>(1000, 0));
    // Leaves 0x200 = 512 bytes below 0x71000000, while the group needs 1004.
    t.next = 0x70FFFE00;
    std::string error;
    EXPECT_FALSE(request(4, 0, error));
    EXPECT_EQ(error, "RobMotion heap exhausted");
}

TEST_F(Groups, ReleaseAndReRequestReuseTheBlock) {
    put_group("G04.sz", std::vector<std::uint8_t>(1000, 0x22));
    std::string error;
    ASSERT_TRUE(request(4, 1, error)) << error;
    const u32 next = t.next;
    // A block lost in any round would move next, so many rounds must end with the value after the
    // first request.
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(native_rob_motion_group_release_4f21c0(*c, 4));
        PcRaceMemory m = tables();
        ASSERT_EQ(m.u32(0x84DD68 + 16), 0u);
        // Release puts the request word at slot + 12 back to 4, the value a tables load gives it,
        // though the request had stored 1.
        ASSERT_EQ(m.u32(0x84D978 + 76), 4u);
        ASSERT_TRUE(request(4, 1, error)) << error;
    }
    EXPECT_EQ(t.next, next);
    // The group took one page after the tables' blocks, so its block starts one page below next.
    EXPECT_EQ(tables().u32(0x84DD68 + 16), next - 0x1000);
    EXPECT_THROW(native_rob_motion_group_release_4f21c0(*c, 63), std::out_of_range);
}

// No tables are loaded here. The request has an error argument for its reason, while the release
// has none and leaves it in the status and in the race area's robot error.
TEST_F(Files, ReleaseAndRequestBeforeTheTablesSayWhy) {
    std::string error;
    EXPECT_FALSE(native_rob_motion_group_request_4f2020(*c, 1, 0, error));
    EXPECT_EQ(error, "4F2020 before the RobMotion tables");
    EXPECT_FALSE(native_rob_motion_group_release_4f21c0(*c, 1));
    EXPECT_EQ(t.status, "4F21C0 before the RobMotion tables");
    EXPECT_EQ(c->race_area_inputs.robot_error, t.status);
}

// ---------------------------------------------------------------------------
// The character load.

TEST_F(Files, CharacterLoadRelocatesEveryFileOfThePathTable) {
    OpenedInstall install;
    c->frontend.retail_store = &install.store;
    // A small character with one rigid and one skinned part. Their last values have a high half,
    // 0x0005 and 0x0009, that the load must replace with the bank.
    CharacterSpec plan;
    plan.rigid = {{3, 0x00050007}};
    plan.skinned = {{{1, 2}, 0xFFFF, 0x00090004}};
    plan.bone_map = {0, 1, 0x8002};
    plan.inverse_binds.resize(3);
    const std::vector<std::uint8_t> file = write_character(plan);
    install.install.write("Robots/chr0.bin", file);
    // The path table (0x654860) and its strings in the robots data image.
    std::vector<std::uint8_t>& data = c->race.robots.robot.data;
    // Takes a guest address and stores at its offset in the image, which begins at 0x654568.
    auto put = [&](u32 at, u32 v) { std::memcpy(data.data() + (at - 0x654568), &v, 4); };
    const char* path = "\\Robots\\chr0.bin";
    std::memcpy(data.data() + (0x654900 - 0x654568), path, std::strlen(path) + 1);
    const char* missing = "\\Robots\\none.bin";
    std::memcpy(data.data() + (0x654940 - 0x654568), missing, std::strlen(missing) + 1);
    // A path entry is 16 bytes, with the path's address at +0 and its bank at +8. The second entry
    // names a file that was not installed.
    put(0x654860, 0x654900);
    put(0x654868, 0x33);
    put(0x654870, 0x654940);
    put(0x654878, 0x34);
    native_rob_chr_load_488b80(*c);
    NativeRaceRobots& r = c->race.robots;
    // One absent file does not fail the load. It is named in the status, its data address stays 0,
    // and only the file found is counted.
    ASSERT_TRUE(r.chr_loaded) << r.chr_status;
    EXPECT_EQ(r.chr_load_count, 1u);
    EXPECT_EQ(r.chr_files, 1u);
    EXPECT_EQ(r.chr_status, "file \\Robots\\none.bin not found");
    PcRaceMemory m;
    m.map(0x82F0F0, r.robot.globals.data(), r.robot.globals.size());
    for (RobFileHeapBlock& b : r.character_heap) m.map(b.address, b.bytes.data(), b.bytes.size());
    const u32 d = m.u32(0x82F388);
    // Character blocks have their own heap, which starts where the motion tables' heap ends.
    EXPECT_EQ(d, 0x71000000u);
    EXPECT_EQ(m.u32(0x82F38C), 0u);
    EXPECT_EQ(m.u32(0x82F488), d + static_cast<u32>(file.size()));
    const u32 rigid = m.u32(d + 8), skinned = m.u32(d + 12), sub = m.u32(d + 28);
    // The high half 0x0005 gives way to 0x33 from the path entry and the low half 7 is kept.
    EXPECT_EQ(m.u32(rigid + 4), 0x00330007u) << "the bank half is the entry's bank";
    EXPECT_EQ(m.u32(skinned + 16), 0x00330004u);
    EXPECT_EQ(m.u32(d + 20), 0u) << "a zero word stays zero";
    // Words inside the sub-block are relocated against the start of the file, not of the
    // sub-block.
    EXPECT_EQ(m.u32(sub + 8), d + 4);
    EXPECT_EQ(m.u32(sub + 16), d + 12);
}

}  // namespace
