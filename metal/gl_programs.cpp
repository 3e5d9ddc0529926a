// The GPU executor's GL programs: the stages a pipeline's functions give,
// wrapped with the vertex flip, the processor's coverage for triangles and
// segments and its way of storing colour, linked once per pipeline (or per
// baked content) and kept on the pipeline; and the executor's own programs
// for sample transfers. Long mostly for the GLSL it writes.

#include "metal/gl_executor_internal.h"

#include "metal/gl_context.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velora::metal {

namespace {

// ---------------------------------------------------------------- programs of the executor's own

GLuint compile(GLenum type, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing NUL and may be 0, so the buffer has at least one
        // byte. c_str() below ends the text at the first NUL, which keeps the padding out of the
        // message.
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex" : type == GL_GEOMETRY_SHADER ? "geometry" : "fragment") +
                " GLSL does not compile: " +
                log.c_str();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Returns 0 with `error` filled when a stage does not compile or the program does not link, and
// frees what it made on each of those paths. An empty `geometry` means no geometry stage. The
// caller owns the program returned.
GLuint link(const std::string& vertex, const std::string& fragment, std::string& error,
            const std::string& geometry = {}) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return 0;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint gs = 0;
    if (!geometry.empty()) {
        gs = compile(GL_GEOMETRY_SHADER, geometry, error);
        if (gs == 0) {
            glDeleteShader(vs);
            glDeleteShader(fs);
            return 0;
        }
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    if (gs != 0) glAttachShader(program, gs);
    // Takes effect at the next link, so it must stand before glLinkProgram. A name the fragment
    // stage does not declare is ignored, as with the transfer programs, whose output is `o`.
    glBindFragDataLocation(program, 0, "vlr_colour_out");
    glLinkProgram(program);
    // Deleting an attached shader only marks it: it lives as long as the program it is attached
    // to, and goes with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (gs != 0) glDeleteShader(gs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        error = std::string("GLSL does not link: ") + log.c_str();
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// GLSL wants #version ahead of everything else, so each source begins with this string; the
// newline lets #extension and #define lines follow directly.
const char* kVersion = "#version 330 core\n";

// A full-target triangle for the executor's sample transfers.
const char* kCoverVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
)";

// One varying member: its type, name and array length (1 for none).
struct Member {
    std::string type, name;
    int count = 1;
};

// "vec4 d0; vec4 t[8];" as members; false for a form it does not know.
bool parse_members(const std::string& text, std::vector<Member>& out) {
    // For "vec4 d0; vec4 t[8];" the first item gives type vec4, name d0 and count 1, the second
    // name t and count 8. Text after the last semicolon is ignored, and an empty string succeeds
    // with no members, which callers read as no varying block at all.
    std::size_t at = 0;
    while (true) {
        const std::size_t end = text.find(';', at);
        if (end == std::string::npos) break;
        std::string item = text.substr(at, end - at);
        at = end + 1;
        const std::size_t b = item.find_first_not_of(" \n\t");
        if (b == std::string::npos) continue;
        item = item.substr(b);
        const std::size_t space = item.find(' ');
        if (space == std::string::npos) return false;
        Member m;
        m.type = item.substr(0, space);
        std::string name = item.substr(space + 1);
        name.erase(name.find_last_not_of(" \n\t") + 1);
        const std::size_t bracket = name.find('[');
        if (bracket != std::string::npos) {
            // atoi stops at the closing bracket. A length that is not a plain number, such as a
            // named constant, gives 0 and is refused, because the geometry stages need the count
            // to write their loops.
            m.count = std::atoi(name.c_str() + bracket + 1);
            if (m.count <= 0) return false;
            name = name.substr(0, bracket);
        }
        m.name = name;
        out.push_back(m);
    }
    return true;
}

// Segments as the processor draws them: one pixel across, the minor axis
// rounded at each whole step of the major axis over [start, end). Each
// segment, clipped to 0 <= z <= w here, becomes a quad half a pixel to
// either side of it along the minor axis, which covers those very pixel
// centres under the fill rule.
std::string line_geometry(const std::string& varyings, bool zero_to_one) {
    // The result of parse_members is not looked at: make_program has parsed the same string and
    // gives up before it asks for any geometry stage.
    std::vector<Member> members;
    parse_members(varyings, members);
    std::string g = kVersion;
    g += "layout(lines) in;\nlayout(triangle_strip, max_vertices = 4) out;\nuniform vec2 vlr_viewport_size;\n";
    // The direction of growing rows in the y the rasteriser is handed.
    g += "#define VLR_ROW_SIGN 1.0\n";
    // GLSL does not allow an interface block without members, so the blocks are written only when
    // there is something to carry. The names must match the vertex stage's output and the fragment
    // stage's input.
    if (!members.empty()) {
        g += "in VlrVaryings { " + varyings + " } vlr_in[];\n";
        g += "out VlrVaryings { " + varyings + " } vlr_out;\n";
    }
    // `offset` is in pixels. Clip space spans 2 across the viewport, and multiplying by w cancels
    // the later divide: on a viewport 200 wide, 0.5 * 2 / 200 = 0.005 after the divide, which is
    // half a pixel. Mixing clip positions by t keeps the varyings perspective-correct.
    g += "void emit(float t, vec2 offset) {\n"
         "    vec4 p = mix(gl_in[0].gl_Position, gl_in[1].gl_Position, t);\n"
         "    gl_Position = vec4(p.xy + offset * 2.0 / vlr_viewport_size * p.w, p.zw);\n";
    for (const Member& m : members) {
        if (m.count == 1) {
            g += "    vlr_out." + m.name + " = mix(vlr_in[0]." + m.name + ", vlr_in[1]." + m.name + ", t);\n";
        } else {
            g += "    for (int k = 0; k < " + std::to_string(m.count) + "; ++k) vlr_out." + m.name + "[k] = mix(vlr_in[0]." +
                 m.name + "[k], vlr_in[1]." + m.name + "[k], t);\n";
        }
    }
    g += "    EmitVertex();\n}\n";
    // Clip depth as the rasteriser sees it: z, or z' = 2z - w.
    g += zero_to_one ? "float near_of(vec4 p) { return p.z; }\nfloat far_of(vec4 p) { return p.w - p.z; }\n"
                     : "float near_of(vec4 p) { return p.z + p.w; }\nfloat far_of(vec4 p) { return p.w - p.z; }\n";
    // t0 and t1 are the part of the segment between the depth planes. With near distances -1 and
    // 3, t0 becomes -1 / (-1 - 3) = 0.25, where the mixed distance is 0. In the mapped depth both
    // distances double, which leaves that ratio unchanged. `!(t0 < t1)` also drops NaN. sp and sq
    // are in doubled pixels, which is enough to choose the major axis. The four corners come out
    // as a strip: both sides of the start, then both sides of the end.
    g += R"(
void main() {
    vec4 a = gl_in[0].gl_Position, b = gl_in[1].gl_Position;
    float t0 = 0.0, t1 = 1.0;
    float na = near_of(a), nb = near_of(b);
    if (na < 0.0 && nb < 0.0) return;
    if (na < 0.0) t0 = max(t0, na / (na - nb));
    if (nb < 0.0) t1 = min(t1, na / (na - nb));
    float fa = far_of(a), fb = far_of(b);
    if (fa < 0.0 && fb < 0.0) return;
    if (fa < 0.0) t0 = max(t0, fa / (fa - fb));
    if (fb < 0.0) t1 = min(t1, fa / (fa - fb));
    if (!(t0 < t1)) return;
    vec4 p = mix(a, b, t0), q = mix(a, b, t1);
    if (p.w <= 1e-6 || q.w <= 1e-6) return;
    vec2 sp = p.xy / p.w * vlr_viewport_size, sq = q.xy / q.w * vlr_viewport_size;
    // A minor coordinate exactly halfway rounds up on the processor, while
    // the fill rule keeps the lower of two edges: the quad sits one
    // sub-pixel step further along the minor axis.
    bool x_major = abs(sq.x - sp.x) >= abs(sq.y - sp.y);
    vec2 o = x_major ? vec2(0.0, 0.5) : vec2(0.5, 0.0);
    vec2 nudge = x_major ? vec2(0.0, VLR_ROW_SIGN / 256.0) : vec2(1.0 / 256.0, 0.0);
    emit(t0, nudge - o);
    emit(t0, nudge + o);
    emit(t1, nudge - o);
    emit(t1, nudge + o);
    EndPrimitive();
}
)";
    return g;
}

// Triangles covered as the processor covers them. GL's own coverage and
// depth differ from the processor's where a pixel centre lies on an edge
// (the processor decides such ties in its float arithmetic, GL on snapped
// vertices), which shows as whole pixels apart. So each triangle is set up
// here with the processor's operations in their order (screen mapping,
// area, winding, owned edges, box, depth offset), widened a little so that
// GL reaches every pixel the processor could cover, and the fragment stage
// keeps exactly the pixels the processor's edge values keep and writes the
// processor's depth. Varyings at the widened corners are extended along
// the triangle's own perspective, so they read as GL's elsewhere.
const char* kPrecise = "#extension GL_ARB_gpu_shader5 : require\n";

// Works together with kTriangleCoverage. This stage computes the set-up per triangle and passes it
// flat, and the fragment stage decides pixel by pixel. The names and types of the vlr_tri_ values
// must stay the same in both, or the program does not link and GL's own coverage is used.
std::string triangle_geometry(const std::string& varyings) {
    std::vector<Member> members;
    parse_members(varyings, members);
    std::string g = kVersion;
    g += kPrecise;
    // vlr_view is the viewport as origin in xy and size in zw. vlr_bias holds a constant offset, a
    // slope factor and a clamp, in that order. vlr_tri_own carries in its last component whether
    // the set-up is valid: 1 for an exact triangle, 0 for one that GL covers by itself.
    g += "layout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
         "uniform vec4 vlr_view;\nuniform vec2 vlr_depth_range;\nuniform vec3 vlr_bias;\nuniform int vlr_cull;\n"
         "flat out vec4 vlr_tri_ab;\nflat out vec4 vlr_tri_c;\nflat out vec4 vlr_tri_z;\nflat out ivec4 vlr_tri_own;\n"
         "flat out vec4 vlr_tri_box;\n"
         // Outputs are undefined after each EmitVertex: the set-up is kept
         // here and written with every corner.
         "vec4 set_ab, set_c, set_z, set_box;\nivec4 set_own;\n"
         "void emit_setup() {\n    vlr_tri_ab = set_ab;\n    vlr_tri_c = set_c;\n    vlr_tri_z = set_z;\n"
         "    vlr_tri_own = set_own;\n    vlr_tri_box = set_box;\n}\n";
    if (!members.empty()) {
        g += "in VlrVaryings { " + varyings + " } vlr_in[];\n";
        g += "out VlrVaryings { " + varyings + " } vlr_out;\n";
    }
    // One output corner: weights l of the input corners, extended along
    // the perspective (q = l / w, summed to 1 / w of the corner).
    g += "void emit(vec3 l) {\n"
         "    emit_setup();\n"
         "    vec3 q = l * vec3(1.0 / gl_in[0].gl_Position.w, 1.0 / gl_in[1].gl_Position.w, 1.0 / gl_in[2].gl_Position.w);\n"
         "    float s = q.x + q.y + q.z;\n"
         "    vec3 k = q / s;\n"
         "    gl_Position = k.x * gl_in[0].gl_Position + k.y * gl_in[1].gl_Position + k.z * gl_in[2].gl_Position;\n";
    // The weights k sum to 1, and the corner's w comes out as 1 / s. After the divide the corner
    // therefore lies at exactly l's combination of the screen positions, also when a weight is
    // below 0 or above 1, as at a widened corner. Varyings take the same k, so they agree with the
    // position.
    for (const Member& m : members) {
        if (m.count == 1) {
            g += "    vlr_out." + m.name + " = k.x * vlr_in[0]." + m.name + " + k.y * vlr_in[1]." + m.name +
                 " + k.z * vlr_in[2]." + m.name + ";\n";
        } else {
            g += "    for (int i = 0; i < " + std::to_string(m.count) + "; ++i) vlr_out." + m.name + "[i] = k.x * vlr_in[0]." +
                 m.name + "[i] + k.y * vlr_in[1]." + m.name + "[i] + k.z * vlr_in[2]." + m.name + "[i];\n";
        }
    }
    g += "    EmitVertex();\n}\n";
    // An input corner as it came.
    g += "void emit_corner(int i) {\n    emit_setup();\n    gl_Position = gl_in[i].gl_Position;\n";
    // Used where widening is refused or the triangle crosses a clip plane. Arrays need no loop
    // here, since GLSL assigns a whole array at once.
    for (const Member& m : members) g += "    vlr_out." + m.name + " = vlr_in[i]." + m.name + ";\n";
    g += "    EmitVertex();\n}\n";
    // Corners (0,0), (4,0), (0,4) on screen give area 16, so B and C stay in order; a negative
    // area swaps them, which makes the edge values positive inside either way. owns() settles
    // ties: the edges (0,0) to (4,0) and (0,4) to (0,0) are owned, (4,0) to (0,4) is not, so a
    // centre at (2,2) is left out and one at (0,0) is kept. The box rounds inwards: 0.3 to 4.7
    // gives pixels 1 to 4. Widening is given up for very short edges or where the perspective
    // weight would not stay positive.
    g += R"(
// The processor's screen position, in its coordinates (pixel centres at
// the integers, y down).
vec3 screen_of(vec4 p) {
    precise float r = 1.0 / p.w;
    precise float y = -p.y;
    precise float x = vlr_view.x + vlr_view.z * (p.x * r + 1.0) * 0.5;
    precise float yy = vlr_view.y + vlr_view.w * (1.0 - y * r) * 0.5;
    precise float z = vlr_depth_range.x + (vlr_depth_range.y - vlr_depth_range.x) * p.z * r;
    precise float sx = x - 0.5;
    precise float sy = yy - 0.5;
    return vec3(sx, sy, z);
}

bool owns(vec2 s, vec2 e) { return e.y < s.y || (e.y == s.y && e.x > s.x); }

// The unit normal of edge a to b on the side away from c.
vec2 outward(vec2 a, vec2 b, vec2 c) {
    vec2 d = b - a;
    vec2 n = normalize(vec2(d.y, -d.x));
    return dot(n, c - a) > 0.0 ? -n : n;
}

void main() {
    vec4 p0 = gl_in[0].gl_Position, p1 = gl_in[1].gl_Position, p2 = gl_in[2].gl_Position;
    // What the processor clips away it draws as other triangles: GL's own
    // coverage then, as for a pass without the processor's rules.
    bool inside = p0.z >= 0.0 && p1.z >= 0.0 && p2.z >= 0.0 && p0.w - p0.z >= 0.0 && p1.w - p1.z >= 0.0 &&
                  p2.w - p2.z >= 0.0 && p0.w > 1e-6 && p1.w > 1e-6 && p2.w > 1e-6;
    if (!inside) {
        // Culled by the winding of the part that stays: the sign of the
        // homogeneous determinant (x, y, w), y up, is that of its area, and
        // the opposite of its area on the screen, y down.
        vec3 a = vec3(p0.x, -p0.y, p0.w), b = vec3(p1.x, -p1.y, p1.w), c = vec3(p2.x, -p2.y, p2.w);
        float screen_area = -dot(a, cross(b, c));
        if (isnan(screen_area) || screen_area == 0.0) return;
        if (vlr_cull == 2 && screen_area > 0.0) return;
        if (vlr_cull == 3 && screen_area < 0.0) return;
        set_ab = set_c = set_z = set_box = vec4(0.0);
        set_own = ivec4(0);
        for (int i = 0; i < 3; ++i) emit_corner(i);
        EndPrimitive();
        return;
    }
    vec3 s0 = screen_of(p0), s1 = screen_of(p1), s2 = screen_of(p2);
    precise float area = (s1.x - s0.x) * (s2.y - s0.y) - (s2.x - s0.x) * (s1.y - s0.y);
    if (isnan(area) || area == 0.0) return;
    if (vlr_cull == 2 && area > 0.0) return;
    if (vlr_cull == 3 && area < 0.0) return;
    vec3 A = s0, B = area > 0.0 ? s1 : s2, C = area > 0.0 ? s2 : s1;
    precise float offset = vlr_bias.x;
    if (vlr_bias.y != 0.0) {
        precise float e1x = B.x - A.x, e1y = B.y - A.y, e2x = C.x - A.x, e2y = C.y - A.y;
        precise float dz1 = B.z - A.z, dz2 = C.z - A.z;
        precise float det = e1x * e2y - e2x * e1y;
        precise float dzdx = (dz1 * e2y - dz2 * e1y) / det;
        precise float dzdy = (dz2 * e1x - dz1 * e2x) / det;
        precise float slope = max(abs(dzdx), abs(dzdy));
        if (!isnan(slope) && !isinf(slope)) offset += vlr_bias.y * slope;
    }
    if (vlr_bias.z > 0.0) offset = min(offset, vlr_bias.z);
    if (vlr_bias.z < 0.0) offset = max(offset, vlr_bias.z);
    set_ab = vec4(A.xy, B.xy);
    set_c = vec4(C.xy, abs(area), offset);
    set_z = vec4(A.z, B.z, C.z, 0.0);
    set_own = ivec4(owns(B.xy, C.xy), owns(C.xy, A.xy), owns(A.xy, B.xy), 1);
    set_box = vec4(ceil(min(min(s0.x, s1.x), s2.x)), ceil(min(min(s0.y, s1.y), s2.y)),
                       floor(max(max(s0.x, s1.x), s2.x)), floor(max(max(s0.y, s1.y), s2.y)));
    // Each corner moved out so that both its edges move out by a sixty-
    // fourth of a pixel (at most a pixel at a very sharp corner): every
    // centre the processor's rounding may count in lies inside.
    vec2 c[3] = vec2[3](s0.xy, s1.xy, s2.xy);
    vec3 l[3] = vec3[3](vec3(1.0, 0.0, 0.0), vec3(0.0, 1.0, 0.0), vec3(0.0, 0.0, 1.0));
    float area2 = (c[1].x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (c[1].y - c[0].y);
    bool widen = true;
    for (int i = 0; i < 3 && widen; ++i) {
        vec2 a = c[(i + 2) % 3], v = c[i], b = c[(i + 1) % 3];
        if (length(v - a) < 1e-4 || length(b - v) < 1e-4) { widen = false; break; }
        vec2 n1 = outward(a, v, b), n2 = outward(v, b, a);
        float bend = 1.0 + dot(n1, n2);
        vec2 m = (n1 + n2) / max(bend, 1e-30);
        float reach = length(m);
        if (reach > 64.0) m *= 64.0 / reach;
        vec2 moved = v + m / 64.0;
        float l1 = ((moved.x - c[0].x) * (c[2].y - c[0].y) - (c[2].x - c[0].x) * (moved.y - c[0].y)) / area2;
        float l2 = ((c[1].x - c[0].x) * (moved.y - c[0].y) - (moved.x - c[0].x) * (c[1].y - c[0].y)) / area2;
        l[i] = vec3(1.0 - l1 - l2, l1, l2);
        vec3 q = l[i] / vec3(p0.w, p1.w, p2.w);
        if (!(q.x + q.y + q.z > 0.0)) widen = false;
    }
    for (int i = 0; i < 3; ++i) {
        if (widen) emit(l[i]);
        else emit_corner(i);
    }
    EndPrimitive();
}
)";
    return g;
}

// Segments as the processor draws them, to the pixel: clipped with its
// operations in their order, mapped to its screen coordinates, and drawn as
// a quad a pixel wider than the segment on every side, of which the
// fragment stage keeps the one pixel per whole step of the major axis that
// the processor's double-precision rounding picks, at its depth.
std::string segment_geometry(const std::string& varyings) {
    // The partner of kSegmentCoverage, which reads vlr_seg_ab and vlr_seg_z. The quad here only
    // has to reach every pixel the segment may own; which ones are kept is settled in the fragment
    // stage.
    std::vector<Member> members;
    parse_members(varyings, members);
    std::string g = kVersion;
    g += kPrecise;
    // vlr_bias is one float here and a vec3 in the triangle program, so the uniform must be set
    // according to the program in use. It travels to the fragment stage in the third component of
    // vlr_seg_z.
    g += "layout(lines) in;\nlayout(triangle_strip, max_vertices = 4) out;\n"
         "uniform vec4 vlr_view;\nuniform vec2 vlr_depth_range;\nuniform float vlr_bias;\n"
         "flat out vec4 vlr_seg_ab;\nflat out vec4 vlr_seg_z;\nvec4 set_ab, set_z;\n";
    if (!members.empty()) {
        g += "in VlrVaryings { " + varyings + " } vlr_in[];\n";
        g += "out VlrVaryings { " + varyings + " } vlr_out;\n";
    }
    // A corner at screen parameter u of the clipped segment (its ends at
    // ta and tb of the drawn one), moved by `offset` pixels.
    g += "void emit(vec4 a, vec4 b, float ta, float tb, float u, vec2 offset) {\n"
         "    vlr_seg_ab = set_ab;\n    vlr_seg_z = set_z;\n"
         "    vec2 q = vec2((1.0 - u) / a.w, u / b.w);\n"
         "    vec2 k = q / (q.x + q.y);\n"
         "    vec4 p = k.x * a + k.y * b;\n"
         "    gl_Position = vec4(p.xy + offset * 2.0 / vlr_view.zw * p.w, p.zw);\n"
         "    float t = k.x * ta + k.y * tb;\n";
    // Varyings are mixed from the segment's original ends, which is why t is brought back from the
    // clipped piece. With ta = 0.25, tb = 1, equal w and u = 0.5, t is 0.5 * 0.25 + 0.5 * 1 =
    // 0.625.
    for (const Member& m : members) {
        if (m.count == 1) {
            g += "    vlr_out." + m.name + " = mix(vlr_in[0]." + m.name + ", vlr_in[1]." + m.name + ", t);\n";
        } else {
            g += "    for (int i = 0; i < " + std::to_string(m.count) + "; ++i) vlr_out." + m.name + "[i] = mix(vlr_in[0]." +
                 m.name + "[i], vlr_in[1]." + m.name + "[i], t);\n";
        }
    }
    g += "    EmitVertex();\n}\n";
    // The near plane is clipped first, and the far distances are then taken from the ends as that
    // clip left them; the order matters for the last bits of the result. A segment 8 pixels long
    // runs from u = -0.125 to 1.125, a pixel past both ends, but falls back to 0 and 1 where the
    // perspective weight would not stay positive. A segment with no length on the screen draws
    // nothing.
    g += R"(
vec3 screen_of(vec4 p) {
    precise float r = 1.0 / p.w;
    precise float y = -p.y;
    precise float x = vlr_view.x + vlr_view.z * (p.x * r + 1.0) * 0.5;
    precise float yy = vlr_view.y + vlr_view.w * (1.0 - y * r) * 0.5;
    precise float z = vlr_depth_range.x + (vlr_depth_range.y - vlr_depth_range.x) * p.z * r;
    precise float sx = x - 0.5;
    precise float sy = yy - 0.5;
    return vec3(sx, sy, z);
}

// One clip pass against the plane whose distances are da and db; false
// when nothing remains.
bool clip(inout vec4 a, inout vec4 b, inout float ta, inout float tb, float da, float db) {
    bool a_in = da >= 0.0, b_in = db >= 0.0;
    if (!a_in && !b_in) return false;
    if (a_in && b_in) return true;
    precise float t = da / (da - db);
    precise vec4 cut = a + t * (b - a);
    float tc = ta + t * (tb - ta);
    if (a_in) { b = cut; tb = tc; } else { a = cut; ta = tc; }
    return true;
}

void main() {
    vec4 a = gl_in[0].gl_Position, b = gl_in[1].gl_Position;
    float ta = 0.0, tb = 1.0;
    if (!clip(a, b, ta, tb, a.z, b.z)) return;
    precise float fa = a.w - a.z, fb = b.w - b.z;
    if (!clip(a, b, ta, tb, fa, fb)) return;
    if (!(a.w > 1e-6 && b.w > 1e-6)) return;
    vec3 sa = screen_of(a), sb = screen_of(b);
    if (any(isnan(sa)) || any(isnan(sb))) return;
    set_ab = vec4(sa.xy, sb.xy);
    set_z = vec4(sa.z, sb.z, vlr_bias, 0.0);
    bool x_major = abs(sb.x - sa.x) >= abs(sb.y - sa.y);
    float along = x_major ? abs(sb.x - sa.x) : abs(sb.y - sa.y);
    if (!(along > 0.0)) return;
    // A pixel past either end and to either side; the ends no further out
    // than the perspective allows.
    float u0 = -1.0 / along, u1 = 1.0 + 1.0 / along;
    if (!((1.0 - u0) / a.w + u0 / b.w > 0.0) || !((1.0 - u1) / a.w + u1 / b.w > 0.0)) { u0 = 0.0; u1 = 1.0; }
    vec2 side = x_major ? vec2(0.0, 1.5) : vec2(1.5, 0.0);
    emit(a, b, ta, tb, u0, -side);
    emit(a, b, ta, tb, u0, side);
    emit(a, b, ta, tb, u1, -side);
    emit(a, b, ta, tb, u1, side);
    EndPrimitive();
}
)";
    return g;
}

