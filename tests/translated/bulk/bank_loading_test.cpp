// The racer record table and the resource load latch, the preparation of a
// loaded animation file, the sprite and animation bank loading steps, the
// robot motion groups' loading step, and the sprite animation slots with the
// screen matrix.
#include <array>
#include <cmath>
#include <deque>

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"
#include "support/thrown.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// ---- Racer record table and resource load latch ------------------------------------

constexpr std::uint32_t kRacers = 0x957A6C, kFree = 0x580BC2;

// Lays out the 0x9C byte table these tests run on: eight record pointers, the pointer to the block
// at +0x20, just past them, and at +0x98 the record count that the freeing test sets. The load
// latch is a separate word at 0x95B224.
class RacerTableTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kRacers, 0x9C);
        f.block(0x95B224, 4);
        // Each pointer carries its index, so a returned value names the record picked: index 2
        // gives 0x0C000200 and index 7 gives 0x0C000700.
        for (std::uint32_t n = 0; n < 8; ++n) f.put32(kRacers + 4 * n, 0x0C000000 + 0x100 * n);
        f.put32(0x957A8C, 0x0C100000);
        f.put32(0x957AF8, 0xFEEDF00D);
        f.stand_in(kFree, 0);
    }
};

TEST_F(RacerTableTest, RecordsAndWords) {
    // The word at 0x957AA0 is the index that an argument of -1 falls back on, so -1 and 2 must
    // answer the same record here.
    f.put32(0x957AA0, 2);
    EXPECT_EQ(f.run(0x42E030, 0, {0xFFFFFFFF}).eax, 0x0C000200u) << "-1: the current participant";
    EXPECT_EQ(f.run(0x42E030, 0, {2}).eax, 0x0C000200u);
    EXPECT_EQ(f.run(0x42E030, 0, {7}).eax, 0x0C000700u);
    const auto r = f.run(0x42E050, 0, {});
    EXPECT_EQ(r.eax, 0x0C100000u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.run(0x42E0A0, 0, {}).eax, 0xFEEDF00Du);
    EXPECT_TRUE(f.calls.empty());
}

// Records are freed in index order and the block last. The count is read as signed: 0 and -1 both
// free the block alone, where an unsigned reading of -1 would run far past the eight pointers.
TEST_F(RacerTableTest, FreeRecordsThenTheBlock) {
    struct Case {
        std::int32_t count;
        std::vector<std::uint32_t> freed;
    } cases[] = {{0, {0x0C100000}},
                 {-1, {0x0C100000}},
                 {3, {0x0C000000, 0x0C000100, 0x0C000200, 0x0C100000}}};
    for (const Case& c : cases) {
        f.calls.clear();
        f.put32(0x957B04, static_cast<std::uint32_t>(c.count));
        f.put32(0x95B224, 1);  // the load latch struck
        // Taken after the count and the latch are set, so the empty write set below speaks for the
        // call alone: the pointers stay in the table and the latch stays at 1.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x42E060, 0, {}).removed, 0u);
        std::vector<std::uint32_t> freed;
        for (const auto& call : f.calls_to(kFree)) freed.push_back(call.args[0]);
        EXPECT_EQ(freed, c.freed) << c.count;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the caller clears the table";
    }
}

// The call answers the latch's value from before it and leaves it at 1. The first caller therefore
// gets 0 and goes on to load, and later callers get 1.
TEST_F(RacerTableTest, LoadLatch) {
    const auto first = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x42E0B0, 0, {}).eax, 0u);
    EXPECT_TRUE(first.wrote(test_support::GuestWrites().u32(0x95B224, 1)));
    EXPECT_EQ(f.run(0x42E0B0, 0, {}).eax, 1u);
    const auto again = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x42E0B0, 0, {}).eax, 1u);
    EXPECT_TRUE(again.wrote(test_support::GuestWrites())) << "a set latch stays as it is";
}

// ---- Animation file preparation --------------------------------------------------

constexpr std::uint32_t kData = 0x956938, kFile = 0x1000000, kFileBytes = 0x1000;

// Gives the preparation a file of 0x1000 bytes followed by as many bytes of other heap, so a write
// that strays past the file's end lands in mapped memory and shows up in a diff instead of going
// unnoticed.
class PrepareTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x9565AC, 0x956B94 - 0x9565AC);
        // The file, and after it more of the heap it was read into.
        f.block(kFile, 2 * kFileBytes);
        loaded(8);
    }
    // Bank 32 + i holds the file: its data word, and the handle the take
    // leaves, the address of the trailer after the file's bytes.
    void loaded(std::uint32_t i, std::uint32_t bytes = kFileBytes) {
        // Index i stands for bank 32 + i: index 8 is bank 40. The file's size is stored nowhere;
        // it follows from the handle minus the data address, here 0x1001000 - 0x1000000 = 4096
        // bytes.
        f.put32(kData + 4 * i, kFile);
        f.put32(0x9565B0 + 12 * i + 8, kFile + bytes);
    }
    // Offsets count from the file's start, as the words inside an unprepared file do. Once
    // prepared, the same words hold guest addresses, so the expectations add kFile.
    void word(std::uint32_t offset, std::uint32_t v) { f.put32(kFile + offset, v); }
    std::uint32_t at(std::uint32_t offset) const { return f.u32(kFile + offset); }
};

