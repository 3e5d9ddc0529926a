# Compiler settings shared by the main build and the separate fuzz build.

# Game arithmetic must be bit-exact: no contraction into FMA, no fast-math,
# SSE2 only (no x87 excess precision in host code).
set(VLR_ARITHMETIC_FLAGS -ffp-contract=off -fno-fast-math -msse2 -mfpmath=sse)

# A file that shares a unity batch keeps its file-local names in
# namespace VLR_UNITY_ID, which the batch defines anew for each file; a
# file compiled alone gets this one.
set(VLR_UNITY_ID_FALLBACK VLR_UNITY_ID=vlr_file_local)

# vlr_use_ccache(<source root>)
# The base directory makes cached paths relative, so a fresh clone in
# another folder (as CI makes) still hits the cache.
macro(vlr_use_ccache root)
  find_program(VLR_CCACHE ccache)
  if(VLR_CCACHE)
    set(_vlr_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${root}
        CCACHE_NOHASHDIR=true CCACHE_SLOPPINESS=pch_defines,time_macros ${VLR_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${_vlr_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${_vlr_launcher})
  endif()
endmacro()

# vlr_use_lld()
# Every executable links the whole program; the LLVM linker does that in a
# quarter of the processor time of the default one, and a rebuild after a
# one-file change relinks every test executable.
macro(vlr_use_lld)
  find_program(VLR_LLD ld.lld)
  if(VLR_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endmacro()
