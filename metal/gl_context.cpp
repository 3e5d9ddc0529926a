/*
 * Holds the one OpenGL context the process draws with, either a windowless EGL context or one lent
 * by a window. The first query settles the choice by making the EGL one, so a window has to be
 * adopted before that, unless the EGL attempt failed. Both routes pass the same version check and
 * end in a single record behind a mutex. Releasing a window's context leaves the process without
 * one until another is adopted; no EGL context is made in its place.
 */
#include "metal/gl_context.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <mutex>

namespace velora::metal::gl {

namespace {

struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    HostContext host;  // the window's, in place of the EGL one
    bool host_live = false;
    std::string failure;
    std::string renderer;
    int version = 0;
    bool live() const { return context != EGL_NO_CONTEXT || host_live; }
};

// Names the current context; false when it is below 3.3.
bool describe(Context& c) {
    // epoxy packs the version as major * 10 + minor, so 3.2 arrives as 32 and is refused. The call
    // reads the current context, which must be selected beforehand.
    c.version = epoxy_gl_version();
    if (c.version < 33) {
        c.failure = "OpenGL " + std::to_string(c.version / 10) + "." + std::to_string(c.version % 10) +
                    " is below 3.3";
        return false;
    }
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    c.renderer = std::string(name != nullptr ? name : "unknown renderer") + ", OpenGL " +
                 (text != nullptr ? text : "?");
    return true;
}

// Each failure returns a record whose live() is false, with the reason in failure.
Context make() {
    Context c;
    if (!epoxy_has_egl()) {
        c.failure = "no EGL library";
        return c;
    }
    // Asking without a display lists the client extensions; EGL may answer null, which must not
    // reach std::string.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    const std::string client = extensions != nullptr ? extensions : "";
    EGLint major = 0, minor = 0;
    // Mesa's surfaceless platform needs no display server; elsewhere the
    // default display, drawn on without a surface.
    if (client.find("EGL_MESA_platform_surfaceless") != std::string::npos) {
        c.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // A display that fails to initialise is reset, so the default one below gets its turn.
        if (c.display != EGL_NO_DISPLAY && eglInitialize(c.display, &major, &minor) != EGL_TRUE) c.display = EGL_NO_DISPLAY;
    }
    if (c.display == EGL_NO_DISPLAY) {
        c.display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (c.display != EGL_NO_DISPLAY && eglInitialize(c.display, &major, &minor) != EGL_TRUE) c.display = EGL_NO_DISPLAY;
    }
    if (c.display == EGL_NO_DISPLAY) {
        c.failure = "no EGL display can be initialised";
        return c;
    }
    const char* display_extensions = eglQueryString(c.display, EGL_EXTENSIONS);
    const std::string offered = display_extensions != nullptr ? display_extensions : "";
    // Both are needed: the context is created without a config and made current without a surface.
    if (offered.find("EGL_KHR_surfaceless_context") == std::string::npos ||
        offered.find("EGL_KHR_no_config_context") == std::string::npos) {
        c.failure = "EGL offers no context without a surface";
        return c;
    }
    // EGL starts out bound to OpenGL ES, so the desktop API has to be chosen before the context is
    // created.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        c.failure = "EGL offers no desktop OpenGL";
        return c;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    c.context = eglCreateContext(c.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (c.context == EGL_NO_CONTEXT) {
        c.failure = "no OpenGL 3.3 core context (EGL error " + std::to_string(eglGetError()) + ")";
        return c;
    }
    if (eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context) != EGL_TRUE) {
        c.failure = "the OpenGL context cannot be made current";
        c.context = EGL_NO_CONTEXT;
        return c;
    }
    // Dropping the handle is what makes live() false for a context that is too old.
    if (!describe(c)) c.context = EGL_NO_CONTEXT;
    return c;
}

struct Process {
    std::mutex guard;
    bool settled = false;  // a context was made or adopted (and maybe released since)
    Context context;
    // Goes up whenever a context is made or adopted, even if making it failed, so a caller can
    // compare values to notice a replacement. Releasing does not change it.
    unsigned generation = 0;
};

Process& process() {
    static Process p;
    return p;
}

// The process's context, the windowless one made on the first call when
// the host handed none over.
Context& context() {
    Process& p = process();
    std::lock_guard<std::mutex> lock(p.guard);
    // A failed attempt counts as settled too, so it is not repeated on every query.
    if (!p.settled) {
        p.context = make();
        p.settled = true;
        ++p.generation;
    }
    return p.context;
}

}  // namespace

bool available(std::string* why) {
    const Context& c = context();
    if (!c.live() && why != nullptr) *why = c.failure;
    return c.live();
}

// GL contexts are current per thread, so this selects the context for the calling thread only.
bool make_current() {
    const Context& c = context();
    if (c.host_live) return c.host.make_current(c.host.user);
    if (c.context == EGL_NO_CONTEXT) return false;
    if (eglGetCurrentContext() == c.context) return true;
    return eglMakeCurrent(c.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c.context) == EGL_TRUE;
}

const std::string& renderer() { return context().renderer; }

int version() { return context().version; }

// Replaces a failed or released context but not a live one. The candidate is built in a local
// record, so a refusal leaves the process's state as it was.
bool adopt_host_context(const HostContext& host, std::string* why) {
    Process& p = process();
    std::lock_guard<std::mutex> lock(p.guard);
    if (p.settled && p.context.live()) {
        if (why != nullptr) *why = "the process's OpenGL context exists already";
        return false;
    }
    Context c;
    if (host.make_current == nullptr || !host.make_current(host.user)) {
        if (why != nullptr) *why = "the window's OpenGL context cannot be made current";
        return false;
    }
    if (!describe(c)) {
        if (why != nullptr) *why = c.failure;
        return false;
    }
    c.host = host;
    c.host_live = true;
    p.context = std::move(c);
    p.settled = true;
    ++p.generation;
    return true;
}

// settled stays true, so later queries report this failure instead of making an EGL context. The
// host's callback is no longer called once host_live is false.
void release_host_context() {
    Process& p = process();
    std::lock_guard<std::mutex> lock(p.guard);
    if (!p.context.host_live) return;
    p.context.host_live = false;
    p.context.failure = "the window's OpenGL context is gone";
}

unsigned generation() {
    // This settles the context first and must stay outside the lock below, because context() takes
    // the same non-recursive mutex.
    context();
    Process& p = process();
    std::lock_guard<std::mutex> lock(p.guard);
    return p.generation;
}

}  // namespace velora::metal::gl