// The file opens with a table of scene offsets that a zero word ends. With the first word 0 the
// table is empty, and the 0x40 behind the end must be left as it is rather than rebased as a
// scene.
TEST_F(PrepareTest, EmptyTableLeavesTheFile) {
    f.put32(kData + 4 * 8, kFile);
    word(4, 0x40);
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x429AC0, 0, {}, 8);
    EXPECT_EQ(r.eax, 8u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// Builds one file with each kind of record and follows every offset through the rebasing. A scene
// holds a component count and offset, then a footage count and offset; a component has its layers
// at +28 and +32; a footage record has its frames at +12 and +16. Layers are 76 bytes apart,
// footage records 24 and frames 20.
TEST_F(PrepareTest, ScenesComponentsLayersFootageAndFrames) {
    f.put32(kData + 4 * 8, kFile);  // bank 40
    // Two scenes, at 0x10 and 0x40, then the zero that ends the table. The end word must still be
    // 0 after the preparation.
    word(0x00, 0x10);
    word(0x04, 0x40);
    word(0x08, 0);
    // Scene A: one component, two footage records.
    word(0x10, 1);
    word(0x14, 0x100);
    word(0x18, 2);
    word(0x1C, 0x200);
    // Scene B: no components and no footage, offsets 0.
    // The component: two layers.
    word(0x100 + 28, 2);
    word(0x100 + 32, 0x300);
    // Layer 0: flags 0x05, +12 is 0.
    const std::uint32_t l0 = 0x300, l1 = 0x300 + 76;
    word(l0 + 8, 0x10);
    for (std::uint32_t n = 0; n < 6; ++n) word(l0 + 48 + 4 * n, 0x11 + n);
    // Bit n of the byte at +73 says whether word n of the six at +48 is an offset. 0x05 sets bits
    // 0 and 2, so 0x11 and 0x13 gain the file's address while 0x12, 0x14, 0x15 and 0x16 remain
    // plain values.
    f.put8(kFile + l0 + 73, 0x05);
    // Layer 1: flags 0x3F, its +60 is 0.
    word(l1 + 8, 0x20);
    word(l1 + 12, 0x24);
    // Word 3 is 0 although its flag bit is set below: an offset of 0 means none and must stay 0,
    // or later code would take the file's start for data.
    for (std::uint32_t n = 0; n < 6; ++n) word(l1 + 48 + 4 * n, n == 3 ? 0 : 0x21 + n);
    f.put8(kFile + l1 + 73, 0x3F);
    // Footage 0: two frames; footage 1: no frames, an offset all the same.
    word(0x200 + 12, 2);
    // Footage 0 has frames at 0x400 and 0x414. Footage 1 has a frame count of 0, yet its own
    // offset is still rebased; what must stay untouched is the word at 0x500 that it leads to.
    word(0x200 + 16, 0x400);
    word(0x218 + 12, 0);
    word(0x218 + 16, 0x500);
    word(0x400, 5);
    // Bit 16 is set beforehand to tell an OR from a store. Bank 40 shifted up is 0x280000, and
    // 0x10007 | 0x280000 = 0x290007; storing the bank in the upper half would leave 0x280007.
    word(0x414, 0x10007);
    word(0x500, 9);

    const auto r = f.run(0x429AC0, 0, {}, 8);
    EXPECT_EQ(r.eax, 0u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(at(0x00), kFile + 0x10);
    EXPECT_EQ(at(0x04), kFile + 0x40);
    EXPECT_EQ(at(0x08), 0u);
    EXPECT_EQ(at(0x14), kFile + 0x100);
    EXPECT_EQ(at(0x1C), kFile + 0x200);
    // Scene B sits at 0x40, so its component offset is the word at 0x44 and its footage offset the
    // word at 0x4C.
    EXPECT_EQ(at(0x44), 0u) << "scene B's offsets stay none";
    EXPECT_EQ(at(0x4C), 0u);
    EXPECT_EQ(at(0x100 + 32), kFile + 0x300);
    EXPECT_EQ(at(l0 + 8), kFile + 0x10);
    EXPECT_EQ(at(l0 + 12), 0u);
    const std::uint32_t want0[6] = {kFile + 0x11, 0x12, kFile + 0x13, 0x14, 0x15, 0x16};
    for (std::uint32_t n = 0; n < 6; ++n) EXPECT_EQ(at(l0 + 48 + 4 * n), want0[n]) << "layer 0 word " << n;
    EXPECT_EQ(at(l1 + 8), kFile + 0x20);
    EXPECT_EQ(at(l1 + 12), kFile + 0x24);
    for (std::uint32_t n = 0; n < 6; ++n)
        EXPECT_EQ(at(l1 + 48 + 4 * n), n == 3 ? 0u : kFile + 0x21 + n) << "layer 1 word " << n;
    EXPECT_EQ(at(0x200 + 16), kFile + 0x400);
    EXPECT_EQ(at(0x218 + 16), kFile + 0x500);
    EXPECT_EQ(at(0x400), 0x280005u);
    EXPECT_EQ(at(0x414), 0x290007u) << "the bank ORed in, not stored";
    EXPECT_EQ(at(0x500), 9u) << "a footage of no frames changes none";
}

// Runs the layer step and the frame step on their own, since each takes inputs in registers: the
// layer step expects the file's address in edx and must hand it back unchanged, and the frame step
// expects the scene in ebx.
TEST_F(PrepareTest, LayerAndFrameStepsKeepTheirRegisters) {
    word(0x10 + 8, 0x20);
    // Flag 0x02 marks word 1 alone, the one at +52, so 0x30 there becomes an address. The offset
    // at +8 is rebased whatever the flags say.
    f.put8(kFile + 0x10 + 73, 0x02);
    word(0x10 + 52, 0x30);
    f.registers.edx = kFile;
    auto r = f.run(0x48BD40, 0, {}, kFile + 0x10);
    EXPECT_EQ(r.eax, kFile + 0x10);
    EXPECT_EQ(r.edx, kFile) << "D kept in edx";
    EXPECT_EQ(at(0x10 + 8), kFile + 0x20);
    EXPECT_EQ(at(0x10 + 52), kFile + 0x30);
    // A prepared scene: three footage records, one with a negative frame count.
    loaded(42);
    const std::uint32_t scene = kFile + 0x100;
    word(0x108, 3);
    // The scene counts as prepared already, so its footage pointer and the frame pointers below
    // are guest addresses, not offsets into the file.
    word(0x10C, kFile + 0x200);
    word(0x200 + 12, 1), word(0x200 + 16, kFile + 0x300);
    // The count is -1 as a signed number. Read as unsigned it would send the step through four
    // billion frames; the 0x44 at 0x310 shows that none was touched.
    word(0x218 + 12, 0xFFFFFFFF), word(0x218 + 16, kFile + 0x310);
    word(0x230 + 12, 2), word(0x230 + 16, kFile + 0x320);
    word(0x310, 0x44);
    f.registers.ebx = scene;
    r = f.run(0x429B00, 0, {74});
    EXPECT_EQ(r.eax, 3u);
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(at(0x300), 74u << 16);
    EXPECT_EQ(at(0x310), 0x44u) << "a negative frame count changes no frame";
    // The third record has two frames 20 bytes apart, at 0x320 and 0x334, and both must carry the
    // bank: 74 << 16 is 0x4A0000.
    EXPECT_EQ(at(0x320), 74u << 16);
    EXPECT_EQ(at(0x334), 74u << 16);
    EXPECT_TRUE(f.calls.empty());
}

// A damaged file: a count or an offset that leads outside the file's bytes
// (here into the heap after it, where the game would add or OR into another
// block) refuses the bank before anything of the file is changed.
TEST_F(PrepareTest, ADamagedFileIsRefusedBeforeAnythingChanges) {
    using test_support::thrown;
    // One damaged file: the words put into an otherwise zeroed file, the part of the refusal's
    // text that must appear, and the size the bank's handle gives the file. An empty refusal
    // checks no more than the common opening of the message.
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> words;
        const char* refusal;
        std::uint32_t bytes = kFileBytes;
    } cases[] = {
        // Every word of a file that its table fills is read as a scene.
        {"a scene table without its end", {{0x0, 0x4}, {0x4, 0x4}, {0x8, 0x4}, {0xC, 0x4}}, "", 16},
        {"a scene past the file", {{0x0, kFileBytes}}, "a scene outside its 4096 bytes"},
        {"components without an array", {{0x0, 0x10}, {0x10, 1}}, "a component outside"},
        {"a component array running past the end", {{0x0, 0x10}, {0x10, 2}, {0x14, kFileBytes - 40}},
         "a component outside"},
        {"layers past the end", {{0x0, 0x10}, {0x10, 1}, {0x14, 0x100}, {0x100 + 28, 60}, {0x100 + 32, 0x200}},
         "a layer outside"},
        {"footage in the heap after the file", {{0x0, 0x10}, {0x18, 1}, {0x1C, kFileBytes + 0x10}},
         "a footage record outside"},
        {"frames in the heap after the file",
         {{0x0, 0x10}, {0x18, 1}, {0x1C, 0x200}, {0x200 + 12, 2}, {0x200 + 16, kFileBytes - 20}},
         "a frame outside"},
        {"a second scene's frames far away",
         {{0x0, 0x10}, {0x4, 0x40}, {0x18, 1}, {0x1C, 0x200}, {0x200 + 12, 1}, {0x200 + 16, 0x300},
          {0x40 + 8, 1}, {0x40 + 12, 0x220}, {0x220 + 12, 1}, {0x220 + 16, 0xFFFFF000}},
         "a frame outside"},
    };
    // The layer case asks for 60 layers of 76 bytes at 0x200: 4560 bytes where 3584 are left. In
    // the frame case with two frames at 4076, the first fills the last 20 bytes exactly and the
    // second starts at the file's end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file and the heap after it, so words of an earlier case cannot cause or hide
        // the refusal being looked for.
        f.write(kFile, std::vector<std::uint8_t>(2 * kFileBytes, 0));
        loaded(8, c.bytes);
        for (const auto& [o, v] : c.words) word(o, v);
        // The last case needs this most. Its first scene is whole and the second one's frame
        // offset is bad, so an empty diff proves that the entire file is checked before the first
        // word is rebased. That offset, 0xFFFFF000, also wraps: added to the file's address it
        // gives 0xFFF000, below the file.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const std::string text = thrown<std::runtime_error>([&] { f.run(0x429AC0, 0, {}, 8); });
        EXPECT_NE(text.find(std::string("animation bank 40: its file is damaged: ") + c.refusal), std::string::npos)
            << text;
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "nothing of the file, the heap or the bank changed";
    }
    // The same file whole is prepared.
    f.write(kFile, std::vector<std::uint8_t>(2 * kFileBytes, 0));
    loaded(8);
    // The two frames of 20 bytes at 4056 end exactly at 4096. This is the last position that fits,
    // so the bounds check must accept a record that touches the file's end.
    word(0x0, 0x10), word(0x18, 1), word(0x1C, 0x200), word(0x200 + 12, 2), word(0x200 + 16, kFileBytes - 40);
    EXPECT_EQ(f.run(0x429AC0, 0, {}, 8).eax, 0u);
    EXPECT_EQ(at(kFileBytes - 40), 40u << 16);
    EXPECT_EQ(at(kFileBytes - 20), 40u << 16);
    // A file no loaded bank holds, or one whose handle lies before it.
    f.put32(0x9565B0 + 12 * 8 + 8, kFile - 4);
    EXPECT_NE(thrown<std::runtime_error>([&] { f.run(0x429AC0, 0, {}, 8); }).find("that no loaded bank holds"),
              std::string::npos);
}

