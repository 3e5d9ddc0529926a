#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "install/embedded_exe_ranges.h"
#include "input/pc_input_devices.h"
#include "runtime/native_runtime_context.h"
#include "tests/input/input_test_image.h"
#include "tests/support/synthetic_image.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::test_support::ImageStateScope;
using velora::test_support::SyntheticImage;
using velora::test_support::place_input_tables;
using u32 = std::uint32_t;

constexpr u32 kSlots = 0x8606D4, kCount = 0x95AEC4, kSelected = 0x7398D4, kScratch = 0xF480000;
constexpr u32 kProfiles = 0x7C211C;
constexpr char kPadGuid[] = "VLRPCGSWITCHPAD1";
constexpr const char* kKeyboardGuid = velora::test_support::kInputKeyboardGuid;
constexpr u32 kLoopTable = velora::test_support::kInputLoopTable;

u32 rd32(const std::uint8_t* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// A golden byte image given by its fields that are not zero.
struct Field {
    u32 offset, width, value;
};
template <std::size_t N>
std::array<std::uint8_t, N> golden(std::initializer_list<Field> fields) {
    std::array<std::uint8_t, N> b{};
    for (const Field& f : fields)
        for (u32 i = 0; i < f.width; ++i) b.at(f.offset + i) = static_cast<std::uint8_t>(f.value >> (8 * i));
    return b;
}

// Every byte that differs from the golden, by offset.
template <std::size_t N>
::testing::AssertionResult same_bytes(const std::uint8_t* got, const std::array<std::uint8_t, N>& want) {
    std::string diff;
    for (std::size_t i = 0; i < N; ++i) {
        if (got[i] == want[i]) continue;
        char text[48];
        std::snprintf(text, sizeof text, " +0x%03zX is %02X, golden %02X;", i, got[i], want[i]);
        diff += text;
    }
    if (diff.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bytes differ:" << diff;
}

std::array<std::uint8_t, sizeof(PcInputDevice)> snapshot_bytes(const PcInputDevice& device) {
    std::array<std::uint8_t, sizeof(PcInputDevice)> b{};
    std::memcpy(b.data(), &device, b.size());
    return b;
}

// Offset of analog row `i` in the snapshot (after the u32 bits).
constexpr u32 snap_row(u32 i) { return 4 + 2 * i; }

class PcInput : public ::testing::Test {
public:
    void SetUp() override {
        pc_input_testing::reset();
        place_input_tables(image);
        std::string error;
        ASSERT_TRUE(velora::test_support::install_synthetic_image(
            image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
            << error;
    }
    void TearDown() override { pc_input_testing::reset(); }

    PcRaceMemory& memory() { return native_pc_input_memory(*context); }

    // A present profile for `guid` whose button sources are the identity,
    // axis sources the creation's and ranges -32768..32768 (exact scaling).
    void put_profile(int p, const char* guid) {
        std::uint8_t* at = context->frontend.g_7b17f8.data() + (kProfiles - 0x7B17F8) + 176 * p;
        at[0] = 1;
        std::memcpy(at + 4, guid, 16);
        const u32 axes[7] = {8, 8, 2, 0, 4, 1, 3};
        for (u32 i = 0; i < 7; ++i) std::memcpy(at + 20 + 4 * i, &axes[i], 4);
        for (u32 k = 0; k < 16; ++k) std::memcpy(at + 48 + 4 * k, &k, 4);
        for (u32 i = 0; i < 8; ++i) {
            const std::int32_t lo = -32768, hi = 32768;
            std::memcpy(at + 112 + 8 * i, &lo, 4);
            std::memcpy(at + 116 + 8 * i, &hi, 4);
        }
    }
    void exact_pad_profile() {
        put_profile(0, kPadGuid);
        ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u);
    }

    PcInputDevice tick(const PcDirectInputPad& pad) {
        native_pc_input_set_pad(*context, pad);
        PcInputDevice out{};
        EXPECT_EQ(native_pc_input_update_406fa0(*context, out), 1u) << native_pc_input_stats().text;
        return out;
    }
    u32 joystick() { return memory().u32(kSlots); }
    u32 record32(u32 offset) { return rd32(native_pc_input_record(*context) + offset); }

    ImageStateScope scope;
    SyntheticImage image;
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
};

TEST_F(PcInput, CreationBuildsTheJoystickAndTheKeyboard) {
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u) << native_pc_input_stats().text;
    PcRaceMemory& m = memory();
    EXPECT_EQ(m.u32(kCount), 2u);
    EXPECT_EQ(m.i32(kSelected), 0);
    EXPECT_EQ(m.u32(0x8606E8), 0xD1000001u);

    const u32 j = m.u32(kSlots);
    EXPECT_EQ(j, 0xF400000u);
    EXPECT_EQ(m.u32(j), 0x624B30u);
    EXPECT_EQ(m.u8(j + 5), 1);
    EXPECT_EQ(m.u32(j + 0x0C), 0xD1000010u);
    EXPECT_EQ(std::memcmp(m.at(j + 0x3C, 16, false), kPadGuid, 16), 0);
    const u32 caps[7] = {44, 1, 0x115, 5, 10, 1, 0};
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(m.u32(j + 0x10 + 4 * i), caps[i]) << i;
    const u32 axes[7] = {8, 8, 2, 0, 4, 1, 3};
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(m.u32(j + 0x54 + 4 * i), axes[i]) << i;
    for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(m.i32(j + 0x170 + 8 * i), -32768);
        EXPECT_EQ(m.i32(j + 0x174 + 8 * i), 32767);
    }
    EXPECT_EQ(m.u8(j + 0x1D0), 1);

    const u32 k = m.u32(kSlots + 4);
    EXPECT_EQ(k, 0xF400000u + 712);
    EXPECT_EQ(m.u32(k), 0x624B88u);
    EXPECT_EQ(m.u8(k + 4), 1);
    EXPECT_EQ(m.u32(k + 0x0C), 0xD1000020u);
    EXPECT_EQ(std::memcmp(m.at(k + 0x3C, 16, false), kKeyboardGuid, 16), 0);
    EXPECT_EQ(m.u32(k + 0x70), 0x10u);       // menu keys
    EXPECT_EQ(m.u32(k + 0x3D0 + 60), 0x3Fu);  // race keys replace the menu copy

    // The scratch page ends holding the last object instance.
    EXPECT_EQ(m.u32(kScratch), 316u);
    EXPECT_EQ(m.u32(kScratch + 20), 16u);
    EXPECT_EQ(m.u32(kScratch + 24), 0x402u);
    EXPECT_STREQ(reinterpret_cast<const char*>(m.at(kScratch + 32, 11, false)), "Y Rotation");

    EXPECT_EQ(native_pc_input_stats().creations, 1u);
    EXPECT_EQ(native_pc_input_create_403de0(*context), 1u);
    EXPECT_EQ(native_pc_input_stats().creations, 1u);
    EXPECT_EQ(m.u32(kCount), 2u);
}

// Another context is another game: the module starts afresh on it (the
// first game's words gone, creation run again), and the same context asked
// again keeps what it holds.
TEST_F(PcInput, AnotherContextStartsTheModuleAfresh) {
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u) << native_pc_input_stats().text;
    memory().put32(kSelected, 0xA5C3E1F7u);
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u);
    EXPECT_EQ(memory().u32(kSelected), 0xA5C3E1F7u);
    EXPECT_EQ(native_pc_input_stats().creations, 1u);

    auto second = std::make_unique<NativeRuntimeContext>();
    ASSERT_EQ(native_pc_input_create_403de0(*second), 1u) << native_pc_input_stats().text;
    EXPECT_EQ(native_pc_input_stats().creations, 2u);
    PcRaceMemory& m = native_pc_input_memory(*second);
    EXPECT_EQ(m.u32(kSelected), 0u);
    EXPECT_EQ(m.u32(kCount), 2u);
}

