// Model banks loaded into a device that keeps its buffers: refusals of
// corrupt files (with the sums of file words that wrap in 32 bits), the
// buffers and textures of a valid bank, the frame budget on a fake clock,
// texture swaps and the object operations.
#include "bank_device.h"
#include "render/pc_model_bank.h"
#include "runtime/dev_hooks.h"
#include "scene_image.h"
#include "support/dds_writer.h"
#include "support/guest_ranges.h"
#include "support/pack_fields.h"
#include "support/pmt_bank_writer.h"


#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using namespace velora::test_support;
using velora::driving::Bytes;

// One 4 x 4 DXT1 level is a single 8-byte block, so with the 128-byte DDS header the file is 136
// bytes, the size the valid-bank test expects in the device log.
std::vector<std::uint8_t> flat_dds() { return write_dds_levels(dds_dxt_header("DXT1", 4, 4)); }
std::vector<std::uint8_t> cube_dds() {
    DdsHeader h = dds_dxt_header("DXT1", 4, 4);
    // 0xFE00 is the cube map flag 0x200 plus the six face flags 0x400 to 0x8000. The writer then
    // emits six faces of 8 bytes, so the file is 128 + 48 = 176 bytes.
    h.caps2 = 0xFE00;
    return write_dds_levels(h);
}

// One object of two parts (two streams, then one) and the given textures.
PmtBankPlan two_part_bank(std::vector<std::vector<std::uint8_t>> textures = {}) {
    PmtBankPlan plan;
    PmtObjectPlan o = pmt_node_chain_object();
    // Two streams of 24 bytes and three 16-bit indices (6 bytes); the next part has one stream of
    // 12 bytes and four indices (8 bytes). All the buffer sizes differ between the parts, so a log
    // line shows which part it came from.
    o.parts.push_back(pmt_part(2, 24, {0, 1, 2}, 0x10));
    o.parts.push_back(pmt_part(1, 12, {3, 4, 5, 6}, 0x80));
    plan.objects.push_back(o);
    plan.textures = std::move(textures);
    return plan;
}

// The objects have no parts, so loading them creates no buffers. What remains is the pure step
// count: one step for each object and one for each texture, which the budget tests rely on.
PmtBankPlan empty_objects_bank(std::uint32_t objects, std::uint32_t textures) {
    PmtBankPlan plan;
    for (std::uint32_t i = 0; i < objects; ++i) plan.objects.push_back(pmt_node_chain_object());
    for (std::uint32_t i = 0; i < textures; ++i) plan.textures.push_back(flat_dds());
    return plan;
}

// The banks are declared last because they are built on references to the other three and call the
// device again when they are destroyed, to release textures still deferred. Members die in reverse
// order, so the device outlives them.
struct Fixture {
    BankDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks{device, cache, shader_globals};
};

// A clock that moves one millisecond each time it is read.
struct FakeClock {
    // Counted in nanoseconds. A read returns the value from before the advance, so the first
    // reading is 0, the second 1000000 and so on; elapsed time therefore depends only on how often
    // the clock is read.
    std::uint64_t now = 0;
    static std::uint64_t read(void* user) {
        FakeClock& c = *static_cast<FakeClock*>(user);
        const std::uint64_t t = c.now;
        c.now += 1000000;
        return t;
    }
};

// One damaged file and how its refusal must look. The file is made by a function, so it is built
// only when its case runs.
struct Refusal {
    const char* name;
    std::function<std::vector<std::uint8_t>()> file;
    bool throws;                 // load_bank passes the error on instead of answering false
    std::string error;           // the error text, or its beginning when it ends with '*'
    const char* never_logged;    // a device call that must not happen, or null
};

bool text_matches(const std::string& text, const std::string& expected) {
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test. The star itself is cut off first.
    if (!expected.empty() && expected.back() == '*') return text.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
    return text == expected;
}

