// What start-up does once the window's renderer offers a 3D device: the
// scene renderer is attached to it; handing the frontend's sprites and text
// to the device waits until the game's frontend displays draw all of them
// there. Until then the window's renderer paints the frontend itself and
// the device draws only the game's scene.
#pragma once

namespace velora::runtime {

inline constexpr bool kAttachPcScene = true;
inline constexpr bool kPcSpritesAndText = false;

}  // namespace velora::runtime
