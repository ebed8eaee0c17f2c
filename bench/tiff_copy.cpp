// A TIFF page read and written again through the library, as one process: the figure to time
// whole against tiffcp copying the same file. The output is saved as the program saves (a
// temporary file in the folder, synced to the disk, renamed over the target).
//
//   tiff_copy IN.tif OUT.tif

#include "image/Dib.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.tif OUT.tif\n", argv[0]);
        return 2;
    }
    CDib dib;
    if (!dib.ReadTiff(argv[1])) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    if (!dib.WriteTiff(argv[2], 1)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