TEST(ModelBanks, CorruptFilesAreRefusedBeforeAnythingIsCreated) {
    const Refusal cases[] = {
        {"shorter than the header", [] { return std::vector<std::uint8_t>(15, 0); }, false, "PMT too small", nullptr},
        {"sections past the end",
         [] {
             // The words at 8 and 12 are the lengths of the two sections that follow the 16-byte
             // header. Here 16 + 16 + 9 = 41, one byte more than the file has.
             std::vector<std::uint8_t> f(40, 0);
             pack_put32(f, 8, 16);
             pack_put32(f, 12, 9);
             return f;
         },
         false, "PMT sections outside the archive", nullptr},
        {"section lengths whose sum wraps",
         [] {
             // 0xFFFFFFF0 + 0x20 is 0x100000010, which wraps to 0x10 in 32 bits. With the header
             // that would be 32 bytes and fit in the 64 of the file, so the sum has to be taken in
             // a wider type.
             std::vector<std::uint8_t> f(64, 0);
             pack_put32(f, 8, 0xFFFFFFF0u);
             pack_put32(f, 12, 0x20);
             return f;
         },
         false, "PMT sections outside the archive", nullptr},
        {"a header of empty sections", [] { return std::vector<std::uint8_t>(16, 0); }, true,
         "PC field outside view (+0/18 of 0)", nullptr},
        {"first object outside the system bytes",
         [] {
             // The system section is 24 bytes long and its word at 4 claims one object. The object
             // would begin at 0x18, just where the section ends, so reading its 0x3c bytes is
             // refused; the numbers in the message are hexadecimal.
             std::vector<std::uint8_t> f(16 + 24, 0);
             pack_put32(f, 8, 24);
             pack_put32(f, 16 + 4, 1);
             return f;
         },
         false, "PMT loader: PC field outside view (+18/3c of 18)", nullptr},
        {"vertex offset plus length wraps",
         [] {
             PmtBankLayout l;
             std::vector<std::uint8_t> f = write_pmt(two_part_bank(), &l);
             // The stream's offset plus the part's vertex length is 0xFFFFFFF0 + 0x20, which wraps
             // to 0x10 and would look like a range near the start of the video section. The check
             // must fail before a vertex buffer is created from it.
             pack_put32(f, l.system_at(l.objects[0].stream_records[0] + 4), 0xFFFFFFF0u);
             pack_put32(f, l.system_at(l.objects[0].parts + 28), 0x20);
             return f;
         },
         false, "PMT loader: PMT video section", "vb"},
        {"vertex length of 4 GiB",
         [] {
             PmtBankLayout l;
             std::vector<std::uint8_t> f = write_pmt(two_part_bank(), &l);
             // The offset stays as the writer put it, so the length alone, one byte short of 4
             // GiB, must cause the refusal.
             pack_put32(f, l.system_at(l.objects[0].parts + 28), 0xFFFFFFFFu);
             return f;
         },
         false, "PMT loader: PMT video section", "vb"},
        {"index offset plus length wraps",
         [] {
             PmtBankLayout l;
             std::vector<std::uint8_t> f = write_pmt(two_part_bank(), &l);
             // Index data lie in the system section, not in the video section, so this wrapping
             // pair is caught by the view's own bounds check and gives a different message. The
             // star stands for the section's size, which depends on the writer's layout.
             pack_put32(f, l.system_at(l.objects[0].index_records[0] + 4), 0xFFFFFFF0u);
             pack_put32(f, l.system_at(l.objects[0].parts + 24), 0x20);
             return f;
         },
         false, "PMT loader: PC field outside view (+fffffff0/20 of *", "ib"},
        {"texture offset plus size wraps",
         [] {
             PmtBankPlan plan;
             plan.textures.push_back(flat_dds());
             PmtBankLayout l;
             std::vector<std::uint8_t> f = write_pmt(plan, &l);
             // The size word does not count the 128-byte DDS header, so a size of 0 still asks for
             // 0x80 bytes. 0xFFFFFFF0 + 0x80 wraps to 0x70, which would pass a 32-bit check.
             pack_put32(f, l.system_at(l.texture_records + 4), 0xFFFFFFF0u);
             pack_put32(f, l.system_at(l.texture_records + 16), 0);
             return f;
         },
         false, "PMT loader: PMT video section", "texture"},
        {"texture count whose records would start past 4 GiB",
         [] {
             std::vector<std::uint8_t> f = write_pmt(PmtBankPlan{});
             // The system word at 8 is the texture count. Four bytes per entry times 0x40000000 is
             // exactly 0x100000000, which is 0 in 32 bits; the table would then seem to take no
             // room. The message shows the full product, so it was computed in 64 bits.
             pack_put32(f, 16 + 8, 0x40000000u);
             return f;
         },
         false, "PMT loader: PC field outside view (+28/100000000 of 28)", "texture"},
        {"texture size field that wraps with its header",
         [] {
             PmtBankPlan plan;
             plan.textures.push_back(flat_dds());
             PmtBankLayout l;
             std::vector<std::uint8_t> f = write_pmt(plan, &l);
             // 0xFFFFFF80 plus the 0x80 bytes of the header is 0 in 32 bits, so a wrapped total
             // would look like an empty texture that fits anywhere.
             pack_put32(f, l.system_at(l.texture_records + 16), 0xFFFFFF80u);
             return f;
         },
         false, "PMT loader: PMT video section", "texture"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own device and banks, so neither a log line nor an installed bank can
        // leak from one case into the next.
        Fixture f;
        // The text is set beforehand so that a refusal that forgot to write its reason would fail
        // the comparison. Cases that throw do not look at it.
        std::string error = "stale";
        if (c.throws) {
            try {
                f.banks.load_bank(3, c.file(), error);
                ADD_FAILURE() << "no error";
            } catch (const std::exception& e) {
                EXPECT_TRUE(text_matches(e.what(), c.error)) << e.what();
            }
        } else {
            EXPECT_FALSE(f.banks.load_bank(3, c.file(), error));
            EXPECT_TRUE(text_matches(error, c.error)) << error;
        }
        // A refused bank leaves no trace: its number stays uninstalled and nothing waits in the
        // queue, so the same number can be tried again.
        EXPECT_EQ(f.banks.model(3), nullptr);
        EXPECT_TRUE(f.banks.pending.empty());
        if (c.never_logged != nullptr) { EXPECT_TRUE(f.device.lines(c.never_logged).empty()); }
    }
}

TEST(ModelBanks, QueueingRefusesWhatOpeningRefuses) {
    Fixture f;
    std::string error;
    // Queueing already opens the file, so a bad header is reported to the caller at once instead
    // of in a later frame. The two kinds of failure stay apart here too: a short file answers
    // false, while empty sections throw.
    EXPECT_FALSE(f.banks.queue_bank(1, std::vector<std::uint8_t>(3, 0), error));
    EXPECT_EQ(error, "PMT too small");
    EXPECT_THROW(f.banks.queue_bank(1, std::vector<std::uint8_t>(16, 0), error), std::out_of_range);
    EXPECT_TRUE(f.banks.pending.empty());
    // An installed number is not opened again: even a file it would refuse
    // is taken as done, and nothing is queued.
    ASSERT_TRUE(f.banks.load_bank(2, write_pmt(empty_objects_bank(0, 0)), error)) << error;
    // The old text must be gone after a success, even one that did no work.
    error = "stale";
    EXPECT_TRUE(f.banks.queue_bank(2, std::vector<std::uint8_t>(3, 0), error));
    EXPECT_EQ(error, "");
    EXPECT_TRUE(f.banks.pending.empty());
}

TEST(ModelBanks, ValidBankCreatesItsBuffersAndTexturesInOrder) {
    Fixture f;
    PmtBankLayout l;
    const std::vector<std::uint8_t> file = write_pmt(two_part_bank({flat_dds(), cube_dds()}), &l);
    std::string error = "stale";
    // The bank gets a copy because loading writes handles into the bytes it holds; the untouched
    // original serves below as the reference for the buffer contents.
    ASSERT_TRUE(f.banks.load_bank(0x21, std::vector<std::uint8_t>(file), error)) << error;
    EXPECT_EQ(error, "");

    const std::vector<std::string> created = [&] {
        std::vector<std::string> out;
        // The log also holds other calls, such as locks, so only the creations are kept, in the
        // order they were made.
        for (const std::string& line : f.device.log)
            if (line.rfind("vb", 0) == 0 || line.rfind("ib", 0) == 0 || line.rfind("texture", 0) == 0)
                out.push_back(line);
        return out;
    }();
    // Part by part, the vertex streams come first and then the indices; the textures follow after
    // all objects.
    EXPECT_EQ(created, (std::vector<std::string>{"vb 24 0 0 1", "vb 24 0 0 1", "ib 6 0 101 1", "vb 12 0 0 1",
                                                 "ib 8 0 101 1", "texture 136", "texture 176"}));

    const PcModelBank* model = f.banks.model(0x21);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->number, 0x21u);
    EXPECT_EQ(model->object_count, 1u);
    const Bytes system = model->bytes;
    const PmtObjectLayout& o = l.objects[0];
    // Each table entry now holds the handle of a buffer holding its data.
    struct Stream {
        std::uint64_t entry;
        std::uint64_t file_offset;
        std::uint32_t length;
    };
    // The vertex table has four words per part, so the second part's first stream is at 16; the
    // index table has one word per part.
    const Stream streams[] = {
        {o.vertex_table + 0, l.video_at(o.vertex_data[0][0]), 24},
        {o.vertex_table + 4, l.video_at(o.vertex_data[0][1]), 24},
        {o.vertex_table + 16, l.video_at(o.vertex_data[1][0]), 12},
        {o.index_table + 0, l.system_at(o.index_data[0]), 6},
        {o.index_table + 4, l.system_at(o.index_data[1]), 8},
    };
    for (const Stream& s : streams) {
        const std::uint32_t handle = system.u32(s.entry);
        // The handle is looked up with count first because indexing the map with an unknown handle
        // would insert an empty buffer and hide the real failure.
        ASSERT_EQ(f.device.buffers.count(handle), 1u) << s.entry;
        EXPECT_EQ(f.device.buffers[handle],
                  std::vector<std::uint8_t>(file.begin() + s.file_offset, file.begin() + s.file_offset + s.length));
    }
    // The records the entries pointed at are untouched.
    EXPECT_EQ(system.u32(o.stream_records[0] + 4), o.vertex_data[0][0]);

    EXPECT_EQ(system.u32(20), 24u);
    const std::uint32_t t = l.texture_table;
    // The table's first word leads to the handle slots four bytes further on. The records start
    // after 16 bytes and one word per texture, so at t + 16 + 2 x 4 for these two.
    EXPECT_EQ(system.u32(t), t + 4);
    PcPmtResources* r = f.banks.resources(0x21);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->texture_table, t);
    EXPECT_EQ(r->texture_records, static_cast<std::int32_t>(t + 16 + 8));
    ASSERT_EQ(f.device.texture_requests.size(), 2u);
    const PcTextureFileRequest& flat = f.device.texture_requests[0];
    const PcTextureFileRequest& cube = f.device.texture_requests[1];
    // The device is handed a pointer straight into the bank's video bytes, not a separate buffer.
    EXPECT_EQ(flat.data, r->video + l.texture_data[0]);
    EXPECT_EQ(flat.cube, 0);
    // Each file holds a single 4 x 4 level, so the level count and mip filter in the request come
    // from the texture's kind, flat or cube, and not from the levels stored.
    EXPECT_EQ(flat.levels, 4u);
    EXPECT_EQ(flat.mip_filter, 3u);
    EXPECT_EQ(cube.cube, 1);
    EXPECT_EQ(cube.levels, 0xFFFFFFFFu);
    EXPECT_EQ(cube.mip_filter, 1u);
    for (const PcTextureFileRequest* q : {&flat, &cube}) {
        EXPECT_EQ(q->width, -1);
        EXPECT_EQ(q->pool, 1u);
        EXPECT_EQ(q->filter, 1u);
        EXPECT_EQ(q->format, 0u);
    }
    EXPECT_NE(system.u32(t + 4), 0u);
    EXPECT_NE(system.u32(t + 8), system.u32(t + 4));
}

