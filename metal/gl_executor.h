// The GPU executor: render passes and copies drawn through OpenGL 3.3 core
// on the process's context (metal/gl_context.h).
//
// Conventions are this API's, not GL's: the memory row 0 of a texture is
// GL row 0, and clip y is negated on the way out of the vertex stage, so
// the viewport, the scissor, gl_FragCoord and texture coordinates carry the
// same numbers as on the processor executor (y down), and a winding that is
// clockwise here is counter-clockwise to GL. Clip depth 0 to w is kept with
// glClipControl where the context has it, else mapped onto -w to w.
//
// Textures keep their processor copy (metal_api.h, TextureMirror): the
// executor uploads a texture whose generation moved since its last upload,
// marks what a pass drew into as newer on the GPU, and downloads only when
// a processor-side reader asks. A draw whose functions have no GLSL runs on
// the processor executor at its place in the pass, the attachments brought
// down before and up after, so the pass's result does not depend on which
// draws the GPU could take.
#pragma once

#include "metal/metal_api.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velora::metal {

class GlExecutor {
public:
    // `fallback` draws the draws without GLSL; it must outlive the executor.
    // Throws std::runtime_error when the GL context cannot be had.
    explicit GlExecutor(TileExecutor& fallback);
    ~GlExecutor();
    GlExecutor(const GlExecutor&) = delete;
    GlExecutor& operator=(const GlExecutor&) = delete;

    bool run(const RenderPass& pass, std::string& error);
    // A copy between textures drawn on the GPU; false when the copy is the
    // processor's to do (the caller then copies the processor copies).
    bool copy(const TextureCopy& copy);
    // Copies `source` (single-sample colour, level 0) into level 0 of the 2D
    // GL texture `name` of the same size, a texture of the process's context
    // or of one sharing its objects (the window's): the frame reaches the
    // window without a read-back. False with the reason.
    bool present(Texture& source, unsigned int name, std::string& error);

    // What the executor made and did, for tests and counters.
    struct Counts {
        std::uint64_t programs = 0;          // GL programs linked (one per pipeline with GLSL)
        std::uint64_t samplers = 0;          // GL sampler objects made (one per sampler state)
        std::uint64_t uploads = 0;           // texture uploads
        std::uint64_t downloads = 0;         // texture downloads
        std::uint64_t gpu_draws = 0;         // draws drawn through GL
        std::uint64_t processor_draws = 0;   // draws handed to the processor executor
    };
    const Counts& counts() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace velora::metal