// The scene step takes the scene and the file's address. A scene of 0 must return before any field
// is read or rebased.
TEST_F(PrepareTest, NullSceneReturnsAtOnce) {
    f.put32(kFile, 0x1234);  // the file's first word
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x48BDD0, 0, {0, kFile});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
}

// ---- Sprite and animation bank loading steps ----------------------------------------

constexpr std::uint32_t kSpriteBanks = 0x956D88, kRequest = 0x9565AC, kAnim = 0x9565B0, kLatch = 0x95B254;
constexpr std::uint32_t kSpriteNames = 0x639CB8, kAnimNames = 0x755860, kModes = 0x956A68;
constexpr std::uint32_t kLanguage = 0x4493C0, kLoadSprites = 0x42FE20, kSubmit = 0x44FD80, kFinished = 0x44F880,
                        kTake = 0x44FC60, kFreeHandle = 0x440CD0;
// The slot is number 2 of a row of 48-byte slots, and the file the take delivers is 0x100 bytes
// long, which is the 256 the damaged file's message reports.
constexpr std::uint32_t kSlot = 0x7D34D0 + 48 * 2, kLoadedFile = 0x1100000, kLoadedEnd = kLoadedFile + 0x100;

// Starts with every bank settled, so a test has to reopen the banks it wants stepped. Sprite banks
// are 44-byte records with their state at +20, where 3 is settled. Animation banks are 12-byte
// records holding a loaded mark, a state and a handle, where state 2 is settled.
class BankStepTest : public RaceSetupTest {
protected:
    // What the submit and the finished poll answer. The callees read both members at each call, so
    // a test can change them between two steps.
    std::uint32_t slot_answer = kSlot;
    std::uint32_t finished = 0;

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x9565AC, 0x956B94 - 0x9565AC);
        f.block(kSpriteBanks, 0x957A6C - kSpriteBanks);
        f.block(kLatch, 4);
        f.block(kLoadedFile, 0x100);
        // Six languages of 75 names each, with the languages one after another: the name of bank b
        // in language l is entry 75 * l + b. Every entry gets an address of its own, so a test can
        // tell which one was used.
        std::vector<std::uint32_t> names(75 * 6);
        for (std::uint32_t i = 0; i < names.size(); ++i) names[i] = 0x640000 + 0x20 * i;
        f.image32(kSpriteNames, names);
        std::vector<std::uint32_t> anim(43);
        // Index 8, bank 40, has no name and so no file to read.
        for (std::uint32_t i = 0; i < 43; ++i) anim[i] = i == 8 ? 0 : 0x650000 + 0x20 * i;
        f.image32(kAnimNames, anim);
        for (std::uint32_t e = 0; e < 75; ++e) f.put32(kSpriteBanks + 44 * e + 20, 3);
        for (std::uint32_t i = 0; i < 43; ++i) {
            f.put32(kAnim + 12 * i + 4, 2);
            // Each bank's mode differs, so the value passed to the submit shows which bank it was
            // made for: index 9, bank 41, has 10.
            f.put32(kModes + 4 * i, 1 + i);
        }
        f.stand_in(kLanguage, 0, [](TranslatedFixture&, const PcRaceCall&) { return 2u; });
        f.stand_in(kLoadSprites, 0);
        f.stand_in(kSubmit, 0, [this](TranslatedFixture&, const PcRaceCall&) { return slot_answer; });
        f.stand_in(kFinished, 0, [this](TranslatedFixture&, const PcRaceCall&) { return finished; });
        // As the native take: the data address and the handle (the address
        // of the trailer after the file's bytes) stored, the slot freed.
        f.stand_in(kTake, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[1], kLoadedFile);
            x.put32(c.args[3], kLoadedEnd);
            return 0u;
        });
        // Takes the address of the handle word, not the handle itself, and clears that word. The
        // tests rely on this when they expect a handle of 0 after a release.
        f.stand_in(kFreeHandle, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[0], 0);
            return 0u;
        });
    }
    std::uint32_t sprite_state(std::uint32_t e) const { return f.u32(kSpriteBanks + 44 * e + 20); }
    void sprite_state(std::uint32_t e, std::uint32_t s) { f.put32(kSpriteBanks + 44 * e + 20, s); }
    // Animation banks are numbered from 32, so bank 35 is record 3. The fields are +0 the loaded
    // mark, +4 the state and +8 the handle.
    std::uint32_t anim(std::uint32_t bank, std::uint32_t field) const { return f.u32(kAnim + 12 * (bank - 32) + field); }
    void anim(std::uint32_t bank, std::uint32_t field, std::uint32_t v) { f.put32(kAnim + 12 * (bank - 32) + field, v); }
    std::vector<std::uint8_t> tables() const {
        auto a = f.read(0x9565AC, 0x956B94 - 0x9565AC);
        const auto b = f.read(kSpriteBanks, 0x957A6C - kSpriteBanks);
        a.insert(a.end(), b.begin(), b.end());
        const auto l = f.read(kLatch, 4);
        a.insert(a.end(), l.begin(), l.end());
        return a;
    }
};