TEST_F(PcInput, ProfilesAndPadDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> profiles;
        u32 devices;         // the device count when the profiles are applied
        u32 expect_button0;  // joystick's logical button 0 source afterwards
        std::int32_t expect_range_max;
        u32 expect_keyboard_race0;
    };
    const Case cases[] = {
        {"no profile: pad defaults", {}, 2, 5, 32767, 0x30},
        {"unknown device: defaults only", {{1, "SOMEOTHERDEVICE!"}}, 2, 5, 32767, 0x30},
        {"pad profile: no defaults", {{2, kPadGuid}}, 2, 0, 32768, 0x30},
        {"pad profile beside an unknown one", {{0, "SOMEOTHERDEVICE!"}, {1, kPadGuid}}, 2, 0, 32768, 0x30},
        {"keyboard profile fills the race table", {{0, kKeyboardGuid}}, 2, 5, 32767, 0},
        {"one device: never the defaults", {}, 1, 0, 32767, 0x30},
        {"one device: the keyboard is not visited", {{0, kKeyboardGuid}}, 1, 0, 32767, 0x30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_input_testing::reset();
        context = std::make_unique<NativeRuntimeContext>();
        for (const auto& [p, guid] : c.profiles) put_profile(p, guid);
        ASSERT_EQ(native_pc_input_create_403de0(*context), 1u) << native_pc_input_stats().text;
        memory().put32(kCount, c.devices);  // as the configuration screen may leave it
        ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u) << native_pc_input_stats().text;
        PcRaceMemory& m = memory();
        const u32 j = m.u32(kSlots), k = m.u32(kSlots + 4);
        EXPECT_EQ(m.u32(j + 0x70), c.expect_button0);
        EXPECT_EQ(m.i32(j + 0x174), c.expect_range_max);
        EXPECT_EQ(m.u32(k + 0x3D0), c.expect_keyboard_race0);
    }
}

TEST_F(PcInput, LaterMatchingProfileWins) {
    put_profile(1, kPadGuid);
    put_profile(3, kPadGuid);
    std::uint8_t* third = context->frontend.g_7b17f8.data() + (kProfiles - 0x7B17F8) + 176 * 3;
    const u32 source = 9, axis = 5;
    std::memcpy(third + 48, &source, 4);
    std::memcpy(third + 20 + 4 * 2, &axis, 4);  // the combined pedal's source
    ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u);
    EXPECT_EQ(memory().u32(joystick() + 0x70), 9u);
    EXPECT_EQ(memory().u32(joystick() + 0x54 + 4 * 2), 5u);
}

