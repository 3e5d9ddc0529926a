// The race event objects' base class: its constructor and destructor on
// filled blocks, and the base step over the request manager's current event,
// its kind record and the player car.
#include "race_event_fixture.h"
#include "request_manager_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;

constexpr std::uint32_t kConstruct = 0x521910, kDestruct = 0x521920, kStep = 0x521930;
constexpr std::uint32_t kSave = 0x4EFDB0, kRestore = 0x4EFED0, kInstall = 0x4EFD20;
constexpr std::uint32_t kBlocks = 0x0C200000;
constexpr std::uint32_t kObject = kBlocks, kEvent = kBlocks + 0x100, kRecord = kBlocks + 0x200,
                        kEntries = kBlocks + 0x300, kCar = kBlocks + 0x400;

class RaceEventBaseTest : public RequestManagerTest {
protected:
    std::uint16_t first_at_install = 0;

    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(kBlocks, 0x1000);
        f.write(kBlocks, std::vector<std::uint8_t>(0x1000, 0xCC));
        revt::place_vtables(f);
        f.stand_in(kSave, 0);
        f.stand_in(kRestore, 0);
        f.stand_in(kInstall, 0, [this](TranslatedFixture& fx, const PcRaceCall& c) {
            first_at_install = fx.u16(c.args[0]);
            return 0u;
        });
    }

    // The object of `kind`, the manager's current event in `state` of
    // `event_kind`, with section entries, and the player car at road point
    // 0x1234.
    void scene(std::uint32_t kind, std::uint32_t event_kind, std::uint32_t state) {
        // Kinds count from 1 and the table from 0: kind 24 reads kKinds[23], vtable 0x5E5858. Kind
        // 0 would index outside the array.
        f.put32(kObject, revt::kKinds[kind - 1].vtable);
        f.put32(kObject + 4, kManager);
        f.put32(kObject + 8, kind);
        set_field(kCurrentRequest, kEvent);
        set_field(0x7660, kCar);
        f.put32(kEvent + 8, state);
        f.put32(kEvent + 0x58, kRecord);
        f.put32(kRecord, event_kind);
        f.put32(kRecord + 0x58, kEntries);
        // Two half-words: 5 in the low one at the lower address and 7 above it. Storing road point
        // 0x1234 in the low half alone gives 0x00071234.
        f.put32(kEntries, 0x00070005);
        f.memory.put16(kCar + 0x64, 0x1234);
    }
};

TEST_F(RaceEventBaseTest, ConstructorAndDestructorWriteOnlyTheirWords) {
    auto r = f.run(kConstruct, kObject, {}, 0x5555);
    EXPECT_EQ(r.eax, kObject);
    EXPECT_EQ(r.removed, 0u);
    std::vector<std::uint8_t> want(0x20, 0xCC);
    const auto word = [&](std::uint32_t at, std::uint32_t v) {
        for (std::uint32_t i = 0; i < 4; ++i) want[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    word(0, revt::kBaseVtable);
    word(8, 0);
    EXPECT_EQ(f.read(kObject, 0x20), want) << "the manager word (+4) and the kind's fields are left";

    // Kind 1's vtable goes in first, so the base vtable expected afterwards can come only from the
    // destructor's own store.
    f.put32(kObject, 0x5E6174);
    f.put32(kObject + 8, 1);
    r = f.run(kDestruct, kObject, {}, 0x5555);
    EXPECT_EQ(r.eax, 0x5555u);
    EXPECT_EQ(r.removed, 0u);
    // want still holds the base vtable from the constructor's half; the destructor must leave the
    // kind at 1, where the constructor had stored 0.
    word(8, 1);
    EXPECT_EQ(f.read(kObject, 0x20), want);
    EXPECT_TRUE(f.calls.empty());
}

TEST_F(RaceEventBaseTest, StartSavesPlacesTheCarAndInstallsTheEntries) {
    scene(7, 7, 1);
    const auto r = f.run(kStep, kObject, {}, 0x5555);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kSave, kAnyEcx, {0}}, {kInstall, kAnyEcx, {kEntries, 0}}});
    EXPECT_EQ(first_at_install, 0x1234) << "the car's road point is in place before the install";
    EXPECT_EQ(f.u32(kEntries), 0x00071234u) << "only the first entry's first word";
    EXPECT_EQ(f.u32(kObject + 8), 7u);
}

TEST_F(RaceEventBaseTest, PastTheEndRestores) {
    scene(24, 24, 5);
    f.run(kStep, kObject, {});
    expect_log({{kRestore, kAnyEcx, {0}}});
    // The car has road point 0x1234 here too, so the unchanged 5 shows that state 5 does not place
    // it.
    EXPECT_EQ(f.u32(kEntries), 0x00070005u);
}

// Every case below leaves the blocks and calls nothing.
TEST_F(RaceEventBaseTest, OtherStatesKindsAndMissingPartsDoNothing) {
    struct Case {
        const char* what;
        std::uint32_t kind, event_kind, state;
        std::uint32_t clear;  // a word set to 0 after the scene
    };
    // A matching kind in state 1 or 5 makes the step act; these rows break one condition of that
    // at a time.
    const Case cases[] = {
        {"state 0", 3, 3, 0, 0},          {"state 2", 3, 3, 2, 0},
        {"state 3", 3, 3, 3, 0},          {"state 4", 3, 3, 4, 0},
        {"state 6", 3, 3, 6, 0},          {"state 7", 3, 3, 7, 0},
        {"other kind, start", 3, 4, 1, 0}, {"other kind, end", 16, 15, 5, 0},
        {"no player car", 3, 3, 1, kManager + 0x7660},
        {"no player car, end", 3, 3, 5, kManager + 0x7660},
        {"no current event", 3, 3, 1, kManager + 0x80},
        {"no kind record", 3, 3, 1, kEvent + 0x58},
        {"no section entries, start", 3, 3, 1, kRecord + 0x58},
        {"no section entries, end", 3, 3, 5, kRecord + 0x58},
        {"no manager", 3, 3, 1, kObject + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        scene(c.kind, c.event_kind, c.state);
        if (c.clear != 0) f.put32(c.clear, 0);
        // Taken after the row's own clear, so an empty write list compares the step's stores
        // alone.
        const auto untouched = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(kStep, kObject, {}, 0x5555);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(f.calls.empty());
        EXPECT_TRUE(untouched.wrote(test_support::GuestWrites()));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
