// The two exported functions: a port object per descriptor, and its destruction.
#include <new>
#include <string_view>

#include "port_kinds.h"
#include "vexaio/vexaio.h"

namespace {

struct DescriptorKind {
    std::string_view prefix;
    int (*create)(std::string_view target, vexa_io_port*& out);
};

// A prefix includes its comma and is matched by case: "FILE,/dev/lp0" hands "/dev/lp0" to
// CreateFilePort, while "file,/dev/lp0" fits no entry.
constexpr DescriptorKind kKinds[] = {
    {"NET,", vexaio::CreateNetPort},
    {"FILE,", vexaio::CreateFilePort},
};

}  // namespace

extern "C" VEXAIO_API int vexa_io_port_creator(void** outPort, const char* descriptor) {
    if (outPort == nullptr || descriptor == nullptr) return VEXA_IO_ERR_PARAM;
    const std::string_view text(descriptor);
    for (const DescriptorKind& kind : kKinds) {
        if (!text.starts_with(kind.prefix)) continue;
        vexa_io_port* port = nullptr;
        // Copying the path may throw, and no exception may cross into a C caller.
        try {
            const int result = kind.create(text.substr(kind.prefix.size()), port);
            // Written on success alone; after a failure *outPort keeps the caller's value.
            if (result == 0) *outPort = port;
            return result;
        } catch (const std::bad_alloc&) {
            return VEXA_IO_ERR_NO_MEMORY;
        }
    }
    return VEXA_IO_ERR_SETTING;
}

extern "C" VEXAIO_API int vexa_io_port_destroy(void* port) {
    if (port == nullptr) return VEXA_IO_ERR_HANDLE;
    auto* object = static_cast<vexa_io_port*>(port);
    // The object frees itself, so the pointer is dead afterwards.
    object->destroy(object);
    return 0;
}
