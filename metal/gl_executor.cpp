#include "metal/gl_executor.h"

#include "metal/gl_context.h"
#include "metal/raster_rules.h"
#include "metal/tile_executor.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velora::metal {

namespace {

GlExecutor::Counts& totals() {
    static GlExecutor::Counts counts;
    return counts;
}

bool has_extension(const char* name) { return epoxy_has_gl_extension(name); }

// With clip control, GL takes depth 0 to w as this API has it; without it,
// the vertex stage maps depth onto -w to w. The vertex stage flips y either
// way: with the lower-left origin, the fill rule keeps the edges the
// processor keeps on axis-aligned edges (where 2D quads put them).
bool clip_control() { return gl::version() >= 45 || has_extension("GL_ARB_clip_control"); }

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
    glBindFragDataLocation(program, 0, "vlr_colour_out");
    glLinkProgram(program);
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

const char* kVersion = "#version 330 core\n";

// A full-target triangle for the executor's sample transfers.
const char* kCoverVertex = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(2.0 * p - 1.0, 0.0, 1.0);
}
)";

// ---------------------------------------------------------------- GL names held by API objects

struct GlSampler {
    GLuint name = 0;
    ~GlSampler() {
        if (name != 0 && gl::make_current()) glDeleteSamplers(1, &name);
    }
};

// One varying member: its type, name and array length (1 for none).
struct Member {
    std::string type, name;
    int count = 1;
};

// "vec4 d0; vec4 t[8];" as members; false for a form it does not know.
bool parse_members(const std::string& text, std::vector<Member>& out) {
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
    std::vector<Member> members;
    parse_members(varyings, members);
    std::string g = kVersion;
    g += "layout(lines) in;\nlayout(triangle_strip, max_vertices = 4) out;\nuniform vec2 vlr_viewport_size;\n";
    // The direction of growing rows in the y the rasteriser is handed.
    g += "#define VLR_ROW_SIGN 1.0\n";
    if (!members.empty()) {
        g += "in VlrVaryings { " + varyings + " } vlr_in[];\n";
        g += "out VlrVaryings { " + varyings + " } vlr_out;\n";
    }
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

std::string triangle_geometry(const std::string& varyings) {
    std::vector<Member> members;
    parse_members(varyings, members);
    std::string g = kVersion;
    g += kPrecise;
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
    for (const Member& m : members) g += "    vlr_out." + m.name + " = vlr_in[i]." + m.name + ";\n";
    g += "    EmitVertex();\n}\n";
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
    std::vector<Member> members;
    parse_members(varyings, members);
    std::string g = kVersion;
    g += kPrecise;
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
    for (const Member& m : members) {
        if (m.count == 1) {
            g += "    vlr_out." + m.name + " = mix(vlr_in[0]." + m.name + ", vlr_in[1]." + m.name + ", t);\n";
        } else {
            g += "    for (int i = 0; i < " + std::to_string(m.count) + "; ++i) vlr_out." + m.name + "[i] = mix(vlr_in[0]." +
                 m.name + "[i], vlr_in[1]." + m.name + "[i], t);\n";
        }
    }
    g += "    EmitVertex();\n}\n";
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

struct GlProgram {
    // A pipeline whose fragment function bakes bytes in: its programs are
    // the variants, one per content of those bytes.
    bool baked = false;
    GlslStage vertex, fragment;
    VertexDescriptor pipeline_layout{};
    ColorAttachmentDescriptor pipeline_colour{};
    mutable std::map<std::string, std::unique_ptr<GlProgram>> variants;
    mutable std::string key;
    GLuint program = 0;
    GLuint line_program = 0;  // the same with segments drawn as the processor draws them
    GLint line_viewport = -1;
    bool exact_segments = false;  // line_program draws the processor's pixels (else GL's near them)
    GLint segment_view = -1, segment_depth_range = -1, segment_bias = -1;
    GLuint triangle_program = 0;  // triangles covered as the processor covers them
    GLint triangle_view = -1, triangle_depth_range = -1, triangle_bias = -1, triangle_cull = -1;
    bool fetch = false;  // the exact programs blend in the fragment stage
    bool processor = false;  // no GLSL: drawn by the processor executor
    std::string failure;
    bool own_layout = false;
    VertexDescriptor layout{};
    std::array<std::int8_t, kFragmentTextures> texture_sampler{};
    // Where each of the three programs takes `vlr_exact<n>` (-1: it does not).
    std::array<std::array<GLint, kFragmentTextures>, 3> exact_at{};
    const std::array<GLint, kFragmentTextures>& exact_of(GLuint name) const {
        return exact_at[name == line_program ? 1 : name == triangle_program ? 2 : 0];
    }
    std::array<GLint, kFragmentBufferSlots> fragment_block_size{};  // 0: no such block
    std::array<GLint, kVertexBufferSlots> vertex_block_size{};
    ~GlProgram() {
        if (!gl::make_current()) return;
        if (program != 0) glDeleteProgram(program);
        if (line_program != 0) glDeleteProgram(line_program);
        if (triangle_program != 0) glDeleteProgram(triangle_program);
    }
};

// ---------------------------------------------------------------- textures

struct GlTexture;
void download_texture(GlTexture& mirror, Texture& texture);

struct GlTexture final : TextureMirror {
    GLuint name = 0;
    GLenum target = GL_TEXTURE_2D;
    std::uint64_t uploaded = 0;  // the generation the GPU copy holds
    ~GlTexture() override {
        if (name != 0 && gl::make_current()) glDeleteTextures(1, &name);
    }
    void download(Texture& texture) override { download_texture(*this, texture); }
};

bool depth_format(const Texture& t) { return t.pixel_format() == PixelFormat::Depth32Float_Stencil8; }

GLenum face_target(const Texture& t, std::uint32_t slice) {
    if (t.texture_type() == TextureType::TypeCube) return GL_TEXTURE_CUBE_MAP_POSITIVE_X + slice;
    return t.sample_count() > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

// Depth and stencil as GL packs them: the float, then a word whose low byte
// is the stencil.
struct PackedDepth {
    float depth;
    std::uint32_t stencil;
};
static_assert(sizeof(PackedDepth) == 8);

// The shared scratch of transfers and passes; one executor's worth, as the
// context is one.
struct Transfer {
    unsigned context = 0;  // the context generation the names below belong to
    GLuint read_fbo = 0, draw_fbo = 0, vao = 0;
    // Whether multisample textures can be brought down and up (stencil
    // texturing and stencil export); without, multisample passes are the
    // processor's.
    bool multisample = false;
    GLuint colour_fetch = 0, depth_fetch = 0, stencil_fetch = 0;  // multisample to a wide single-sample target
    GLuint colour_store = 0, depth_store = 0;                      // wide single-sample to multisample
    std::vector<std::uint8_t> bytes;
    std::vector<PackedDepth> packed;
};

Transfer& transfer() {
    static Transfer t;
    return t;
}

GLuint transfer_program(const char* fragment) {
    std::string error;
    const GLuint p = link(std::string(kVersion) + kCoverVertex,
                          std::string(kVersion) + "#extension GL_ARB_shader_stencil_export : enable\n" + fragment,
                          error);
    return p;  // 0 when GL cannot take it: multisample passes then go to the processor
}

// A wide single-sample texture: the samples of a pixel side by side, as the
// processor copy lays them out.
GLuint wide_texture(GLenum internal, GLenum format, GLenum type, std::uint32_t width, std::uint32_t height,
                    const void* bytes) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), static_cast<GLsizei>(width),
                 static_cast<GLsizei>(height), 0, format, type, bytes);
    return name;
}

void reset_raster_state() {
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_POLYGON_OFFSET_LINE);
    glDisable(GL_SAMPLE_MASK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
}

