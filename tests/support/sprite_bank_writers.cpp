/*
 * Serialises sprite bank plans (XST) and animation plans (ANI) into bytes and reports where the
 * pieces landed, so a caller can find or alter a given record. Both writers work out table
 * positions first and fill the records afterwards, which lets a record refer to one that is
 * written later. An XST file is two size words, a header block and a pixel block; an ANI file is
 * one size word and a single block. Stored offsets count from the start of their block, not of the
 * file. small_dds supplies a tiny texture and simple_ani a ready plan for these writers.
 */
#include "support/sprite_bank_writers.h"

#include "support/dds_writer.h"
#include "support/pack_fields.h"

namespace velora::test_support {

std::vector<std::uint8_t> small_dds(std::uint8_t seed) {
    DdsHeader header;
    header.width = 4;
    header.height = 4;
    return write_dds_levels(header, seed);
}

// With two textures, one image and one group, the texture entries start at 32, the image table at
// 72, the group table at 100 and the members at 108. These are header block positions; add 8 for
// the place in the file.
XstFile write_xst(const XstPlan& plan) {
    XstFile out;
    std::vector<std::uint8_t> header(32, 0);
    const std::uint64_t entries = 32;
    pack_put32(header, 4, static_cast<std::uint32_t>(entries - 12));
    pack_put32(header, 8, static_cast<std::uint32_t>(plan.textures.size()));
    out.image_table = entries + 20 * plan.textures.size();
    out.group_table = out.image_table + 28 * plan.images.size();
    // Runs on through all groups: members are stored back to back, and each group records the
    // cursor's value at its start.
    std::uint64_t members = out.group_table + 8 * plan.groups.size();
    pack_put32(header, 16, static_cast<std::uint32_t>(plan.groups.size()));
    pack_put32(header, 20, static_cast<std::uint32_t>(out.group_table));
    pack_put32(header, 24, static_cast<std::uint32_t>(plan.images.size()));
    pack_put32(header, 28, static_cast<std::uint32_t>(out.image_table));

    std::vector<std::uint8_t> pixels;
    for (std::size_t i = 0; i < plan.textures.size(); ++i) {
        const XstTexture& t = plan.textures[i];
        const std::uint64_t e = entries + 20 * i;
        // Taken before the pixels are appended, so it is this texture's start within the pixel
        // block. A texture marked as not present still has its bytes and size written.
        out.dds_offsets.push_back(pixels.size());
        pack_put32(header, e, static_cast<std::uint32_t>(i));
        pack_put32(header, e + 4, static_cast<std::uint32_t>(pixels.size()));
        pack_put32(header, e + 8, 0);
        pack_put32(header, e + 12, t.present ? 0x100u : 0u);  // +13 is the present flag
        pack_put32(header, e + 16, static_cast<std::uint32_t>(t.dds.size()));
        pixels.insert(pixels.end(), t.dds.begin(), t.dds.end());
    }
    for (std::size_t i = 0; i < plan.images.size(); ++i) {
        const XstImage& m = plan.images[i];
        const std::uint64_t e = out.image_table + 28 * i;
        pack_put32(header, e, m.texture);
        for (std::uint64_t k = 4; k < 20; k += 4) pack_put32(header, e + k, 0);
        pack_put16(header, e + 20, m.x0);
        pack_put16(header, e + 22, m.y0);
        pack_put16(header, e + 24, m.x1);
        pack_put16(header, e + 26, m.y1);
    }
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        const std::uint64_t e = out.group_table + 8 * g;
        pack_put32(header, e, static_cast<std::uint32_t>(plan.groups[g].size()));
        pack_put32(header, e + 4, static_cast<std::uint32_t>(members));
        // An empty group gets count 0 and the same offset as the group after it.
        out.member_tables.push_back(members);
        for (const XstMember& m : plan.groups[g]) {
            pack_put32(header, members, m.word);
            pack_put16(header, members + 4, m.dx);
            pack_put16(header, members + 6, m.dy);
            pack_put16(header, members + 8, 0);
            pack_put32(header, members + 10, m.flags);
            pack_put16(header, members + 14, 0);
            members += 16;
        }
    }
    if (header.size() < members) header.resize(members);

    out.header_size = static_cast<std::uint32_t>(header.size());
    out.pixel_size = static_cast<std::uint32_t>(pixels.size());
    // Unlike the table positions reported above, this one counts from the start of the file, with
    // the two size words included.
    out.texture_entries = 8 + entries;
    pack_put32(out.bytes, 0, out.header_size);
    pack_put32(out.bytes, 4, out.pixel_size);
    out.bytes.insert(out.bytes.end(), header.begin(), header.end());
    out.bytes.insert(out.bytes.end(), pixels.begin(), pixels.end());
    return out;
}

