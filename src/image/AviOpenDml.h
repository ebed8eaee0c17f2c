#pragma once
// The OpenDML side of a finished AVI movie of one video stream, as FFmpeg's AVI muxer leaves it:
// the main header counts the frames of the first RIFF (those its "idx1" lists), the "odml" list
// the frames of the whole file. A movie of one RIFF is left by the muxer as a plain AVI 1.0 file
// with placeholders ("JUNK") where the OpenDML headers would go; on request it gets them filled
// in, with a standard index ("ix00") at the end of its "movi" list, as a movie that grew past its
// first RIFF has them.

enum class OpenDmlResult {
    Done,        // the headers (and indexes) are as said above
    Unchanged,   // the layout is not the muxer's: nothing was written
    NoRoom,      // the indexes found no room on the disk: nothing was written
    WriteFailed  // a write failed: the file may be damaged
};

// `fd` is the finished movie, open for reading and writing. With `indexesAlways` a movie of one
// RIFF gets the OpenDML headers and indexes; a movie of several RIFFs gets its main header's
// frame count either way.
OpenDmlResult CompleteOpenDml(int fd, bool indexesAlways);
