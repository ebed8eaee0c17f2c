#pragma once
// The AVI movie that an image-sequence run writes: started with the run's first image, one
// frame appended per image, closed at the end of the run. Two ways of writing exist, chosen by
// theAviSettings.method ("AVI_type"): 0 the stream rate is the output frame rate times 1000
// over a scale of 1000, exactly, and the compression options choose the compressor before the
// first frame; 1 the AVI writer's own rate for the output frame rate, and the codec dialog
// chooses. Frames of 8 bits go out as 24-bit frames while
// theAviSettings.convertToRgb ("Dib_Mono_to_RGB") is on.
//
// A start that fails, or that the user cancels, ends the AVI output of the run (the frame total
// becomes 0): the run is not asked again for every frame. Closing, and destroying the output,
// finishes the movie so that it plays.

#include "image/Dib.h"

#include <memory>
#include <string>

class CAviGraphWriter;

// The name of the movie's stream on the AVI 1.0 path.
inline constexpr const char* kAviStreamName = "Video #1";

// Said when a frame of another size or format is appended.
inline constexpr const char* kAviFormatChangedMessage =
    "ビットマップのフォーマットが変化しました。\nサイズなどが異なるビットマップを寄せ集めて\n"
    "１つの AVI file を作ることはできません。";

class CAviOutput {
public:
    CAviOutput();
    ~CAviOutput();
    CAviOutput(const CAviOutput&) = delete;
    CAviOutput& operator=(const CAviOutput&) = delete;

    // Creates the movie at `path` and writes `image` as frame 0: 1, or 0 with nothing open.
    int Start(const CDib& image, const std::string& path);
    // Writes the next frame while fewer than m_nAviOutTotal were written; closes the output
    // when the total is reached. 0 for a frame of another format (the output is closed after
    // the warning) or a failed write.
    int Append(const CDib& image);
    // Finishes the movie; the frame total becomes 0.
    void Close();
    // Drops the movie being written: nothing reaches its path, the frame total becomes 0.
    void Abandon();
    // Whether a frame has the format of the movie's frames (after the 24-bit conversion).
    bool FitsFormat(const CDib& image) const;
    bool IsOpen() const { return m_pWriter != nullptr; }

    // The frame header of the first frame (as written, after a 24-bit conversion).
    BITMAPINFOHEADER m_aviOutFormat{};
    int m_nAviOutFrames = 0;
    // Frames the run means to write, set by the batch conversion; 0: no AVI output.
    int m_nAviOutTotal = 0;

private:
    std::unique_ptr<CAviGraphWriter> m_pWriter;
};