// The cursor `at` marks the end of the space given out so far. A table is reserved by moving it
// on, and its records are filled later through saved start positions. The positions reported in
// the result count from behind the size word, so add 4 to index into the bytes.
AniFile write_ani(const AniPlan& plan) {
    AniFile out;
    std::vector<std::uint8_t> p;
    // The scene table with its end word, then each scene's records.
    std::uint64_t at = 4 * (plan.scenes.size() + 1);
    p.resize(at, 0);
    for (std::size_t s = 0; s < plan.scenes.size(); ++s) {
        const AniScene& scene = plan.scenes[s];
        const std::uint64_t so = at;
        out.scenes.push_back(so);
        pack_put32(p, 4 * s, static_cast<std::uint32_t>(so));
        at += 16;
        const std::uint64_t components = at;
        // Components and footage are both reserved before any layer is written, so a layer can
        // refer to either by index, even to a component further on.
        at += 36 * scene.components.size();
        const std::uint64_t footage = at;
        at += 24 * scene.footage.size();
        pack_put32(p, so, static_cast<std::uint32_t>(scene.components.size()));
        // Offset 0 stands for an empty table, here and for layers and frames. It cannot be a real
        // position, because the scene table lies there.
        pack_put32(p, so + 4, scene.components.empty() ? 0 : static_cast<std::uint32_t>(components));
        pack_put32(p, so + 8, static_cast<std::uint32_t>(scene.footage.size()));
        pack_put32(p, so + 12, scene.footage.empty() ? 0 : static_cast<std::uint32_t>(footage));

        // The reported positions nest like the plan: layers by scene, component and layer, and
        // frames by scene, footage and frame. Tracks are one flat list in the order written.
        out.components.emplace_back();
        out.layers.emplace_back();
        for (std::size_t c = 0; c < scene.components.size(); ++c) {
            const AniComponent& comp = scene.components[c];
            const std::uint64_t co = components + 36 * c;
            out.components.back().push_back(co);
            const std::uint64_t layers = at;
            at += 76 * comp.layers.size();
            pack_put16(p, co, static_cast<std::uint16_t>(comp.width));
            pack_put16(p, co + 2, static_cast<std::uint16_t>(comp.height));
            pack_putf(p, co + 4, comp.start);
            pack_putf(p, co + 8, comp.end);
            for (std::uint64_t k = 12; k < 28; k += 4) pack_put32(p, co + k, 0);
            pack_put32(p, co + 28, static_cast<std::uint32_t>(comp.layers.size()));
            pack_put32(p, co + 32, comp.layers.empty() ? 0 : static_cast<std::uint32_t>(layers));
            out.layers.back().emplace_back();
            for (std::size_t l = 0; l < comp.layers.size(); ++l) {
                const AniLayer& layer = comp.layers[l];
                const std::uint64_t lo = layers + 76 * l;
                out.layers.back().back().push_back(lo);
                pack_put16(p, lo, static_cast<std::uint16_t>(layer.start));
                pack_put16(p, lo + 2, static_cast<std::uint16_t>(layer.end));
                pack_put16(p, lo + 4, 0);
                pack_put16(p, lo + 6, 4096);
                std::uint32_t content = 0;
                if (layer.content >= 0) {
                    // Bit 0 of the flags selects the table the index refers to: footage when set,
                    // components of the same scene when clear. A negative index leaves the offset
                    // at 0. The index is not checked against the table's size.
                    content = static_cast<std::uint32_t>((layer.flags & 1) ? footage + 24 * layer.content
                                                                          : components + 36 * layer.content);
                }
                pack_put32(p, lo + 8, content);
                // The parent is an index into the same component's layers, so layer 0 is a valid
                // parent and a negative value means none.
                pack_put32(p, lo + 12, layer.parent >= 0 ? static_cast<std::uint32_t>(layers + 76 * layer.parent) : 0);
                const float values[8] = {0, 0, 0, 0, 100, 100, 0, 100};
                for (int k = 0; k < 8; ++k) pack_putf(p, lo + 16 + 4 * k, values[k]);
                for (int k = 0; k < 6; ++k) {
                    std::uint32_t track = 0;
                    // Each set bit among the low six writes its own copy of the layer's keys; a
                    // clear bit stores offset 0.
                    if (layer.track_mask >> k & 1) {
                        track = static_cast<std::uint32_t>(at);
                        out.tracks.push_back(at);
                        pack_put16(p, at, static_cast<std::uint16_t>(layer.keys.size()));
                        pack_put16(p, at + 2, 0);
                        // A track head is 6 bytes, of which 4 are written above. As `at` lies
                        // behind everything reserved so far, this resize adds bytes and cuts none.
                        // Two keys make a track of 6 + 2 * 8 = 22 bytes.
                        p.resize(at + 6, 0);
                        at += 6;
                        for (const AniKey& key : layer.keys) {
                            pack_put16(p, at, static_cast<std::uint16_t>(key.frame));
                            pack_put16(p, at + 2, static_cast<std::uint16_t>(key.value));
                            pack_put16(p, at + 4, static_cast<std::uint16_t>(key.in));
                            pack_put16(p, at + 6, static_cast<std::uint16_t>(key.out));
                            at += 8;
                        }
                    }
                    pack_put32(p, lo + 48 + 4 * k, track);
                }
                // The two byte stores below index the vector directly, and the last track word
                // ends at lo + 72. A layer without tracks may therefore still be too short, while
                // one with tracks already has data further on that must not be cut off.
                p.resize(lo + 76 > p.size() ? lo + 76 : p.size(), 0);
                p[lo + 72] = layer.flags;
                p[lo + 73] = layer.track_mask;
            }
        }
        out.footage.emplace_back();
        out.frames.emplace_back();
        for (std::size_t f = 0; f < scene.footage.size(); ++f) {
            const AniFootage& foot = scene.footage[f];
            const std::uint64_t fo = footage + 24 * f;
            out.footage.back().push_back(fo);
            const std::uint64_t frames = at;
            at += 20 * foot.frames.size();
            pack_put32(p, fo, static_cast<std::uint32_t>(foot.width));
            pack_put32(p, fo + 4, static_cast<std::uint32_t>(foot.height));
            pack_put32(p, fo + 8, static_cast<std::uint32_t>(foot.rate));
            pack_put32(p, fo + 12, static_cast<std::uint32_t>(foot.frames.size()));
            pack_put32(p, fo + 16, foot.frames.empty() ? 0 : static_cast<std::uint32_t>(frames));
            pack_put32(p, fo + 20, 0);
            out.frames.back().emplace_back();
            for (std::size_t k = 0; k < foot.frames.size(); ++k) {
                const AniFrame& fr = foot.frames[k];
                const std::uint64_t ko = frames + 20 * k;
                out.frames.back().back().push_back(ko);
                pack_put32(p, ko, fr.texture);
                pack_putf(p, ko + 4, fr.u0);
                pack_putf(p, ko + 8, fr.v0);
                pack_putf(p, ko + 12, fr.u1);
                pack_putf(p, ko + 16, fr.v1);
            }
        }
        if (p.size() < at) p.resize(at, 0);
    }
    // Taken after the last scene, since the block grows until then; the size word does not count
    // itself.
    pack_put32(out.bytes, 0, static_cast<std::uint32_t>(p.size()));
    out.bytes.insert(out.bytes.end(), p.begin(), p.end());
    return out;
}