TEST(ModelBanks, RefusedBuffersAndTexturesLeaveHandleZero) {
    Fixture f;
    f.device.refuse_buffers = true;
    f.device.refuse_textures = true;
    PmtBankLayout l;
    std::string error;
    // A device that refuses to create something does not fail the load. The bank is installed with
    // 0 in the slots concerned, so code that draws from it has to expect a zero handle.
    ASSERT_TRUE(f.banks.load_bank(2, write_pmt(two_part_bank({flat_dds()}), &l), error)) << error;
    const Bytes system = f.banks.model(2)->bytes;
    EXPECT_EQ(system.u32(l.objects[0].vertex_table), 0u);
    EXPECT_EQ(system.u32(l.objects[0].vertex_table + 16), 0u);
    EXPECT_EQ(system.u32(l.objects[0].index_table + 4), 0u);
    EXPECT_EQ(system.u32(l.texture_table + 4), 0u);
    // Without a buffer there must be no attempt to lock one.
    EXPECT_TRUE(f.device.lines("lock").empty());
}

TEST(ModelBanks, FailedLockIsAnError) {
    Fixture f;
    f.device.null_lock = true;
    std::string error;
    // Unlike a refused creation, a buffer that exists but gives no memory when locked ends the
    // load, since there is nowhere to copy the data.
    EXPECT_FALSE(f.banks.load_bank(2, write_pmt(two_part_bank()), error));
    EXPECT_EQ(error, "PMT loader: PMT buffer Lock failed (the PC would copy through an invalid pointer)");
}