// Along the major axis the pixels are those from ceil(min) to ceil(max) - 1: from 0.2 to 3.2 that
// is 1, 2 and 3. A segment going on from 3.2 starts at 4, so the joint is not drawn twice. Across,
// the line's position at that step is rounded with halves up, 2.5 to 3, and must equal the
// fragment's own. min and max make the span independent of direction, while t runs from a. Depth
// is held in [0, 1], and NaN becomes 0 because the first comparison fails.
const char* kSegmentCoverage = R"(
flat in vec4 vlr_seg_ab;
flat in vec4 vlr_seg_z;
bool vlr_covered() {
    precise double fx = double(gl_FragCoord.x) - 0.5;
    precise double fy = double(gl_FragCoord.y) - 0.5;
    dvec2 a = dvec2(vlr_seg_ab.xy), b = dvec2(vlr_seg_ab.zw);
    precise double dx = b.x - a.x;
    precise double dy = b.y - a.y;
    bool x_major = abs(dx) >= abs(dy);
    double a0 = x_major ? a.x : a.y, a1 = x_major ? b.x : b.y;
    double m0 = x_major ? a.y : a.x, m1 = x_major ? b.y : b.x;
    precise double first = ceil(min(a0, a1));
    precise double last = ceil(max(a0, a1)) - 1.0;
    double c = x_major ? fx : fy, mine = x_major ? fy : fx;
    if (!(first <= last) || c < first || c > last) return false;
    precise double span = a1 - a0;
    precise double t = (c - a0) / span;
    precise double m = floor(m0 + t * (m1 - m0) + 0.5);
    if (m != mine) return false;
    precise float tf = float(t);
    precise float depth = vlr_seg_z.x + tf * (vlr_seg_z.y - vlr_seg_z.x);
    precise float z = depth + vlr_seg_z.z;
    gl_FragDepth = z >= 0.0 ? (z <= 1.0 ? z : 1.0) : 0.0;
    return true;
}
)";