TEST_F(BankStepTest, NothingToDoOrBlocked) {
    // Each waiting step writes nothing anywhere: not the tables, not the
    // request word, not a slot.
    const auto idle = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x42DEF0, 0, {}).eax, 0u);
    EXPECT_EQ(f.run(0x429960, 0, {}).eax, 0u);
    EXPECT_TRUE(idle.wrote(test_support::GuestWrites()));
    // Sprite bank 7 waits: bank 9, requested, waits behind it.
    sprite_state(7, 2);
    // Bank 9 is open for loading, but the walk stops at bank 7, the lower one, and answers 1. A
    // bank is not started while one before it is still waiting.
    sprite_state(9, 0);
    const auto behind = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x42DEF0, 0, {}).eax, 1u);
    EXPECT_TRUE(behind.wrote(test_support::GuestWrites()));
    // An animation bank whose request is still in flight.
    anim(33, 4, 1);
    f.put32(kRequest, kSlot);
    const auto in_flight = test_support::GuestDiff::writable(f.memory);
    // A non-null request word with state 1 means a read is under way. Each step polls the slot
    // once and answers 1, and the take must wait until the poll reports the end.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.run(0x429960, 0, {}).eax, 1u);
    EXPECT_TRUE(in_flight.wrote(test_support::GuestWrites()));
    EXPECT_EQ(f.calls_to(kFinished).size(), 3u);
    EXPECT_TRUE(f.calls_to(kTake).empty());
    // A settled bank stepped directly.
    f.calls.clear();
    EXPECT_EQ(f.run(0x429870, 0, {}, 34).eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(f.calls_to(kLoadSprites).empty());
}

