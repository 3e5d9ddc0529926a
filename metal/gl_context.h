// The process's OpenGL context for the GPU executor: 3.3 core at least,
// made once, without a window, through EGL's surfaceless platform (any GPU
// or, with none, Mesa's software rasteriser; EGL's default display where
// that platform is missing), and kept for the life of the
// process so that objects of every device share it. It is made current on
// the thread that draws; the GPU executor is used from one thread at a time.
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

}  // namespace velora::metal::gl