// What the exact programs store: the colour held in [0, 1], blended with
// the stored bytes by the processor's factors and operations (the
// pipeline's, VLR_BLEND_RGB and VLR_BLEND_ALPHA) where the fragment stage
// may read them (VLR_FETCH), and rounded to a byte as the processor rounds
// (halves up), so that GL's own conversion keeps it.
const char* kExactStore = R"(
float vlr_unit(float v) { return v >= 0.0 ? (v <= 1.0 ? v : 1.0) : 0.0; }
float vlr_factor(int code, vec4 s, vec4 d, int i) {
    VLR_PRECISE float f;
    if (code == 1) f = 0.0;
    else if (code == 2) f = 1.0;
    else if (code == 3) f = s[i];
    else if (code == 4) f = 1.0 - s[i];
    else if (code == 5) f = s.w;
    else if (code == 6) f = 1.0 - s.w;
    else if (code == 7) f = d.w;
    else if (code == 8) f = 1.0 - d.w;
    else if (code == 9) f = d[i];
    else if (code == 10) f = 1.0 - d[i];
    else if (code == 11) f = i == 3 ? 1.0 : min(s.w, 1.0 - d.w);
    else f = 1.0;
    return f;
}
float vlr_blend(ivec3 codes, vec4 s, vec4 d, int i) {
    VLR_PRECISE float a = s[i] * vlr_factor(codes.x, s, d, i);
    VLR_PRECISE float b = d[i] * vlr_factor(codes.y, s, d, i);
    VLR_PRECISE float v;
    if (codes.z == 2) v = a - b;
    else if (codes.z == 3) v = b - a;
    else if (codes.z == 4) v = min(s[i], d[i]);
    else if (codes.z == 5) v = max(s[i], d[i]);
    else v = a + b;
    return vlr_unit(v);
}
vec4 vlr_store(vec4 colour) {
    vec4 s = vec4(vlr_unit(colour.x), vlr_unit(colour.y), vlr_unit(colour.z), vlr_unit(colour.w));
    vec4 v = s;
#if VLR_FETCH
    VLR_PRECISE vec4 bytes = floor(vlr_colour_out * 255.0 + 0.5);
    VLR_PRECISE vec4 d = bytes / 255.0;
    v = vec4(vlr_blend(VLR_BLEND_RGB, s, d, 0), vlr_blend(VLR_BLEND_RGB, s, d, 1), vlr_blend(VLR_BLEND_RGB, s, d, 2),
             vlr_blend(VLR_BLEND_ALPHA, s, d, 3));
#endif
    VLR_PRECISE vec4 x = vec4(vlr_unit(v.x), vlr_unit(v.y), vlr_unit(v.z), vlr_unit(v.w)) * 255.0;
    vec4 whole = floor(x);
    VLR_PRECISE vec4 fraction = x - whole;
    VLR_PRECISE vec4 rounded = whole + vec4(greaterThanEqual(fraction, vec4(0.5)));
    VLR_PRECISE vec4 stored = rounded / 255.0;
    return stored;
}
)";