TEST_F(BankStepTest, SpriteBankHandedToItsLoader) {
    sprite_state(4, 0);
    // The second pass starts with state 1 instead of 0 and must do the same again. The state is
    // moved on by the loader, which does nothing here, so the step keeps handing the bank over
    // until the loader changes it.
    for (int step = 0; step < 2; ++step) {
        f.calls.clear();
        const auto r = f.run(0x42DEF0, 0, {});
        EXPECT_EQ(r.eax, 1u);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(kLatch), 1u);
        EXPECT_EQ(sprite_state(4), 1u);
        ASSERT_EQ(f.calls.size(), 2u);
        EXPECT_EQ(f.calls[0].address, kLanguage);
        EXPECT_EQ(f.calls[1].address, kLoadSprites);
        EXPECT_EQ(f.calls[1].eax, 4u);
        // Language 2 and bank 4 give entry 75 * 2 + 4 = 154, at 0x640000 + 0x20 * 154 = 0x641340.
        EXPECT_EQ(f.calls[1].ecx, 0x640000u + 0x20 * (75 * 2 + 4)) << "the name for the current language";
    }
}

// A bank with no name is marked loaded and settled without a read, and the stale request word is
// cleared. That uses up the step: bank 41, open as well, is submitted by the next call.
TEST_F(BankStepTest, AnimationBankWithoutFileSettles) {
    anim(40, 4, 0);
    anim(41, 4, 0);
    f.put32(kRequest, 0x1234);
    EXPECT_EQ(f.run(0x429960, 0, {}).eax, 1u);
    EXPECT_EQ(anim(40, 0), 2u);
    EXPECT_EQ(anim(40, 4), 2u);
    EXPECT_EQ(f.u32(kRequest), 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_EQ(f.run(0x429960, 0, {}).eax, 1u);
    expect_log({{kSubmit, kAnyEcx, {0x650000 + 0x20 * 9, 10}}});
    EXPECT_EQ(anim(41, 4), 1u);
    EXPECT_EQ(f.u32(kRequest), kSlot);
}

// Follows one bank through its whole course: the first step submits the read, the second finds it
// unfinished, and the third takes the file, prepares it and answers 0.
TEST_F(BankStepTest, AnimationBankRequestedReadAndPrepared) {
    anim(35, 4, 0);
    f.put32(kLoadedFile, 0);  // a file of no scenes: prepared, and nothing to change
    EXPECT_EQ(f.run(0x429870, 0, {}, 35).eax, 1u);
    EXPECT_EQ(f.u32(kRequest), kSlot);
    EXPECT_EQ(anim(35, 4), 1u);
    EXPECT_EQ(f.run(0x429870, 0, {}, 35).eax, 1u) << "not finished yet";
    finished = 1;
    f.calls.clear();
    EXPECT_EQ(f.run(0x429870, 0, {}, 35).eax, 0u);
    // The order matters: the slot is polled before it is taken. The take gets the addresses of
    // bank 35's data word and handle word to fill in, and the preparation then depends on both for
    // the file's place and size.
    expect_log({{kFinished, kAnyEcx, {kSlot}}, {kTake, kAnyEcx, {kSlot, kData + 4 * 3, 0x956A64, kAnim + 12 * 3 + 8}}});
    EXPECT_EQ(f.u32(kData + 4 * 3), kLoadedFile);
    EXPECT_EQ(anim(35, 8), kLoadedEnd);
    EXPECT_EQ(anim(35, 0), 2u);
    EXPECT_EQ(anim(35, 4), 2u);
    EXPECT_EQ(f.u32(kRequest), 0u);
}

// A damaged file read for a bank is refused as it is taken: the bank is
// left not loaded, its file as it was read and let go (its block freed, its
// data word cleared), so no data word names a file never prepared.
TEST_F(BankStepTest, ADamagedAnimationFileLeavesTheBankNotLoaded) {
    anim(35, 4, 1);
    f.put32(kRequest, kSlot);
    finished = 1;
    // The first table word sends scene 0 to byte 512 of a 256-byte file. The take itself succeeds,
    // so the refusal has to undo what the take stored.
    f.put32(kLoadedFile, 0x200);  // a scene past the file's 256 bytes
    const auto file = f.read(kLoadedFile, 0x100);
    const std::string text = test_support::thrown<std::runtime_error>([&] { f.run(0x429870, 0, {}, 35); });
    EXPECT_NE(text.find("animation bank 35: its file is damaged: a scene outside its 256 bytes"), std::string::npos)
        << text;
    EXPECT_EQ(anim(35, 0), 0u) << "not loaded";
    EXPECT_NE(anim(35, 4), 2u) << "not settled as loaded";
    EXPECT_TRUE(f.read(kLoadedFile, 0x100) == file);
    const auto freed = f.calls_to(kFreeHandle);
    ASSERT_EQ(freed.size(), 1u);
    // The free gets the address of bank 35's handle word, 0x9565B0 + 36 + 8 = 0x9565DC, so the
    // callee can clear the word as it frees the block.
    EXPECT_EQ(freed[0].args[0], kAnim + 12 * 3 + 8) << "the block the take left";
    EXPECT_EQ(anim(35, 8), 0u);
    EXPECT_EQ(f.u32(kData + 4 * 3), 0u) << "the data word names no file";
}

// A request that found no free slot is made again on the next step: the null
// slot is never polled, taken or prepared from.
TEST_F(BankStepTest, NullSlotIsRequestedAgain) {
    anim(35, 4, 0);
    slot_answer = 0;
    EXPECT_EQ(f.run(0x429960, 0, {}).eax, 1u);
    // The state moves to 1 even though no slot was found. A null request word beside state 1 is
    // what tells the next step to submit again instead of polling.
    EXPECT_EQ(anim(35, 4), 1u);
    EXPECT_EQ(f.u32(kRequest), 0u);
    // Set early on purpose: a step that polled the null slot would be told the read was finished
    // and would go on to the take, which the empty call lists below would reveal.
    finished = 1;
    EXPECT_EQ(f.run(0x429870, 0, {}, 35).eax, 1u);
    EXPECT_EQ(f.calls_to(kSubmit).size(), 2u);
    EXPECT_TRUE(f.calls_to(kFinished).empty());
    EXPECT_TRUE(f.calls_to(kTake).empty());
    EXPECT_EQ(anim(35, 0), 0u) << "not marked loaded";
    slot_answer = kSlot;
    // A slot is free now, so this step submits once more and keeps the slot. The next step polls
    // it, takes the file and settles the bank.
    EXPECT_EQ(f.run(0x429870, 0, {}, 35).eax, 1u);
    EXPECT_EQ(f.u32(kRequest), kSlot);
    EXPECT_EQ(f.run(0x429870, 0, {}, 35).eax, 0u);
    EXPECT_EQ(anim(35, 4), 2u);
}

TEST_F(BankStepTest, ReleaseAll) {
    // Two banks far apart hold files. The log must show a free for these two and no others, bank
    // 50 being record 18 with its handle word at 0x9565B8 + 216.
    for (std::uint32_t bank : {32u, 50u}) {
        anim(bank, 0, 2);
        anim(bank, 8, 0x0C300000 + bank);
        f.put32(kData + 4 * (bank - 32), 0x0C400000 + bank);
    }
    // A bank with its read still under way is closed like the rest. Its state becomes 2, so the
    // loading step would not come back to it, while the request word keeps naming the slot.
    anim(60, 4, 1);
    f.put32(kRequest, kSlot);
    f.run(0x429A70, 0, {});
    expect_log({{kFreeHandle, kAnyEcx, {0x9565B8}}, {kFreeHandle, kAnyEcx, {0x9565B8 + 12 * 18}}});
    // All 43 banks end not loaded yet settled, so releasing them does not make the loading step
    // read them again.
    for (std::uint32_t b = 32; b <= 74; ++b) {
        EXPECT_EQ(anim(b, 0), 0u) << b;
        EXPECT_EQ(anim(b, 4), 2u) << b;
        EXPECT_EQ(f.u32(kData + 4 * (b - 32)), 0u) << b;
    }
    EXPECT_EQ(f.u32(kRequest), kSlot) << "the request word is not looked at";
}

// ---- Robot motion group loading ---------------------------------------------------

constexpr std::uint32_t kGroups = 0x84D978, kPending = 0x84DE64, kCurrentGroup = 0x6A81E8;
// The group step's own callees: the path format and the file slots' poll
// (the submit and take-over as above).
constexpr std::uint32_t kFormat = 0x5802DD, kPoll = 0x44F880;
constexpr std::uint32_t kGroupNames = 0x0C600000, kFileSlot = 0x7D3500;

// Sets up 63 groups as 16-byte records with the state at +4: 0 is requested, 1 being read, 2
// settled. A current group of -1 means none is being read.
class MotionStepTest : public RaceSetupTest {
protected:
    std::deque<std::uint32_t> polls;  // what the slot poll answers, in turn
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x84D970, 0x600);
        f.block(kCurrentGroup, 4);
        f.block(kGroupNames, 0x400);
        f.put32(0x84D970, kGroupNames);
        f.put32(0x84DE70, 63);
        for (std::uint32_t n = 0; n < 63; ++n) {
            f.put32(kGroups + 16 * n + 4, 2);
            // Each group's name pointer is distinct, so the format call's third argument tells
            // which group a path was built for.
            f.put32(kGroupNames + 16 * n, 0x0C600200 + n);
        }
        f.put32(kCurrentGroup, 0xFFFFFFFF);
        f.stand_in(kFormat, 0);
        f.stand_in(kSubmit, 0, [](TranslatedFixture&, const PcRaceCall&) { return kFileSlot; });
        f.stand_in(kPoll, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            // With nothing queued the poll answers 0, not finished, so a test must queue a 1 for a
            // group to complete.
            const std::uint32_t a = polls.empty() ? 0 : polls.front();
            if (!polls.empty()) polls.pop_front();
            return a;
        });
        f.stand_in(kTake, 0);
    }
    // Both writes are needed. The pending flag is looked at first, and a group in state 0 is not
    // noticed while the flag is 0.
    void request(std::uint32_t n) {
        f.put32(kGroups + 16 * n + 4, 0);
        f.put32(kPending, 1);
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    std::uint32_t state(std::uint32_t n) const { return f.u32(kGroups + 16 * n + 4); }
};

