// The goal pose's save (0x4755C0): every field to its saved place and
// nothing else; run first on every frame of the car at the goal, so two
// frames in a row save the pose each time.
#include <gtest/gtest.h>

#include <vector>

#include "bridge/pc_race_memory.h"
#include "race_core/pas_save.h"
#include "race_core/player_car_control.h"
#include "tests/race_core/car_records.h"

namespace {

using namespace velora;
using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kCar = 0x7804B0;

TEST(PasSave, CopiesEachFieldToItsSavedPlace) {
    std::vector<std::uint8_t> car(4336);
    for (std::size_t i = 0; i < car.size(); ++i) car[i] = static_cast<std::uint8_t>(i * 7 + 3);
    const std::vector<std::uint8_t> before = car;
    PcRaceMemory m;
    m.map(kCar, car.data(), car.size());
    pas_save_4755c0(m, kCar);
    struct Copy {
        u32 from, to, bytes;
    };
    const Copy copies[] = {{20, 364, 12}, {452, 376, 4}, {44, 380, 6},   {92, 388, 16},
                           {728, 4160, 12}, {740, 4148, 12}, {3116, 3118, 2}};
    std::vector<bool> written(car.size(), false);
    for (const Copy& c : copies)
        for (u32 i = 0; i < c.bytes; ++i) {
            EXPECT_EQ(car[c.to + i], before[c.from + i]) << c.to + i;
            written[c.to + i] = true;
        }
    for (std::size_t i = 0; i < car.size(); ++i)
        if (!written[i]) { EXPECT_EQ(car[i], before[i]) << i; }
}

TEST(PasSave, TwoGoalPoseFramesSaveThePoseEachTime) {
    // The car at the goal over a recording service whose 0x4755C0 is the
    // save; the pose moves between the frames.
    struct Service {
        PcRaceMemory memory;
        std::vector<u32> calls;
        static void call(std::uint64_t user, u32 address, u32) {
            auto& s = *reinterpret_cast<Service*>(static_cast<std::uintptr_t>(user));
            s.calls.push_back(address);
            if (address == 0x4755C0) pas_save_4755c0(s.memory, kCar);
        }
    } service;
    velora::test_race_core::CarWork car;
    velora::test_race_core::PhysicalWork physical;
    velora::test_race_core::Record in(196);
    in.put8(0, 15);  // a goal script: the goal pose
    service.memory.map(kCar, car.bytes.data(), car.bytes.size());
    const driving::Bytes wheels[4] = {physical.wheel(0), physical.wheel(1), physical.wheel(2), physical.wheel(3)};
    for (float x : {5.0f, 7.0f}) {
        service.calls.clear();
        car.putf(20, x);
        car.put16(46, static_cast<std::uint16_t>(x * 100));
        driving::pas_pl_car_ctrl_475720(car.view(), wheels, in.view(),
                                        {reinterpret_cast<std::uintptr_t>(&service), &Service::call});
        ASSERT_FALSE(service.calls.empty());
        EXPECT_EQ(service.calls.front(), 0x4755C0u);
        EXPECT_EQ(car.view().f32(364), x);
        EXPECT_EQ(car.view().u16(382), static_cast<std::uint16_t>(x * 100));
        EXPECT_NE(car.u32(4) & 0x800000u, 0u);
    }
}

}  // namespace