TEST_F(PcInput, PointOfViewTable) {
    struct Case {
        u32 pov;
        u32 device_bits;  // logical buttons
        u32 input_bits;   // after two polls in a row
    };
    const Case cases[] = {
        {0, 1u << 8, 0x40},
        {4500, (1u << 8) | (1u << 11), 0x40 | 0x80},
        {9000, 1u << 11, 0x80},
        {13500, (1u << 9) | (1u << 11), 0x20 | 0x80},
        {18000, 1u << 9, 0x20},
        {22500, (1u << 9) | (1u << 10), 0x20 | 0x100},
        {27000, 1u << 10, 0x100},
        {31500, (1u << 8) | (1u << 10), 0x40 | 0x100},
        {0xFFFFFFFF, 0, 0},
        {4501, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pov);
        PcDirectInputPad pad{};
        pad.pov = c.pov;
        const PcInputDevice first = tick(pad);
        EXPECT_EQ(memory().u32(joystick() + 0x4C), c.device_bits);
        EXPECT_EQ(first.buttons & 0x1E0, 0u);  // held buttons count from the second poll
        const PcInputDevice second = tick(pad);
        EXPECT_EQ(second.buttons, c.input_bits);
        tick(PcDirectInputPad{});
        tick(PcDirectInputPad{});
    }
}

TEST_F(PcInput, PedalsAndTheirThresholds) {
    exact_pad_profile();
    constexpr u32 kNone = 7;
    struct Case {
        const char* name;
        u32 words[3];  // axis source words 0 and 1 (pedals of their own), 2 (the combined pedal)
        std::int32_t z, slider;
        u32 bits;  // device bits 6 and 7
        u32 value6, value7;
    };
    const Case cases[] = {
        {"combined at 30", {kNone, kNone, 2}, 30, 0, 0, 0, 0},
        {"combined at -30", {kNone, kNone, 2}, -30, 0, 0, 0, 0},
        {"combined at 31", {kNone, kNone, 2}, 31, 0, 1u << 6, 0, 0},
        {"combined at -31", {kNone, kNone, 2}, -31, 0, 1u << 7, 0, 0},
        {"combined at 32767", {kNone, kNone, 2}, 32767, 0, 1u << 6, 254, 0},
        {"combined at -32768", {kNone, kNone, 2}, -32768, 0, 1u << 7, 0, 254},
        {"combined unused", {kNone, kNone, kNone}, 32767, 0, 0, 0, 0},
        // 3858 x 255 / 32786 is 30; 3987 x 255 / 32786 is 31.
        {"own pedal 0 scaled to 30", {6, kNone, kNone}, 0, 3858, 0, 0, 0},
        {"own pedal 0 scaled to 31", {6, kNone, kNone}, 0, 3987, 1u << 7, 0, 31},
        {"own pedal 0 at 32767", {6, kNone, kNone}, 0, 32767, 1u << 7, 0, 254},
        {"own pedal 0 below zero", {6, kNone, kNone}, 0, -32768, 0, 0, 0},
        {"own pedal 1 at 32767", {kNone, 6, kNone}, 0, 32767, 1u << 6, 254, 0},
        // The combined pedal clears button 6, then the own pedal 1 sets it.
        {"combined braking, own pedal 1", {kNone, 6, 2}, -16393, 32767, (1u << 6) | (1u << 7), 254, 127},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcRaceMemory& m = memory();
        for (u32 w = 0; w < 3; ++w) m.put32(joystick() + 0x54 + 4 * w, c.words[w]);
        PcDirectInputPad pad{};
        pad.z = c.z;
        pad.slider[0] = c.slider;
        tick(pad);
        EXPECT_EQ(m.u32(joystick() + 0x4C) & 0xC0, c.bits);
        EXPECT_EQ(m.u32(joystick() + 0xB0 + 4 * 6), c.value6);
        EXPECT_EQ(m.u32(joystick() + 0xB0 + 4 * 7), c.value7);
    }
}

TEST_F(PcInput, RepeatAndDoublePressTiming) {
    exact_pad_profile();
    PcDirectInputPad down{};
    down.buttons[0] = 0x80;  // logical button 0: input bit 0x2
    const PcDirectInputPad up{};

    std::vector<int> repeats;
    for (int t = 1; t <= 40; ++t)
        if (tick(down).buttons & 0x2 && record32(0x108) & 0x2) repeats.push_back(t);
    EXPECT_EQ(repeats, (std::vector<int>{1, 17, 25, 33}));
    EXPECT_EQ(record32(0x24 + 4 * 1), 40u);  // hold counter of bit 1
    tick(up);
    EXPECT_EQ(record32(0x24 + 4 * 1), 40u);  // kept on the release tick
    tick(up);
    EXPECT_EQ(record32(0x24 + 4 * 1), 0u);

    for (int gap : {15, 16}) {
        SCOPED_TRACE(gap);
        tick(down);
        tick(up);  // the release
        for (int t = 1; t < gap; ++t) tick(up);
        tick(down);
        EXPECT_EQ((record32(0x104) & 0x2) != 0, gap == 15);
        tick(up);
        for (int t = 0; t < 20; ++t) tick(up);
    }
}