TEST_F(MotionStepTest, NothingPending) {
    // Group 7 is in state 0 but the flag is not raised, so the step returns 0 without looking for
    // it.
    f.put32(kGroups + 16 * 7 + 4, 0);
    const auto untouched = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4F2130, 0, {});
    EXPECT_EQ(r.eax, 0u);
    EXPECT_TRUE(f.calls.empty());
    EXPECT_TRUE(untouched.wrote(test_support::GuestWrites()));
}

TEST_F(MotionStepTest, LowestFirstAndTheCurrentFinishedBeforeOthers) {
    // Requested in the order 5, 2 so that starting with 2 shows the choice goes by index, not by
    // the time of the request.
    request(5);
    request(2);
    // Group 2's read is submitted.
    EXPECT_EQ(f.run(0x4F2130, 0, {}).eax, 1u);
    ASSERT_EQ(addresses(), (std::vector<std::uint32_t>{kFormat, kSubmit}));
    EXPECT_EQ(f.calls[0].args[2], 0x0C600200u + 2);
    EXPECT_EQ(state(2), 1u);
    EXPECT_EQ(f.u32(kCurrentGroup), 2u);
    // The current group still needs steps: only it is stepped.
    f.calls.clear();
    polls = {0};
    EXPECT_EQ(f.run(0x4F2130, 0, {}).eax, 1u);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPoll}));
    EXPECT_EQ(state(2), 1u);
    // Group 2 finishes (its data taken over) and group 5 starts in the same call.
    f.calls.clear();
    // A finished read does not end the step: it takes the data over, looks for the next requested
    // group and submits it at once, which is why four calls are expected and the answer is still
    // 1.
    polls = {1};
    EXPECT_EQ(f.run(0x4F2130, 0, {}).eax, 1u);
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kPoll, kTake, kFormat, kSubmit}));
    EXPECT_EQ(f.calls[2].args[2], 0x0C600200u + 5);
    EXPECT_EQ(state(2), 2u);
    EXPECT_EQ(f.u32(kCurrentGroup), 5u);
    // Group 5 finishes with nothing else requested: the pending flag drops.
    f.calls.clear();
    // No group is left in state 0 once group 5 settles, so the flag and the current group are
    // reset and the answer turns to 0. Leaving the flag up would make later steps search for
    // nothing.
    polls = {1};
    EXPECT_EQ(f.run(0x4F2130, 0, {}).eax, 0u);
    EXPECT_EQ(state(5), 2u);
    EXPECT_EQ(f.u32(kPending), 0u);
    EXPECT_EQ(f.u32(kCurrentGroup), 0xFFFFFFFFu);
}

