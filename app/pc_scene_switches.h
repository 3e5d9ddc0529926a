// What start-up does once the window's renderer offers a 3D device: the
// scene renderer is attached to it, and the frontend's sprites and text are
// handed to the device, where the game's 2D displays draw the lists the
// host gathers each frame; the window's renderer then stops painting them.
#pragma once

namespace velora::runtime {

inline constexpr bool kAttachPcScene = true;
inline constexpr bool kPcSpritesAndText = true;

}  // namespace velora::runtime
