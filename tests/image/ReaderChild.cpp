// One image read in a process of its own, for the tests that watch a reader's memory. Before it
// reads, the process limits itself: its address space to 256 MB, or, under AddressSanitizer
// (which reserves terabytes of address space), every single allocation to 64 MB; an allocation
// beyond that ends the process.
//
//     reader_child tiff|bmp|jpeg|raw:<width>x<height>+<header> <image> <messages>
//
// The messages the reader showed go to the file <messages>, one per line. Exit code 0: refused
// with a message; 1: read; 2: refused without a message. The process's own peak memory (kB) goes
// to <messages>.peak: the parent's rusage of a child started by posix_spawn counts the parent's
// own peak too, as the child shared its memory until it started this program.

#include "image/Dib.h"
#include "image/Imgcb.h"
#include "image/Tiff.h"
#include "platform/Ui.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZORVEL_CHILD_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVEL_CHILD_ASAN 1
#endif
#endif

#ifdef ZORVEL_CHILD_ASAN
extern "C" const char* __asan_default_options()
{
    return "max_allocation_size_mb=64:detect_leaks=0";
}
#endif

int main(int argc, char** argv)
{
    if (argc != 4)
        return 3;
#ifndef ZORVEL_CHILD_ASAN
    const rlimit limit{256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
#endif
    platform::ScopedRecordingUi ui;
    CDib image;
    int read = 0;
    if (std::strcmp(argv[1], "tiff") == 0) {
        read = image.ReadTiff(argv[2]);
        if (std::FILE* file = std::fopen(argv[2], "rb")) {
            int little = 1;
            ListTiffPages(file, little);
            std::fclose(file);
        }
    } else if (std::strcmp(argv[1], "bmp") == 0) {
        read = image.ReadBmpFile(argv[2]);
    } else if (std::strcmp(argv[1], "jpeg") == 0) {
        read = image.ReadJpeg(argv[2]);
    } else if (int width = 0, height = 0, header = 0;
               std::sscanf(argv[1], "raw:%dx%d+%d", &width, &height, &header) == 3) {
        // as the image loader reads a raw format: the image made for it, then the plane
        const CImgcb format(0, width, height, 0, header, ".RAW");
        image.Recreate(width, height, 8);
        if (std::FILE* file = std::fopen(argv[2], "rb")) {
            read = image.ReadRawPlane(file, format);
            std::fclose(file);
        }
    } else {
        return 3;
    }
    std::ofstream out(argv[3]);
    for (const auto& m : ui.messages)
        out << m.text << "\n";
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            std::ofstream(std::string(argv[3]) + ".peak") << std::stol(line.substr(6)) << "\n";
    return read ? 1 : ui.messages.empty() ? 2 : 0;
}
