// Decoding of one blob body into the interpreter's instructions. Everything
// the interpreter relies on (register numbers inside their files, operand
// counts, modifiers it knows) is checked here once, so running a blob needs
// no checks at all.
#include "d3d9/pc_shader.h"

#include <cstring>

namespace velora::platform::pc_shader {

namespace {

// Register types of the token format.
enum : std::uint32_t {
    kRegTemp = 0,
    kRegInput = 1,
    kRegConst = 2,
    kRegTexture = 3,  // pixel shaders; the address register in vertex shaders
    kRegRastOut = 4,
    kRegAttrOut = 5,
    kRegTexCrdOut = 6,
};

// The opcode is the low 16 bits of an instruction token. Values not listed here fall to the
// default case of run() and are refused; comment and end are listed only so that they can be
// refused with a reason of their own.
enum : std::uint32_t {
    kOpNop = 0,
    kOpMov = 1, kOpAdd = 2, kOpSub = 3, kOpMad = 4, kOpMul = 5, kOpRcp = 6, kOpRsq = 7, kOpDp3 = 8,
    kOpDp4 = 9, kOpMin = 10, kOpMax = 11, kOpSlt = 12, kOpSge = 13, kOpLit = 16, kOpDst = 17,
    kOpLrp = 18, kOpM4x4 = 20, kOpM3x4 = 22, kOpM3x3 = 23, kOpM3x2 = 24, kOpDcl = 31,
    kOpTex = 66, kOpTexBem = 67, kOpTexM3x3Pad = 73, kOpTexM3x3VSpec = 77, kOpCnd = 80, kOpDef = 81,
    kOpCmp = 88, kOpPhase = 0xFFFD, kOpComment = 0xFFFE, kOpEnd = 0xFFFF,
};

// The family picks the register file sizes and decides which destinations, modifiers and texture
// instructions a blob may use.
enum class Family { vs, ps11, ps14 };

// Each number is a count, so the highest valid register is one less: a temp count of 2 admits
// registers 0 and 1.
struct Sizes {
    std::uint16_t temp, input, constant, texture;
};

Sizes sizes_of(Family f) {
    switch (f) {
        case Family::vs: return {12, 16, 256, 0};
        case Family::ps11: return {2, 2, 8, 4};
        default: return {6, 2, 8, 6};
    }
}

// The type is split over the token: bits 28 to 30 hold its low three bits, bits 11 and 12 its high
// two. 0xA0E40003 gives (0xA & 7) = 2, a constant, and its low 11 bits give register 3. A set bit
// 11 or 12 makes the type 8 or more, which both source() and destination() refuse.
std::uint32_t reg_type(std::uint32_t token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); }

// One pass over the blob. The decoder owns nothing but literal_of; the program, the bad word and
// the reason are the caller's, written through references, so a failed run leaves a half-built
// program that decode_blob has to empty.
struct Decoder {
    Family family;
    const std::uint32_t* words;
    std::uint32_t count;
    BlobProgram& program;
    std::uint32_t& bad_word;
    std::string& reason;
    // Maps a constant's number to its place in program.literals, or -1 when no def has set it. The
    // braces give zeros, which would send every constant to literal 0, so decode_blob fills it
    // with -1 before run().
    std::array<std::int16_t, 256> literal_of{};

    // Returns false so that a check can report and leave in one statement. The word is an index
    // into the blob body, not a byte offset.
    bool fail(std::uint32_t word, const char* why) {
        bad_word = word;
        reason = why;
        return false;
    }