// Multisample texture to its processor copy: each sample fetched into a
// target `samples` times as wide, read back row by row.
void download_multisample(GlTexture& m, Texture& t) {
    Transfer& x = transfer();
    const std::uint32_t w = t.width(), h = t.height(), s = t.sample_count();
    const TexturePlane plane = t.resident_plane(0, 0);
    reset_raster_state();
    glBindVertexArray(x.vao);
    glBindFramebuffer(GL_FRAMEBUFFER, x.draw_fbo);
    glViewport(0, 0, static_cast<GLsizei>(w * s), static_cast<GLsizei>(h));
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    auto fetch = [&](GLuint program, GLenum internal, GLenum format, GLenum type, void* out) {
        const GLuint wide = wide_texture(internal, format, type, w * s, h, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, wide, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m.name);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "source"), 0);
        glUniform1i(glGetUniformLocation(program, "samples"), static_cast<GLint>(s));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glReadPixels(0, 0, static_cast<GLsizei>(w * s), static_cast<GLsizei>(h), format, type, out);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &wide);
    };
    if (!depth_format(t)) {
        fetch(x.colour_fetch, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, plane.rgba);
    } else {
        glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
        fetch(x.depth_fetch, GL_R32F, GL_RED, GL_FLOAT, plane.depth);
        glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
        fetch(x.stencil_fetch, GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, plane.stencil);
        glTexParameteri(GL_TEXTURE_2D_MULTISAMPLE, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT);
    }
}

// The processor copy onto a multisample texture: sample by sample through
// the sample mask, depth through gl_FragDepth and stencil through the
// exported reference.
void upload_multisample(GlTexture& m, const Texture& t) {
    Transfer& x = transfer();
    const std::uint32_t w = t.width(), h = t.height(), s = t.sample_count();
    const TexturePlane plane = t.resident_plane(0, 0);
    reset_raster_state();
    glBindVertexArray(x.vao);
    glBindFramebuffer(GL_FRAMEBUFFER, x.draw_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    GLuint program = 0;
    std::vector<GLuint> wides;
    if (!depth_format(t)) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, m.name, 0);
        wides.push_back(wide_texture(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, w * s, h, plane.rgba));
        program = x.colour_store;
    } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D_MULTISAMPLE, m.name, 0);
        glDrawBuffer(GL_NONE);
        wides.push_back(wide_texture(GL_R32F, GL_RED, GL_FLOAT, w * s, h, plane.depth));
        wides.push_back(wide_texture(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, w * s, h, plane.stencil));
        program = x.depth_store;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_ALWAYS);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    }
    glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
    glUseProgram(program);
    for (std::size_t i = 0; i < wides.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(i));
        glBindSampler(static_cast<GLuint>(i), 0);
        glBindTexture(GL_TEXTURE_2D, wides[i]);
    }
    glUniform1i(glGetUniformLocation(program, "source"), 0);
    glUniform1i(glGetUniformLocation(program, "stencil_source"), 1);
    glUniform1i(glGetUniformLocation(program, "samples"), static_cast<GLint>(s));
    glEnable(GL_SAMPLE_MASK);
    for (std::uint32_t k = 0; k < s; ++k) {
        glSampleMaski(0, 1u << k);
        glUniform1i(glGetUniformLocation(program, "sample"), static_cast<GLint>(k));
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SAMPLE_MASK);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glDeleteTextures(static_cast<GLsizei>(wides.size()), wides.data());
    reset_raster_state();
}

void download_texture(GlTexture& m, Texture& t) {
    if (!gl::make_current()) return;
    ++totals().downloads;
    if (t.sample_count() > 1) {
        download_multisample(m, t);
        return;
    }
    Transfer& x = transfer();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(m.target, m.name);
    for (std::uint32_t slice = 0; slice < t.slice_count(); ++slice) {
        for (std::uint32_t level = 0; level < t.mipmap_level_count(); ++level) {
            const TexturePlane p = t.resident_plane(level, slice);
            const GLenum target = face_target(t, slice);
            if (!depth_format(t)) {
                glGetTexImage(target, static_cast<GLint>(level), GL_RGBA, GL_UNSIGNED_BYTE, p.rgba);
                continue;
            }
            const std::size_t n = std::size_t{p.width} * p.height;
            x.packed.resize(n);
            glGetTexImage(target, static_cast<GLint>(level), GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV,
                          x.packed.data());
            for (std::size_t i = 0; i < n; ++i) {
                p.depth[i] = x.packed[i].depth;
                p.stencil[i] = static_cast<std::uint8_t>(x.packed[i].stencil & 0xFFu);
            }
        }
    }
}