// ---- Sprite animation slots and the screen matrix ----------------------------------

constexpr std::uint32_t kPools = 0x95E028, kCursors = 0x956500, kInUse = 0x956558, kOutWord = 0x0C500000;

// Maps 21 pools of 64 slots, 124 bytes a slot, hence 0x1F00 bytes a pool. Each pool has a cursor
// word and an in-use count, in two arrays indexed by the pool.
class SpriteSlotTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kPools, 21 * 0x1F00);
        f.block(0x956500, 0x9565AC - 0x956500);
        f.block(kOutWord, 16);
        f.block(0x7551B4, 4);
    }
    // Ids run on across the pools: slot i of pool p has id 64 * p + i. A nonzero first word marks
    // the slot as used.
    std::uint32_t slot(std::uint32_t id) const { return kPools + 124 * id; }
    TranslatedFixture::Result allocate(std::uint32_t pool) { return f.run(0x4282B0, 0, {kOutWord}, pool); }
};

TEST_F(SpriteSlotTest, SlotsTakenInTurnFromTheCursor) {
    for (std::uint32_t want : {0u, 1u, 2u}) {
        const auto r = allocate(0);
        EXPECT_EQ(r.eax, want);
        EXPECT_EQ(r.ecx, slot(want));
        // The id comes back in eax and the index within its pool in edx. For pool 0 they are
        // equal; pool 5 below sets them apart, 320 against 0.
        EXPECT_EQ(r.edx, want);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_EQ(f.u32(kOutWord), slot(want));
        EXPECT_EQ(f.u32(slot(want)), 1u);
    }
    EXPECT_EQ(f.u32(kInUse), 3u);
    // Slot 1 is released by hand, its word and the pool's count together, since the allocator goes
    // by both. The cursor stands at 3 by now, so slot 3 is next.
    f.put32(slot(1), 0);
    f.put32(kInUse, 2);
    EXPECT_EQ(allocate(0).eax, 3u) << "the cursor goes on, not back to the freed slot";
    // Pool 5: the cursor at 63 over a used slot wraps to 0.
    f.put32(kCursors + 4 * 5, 63);
    f.put32(slot(64 * 5 + 63), 1);
    f.put32(kInUse + 4 * 5, 1);
    const auto r = allocate(5);
    EXPECT_EQ(r.eax, 320u);
    EXPECT_EQ(r.edx, 0u);
    EXPECT_EQ(f.u32(kCursors + 4 * 5), 1u);
    EXPECT_EQ(f.u32(kInUse + 4 * 5), 2u);
}

// The count and the slots can each end the search. A count of 64 means full, and with a count of
// 10 that disagrees with the slots, the search must still give up after one turn instead of
// circling for ever.
TEST_F(SpriteSlotTest, FullPoolAnswersMinusOneWritingNothing) {
    struct Case {
        const char* what;
        std::uint32_t count;
    } cases[] = {{"count 64", 64}, {"count says 10, every slot in use", 10}};
    for (const Case& c : cases) {
        for (std::uint32_t i = 0; i < 64; ++i) f.put32(slot(64 * 3 + i), 1);
        f.put32(kInUse + 4 * 3, c.count);
        // The cursor and the out word get values that are easy to recognise, so that a search
        // which moved the cursor or stored a pointer before failing would show in the diff.
        f.put32(kCursors + 4 * 3, 17);
        f.put32(kOutWord, 0xAAAAAAAA);
        const auto untouched = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(allocate(3).eax, 0xFFFFFFFFu) << c.what;
        // Not the cursor, the count, the out word or a pool: nothing.
        EXPECT_TRUE(untouched.wrote(test_support::GuestWrites())) << c.what;
    }
}