    // A source register that `k` further rows (matrix ops) must also fit.
    bool source(std::uint32_t at, std::uint32_t rows, Source& out) {
        const std::uint32_t t = words[at];
        // The interpreter reads registers by a number fixed at decoding, so an index that depends
        // on a register's value at run time has no form here.
        if (t & (1u << 13)) return fail(at, "relative addressing");
        const std::uint32_t index = t & 0x7FF;
        const Sizes s = sizes_of(family);
        std::uint32_t limit = 0;
        switch (reg_type(t)) {
            case kRegTemp: out.file = File::temp; limit = s.temp; break;
            case kRegInput: out.file = File::input; limit = s.input; break;
            case kRegConst: out.file = File::constant; limit = s.constant; break;
            case kRegTexture:
                if (family == Family::vs) return fail(at, "address register");
                out.file = File::texture;
                limit = s.texture;
                break;
            default: return fail(at, "source register type");
        }
        // The whole range of rows has to fit, not just its first register. For four rows in a
        // vertex shader, c252 passes (252 + 4 = 256) and c253 is refused (257 > 256). This check
        // also keeps the literal_of lookup below inside its 256 entries.
        if (index + rows > limit) return fail(at, "source register number");
        out.index = static_cast<std::uint16_t>(index);
        // A constant set by a def reads from the blob's literals instead of the constant file of
        // the state. The table holds just the defs passed so far, and instructions already decoded
        // are not revisited. With more than one row the choice may differ from row to row, so
        // run() makes it.
        if (out.file == File::constant && rows == 1 && literal_of[index] >= 0) {
            out.file = File::literal;
            out.index = static_cast<std::uint16_t>(literal_of[index]);
        }
        // Two bits per component, x lowest. 0xE4 is 11 10 01 00 in binary, which selects 0, 1, 2,
        // 3 and so changes nothing.
        const std::uint32_t swizzle = (t >> 16) & 0xFF;
        for (int c = 0; c < 4; ++c) out.swizzle[c] = static_cast<std::uint8_t>((swizzle >> (2 * c)) & 3);
        const std::uint32_t modifier = (t >> 24) & 0xF;
        const bool pixel = family != Family::vs;
        // Vertex shaders may only negate; the other three modifiers are for pixel shaders.
        if (modifier == kModNone || modifier == kModNeg ||
            (pixel && (modifier == kModBx2 || modifier == kModBx2Neg || modifier == kModComp))) {
            out.modifier = static_cast<std::uint8_t>(modifier);
            // A plain source lets read() return the register without applying swizzle or modifier,
            // so it may be set only when both do nothing.
            out.plain = modifier == kModNone && swizzle == 0xE4;
            return true;
        }
        return fail(at, "source modifier");
    }

    // Every family may write temps; ps11 adds texture registers and vs adds its outputs. The
    // target() overloads of the interpreter rely on exactly this split and pick their register
    // without a check.
    bool destination(std::uint32_t at, Instruction& in) {
        const std::uint32_t t = words[at];
        if (t & (1u << 13)) return fail(at, "relative addressing");
        const std::uint32_t index = t & 0x7FF;
        const Sizes s = sizes_of(family);
        std::uint32_t limit = 0;
        const std::uint32_t type = reg_type(t);
        if (type == kRegTemp) {
            in.dst_file = File::temp;
            limit = s.temp;
        } else if (family == Family::ps11 && type == kRegTexture) {
            in.dst_file = File::texture;
            limit = s.texture;
        } else if (family == Family::vs && type == kRegRastOut) {
            // Here the register number chooses the file itself. A number above 2 also lands on
            // out_pts for the moment, but the limit of 3 refuses it below.
            in.dst_file = index == 0 ? File::out_pos : index == 1 ? File::out_fog : File::out_pts;
            limit = 3;
        } else if (family == Family::vs && type == kRegAttrOut) {
            in.dst_file = File::out_colour;
            limit = 2;
        } else if (family == Family::vs && type == kRegTexCrdOut) {
            in.dst_file = File::out_texture;
            limit = 8;
        } else {
            return fail(at, "destination register type");
        }
        if (index >= limit) return fail(at, "destination register number");
        in.dst_index = static_cast<std::uint8_t>(index);
        // Bit 0 is x and bit 3 is w, the order write() tests them in.
        in.mask = static_cast<std::uint8_t>((t >> 16) & 0xF);
        const std::uint32_t modifier = (t >> 20) & 0xF;
        const std::uint32_t shift = (t >> 24) & 0xF;
        // Only the lowest modifier bit, saturate, is known. A shift of 0, 1 or 2 means times 1, 2
        // or 4 in finish(); a vertex shader may have neither saturate nor shift.
        if (modifier & ~1u) return fail(at, "result modifier");
        if (family == Family::vs ? (modifier != 0 || shift != 0) : shift > 2) return fail(at, "result modifier");
        in.saturate = modifier != 0;
        in.shift = static_cast<std::uint8_t>(shift);
        return true;
    }

