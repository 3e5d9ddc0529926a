// Compiled inside a unity batch of the x87 tests, as every unit of the
// program is: the build stops here when a batch's compile line lost the
// rules the game's arithmetic needs (cmake/VeloraCompiler.cmake).
#include <cfloat>

#if defined(__FAST_MATH__)
#error "a unity batch is compiled with fast-math"
#endif
#if !defined(__SSE2_MATH__)
#error "a unity batch computes floating point outside SSE2"
#endif
static_assert(FLT_EVAL_METHOD == 0, "floating point is evaluated in the precision of its type");
// The batch marker is defined by CMake in front of each file of a batch
// (UNITY_BUILD_UNIQUE_ID); the build says when it makes batches.
#if defined(VLR_UNITY_BATCHED) && !defined(VLR_UNITY_ID)
#error "this file no longer compiles inside a unity batch"
#endif
