// Course object works: placing them from the stage's placement lists, their
// matrices, and the initialisers of animated objects, hoops and movables with
// their ball shapes and rigid bodies; and the course section under a point.
#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "thrill_chase/object_work.h"
#include "thrill_chase/rigid_body.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"
#include "vehicle/crash_keys.h"
#include "vehicle/vehicle_body_setup.h"

namespace velora::platform::traffic_module {

namespace {

using driving::CourseProbe;
using driving::X87;
namespace VLR_UNITY_ID {
namespace w = object;

constexpr u32 kOne = 0x62806C;
constexpr u32 kTypeTable = 0x5DA0A8;  // 8 bytes a type: kind id, type parameter
constexpr u32 kSizeTable = 0x5DA2A0;  // u32 a work class
constexpr u32 kFirstListWord = 0x84D6CC, kSecondListWord = 0x84D6D0;
constexpr u32 kFirstIndex = 0x5DA050, kSecondIndex = 0x5DA058;
constexpr u32 kFirstBase = 0x7D2DA0, kSecondBase = 0x7D3190;
constexpr u32 kAnimationTables = 0x84D6C0;
// A record holds the position at 0, angles at 0x0C, type at 0x18, work class at 0x20 and animation
// index at 0x24, which fills 40 bytes.
constexpr u32 kRecordBytes = 40;
constexpr u32 kBallShape = 0x681548;
constexpr u32 kDefaultLift = 0x6280E4;
constexpr u32 kHoopHalf = 0x5C3FE0;
constexpr u32 kKindZeroLift = 0x5C4044;
constexpr u32 kPivotY = 0x5C4024;
constexpr u32 kGroundMarks[2] = {0x619A34, 0x5A29EC};
constexpr u32 kBallStep = 0x628260, kBallOffset = 0x5C4020;
constexpr u32 kLaneSections = 0x780228;

// The count is in words, and the bits are moved unchanged, so singles and integers can be copied
// alike.
void copy_words(const PcRaceMemory& m, u32 to, u32 from, u32 words) {
    for (u32 i = 0; i < words; ++i) m.put32(to + 4 * i, m.u32(from + 4 * i));
}

// The placement record's position, angles and animation index; the scale.
void copy_placement(T& t, u32 work, u32 record) {
    const PcRaceMemory& m = *t.memory;
    copy_words(m, work + w::kPosition, record, 3);
    copy_words(m, work + w::kAngles, record + 0x0C, 3);
    m.putf(work + w::kScale, t.image_f32(kOne));
    // Only class 2 records carry an animation index; for others the field keeps what the work
    // already held.
    if (m.u32(record + 0x20) == 2) m.put32(work + w::kAnimation, m.u32(record + 0x24));
}

// Matrices and stored angles agree only if this order, y then x then z, is kept wherever they are
// built.
void rotate_yxz(driving::PcMatrixStack& stack, CourseProbe angles) {
    driving::pc_matrix_rotate_y(stack, angles.y);
    driving::pc_matrix_rotate_x(stack, angles.x);
    driving::pc_matrix_rotate_z(stack, angles.z);
}

// The work's world position and angles under the base matrix, then its own
// matrix from them.
void place_under(T& t, u32 work, u32 base) {
    // Position and angles are relative to the base on entry and in world terms on return, so a
    // second call on the same work would apply the base twice.
    const PcRaceMemory& m = *t.memory;
    driving::PcMatrixStack& stack = t.context->matrices;
    PushedMatrix pushed(t, base);
    driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
    rotate_yxz(stack, t.vec(work + w::kAngles));
    const CourseProbe p = driving::pc_matrix_translation(stack);
    m.putf(work + w::kPosition, p.x);
    m.putf(work + w::kPosition + 4, p.y);
    m.putf(work + w::kPosition + 8, p.z);
    // The angles are read from the current matrix, so this must come before the identity replaces
    // it.
    t.euler_cur_449640(work + w::kAngles);
    // The matrix is built afresh from the stored position and angles and not taken from the stack,
    // so it matches what place_matrix would make from the same fields.
    driving::pc_matrix_identity(stack);
    driving::pc_matrix_translate_vector(stack, t.vec(work + w::kPosition));
    rotate_yxz(stack, t.vec(work + w::kAngles));
    driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
}

void type_data(T& t, u32 work, u32 type) {
    const PcRaceMemory& m = *t.memory;
    // Entries are 8 bytes: type 5 has its kind at offset 40 and its parameter at 44.
    m.put32(work + w::kKind, m.u32(kTypeTable + 8 * type));
    m.put32(work + w::kTypeParameter, m.u32(kTypeTable + 8 * type + 4));
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Fills a work that already exists from a given record. Unlike object_work_4f0660 it neither
// allocates nor clears, so fields it does not name keep their values.
void T::object_record_4f07f0(u32 event, u32 record, u32 list) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 work = m.u32(rec::work_of_slot(event));
    // An event without a work is left alone.
    if (work == 0) return;
    m.put32(work + w::kList, list);
    copy_words(m, work + w::kPosition, record, 3);
    copy_words(m, work + w::kAngles, record + 0x0C, 3);
    const u32 type = m.u32(record + 0x18);
    m.put32(work + w::kType, type);
    type_data(*this, work, type);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    m.putf(work + w::kScale, image_f32(kOne));
    if (m.u32(record + 0x20) == 2) m.put32(work + w::kAnimation, m.u32(record + 0x24));
    place_under(*this, work, list != 0 ? call(0x44BEC0, {}) : kFirstBase);
    // Bit 0 is added without touching the other flags; movable_display_4a9030 draws nothing
    // without it.
    m.put32(work + w::kFlags, m.u32(work + w::kFlags) | 1u);
}

// Turns the current event's number into its placement record, allocates a work of the size its
// class needs, and fills it. The start routines build on the cleared block and the world matrix
// left here.
u32 T::object_work_4f0660() {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const auto event = static_cast<std::int32_t>(call(0x440B80, {}));
    // Events up to 281 take their records from the first list and later ones from the second,
    // which also selects the base matrix and the allocation mode.
    const bool second = event > 281;
    const u32 list_word = m.u32(second ? kSecondListWord : kFirstListWord);
    const u32 base = list_word != 0 ? m.u32(list_word) : 0u;
    const u32 first = m.u32(second ? kSecondIndex : kFirstIndex);
    // The event number is made relative to the list's first index: with a first index of 32, event
    // 35 reads the record 120 bytes in.
    const u32 record = base + kRecordBytes * (static_cast<u32>(event) - first);
    const u32 size = m.u32(kSizeTable + 4 * m.u32(record + 0x20));
    const u32 work = call(0x440A60, {size, second ? 2u : 7u});
    // The block is cleared before any field is written, since the copies below would otherwise be
    // lost. Going byte by byte suits a size that is not a multiple of 4.
    for (std::uint64_t i = 0; i < size; ++i) m.put8(work + static_cast<u32>(i), 0);
    m.put32(work + w::kList, second ? 1u : 0u);
    copy_placement(*this, work, record);
    const u32 type = m.u32(record + 0x18);
    // Types 3 and 62 keep the raw placement values and no matrix.
    if (type != 3 && type != 62) place_under(*this, work, second ? kSecondBase : kFirstBase);
    m.put32(work + w::kType, type);
    type_data(*this, work, type);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    return work;
}

void T::blank_work(u32 size, u32 mode) {
    const u32 work = call(0x440A60, {size, mode});
    // One word at least: the game's loop tests after its first store.
    std::uint64_t offset = 0;
    // Clearing goes in whole words, so a size of 6 clears 8 bytes. The 64-bit offset cannot wrap,
    // so the loop ends for any 32-bit size.
    do {
        memory->put32(work + static_cast<u32>(offset), 0);
        offset += 4;
    } while (offset < size);
}

// Rebuilds the work's matrix from its present position and angles, without a scale and without
// changing either.
void T::place_matrix(u32 work) {
    using namespace VLR_UNITY_ID;
    driving::PcMatrixStack& stack = context->matrices;
    driving::pc_matrix_push_unit(stack);
    try {
        driving::pc_matrix_translate_vector(stack, vec(work + w::kPosition));
        rotate_yxz(stack, vec(work + w::kAngles));
        driving::pc_matrix_get(stack, memory->bytes(work + w::kMatrix, 64));
    } catch (...) {
        // The pushed matrix is removed before the exception goes on, so the shared stack keeps its
        // depth for the caller.
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
}

void T::anim_init_4a9bd0(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    m.putf(work + w::kAnimTime, 0.0f);
    m.put32(work + 0x80, 0);
    // There is one table per list, so kList and kAnimation must be set before this runs. A list
    // without a table gets an end time of 0.
    const u32 table = m.u32(kAnimationTables + 4 * m.u32(work + w::kList));
    if (table != 0)
        m.put32(work + w::kAnimEnd, m.u32(table + 8 * m.u32(work + w::kAnimation) + 4));
    else
        m.putf(work + w::kAnimEnd, 0.0f);
    m.put32(work + 0x84, 1);
    m.put32(work + 0x88, 0);
    m.put32(work + 0x8C, 1);
    unit_40a060(work + 0xA0);
    m.put16(work + 0x92, 1);
    unit_40a060(work + 0xE0);
}

// Samples channel k of a motion table. The argument named time is the address of the time value,
// not the value itself.
float T::motion_channel(u32 table, u32 time, u32 k) {
    const PcRaceMemory& m = *memory;
    const std::int16_t count = m.i16(table + 8 * k);
    const u32 keys = m.u32(table + 8 * k + 4);
    driving::PcCrashChannel channel{count, {}};
    // With a count of zero or less the key address is never used and the channel stays empty.
    if (count > 0) channel.keys = m.bytes(keys, static_cast<std::size_t>(count) * driving::kCrashKeyBytes);
    return driving::pc_sample_crash_channel_x87(channel, m.f32(time)).stored();
}

// Completes a hoop whose work already has its matrix; ring_place also ends here, and the motion
// vector and direction word it stored are left untouched.
void T::hoop_init_4aacd0(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    {
        driving::PcMatrixStack& stack = context->matrices;
        PushedMatrix pushed(*this, work + w::kMatrix);
        driving::pc_matrix_translate_vector(stack, {0.0f, 2.0f, 0.0f});
        // Scales the three axes by 1.5 and leaves the last element at 1, so the hoop grows around
        // its lifted centre without moving.
        float scale[16] = {1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.5f, 0, 0, 0, 0, 1.0f};
        driving::pc_matrix_multiply_current(stack, driving::Bytes(reinterpret_cast<std::uint8_t*>(scale), 64));
        driving::pc_matrix_get(stack, m.bytes(work + w::kMatrix, 64));
    }
    m.put32(work + 0x80, 0xFFFFFFFFu);
    m.put32(work + w::kSubKind, 0xFFFFFFFFu);
    m.putf(work + 0x90, image_f32(kHoopHalf));
    m.put32(work + 0x78, 214);
    m.put32(work + 0x7C, 0);
    m.putf(work + 0x74, 0.0f);
    m.put32(work + 0x94, 1);
    call(0x429780, {0x2C0006, work + 0x9C, work + 0xA0});
    m.put32(work + 0x98, m.u32(work + 0x9C));
    // A non-zero 0xBC lets hoop_ctrl_4acb00 turn the hoop, while 0 in 0xC0 keeps hoop_arrow_4ac440
    // from drawing an arrow.
    m.put32(work + 0xBC, 1);
    m.put32(work + 0xC0, 0);
    m.putf(work + w::kScale, image_f32(kOne));
    m.put32(work + 0xC4, 1);
}

// Picks a row of settings by the object's kind, stores them and builds the rigid body from the
// row's parameters and point table.
void T::movable_init_4aba80(u32 work) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const u32 kind = m.u32(work + w::kKind);
    struct Row {
        u32 sound;  // 0: not written
        // When false the work gets all ones as its model, and movable_display_4a9030 then draws
        // nothing for it.
        bool own_kind;
        u32 solid;
        u32 parameters, table;
        u32 lift;  // address of the lift single, 0 for 0.0
    };
    // This row stands for every kind the switch does not list.
    Row row{0x50, false, 1, 0x5C3F1C, 0x5C37B8, kDefaultLift};
    switch (kind) {
    case 0x57001A:
    case 0x57001C:
    case 0x570023:
    case 0x570024:
        row = {0x4E, true, 1, 0x5C3F1C, 0x5C37B8, kDefaultLift};
        break;
    case 0:
        row = {0, false, 1, 0x5C3F34, 0x5C3A30, kKindZeroLift};
        break;
    case 0x57002A:
    case 0x57002B:
        row = {0x4E, true, 1, 0x5C3F4C, 0x5C3CA8, 0};
        break;
    case 0x570039:
        row = {0x50, true, 1, 0x5C3F1C, 0x5C37B8, kDefaultLift};
        break;
    case 0x1EE0001:
        // The shape must be in the table before body_4a90b0 copies it at the end of this method.
        ball_shape_4a8ea0(2.0f);
        m.putf(work + 0x34, m.f32(work + 0x34) + image_f32(kHoopHalf));
        row = {0x187, true, 0, 0x5C3F7C, kBallShape, 0};
        break;
    case 0x1EE0004:
        ball_shape_4a8ea0(3.0f);
        row = {0x50, true, 1, 0x5C3F64, 0x6812D0, 0};
        break;
    default:
        break;
    }
    if (row.sound != 0) m.put32(work + w::kHitSound, row.sound);
    m.put32(work + w::kSubKind, row.own_kind ? kind : 0xFFFFFFFFu);
    m.put32(work + w::kLastCar, 0xFFFFFFFFu);
    m.put32(work + w::kSolid, row.solid);
    m.put32(work + w::kHit, 0);
    // A lift address of 0 means no lift and is not read as an address.
    body_4a90b0(work, row.parameters, row.table, row.lift != 0 ? image_f32(row.lift) : 0.0f);
    m.put32(work + w::kSteps, 0);
    m.putf(work + w::kScale, image_f32(kOne));
}

// Writes 26 points on a sphere into the one table at kBallShape: 6 on the axes, 12 on circles in
// the three axis planes, and 8 of those turned about y. Each call overwrites the shape from the
// call before.
void T::ball_shape_4a8ea0(float radius) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    const auto point = [&](u32 i, float x, float y, float z) {
        const u32 at = kBallShape + 4 + 12 * i;
        m.putf(at, x);
        m.putf(at + 4, y);
        m.putf(at + 8, z);
    };
    // The count takes the first word and each point 12 bytes after it, so point 2 starts 28 bytes
    // in.
    m.put32(kBallShape, 26);
    const float r = radius;
    point(0, r, 0, 0);
    point(1, -r, 0, 0);
    point(2, 0, 0, r);
    point(3, 0, 0, -r);
    point(4, 0, r, 0);
    point(5, 0, -r, 0);
    const X87 step(image_f32(kBallStep)), offset(image_f32(kBallOffset));
    // Each pass places one point on each of three circles: k = 1 fills points 7, 11 and 15.
    for (u32 k = 0; k < 4; ++k) {
        const X87 a = X87(static_cast<double>(k)) * step + offset;
        const float c = (X87(driving::x87_cos(a)) * X87(r)).stored();
        const float s = (X87(driving::x87_sin(a)) * X87(r)).stored();
        point(6 + k, c, 0, s);
        point(10 + k, 0, s, c);
        point(14 + k, c, s, 0);
    }
    driving::PcMatrixStack& stack = context->matrices;
    driving::pc_matrix_push_unit(stack);
    try {
        // An eighth of a turn about y carries points 10 to 17 to 18 to 25. Source and target
        // ranges do not overlap, so no turned point is turned again.
        driving::pc_matrix_rotate_y(stack, 0.7853982f);
        for (u32 i = 0; i < 8; ++i) {
            const CourseProbe p = driving::pc_matrix_point(stack, vec(kBallShape + 4 + 12 * (10 + i)));
            point(18 + i, p.x, p.y, p.z);
        }
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
}

// Sets up the rigid body held inside the work: orientation and position from the work, mass data
// from parameters, and collision points from table. The body is left asleep until something wakes
// it.
void T::body_4a90b0(u32 work, u32 parameters, u32 table, float lift) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    driving::PcMatrixStack& stack = context->matrices;
    const u32 r = work + body::kInWork;
    driving::pc_matrix_push(stack);
    try {
        // This runs before the writes below, so they stand over whatever it puts in the body.
        vehicle_rigid_body_516e10(m.bytes(r, body::kBytes), stack);
        m.put32(r + body::kAwake, 0);
        driving::pc_matrix_identity(stack);
        // Only the turn goes into the body's matrix; the position is kept in its own field.
        rotate_yxz(stack, vec(work + w::kAngles));
        driving::pc_matrix_get(stack, m.bytes(r + body::kMatrix, 64));

        const float y = m.f32(work + w::kPosition + 4);
        // A height exactly equal to either mark asks for the ground query. It works on a scratch
        // copy, so the body takes the resulting position while the work keeps its own.
        if (y == image_f32(kGroundMarks[0]) || y == image_f32(kGroundMarks[1])) {
            ScratchBlock d(*this, 24);
            copy_words(m, d.at + 0x0C, work + w::kPosition, 3);
            call(0x43EB60, {0x100, d.at + 0x0C, d.at + 8, d.at + 4, d.at});
            copy_words(m, r + body::kPosition, d.at + 0x0C, 3);
        } else {
            copy_words(m, r + body::kPosition, work + w::kPosition, 3);
        }
        // The lift is added after either branch: a height of 10 and a lift of 0.5 give 10.5.
        m.putf(r + body::kPosition + 4, m.f32(r + body::kPosition + 4) + lift);

        const float one = image_f32(kOne);
        const float mass = m.f32(parameters);
        m.putf(r + body::kMass, mass);
        // Inverses are stored beside the values, so a mass of 4 also gives 0.25. Mass and the
        // three inertias must be non-zero for these to be finite.
        m.putf(r + body::kInverseMass, one / mass);
        for (u32 c = 0; c < 3; ++c) {
            const float inertia = m.f32(parameters + 4 + 4 * c);
            m.putf(r + body::kInertia + 4 * c, inertia);
            m.putf(r + body::kInverseInertia + 4 * c, one / inertia);
        }
        m.put32(r + body::kRestitution, m.u32(parameters + 16));
        m.put32(r + body::kFriction, m.u32(parameters + 20));
        const u32 type = m.u32(work + w::kType);
        // Types 14 and 22 alone get a pivot height here; the rest keep what the body setup left.
        if (type == 14 || type == 22) m.put32(r + body::kPivot + 4, m.u32(kPivotY));
        // The copy is a fixed 157 words whatever the point count: the ball's count word and 26
        // points take up 79 of them.
        copy_words(m, work + body::kPointsInWork, table, 157);
    } catch (...) {
        driving::pc_matrix_pop(stack);
        throw;
    }
    driving::pc_matrix_pop(stack);
}

// Asks the ground query for the surface type and segment under a point, then looks up that
// segment's section number.
u32 T::section_43f370(u32 position) {
    using namespace VLR_UNITY_ID;
    PcRaceMemory& m = *memory;
    ScratchBlock s(*this, 16);
    // The query receives a copy, so the caller's position cannot be altered by it.
    copy_words(m, s.at, position, 3);
    // The ground query takes the position's address as its segment word's
    // first value.
    m.put32(s.at + 0x0C, position);
    const u32 type = call(0x43EB60, {0x100, s.at, s.at + 0x0C, 0, 0});
    const u32 segment = m.u32(s.at + 0x0C);
    // A point with no segment gives 0, which the caller cannot tell from a real section 0.
    if (segment == 0xFFFFFFFFu) return 0;
    // Each type has its own table of 16-bit entries: type 2 and segment 5 use the third table and
    // read 10 bytes in.
    return m.u16(m.u32(kLaneSections + 4 * type) + 2 * segment);
}

}  // namespace velora::platform::traffic_module