TEST(ModelBanks, MaterialsAreSetUpPerPartAndMaterial) {
    install_scene_image();
    Fixture f;
    PmtBankPlan plan = two_part_bank();
    // Group type 3 gives shader kind 3 and group type 1 gives kind 2. With unlike parts, the
    // expected 3, 3, 2, 2 also fixes the order: exchanging part and material in the index would
    // give 3, 2, 3, 2.
    plan.objects[0].parts[0].group_type = 3;
    plan.objects[0].parts[1].group_type = 1;
    plan.objects[0].materials.resize(2);
    PmtBankLayout l;
    std::string error;
    ASSERT_TRUE(f.banks.load_bank(4, write_pmt(plan, &l), error)) << error;
    const Bytes system = f.banks.model(4)->bytes;
    // Binding (part i, material k) at i x 2 + k: the part's group type
    // chose the shader kind written there.
    const std::uint32_t kinds[] = {3, 3, 2, 2};
    for (std::uint32_t b = 0; b < 4; ++b) EXPECT_EQ(system.u32(l.objects[0].bindings + 24 * b + 8), kinds[b]) << b;
}

TEST(ModelBanks, EmptyBankFinishesInTwoSteps) {
    Fixture f;
    std::string error;
    ASSERT_TRUE(f.banks.queue_bank(9, write_pmt(empty_objects_bank(0, 0)), error));
    ASSERT_EQ(f.banks.pending.size(), 1u);
    // With no objects to do, the first step only moves on to the textures and answers false,
    // meaning unfinished. The second finds no textures and answers true.
    EXPECT_FALSE(f.banks.step_bank(f.banks.pending[0]));
    EXPECT_TRUE(f.banks.pending[0].textures_phase);
    EXPECT_TRUE(f.banks.step_bank(f.banks.pending[0]));
}