// The fragment stage's part of the above: the processor's edge values at
// the pixel centre, its coverage test, box and depth.
const char* kTriangleCoverage = R"(
flat in vec4 vlr_tri_ab;
flat in vec4 vlr_tri_c;
flat in vec4 vlr_tri_z;
flat in ivec4 vlr_tri_own;
flat in vec4 vlr_tri_box;
bool vlr_covered() {
    if (vlr_tri_own.w == 0) {
        gl_FragDepth = gl_FragCoord.z;
        return true;
    }
    precise float fx = gl_FragCoord.x - 0.5;
    precise float fy = gl_FragCoord.y - 0.5;
    if (fx < vlr_tri_box.x || fy < vlr_tri_box.y || fx > vlr_tri_box.z || fy > vlr_tri_box.w) return false;
    vec2 A = vlr_tri_ab.xy, B = vlr_tri_ab.zw, C = vlr_tri_c.xy;
    precise float kx0 = C.x - B.x, ky0 = C.y - B.y;
    precise float kx1 = A.x - C.x, ky1 = A.y - C.y;
    precise float kx2 = B.x - A.x, ky2 = B.y - A.y;
    precise float bc = (fy - B.y) * kx0 - (fx - B.x) * ky0;
    precise float ca = (fy - C.y) * kx1 - (fx - C.x) * ky1;
    precise float ab = (fy - A.y) * kx2 - (fx - A.x) * ky2;
    bool in0 = bc > 0.0 || (bc == 0.0 && vlr_tri_own.x != 0);
    bool in1 = ca > 0.0 || (ca == 0.0 && vlr_tri_own.y != 0);
    bool in2 = ab > 0.0 || (ab == 0.0 && vlr_tri_own.z != 0);
    if (!(in0 && in1 && in2)) return false;
    precise float area = vlr_tri_c.z;
    precise float wa = bc / area, wb = ca / area, wc = ab / area;
    precise float depth = wa * vlr_tri_z.x + wb * vlr_tri_z.y + wc * vlr_tri_z.z;
    precise float z = depth + vlr_tri_c.w;
    gl_FragDepth = z >= 0.0 ? (z <= 1.0 ? z : 1.0) : 0.0;
    return true;
}
)";

