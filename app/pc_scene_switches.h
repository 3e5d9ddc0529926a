// What start-up does once the window's renderer offers a 3D device. Each
// switch is turned on by the change that brings what it needs: attaching
// the scene renderer needs the scene renderer, and handing the frontend's
// sprites and text to the device needs the game to draw them there (the
// scene renderer and the 2D sprite runtime). Until then the renderer paints
// the frontend itself and the device draws only what a scene callback asks.
#pragma once

namespace velora::runtime {

inline constexpr bool kAttachPcScene = false;
inline constexpr bool kPcSpritesAndText = false;

}  // namespace velora::runtime