TEST(ModelBanks, StepsKeepToTheBudgetAndTheQueueOrder) {
    Fixture f;
    FakeClock clock;
    f.banks.clock = {&FakeClock::read, &clock};
    std::string error;
    // A: three objects and two textures, five steps; B: two steps.
    ASSERT_TRUE(f.banks.queue_bank(1, write_pmt(empty_objects_bank(3, 2)), error));
    ASSERT_TRUE(f.banks.queue_bank(2, write_pmt(empty_objects_bank(0, 0)), error));
    // An empty file would be refused if it were opened, so the true answer shows that the pending
    // entry was found first. No second entry is added: the last one is still bank 2 below.
    EXPECT_TRUE(f.banks.queue_bank(1, {}, error));  // already pending
    EXPECT_TRUE(f.banks.bank_queued(1));

    struct Step {
        double budget;
        std::uint32_t objects_done;
        std::uint32_t textures_done;
        bool a_installed;
    };
    // Each clock read moves 1 ms: a budget of 1.5 ms allows two steps, a
    // budget of 0 still one.
    const Step steps[] = {{1.5, 2, 0, false}, {1.5, 3, 1, false}, {0.0, 3, 1, true}};
    for (const Step& s : steps) {
        f.banks.step_banks(s.budget);
        EXPECT_EQ(f.banks.model(1) != nullptr, s.a_installed);
        // Once A is installed it leaves the queue and entry 0 is B, so A's cursor can be checked
        // only before that.
        if (!s.a_installed) {
            EXPECT_EQ(f.banks.pending[0].cursor.objects_done, s.objects_done);
            EXPECT_EQ(f.banks.pending[0].cursor.textures_done, s.textures_done);
        }
        // B waits untouched behind A.
        const PcModelBanks::PendingBank& b = f.banks.pending.back();
        EXPECT_EQ(b.number, 2u);
        EXPECT_FALSE(b.textures_phase);
    }
    // Even a zero budget makes one step per call, so a bank of two steps needs two calls and the
    // queue can never stall.
    f.banks.step_banks(0.0);
    f.banks.step_banks(0.0);
    EXPECT_NE(f.banks.model(2), nullptr);
    EXPECT_TRUE(f.banks.pending.empty());
    EXPECT_FALSE(f.banks.bank_queued(2));
}

// With no clock of its own, the host's fixed clock moves each reading by
// one millisecond: a 1.5 ms budget is two steps a frame on any machine.
TEST(ModelBanks, TheFixedClockGivesEveryBudgetTheSameSteps) {
    // The flag is shared by the whole process. Clearing it in a destructor also covers the early
    // return of a failed ASSERT, which would otherwise leave the fixed clock on for later tests.
    struct FixedClockScope {
        FixedClockScope() { velora::platform::dev_hooks().fixed_clock = true; }
        ~FixedClockScope() { velora::platform::dev_hooks().fixed_clock = false; }
    } fixed;
    Fixture f;
    std::string error;
    ASSERT_TRUE(f.banks.queue_bank(1, write_pmt(empty_objects_bank(3, 2)), error));
    const std::uint32_t objects[] = {2, 3};
    const std::uint32_t textures[] = {0, 1};
    for (std::size_t k = 0; k < 2; ++k) {
        f.banks.step_banks(1.5);
        ASSERT_EQ(f.banks.pending.size(), 1u);
        EXPECT_EQ(f.banks.pending[0].cursor.objects_done, objects[k]) << k;
        EXPECT_EQ(f.banks.pending[0].cursor.textures_done, textures[k]) << k;
    }
    // Only the fifth step is left, so the bank is installed although the budget would allow
    // another.
    f.banks.step_banks(1.5);
    EXPECT_NE(f.banks.model(1), nullptr);
}

