// The process's OpenGL context: a host context below 3.3 is refused with its
// version in the reason.
#include "metal/gl_context.h"

#include <epoxy/egl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

namespace gl = velora::metal::gl;

struct Host {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
};

bool make_host_current(void* user) {
    const Host& h = *static_cast<const Host*>(user);
    return eglMakeCurrent(h.display, EGL_NO_SURFACE, EGL_NO_SURFACE, h.context) == EGL_TRUE;
}

// In a process of its own, before anything made a context: the driver is
// told to offer OpenGL 2.1 at most, and a compatibility context of it is
// handed over as the window's.
[[noreturn]] void adopt_an_old_context() {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    Host host;
    host.display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (host.display == EGL_NO_DISPLAY || eglInitialize(host.display, &major, &minor) != EGL_TRUE ||
        eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        std::fprintf(stderr, "no EGL display\n");
        _exit(2);
    }
    host.context = eglCreateContext(host.display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    if (host.context == EGL_NO_CONTEXT) {
        std::fprintf(stderr, "no compatibility context\n");
        _exit(2);
    }
    std::string why;
    const bool adopted = gl::adopt_host_context(gl::HostContext{&host, make_host_current}, &why);
    std::fprintf(stderr, "[%s]\n", why.c_str());
    _exit(adopted ? 1 : 0);
}

TEST(GlContextDeathTest, AHostContextBelow33IsRefusedWithItsVersion) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(adopt_an_old_context(), testing::ExitedWithCode(0), "\\[OpenGL 2\\.1 is below 3\\.3\\]");
}

}  // namespace