GlTexture& mirror_of(Texture& t) {
    if (auto* m = dynamic_cast<GlTexture*>(t.mirror())) return *m;
    // A mirror of another kind cannot hold a newer copy for this executor.
    t.synchronise();
    auto made = std::make_unique<GlTexture>();
    GlTexture& m = *made;
    glGenTextures(1, &m.name);
    const bool cube = t.texture_type() == TextureType::TypeCube;
    const bool multisample = t.sample_count() > 1;
    m.target = cube ? GL_TEXTURE_CUBE_MAP : multisample ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    glBindTexture(m.target, m.name);
    const GLenum internal = depth_format(t) ? GL_DEPTH32F_STENCIL8 : GL_RGBA8;
    if (multisample) {
        glTexImage2DMultisample(m.target, static_cast<GLsizei>(t.sample_count()), internal,
                                static_cast<GLsizei>(t.width()), static_cast<GLsizei>(t.height()), GL_TRUE);
    } else {
        glTexParameteri(m.target, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(m.target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(t.mipmap_level_count() - 1));
        glTexParameteri(m.target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(m.target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLenum format = depth_format(t) ? GL_DEPTH_STENCIL : GL_RGBA;
        const GLenum type = depth_format(t) ? GL_FLOAT_32_UNSIGNED_INT_24_8_REV : GL_UNSIGNED_BYTE;
        for (std::uint32_t slice = 0; slice < t.slice_count(); ++slice)
            for (std::uint32_t level = 0; level < t.mipmap_level_count(); ++level)
                glTexImage2D(face_target(t, slice), static_cast<GLint>(level), static_cast<GLint>(internal),
                             static_cast<GLsizei>(t.level_width(level)), static_cast<GLsizei>(t.level_height(level)),
                             0, format, type, nullptr);
    }
    t.set_mirror(std::move(made));
    return m;
}

// Brings the GPU copy up to the processor copy when the processor wrote
// since; `overwritten` skips the bytes of a texture the pass clears whole.
GlTexture& resident(Texture& t, bool overwritten = false) {
    GlTexture& m = mirror_of(t);
    if (m.uploaded == t.generation()) return m;
    m.uploaded = t.generation();
    if (overwritten) return m;
    ++totals().uploads;
    if (t.sample_count() > 1) {
        upload_multisample(m, t);
        return m;
    }
    Transfer& x = transfer();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(m.target, m.name);
    for (std::uint32_t slice = 0; slice < t.slice_count(); ++slice) {
        for (std::uint32_t level = 0; level < t.mipmap_level_count(); ++level) {
            const TexturePlane p = t.resident_plane(level, slice);
            const GLenum target = face_target(t, slice);
            if (!depth_format(t)) {
                glTexSubImage2D(target, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(p.width),
                                static_cast<GLsizei>(p.height), GL_RGBA, GL_UNSIGNED_BYTE, p.rgba);
                continue;
            }
            const std::size_t n = std::size_t{p.width} * p.height;
            x.packed.resize(n);
            for (std::size_t i = 0; i < n; ++i) x.packed[i] = {p.depth[i], p.stencil[i]};
            glTexSubImage2D(target, static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(p.width),
                            static_cast<GLsizei>(p.height), GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV,
                            x.packed.data());
        }
    }
    return m;
}

// ---------------------------------------------------------------- state translation

GLenum compare(CompareFunction f) { return GL_NEVER + (static_cast<GLenum>(f) - 1); }

GLenum stencil_op(StencilOperation o) {
    switch (o) {
        case StencilOperation::Keep: return GL_KEEP;
        case StencilOperation::Zero: return GL_ZERO;
        case StencilOperation::Replace: return GL_REPLACE;
        case StencilOperation::IncrementClamp: return GL_INCR;
        case StencilOperation::DecrementClamp: return GL_DECR;
        case StencilOperation::Invert: return GL_INVERT;
        case StencilOperation::IncrementWrap: return GL_INCR_WRAP;
        case StencilOperation::DecrementWrap: return GL_DECR_WRAP;
    }
    return GL_KEEP;
}

GLenum blend_factor(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero: return GL_ZERO;
        case BlendFactor::One: return GL_ONE;
        case BlendFactor::SourceColor: return GL_SRC_COLOR;
        case BlendFactor::OneMinusSourceColor: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SourceAlpha: return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DestinationAlpha: return GL_DST_ALPHA;
        case BlendFactor::OneMinusDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
        case BlendFactor::DestinationColor: return GL_DST_COLOR;
        case BlendFactor::OneMinusDestinationColor: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::SourceAlphaSaturated: return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

GLenum blend_equation(BlendOperation o) {
    switch (o) {
        case BlendOperation::Add: return GL_FUNC_ADD;
        case BlendOperation::Subtract: return GL_FUNC_SUBTRACT;
        case BlendOperation::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOperation::Min: return GL_MIN;
        case BlendOperation::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

GLint address(SamplerAddressMode m) {
    switch (m) {
        case SamplerAddressMode::ClampToEdge: return GL_CLAMP_TO_EDGE;
        case SamplerAddressMode::MirrorClampToEdge:
            return gl::version() >= 44 || has_extension("GL_ARB_texture_mirror_clamp_to_edge")
                       ? GL_MIRROR_CLAMP_TO_EDGE
                       : GL_MIRRORED_REPEAT;
        case SamplerAddressMode::Repeat: return GL_REPEAT;
        case SamplerAddressMode::MirrorRepeat: return GL_MIRRORED_REPEAT;
        case SamplerAddressMode::ClampToZero:
        case SamplerAddressMode::ClampToBorderColor: return GL_CLAMP_TO_BORDER;
    }
    return GL_CLAMP_TO_EDGE;
}

GLuint sampler_of(const SamplerState& s) {
    if (auto* made = static_cast<GlSampler*>(s.executor_object.get())) return made->name;
    auto made = std::make_shared<GlSampler>();
    glGenSamplers(1, &made->name);
    const GLuint n = made->name;
    const SamplerDescriptor& d = s.descriptor();
    glSamplerParameteri(n, GL_TEXTURE_WRAP_S, address(d.s_address_mode));
    glSamplerParameteri(n, GL_TEXTURE_WRAP_T, address(d.t_address_mode));
    glSamplerParameteri(n, GL_TEXTURE_WRAP_R, address(d.r_address_mode));
    const bool linear_min = d.min_filter == SamplerMinMagFilter::Linear || d.max_anisotropy > 1;
    const bool linear_mag = d.mag_filter == SamplerMinMagFilter::Linear || d.max_anisotropy > 1;
    GLint min = linear_min ? GL_LINEAR : GL_NEAREST;
    if (d.mip_filter == SamplerMipFilter::Nearest) min = linear_min ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (d.mip_filter == SamplerMipFilter::Linear) min = linear_min ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(n, GL_TEXTURE_MIN_FILTER, min);
    glSamplerParameteri(n, GL_TEXTURE_MAG_FILTER, linear_mag ? GL_LINEAR : GL_NEAREST);
    const float lod = d.lod_min_clamp > 0.0f ? static_cast<float>(static_cast<int>(std::min(d.lod_min_clamp, 16.0f)))
                                             : 0.0f;
    glSamplerParameterf(n, GL_TEXTURE_MIN_LOD, lod);
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const bool zero = d.s_address_mode == SamplerAddressMode::ClampToZero ||
                      d.t_address_mode == SamplerAddressMode::ClampToZero ||
                      d.r_address_mode == SamplerAddressMode::ClampToZero;
    if (!zero && d.border_color == SamplerBorderColor::OpaqueBlack) border[3] = 1.0f;
    if (!zero && d.border_color == SamplerBorderColor::OpaqueWhite) border[0] = border[1] = border[2] = border[3] = 1.0f;
    glSamplerParameterfv(n, GL_TEXTURE_BORDER_COLOR, border);
    ++totals().samplers;
    s.executor_object = made;
    return n;
}

void bind_blocks_and_textures(GlProgram& p, GLuint program) {
    glUseProgram(program);
    std::array<GLint, kFragmentTextures>& exact =
        p.exact_at[program == p.line_program ? 1 : program == p.triangle_program ? 2 : 0];
    for (std::uint32_t t = 0; t < kFragmentTextures; ++t)
        exact[t] = glGetUniformLocation(program, ("vlr_exact" + std::to_string(t)).c_str());
    for (std::uint32_t t = 0; t < kFragmentTextures; ++t) {
        const GLint at = glGetUniformLocation(program, ("vlr_texture" + std::to_string(t)).c_str());
        if (at >= 0) glUniform1i(at, static_cast<GLint>(t));
    }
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
    for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b)
        p.vertex_block_size[b] = block("vlr_vertex_buffer" + std::to_string(b), kFragmentBufferSlots + b);
}

// Links `p` from the two stages; false (with `p` drawn by the processor)
// when GL refuses them.
bool make_program(GlProgram& p, const GlslStage& vertex, const GlslStage& fragment, const VertexDescriptor& pipeline_layout,
                  const ColorAttachmentDescriptor& colour) {
    std::string error;
    std::string vs = kVersion;
    vs += clip_control() ? "#define VLR_CLIP_CONTROL 1\n" : "#define VLR_CLIP_CONTROL 0\n";
    for (std::uint32_t i = 0; i < kVertexAttributes; ++i)
        vs += "layout(location = " + std::to_string(i) + ") in vec4 vlr_attribute" + std::to_string(i) + ";\n";
    std::vector<Member> members;
    if (!parse_members(vertex.varyings, members)) {
        p.processor = true;
        p.failure = "varyings the executor cannot read: " + vertex.varyings;
        return false;
    }
    if (!members.empty()) vs += "out VlrVaryings { " + vertex.varyings + " } vlr_out;\n";
    vs += vertex.source;
    vs += "\nvoid main() {\n    vec4 p = vlr_vertex();\n"
          "    gl_Position = vec4(p.x, -p.y, VLR_CLIP_CONTROL != 0 ? p.z : 2.0 * p.z - p.w, p.w);\n}\n";
    std::string inputs = "vec4 vlr_position;\n";
    if (!members.empty()) inputs += "in VlrVaryings { " + vertex.varyings + " } vlr_in;\n";
    inputs += fragment.source;
    const std::string body = "out vec4 vlr_colour_out;\n" + inputs;
    // The programs with the processor's coverage store as it stores: with
    // framebuffer fetch they blend in the fragment stage.
    // The pipeline's blend, as constants, so that GL folds the rest away;
    // only a blending pipeline reads the stored colour.
    p.fetch = colour.blending_enabled && has_extension("GL_EXT_shader_framebuffer_fetch");
    auto codes = [](BlendFactor source, BlendFactor destination, BlendOperation operation) {
        return "ivec3(" + std::to_string(static_cast<int>(source)) + ", " + std::to_string(static_cast<int>(destination)) +
               ", " + std::to_string(static_cast<int>(operation)) + ")";
    };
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
    const std::string header = std::string(kVersion) + (precise ? std::string(kPrecise) + "#define VLR_PRECISE precise\n"
                                                                : std::string("#define VLR_PRECISE\n"));
    const std::string fs = header + body +
                           "\nvoid main() {\n    vlr_position = vec4(gl_FragCoord.xy, gl_FragCoord.z, gl_FragCoord.w);\n"
                           "    vec4 c;\n    if (!vlr_fragment(c)) discard;\n    vlr_colour_out = c;\n}\n";
    const std::string covered_fs = header + exact_body + kTriangleCoverage +
                                   "\nvoid main() {\n    if (!vlr_covered()) discard;\n"
                                   "    vlr_position = vec4(gl_FragCoord.xy, gl_FragCoord.z, gl_FragCoord.w);\n"
                                   "    vec4 c;\n    if (!vlr_fragment(c)) discard;\n    vlr_colour_out = vlr_store(c);\n}\n";
    p.program = link(vs, fs, error);
    if (p.program == 0) {
        // Said once per program: its draws go on, on the processor.
        std::fprintf(stderr, "GPU executor: a program is drawn by the processor: %s\n", error.c_str());
        p.processor = true;
        p.failure = error;
        return false;
    }
    ++totals().programs;
    p.own_layout = vertex.own_layout;
    p.layout = vertex.own_layout ? vertex.layout : pipeline_layout;
    p.texture_sampler = fragment.texture_sampler;
    bind_blocks_and_textures(p, p.program);
    const bool exact = clip_control() && (gl::version() >= 40 || (has_extension("GL_ARB_gpu_shader5") &&
                                                                   has_extension("GL_ARB_gpu_shader_fp64")));
    if (exact) {
        const std::string segment_fs = header + "#extension GL_ARB_gpu_shader_fp64 : require\n" + exact_body +
                                       kSegmentCoverage +
                                       "\nvoid main() {\n    if (!vlr_covered()) discard;\n"
                                       "    vlr_position = vec4(gl_FragCoord.xy, gl_FragCoord.z, gl_FragCoord.w);\n"
                                       "    vec4 c;\n    if (!vlr_fragment(c)) discard;\n    vlr_colour_out = vlr_store(c);\n}\n";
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
    if (p.line_program == 0) p.line_program = link(vs, fs, error, line_geometry(vertex.varyings, clip_control()));
    if (p.line_program != 0) {
        bind_blocks_and_textures(p, p.line_program);
        p.line_viewport = glGetUniformLocation(p.line_program, "vlr_viewport_size");
    }
    // Without clip control or precise arithmetic GL's own coverage stays.
    if (clip_control() && precise) {
        std::string ignored;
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

const GlProgram& program_of(const RenderPipelineState& pipeline) {
    if (auto* made = static_cast<GlProgram*>(pipeline.executor_object.get())) return *made;
    auto made = std::make_shared<GlProgram>();
    GlProgram& p = *made;
    pipeline.executor_object = made;
    p.texture_sampler.fill(-1);
    const RenderPipelineDescriptor& d = pipeline.descriptor();
    const FunctionEntry& ve = d.vertex_function->entry();
    const FunctionEntry* fe = d.fragment_function ? &d.fragment_function->entry() : nullptr;
    GlslStage vertex, fragment;
    std::string error;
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
        p.vertex = std::move(vertex);
        p.fragment = std::move(fragment);
        p.pipeline_layout = d.vertex_descriptor;
        p.pipeline_colour = d.color_attachment;
        return p;
    }
    make_program(p, vertex, fragment, d.vertex_descriptor, d.color_attachment);
    return p;
}

// The program a draw runs: the pipeline's, or its variant for the bytes the
// fragment function bakes in.
const GlProgram& program_for(const DrawState& st) {
    const GlProgram& base = program_of(*st.pipeline);
    if (!base.baked) return base;
    const BufferView v = st.fragment_buffers[0].view();
    std::string& key = base.key;
    key.clear();
    for (const auto& [offset, length] : base.fragment.baked_ranges)
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint64_t at = std::uint64_t{offset} + i;
            key.push_back(v.bytes != nullptr && at < v.length ? static_cast<char>(v.bytes[at]) : '\0');
        }
    if (const auto found = base.variants.find(key); found != base.variants.end()) return *found->second;
    auto variant = std::make_unique<GlProgram>();
    variant->texture_sampler.fill(-1);
    GlslStage fragment = base.fragment;
    std::string error;
    std::vector<std::uint8_t> bytes(v.bytes != nullptr ? v.bytes : nullptr, v.bytes != nullptr ? v.bytes + v.length : nullptr);
    if (!base.fragment.bake(bytes.data(), bytes.size(), fragment, error)) {
        variant->processor = true;
        variant->failure = error;
    } else {
        make_program(*variant, base.vertex, fragment, base.pipeline_layout, base.pipeline_colour);
    }
    return *base.variants.emplace(key, std::move(variant)).first->second;
}

// Whether GL makes multisample textures of exactly this count (a software
// rasteriser may offer 4 and round 2 up to it).
bool sample_count_supported(std::uint32_t samples) {
    static std::array<int, 5> known{};  // 0 unknown, 1 yes, 2 no
    if (samples <= 1) return true;
    if (!transfer().multisample) return false;
    if (samples >= known.size()) return false;
    if (known[samples] == 0) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, t);
        glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLsizei>(samples), GL_RGBA8, 1, 1, GL_TRUE);
        GLint made = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D_MULTISAMPLE, 0, GL_TEXTURE_SAMPLES, &made);
        glDeleteTextures(1, &t);
        known[samples] = made == static_cast<GLint>(samples) ? 1 : 2;
    }
    return known[samples] == 1;
}

using rules::clear_depth_of;

}  // namespace

// Whether a fragment function may sample `texture` through `sampler` as
// the processor does (the GLSL's vlr_exact_sample): level 0 of a flat
// colour texture whatever the level of detail, one filter for both sides of
// it, and an address mode other than the border. Else GL's sampler stands
// in, off by its filter's rounding.
std::array<GLint, 4> exact_sampling(const Texture* texture, const SamplerState* sampler) {
    if (texture == nullptr || sampler == nullptr || texture->texture_type() != TextureType::Type2D ||
        texture->sample_count() != 1 || depth_format(*texture))
        return {0, 0, 0, 0};
    const auto& w = sampler->words();
    const bool level_zero = w[7] == 0 ? w[9] == 0 : texture->mipmap_level_count() == 1;
    auto plain = [](std::uint32_t mode) { return mode == 1 || mode == 2 || mode == 3 || mode == 5; };
    if (!level_zero || w[5] != w[6] || !plain(w[1]) || !plain(w[2])) return {0, 0, 0, 0};
    return {1, static_cast<GLint>(w[1]), static_cast<GLint>(w[2]), static_cast<GLint>(w[5])};
}

// ---------------------------------------------------------------- the executor

struct GlExecutor::State {
    TileExecutor* fallback = nullptr;
    GLuint pass_fbo = 0, resolve_fbo = 0, vao = 0, stream = 0;
    GLint uniform_alignment = 256;
    bool float_viewport = false;
    std::vector<std::uint8_t> staging;
    // Where each draw's bytes went in the staging buffer.
    struct Placed {
        std::array<std::size_t, kVertexBufferSlots> vertex{};  // start of the bound bytes
        std::array<bool, kVertexBufferSlots> vertex_staged{};
        std::size_t index = 0;
        std::array<std::size_t, kFragmentBufferSlots> fragment_block{};
        std::array<std::size_t, kVertexBufferSlots> vertex_block{};
    };
    std::vector<Placed> placed;
    std::unordered_map<const std::uint8_t*, std::pair<std::size_t, std::size_t>> staged;  // bytes -> (at, length)
    std::vector<GLuint> queries;
    struct Counting {
        GLuint query = 0;
        std::size_t offset = 0;
        std::uint64_t factor = 1;
    };
    std::vector<Counting> counting;

    std::size_t stage(const std::uint8_t* bytes, std::size_t length, std::size_t alignment) {
        std::size_t at = (staging.size() + alignment - 1) / alignment * alignment;
        staging.resize(at + length);
        if (length != 0) std::memcpy(staging.data() + at, bytes, length);
        return at;
    }
    std::size_t stage_block(const BufferView& view, GLint size) {
        const std::size_t at = stage(nullptr, 0, static_cast<std::size_t>(uniform_alignment));
        staging.resize(at + static_cast<std::size_t>(size), 0);
        const std::size_t n = std::min<std::size_t>(view.length, static_cast<std::size_t>(size));
        if (view.bytes != nullptr && n != 0) std::memcpy(staging.data() + at, view.bytes, n);
        return at;
    }

    void attach(GLuint fbo, GLenum point, Texture* t, std::uint32_t level, std::uint32_t slice);
    bool draw_on_gpu(const RenderPass& pass, std::size_t first, std::size_t last, bool first_segment,
                     bool last_segment, std::string& error);
    bool draw_on_processor(const RenderPass& pass, std::size_t first, std::size_t last, bool first_segment,
                           bool last_segment, std::string& error);
};

GlExecutor::GlExecutor(TileExecutor& fallback) : state_(std::make_unique<State>()) {
    std::string why;
    if (!gl::available(&why) || !gl::make_current()) throw std::runtime_error("GPU executor: " + why);
    State& s = *state_;
    s.fallback = &fallback;
    glGenFramebuffers(1, &s.pass_fbo);
    glGenFramebuffers(1, &s.resolve_fbo);
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.stream);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &s.uniform_alignment);
    if (s.uniform_alignment <= 0) s.uniform_alignment = 256;
    s.float_viewport = gl::version() >= 41 || has_extension("GL_ARB_viewport_array");
    if (clip_control()) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    Transfer& x = transfer();
    if (x.context != gl::generation()) {
        // Names of a context that has gone (a window's, closed) name nothing.
        x = Transfer{};
        x.context = gl::generation();
        glGenVertexArrays(1, &x.vao);
        glGenFramebuffers(1, &x.read_fbo);
        glGenFramebuffers(1, &x.draw_fbo);
        x.colour_fetch = transfer_program(R"(
uniform sampler2DMS source; uniform int samples; out vec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = texelFetch(source, ivec2(p.x / samples, p.y), p.x % samples); }
)");
        x.depth_fetch = transfer_program(R"(
uniform sampler2DMS source; uniform int samples; out vec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = vec4(texelFetch(source, ivec2(p.x / samples, p.y), p.x % samples).r); }
)");
        x.stencil_fetch = transfer_program(R"(
uniform usampler2DMS source; uniform int samples; out uvec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = uvec4(texelFetch(source, ivec2(p.x / samples, p.y), p.x % samples).r); }
)");
        x.colour_store = transfer_program(R"(
uniform sampler2D source; uniform int samples; uniform int sample; out vec4 o;
void main() { ivec2 p = ivec2(gl_FragCoord.xy); o = texelFetch(source, ivec2(p.x * samples + sample, p.y), 0); }
)");
        x.depth_store = transfer_program(R"(
uniform sampler2D source; uniform usampler2D stencil_source; uniform int samples; uniform int sample;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 q = ivec2(p.x * samples + sample, p.y);
    gl_FragDepth = texelFetch(source, q, 0).r;
    gl_FragStencilRefARB = int(texelFetch(stencil_source, q, 0).r);
}
)");
        x.multisample = (gl::version() >= 43 || has_extension("GL_ARB_stencil_texturing")) &&
                        has_extension("GL_ARB_shader_stencil_export") && x.colour_fetch != 0 && x.depth_fetch != 0 &&
                        x.stencil_fetch != 0 && x.colour_store != 0 && x.depth_store != 0;
    }
}

