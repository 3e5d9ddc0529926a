// The robot display: display records, hands, face morph and the draw of a
// robot through the scene renderer's routines.
#include "robots/robot_display.h"

#include <array>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "bridge/pc_matrix_stack.h"
#include "bridge/x87.h"
#include "install/exe_image.h"
#include "robots/object_db.h"
#include "robots/robot_files.h"
#include "robots/robot_motion.h"
#include "robots/robot_work.h"

namespace velora::platform {
namespace {

using driving::X87;
using u32 = std::uint32_t;

// Draws robots out of guest memory and keeps the display record that each draw reads. The first
// word of a robot's work is its slot, and it selects the display record, the motion work with its
// bone matrices and the block of joint matrices. Init must fill the record for the robot's kind
// before a draw; after that the model call starts a face blend, the control step counts it down
// and the hand calls swap the hand models. The draw composes matrices on the shared stack and
// passes model handles to the renderer through the context's service. Handle 0xFFFFFFFF means no
// model.
constexpr u32 kNone = 0xFFFFFFFF;

// The game image's read-only data of the display, the character paths and
// the swing-chain data, copied at installation.
std::array<std::uint8_t, kRobDispRdataBytes> RobDispRdata{};
std::array<std::uint8_t, kRobChrPathsBytes> RobChrPaths{};
std::array<std::uint8_t, kRobDangleDataBytes> RobDangleData{};
const ExeCopy copy_disp_rdata(RobDispRdata.data(), kRobDispRdata, kRobDispRdataBytes);
const ExeCopy copy_chr_paths(RobChrPaths.data(), kRobChrPaths, kRobChrPathsBytes);
const ExeCopy copy_dangle_data(RobDangleData.data(), kRobDangleData, kRobDangleDataBytes);

// The first test keeps the subtraction from wrapping, and the 4 taken off the size makes the whole
// word fit: 0x5E6B3C is the last address accepted.
u32 rdata_word(u32 address) {
    if (address < kRobDispRdata || address - kRobDispRdata > kRobDispRdataBytes - 4)
        throw std::out_of_range("rob disp: name outside 5E62F0..5E6B40");
    u32 v;
    std::memcpy(&v, RobDispRdata.data() + (address - kRobDispRdata), 4);
    return v;
}

// The slot is scaled by the 96-byte record, so slot 2 gives 0x8577D8 + 192 = 0x857898.
u32 record_of(const PcRaceMemory& m, u32 w) { return kRobDispRecords + kRobDispRecordBytes * m.u32(w); }
u32 motion_of(const PcRaceMemory& m, u32 w) { return kRobotMotionWorks + kRobotMotionWorkBytes * m.u32(w); }

// An empty service is turned into a logic_error here, before the call record is built.
u32 call(PcRaceContext& ctx, u32 x86, std::initializer_list<u32> args) {
    if (!ctx.service) throw std::logic_error("rob disp: no service for PC call");
    PcRaceCall c;
    c.address = x86;
    c.count = static_cast<u32>(args.size());
    u32 i = 0;
    for (u32 a : args) c.args[i++] = a;
    return ctx.service(c);
}

u32 lookup(PcRaceContext& ctx, u32 name) { return call(ctx, 0x448CD0, {name}); }

void draw(PcRaceContext& ctx, u32 object) { call(ctx, 0x405360, {object, 1, 0, 0, kNone, 0}); }

// Default hands of init: the open row, or names for the face characters.
struct DefaultHands {
    // Both are addresses of model names, not handles, so they must be stored with flag bit 0 set.
    u32 left, right;
};
constexpr DefaultHands kFaceHands[4] = {{0x5E65C8, 0x5E65B4}, {0x5E65A0, 0x5E658C}, {0x5E6574, 0x5E655C},
                                        {0x5E64C0, 0x5E64AC}};
// Indexed by kind - 13. A table is 16 words: the face bone, the names of the face and its two
// parts, then 12 floats with the offsets and rotations of the parts. The last row is also the
// source of the records' first contents.
constexpr u32 kFaceTables[4] = {0x5E6330, 0x5E6370, 0x5E63B0, 0x5E62F0};

// The draw of one robot.
class Draw {
public:
    explicit Draw(PcRaceContext& ctx) : ctx_(ctx), m_(ctx.memory), s_(ctx.matrices) {}
    void disp_514c30(u32 r, u32 w);
    void hand_513e40(u32 motion, u32 bone, u32 model);

private:
    void body(u32 w, u32 kind);
    void multiply(u32 at) { driving::pc_matrix_multiply_current(s_, m_.bytes(at, 64)); }

