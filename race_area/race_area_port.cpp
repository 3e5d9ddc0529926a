// The race area's state access: stage-record lookups and the Port layer.
#include "race_area/race_area_port.h"

#include <array>
#include <stdexcept>

#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_matrix_stack.h"
#include "render/pc_vehicle_draw.h"
#include "race_core/driving_routines.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;

constexpr u32 kTableAddress = 0x7D33BC;
constexpr u32 kRecordCount = 0x7D33C4;
constexpr u32 kStageCache = 0x635F2C;

// A view the map has no host bytes for.
driving::Bytes view(const PcRaceMemory& memory, u32 address, std::size_t length) {
    driving::Bytes bytes = memory.bytes(address, length);
    // Stops here, so the matrix and stage routines are not handed a view without bytes.
    if (bytes.data == nullptr) throw std::invalid_argument("null byte view");
    return bytes;
}

}  // namespace

// Returns the guest address of the first 120-byte record whose word at +4 equals the key, or 0
// when none does. The count is signed, so a negative one means an empty table.
u32 race_area_record_44c8d0(const PcRaceMemory& memory, u32 key) {
    const std::int32_t count = memory.i32(kRecordCount);
    if (count <= 0) return 0;
    const u32 table = memory.u32(kTableAddress);
    for (std::int32_t i = 0; i < count; ++i) {
        const u32 record = table + 120u * static_cast<u32>(i);
        if (memory.u32(record + 4) == key) return record;
    }
    return 0;
}

u32 race_area_value_44c940(PcRaceMemory& memory, u32 key) {
    // The two cache words may be mapped apart (the race map lends each from
    // the course state): read and written one word at a time.
    if (memory.u32(kStageCache) == key) return memory.u32(kStageCache + 4);
    // The property step wants the two cache words side by side, so it works on this local copy,
    // which is written back afterwards.
    std::array<std::uint8_t, 8> words{};
    driving::Bytes::store32(words.data(), memory.u32(kStageCache));
    driving::Bytes::store32(words.data() + 4, memory.u32(kStageCache + 4));
    const u32 record = race_area_record_44c8d0(memory, key);
    // The one body of the property step, over a view of the one record.
    driving::PcStageViews views;
    // For an unknown key the views stay as constructed and the property step still runs, so its
    // result and cache words are used in that case too.
    if (record != 0) {
        views.records = view(memory, record, 120);
        views.count = 1;
    }
    const u32 value = driving::pc_stage_property(views, key, driving::Bytes(words.data(), words.size()));
    memory.put32(kStageCache, driving::Bytes::load32(words.data()));
    memory.put32(kStageCache + 4, driving::Bytes::load32(words.data() + 4));
    return value;
}