    bool run() {
        // Instructions that push no code (def, nop, phase, dcl) leave this flag alone. The two
        // halves of a pair may therefore be apart in the blob, yet they are still neighbours in
        // program.code, where the interpreter looks for them.
        bool partner = false;  // the last instruction may take a co-issued partner
        std::uint32_t i = 0;
        while (i < count) {
            const std::uint32_t token = words[i];
            const std::uint32_t at = i;
            // The top bit tells parameter words from instruction words. The operand count below
            // depends on it, and so does finding the next instruction.
            if (token & 0x80000000u) return fail(at, "parameter token where an instruction belongs");
            const std::uint32_t opcode = token & 0xFFFF;
            const bool coissue = (token & (1u << 30)) != 0;
            if (coissue && family == Family::vs) return fail(at, "co-issue in a vertex shader");
            ++i;

            // A def is handled before the operands are counted because its four values are raw
            // floats whose top bit is their sign: 1.0 is 0x3F800000 and -1.0 is 0xBF800000.
            // Counting by the top bit would stop in the middle of it.
            if (opcode == kOpDef) {
                // Five words must follow, the register and four floats. i never passes count, so
                // the unsigned subtraction cannot wrap.
                if (count - i < 5) return fail(at, "def runs past the blob");
                const std::uint32_t dst = words[i];
                if ((dst & 0x80000000u) == 0 || reg_type(dst) != kRegConst) return fail(i, "def of a non-constant");
                const std::uint32_t index = dst & 0x7FF;
                if (index >= sizes_of(family).constant) return fail(i, "def register number");
                // The cap counts defs, not distinct registers, and keeps each literal's place
                // within 0 to 255.
                if (program.literals.size() >= 256) return fail(at, "too many defs");
                V4 v;
                std::memcpy(&v.x, &words[i + 1], 4);
                std::memcpy(&v.y, &words[i + 2], 4);
                std::memcpy(&v.z, &words[i + 3], 4);
                std::memcpy(&v.w, &words[i + 4], 4);
                // A second def of the same register adds a new literal and redirects later reads;
                // instructions decoded before it keep the old value.
                literal_of[index] = static_cast<std::int16_t>(program.literals.size());
                program.literals.push_back(v);
                i += 5;
                if (coissue) return fail(at, "co-issued def");
                continue;
            }

            // Operands are the run of words with the top bit set, ended by the next instruction or
            // by the end of the blob.
            std::uint32_t params = 0;
            while (i + params < count && (words[i + params] & 0x80000000u) != 0) ++params;
            const std::uint32_t p = i;
            i += params;

            if (opcode == kOpNop || opcode == kOpPhase) {
                if (params != 0 || coissue) return fail(at, "nop or phase with operands");
                if (opcode == kOpPhase && family != Family::ps14) return fail(at, "phase outside pixel shader 1.4");
                continue;
            }
            if (opcode == kOpDcl) {
                // The two parameter words are skipped without being looked at.
                if (family != Family::vs || params != 2) return fail(at, "declaration");
                continue;
            }
            // The loop ends at count, so the caller has to pass the body without its end token.
            if (opcode == kOpEnd) return fail(at, "end token inside the blob");
            if (opcode == kOpComment) return fail(at, "comment");

            Instruction in;
            std::uint32_t sources = 0;
            std::uint32_t rows = 0;  // matrix ops
            bool texture_op = false;
            switch (opcode) {
                case kOpMov: in.op = Op::mov; sources = 1; break;
                case kOpAdd: in.op = Op::add; sources = 2; break;
                case kOpSub: in.op = Op::sub; sources = 2; break;
                case kOpMad: in.op = Op::mad; sources = 3; break;
                case kOpMul: in.op = Op::mul; sources = 2; break;
                case kOpRcp: in.op = Op::rcp; sources = 1; break;
                case kOpRsq: in.op = Op::rsq; sources = 1; break;
                case kOpDp3: in.op = Op::dp3; sources = 2; break;
                case kOpDp4: in.op = Op::dp4; sources = 2; break;
                case kOpMin: in.op = Op::min; sources = 2; break;
                case kOpMax: in.op = Op::max; sources = 2; break;
                case kOpSlt: in.op = Op::slt; sources = 2; break;
                case kOpSge: in.op = Op::sge; sources = 2; break;
                case kOpLit: in.op = Op::lit; sources = 1; break;
                case kOpDst: in.op = Op::dst; sources = 2; break;
                case kOpLrp: in.op = Op::lrp; sources = 3; break;
                case kOpCnd: in.op = Op::cnd; sources = 3; break;
                case kOpCmp: in.op = Op::cmp; sources = 3; break;
                case kOpM4x4: in.op = Op::m4x4; sources = 2; rows = 4; break;
                case kOpM3x4: in.op = Op::m3x4; sources = 2; rows = 4; break;
                case kOpM3x3: in.op = Op::m3x3; sources = 2; rows = 3; break;
                case kOpM3x2: in.op = Op::m3x2; sources = 2; rows = 2; break;
                case kOpTex:
                    if (family == Family::vs) return fail(at, "texture instruction in a vertex shader");
                    texture_op = true;
                    // The same opcode has two forms: ps11 samples at the stage's own coordinates
                    // and takes no source, while ps14 names the register that holds the
                    // coordinates.
                    if (family == Family::ps11) {
                        in.op = Op::tex;
                        sources = 0;
                    } else {
                        in.op = Op::texld;
                        sources = 1;
                    }
                    break;
                case kOpTexBem:
                case kOpTexM3x3Pad:
                case kOpTexM3x3VSpec:
                    if (family != Family::ps11) return fail(at, "pixel shader 1.1 instruction outside it");
                    texture_op = true;
                    sources = 1;
                    in.op = opcode == kOpTexBem ? Op::texbem : opcode == kOpTexM3x3Pad ? Op::texm3x3pad : Op::texm3x3vspec;
                    break;
                default: return fail(at, "instruction outside the interpreter's rules");
            }
            if (params != 1 + sources) return fail(at, "operand count");  // the destination, then the sources
            if (!destination(p, in)) return false;
            for (std::uint32_t s = 0; s < sources; ++s)
                if (!source(p + 1 + s, 1, in.src[s])) return false;
            in.source_count = static_cast<std::uint8_t>(sources);

            if (rows != 0) {
                // One source per row of the matrix, each resolved by itself
                // (a row the blob defines is a literal).
                const Source base = in.src[1];
                // Decoded again for its range check over all rows; the loop overwrites what it
                // stores.
                if (!source(p + 2, rows, in.src[1])) return false;
                for (std::uint32_t r = 0; r < rows; ++r) {
                    Source row = base;
                    row.index = static_cast<std::uint16_t>((words[p + 2] & 0x7FF) + r);
                    row.file = File::constant;
                    const std::uint32_t type = reg_type(words[p + 2]);
                    if (type == kRegTemp) row.file = File::temp;
                    else if (type == kRegInput) row.file = File::input;
                    else if (type == kRegTexture) row.file = File::texture;
                    if (row.file == File::constant && literal_of[row.index] >= 0) {
                        row.file = File::literal;
                        row.index = static_cast<std::uint16_t>(literal_of[row.index]);
                    }
                    // For m4x4 with c4, the rows c4 to c7 go into src[1] to src[4]. If a def has
                    // set c5, src[2] alone points to a literal.
                    in.src[1 + r] = row;
                }
                in.source_count = static_cast<std::uint8_t>(1 + rows);
                // Components without a row are never written: three rows give (1 << 3) - 1 = 7,
                // which drops w.
                in.mask &= static_cast<std::uint8_t>((1u << rows) - 1);
            }

            if (texture_op) {
                // The interpreter runs texture instructions outside compute() and finish(), so
                // saturate, shift or pairing would have no effect there.
                if (in.saturate || in.shift != 0 || coissue) return fail(p, "modifier on a texture instruction");
                if (in.op == Op::tex || in.op == Op::texbem || in.op == Op::texm3x3pad ||
                    in.op == Op::texm3x3vspec) {
                    if (in.dst_file != File::texture) return fail(p, "texture instruction destination");
                    if (in.op != Op::tex && in.src[0].file != File::texture) return fail(p + 1, "texture source");
                    // The ps11 texture_op() takes the source register directly and not through
                    // read(), so a swizzle or modifier would be ignored without notice.
                    if (in.op != Op::tex && (in.src[0].modifier != kModNone || in.src[0].swizzle != Source{}.swizzle))
                        return fail(p + 1, "modified texture source");
                    // It reads the matrix rows of the two stages before its own, n - 2 and n - 1,
                    // which must exist.
                    if (in.op == Op::texm3x3vspec && in.dst_index < 2) return fail(p, "texm3x3vspec stage");
                }
                in.mask = 0xF;
                program.code.push_back(in);
                partner = false;
                continue;
            }

            if (coissue) {
                // A partner has to follow an arithmetic instruction that is not itself a second
                // half, so groups of three cannot arise. The interpreter depends on this when it
                // steps over two instructions at once.
                if (!partner) return fail(at, "co-issue without a partner");
                in.coissue = true;
                program.code.push_back(in);
                partner = false;
                continue;
            }
            program.code.push_back(in);
            partner = true;
        }
        return true;
    }
};

}  // namespace

// On failure the program is empty and the reason is set; bad_word stays 0 when the version is
// refused, since no word of the body was read.
bool decode_blob(std::uint32_t version, const std::uint32_t* words, std::uint32_t count, BlobProgram& program,
                 std::uint32_t& bad_word, std::string& reason) {
    program = {};
    bad_word = 0;
    reason.clear();
    Family family;
    switch (version) {
        case kPcVs11: family = Family::vs; break;
        case kPcPs11: family = Family::ps11; break;
        case kPcPs14: family = Family::ps14; break;
        default: reason = "version token"; return false;
    }
    Decoder d{family, words, count, program, bad_word, reason, {}};
    d.literal_of.fill(-1);
    bool ok = false;
    // Adding instructions or literals can run out of memory; that becomes an ordinary refusal
    // instead of an exception in the caller.
    try {
        ok = d.run();
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
    }
    if (!ok) {
        program = {};
        return false;
    }
    // Set last, so a program marked as decoded has passed every check.
    program.decoded = true;
    return true;
}

}  // namespace velora::platform::pc_shader
