// What the tile executor's parts share (tile_executor.cpp, tile_geometry.cpp,
// tile_raster.cpp): the rules' names each of them uses. Only those parts
// include it.
#pragma once

#include "metal/raster_rules.h"
#include "metal/tile_executor.h"

namespace velora::metal::tile {

// Named, not file-local, so that the parts share one set of names; inline,
// so that they name them unqualified.
inline namespace tile_parts {

using rules::Bounds;
using rules::ScreenVertex;
using rules::Vertex;

}  // namespace tile_parts

}  // namespace velora::metal::tile