TEST_F(PcInput, AxesNormalisedAndAnalogRows) {
    exact_pad_profile();
    PcDirectInputPad pad{};
    pad.x = 24575;   // game axis 0 from source word 3
    pad.ry = -9000;  // game axis 3 from word 4, which names lRy
    const PcInputDevice out = tick(pad);
    PcRaceMemory& m = memory();
    const u32 j = joystick();
    EXPECT_EQ(m.i32(j + 0x1B0), 24575);
    EXPECT_EQ(m.f32(j + 0x1C0), static_cast<float>((24575.5 / 32768.0 - 0.5) * 2.0));
    EXPECT_EQ(m.f32(j + 0x1C4), 0.0f);  // an axis at rest sits inside the dead zone
    EXPECT_EQ(m.i32(j + 0x1BC), -9000);
    EXPECT_EQ(out.values[14], 24575);
    EXPECT_EQ(static_cast<std::int16_t>(out.values[22]), -9000);
    // Game axis 3 below zero: -A x 0.5 x 1.0 raises rows 2 and 24.
    EXPECT_EQ(out.values[2], 4500);
    EXPECT_EQ(out.values[24], 4500);
    EXPECT_EQ(out.buttons, 0x40000u | 0x1000000u | 0x4u);
}

TEST_F(PcInput, DegenerateRangesAndExtremeAxes) {
    // Game axis 3, the combined pedal and pedal 0 all read lZ through the
    // range of lZ. The expected words are the x87's results with single
    // rounding and its truncation (0x80000000 for infinity, NaN and out of
    // range), and the game's 32-bit wrapping |a|, -a and a x 255.
    exact_pad_profile();
    PcRaceMemory& m = memory();
    const u32 j = joystick();
    constexpr std::int32_t kIndefinite = INT32_MIN;
    struct Case {
        const char* name;
        std::int32_t lo, hi, z;
        std::int32_t axis;       // game axis 3
        std::int32_t pedal;      // combined: button 6 (axis above 30) or 7 (below -30)
        std::int32_t own_pedal;  // pedal 0: axis x 255 / 32786, taken above 30
        std::int32_t scaled;     // |axis| x factor, raising rows 1, 23 (axis > 0) or 2, 24 (< 0)
    };
    const Case cases[] = {
        {"min = max: infinity", 5, 5, 100, kIndefinite, -65500, -65500, -1073774592},
        {"min = max at the value: 0 / 0", 100, 100, 100, kIndefinite, -65500, -65500, -1073774592},
        {"min = max with lZ at 0: no division", 5, 5, 0, 0, 0, 0, 0},
        {"min > max", 32768, -32768, 16384, -16384, 127, -127, 8192},
        {"lZ at 2^31 - 1 rounds to 2^31: out of range", -32768, 32768, INT32_MAX, kIndefinite, -65500, -65500,
         -1073774592},
        {"lZ at -2^31", -32768, 32768, INT32_MIN, INT32_MIN, -65500, -65500, -1073774592},
        {"min > max with lZ at -2^31", 32767, -32768, INT32_MIN, kIndefinite, -65500, -65500, -1073774592},
        {"near the top of the int range", 0, 1, 32768, 2147450880, 65245, 65245, 536862720},
        {"the creation's range, top", -32768, 32767, 32767, 32768, 254, 254, 8192},
        {"the creation's range, bottom", -32768, 32767, -32768, -32768, 254, -254, 16384},
    };
    constexpr u32 kNone = 7, kLz = 2, kConstant = 8;
    const u32 combined[7] = {kNone, kNone, kLz, kConstant, kLz, kConstant, kConstant};
    const u32 own[7] = {kLz, kNone, kNone, kConstant, kLz, kConstant, kConstant};
    const auto row = [](std::int32_t v) { return static_cast<std::uint16_t>(v); };
    for (const Case& c : cases) {
        for (const u32* words : {combined, own}) {
            SCOPED_TRACE(std::string(c.name) + (words == combined ? ", combined pedal" : ", pedal 0"));
            for (u32 w = 0; w < 7; ++w) m.put32(j + 0x54 + 4 * w, words[w]);
            m.put32(j + 0x170 + 8 * kLz, static_cast<u32>(c.lo));
            m.put32(j + 0x174 + 8 * kLz, static_cast<u32>(c.hi));
            PcDirectInputPad pad{};
            pad.z = c.z;
            const PcInputDevice out = tick(pad);

            EXPECT_EQ(m.i32(j + 0x1BC), c.axis);
            EXPECT_EQ(out.values[22], row(c.axis));
            const bool up = c.axis > 0, down = c.axis < 0;
            const std::uint16_t scaled = c.scaled > 0 ? row(c.scaled) : 0;
            EXPECT_EQ(out.values[1], up ? scaled : 0);
            EXPECT_EQ(out.values[23], up ? scaled : 0);
            EXPECT_EQ(out.values[2], down ? scaled : 0);
            EXPECT_EQ(out.values[24], down ? scaled : 0);

            u32 value6 = 0, value7 = 0;
            if (words == combined) {
                if (c.axis > 30) value6 = static_cast<u32>(c.pedal);
                if (c.axis < -30) value7 = static_cast<u32>(c.pedal);
            } else if (c.own_pedal > 30) {
                value7 = static_cast<u32>(c.own_pedal);
            }
            EXPECT_EQ(m.u32(j + 0xB0 + 4 * 6), value6);
            EXPECT_EQ(m.u32(j + 0xB0 + 4 * 7), value7);
            const u32 bits = (value6 != 0 ? 1u << 6 : 0) | (value7 != 0 ? 1u << 7 : 0);
            EXPECT_EQ(m.u32(j + 0x4C) & 0xC0, bits);
            EXPECT_EQ(out.values[12], row(static_cast<std::int32_t>(value6)));
            EXPECT_EQ(out.values[13], row(static_cast<std::int32_t>(value7)));
        }
    }
}

