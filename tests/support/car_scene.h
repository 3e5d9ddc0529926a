// A synthetic car on a floor, drawn by the scene renderer the way a race
// draws the player's car: its shadow model built, one frame of its
// reflection cube rendered, its reflection texture swapped for the cube,
// the car's race display (body, shadow volume and darkening) and its
// headlight beams. Car model 0 uses model bank 1 (a textured box on its
// body matrix) and the shared car bank 187 (the floor, also the cube's
// environment model). Any device can draw it; tests compare devices and
// keep the software device's picture.
#pragma once

#include "bridge/d3dx_math.h"
#include "d3d9/pc_d3d9_device.h"
#include "d3d9/pc_shader.h"
#include "d3d9/shader_words.h"
#include "render/pc_car_reflection.h"
#include "render/pc_scene_renderer.h"
#include "runtime/event_control.h"
#include "support/dds_writer.h"
#include "support/pmt_bank_writer.h"
#include "support/synthetic_image.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velora::test_support::car_scene {

using namespace shader_words;

inline constexpr std::uint32_t kWidth = 64, kHeight = 48;
inline constexpr std::uint32_t kCarBank = 1, kSharedBank = 187;

inline void put_blob(SyntheticImage& image, std::uint32_t address, std::uint32_t version,
                     const std::vector<std::uint32_t>& body) {
    image.put32(address, version);
    for (std::size_t i = 0; i < body.size(); ++i) image.put32(address + 4 + 4 * static_cast<std::uint32_t>(i), body[i]);
    image.put32(address + 4 + 4 * static_cast<std::uint32_t>(body.size()), platform::kPcShaderEnd);
}

inline std::vector<std::uint32_t> body_of(std::uint32_t version, std::uint32_t id) {
    for (const Body& b : short_bodies())
        if (b.version == version && b.id == id) return b.words;
    return {};
}

// The shader words of a textured, unlit model, the shadow volume's vertex
// shader (position through c64..c67, padded to its stream's length) and the
// car model 0's layout: body and first shadow mesh object 0 of bank 1, its
// reflection texture texture 1 of bank 1 (which its paint does not use, so
// the swap for the cube leaves the box's look alone).
inline void place_car_scene_words(SyntheticImage& image) {
    const std::uint32_t empty = 0x621650;
    put_blob(image, empty, platform::kPcVs11, {});
    put_blob(image, 0x621648, platform::kPcVs11, {});
    put_blob(image, 0x621268, platform::kPcVs11, {op(DCL), 0x80000000u, d(kInput, 0)});
    put_blob(image, 0x62127C, platform::kPcVs11, {op(DCL), 0x80000005u, d(kInput, 5)});
    put_blob(image, 0x61F64C, platform::kPcVs11, body_of(platform::kPcVs11, 0));
    put_blob(image, 0x61FAB8, platform::kPcVs11, body_of(platform::kPcVs11, 11));
    put_blob(image, 0x6210E8, platform::kPcVs11, body_of(platform::kPcVs11, 26));
    for (std::uint32_t at = 0x73F004; at < 0x73F110; at += 4) image.put32(at, empty);
    image.put32(0x73F004, 0x61F64C);
    image.put32(0x73F008, 0x621268);
    image.put32(0x73F070, 0x61FAB8);
    image.put32(0x73F074, 0x62127C);
    image.put32(0x73F100, 0x6210E8);
    image.put32(0x740C9C, 0);
    put_blob(image, 0x61E9C4, platform::kPcPs11, {op(DEF), d(kConst, 0), 0, 0, 0, 0});
    put_blob(image, 0x61EB50, platform::kPcPs11, {op(TEX), d(kTex, 0), op(MOV), d(kTemp, 0), s(kTex, 0)});
    put_blob(image, 0x61EDC4, platform::kPcPs11, std::vector<std::uint32_t>(7, 0));
    image.put32(0x61F560, 1);
    image.put32(0x61F560 + 8, 0x61EB50);

    std::vector<std::uint32_t> volume = {op(DCL), 0x80000000u, d(kInput, 0)};
    for (std::uint32_t w : body_of(platform::kPcVs11, 0)) volume.push_back(w);
    volume.resize(19, 0);
    put_blob(image, 0x623E38, platform::kPcVs11, volume);

    image.put32(platform::kVehicleLayouts + 0, kCarBank << 16);
    image.put32(platform::kVehicleLayouts + 8, kCarBank << 16);
    image.put32(0x5B2FE4, (kCarBank << 16) | 1);
}

