#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "install/embedded_exe_ranges.h"
#include "input/pc_input_devices.h"
#include "runtime/native_runtime_context.h"
#include "tests/support/synthetic_image.h"

namespace {

using namespace velora::platform;
using velora::test_support::ImageStateScope;
using velora::test_support::SyntheticImage;
using u32 = std::uint32_t;

constexpr u32 kSlots = 0x8606D4, kCount = 0x95AEC4, kSelected = 0x7398D4, kScratch = 0xF480000;
constexpr u32 kProfiles = 0x7C211C;
constexpr char kPadGuid[] = "VLRPCGSWITCHPAD1";
constexpr char kKeyboardGuid[] = "KEYBOARDGUID0001";

// Method tables and constants of a small image: the joystick map is the
// identity, axes scale so that a range of -32768..32768 maps a value onto
// itself, and the dead zone and thresholds are round numbers.
void place_input_tables(SyntheticImage& image) {
    const u32 tables[3][5] = {{0x624AD8, 0x402380, 0x4023E0, 0, 0},
                              {0x624B30, 0x402380, 0x4023E0, 0x4028D0, 0x402900},
                              {0x624B88, 0x402380, 0x4023E0, 0x4037D0, 0x403800}};
    for (const auto& t : tables) {
        image.put32(t[0] + 0x0C, t[1]);
        image.put32(t[0] + 0x10, t[2]);
        image.put32(t[0] + 0x48, t[3]);
        image.put32(t[0] + 0x50, t[4]);
    }
    for (u32 k = 0; k < 16; ++k) {
        image.put32(0x738B48 + 4 * k, k);
        image.put32(0x61E678 + 4 * k, 0x10 + k);
        image.put32(0x61E6B8 + 4 * k, 0x30 + k);
    }
    image.put(0x59672C, kKeyboardGuid, 16);
    image.putf(0x628064, 0.5f);
    image.putf(0x628168, 65536.0f);
    image.putf(0x628164, 32768.0f);
    image.putf(0x628174, 1.0f / 32768.0f);
    image.putf(0x628170, 0.5f);
    image.putf(0x62816C, 2.0f);
    image.putf(0x619A34, 0.0f);
    image.putf(0x6280C4, -1.0f);
    image.putf(0x62806C, 1.0f);
    image.putf(0x6280D4, 8000.0f);
    image.putf(0x6280D8, 4000.0f);
    image.putf(0x6280CC, -8000.0f);
    image.putf(0x6280D0, -4000.0f);
    image.putf(0x62827C, 0.25f);
    image.putf(0x628154, 0.5f);
    image.putf(0x5A91B8, 1.0f);
}

u32 rd32(const std::uint8_t* p) {
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}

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

TEST_F(PcInput, ProfilesAndPadDefaults) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> profiles;
        u32 expect_button0;  // joystick's logical button 0 source afterwards
        std::int32_t expect_range_max;
        u32 expect_keyboard_race0;
    };
    const Case cases[] = {
        {"no profile: pad defaults", {}, 5, 32767, 0x30},
        {"unknown device: defaults only", {{1, "SOMEOTHERDEVICE!"}}, 5, 32767, 0x30},
        {"pad profile: no defaults", {{2, kPadGuid}}, 0, 32768, 0x30},
        {"keyboard profile fills the race table", {{0, kKeyboardGuid}}, 5, 32767, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pc_input_testing::reset();
        context = std::make_unique<NativeRuntimeContext>();
        for (const auto& [p, guid] : c.profiles) put_profile(p, guid);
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
    const u32 source = 9;
    std::memcpy(third + 48, &source, 4);
    ASSERT_EQ(native_pc_input_profile_4040f0(*context), 1u);
    EXPECT_EQ(memory().u32(joystick() + 0x70), 9u);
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
    struct Case {
        std::int32_t z;
        u32 bits;  // device bits 6 and 7
        u32 value6, value7;
    };
    const Case cases[] = {
        {30, 0, 0, 0},
        {-30, 0, 0, 0},
        {31, 1u << 6, 0, 0},
        {-31, 1u << 7, 0, 0},
        {32767, 1u << 6, 254, 0},
        {-32768, 1u << 7, 0, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        PcDirectInputPad pad{};
        pad.z = c.z;
        tick(pad);
        PcRaceMemory& m = memory();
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
    exact_pad_profile();
    PcRaceMemory& m = memory();
    const u32 j = joystick();
    struct Case {
        const char* name;
        std::int32_t lo, hi, z;
        std::int32_t axis;  // game axis 0 reads source 0, as the pedal reads source 2
    };
    const Case cases[] = {
        {"min = max", 5, 5, 100, static_cast<std::int32_t>(0x80000000u)},
        {"min > max", 32768, -32768, 16384, -16384},
        {"top of the range", -32768, 32768, 2147483647, static_cast<std::int32_t>(0x80000000u)},
        {"bottom of the range", -32768, 32768, static_cast<std::int32_t>(0x80000000u),
         static_cast<std::int32_t>(0x80000000u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.put32(j + 0x54 + 12, 2);  // game axis 0 reads lZ too
        m.put32(j + 0x170 + 16, static_cast<u32>(c.lo));
        m.put32(j + 0x174 + 16, static_cast<u32>(c.hi));
        PcDirectInputPad pad{};
        pad.z = c.z;
        tick(pad);
        EXPECT_EQ(m.i32(j + 0x1B0), c.axis);
    }
    // The indefinite pedal: |0x80000000| x 255 wraps to 0x80000000, divided
    // toward zero: -65500 as the button value, and bit 7.
    m.put32(j + 0x170 + 16, 5);
    m.put32(j + 0x174 + 16, 5);
    PcDirectInputPad pad{};
    pad.z = 100;
    const PcInputDevice out = tick(pad);
    EXPECT_EQ(m.u32(j + 0xB0 + 4 * 7), static_cast<u32>(-65500));
    EXPECT_EQ(out.values[13], static_cast<std::uint16_t>(-65500));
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
        const u32 result = c.entry == 0 ? native_pc_input_create_403de0(*context)
                                        : native_pc_input_update_406fa0(*context, out);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(native_pc_input_stats().text, c.text);
        EXPECT_EQ(native_pc_input_stats().failures, 1u);
        EXPECT_EQ(out.buttons, 0xABCDu);  // the snapshot stays untouched
    }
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

}  // namespace