TEST_F(PcInput, FailuresAreRecordedWithTheirEntryPoint) {
    struct Case {
        const char* name;
        void (*prepare)(PcInput&, PcRaceMemory&);
        int entry;  // 0 create, 1 profile, 2 update
        const char* text;
    };
    const Case cases[] = {
        {"slot holds another device",
         [](PcInput&, PcRaceMemory& m) { m.put32(kSlots, kScratch + 0x400); }, 0,
         "input 403DE0: 403EF0: the device slot is not a joystick"},
        {"no room for the joystick",
         [](PcInput&, PcRaceMemory&) { pc_input_testing::use_heap(0x40000 - 712 + 1); }, 0,
         "input 403DE0: input device heap full"},
        {"no room for the keyboard",
         [](PcInput&, PcRaceMemory&) { pc_input_testing::use_heap(0x40000 - 712 - 1040 + 1); }, 0,
         "input 403DE0: input device heap full"},
        {"profiles over a slot that points nowhere",
         [](PcInput& t, PcRaceMemory& m) {
             ASSERT_EQ(native_pc_input_create_403de0(*t.context), 1u);
             m.put32(kSlots, 0x12345678);
         },
         1, "input 4040F0: race area: PC address 0x12345678 (+4) is not mapped"},
        {"methods that call each other without end",
         [](PcInput& t, PcRaceMemory& m) {
             ASSERT_EQ(native_pc_input_create_403de0(*t.context), 1u);
             m.put32(m.u32(kSlots), kLoopTable);
         },
         2, "input 406FA0: input device methods nest too deep"},
        {"unknown method",
         [](PcInput& t, PcRaceMemory& m) {
             ASSERT_EQ(native_pc_input_create_403de0(*t.context), 1u);
             const u32 k = m.u32(kSlots + 4);
             m.put32(k, 0x624AD8 + 0x100);  // a table whose slots are all zero
         },
         2, "input 406FA0: input device method 00000000 not ported"},
        {"button source past the buttons",
         [](PcInput& t, PcRaceMemory&) {
             t.put_profile(0, kPadGuid);
             std::uint8_t* at = t.context->frontend.g_7b17f8.data() + (kProfiles - 0x7B17F8);
             const u32 source = 32;
             std::memcpy(at + 48 + 4 * 5, &source, 4);
             ASSERT_EQ(native_pc_input_profile_4040f0(*t.context), 1u);
         },
         2, "input 406FA0: 402900: button source past rgbButtons"},
        {"unmapped device",
         [](PcInput& t, PcRaceMemory& m) {
             ASSERT_EQ(native_pc_input_create_403de0(*t.context), 1u);
             m.put32(kSlots + 4, 0x12345678);
         },
         2, "input 406FA0: unmapped PC address 12345678"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_input_testing::reset();
        context = std::make_unique<NativeRuntimeContext>();
        c.prepare(*this, memory());
        PcInputDevice out{};
        out.buttons = 0xABCD;
        const u32 result = c.entry == 0   ? native_pc_input_create_403de0(*context)
                           : c.entry == 1 ? native_pc_input_profile_4040f0(*context)
                                          : native_pc_input_update_406fa0(*context, out);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(native_pc_input_stats().text, c.text);
        EXPECT_EQ(native_pc_input_stats().failures, 1u);
        EXPECT_EQ(out.buttons, 0xABCDu);  // the snapshot stays untouched
    }
}

TEST_F(PcInput, ClearedButtonRowIsNeverPressedAndThePollGoesOn) {
    // Backspace on the configuration screen stores 0xFFFFFFFF as a button
    // source; the pad must keep working with every button down.
    exact_pad_profile();
    PcRaceMemory& m = memory();
    m.put32(joystick() + 0x70 + 4 * 0, 0xFFFFFFFF);
    PcDirectInputPad pad{};
    for (std::uint8_t& b : pad.buttons) b = 0x80;
    tick(pad);
    EXPECT_EQ(native_pc_input_stats().failures, 0u) << native_pc_input_stats().text;
    EXPECT_EQ(m.u32(joystick() + 0xB0 + 4 * 0), 0u);
    EXPECT_EQ(m.u32(joystick() + 0xB0 + 4 * 1), 255u);
    EXPECT_EQ(m.u32(joystick() + 0x4C) & 1u, 0u);
}

TEST(PcInputNoImage, JoystickMapOutsideTheImage) {
    // As before any image is installed: no range has bytes.
    pc_input_testing::reset();
    EmbeddedExeRange saved[EmbeddedExeRangeCount];
    std::memcpy(saved, EmbeddedExeRanges, sizeof saved);
    for (EmbeddedExeRange& r : EmbeddedExeRanges) r.bytes = nullptr;
    auto context = std::make_unique<NativeRuntimeContext>();
    EXPECT_EQ(native_pc_input_create_403de0(*context), 0u);
    EXPECT_EQ(native_pc_input_stats().text, "input 403DE0: 738B48 joystick map not in the EXE ranges");
    // A failed creation is not retried.
    EXPECT_EQ(native_pc_input_create_403de0(*context), 1u);
    EXPECT_EQ(native_pc_input_stats().failures, 1u);
    pc_input_testing::reset();
    std::memcpy(EmbeddedExeRanges, saved, sizeof saved);
}

TEST_F(PcInput, GuidMismatchLeavesClassNotRegistered) {
    // A pad whose instance GUID is another device's: the creation fails,
    // the record goes back to the base table and its slot is emptied.
    PcRaceMemory& m = memory();
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u);
    const u32 j = m.u32(kSlots);
    std::memcpy(m.at(j + 0x3C, 16, true), "SOMEOTHERDEVICE!", 16);
    m.put32(j + 0x0C, 0);  // the poll creates the device again
    PcInputDevice out{};
    EXPECT_EQ(native_pc_input_update_406fa0(*context, out), 1u);
    EXPECT_EQ(m.u32(j + 8), 0x80040154u);
}