// Run once for each program after linking. Sampler units and block bindings are state of the
// program object, so draws need not set them again. The program is left in use.
void bind_blocks_and_textures(GlProgram& p, GLuint program) {
    glUseProgram(program);
    // The index must follow the order in exact_of and reads_of: 0 for the plain program, 1 for
    // lines, 2 for triangles. That is why the caller stores the new name in `p` before it calls
    // this.
    const std::size_t which = program == p.line_program ? 1 : program == p.triangle_program ? 2 : 0;
    std::array<GLint, kFragmentTextures>& exact = p.exact_at[which];
    for (std::uint32_t t = 0; t < kFragmentTextures; ++t)
        exact[t] = glGetUniformLocation(program, ("vlr_exact" + std::to_string(t)).c_str());
    for (std::uint32_t t = 0; t < kFragmentTextures; ++t) {
        // Texture n is read from unit n. A name GL has optimised away gives -1 and is recorded as
        // not read. glUniform1i writes to the program in use, hence the glUseProgram above.
        const GLint at = glGetUniformLocation(program, ("vlr_texture" + std::to_string(t)).c_str());
        p.reads_at[which][t] = at >= 0;
        if (at >= 0) glUniform1i(at, static_cast<GLint>(t));
    }
    // Returns the size in bytes GL expects for the block, or 0 when the program has none.
    // State::stage_block stages that many bytes and fills with zeros what the bound buffer does
    // not cover.
    auto block = [&](const std::string& name, GLuint binding) -> GLint {
        const GLuint index = glGetUniformBlockIndex(program, name.c_str());
        if (index == GL_INVALID_INDEX) return 0;
        glUniformBlockBinding(program, index, binding);
        GLint size = 0;
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
        return size;
    };
    for (std::uint32_t b = 0; b < kFragmentBufferSlots; ++b)
        p.fragment_block_size[b] = block("vlr_fragment_buffer" + std::to_string(b), b);
    // Vertex blocks take the binding points after the fragment ones, so slot 0 of both stages can
    // be bound at the same time.
    for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b)
        p.vertex_block_size[b] = block("vlr_vertex_buffer" + std::to_string(b), kFragmentBufferSlots + b);
}