TEST(ModelBanks, FailingPendingBankIsDroppedAndTheNextGoesOn) {
    Fixture f;
    FakeClock clock;
    f.banks.clock = {&FakeClock::read, &clock};
    PmtBankLayout l;
    std::vector<std::uint8_t> bad = write_pmt(two_part_bank(), &l);
    pack_put32(bad, l.system_at(l.objects[0].parts + 28), 0xFFFFFFFFu);
    std::string error;
    // The damage is in a part's vertex length, which opening does not look at, so the bank is
    // accepted here and fails only when a step tries to load that object.
    ASSERT_TRUE(f.banks.queue_bank(5, std::move(bad), error));
    ASSERT_TRUE(f.banks.queue_bank(6, write_pmt(empty_objects_bank(0, 0)), error));
    // The budget is large enough for everything, so one call must drop bank 5 and still take bank
    // 6 through both its steps. With no caller waiting, the error is kept in the banks under the
    // bank's number.
    f.banks.step_banks(100.0);
    EXPECT_EQ(f.banks.loader_failures, 1u);
    EXPECT_EQ(f.banks.last_loader_error, "bank 5: PMT loader: PMT video section");
    EXPECT_EQ(f.banks.model(5), nullptr);
    EXPECT_NE(f.banks.model(6), nullptr);
}

TEST(ModelBanks, LoadingAPendingBankFinishesThatEntry) {
    Fixture f;
    std::string error;
    ASSERT_TRUE(f.banks.queue_bank(7, write_pmt(empty_objects_bank(2, 1)), error));
    f.banks.step_bank(f.banks.pending[0]);
    // Three bytes are too short for a header, so success proves that the queued file was used and
    // the new bytes ignored. The load goes on from the step already made, and the two objects
    // counted below come from the queued file.
    ASSERT_TRUE(f.banks.load_bank(7, std::vector<std::uint8_t>{1, 2, 3}, error)) << error;
    EXPECT_TRUE(f.banks.pending.empty());
    ASSERT_NE(f.banks.model(7), nullptr);
    EXPECT_EQ(f.banks.model(7)->object_count, 2u);
    EXPECT_TRUE(f.banks.load_bank(7, {}, error));
}

TEST(ModelBanks, TextureSwapsBeforeInstallAreAppliedAtInstall) {
    Fixture f;
    // The upper half of a resource number is the bank and the lower half the index, so 0x70000 is
    // texture 0 of bank 7 and 0x80001 below is texture 1 of bank 8.
    EXPECT_EQ(f.banks.texture_swap_406630(0x70000, 0x500), 1u);
    EXPECT_EQ(f.banks.texture_swap_406630(0x70000, 0x501), 1u);  // replaces the first
    EXPECT_EQ(f.banks.swaps_deferred, 1u);
    // A deferred swap holds its own reference. The new texture is taken before the old one is let
    // go, so giving the same texture twice could not drop it to zero in between.
    EXPECT_EQ(f.device.log, (std::vector<std::string>{"add_ref 500", "add_ref 501", "release 500"}));
    ASSERT_EQ(f.banks.deferred_swaps.size(), 1u);
    EXPECT_EQ(f.banks.deferred_swaps[0].texture, 0x501u);
    f.banks.texture_swap_406630(0x80001, 0x600);  // another bank: kept

    PmtBankLayout l;
    std::string error;
    f.device.log.clear();
    ASSERT_TRUE(f.banks.load_bank(7, write_pmt(empty_objects_bank(0, 1), &l), error));
    // The loaded texture was the device's last creation; the swap put the
    // deferred texture in its slot.
    const std::uint32_t loaded = f.device.next;
    EXPECT_EQ(f.banks.model(7)->bytes.u32(l.texture_table + 4), 0x501u);
    EXPECT_EQ(f.device.lines("add_ref"), std::vector<std::string>{"add_ref 501"});
    char released_loaded[32];
    std::snprintf(released_loaded, sizeof released_loaded, "release %x", loaded);
    // Installing takes a reference for the slot, releases the texture the loader created, then
    // gives back the reference the deferred entry held. The slot is left as the one owner of
    // 0x501.
    EXPECT_EQ(f.device.lines("release"), (std::vector<std::string>{released_loaded, "release 501"}));
    EXPECT_EQ(f.banks.swaps_applied, 1u);
    ASSERT_EQ(f.banks.deferred_swaps.size(), 1u);
    EXPECT_EQ(f.banks.deferred_swaps[0].resource, 0x80001u);
    // Installed: a swap writes the slot at once; an index past the count
    // changes nothing but still counts.
    PcModelBank bank = *f.banks.model(7);
    EXPECT_EQ(f.banks.texture_swap_406630(0x70000, 0x700), 1u);
    EXPECT_EQ(bank.bytes.u32(l.texture_table + 4), 0x700u);
    EXPECT_EQ(f.banks.texture_swap_406630(0x70001, 0x701), 1u);
    // One swap applied at install and two afterwards, the one with index 1 included, although the
    // bank has a single texture.
    EXPECT_EQ(f.banks.swaps_applied, 3u);
}