GlExecutor::~GlExecutor() {
    if (!gl::make_current()) return;
    State& s = *state_;
    glDeleteFramebuffers(1, &s.pass_fbo);
    glDeleteFramebuffers(1, &s.resolve_fbo);
    glDeleteVertexArrays(1, &s.vao);
    glDeleteBuffers(1, &s.stream);
    if (!s.queries.empty()) glDeleteQueries(static_cast<GLsizei>(s.queries.size()), s.queries.data());
}

const GlExecutor::Counts& GlExecutor::counts() const { return totals(); }

void GlExecutor::State::attach(GLuint fbo, GLenum point, Texture* t, std::uint32_t level, std::uint32_t slice) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (t == nullptr) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, 0, 0);
        return;
    }
    GlTexture& m = mirror_of(*t);
    glFramebufferTexture2D(GL_FRAMEBUFFER, point, face_target(*t, slice), m.name, static_cast<GLint>(level));
}

namespace {

// The highest vertex a draw reads, or -1 for none.
std::int64_t last_vertex(const DrawCommand& c) {
    if (!c.indexed) return c.vertex_count == 0 ? -1 : std::int64_t{c.vertex_start} + c.vertex_count - 1;
    if (c.index_buffer == nullptr || c.index_count == 0) return -1;
    const std::uint8_t* at = c.index_buffer->contents() + c.index_offset;
    std::uint16_t top = 0;
    for (std::uint32_t i = 0; i < c.index_count; ++i) {
        std::uint16_t v;
        std::memcpy(&v, at + 2 * std::size_t{i}, 2);
        top = std::max(top, v);
    }
    return std::int64_t{top} + c.base_vertex;
}

void set_attribute(GLuint location, const VertexAttributeDescriptor& a, std::size_t base, GLsizei stride) {
    const auto pointer = reinterpret_cast<const void*>(base + a.offset);
    switch (a.format) {
        case VertexFormat::Float: glVertexAttribPointer(location, 1, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::Float2: glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::Float3: glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::Float4: glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride, pointer); break;
        case VertexFormat::UChar4Normalized_BGRA:
            glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, pointer);
            break;
        case VertexFormat::UChar4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, pointer); break;
        case VertexFormat::Invalid: break;
    }
}