TEST_F(PcInput, ScriptedPadToRecordAndSnapshotGoldens) {
    // Exact scaling: an axis reads as its pad value; thresholds 8000 to
    // enter and 4000 to stay; axis 3 scaled by 0.25 upwards.
    exact_pad_profile();
    PcDirectInputPad first{};
    first.buttons[0] = 0x80;
    first.x = 10000;
    PcDirectInputPad second{};
    second.buttons[0] = 0x80;
    second.pov = 9000;
    second.ry = 20000;
    second.z = -16393;  // 16393 x 255 / 32786 = 127
    PcDirectInputPad third{};
    third.pov = 9000;
    PcDirectInputPad fourth{};
    fourth.buttons[0] = 0x80;
    struct Step {
        const char* name;
        PcDirectInputPad pad;
        std::array<std::uint8_t, sizeof(PcInputDevice)> snapshot;
    };
    const Step steps[] = {
        {"button 0 and axis 0 past its threshold", first,
         golden<100>({{0, 4, 0x40002}, {snap_row(1), 2, 255}, {snap_row(14), 2, 10000}})},
        {"hat right, axis 3 up, combined pedal down", second,
         golden<100>({{0, 4, 0x802002},
                      {snap_row(1), 2, 5000},
                      {snap_row(7), 2, 255},
                      {snap_row(13), 2, 127},
                      {snap_row(22), 2, 20000},
                      {snap_row(23), 2, 5000}})},
        {"hat held on a second poll, the rest released", third,
         golden<100>({{0, 4, 0x80}, {snap_row(7), 2, 255}})},
        {"button 0 again, one tick after its release", fourth, golden<100>({{0, 4, 0x2}, {snap_row(1), 2, 255}})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const PcInputDevice out = tick(step.pad);
        EXPECT_TRUE(same_bytes(snapshot_bytes(out).data(), step.snapshot));
    }
    const auto record = golden<468>({
        {0x004, 4, 0x2},       // current bits
        {0x008, 4, 0x2},       // pressed
        {0x00C, 4, 0x80},      // released
        {0x010, 4, 0x842080},  // toggles
        {0x014, 4, 0x2},
        {0x018, 4, 0x80},      // one tick ago
        {0x01C, 4, 0x802002},  // two
        {0x020, 4, 0x40002},   // three
        {0x024 + 4 * 1, 4, 3}, // bit 1 held 2 ticks, kept on its release, held again
        {0x094 + 2 * 1, 2, 255},
        {0x104, 4, 0x2},       // double press of bit 1
        {0x108, 4, 0x2},       // its repeat starts again
        {0x10C + 4 * 1, 4, 1},
        {0x10C + 4 * 13, 4, 1},
        {0x10C + 4 * 18, 4, 2},
        {0x10C + 4 * 23, 4, 1},
        {0x17C + 7, 1, 1},     // bits released and waiting for a second press
        {0x17C + 13, 1, 1},
        {0x17C + 18, 1, 1},
        {0x17C + 23, 1, 1},
        {0x1B4 + 1, 1, 1},     // bit 1 repeating
    });
    EXPECT_TRUE(same_bytes(native_pc_input_record(*context), record));
}

TEST_F(PcInput, DefaultAssignmentScriptToGoldens) {
    // No stored profile: the pad defaults (logical 0 from button 5, 4 and
    // 12 both from button 7) over the creation's ranges -32768..32767, in a
    // race. The ranges are not exact: -16384 reads as -16383, and lZ at
    // 32767 as 32768, which the combined pedal scales to 254.
    context->mode.current = 16;
    ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u) << native_pc_input_stats().text;
    PcDirectInputPad first{};
    first.buttons[5] = 0x80;
    first.buttons[7] = 0x80;
    first.x = 16384;
    PcDirectInputPad second = first;
    second.x = -16384;
    second.z = 32767;
    struct Step {
        const char* name;
        PcDirectInputPad pad;
        std::array<std::uint8_t, sizeof(PcInputDevice)> snapshot;
    };
    const Step steps[] = {
        {"two buttons and axis 0 right", first,
         golden<100>({{0, 4, 0x40802},
                      {snap_row(0), 2, 255},
                      {snap_row(1), 2, 255},
                      {snap_row(11), 2, 255},
                      {snap_row(14), 2, 16384}})},
        {"held on, axis 0 left, accelerator down", second,
         golden<100>({{0, 4, 0x81803},
                      {snap_row(0), 2, 255},
                      {snap_row(1), 2, 255},
                      {snap_row(11), 2, 255},
                      {snap_row(12), 2, 254},
                      {snap_row(14), 2, 0xC001}})},
        {"all released", PcDirectInputPad{}, golden<100>({})},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const PcInputDevice out = tick(step.pad);
        EXPECT_TRUE(same_bytes(snapshot_bytes(out).data(), step.snapshot));
    }
    const auto record = golden<468>({
        {0x00C, 4, 0x81803},  // released
        {0x010, 4, 0xC1803},  // toggles
        {0x018, 4, 0x81803},
        {0x01C, 4, 0x40802},
        {0x024 + 4 * 1, 4, 2},
        {0x10C + 4 * 18, 4, 1},  // released a tick earlier
        {0x17C + 0, 1, 1},
        {0x17C + 1, 1, 1},
        {0x17C + 11, 1, 1},
        {0x17C + 12, 1, 1},
        {0x17C + 18, 1, 1},
        {0x17C + 19, 1, 1},
    });
    EXPECT_TRUE(same_bytes(native_pc_input_record(*context), record));
}

