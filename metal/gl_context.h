// The process's OpenGL context for the GPU executor: 3.3 core at least,
// made once, without a window, through EGL's surfaceless platform (any GPU
// or, with none, Mesa's software rasteriser; EGL's default display where
// that platform is missing), and kept for the life of the
// process so that objects of every device share it. It is made current on
// the thread that draws; the GPU executor is used from one thread at a time.
//
// A host with a window may instead hand over the window's context before
// the first use, so that frames reach the window without leaving the GPU.
#pragma once

#include <string>

namespace velora::metal::gl {

// Whether the context exists (made on the first call); false with the
// reason in `why` otherwise, and again on every later call.
bool available(std::string* why = nullptr);
// Makes the context current on the calling thread; false when there is none.
bool make_current();
// "llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5 (Core Profile) Mesa 22.3.6".
const std::string& renderer();
// The context's version as major x 10 + minor (33 for 3.3).
int version();

// A context the host made with its window. `make_current` makes it current
// on the calling thread (true on success) and is called before every use.
struct HostContext {
    void* user = nullptr;
    bool (*make_current)(void* user) = nullptr;
};
// Takes the host's context, current on the calling thread, as the process's
// context. False with the reason when the process has a live context
// already (the windowless one stays) or the host's is below 3.3.
bool adopt_host_context(const HostContext& host, std::string* why = nullptr);
// The host's context is about to go: every GL name of it goes with it, and
// until another is adopted there is no context. Nothing when the process's
// context is not the host's.
void release_host_context();
// Counts the contexts the process has had: GL names kept across calls are
// good only while it stays the same.
unsigned generation();

}  // namespace velora::metal::gl