// Links `p` from the two stages; false (with `p` drawn by the processor)
// when GL refuses them.
bool make_program(GlProgram& p, const GlslStage& vertex, const GlslStage& fragment, const VertexDescriptor& pipeline_layout,
                  const ColorAttachmentDescriptor& colour) {
    // Builds up to three programs from one vertex source: the plain one, one for segments and one
    // for triangles. Only the plain one is essential: without it the pipeline goes to the
    // processor, while the other two have something to fall back on.
    std::string error;
    std::string vs = kVersion;
    vs += clip_control() ? "#define VLR_CLIP_CONTROL 1\n" : "#define VLR_CLIP_CONTROL 0\n";
    for (std::uint32_t i = 0; i < kVertexAttributes; ++i)
        vs += "layout(location = " + std::to_string(i) + ") in vec4 vlr_attribute" + std::to_string(i) + ";\n";
    std::vector<Member> members;
    // The members must be understood because the geometry stages name them one by one. The check
    // comes before any GL call, so nothing has to be undone.
    if (!parse_members(vertex.varyings, members)) {
        p.processor = true;
        p.failure = "varyings the executor cannot read: " + vertex.varyings;
        return false;
    }
    if (!members.empty()) vs += "out VlrVaryings { " + vertex.varyings + " } vlr_out;\n";
    // The stage's source supplies vlr_vertex(), which the main below calls. It comes after the
    // attributes and the varying block because it refers to them.
    vs += vertex.source;
    // Without clip control depth 0 goes to -w and depth w to w: with w = 2, z = 1 becomes 2 * 1 -
    // 2 = 0, the middle of GL's range. The flip of y is not conditional.
    vs += "\nvoid main() {\n    vec4 p = vlr_vertex();\n"
          "    gl_Position = vec4(p.x, -p.y, VLR_CLIP_CONTROL != 0 ? p.z : 2.0 * p.z - p.w, p.w);\n}\n";
    // vlr_position is a plain global that each main below fills before it calls vlr_fragment, so
    // it must be declared ahead of the fragment source.
    std::string inputs = "vec4 vlr_position;\n";
    if (!members.empty()) inputs += "in VlrVaryings { " + vertex.varyings + " } vlr_in;\n";
    inputs += fragment.source;
    const std::string body = "out vec4 vlr_colour_out;\n" + inputs;
    // The programs with the processor's coverage store as it stores: with
    // framebuffer fetch they blend in the fragment stage.
    // The pipeline's blend, as constants, so that GL folds the rest away;
    // only a blending pipeline reads the stored colour.
    p.fetch = colour.blending_enabled && has_extension("GL_EXT_shader_framebuffer_fetch");
    // The enumerators reach the shader as bare integers: source factor in x, destination factor in
    // y, operation in z. vlr_factor and vlr_blend in kExactStore compare against those numbers, so
    // a change in the order of the enums must be made there too.
    auto codes = [](BlendFactor source, BlendFactor destination, BlendOperation operation) {
        return "ivec3(" + std::to_string(static_cast<int>(source)) + ", " + std::to_string(static_cast<int>(destination)) +
               ", " + std::to_string(static_cast<int>(operation)) + ")";
    };
    // With fetch the output is `inout` and holds the stored colour when the shader starts; without
    // it vlr_store only clamps and rounds. Factor codes 5 and 6 are source alpha and one minus it:
    // white at alpha 0.5 over black gives 0.5, times 255 is 127.5, stored as 128 / 255. The
    // #extension line stands first because GLSL wants such lines before any declaration.
    const std::string exact_body =
        std::string(p.fetch ? "#extension GL_EXT_shader_framebuffer_fetch : require\n#define VLR_FETCH 1\n"
                              "inout vec4 vlr_colour_out;\n"
                            : "#define VLR_FETCH 0\nout vec4 vlr_colour_out;\n") +
        "#define VLR_BLEND_RGB " +
        codes(colour.source_rgb_blend_factor, colour.destination_rgb_blend_factor, colour.rgb_blend_operation) +
        "\n#define VLR_BLEND_ALPHA " +
        codes(colour.source_alpha_blend_factor, colour.destination_alpha_blend_factor, colour.alpha_blend_operation) +
        "\n" + inputs + kExactStore;
    // Fragment functions keep the processor's rounding with VLR_PRECISE.
    const bool precise = gl::version() >= 40 || has_extension("GL_ARB_gpu_shader5");
    // Where `precise` does not exist VLR_PRECISE expands to nothing, so one fragment source serves
    // both cases. The extension line must come before any declaration, so this header opens each
    // fragment source.
    const std::string header = std::string(kVersion) + (precise ? std::string(kPrecise) + "#define VLR_PRECISE precise\n"
                                                                : std::string("#define VLR_PRECISE\n"));
    // vlr_fragment returns false for a fragment that the function throws away. The plain program
    // stores the colour as it comes and leaves depth, blending and rounding to GL.
    const std::string fs = header + body +
                           "\nvoid main() {\n    vlr_position = vec4(gl_FragCoord.xy, gl_FragCoord.z, gl_FragCoord.w);\n"
                           "    vec4 c;\n    if (!vlr_fragment(c)) discard;\n    vlr_colour_out = c;\n}\n";
    // vlr_covered() writes gl_FragDepth on each path that returns true, as a shader that writes
    // depth at all must. In the triangle (0,0), (4,0), (0,4) the centre (1,1) has edge values 8, 4
    // and 4, which add up to the area 16, so the corner depths weigh 0.5, 0.25 and 0.25.
    const std::string covered_fs = header + exact_body + kTriangleCoverage +
                                   "\nvoid main() {\n    if (!vlr_covered()) discard;\n"
                                   "    vlr_position = vec4(gl_FragCoord.xy, gl_FragCoord.z, gl_FragCoord.w);\n"
                                   "    vec4 c;\n    if (!vlr_fragment(c)) discard;\n    vlr_colour_out = vlr_store(c);\n}\n";
    p.program = link(vs, fs, error);
    if (p.program == 0) {
        // Said once per program: its draws go on, on the processor.
        std::fprintf(stderr, "GPU executor: a program is drawn by the processor: %s\n", error.c_str());
        // Recorded in the program itself, which stays cached, so later draws go straight to the
        // processor without another attempt to link.
        p.processor = true;
        p.failure = error;
        return false;
    }
    // Counts the plain program only; the line and triangle programs below belong to the same
    // pipeline and are not added.
    ++totals().programs;
    p.own_layout = vertex.own_layout;
    // A vertex function that brings its own layout overrides the pipeline's. The choice is made
    // here once, so `layout` is the one that holds for this program.
    p.layout = vertex.own_layout ? vertex.layout : pipeline_layout;
    p.texture_sampler = fragment.texture_sampler;
    bind_blocks_and_textures(p, p.program);
    // The segment geometry clips to 0 <= z <= w, which needs clip control, and its coverage uses
    // doubles. GL 4.0 has doubles and `precise` in core; below that both extensions must be there.
    const bool exact = clip_control() && (gl::version() >= 40 || (has_extension("GL_ARB_gpu_shader5") &&
                                                                   has_extension("GL_ARB_gpu_shader_fp64")));
    if (exact) {
        const std::string segment_fs = header + "#extension GL_ARB_gpu_shader_fp64 : require\n" + exact_body +
                                       kSegmentCoverage +
                                       "\nvoid main() {\n    if (!vlr_covered()) discard;\n"
                                       "    vlr_position = vec4(gl_FragCoord.xy, gl_FragCoord.z, gl_FragCoord.w);\n"
                                       "    vec4 c;\n    if (!vlr_fragment(c)) discard;\n    vlr_colour_out = vlr_store(c);\n}\n";
        // A separate string, because a failure here does not fail the pipeline: line_program stays
        // 0 and the simpler geometry further down takes over.
        std::string ignored;
        p.line_program = link(vs, segment_fs, ignored, segment_geometry(vertex.varyings));
        if (p.line_program != 0) {
            p.exact_segments = true;
            p.segment_view = glGetUniformLocation(p.line_program, "vlr_view");
            p.segment_depth_range = glGetUniformLocation(p.line_program, "vlr_depth_range");
            p.segment_bias = glGetUniformLocation(p.line_program, "vlr_bias");
        } else {
            std::fprintf(stderr, "GPU executor: segments of a program drawn as GL draws them: %s\n", ignored.c_str());
        }
    }
    // Reached when the exact version is not possible or did not link. It uses the plain fragment
    // stage and leaves exact_segments false, which tells it apart from the exact one. Should this
    // link fail too, line_program stays 0 and the plain program is still usable.
    if (p.line_program == 0) p.line_program = link(vs, fs, error, line_geometry(vertex.varyings, clip_control()));
    if (p.line_program != 0) {
        // Which uniforms exist depends on the variant: vlr_viewport_size belongs to the simpler
        // geometry, so its location is -1 for the exact program, and the segment_ locations keep
        // their -1 for the simpler one.
        bind_blocks_and_textures(p, p.line_program);
        p.line_viewport = glGetUniformLocation(p.line_program, "vlr_viewport_size");
    }
    // Without clip control or precise arithmetic GL's own coverage stays.
    if (clip_control() && precise) {
        std::string ignored;
        // The condition is weaker than for segments, as triangle coverage is worked out in floats
        // and needs no doubles. On failure triangle_program stays 0.
        p.triangle_program = link(vs, covered_fs, ignored, triangle_geometry(vertex.varyings));
        if (p.triangle_program != 0) {
            bind_blocks_and_textures(p, p.triangle_program);
            p.triangle_view = glGetUniformLocation(p.triangle_program, "vlr_view");
            p.triangle_depth_range = glGetUniformLocation(p.triangle_program, "vlr_depth_range");
            p.triangle_bias = glGetUniformLocation(p.triangle_program, "vlr_bias");
            p.triangle_cull = glGetUniformLocation(p.triangle_program, "vlr_cull");
        } else {
            std::fprintf(stderr, "GPU executor: triangles of a program covered as GL covers them: %s\n",
                         ignored.c_str());
        }
    }
    return true;
}

