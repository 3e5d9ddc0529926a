// The player car's body pass of one tick on the straight test course: the
// force work, the trial integration, the cornering assist and the second
// body pass (compulsive move, rebound, recovery, integration). The car and
// physical blocks are restored from a snapshot before every tick so each
// iteration sees the same car; BM_BodyPassRestoreOnly times that copy alone.
#include <benchmark/benchmark.h>

#include "tests/vehicle/body_pass_rig.h"
#include "vehicle/force_work.h"

#include <cstring>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::driving;
using velora::test_vehicle::PassRig;
using velora::test_vehicle::put_angle;

void rolling(PassRig& r) {
    Bytes p = r.phys();
    p.put32(0, 1);
    p.putf(0x98, 1200.0f);
    p.putf(0x9C, 1.0f / 1200.0f);
    write_vec(p, 0xA0, {1500, 1800, 600});
    write_vec(p, 0xAC, {1.0f / 1500, 1.0f / 1800, 1.0f / 600});
    write_vec(p, 0x5C, {0.5f, 0, -25});
    write_vec(p, 0x14C, {0.5f, 0, -25});
    write_vec(p, 0x50, {0, 0.2f, 0});
    for (int i = 0; i < 4; ++i) {
        write_vec(r.c.wheel(i), 0x04, {i % 2 ? 0.8f : -0.8f, -0.3f, i < 2 ? -1.3f : 1.3f});
        r.c.wheel(i).putf(0x24, 300.0f);
        write_vec(r.c.wheel(i), 0x7C, {0, 0, -40});
        write_vec(r.c.wheel(i), 0x88, {5, 0, 0});
    }
    Bytes c = r.car();
    c.put32(0x1F4, 90);
    c.put32(500, 90);
    c.putf(452, 0.4f);
    c.putf(3516, 1.0f);
    c.putf(3524, 1.0f);
    c.put32(0x208, 3);
    c.putf(0xDC0, 1.0f);
    put_angle(c, 0x32, 800);
    put_angle(c, 78, 800);
    c.putf(612, -6.0f);
    c.putf(616, 6.0f);
    c.putf(628, 0.5f);
    r.c.row(4, 2.5f);
    r.c.row(7, 0.5f);
    r.c.row(50, 1.0f);
    r.c.row(51, 1.0f);
    r.c.row(86, 0.3f);
    r.c.row(87, 2.0f);
    r.c.row(111, 0.5f);
    r.c.row(126, 1.2f);
}

void tick(PassRig& r) {
    const std::array<Bytes, 4> wheels = r.wheels();
    make_force_work(r.car(), r.phys(), r.params(), wheels, r.stack());
    make_force_work_tire_4a0000(r.car(), r.phys(), r.params(), wheels, r.stack());
    std::memcpy(r.phys().data + 0xF0, r.phys().data, 240);
    action_force2(r.phys().sub(0xF0, 496), r.car().f32(0xDBC), r.stack());
    cornering_ctrl(r.car(), r.phys(), r.params(), r.stack());
    calc_pl_body_2nd_4a7ec0(r.car(), r.phys(), r.params(), wheels, r.wheel_block(), r.pass);
}

template <bool Work>
void run(benchmark::State& state) {
    PassRig r;
    rolling(r);
    tick(r);
    const std::vector<std::uint8_t> car = r.c.car, phys = r.c.phys;
    for (auto _ : state) {
        std::memcpy(r.c.car.data(), car.data(), car.size());
        std::memcpy(r.c.phys.data(), phys.data(), phys.size());
        if constexpr (Work) tick(r);
        benchmark::ClobberMemory();
    }
}

void BM_BodyPassTick(benchmark::State& state) { run<true>(state); }
void BM_BodyPassRestoreOnly(benchmark::State& state) { run<false>(state); }
BENCHMARK(BM_BodyPassTick);
BENCHMARK(BM_BodyPassRestoreOnly);

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