// One attribute as a constant read from the bytes (a constant step).
void constant_attribute(GLuint location, const VertexAttributeDescriptor& a, const BufferView& view) {
    float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const std::uint32_t size = vertex_format_size(a.format);
    if (view.bytes != nullptr && std::uint64_t{a.offset} + size <= view.length) {
        const std::uint8_t* p = view.bytes + a.offset;
        switch (a.format) {
            case VertexFormat::Float:
            case VertexFormat::Float2:
            case VertexFormat::Float3:
            case VertexFormat::Float4: std::memcpy(v, p, size); break;
            case VertexFormat::UChar4Normalized_BGRA:
                v[0] = p[2] / 255.0f, v[1] = p[1] / 255.0f, v[2] = p[0] / 255.0f, v[3] = p[3] / 255.0f;
                break;
            case VertexFormat::UChar4: v[0] = p[0], v[1] = p[1], v[2] = p[2], v[3] = p[3]; break;
            case VertexFormat::Invalid: break;
        }
    }
    glVertexAttrib4fv(location, v);
}

}  // namespace

bool GlExecutor::State::draw_on_gpu(const RenderPass& pass, std::size_t first, std::size_t last, bool first_segment,
                                    bool last_segment, std::string& error) {
    const RenderPassDescriptor& r = pass.descriptor;
    const RenderPassColorAttachment& ca = r.color_attachment;
    const RenderPassDepthAttachment& da = r.depth_attachment;
    const RenderPassStencilAttachment& sa = r.stencil_attachment;
    Texture& colour = *ca.texture;
    const std::uint32_t samples = colour.sample_count();
    const bool single_plane = [](const Texture& t) { return t.mipmap_level_count() == 1 && t.slice_count() == 1; }(colour);
    const bool colour_cleared = first_segment && ca.load_action == LoadAction::Clear && single_plane;
    resident(colour, colour_cleared);
    Texture* depth = da.texture.get();
    Texture* stencil = sa.texture.get();
    if (depth != nullptr) {
        const bool whole = first_segment && da.load_action == LoadAction::Clear &&
                           (stencil == nullptr || (stencil == depth && sa.load_action == LoadAction::Clear)) &&
                           depth->mipmap_level_count() == 1 && depth->slice_count() == 1;
        resident(*depth, whole);
    }
    if (stencil != nullptr && stencil != depth) resident(*stencil);

    // Textures the draws sample, before the framebuffer is bound.
    for (std::size_t i = first; i < last; ++i) {
        const DrawState& st = *pass.draws[i].state;
        const GlProgram& p = program_for(st);
        for (std::uint32_t t = 0; t < kFragmentTextures; ++t)
            if (p.texture_sampler[t] >= 0 && st.fragment_textures[t] != nullptr) resident(*st.fragment_textures[t]);
    }

    attach(pass_fbo, GL_COLOR_ATTACHMENT0, &colour, ca.level, ca.slice);
    attach(pass_fbo, GL_DEPTH_STENCIL_ATTACHMENT, nullptr, 0, 0);
    if (depth != nullptr && depth == stencil && da.level == sa.level && da.slice == sa.slice) {
        attach(pass_fbo, GL_DEPTH_STENCIL_ATTACHMENT, depth, da.level, da.slice);
    } else {
        attach(pass_fbo, GL_DEPTH_ATTACHMENT, depth, da.level, da.slice);
        attach(pass_fbo, GL_STENCIL_ATTACHMENT, stencil, sa.level, sa.slice);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "GPU executor: the pass's attachments make no complete framebuffer (" + std::to_string(status) + ")";
        return false;
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    reset_raster_state();

    // Load actions.
    if (first_segment) {
        if (ca.load_action == LoadAction::Clear) {
            const float c[4] = {static_cast<float>(ca.clear_color.red), static_cast<float>(ca.clear_color.green),
                                static_cast<float>(ca.clear_color.blue), static_cast<float>(ca.clear_color.alpha)};
            glClearBufferfv(GL_COLOR, 0, c);
        }
        if (depth != nullptr && da.load_action == LoadAction::Clear) {
            const float z = clear_depth_of(da.clear_depth);
            glClearBufferfv(GL_DEPTH, 0, &z);
        }
        if (stencil != nullptr && sa.load_action == LoadAction::Clear) {
            const GLint v = static_cast<GLint>(sa.clear_stencil & 0xFFu);
            glClearBufferiv(GL_STENCIL, 0, &v);
        }
    }

    // Every draw's bytes into one stream buffer.
    staging.clear();
    staged.clear();
    placed.assign(last - first, Placed{});
    for (std::size_t i = first; i < last; ++i) {
        const DrawCommand& c = pass.draws[i];
        const DrawState& st = *c.state;
        const GlProgram& p = program_for(st);
        Placed& at = placed[i - first];
        const std::int64_t top = last_vertex(c);
        std::array<std::uint64_t, kVertexBufferSlots> needed{};
        for (std::uint32_t a = 0; a < kVertexAttributes; ++a) {
            const VertexAttributeDescriptor& attribute = p.layout.attributes[a];
            if (attribute.format == VertexFormat::Invalid || attribute.buffer_index >= kVertexBufferSlots) continue;
            const VertexBufferLayoutDescriptor& l = p.layout.layouts[attribute.buffer_index];
            if (l.step_function != VertexStepFunction::PerVertex || top < 0) continue;
            const std::uint64_t end = static_cast<std::uint64_t>(top + 1) * l.stride;
            needed[attribute.buffer_index] = std::max(needed[attribute.buffer_index], end);
        }
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b) {
            if (needed[b] == 0) continue;
            const BufferView v = st.vertex_buffers[b].view();
            const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(needed[b], v.length));
            const auto found = staged.find(v.bytes);
            if (found != staged.end() && found->second.second >= length) {
                at.vertex[b] = found->second.first;
            } else {
                at.vertex[b] = stage(v.bytes, length, 16);
                staged[v.bytes] = {at.vertex[b], length};
            }
            at.vertex_staged[b] = true;
        }
        if (c.indexed && c.index_buffer != nullptr)
            at.index = stage(c.index_buffer->contents() + c.index_offset, std::size_t{c.index_count} * 2, 4);
        for (std::uint32_t b = 0; b < kFragmentBufferSlots; ++b)
            if (p.fragment_block_size[b] > 0)
                at.fragment_block[b] = stage_block(st.fragment_buffers[b].view(), p.fragment_block_size[b]);
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b)
            if (p.vertex_block_size[b] > 0)
                at.vertex_block[b] = stage_block(st.vertex_buffers[b].view(), p.vertex_block_size[b]);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, stream);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::max<std::size_t>(staging.size(), 16)),
                 staging.empty() ? nullptr : staging.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream);

    counting.clear();
    const DrawState* applied = nullptr;
    GLuint applied_program = 0;
    for (std::size_t i = first; i < last; ++i) {
        const DrawCommand& c = pass.draws[i];
        const DrawState& st = *c.state;
        const GlProgram& p = program_for(st);
        const Placed& at = placed[i - first];
        const RenderPipelineDescriptor& pd = st.pipeline->descriptor();
        const bool segments = c.primitive == PrimitiveType::Line && p.line_program != 0;
        const bool covered = !segments && c.primitive != PrimitiveType::Line && p.triangle_program != 0 &&
                             samples == 1 && st.fill_mode == TriangleFillMode::Fill;
        const GLuint program = segments ? p.line_program : covered ? p.triangle_program : p.program;
        if (&st != applied || program != applied_program) {
            applied = &st;
            applied_program = program;
            glUseProgram(program);
            if (segments && p.exact_segments) {
                const Viewport& v = st.viewport;
                glUniform4f(p.segment_view, static_cast<float>(v.origin_x), static_cast<float>(v.origin_y),
                            static_cast<float>(v.width), static_cast<float>(v.height));
                glUniform2f(p.segment_depth_range, static_cast<float>(v.znear), static_cast<float>(v.zfar));
                glUniform1f(p.segment_bias, st.depth_bias);
            } else if (segments) {
                glUniform2f(p.line_viewport, static_cast<float>(st.viewport.width), static_cast<float>(st.viewport.height));
            }
            if (covered) {
                // The processor's float view of the viewport and its cull code.
                const Viewport& v = st.viewport;
                glUniform4f(p.triangle_view, static_cast<float>(v.origin_x), static_cast<float>(v.origin_y),
                            static_cast<float>(v.width), static_cast<float>(v.height));
                glUniform2f(p.triangle_depth_range, static_cast<float>(v.znear), static_cast<float>(v.zfar));
                glUniform3f(p.triangle_bias, st.depth_bias, st.slope_scale, st.depth_bias_clamp);
                GLint cull = 1;
                if (st.cull_mode == CullMode::Front) cull = st.front_facing == Winding::Clockwise ? 2 : 3;
                if (st.cull_mode == CullMode::Back) cull = st.front_facing == Winding::Clockwise ? 3 : 2;
                glUniform1i(p.triangle_cull, cull);
            }
            // Blending and the write mask.
            const ColorAttachmentDescriptor& b = pd.color_attachment;
            // The exact programs of a blending pipeline blend for themselves.
            const bool blend_here = (covered || (segments && p.exact_segments)) && p.fetch;
            if (b.blending_enabled && !blend_here) {
                glEnable(GL_BLEND);
                glBlendFuncSeparate(blend_factor(b.source_rgb_blend_factor), blend_factor(b.destination_rgb_blend_factor),
                                    blend_factor(b.source_alpha_blend_factor),
                                    blend_factor(b.destination_alpha_blend_factor));
                glBlendEquationSeparate(blend_equation(b.rgb_blend_operation), blend_equation(b.alpha_blend_operation));
            } else {
                glDisable(GL_BLEND);
            }
            glColorMask((b.write_mask & ColorWriteMask::Red) != 0, (b.write_mask & ColorWriteMask::Green) != 0,
                        (b.write_mask & ColorWriteMask::Blue) != 0, (b.write_mask & ColorWriteMask::Alpha) != 0);
            // Depth and stencil.
            const DepthStencilDescriptor ds = st.depth_stencil ? st.depth_stencil->descriptor() : DepthStencilDescriptor{};
            if (depth != nullptr) {
                glEnable(GL_DEPTH_TEST);
                glDepthFunc(compare(ds.depth_compare_function));
                glDepthMask(ds.depth_write_enabled ? GL_TRUE : GL_FALSE);
            } else {
                glDisable(GL_DEPTH_TEST);
            }
            if (stencil != nullptr && ds.stencil_enabled) {
                const StencilDescriptor& sd = ds.stencil;
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(compare(sd.stencil_compare_function), static_cast<GLint>(st.stencil_reference & 0xFFu),
                              sd.read_mask);
                glStencilOp(stencil_op(sd.stencil_failure_operation), stencil_op(sd.depth_failure_operation),
                            stencil_op(sd.depth_stencil_pass_operation));
                glStencilMask(sd.write_mask);
            } else {
                glDisable(GL_STENCIL_TEST);
                glStencilMask(0xFF);
            }
            // Rasterisation.
            glFrontFace(st.front_facing == Winding::Clockwise ? GL_CCW : GL_CW);
            if (st.cull_mode == CullMode::None || segments || covered) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(st.cull_mode == CullMode::Front ? GL_FRONT : GL_BACK);
            }
            glPolygonMode(GL_FRONT_AND_BACK, st.fill_mode == TriangleFillMode::Lines ? GL_LINE : GL_FILL);
            const Viewport& v = st.viewport;
            if (float_viewport) {
                glViewportIndexedf(0, static_cast<float>(v.origin_x), static_cast<float>(v.origin_y),
                                   static_cast<float>(v.width), static_cast<float>(v.height));
            } else {
                glViewport(static_cast<GLint>(v.origin_x), static_cast<GLint>(v.origin_y), static_cast<GLsizei>(v.width),
                           static_cast<GLsizei>(v.height));
            }
            glDepthRange(v.znear, v.zfar);
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(st.scissor.x), static_cast<GLint>(st.scissor.y),
                      static_cast<GLsizei>(st.scissor.width), static_cast<GLsizei>(st.scissor.height));
            if (st.depth_bias != 0.0f || st.slope_scale != 0.0f) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glEnable(GL_POLYGON_OFFSET_LINE);
                glPolygonOffset(st.slope_scale, st.depth_bias);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
                glDisable(GL_POLYGON_OFFSET_LINE);
            }
            // Textures and samplers.
            for (std::uint32_t t = 0; t < kFragmentTextures; ++t) {
                const std::int8_t sampler = p.texture_sampler[t];
                if (sampler < 0) continue;
                glActiveTexture(GL_TEXTURE0 + t);
                Texture* texture = st.fragment_textures[t].get();
                if (texture != nullptr) {
                    GlTexture& m = mirror_of(*texture);
                    glBindTexture(m.target, m.name);
                } else {
                    // Nothing of an earlier draw's binding may show through.
                    glBindTexture(GL_TEXTURE_2D, 0);
                    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
                }
                const SamplerState* s = static_cast<std::uint32_t>(sampler) < kFragmentSamplers
                                            ? st.fragment_samplers[static_cast<std::size_t>(sampler)].get()
                                            : nullptr;
                glBindSampler(t, s != nullptr ? sampler_of(*s) : 0);
                const GLint exact = p.exact_of(program)[t];
                if (exact >= 0) {
                    const std::array<GLint, 4> e = exact_sampling(texture, s);
                    glUniform4i(exact, e[0], e[1], e[2], e[3]);
                }
            }
        }
        // Vertex fetch.
        for (std::uint32_t a = 0; a < kVertexAttributes; ++a) {
            const VertexAttributeDescriptor& attribute = p.layout.attributes[a];
            if (attribute.format == VertexFormat::Invalid || attribute.buffer_index >= kVertexBufferSlots) {
                glDisableVertexAttribArray(a);
                glVertexAttrib4f(a, 0.0f, 0.0f, 0.0f, 1.0f);
                continue;
            }
            const VertexBufferLayoutDescriptor& l = p.layout.layouts[attribute.buffer_index];
            if (l.step_function != VertexStepFunction::PerVertex || !at.vertex_staged[attribute.buffer_index]) {
                glDisableVertexAttribArray(a);
                constant_attribute(a, attribute, st.vertex_buffers[attribute.buffer_index].view());
                continue;
            }
            glEnableVertexAttribArray(a);
            set_attribute(a, attribute, at.vertex[attribute.buffer_index], static_cast<GLsizei>(l.stride));
        }
        for (std::uint32_t b = 0; b < kFragmentBufferSlots; ++b)
            if (p.fragment_block_size[b] > 0)
                glBindBufferRange(GL_UNIFORM_BUFFER, b, stream, static_cast<GLintptr>(at.fragment_block[b]),
                                  p.fragment_block_size[b]);
        for (std::uint32_t b = 0; b < kVertexBufferSlots; ++b)
            if (p.vertex_block_size[b] > 0)
                glBindBufferRange(GL_UNIFORM_BUFFER, kFragmentBufferSlots + b, stream,
                                  static_cast<GLintptr>(at.vertex_block[b]), p.vertex_block_size[b]);

        const bool count = st.visibility_mode == VisibilityResultMode::Counting && r.visibility_result_buffer != nullptr;
        if (count) {
            if (counting.size() >= queries.size()) {
                const std::size_t more = std::max<std::size_t>(64, queries.size());
                queries.resize(queries.size() + more);
                glGenQueries(static_cast<GLsizei>(more), queries.data() + queries.size() - more);
            }
            const GLuint q = queries[counting.size()];
            // Segments on a multisample target are drawn with multisampling
            // off, which counts a pixel once; the processor counts its samples.
            const bool whole_pixels = c.primitive == PrimitiveType::Line || st.fill_mode == TriangleFillMode::Lines;
            counting.push_back({q, st.visibility_offset, whole_pixels ? samples : 1u});
            glBeginQuery(GL_SAMPLES_PASSED, q);
        }
        // Segments cover whole pixels, every sample alike, as on the processor.
        if (c.primitive == PrimitiveType::Line || st.fill_mode == TriangleFillMode::Lines) glDisable(GL_MULTISAMPLE);
        else glEnable(GL_MULTISAMPLE);
        const GLenum mode = c.primitive == PrimitiveType::Line       ? GL_LINES
                            : c.primitive == PrimitiveType::Triangle ? GL_TRIANGLES
                                                                     : GL_TRIANGLE_STRIP;
        if (c.indexed) {
            glDrawElementsBaseVertex(mode, static_cast<GLsizei>(c.index_count), GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>(at.index), c.base_vertex);
        } else {
            glDrawArrays(mode, static_cast<GLint>(c.vertex_start), static_cast<GLsizei>(c.vertex_count));
        }
        if (count) glEndQuery(GL_SAMPLES_PASSED);
        ++totals().gpu_draws;
    }

    // Store actions.
    reset_raster_state();
    if (last_segment && ca.store_action == StoreAction::MultisampleResolve && ca.resolve_texture != nullptr) {
        Texture& to = *ca.resolve_texture;
        const bool whole = to.mipmap_level_count() == 1 && to.slice_count() == 1;
        resident(to, whole);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, pass_fbo);
        GlTexture& rm = mirror_of(to);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_fbo);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(to, ca.resolve_slice), rm.name,
                               static_cast<GLint>(ca.resolve_level));
        const GLint w = static_cast<GLint>(colour.level_width(ca.level));
        const GLint h = static_cast<GLint>(colour.level_height(ca.level));
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        to.mark_gpu_newer();
    }
    colour.mark_gpu_newer();
    if (depth != nullptr) depth->mark_gpu_newer();
    if (stencil != nullptr) stencil->mark_gpu_newer();

    // Visibility counts, added where the draws name.
    if (!counting.empty()) {
        std::uint8_t* bytes = r.visibility_result_buffer->contents();
        const std::size_t size = r.visibility_result_buffer->length();
        for (const auto& [q, offset, factor] : counting) {
            GLuint64 passed = 0;
            glGetQueryObjectui64v(q, GL_QUERY_RESULT, &passed);
            const std::uint64_t samples = passed * factor;
            if (offset > size || size - offset < 8) continue;
            std::uint64_t stored;
            std::memcpy(&stored, bytes + offset, 8);
            stored += samples;
            std::memcpy(bytes + offset, &stored, 8);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

bool GlExecutor::State::draw_on_processor(const RenderPass& pass, std::size_t first, std::size_t last,
                                          bool first_segment, bool last_segment, std::string& error) {
    RenderPass part;
    part.descriptor = pass.descriptor;
    if (!first_segment) {
        part.descriptor.color_attachment.load_action = LoadAction::Load;
        part.descriptor.depth_attachment.load_action = LoadAction::Load;
        part.descriptor.stencil_attachment.load_action = LoadAction::Load;
    }
    if (!last_segment) part.descriptor.color_attachment.store_action = StoreAction::Store;
    part.draws.assign(pass.draws.begin() + static_cast<std::ptrdiff_t>(first),
                      pass.draws.begin() + static_cast<std::ptrdiff_t>(last));
    // Workers sample what is resident; bring every read texture down here.
    for (const DrawCommand& c : part.draws)
        for (const auto& t : c.state->fragment_textures)
            if (t != nullptr) t->synchronise();
    totals().processor_draws += part.draws.size();
    return fallback->run(part, error);
}

bool GlExecutor::run(const RenderPass& pass, std::string& error) {
    if (!gl::make_current()) {
        error = "GPU executor: the GL context cannot be made current";
        return false;
    }
    State& s = *state_;
    const RenderPassDescriptor& r = pass.descriptor;
    const RenderPassColorAttachment& ca = r.color_attachment;
    if (ca.texture == nullptr) {
        error = "render pass colour attachment has no such level or slice";
        return false;
    }
    const std::uint32_t samples = ca.texture->sample_count();
    for (const RenderPassAttachment* a : {static_cast<const RenderPassAttachment*>(&r.depth_attachment),
                                          static_cast<const RenderPassAttachment*>(&r.stencil_attachment)}) {
        if (a->texture == nullptr) continue;
        if (a->texture->sample_count() != samples ||
            a->texture->level_width(a->level) < ca.texture->level_width(ca.level) ||
            a->texture->level_height(a->level) < ca.texture->level_height(ca.level)) {
            error = "render pass depth or stencil attachment does not match the colour attachment";
            return false;
        }
    }
    for (const DrawCommand& c : pass.draws) {
        const DrawState* st = c.state.get();
        if (st == nullptr || !st->pipeline || !st->pipeline->descriptor().vertex_function) {
            error = "draw without a render pipeline";
            return false;
        }
        if (st->pipeline->descriptor().raster_sample_count != samples) {
            error = "render pipeline sample count differs from the attachments'";
            return false;
        }
    }
    // A sample count GL cannot make exactly is the processor's whole pass.
    if (!sample_count_supported(samples)) {
        for (const DrawCommand& c : pass.draws)
            for (const auto& t : c.state->fragment_textures)
                if (t != nullptr) t->synchronise();
        totals().processor_draws += pass.draws.size();
        return s.fallback->run(pass, error);
    }
    // Runs of draws on one executor, in order.
    std::size_t first = 0;
    bool first_segment = true;
    do {
        bool processor = false;
        std::size_t last = first;
        if (first < pass.draws.size()) {
            processor = program_for(*pass.draws[first].state).processor;
            while (last < pass.draws.size() && program_for(*pass.draws[last].state).processor == processor)
                ++last;
        }
        const bool last_segment = last >= pass.draws.size();
        const bool ok = processor ? s.draw_on_processor(pass, first, last, first_segment, last_segment, error)
                                  : s.draw_on_gpu(pass, first, last, first_segment, last_segment, error);
        if (!ok) return false;
        first = last;
        first_segment = false;
    } while (first < pass.draws.size());
    // GL reports what it could not do (memory for a texture, say) only when
    // asked: a pass it did not draw fails rather than reading as drawn.
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        char text[96];
        std::snprintf(text, sizeof text, "GPU executor: GL error 0x%04X while drawing the pass", status);
        error = text;
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }
    return true;
}

bool GlExecutor::present(Texture& source, unsigned int name, std::string& error) {
    if (depth_format(source) || source.sample_count() != 1 || source.texture_type() != TextureType::Type2D) {
        error = "GPU executor: only a single-sample colour texture can be presented";
        return false;
    }
    if (!gl::make_current()) {
        error = "GPU executor: the GL context cannot be made current";
        return false;
    }
    State& s = *state_;
    GlTexture& m = resident(source);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolve_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m.name, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.pass_fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    const GLenum complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (complete == GL_FRAMEBUFFER_COMPLETE) {
        glDisable(GL_SCISSOR_TEST);
        const auto w = static_cast<GLint>(source.width()), h = static_cast<GLint>(source.height());
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The window's context reads the texture next: another context sees
    // what this one wrote only once it has finished.
    glFinish();
    const GLenum status = glGetError();
    if (complete != GL_FRAMEBUFFER_COMPLETE || status != GL_NO_ERROR) {
        char text[96];
        std::snprintf(text, sizeof text, "GPU executor: the frame cannot be presented (GL 0x%04X)",
                      complete != GL_FRAMEBUFFER_COMPLETE ? complete : status);
        error = text;
        while (glGetError() != GL_NO_ERROR) {
        }
        return false;
    }
    return true;
}

bool GlExecutor::copy(const TextureCopy& c) {
    Texture& from = *c.source;
    Texture& to = *c.destination;
    if (!from.gpu_newer() || depth_format(from) || from.sample_count() != 1 || to.sample_count() != 1 ||
        !gl::make_current())
        return false;
    State& s = *state_;
    resident(from);
    const bool whole = to.mipmap_level_count() == 1 && to.slice_count() == 1 && c.destination_origin.x == 0 &&
                       c.destination_origin.y == 0 && c.size.width == to.width() && c.size.height == to.height();
    resident(to, whole);
    GlTexture& fm = mirror_of(from);
    GlTexture& tm = mirror_of(to);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.resolve_fbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(from, c.source_slice), fm.name,
                           static_cast<GLint>(c.source_level));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.pass_fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, face_target(to, c.destination_slice), tm.name,
                           static_cast<GLint>(c.destination_level));
    glDisable(GL_SCISSOR_TEST);
    const auto sx = static_cast<GLint>(c.source_origin.x), sy = static_cast<GLint>(c.source_origin.y);
    const auto dx = static_cast<GLint>(c.destination_origin.x), dy = static_cast<GLint>(c.destination_origin.y);
    const auto w = static_cast<GLint>(c.size.width), h = static_cast<GLint>(c.size.height);
    glBlitFramebuffer(sx, sy, sx + w, sy + h, dx, dy, dx + w, dy + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    to.mark_gpu_newer();
    return true;
}

}  // namespace velora::metal