TEST_F(SpriteSlotTest, SlotWordAndColour) {
    // Id 70 is slot 6 of pool 1, as 70 = 64 + 6, and the call answers that slot's word at +8.
    f.put32(slot(70) + 8, 0x12345678);
    f.registers.edx = 0x5555;
    auto r = f.run(0x428900, 0x999, {70});
    EXPECT_EQ(r.eax, 0x12345678u);
    EXPECT_EQ(r.ecx, 6u);
    EXPECT_EQ(r.edx, 0u);
    // An id of -1, the allocator's answer for a full pool, yields 0 and reads no slot.
    r = f.run(0x428900, 0x999, {0xFFFFFFFF});
    EXPECT_EQ(r.eax, 0u);
    f.put32(0x7551B4, 0xFF00FF00);
    EXPECT_EQ(f.run(0x429800, 0, {}).eax, 0xFF00FF00u);
    EXPECT_TRUE(f.calls.empty());
}

using Matrix = std::array<float, 16>;
constexpr std::uint32_t kMatrixRecord = 0x89B564, kMatrix = 0x0C600000, kSize = 0x0C600100;

// The offsets are in the last row, the row-vector layout of D3DX. In times(a, b) the left matrix
// is therefore the one applied to a point first.
Matrix translation(float x, float y) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1}; }
Matrix rotation_z(float a) {
    // Computed with the bridge's x87 functions and then rounded to float, because the comparison
    // below is by bits and a library sine could differ in the last one.
    const float s = static_cast<float>(driving::x87_sin(driving::X87(a)));
    const float c = static_cast<float>(driving::x87_cos(driving::X87(a)));
    return {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}
Matrix scaling(float s) { return {s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
Matrix times(const Matrix& a, const Matrix& b) { return driving::pc_d3dx_matrix_multiply(a, b); }

// Supplies the constants the routine reads from the image: the factor 0.5 that turns a size into
// its half, and the screen point (320, 240). The record at kMatrixRecord holds a pointer to the
// matrix, not the matrix itself.
class ScreenMatrixTest : public RaceSetupTest {
protected:
    const float k = 0.5f, cx = 320.0f, cy = 240.0f;
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.image32(0x628064, {f32(k)});
        f.image32(0x6281C8, {f32(cx), f32(cy)});
        f.block(kMatrixRecord, 16);
        f.block(kMatrix, 0x200);
        f.block(0x9564E0, 12);
        f.put32(kMatrixRecord, kMatrix);
        // Fills the matrix with 7 to 22, none of them 0 or 1, so an element the routine forgot to
        // write would not pass for part of an identity.
        for (std::uint32_t i = 0; i < 16; ++i) putf(kMatrix + 4 * i, 7.0f + static_cast<float>(i));
    }
    // Width and height go in as two 16-bit words behind a pointer, scale and angle as float bits
    // on the stack. Besides the matrix, every build checks the three words kept at 0x9564E0: the
    // angle, then the scale twice.
    Matrix build(std::int16_t w, std::int16_t h, float s, float a) {
        f.memory.put16(kSize, static_cast<std::uint16_t>(w));
        f.memory.put16(kSize + 2, static_cast<std::uint16_t>(h));
        const auto r = f.run(0x428EA0, 0, {f32(s), f32(a)}, kSize);
        EXPECT_EQ(r.eax, f32(s));
        EXPECT_EQ(r.ecx, f32(s));
        EXPECT_EQ(r.edx, f32(a));
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(f.calls.empty()) << "the D3DX thunks are the bridge's";
        EXPECT_EQ(f.u32(0x9564E0), f32(a));
        EXPECT_EQ(f.u32(0x9564E4), f32(s));
        EXPECT_EQ(f.u32(0x9564E8), f32(s));
        return matrix(kMatrix);
    }
};

TEST_F(ScreenMatrixTest, MatricesAgainstTheD3dxProducts) {
    EXPECT_EQ(bits(build(0, 0, 1.0f, 0.0f)), bits(translation(cx, cy))) << "w = h = 0: the screen point";
    // s = 2: the sprite's corner (0, 0) ends at (cx - 2 hx, cy - 2 hy).
    const Matrix m = build(64, 32, 2.0f, 0.0f);
    // The half sizes are 64 * 0.5 = 32 and 32 * 0.5 = 16. Scaled by 2 about the centre, the corner
    // lands at 320 - 64 = 256 and 240 - 32 = 208.
    EXPECT_EQ(m[12], cx - 2 * 32.0f);
    EXPECT_EQ(m[13], cy - 2 * 16.0f);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(m[5], 2.0f);
    // Any angle and scale: T3 x S x R x T2 x T1, bit for bit.
    const float s = 1.37f, a = 0.61f, hx = 50.0f * k, hy = 21.0f * k;
    // Built from the right, each new factor multiplied in on the left. A point is thus moved so
    // the sprite's centre is at the origin, scaled, turned, moved back and placed on the screen.
    // Float products are rounded at each step, so another grouping could give other bits even
    // where the mathematics agrees.
    Matrix want = translation(cx - hx, cy - hy);
    want = times(translation(hx, hy), want);
    want = times(rotation_z(a), want);
    want = times(scaling(s), want);
    want = times(translation(-hx, -hy), want);
    EXPECT_EQ(bits(build(50, 21, s, a)), bits(want));
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