TEST_F(PcInput, HoldCountersCountOnlyBitsOneToFour) {
    exact_pad_profile();
    struct Case {
        const char* name;
        u32 button;  // pad button, the logical button of the same number
        u32 bit;     // its input bit
        bool counts;
    };
    const Case cases[] = {
        {"button 0: bit 1", 0, 1, true},    {"button 1: bit 2", 1, 2, true},
        {"button 2: bit 3", 2, 3, true},    {"button 3: bit 4", 3, 4, true},
        {"button 12: bit 0", 12, 0, false}, {"button 9: bit 5", 9, 5, false},
        {"button 5: bit 10", 5, 10, false}, {"button 7: bit 13", 7, 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcDirectInputPad down{};
        down.buttons[c.button] = 0x80;
        for (int t = 0; t < 6; ++t) tick(down);
        const PcInputDevice held = tick(down);
        ASSERT_NE(held.buttons & (1u << c.bit), 0u);
        EXPECT_EQ(record32(0x24 + 4 * c.bit), c.counts ? 7u : 0u);
        tick(PcDirectInputPad{});
        EXPECT_EQ(record32(0x24 + 4 * c.bit), c.counts ? 7u : 0u);  // kept on the release
        tick(PcDirectInputPad{});
        EXPECT_EQ(record32(0x24 + 4 * c.bit), 0u);
    }
}

TEST_F(PcInput, AutoRepeatByBit) {
    exact_pad_profile();
    struct Case {
        const char* name;
        u32 button, bit;
        std::vector<int> fired;  // ticks of a 40-tick hold that repeat
    };
    const Case cases[] = {
        {"button 0: bit 1", 0, 1, {1, 17, 25, 33}},
        {"button 5: bit 10", 5, 10, {1, 17, 25, 33}},
        {"button 9, held from its second poll: bit 5", 9, 5, {2, 18, 26, 34}},
        {"button 12: bit 0, outside the mask", 12, 0, {}},
        {"button 7: bit 13, outside the mask", 7, 13, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PcDirectInputPad down{};
        down.buttons[c.button] = 0x80;
        std::vector<int> fired;
        for (int t = 1; t <= 40; ++t) {
            tick(down);
            if (record32(0x108) >> c.bit & 1) fired.push_back(t);
        }
        EXPECT_EQ(fired, c.fired);
        tick(PcDirectInputPad{});
        EXPECT_EQ(native_pc_input_record(*context)[0x1B4 + c.bit], 0);  // released: back to the first state
        tick(PcDirectInputPad{});
    }
}

TEST_F(PcInput, PadDefaultsAssignTheJoystick) {
    ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u) << native_pc_input_stats().text;
    PcRaceMemory& m = memory();
    const u32 j = joystick();
    const u32 buttons[16] = {5, 4, 1, 2, 7, 9, 10, 11, 12, 13, 14, 15, 7, 6, 8, 9};
    const u32 axes[7] = {8, 8, 2, 0, 4, 1, 3};
    for (u32 k = 0; k < 16; ++k) EXPECT_EQ(m.u32(j + 0x70 + 4 * k), buttons[k]) << k;
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(m.u32(j + 0x54 + 4 * i), axes[i]) << i;
    // Written where the game writes them, and no ranges with them.
    for (u32 k = 0; k < 16; ++k) EXPECT_EQ(m.u32(kScratch + 4 * k), buttons[k]) << k;
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(m.i32(j + 0x174 + 8 * i), 32767) << i;
}

// The selected index (the configuration screen's word) decides which
// devices are polled and whose bits count: the joystick in slot 0 answers a
// hat pushed up with its button 8 (+0x4C) and, held over two polls, the
// input bit 0x40; the keyboard in slot 1 never presses anything.
TEST_F(PcInput, TheSelectedIndexChoosesTheDevicesPolledAndRead) {
    struct Case {
        const char* name;
        std::int32_t selected;
        u32 count;
        bool joystick_polled;
        u32 input_bits;
    };
    const Case cases[] = {
        {"the joystick selected, the keyboard last", 0, 2, true, 0x40},
        {"the keyboard selected: the joystick is left", 1, 2, false, 0},
        {"none selected with two devices", -1, 2, false, 0},
        {"an index past the count", 2, 2, false, 0},
        {"none selected with the joystick alone", -1, 1, true, 0x40},
        {"the joystick selected and last", 0, 1, true, 0x40},
        {"no device", -1, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_input_testing::reset();
        context = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(native_pc_input_create_403de0(*context), 1u) << native_pc_input_stats().text;
        PcRaceMemory& m = memory();
        m.put32(kSelected, static_cast<u32>(c.selected));
        m.put32(kCount, c.count);
        PcDirectInputPad pad{};
        pad.pov = 0;
        tick(pad);
        const PcInputDevice second = tick(pad);
        EXPECT_EQ(m.u32(joystick() + 0x4C), c.joystick_polled ? 1u << 8 : 0u);
        EXPECT_EQ(second.buttons, c.input_bits);
    }
}

// A device whose DirectInput object went away between ticks is created
// again by its own poll, which goes on only when that succeeds: the joystick
// through slot 0x48 when its device word is 0, the keyboard when its created
// byte is 0. The keyboard's result word, which its poll clears, shows
// whether it was polled; the joystick's changes only with a creation.
TEST_F(PcInput, ALostDeviceIsCreatedAgainByItsPoll) {
    constexpr u32 kDirectInput = 0x8606E8, kWindow = 0x8A8C88, kMarker = 0x5EED;
    struct Case {
        const char* name;
        bool joystick_lost, keyboard_lost, no_direct_input, no_window, other_guid;
        u32 joystick_device, joystick_result, joystick_bits;
        std::uint8_t keyboard_created;
        u32 keyboard_result;
    };
    const Case cases[] = {
        {"both present", false, false, false, false, false, 0xD1000010, kMarker, 1u << 8, 1, 0},
        {"the joystick created again", true, false, false, false, false, 0xD1000010, 0, 1u << 8, 1, 0},
        {"the joystick without DirectInput", true, false, true, false, false, 0, kMarker, 0, 1, 0},
        {"the joystick of another device", true, false, false, false, true, 0, 0x80040154, 0, 1, 0},
        {"the keyboard created again", false, true, false, false, false, 0xD1000010, kMarker, 1u << 8, 1, 0},
        {"the keyboard without a window", false, true, false, true, false, 0xD1000010, kMarker, 1u << 8, 0, kMarker},
        {"the keyboard without DirectInput", false, true, true, false, false, 0xD1000010, kMarker, 1u << 8, 0, kMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_input_testing::reset();
        context = std::make_unique<NativeRuntimeContext>();
        ASSERT_EQ(native_pc_input_create_403de0(*context), 1u) << native_pc_input_stats().text;
        PcRaceMemory& m = memory();
        const u32 j = joystick(), k = m.u32(kSlots + 4);
        m.put32(j + 0x08, kMarker);
        m.put32(k + 0x08, kMarker);
        if (c.joystick_lost) m.put32(j + 0x0C, 0);
        if (c.keyboard_lost) m.put8(k + 0x04, 0);
        if (c.other_guid) std::memcpy(m.at(j + 0x3C, 16, true), "SOMEOTHERDEVICE!", 16);
        if (c.no_direct_input) m.put32(kDirectInput, 0);
        if (c.no_window) m.put32(kWindow, 0);
        PcDirectInputPad pad{};
        pad.pov = 0;
        tick(pad);
        EXPECT_EQ(m.u32(j + 0x0C), c.joystick_device);
        EXPECT_EQ(m.u32(j + 0x08), c.joystick_result);
        EXPECT_EQ(m.u32(j + 0x4C), c.joystick_bits);
        EXPECT_EQ(m.u8(k + 0x04), c.keyboard_created);
        EXPECT_EQ(m.u32(k + 0x08), c.keyboard_result);
    }
}

// Without a window the keyboard is built but not created: it keeps the
// base's button sources 0..15 and takes only the race key codes, and the
// count still counts it.
TEST_F(PcInput, CreationWithoutAWindowLeavesTheKeyboardUncreated) {
    memory().put32(0x8A8C88, 0);
    ASSERT_EQ(native_pc_input_create_403de0(*context), 1u) << native_pc_input_stats().text;
    PcRaceMemory& m = memory();
    EXPECT_EQ(m.u32(kCount), 2u);
    const u32 k = m.u32(kSlots + 4);
    EXPECT_EQ(m.u32(k), 0x624B88u);
    EXPECT_EQ(m.u8(k + 4), 0);
    EXPECT_EQ(m.u32(k + 0x0C), 0u);
    for (u32 i = 0; i < 16; ++i) EXPECT_EQ(m.u32(k + 0x70 + 4 * i), i) << i;
    EXPECT_EQ(m.u32(k + 0x3D0 + 60), 0x3Fu);
    EXPECT_EQ(m.u32(joystick() + 0x0C), 0xD1000010u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
