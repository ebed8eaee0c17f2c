#define ZORVEL_FFMPEG_LOADER
#include "image/FfmpegApi.h"

#include <dlfcn.h>

#include <array>
#include <mutex>

namespace movie {

namespace {

// The sonames of the version the headers describe, so the table matches the libraries' ABI.
// Each library is opened on its own: swscale is no dependency of the others.
const std::array<const char*, 4> kLibraries = {
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
};

FfmpegFunctions g_functions;

template <class F>
bool Resolve(F& slot, const char* name, const std::array<void*, 4>& handles)
{
    for (void* handle : handles) {
        if (void* symbol = dlsym(handle, name)) {
            slot = reinterpret_cast<F>(symbol);
            return true;
        }
    }
    return false;
}

}  // namespace

bool LoadFfmpeg(std::string& error)
{
    static std::once_flag once;
    static bool loaded = false;
    static std::string failure;
    std::call_once(once, [] {
        std::array<void*, 4> handles{};
        for (std::size_t i = 0; i < kLibraries.size(); ++i) {
            // Kept for the life of the program: decoders may run until it ends.
            handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
            if (!handles[i]) {
                const char* why = dlerror();
                failure = why ? why : kLibraries[i];
                return;
            }
        }
        FfmpegFunctions table;
#define ZORVEL_FFMPEG_RESOLVE(name)                \
    if (!Resolve(table.name, #name, handles)) {    \
        failure = std::string("missing ") + #name; \
        return;                                    \
    }
        ZORVEL_FFMPEG_FUNCTIONS(ZORVEL_FFMPEG_RESOLVE)
#undef ZORVEL_FFMPEG_RESOLVE
        g_functions = table;
        loaded = true;
    });
    if (!loaded)
        error = failure;
    return loaded;
}

const FfmpegFunctions& Ffmpeg()
{
    return g_functions;
}

}  // namespace movie