TEST(ModelBanks, SwapOnABankWithoutTextureTableIsRefused) {
    Fixture f;
    std::string error;
    std::unique_ptr<PcModelBanks::Bank> bank = f.banks.open_bank(write_pmt(empty_objects_bank(1, 1)), error);
    ASSERT_NE(bank, nullptr);
    PcPmtLoadCursor cursor;
    // The load is begun for the objects only and the bank is then installed by hand, so its
    // texture table has not been set up. Swaps must be refused in that state without taking a
    // reference, hence the empty log.
    pmt_objects_begin_42e490(bank->resources, cursor);
    f.banks.install_bank(8, std::move(bank));
    EXPECT_EQ(f.banks.texture_swap_406630(0x80000, 0x900), 0u);
    EXPECT_EQ(f.banks.swaps_refused, 1u);
    EXPECT_TRUE(f.device.log.empty());
}

TEST(ModelBanks, DeferredTexturesAreReleasedOnceWhenTheBanksGo) {
    BankDevice device;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    {
        PcModelBanks banks(device, cache, shader_globals);
        banks.texture_swap_406630(0x30002, 0x444);
        // Clearing the log drops the add_ref of the deferral. The inner scope ends the banks while
        // the device still lives, so the log then holds just what their destructor did.
        device.log.clear();
    }
    EXPECT_EQ(device.log, std::vector<std::string>{"release 444"});
}