// The program is kept on the pipeline, so it is built on first use and goes with the pipeline or
// with the last owner. The cast relies on executor_object holding nothing but a GlProgram.
const GlProgram& program_of(const RenderPipelineState& pipeline) {
    if (auto* made = static_cast<GlProgram*>(pipeline.executor_object.get())) return *made;
    auto made = std::make_shared<GlProgram>();
    GlProgram& p = *made;
    // Stored before the outcome is known, so that a pipeline without GLSL or with a refused
    // program is remembered as well and is not tried again for each draw.
    pipeline.executor_object = made;
    p.texture_sampler.fill(-1);
    const RenderPipelineDescriptor& d = pipeline.descriptor();
    const FunctionEntry& ve = d.vertex_function->entry();
    const FunctionEntry* fe = d.fragment_function ? &d.fragment_function->entry() : nullptr;
    GlslStage vertex, fragment;
    std::string error;
    // The order matters: each pointer is tested before it is called through. The function
    // constants go into the source, so the text belongs to this pipeline's functions as
    // specialised. A pipeline without a fragment function ends here too and is drawn by the
    // processor.
    if (ve.glsl == nullptr || fe == nullptr || fe->glsl == nullptr ||
        !ve.glsl(d.vertex_function->constants(), vertex, error) ||
        !fe->glsl(d.fragment_function->constants(), fragment, error)) {
        p.processor = true;
        p.failure = error.empty() ? "no GLSL for the pipeline's functions" : error;
        return p;
    }
    if (!fragment.baked_ranges.empty() && fragment.bake != nullptr) {
        // Programs come per baked content; this one only holds the stages.
        p.baked = true;
        // The stages are moved in and the layout and blend state copied, because variants are
        // linked later, from program_for, with nothing but this object to work from.
        p.vertex = std::move(vertex);
        p.fragment = std::move(fragment);
        p.pipeline_layout = d.vertex_descriptor;
        p.pipeline_colour = d.color_attachment;
        return p;
    }
    // The result can be ignored: on failure make_program has set `processor`, which is what
    // callers look at.
    make_program(p, vertex, fragment, d.vertex_descriptor, d.color_attachment);
    return p;
}

}  // namespace