inline std::vector<std::uint8_t> texture(std::uint8_t r0, std::uint8_t g0, std::uint8_t b0, std::uint8_t r1,
                                         std::uint8_t g1, std::uint8_t b1) {
    DdsHeader header;
    header.width = header.height = 4;
    std::vector<std::uint8_t> texels;
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            const bool odd = ((x + y) & 1) != 0;
            const std::uint8_t bgra[4] = {odd ? b1 : b0, odd ? g1 : g0, odd ? r1 : r0, 0xFF};
            texels.insert(texels.end(), bgra, bgra + 4);
        }
    return write_dds(header, texels);
}

// One object of one textured part: vertices (x, y, z, u, v) drawn as one
// range of `primitives` triangles of the given type (4 list, 5 strip).
inline std::vector<std::uint8_t> textured_bank(const std::vector<std::array<float, 5>>& vertices,
                                               std::vector<std::uint16_t> indices, std::uint32_t type,
                                               std::uint32_t primitives,
                                               float radius, std::vector<std::vector<std::uint8_t>> textures) {
    PmtObjectPlan object = pmt_node_chain_object(1);
    object.nodes[0].flags = 0x1;
    object.nodes[0].radius = radius;
    object.nodes[0].meshes = {0, -1, -1, -1};
    PmtPartPlan part;
    std::vector<std::uint8_t> bytes;
    for (const auto& v : vertices)
        for (float f : v) {
            std::uint8_t b[4];
            std::memcpy(b, &f, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
    part.streams = {bytes};
    part.indices = std::move(indices);
    object.parts.push_back(part);
    object.meshes = {{0, 1}};
    object.batches = {{0, 0, 0, 1, 0}};
    object.draw_calls = {{0, 0, 0}};
    object.index_ranges = {{type, 0, primitives}};
    std::array<std::uint8_t, 88> material{};
    material[4] = 0x2;  // no culling
    // Layer 0: wrapping in u and v, linear filtering.
    const std::uint32_t layer0 = (1u << 10) | (1u << 13) | (2u << 16);
    std::memcpy(material.data() + 8, &layer0, 4);
    for (int layer = 1; layer < 3; ++layer)
        for (int b = 0; b < 4; ++b) material[8 + 20 * layer + 16 + b] = 0xFF;
    object.materials = {material};
    object.colour_materials.resize(1);
    PmtBankPlan plan;
    plan.objects.push_back(object);
    plan.textures = std::move(textures);
    PmtBankLayout layout;
    std::vector<std::uint8_t> bank = write_pmt(plan, &layout);
    // The draw call names its one index range, as the shadow model's
    // edge pass reads it.
    const std::uint64_t ranges = layout.system_at(layout.objects[0].draw_calls + 12);
    const std::uint32_t one = 1;
    std::memcpy(bank.data() + ranges, &one, 4);
    return bank;
}

// The car body: a box of 1.6 x 1 x 3 on the origin; a second texture
// stands for its reflection.
inline std::vector<std::uint8_t> car_bank() {
    std::vector<std::array<float, 5>> v;
    for (std::uint32_t i = 0; i < 8; ++i)
        v.push_back({i & 1 ? 0.8f : -0.8f, i & 2 ? 0.5f : -0.5f, i & 4 ? 1.5f : -1.5f, static_cast<float>(i & 1),
                     static_cast<float>(((i >> 1) ^ (i >> 2)) & 1)});
    // One closed strip (the renderer draws every range as a strip).
    return textured_bank(v, {3, 2, 7, 6, 4, 2, 0, 3, 1, 7, 5, 4, 1, 0}, 5, 12, 1.8f,
                         {texture(0xD0, 0x20, 0x20, 0xF0, 0xC0, 0x30), texture(0x80, 0x80, 0x80, 0x90, 0x90, 0x90)});
}

// The floor: a 16 x 16 square at y = 0.
inline std::vector<std::uint8_t> shared_bank() {
    return textured_bank({{-8, 0, -8, 0, 0}, {8, 0, -8, 4, 0}, {-8, 0, 8, 0, 4}, {8, 0, 8, 4, 4}}, {0, 1, 2, 3}, 5, 2,
                         11.4f, {texture(0x40, 0x60, 0x40, 0x70, 0x90, 0x70)});
}

inline bool install_car_scene_image(std::string* error) {
    SyntheticImage image;
    place_car_scene_words(image);
    return install_synthetic_image(image.bytes, synthetic_identity(image.bytes), error);
}

struct Scene {
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> physical = std::vector<std::uint8_t>(2304, 0);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(1024, 0);
    std::unique_ptr<driving::PcEventControlState> events = std::make_unique<driving::PcEventControlState>();
    std::unique_ptr<platform::PcSceneRenderer> renderer;
    std::uint32_t beam_texture = 0;
    platform::PcCarReflectionStats cube_stats;

    driving::Bytes car_view() { return driving::Bytes(car.data(), car.size()); }

    // Builds the renderer over `device` (viewport set to the whole target)
    // and the car; throws what the renderer throws.
    explicit Scene(platform::PcD3D9Device& device) {
        const std::uint32_t viewport[6] = {0, 0, kWidth, kHeight, 0, 0x3F800000u};
        device.set_viewport(viewport);
        // The samplers as a new Direct3D 9 device has them: wrapping, point
        // filtering, no mip filter.
        for (std::uint32_t sampler = 0; sampler < 6; ++sampler) {
            for (std::uint32_t type : {1u, 2u, 3u, 5u, 6u}) device.set_sampler_state(sampler, type, 1);
            device.set_sampler_state(sampler, 7, 0);
        }
        renderer = std::make_unique<platform::PcSceneRenderer>(device);
        platform::PcSceneRenderer& r = *renderer;
        r.car_camera_views = [this](driving::Bytes& c, driving::Bytes& k) {
            c = car_view();
            k = driving::Bytes(camera.data(), camera.size());
            return true;
        };
        r.physical_work_view = [this](driving::Bytes& p) {
            p = driving::Bytes(physical.data(), physical.size());
            return true;
        };
        r.asset_reader = [](std::uint32_t bank, std::vector<std::uint8_t>& file) {
            if (bank == kCarBank) file = car_bank();
            else if (bank == kSharedBank) file = shared_bank();
            else return false;
            return true;
        };
        r.headlight_input = [this] { return beam_texture; };
        r.event_state = events.get();
        r.car_shadows = 1;
        events->slots[8].flags = 2;  // the car select slot open: the beams show

        // Car model 0 at full detail, lamps on and ready, its body lifted
        // onto the floor, turned a little.
        driving::Bytes c = car_view();
        c.put32(4, (1u << 14) | 0x900u);
        const float world[16] = {0.9553365f, 0, -0.2955202f, 0, 0, 1, 0, 0, 0.2955202f, 0, 0.9553365f, 0, 0, 0, 0, 1};
        const float body[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1};
        for (std::size_t i = 0; i < 16; ++i) {
            c.putf(176 + 4 * i, world[i]);
            c.putf(240 + 4 * i, body[i]);
        }
        c.putf(88, 1.0f);   // brightness
        c.puti(3740, 1);    // fade: fully shown

        // The camera record the cube's frame puts the projection back from.
        driving::Bytes k(camera.data(), camera.size());
        k.putf(160, 1.0f);
        k.putf(184, 4.0f / 3.0f);
        k.putf(188, 1.0f);
        k.putf(192, 100.0f);

        // Light record 1 of the environment: the direction the shadows fall
        // along; light record 2: the colour the displays brighten.
        driving::Bytes lights = r.environment.view();
        lights.putf(160 + 68, 0.4f);
        lights.putf(160 + 72, -0.8f);
        lights.putf(160 + 76, 0.3f);
        for (std::size_t i = 0; i < 4; ++i) lights.putf(328 + 4 * i, 1.0f);
    }

    void set_camera(platform::PcD3D9Device& device) {
        platform::PcSceneRenderer& r = *renderer;
        std::array<float, 16> projection{}, view{};
        driving::pc_d3dx_perspective_fov_rh(driving::Bytes(projection.data(), 64), 1.0f, 4.0f / 3.0f, 1.0f, 100.0f);
        driving::pc_d3dx_look_at_rh(driving::Bytes(view.data(), 64), {3.5f, 3.0f, 5.0f}, {0.0f, 0.4f, -1.5f},
                                    {0, 1, 0});
        platform::render_set_matrix_410f90(*r.flush_context, projection, 1);
        platform::render_set_matrix_410f90(*r.flush_context, view, 0);
        platform::render_set_matrix_410f90(*r.flush_context, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 6);
        // The fixed-function path (the headlight beams) takes the camera
        // from the device's view and projection transforms.
        device.set_transform(2, view.data());
        device.set_transform(3, projection.data());
        r.render_view.view = view;
        r.render_view.projection[3] = projection[5];
        r.render_view.near_distance = 1.0f;
        r.render_view.far_distance = 100.0f;
    }

    void draw_floor() {
        renderer->render_context->immediate = 1;
        platform::render_object_405360(*renderer->render_context, kSharedBank << 16, 1, {}, 0, -1, 0);
    }

    // One frame of the car: false with the text of the first refusal.
    bool draw(platform::PcD3D9Device& device, std::string& error) {
        platform::PcSceneRenderer& r = *renderer;
        platform::PcTextureFileRequest request{};
        const std::vector<std::uint8_t> beam = texture(0xFF, 0xF0, 0xA0, 0xC0, 0xB0, 0x80);
        request.data = beam.data();
        request.size = static_cast<std::uint32_t>(beam.size());
        beam_texture = device.create_texture_from_file(request);
        if (beam_texture == 0) {
            error = "beam texture refused";
            return false;
        }
        // The floor's bank is the course's own here, so it is there before
        // the cube draws it; the car's banks come through the displays.
        if (!r.load_bank(kSharedBank, shared_bank(), error)) return false;
        device.clear(1 | 2 | 4, 0xFF203040u, 1.0f, 0);
        set_camera(device);
        if (!r.shadow_alloc(car_view())) {
            error = "shadow model: " + r.last_shadow_fault;
            return false;
        }
        // The cube: one frame of faces with the floor as its environment.
        platform::car_reflection_init_413b30(*r.flush_context, r.matrix_stack);
        platform::PcCarReflectionInputs inputs;
        inputs.mode = 2;
        inputs.car = car_view();
        inputs.camera = driving::Bytes(camera.data(), camera.size());
        inputs.light = r.environment.light(1);
        inputs.pass_mode = 0;
        platform::PcCarReflectionServices services;
        services.environment_model_44cd30 = [this] { draw_floor(); };
        services.sky_451c20 = [] {};
        services.object_override_4056d0 = [&r](std::uint32_t resource, std::uint32_t word, std::uint32_t list,
                                               std::int32_t index) {
            platform::render_object_override_4056d0(*r.render_context, resource, word, list, index);
        };
        services.flush_alpha_405830 = [&r] { r.flush_alpha(); };
        services.elapsed_449df0 = [] { return 0.0f; };
        platform::car_reflection_frame_414340(*r.flush_context, r.matrix_stack, r.render_view, inputs, services,
                                              cube_stats);
        r.environment_map_46bbc0(car_view());
        set_camera(device);

        draw_floor();
        if (!r.display_race_car()) {
            error = "race car display: " + r.banks.last_loader_error;
            return false;
        }
        if (!r.display_headlight_49f400()) {
            error = "headlight display";
            return false;
        }
        r.flush_alpha();
        return true;
    }
};

}  // namespace velora::test_support::car_scene