TEST(ModelBanks, ObjectOperations) {
    Fixture f;
    PmtBankPlan plan = two_part_bank();
    plan.objects.push_back(pmt_node_chain_object());  // no parts
    plan.objects[0].nodes[0].flags = 0xF0F3;
    PmtBankLayout l;
    std::string error;
    ASSERT_TRUE(f.banks.load_bank(3, write_pmt(plan, &l), error)) << error;
    const Bytes system = f.banks.model(3)->bytes;
    // A part record is 44 bytes long with its group type at 40.
    const std::uint64_t group0 = l.objects[0].parts + 40, group1 = l.objects[0].parts + 44 + 40;

    struct Case {
        const char* name;
        std::function<std::uint32_t()> call;
        std::uint32_t result;
        std::uint32_t group0, group1, flags;
    };
    // The cases run in order on one bank, and the last three numbers are the state expected after
    // each call. That is why both group words stay 9 through all the mesh flag cases. The last
    // case works out as 0xF0F3 & 0xFF0F = 0xF003, then | 0x0004 = 0xF007.
    const Case cases[] = {
        {"group type: no resource", [&] { return f.banks.object_group_type_4066d0(0xFFFFFFFFu, 9); }, 0, 0, 0, 0xF0F3},
        {"group type: bank not installed", [&] { return f.banks.object_group_type_4066d0(0x40000, 9); }, 0, 0, 0,
         0xF0F3},
        {"group type: index past the objects", [&] { return f.banks.object_group_type_4066d0(0x30002, 9); }, 0, 0, 0,
         0xF0F3},
        {"group type: no parts", [&] { return f.banks.object_group_type_4066d0(0x30001, 9); }, 1, 0, 0, 0xF0F3},
        {"group type: every part", [&] { return f.banks.object_group_type_4066d0(0x30000, 9); }, 1, 9, 9, 0xF0F3},
        {"mesh flags: no resource", [&] { return f.banks.object_mesh_flags_406730(0xFFFFFFFFu, 0, 0); }, 0, 9, 9,
         0xF0F3},
        {"mesh flags: bank not installed", [&] { return f.banks.object_mesh_flags_406730(0x40000, 0, 0); }, 0, 9, 9,
         0xF0F3},
        {"mesh flags: index past the objects", [&] { return f.banks.object_mesh_flags_406730(0x30002, 0, 0); }, 0, 9,
         9, 0xF0F3},
        {"mesh flags: and, then or", [&] { return f.banks.object_mesh_flags_406730(0x30000, 0xFF0F, 0x0004); }, 1,
         9, 9, 0xF007},
    };
    // Each call writes at most the two group words and the node's flags,
    // and nothing else of the bank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot and the list of expected writes must both be made before the call. A word
        // that already has its expected value is left off the list, so a refused call has to leave
        // the bank unchanged.
        const velora::test_support::GuestDiff diff(std::span<const std::uint8_t>(system.data, system.size), 0);
        velora::test_support::GuestWrites w;
        for (const auto& [at, v] : {std::pair{group0, c.group0}, {group1, c.group1}, {l.objects[0].nodes, c.flags}})
            if (system.u32(at) != v) w.u32(static_cast<std::uint32_t>(at), v);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST(ModelBanks, ObjectShadersCheckTheBankTable) {
    Fixture f;
    try {
        // The bank number here is 0x223, one past the last of the table, 0x222. The check comes
        // before any device call, as the empty log shows.
        f.banks.object_shaders_4103f0(0x2230000, 1);
        ADD_FAILURE();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "4103F0: resource outside the 7C2800 bank table");
    }
    EXPECT_TRUE(f.device.log.empty());
    // A number inside the table whose bank is not installed is no error: the answer is 0, but the
    // vertex shader has been unset by then.
    EXPECT_EQ(f.banks.object_shaders_4103f0(0x2220000, 1), 0u);
    EXPECT_EQ(f.device.log, std::vector<std::string>{"vs 0"});
    f.device.log.clear();
    EXPECT_EQ(f.banks.object_shaders_4103f0(0x222FFFF, 1), 0u);  // the table's last resource: no throw
    EXPECT_EQ(f.device.log, std::vector<std::string>{"vs 0"});
    std::string error;
    ASSERT_TRUE(f.banks.load_bank(3, write_pmt(two_part_bank()), error));
    f.device.log.clear();
    EXPECT_EQ(f.banks.object_shaders_4103f0(0x30000, 1), 1u);  // no materials
    EXPECT_EQ(f.banks.object_shaders_4103f0(0x30001, 1), 0u);  // no such object
    EXPECT_EQ(f.device.log, (std::vector<std::string>{"vs 0", "vs 0"}));
    // An object without parts is done at once, whatever its materials.
    PmtBankPlan no_parts;
    no_parts.objects.push_back(pmt_node_chain_object());
    ASSERT_TRUE(f.banks.load_bank(4, write_pmt(no_parts), error)) << error;
    f.device.log.clear();
    EXPECT_EQ(f.banks.object_shaders_4103f0(0x40000, 1), 1u);
    EXPECT_EQ(f.device.log, std::vector<std::string>{"vs 0"});
}

// An object of parts and materials sets up the binding of every part with
// every material, part by part, each under the kind asked.
TEST(ModelBanks, ObjectShadersBindEachPartWithEachMaterial) {
    velora::test_support::install_scene_image();
    Fixture f;
    PmtBankPlan plan = two_part_bank();
    plan.objects[0].materials.resize(2);
    PmtBankLayout l;
    std::string error;
    ASSERT_TRUE(f.banks.load_bank(5, write_pmt(plan, &l), error)) << error;
    Bytes system = f.banks.model(5)->bytes;
    const std::uint64_t bindings = l.objects[0].bindings;
    // The load already filled these bindings, so every kind word gets a mark of its own, 0xB0 to
    // 0xB3. The kind written by the call then shows as a change in all four. The marks must be in
    // place before the snapshot.
    for (std::uint32_t b = 0; b < 4; ++b) system.put32(bindings + 24 * b + 8, 0xB0 + b);
    const velora::test_support::GuestDiff diff(std::span<const std::uint8_t>(system.data, system.size), 0);
    EXPECT_EQ(f.banks.object_shaders_4103f0(0x50000, 3), 1u);
    // Every binding the same fixed shader of kind 3: the shader and its
    // declaration the cache answers (one pair for all four), the kind, no
    // link key, and the fixed flag; nothing else of the bank.
    const std::uint32_t shader = system.u32(bindings), declaration = system.u32(bindings + 4);
    EXPECT_NE(shader, 0u);
    EXPECT_NE(declaration, 0u);
    velora::test_support::GuestWrites w;
    for (std::uint32_t b = 0; b < 4; ++b) {
        const auto at = static_cast<std::uint32_t>(bindings + 24 * b);
        w.u32(at, shader).u32(at + 4, declaration).u32(at + 8, 3).u32(at + 12, 0xFFFFFFFFu).u32(at + 20, 1);
    }
    EXPECT_TRUE(diff.wrote(w));
}

}  // namespace