namespace race_area {

u32 Port::call(u32 routine, std::initializer_list<u32> args) {
    if (context_ == nullptr || !context_->service) throw std::logic_error("race area: no service for PC call");
    PcRaceCall c;
    c.address = routine;
    for (u32 a : args) {
        // A PcRaceCall is filled with at most 12 arguments; further ones are dropped without an
        // error.
        if (c.count == 12) break;
        c.args[c.count++] = a;
    }
    return context_->service(c);
}

// Only the low byte of the result counts, so 0x100 is false and 0x101 is true.
bool Port::byte_call(u32 routine) { return (call(routine) & 0xFF) != 0; }

u32 Port::kind(u32 index) {
    // The index 0xFFFFFFFF stands for no record and must be caught before the multiplication.
    // Other indexes are not checked against the record count; index 2 reads the first word at
    // table + 240.
    if (index == 0xFFFFFFFF) return 66;
    return memory_->u32(memory_->u32(kTableAddress) + 120u * index);
}

bool Port::both_none(u32 record) {
    if (memory_->u32(record + 44) != 0xFFFFFFFF) return false;
    return memory_->u32(record + 48) == 0xFFFFFFFF;
}

u32 Port::course_value_44dc50(u32 key) {
    const u32 record = race_area_record_44c8d0(*memory_, key);
    // For an unknown key record + 20 is just 20, which is why the found flag is passed along with
    // it.
    const u32 layout = driving::course_stage_unique_44dc50(record != 0, record + 20, 0x7D2DF4);
    // Two reads in a row: the layout address holds a pointer, and the value is the word it points
    // to.
    return memory_->u32(memory_->u32(layout));
}

void Port::stats_reset_44ba00() {
    for (u32 i = 0; i < 13; ++i) memory_->put32(0x7D3074 + 4 * i, 0);
    // This address is the seventh of the thirteen words (0x7D3074 + 24), so it has to be set after
    // the loop that clears them.
    memory_->put32(0x7D308C, 1000);
}

void Port::push_load(u32 address) { driving::pc_matrix_push_load(context_->matrices, view(*memory_, address, 64)); }

void Port::load(u32 address) { driving::pc_matrix_load(context_->matrices, view(*memory_, address, 64)); }

void Port::load_rotation(u32 address) {
    driving::pc_matrix_load_rotation(context_->matrices, view(*memory_, address, 64));
}

void Port::get(u32 address) { driving::pc_matrix_get(context_->matrices, view(*memory_, address, 64)); }

void Port::translate_at(u32 address) {
    driving::pc_matrix_translate_vector(context_->matrices,
                                        {memory_->f32(address), memory_->f32(address + 4), memory_->f32(address + 8)});
}

void Port::angles(u32 out, u32 matrix) {
    // The angles are computed in full before the first store, so the output may overlap the
    // matrix.
    const std::array<float, 3> a = driving::pc_matrix_angles_449640(view(*memory_, matrix, 48));
    for (u32 i = 0; i < 3; ++i) memory_->putf(out + 4 * i, a[i]);
}

u32 Port::kind_b() {
    // The second routine is called only if the first one answers true. Both must hold for 66;
    // otherwise the kind comes from the index at +40 of the current record.
    if (byte_call(0x48B310) && byte_call(0x48B350)) return 66;
    return kind(memory_->u32(memory_->u32(0x7D3188) + 40));
}

bool Port::net() { return memory_->u32(0x7F94C0) != 0; }

void Port::stage_tables_44ca00() {
    const u32 record = memory_->u32(0x7D3188);
    const u32 s = memory_->u32(memory_->u32(record + 20));
    const u32 c = kind(memory_->u32(record + 36));
    const u32 d = kind_b();
    // Stage rows are 20 bytes and kind rows 16, so s = 3 reads from 0x5D5408 + 60 = 0x5D5444. The
    // first kind comes from the index at +36, the second from kind_b, which may override the index
    // at +40.
    const u32 stage = 0x5D5408 + 20 * s;
    const u32 first = 0x5D4FD8 + 16 * c;
    const u32 second = 0x5D4FD8 + 16 * d;
    const struct {
        u32 to, from;
    } words[] = {{0x63685C, stage + 4},   {0x636860, first + 4},   {0x636864, stage + 12}, {0x636868, first + 12},
                 {0x63686C, stage + 8},   {0x636870, second + 8},  {0x636874, stage + 16}, {0x636878, second + 12},
                 {0x636894, first + 4},   {0x63689C, first + 12},  {0x6368A4, second + 8}, {0x6368AC, second + 12}};
    for (const auto& w : words) memory_->put32(w.to, memory_->u32(w.from));
}

void Port::sky_objects_44c4b0() {
    const u32 layout = memory_->u32(memory_->u32(0x7D3188) + 20);
    // An id of 0xFFFFFFFF marks an empty place and is skipped. The word at +72 goes last and
    // passes 10 where the other three pass 5.
    for (const u32 offset : {76u, 80u, 84u})
        if (const u32 id = memory_->u32(layout + offset); id != 0xFFFFFFFF) call(0x4103F0, {id, 5});
    if (const u32 id = memory_->u32(layout + 72); id != 0xFFFFFFFF) call(0x4103F0, {id, 10});
}

void Port::weather_44bd50() {
    const u32 f = memory_->u32(memory_->u32(memory_->u32(0x7D3188) + 20) + 60);
    // The first routine receives the masked bit itself, 0 or 2. The remaining bits each choose one
    // routine of a pair: f = 9 calls 0x4AFD90 with 0, then 0x4AF560, 0x4AFB40, 0x4AFB80 and
    // 0x4AF590.
    call(0x4AFD90, {f & 2});
    call((f & 1) != 0 ? 0x4AF560 : 0x4AF570);
    call((f & 8) != 0 ? 0x4AFB40 : 0x4AFB50);
    call((f & 16) != 0 ? 0x4AFB70 : 0x4AFB80);
    call((f & 4) != 0 ? 0x4AF580 : 0x4AF590);
}

void Port::draw(u32 routine, std::initializer_list<u32> args) {
    if (context_ == nullptr || context_->draws == nullptr)
        throw std::logic_error("race area: display without draw list");
    PcVehicleDrawCall entry;
    entry.routine = routine;
    for (u32 a : args) {
        if (entry.count == entry.args.size()) break;
        entry.args[entry.count++] = a;
    }
    // The current matrix is copied into the entry, so later changes to the stack do not move a
    // draw already recorded.
    const driving::Bytes current = context_->matrices.current();
    for (std::size_t i = 0; i < 16; ++i) entry.matrix[i] = current.f32(4 * i);
    context_->draws->push_back(entry);
}

// The callbacks named here are answered directly from the frame number, and with_frame matters
// only for the default case, which goes to the service.
void Port::event_callback(u32 callback, bool with_frame, u32 frame) {
    const std::int32_t f = static_cast<std::int32_t>(frame);
    const auto effect = [this](u32 id) { call(0x4249F0, {id}); };
    switch (callback) {
    case 0x44BA50:
        if (f == 0) effect(0x884);
        if (f == 400) effect(0x8084);
        return;
    case 0x44BA80:
        if (f % 25 == 0) effect(0x83);
        return;
    case 0x44BAA0:
        if (f == 0) effect(0x86);
        return;
    case 0x44BAC0:
        if (f == 0) effect(0x89);
        return;
    case 0x44BAE0:
        // The cap cuts both rhythms short: from frame 0 on, 0x8B fires at 0, 80, 160 and 240, and
        // 0x8A at 0 and 140, since 280 lies past 271.
        if (f > 271) return;
        if (f % 80 == 0) effect(0x8B);
        if (f % 140 == 0) effect(0x8A);
        return;
    case 0x44BB30:
        if (f == 0) {
            effect(0x88D);
            effect(0x8C);
        } else if (f >= 1 && f <= 599 && (f % 200 == 0 || f % 320 == 0)) {
            effect(0x8C);
        } else if (f == 600) {
            effect(0x808C);
        }
        return;
    case 0x44BB90:
        if (f == 0) effect(0x8E);
        return;
    case 0x44BBB0:
        if (f == 0) effect(0x90);
        if (f == 200 || f == 300) effect(0x8F);
        return;
    case 0x44BBF0:
        // From frame 0 on this leaves 0x8B at 0, 100 and 200, and 0x91 at 0 and 160.
        if (f > 299) return;
        if (f % 100 == 0) effect(0x8B);
        if (f % 160 == 0) effect(0x91);
        return;
    case 0x44BCB0: effect(0x8084); return;
    case 0x44BCC0: effect(0x808C); return;
    case 0x44BCD0: effect(0x8090); return;
    // Listed so that it does nothing; without this case it would reach the service through the
    // default.
    case 0x49A650: return;
    default:
        if (with_frame)
            call(callback, {frame});
        else
            call(callback);
        return;
    }
}

}  // namespace race_area

}  // namespace velora::platform