// Builds one scene with one footage and two components, which together exercise both kinds of
// content and a parent link. Written out, it gives 13 tracks: six for the inner image, one for the
// nested layer and six for the child. With zero frames the footage remains but its frame offset is
// 0.
AniPlan simple_ani(std::uint32_t frames) {
    AniScene scene;
    AniFootage foot;
    // Frame k uses texture k with corners (0, 0) and (1, 1), so the bank used with it needs at
    // least `frames` textures.
    for (std::uint32_t k = 0; k < frames; ++k) foot.frames.push_back({k, 0, 0, 1, 1});
    scene.footage.push_back(foot);
    AniComponent inner;
    AniLayer image;
    image.flags = 3;
    image.content = 0;
    image.track_mask = 0x3F;
    image.keys = {{0, 0, 0, 0}, {30, 100, 0, 0}};
    inner.layers.push_back(image);
    AniComponent root;
    AniLayer nested;
    nested.flags = 2;
    // Bit 0 of the flags is clear here, so content 0 means component 0, which is `inner`; in
    // `image` the same index means footage 0.
    nested.content = 0;
    nested.track_mask = 0x01;
    nested.keys = {{0, 5, 0, 0}};
    AniLayer child = image;
    // Refers to `nested`, which must stay first in the root's layer list.
    child.parent = 0;
    root.layers = {nested, child};
    // The order matters: `inner` has to be component 0 for the nested layer's content index to
    // reach it.
    scene.components = {inner, root};
    AniPlan plan;
    plan.scenes.push_back(scene);
    return plan;
}

}  // namespace velora::test_support