inline namespace gl_parts {

// The vertex stage needs no attributes: vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3),
// one triangle that covers the whole target. The extension is enabled rather than required, so the
// programs that do not write stencil still compile where it is absent.
GLuint transfer_program(const char* fragment) {
    std::string error;
    const GLuint p = link(std::string(kVersion) + kCoverVertex,
                          std::string(kVersion) + "#extension GL_ARB_shader_stencil_export : enable\n" + fragment,
                          error);
    return p;  // 0 when GL cannot take it: multisample passes then go to the processor
}

// The program a draw runs: the pipeline's, or its variant for the bytes the
// fragment function bakes in.
const GlProgram& program_for(const DrawState& st) {
    // Most of the work is in the baked case. There the bytes that the function bakes in are
    // gathered into a key, and the program made for that content is looked up or linked. The bytes
    // come from the first fragment buffer slot.
    const GlProgram& base = program_of(*st.pipeline);
    if (!base.baked) return base;
    const BufferView v = st.fragment_buffers[0].view();
    // Kept on the base program so that its memory is reused from draw to draw. Calls for one
    // pipeline must therefore not overlap.
    std::string& key = base.key;
    key.clear();
    // The ranges are fixed for a pipeline, so keys have one length and need no separators. Bytes
    // beyond the buffer count as 0: a range of 4 at offset 8 in a buffer of 10 gives bytes 8 and
    // 9, then two zeros.
    for (const auto& [offset, length] : base.fragment.baked_ranges)
        for (std::uint32_t i = 0; i < length; ++i) {
            // Added in 64 bits, so that a large offset cannot wrap round to the start of the
            // buffer and pass the bounds test.
            const std::uint64_t at = std::uint64_t{offset} + i;
            key.push_back(v.bytes != nullptr && at < v.length ? static_cast<char>(v.bytes[at]) : '\0');
        }
    // Variants that failed are found here too, so content that cannot be baked or linked is tried
    // once.
    if (const auto found = base.variants.find(key); found != base.variants.end()) return *found->second;
    auto variant = std::make_unique<GlProgram>();
    variant->texture_sampler.fill(-1);
    // A copy, since baking writes into the stage and the base must stay as it was for the next
    // content.
    GlslStage fragment = base.fragment;
    std::string error;
    // The whole buffer is handed over, not just the baked ranges. With no bytes bound the vector
    // is empty and bake gets a length of 0.
    std::vector<std::uint8_t> bytes(v.bytes != nullptr ? v.bytes : nullptr, v.bytes != nullptr ? v.bytes + v.length : nullptr);
    if (!base.fragment.bake(bytes.data(), bytes.size(), fragment, error)) {
        variant->processor = true;
        variant->failure = error;
    } else {
        make_program(*variant, base.vertex, fragment, base.pipeline_layout, base.pipeline_colour);
    }
    // The map holds pointers and its nodes do not move, so the reference stays good while more
    // variants are added. The key is copied in, which leaves base.key free for the next draw.
    return *base.variants.emplace(key, std::move(variant)).first->second;
}

}  // namespace gl_parts

}  // namespace velora::metal
