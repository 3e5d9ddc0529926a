/*
 * Runs one car's contact with the course for a step. coli_car loads the car's matrix on the shared
 * stack, sets the car on the ground, works its suspension and then calls the body check, which
 * loads the matrix again from the physical block. That check queries the course at each body point
 * and folds the answers into the bits set on any point and the bits set on all; these two words
 * choose between recovery, no contact and the wall response.
 */
#include "vehicle/car_collision_step.h"

#include <stdexcept>

namespace velora::driving {
namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kCarBytes = 4096;
constexpr std::size_t kPhysicalBytes = 2048;
constexpr int kMaxCheckPoints = 8;

void refuse_null_body(const PcBodyWallContext& context) {
    if (context.query == nullptr) throw std::invalid_argument("PcBodyWallContext.query is null");
    if (context.wall == nullptr) throw std::invalid_argument("PcBodyWallContext.wall is null");
    if (context.wrecker == nullptr) throw std::invalid_argument("PcBodyWallContext.wrecker is null");
}

}  // namespace VLR_UNITY_ID
}  // namespace

void car_body_wall_coli_check(Bytes car, Bytes physical, PcBodyWallContext& context) {
    using namespace VLR_UNITY_ID;
    refuse_null_body(context);
    car.require(kCarBytes);
    physical.require(kPhysicalBytes);
    const std::int32_t count = physical.i32(1676);
    // The record buffer below has room for eight entries of 16 bytes.
    if (count > kMaxCheckPoints)
        throw std::out_of_range("CarBodyWallColiCheck local contact count exceeds original stack capacity");

    PcMatrixStack& stack = context.query->stack;
    pc_matrix_push(stack);
    pc_matrix_load(stack, physical.sub(16, 64));
    if ((car.u32(4) & 0x80000000u) != 0) pc_matrix_rotate_y(stack, car.f32(744));

    physical.put32(580, physical.u32(580) & ~0x38u);
    // Cleared at the start of each check, so the bit ends up set only when this check reaches the
    // wall response.
    car.put32(4, car.u32(4) & ~0x20000u);

    std::array<std::uint8_t, kMaxCheckPoints * 16> records{};
    const Bytes list(records.data(), records.size());
    // every starts as all ones so that each point can only take bits away; with no points it stays
    // so and the recovery branch is taken. Flags of 1, 1 and 0 give any = 1 and every = 0, so a
    // single point on the road prevents recovery.
    std::uint32_t any = 0, every = 0xFFFFFFFFu;
    const bool back = (car.u32(4) & 1) != 0;
    for (std::int32_t j = 0; j < count; ++j) {
        const std::size_t at = 1680 + 12 * static_cast<std::size_t>(j);
        CourseProbe point = pc_matrix_point(stack, {physical.f32(at), physical.f32(at + 4), physical.f32(at + 8)});
        // Off the road (bit 0) is the starting answer, kept unless the query writes another.
        std::uint32_t polygon = 0xFFFFFFFFu, auxiliary = 0, flags = 1;
        const std::uint32_t type =
            back ? get_y_position_prog_bk(*context.query, context.back_query, 0, point, &polygon, &auxiliary, &flags)
                 : get_y_position_prog(*context.query, 0, point, &polygon, &auxiliary, &flags);
        const std::size_t r = 16 * static_cast<std::size_t>(j);
        list.put32(r, polygon);
        list.put32(r + 4, auxiliary);
        list.put32(r + 8, flags);
        list.put32(r + 12, type);
        any |= flags;
        every &= flags;
    }
    car.put32(680, count > 0 ? any : 0);

    if ((every & 1) != 0) {
        if (!context.parameters.fits(0, 5628) || context.parameters.data == nullptr)
            throw std::out_of_range("CarBodyWallColiCheck body parameter view too small");
        if (!context.wheel_block.fits(0, 976) || context.wheel_block.data == nullptr)
            throw std::out_of_range("CarBodyWallColiCheck wheel block too small");
        pc_pl_wrecker(car, physical, context.parameters, context.wheel_block, 1, *context.wrecker);
    } else if ((every & 2) != 0 || (any & kWallContactMask) == 0) {
        // Bit 1 on every point leads here even when some of them also report a wall contact.
        physical.put32(1648, 0);
    } else {
        cbw_coli_wall(car, physical, list.sub(0, static_cast<std::size_t>(count) * 16), stack, *context.wall);
        car.put32(4, car.u32(4) | 0x20000u);
    }
    pc_matrix_pop(stack);
}

void coli_car(Bytes car, Bytes physical, PcColiCarContext& context) {
    using namespace VLR_UNITY_ID;
    if (context.ground == nullptr) throw std::invalid_argument("PcColiCarContext.ground is null");
    if (context.body == nullptr) throw std::invalid_argument("PcColiCarContext.body is null");
    refuse_null_body(*context.body);
    car.require(kCarBytes);
    physical.require(kPhysicalBytes);
    PcMatrixStack& stack = context.ground->query.stack;
    // The matrix pushed here must be on the stack that the ground and body routines both work on,
    // so two separate stacks are refused before anything moves.
    if (&stack != &context.body->query->stack)
        throw std::invalid_argument("ColiCar ground/body contexts must share one matrix stack");
    pc_matrix_push(stack);
    pc_matrix_load(stack, physical.sub(16, 64));
    calc_ground_coli_face(car, physical, context.parameters, context.wheels, *context.ground);
    car_sus_coli_check(car, physical, context.parameters, context.wheels, stack);
    car_sus_bump_push(car, physical, context.parameters, context.wheels, stack);
    car_body_wall_coli_check(car, physical, *context.body);
    pc_matrix_pop(stack);
}

}  // namespace velora::driving
