// A logging device that also keeps buffers: it creates vertex and index
// buffers that can be locked and read back, records every texture request,
// and can be told to refuse buffers, textures or locks.
#pragma once

#include "recording_device.h"

#include <map>
#include <vector>

namespace velora::test_support {

// Handles for buffers and textures come from the one counter `next`, so the two kinds do not share
// numbers, and 0 is kept for a refusal. An override logs its call before it looks at a refusal
// flag, so a refused request still shows in the log. Bytes written through a pointer from lock
// land in `buffers`, where a test can read them back under the same handle.
class BankDevice : public LoggingDevice {
public:
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers;
    std::vector<platform::PcTextureFileRequest> texture_requests;
    bool refuse_buffers = false;
    bool refuse_textures = false;
    bool null_lock = false;

    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf,
                                       std::uint32_t pool) override {
        note("vb %u %u %x %u", length, usage, fvf, pool);
        return make_buffer(length);
    }
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t format,
                                      std::uint32_t pool) override {
        note("ib %u %u %u %u", length, usage, format, pool);
        return make_buffer(length);
    }
    void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t) override {
        note("lock %x %u %u", buffer, offset, size);
        auto found = buffers.find(buffer);
        if (null_lock || found == buffers.end()) return nullptr;
        // Comparing `size` with what is left after `offset` avoids the wrap that `offset + size`
        // could have: in a buffer of 16 bytes, offset 12 with size 8 fails because 8 > 4, while
        // offset 16 with size 0 passes.
        if (offset > found->second.size() || size > found->second.size() - offset) return nullptr;
        return found->second.data() + offset;
    }
    void unlock(std::uint32_t buffer) override { note("unlock %x", buffer); }
    std::uint32_t create_texture_from_file(const platform::PcTextureFileRequest& request) override {
        note("texture %u", request.size);
        // Kept even when the texture is then refused.
        texture_requests.push_back(request);
        return refuse_textures ? 0 : ++next;
    }
    void add_ref(std::uint32_t handle) override { note("add_ref %x", handle); }
    void set_vertex_shader(std::uint32_t shader) override {
        note("vs %x", shader);
        LoggingDevice::set_vertex_shader(shader);
    }

    // The log lines that begin with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const {
        std::vector<std::string> out;
        // The search may match at position 0 only, so the prefix `lock` does not pick up an
        // `unlock` line.
        for (const std::string& line : log)
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

private:
    std::uint32_t make_buffer(std::uint32_t length) {
        if (refuse_buffers) return 0;
        const std::uint32_t handle = ++next;
        buffers[handle].assign(length, 0);
        return handle;
    }
};

}  // namespace velora::test_support
