// The 24 kind-record constructors, each on a block of 0xCC bytes as a byte
// image: the shared head, the kind's tail, and every byte the constructor
// does not own left as it was.
#include <bit>
#include <map>

#include "race_event_fixture.h"
#include "request_manager_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// Drives constructors by guest address on one block at kRecord, which SetUp maps along with kind
// 12's constant before a test body runs. The first test walks the kinds in order and compares the
// record with an image put together from the head writes and the kind's row in kTails. The second
// changes the constant between two runs of kind 12. Constructor table, tail table and loop bound
// all go by the kind number, so they have to change together.
constexpr std::uint32_t kRecord = 0x0C300000, kSpan = 0x90;
constexpr float kPreset = 2.5f;  // kind 12's image constant

// Indexed by kind - 1: kind 12 is entry 11, 0x521EE0, the address the second test runs directly.
constexpr std::uint32_t kConstructors[24] = {
    0x521C20, 0x521C60, 0x521CA0, 0x521CE0, 0x521D20, 0x521D60, 0x521DA0, 0x521DE0,
    0x521E20, 0x521E60, 0x521EA0, 0x521EE0, 0x521F30, 0x521F70, 0x521FB0, 0x521FF0,
    0x522040, 0x522080, 0x5220C0, 0x522100, 0x522140, 0x522180, 0x5221C0, 0x522200,
};

// One store of width bytes at an offset from the record's start. Offsets a row leaves out are
// expected to keep 0xCC, as 0x70 does for kind 11 and 0x7A for kind 13.
struct Word {
    std::uint32_t offset, value, width;
};
// Each kind's tail as bytes written (f32 0.0 is the zero word).
const std::map<std::uint32_t, std::vector<Word>> kTails = {
    {1, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {2, {{0x70, 0, 4}, {0x74, 0, 4}}},
    {3, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {4, {{0x70, 0, 4}, {0x74, 0, 4}}},
    {5, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}}},
    {6, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}}},
    {7, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {8, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {9, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {10, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}}},
    {11, {{0x74, 0, 4}}},
    {12, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, std::bit_cast<std::uint32_t>(kPreset), 4}}},
    {13, {{0x74, 0, 4}, {0x78, 3, 1}, {0x79, 0, 1}}},
    {14, {{0x70, 0, 2}, {0x72, 0, 2}}},
    {15, {{0x70, 0, 4}, {0x74, 0, 4}}},
    {16, {{0x70, 0, 2}, {0x72, 0, 2}, {0x74, 0, 2}, {0x76, 0, 2}, {0x78, 0, 2}, {0x7A, 0, 2}, {0x7C, 0, 4},
          {0x80, 0, 4}}},
    {17, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {18, {{0x70, 0, 4}, {0x74, 0, 4}}},
    {19, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {20, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}}},
    {21, {{0x70, 0, 4}, {0x74, 0, 4}}},
    {22, {{0x70, 0, 4}, {0x74, 0, 4}, {0x78, 0, 4}, {0x7C, 0, 4}}},
    {23, {{0x70, 0, 4}, {0x74, 0, 4}}},
    {24, {{0x70, 0, 4}, {0x74, 1, 4}}},
};

class KindRecordsTest : public RequestManagerTest {
protected:
    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(kRecord, 0x100);
        f.image32(revt::kKind12Constant, {std::bit_cast<std::uint32_t>(kPreset)});
    }
};

TEST_F(KindRecordsTest, EachStampsTheHeadAndItsTailOnly) {
    for (std::uint32_t kind = 1; kind <= 24; ++kind) {
        SCOPED_TRACE(kind);
        // Filled again for each kind, or the tail of the kind before would stand where this one
        // must leave 0xCC.
        f.write(kRecord, std::vector<std::uint8_t>(0x100, 0xCC));
        const auto r = f.run(kConstructors[kind - 1], kRecord, {}, 0x5555);
        EXPECT_EQ(r.eax, kRecord);
        EXPECT_EQ(r.removed, 0u);
        EXPECT_TRUE(f.calls.empty());

        std::vector<std::uint8_t> want(kSpan, 0xCC);
        // Lowest byte first, as the guest stores it: 2.5f is 0x40200000, so kind 12 expects 00 00
        // 20 40 from 0x7C.
        const auto put = [&](std::uint32_t at, std::uint32_t v, std::uint32_t width) {
            for (std::uint32_t i = 0; i < width; ++i) want[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put(0x00, kind, 4);   // kind
        put(0x04, 0, 4);      // variant
        put(0x0C, 0, 4);      // penalty rates
        put(0x58, 0, 4);      // section entries
        put(0x5C, 0, 4);      // placement list
        put(0x64, 0xFFFF, 2);  // option a
        put(0x66, 0xFFFF, 2);  // option b
        put(0x68, kind == 10 ? 0 : 1, 4);  // traffic cleared at the start
        put(0x6C, 1, 4);                   // and at the end
        for (const Word& w : kTails.at(kind)) put(w.offset, w.value, w.width);
        EXPECT_EQ(f.read(kRecord, kSpan), want);
    }
}

// The second value shows that the constructor reads the constant on each run. The block needs no
// refill, since only the word at 0x7C is compared.
TEST_F(KindRecordsTest, KindTwelveTakesThePresetAsItIsAtConstruction) {
    for (const float preset : {kPreset, -0.125f}) {
        f.image32(revt::kKind12Constant, {std::bit_cast<std::uint32_t>(preset)});
        f.run(0x521EE0, kRecord, {});
        EXPECT_EQ(f.u32(kRecord + 0x7C), std::bit_cast<std::uint32_t>(preset));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