    PcRaceContext& ctx_;
    PcRaceMemory& m_;
    driving::PcMatrixStack& s_;
    // Seen by the guest at kRobDispScratch while the body is drawn: the base matrix at +48, up to
    // four skin matrices from +112 and the bone-to-slot table from +368. It starts zeroed for each
    // draw, so a bone missing from the character's list uses slot 0.
    std::array<std::uint8_t, kRobDispScratchBytes> scratch_{};
};

// Bit 15 marks a joint rather than a bone, and hands hang from bones alone, so such an index draws
// nothing. The push and pop leave the caller's matrix current for the other hand.
void Draw::hand_513e40(u32 motion, u32 b, u32 h) {
    if ((b & 0x8000) != 0 || (b & 0x7FFF) >= m_.u16(motion + 104) || h == kNone) return;
    driving::pc_matrix_push(s_);
    multiply(m_.u32(motion + 116) + kMotionBoneBytes * (b & 0x7FFF));
    draw(ctx_, h);
    driving::pc_matrix_pop(s_);
}

void Draw::body(u32 w, u32 kind) {
    const u32 k = m_.u32(w);
    const u32 motion = motion_of(m_, w);
    const u32 count = m_.u16(motion + 104);
    const u32 bones = m_.u32(motion + 116);
    const u32 joints = kRobJointMatrices + 2048 * k;
    const u32 U = m_.u32(kCharacterData + 4 * kind);
    constexpr u32 S = kRobDispScratch;
    const std::int32_t entries = m_.i16(U + 6);
    for (std::int32_t i = 0; i < entries; ++i) {  // 5
        // The character lists a bone or joint per slot; this builds the reverse map that the
        // skinning below needs. Entry 3 holding 5 writes 3 to scratch +388, while entry 3 holding
        // 0x8005 writes 3 to the state block at +20.
        const u32 e = m_.u16(m_.u32(U + 16) + 2 * static_cast<u32>(i));
        if ((e & 0x8000) != 0) m_.put32(kRobDispState + 4 * (e & 0x7FFF), static_cast<u32>(i));
        else m_.put32(S + 368 + 4 * e, static_cast<u32>(i));
    }
    // Keeps the robot's own matrix so that every part can start from it without a push and pop.
    driving::pc_matrix_get(s_, m_.bytes(S + 48, 64));  // 6
    const std::int32_t rigid = m_.i16(U + 2);  // 7
    for (std::int32_t i = 0; i < rigid; ++i) {
        const u32 rec = m_.u32(U + 8) + 8 * static_cast<u32>(i);
        const u32 Y = m_.u32(rec);
        const u32 z = Y & 0x7FFF;
        // Joint numbers are held to the motion's bone count too, not to a count of their own.
        if (z >= count) continue;
        driving::pc_matrix_load(s_, m_.bytes(S + 48, 64));
        if ((Y & 0x8000) != 0) multiply(joints + 64 * z);
        else if (bones != 0) multiply(bones + kMotionBoneBytes * z);
        draw(ctx_, m_.u32(rec + 4));
    }
    // The rigid loop leaves its last part's matrix current, so the base has to come back before
    // the skinned parts.
    driving::pc_matrix_load(s_, m_.bytes(S + 48, 64));  // 8
    driving::pc_matrix_get(s_, m_.bytes(S + 48, 64));
    const std::int32_t skinned = m_.i16(U + 4);
    for (std::int32_t i = 0; i < skinned; ++i) {
        // A skinned record is 20 bytes: the bone count at +2, the bone words from +4 and the model
        // at +16.
        const u32 rec = m_.u32(U + 12) + 20 * static_cast<u32>(i);
        const u32 n = m_.u16(rec + 2);
        for (u32 j = 0; j < n; ++j) {
            const u32 word = m_.u16(rec + 4 + 2 * j);
            const u32 index = word & 0x7FFF;
            // A skipped bone still uses up its position j, so the matrices after it keep the
            // places the mesh expects.
            if (index >= count) continue;
            driving::pc_matrix_load(s_, m_.bytes(S + 48, 64));
            u32 slot;
            if ((word & 0x8000) != 0) {
                multiply(joints + 64 * index);
                // Joint slots come from the state block, which outlives the draw, while bone slots
                // come from the scratch table.
                slot = m_.u32(kRobDispState + 4 * index);
            } else {
                slot = m_.u32(S + 368 + 4 * index);
                if (bones != 0) multiply(bones + kMotionBoneBytes * index);
            }
            // The character's own matrix for the slot is the last factor, after the base and the
            // bone or joint.
            multiply(m_.u32(U + 24) + 64 * slot);
            driving::pc_matrix_get(s_, m_.bytes(S + 112 + 64 * j, 64));
        }
        driving::pc_matrix_load(s_, m_.bytes(S + 48, 64));
        // The renderer gets the matrices by guest address, which is why the scratch block has to
        // be mapped. The base is current again by now because the bones' matrices are already in
        // that array.
        call(ctx_, 0x405580, {m_.u32(rec + 16), 1, 0, kNone, S + 112, n});
    }
}

void Draw::disp_514c30(u32 r, u32 w) {
    const u32 flags = m_.u32(w + 4);
    // Bit 15 must be set, and bit 3 hides the robot unless bit 2 is set as well: 0x8000 and 0x800C
    // draw, 0x8008 does not.
    if ((flags & 0x8000) == 0 || ((flags & 8) != 0 && (flags & 4) == 0)) return;  // 1
    const u32 kind = m_.u32(w + 8);
    const u32 motion = motion_of(m_, w);
    const u32 count = m_.u16(motion + 104);
    const u32 bones = m_.u32(motion + 116);
    call(ctx_, 0x4052B0, {});  // 2
    driving::pc_matrix_push_load(s_, m_.bytes(w + 16, 64));
    // A second copy of the robot's matrix for the face and body; step 10 pops it and the hands
    // push a fresh one.
    driving::pc_matrix_push(s_);
    const bool face = kind >= 13 && kind <= 16;
    const u32 face_bone = m_.u32(r + 12);
    if (face && (face_bone & 0x8000) == 0 && face_bone < count && bones != 0) {  // 3
        driving::pc_matrix_push(s_);
        multiply(bones + kMotionBoneBytes * face_bone);
        const u32 now = m_.u32(r + 16), before = m_.u32(r + 20);
        // A blend needs both faces to have the same upper 16 bits in their handles and a nonzero
        // length; otherwise the current face is drawn alone at full weight.
        if ((now >> 16) == (before >> 16) && m_.u32(r + 4) != 0) {
            const float weight =
                (X87(1.0f) - X87(static_cast<float>(m_.i32(r + 8))) / X87(static_cast<float>(m_.i32(r + 4))))
                    .stored();
            call(ctx_, 0x406800, {std::bit_cast<u32>(weight)});
            if (now != kNone && before != kNone) call(ctx_, 0x405450, {now, before, 1, 0, kNone});
        } else {
            call(ctx_, 0x406800, {std::bit_cast<u32>(1.0f)});
            if (now != kNone) call(ctx_, 0x405450, {now, now, 1, 0, kNone});
        }
        for (u32 p = 0; p < 2; ++p) {
            const u32 model = m_.u32(r + 24 + 4 * p);
            if (model == kNone) continue;
            // The two parts have 12-byte rows: offsets at +32 and +44, rotations at +56 and +68.
            const u32 offset = r + 32 + 12 * p, rotation = r + 56 + 12 * p;
            driving::pc_matrix_push(s_);
            driving::pc_matrix_translate_vector(s_, {m_.f32(offset), m_.f32(offset + 4), m_.f32(offset + 8)});
            // Z is turned before X, and the order matters to the result. The middle word of the
            // rotation is not read.
            driving::pc_matrix_rotate_z(s_, m_.f32(rotation + 8));
            driving::pc_matrix_rotate_x(s_, m_.f32(rotation));
            draw(ctx_, model);
            driving::pc_matrix_pop(s_);
        }
        driving::pc_matrix_pop(s_);
    }
    // Remembers how many ranges are mapped, so that the truncation drops the scratch range and
    // leaves the earlier ones.
    const std::size_t mapped = m_.count();  // 4
    m_.map(kRobDispScratch, scratch_.data(), scratch_.size());
    try {
        body(w, kind);
    } catch (...) {
        // The range points into this object, so it must be unmapped on a throw too, or guest
        // memory would keep a pointer to a dead buffer.
        m_.truncate(mapped);
        throw;
    }
    m_.truncate(mapped);  // 9
    call(ctx_, 0x4044F0, {0, 0, 0, 0x80, 0});  // 10
    call(ctx_, 0x4044F0, {1, 0, 0, 0x80, 0x10000007});
    call(ctx_, 0x405350, {});
    call(ctx_, 0x404540, {});
    call(ctx_, 0x4044F0, {1, 0, 0, 0x80, 0x1000000F});
    driving::pc_matrix_pop(s_);
    call(ctx_, 0x410670, {});
    // The disc follows bone 0 in x and z, but its height is fixed at 0.02 above the robot's
    // origin, so it stays down when the body rises.
    if (kind == 3 || kind == 4) {  // 11
        if (count < 1 || bones == 0)
            throw std::runtime_error("rob disp: 409F90(NULL) on the ground disc (no bone 0)");
        driving::pc_matrix_push(s_);
        const float tx = m_.f32(bones + 48), tz = m_.f32(bones + 56);
        driving::pc_matrix_translate_vector(s_, {tx, 0.02f, tz});
        // Scales x and z by 20 and leaves y alone.
        std::array<float, 16> disc{20, 0, 0, 0, 0, 1, 0, 0, 0, 0, 20, 0, 0, 0, 0, 1};
        driving::pc_matrix_multiply_current(s_, driving::Bytes(disc.data(), 64));
        // Clearing bit 1 before the comparison lets both 1 and 3 choose the first model.
        draw(ctx_, (m_.u32(0x78024C) & ~2u) == 1 ? 0xC30023 : 0x12B0023);
        driving::pc_matrix_pop(s_);
    }
    driving::pc_matrix_push(s_);  // 12
    hand_513e40(motion, m_.u32(r + 80), m_.u32(r + 88));
    hand_513e40(motion, m_.u32(r + 84), m_.u32(r + 92));
    if (!face && (kind == 9 || kind == 10)) {  // 13
        const u32 handle = lookup(ctx_, kind == 9 ? 0x5E6664 : 0x5E6670);
        // Bone 34 is used, so at least 35 bones must exist. A handle of 0 counts as not found
        // here.
        if (count >= 35 && bones != 0 && handle != 0) {
            driving::pc_matrix_push_load(s_, m_.bytes(w + 16, 64));
            multiply(bones + kMotionBoneBytes * 34);
            driving::pc_matrix_translate_vector(s_, {0.0f, 0.0f, 0.0f});
            draw(ctx_, handle);
            driving::pc_matrix_pop(s_);
        }
    }
    // Undoes the push of step 12 and then the load of step 2, leaving the stack as the caller had
    // it.
    driving::pc_matrix_pop(s_);  // 14
    driving::pc_matrix_pop(s_);
    call(ctx_, 0x4052C0, {});
    call(ctx_, 0x404540, {});
}

// Names are looked up at this point, so the record holds handles and the draw needs no lookup for
// the hands.
void store_hands(PcRaceContext& ctx, u32 r, const HandEntry& e) {
    if ((e.flags & 1) != 0) {
        ctx.memory.put32(r + 88, lookup(ctx, e.left));
        ctx.memory.put32(r + 92, lookup(ctx, e.right));
    } else {
        ctx.memory.put32(r + 88, e.left);
        ctx.memory.put32(r + 92, e.right);
    }
}

}  // namespace

// The row is kind - 5. The four empty rows are the face kinds 13 to 16, so choosing from this
// table or the next takes their hands away.
const HandEntry HandsGu513a30[15] = {
    {0, 0xC4001F, 0xC40021},   {0, 0xCA0020, 0xCA0022},   {1, 0x5E6614, 0x5E6604},   {1, 0x5E65F0, 0x5E65DC},
    {0, 0xBF001A, 0xBF001C},   {1, 0x5E6634, 0x5E6624},   {0, 0xBE0017, 0xBE0019},   {1, 0x5E6654, 0x5E6644},
    {0, kNone, kNone},         {0, kNone, kNone},         {0, kNone, kNone},         {0, kNone, kNone},
    {0, 0x1EB0018, 0x1EB001A}, {0, 0x1EC001F, 0x1EC0021}, {0, 0x1ED001C, 0x1ED001D},
};
const HandEntry HandsPa513ba0[15] = {
    {0, 0xC40020, 0xC40022},   {0, 0xCA0021, 0xCA0023},   {1, 0x5E650C, 0x5E64FC},   {1, 0x5E64E8, 0x5E64D4},
    {0, 0xBF001B, 0xBF001D},   {1, 0x5E652C, 0x5E651C},   {0, 0xBE0016, 0xBE0018},   {1, 0x5E654C, 0x5E653C},
    {0, kNone, kNone},         {0, kNone, kNone},         {0, kNone, kNone},         {0, kNone, kNone},
    {0, 0x1EB0017, 0x1EB0019}, {0, 0x1EC001E, 0x1EC0020}, {0, 0x1ED001E, 0x1ED001F},
};

// Stops at the zero byte. A name that runs to the end of the block without one throws instead of
// coming back cut short.
std::string rdata_string(u32 address) {
    constexpr u32 end = kRobDispRdata + kRobDispRdataBytes;
    if (address < kRobDispRdata || address >= end) throw std::out_of_range("rob disp: name outside 5E62F0..5E6B40");
    std::string s;
    for (u32 a = address; a < end; ++a) {
        const char ch = static_cast<char>(RobDispRdata[a - kRobDispRdata]);
        if (ch == 0) return s;
        s.push_back(ch);
    }
    throw std::out_of_range("rob disp: name outside 5E62F0..5E6B40");
}

void rob_disp_map_rdata(PcRaceMemory& m) {
    m.map_const(kRobDispRdata, RobDispRdata.data(), RobDispRdata.size());
    m.map_const(kRobChrPaths, RobChrPaths.data(), RobChrPaths.size());
    m.map_const(kRobDangleData, RobDangleData.data(), RobDangleData.size());
}

// Writes to the host bytes directly, with offsets counted from the state block, so no guest
// mapping is needed. The first record lies at 0x8577D8 - 0x8573D0 = 1032 and the third ends at
// 1320, within the 1,328 bytes.
void PcRobDispState::construct_595430(PcObjectDb& db) {
    auto put = [&](u32 offset, u32 value) { std::memcpy(bytes.data() + offset, &value, 4); };
    for (u32 k = 0; k < 3; ++k) {
        const u32 r = (kRobDispRecords - kRobDispState) + kRobDispRecordBytes * k;
        put(r + 4, 0);
        put(r + 8, 0);
        put(r + 12, 25);
        // The table word is the address of the name, so it takes two reads to get the text.
        const u32 face = object_db_find_448b10(db, rdata_string(rdata_word(0x5E62F4)));
        put(r + 16, face);
        put(r + 20, face);
        put(r + 24, object_db_find_448b10(db, rdata_string(rdata_word(0x5E62F8))));
        put(r + 28, object_db_find_448b10(db, rdata_string(rdata_word(0x5E62FC))));
        // Offsets and rotations are floats but are moved as raw words, which keeps their bits.
        for (u32 i = 0; i < 12; ++i) put(r + 32 + 4 * i, rdata_word(0x5E6300 + 4 * i));
        put(r + 80, 39);
        put(r + 84, 56);
        put(r + 88, object_db_find_448b10(db, "HAND_MAL_DEFORUT_L"));
        put(r + 92, object_db_find_448b10(db, "HAND_MAL_DEFORUT_R"));
    }
}

// Unlike the later hand switch, this gives kinds 13 to 16 hands of their own; the other kinds from
// 5 to 19 start with the open row.
void rob_disp_hands_513840(PcRaceContext& ctx, u32 r, u32 kind) {
    if ((kind >= 5 && kind <= 12) || (kind >= 17 && kind <= 19)) {
        store_hands(ctx, r, HandsPa513ba0[kind - 5]);
    } else if (kind >= 13 && kind <= 16) {
        store_hands(ctx, r, {1, kFaceHands[kind - 13].left, kFaceHands[kind - 13].right});
    } else {
        ctx.memory.put32(r + 88, kNone);
        ctx.memory.put32(r + 92, kNone);
    }
}

u32 rob_disp_mesh_flags_514680(PcRaceContext& ctx, u32 d) {
    PcRaceMemory& m = ctx.memory;
    const std::int32_t rigid = m.i16(d + 2), skinned = m.i16(d + 4);
    for (std::int32_t i = 0; i < rigid; ++i)
        call(ctx, 0x406730, {m.u32(m.u32(d + 8) + 8 * static_cast<u32>(i) + 4), 0xFFFFFDFF, 0});
    for (std::int32_t i = 0; i < skinned; ++i)
        call(ctx, 0x406730, {m.u32(m.u32(d + 12) + 20 * static_cast<u32>(i) + 16), 0xFFFFFDFF, 0});
    return static_cast<u32>(skinned);
}

// Kinds outside 5 to 19 have no row, and the range test keeps kind - 5 inside the table.
void hands(PcRaceContext& ctx, u32 w, const HandEntry* table) {
    const u32 kind = ctx.memory.u32(w + 8);
    const u32 r = record_of(ctx.memory, w);
    if (kind >= 5 && kind <= 19) {
        store_hands(ctx, r, table[kind - 5]);
    } else {
        ctx.memory.put32(r + 88, kNone);
        ctx.memory.put32(r + 92, kNone);
    }
}

void rob_disp_init_514bf0(PcRaceContext& ctx, u32 w) {
    PcRaceMemory& m = ctx.memory;
    const u32 r = record_of(m, w);
    const u32 kind = m.u32(w + 8);
    // Each path of init ends with this, since it works on the character's parts and not on the
    // record.
    auto mesh_flags = [&] { rob_disp_mesh_flags_514680(ctx, m.u32(kCharacterData + 4 * kind)); };
    m.put32(r, 0);  // 1
    if (kind < 5 || kind > 19) {  // 2
        // The paths without a face set the first word to 1; kinds 13 to 16 leave it at 0.
        m.put32(r, 1);
        rob_disp_hands_513840(ctx, r, kind);
        mesh_flags();
        return;
    }
    if ((kind >= 5 && kind <= 10) || kind == 19) {  // 3
        m.put32(r + 80, 45);
        m.put32(r + 84, 29);
        m.put32(r, 1);
        rob_disp_hands_513840(ctx, r, kind);
        mesh_flags();
        return;
    }
    if (kind == 11 || kind == 12 || kind == 17 || kind == 18) {  // 4
        m.put32(r + 80, 21);
        m.put32(r + 84, 32);
        m.put32(r, 1);
        rob_disp_hands_513840(ctx, r, kind);
        mesh_flags();
        return;
    }
    // The earlier returns have taken every other kind, so the index is 0 to 3.
    const u32 t = kFaceTables[kind - 13];  // 5: kinds 13 to 16
    m.put32(r + 80, kind == 16 ? 39 : 40);
    m.put32(r + 84, 56);
    rob_disp_hands_513840(ctx, r, kind);
    m.put32(r + 12, m.u32(t));
    const u32 face = lookup(ctx, m.u32(t + 4));
    m.put32(r + 16, face);
    // The current and previous face start equal and the blend length below is 0, so the first draw
    // shows the face at full weight.
    m.put32(r + 20, face);
    m.put32(r + 24, lookup(ctx, m.u32(t + 8)));
    m.put32(r + 28, lookup(ctx, m.u32(t + 12)));
    for (u32 i = 0; i < 12; ++i) m.put32(r + 32 + 4 * i, m.u32(t + 16 + 4 * i));
    m.put32(r + 8, 0);
    m.put32(r + 4, 0);
    // The two renderer calls are skipped when the face was not found.
    if (face != kNone) {
        call(ctx, 0x4066D0, {face, 2});
        call(ctx, 0x4103F0, {face, 1});
    }
    mesh_flags();
}

void rob_disp_disp_514e60(PcRaceContext& ctx, u32 w) { Draw(ctx).disp_514c30(record_of(ctx.memory, w), w); }

// Counts the frames left in the face blend and stops at 0: 2 gives 1, while 1, 0 and negative
// values give 0.
void rob_disp_ctrl_5147d0(PcRaceMemory& m, u32 w) {
    const u32 r = record_of(m, w);
    const std::int32_t c = m.i32(r + 8);
    m.put32(r + 8, c < 2 ? 0 : static_cast<u32>(c - 1));
}

// Replaces one hand's model handle, the right one when the flag is set; no name lookup is done.
void rob_disp_word_514800(PcRaceMemory& m, u32 w, u32 value, u32 flag) {
    m.put32(record_of(m, w) + (flag != 0 ? 92 : 88), value);
}

// Copies three raw words into the rotation of the second face part when the flag is set, else of
// the first.
void rob_disp_vector_514880(PcRaceMemory& m, u32 w, u32 address, u32 flag) {
    const u32 to = record_of(m, w) + (flag != 0 ? 68 : 56);
    for (u32 i = 0; i < 3; ++i) m.put32(to + 4 * i, m.u32(address + 4 * i));
}

u32 rob_disp_model_514830(PcRaceContext& ctx, u32 w, u32 model, u32 count) {
    PcRaceMemory& m = ctx.memory;
    const u32 r = record_of(m, w);
    // The face changes when the new handle has the same upper 16 bits as the previous face. The
    // current face then becomes the previous one, and total and remaining frames both take the
    // count, so a blend starts at weight 0. A count of 0 shows the new face at once.
    if ((model >> 16) == (m.u32(r + 20) >> 16)) {
        m.put32(r + 20, m.u32(r + 16));
        m.put32(r + 16, model);
        m.put32(r + 4, count);
        m.put32(r + 8, count);
    }
    // Tested after the record update, so an empty handle can still be stored; it just skips the
    // renderer calls.
    if (model == kNone) return 0;
    auto direct = [&](u32 x86, u32 a0, u32 a1) {
        PcRaceCall c;
        c.address = x86;
        c.count = 2;
        c.args[0] = a0;
        c.args[1] = a1;
        return ctx.service(c);  // an empty service throws bad_function_call here
    };
    direct(0x4066D0, model, 2);
    return direct(0x4103F0, model, 1);
}

void rob_disp_hand_gu_5148d0(PcRaceContext& ctx, u32 w) { hands(ctx, w, HandsGu513a30); }
void rob_disp_hand_pa_5148f0(PcRaceContext& ctx, u32 w) { hands(ctx, w, HandsPa513ba0); }

}  // namespace velora::platform
