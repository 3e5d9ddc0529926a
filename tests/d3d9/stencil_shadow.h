// The two-pass stencil shadow the golden scenes draw on any emulated
// device: with colour and depth writes off, the volume's front faces count
// up and its back faces count down where they pass the depth test; then a
// blended quad darkens wherever the count is not zero. The caller draws
// the faces and the quad, so each scene keeps its own geometry.
#pragma once

namespace velora::test_support {

template <typename Device, typename FrontFaces, typename BackFaces, typename Darken>
void draw_stencil_shadow(Device& d, FrontFaces front_faces, BackFaces back_faces, Darken darken) {
    d.set_render_state(168, 0);
    d.set_render_state(14, 0);
    d.set_render_state(52, 1);
    d.set_render_state(56, 8);
    d.set_render_state(22, 3);
    d.set_render_state(55, 7);
    front_faces();
    d.set_render_state(22, 2);
    d.set_render_state(55, 8);
    back_faces();
    d.set_render_state(22, 1);
    d.set_render_state(168, 0xF);
    d.set_render_state(7, 0);
    d.set_render_state(55, 1);
    d.set_render_state(56, 6);
    d.set_render_state(57, 0);
    d.set_render_state(27, 1);
    d.set_render_state(19, 1);
    d.set_render_state(20, 3);
    darken();
}

}  // namespace velora::test_support
