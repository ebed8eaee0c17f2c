#pragma once
// CAviGraphWriter: writes a series of images as an AVI movie through FFmpeg's encoders and AVI
// muxer. The old capture-graph protocol stays: Open with the first image and the path (the codec
// of the settings is chosen there), optionally SwapCodec while dialog 283 is open, Run, one
// PushBitmap per image, and Stop (or the destructor) to finish the file.
//
// The file starts with the AVI 1.0 header chunks at their usual offsets (the playback-rate
// rewrite relies on them) and grows past 1 GB with OpenDML extensions: a RIFF "AVIX" after
// another, the main header counting the frames of the first RIFF and the "odml" list those of
// the file. An OpenDML movie carries those headers and its indexes however small it is (see
// SetOpenDmlIndexes). Rows are stored bottom up as DIBs are. The movie goes to a temporary file
// that replaces the target only when it is finished, so an abandoned or failed movie leaves any
// previous file as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class CDib;
struct AVPacket;

// Process-wide AVI settings; the application reads and writes them with its profile section
// "Settings" (names in the comments).
struct AviSettings {
    int method = 0;                    // "AVI_type": 0 AVI 1.0, 1 OpenDML AVI 2.0
    int convertToRgb = 1;              // "Dib_Mono_to_RGB": 8-bit images go out as 24-bit
    int playbackChoice = 1;            // "FPS_AviReplay_Dib": 29.97, 30, 59.94, 60, custom
    double customPlaybackRate = 30.0;  // "EditFPS_Dib"
    int codecChoice = 0;               // "DS_EncodecType": see AviCodecChoice
    int rewriteChoice = 1;             // "FPS_AviReplay": as the playback choice
    double customRewriteRate = 30.0;   // "EditFPS"
    int mjpegQuality = 95;             // 1..100, set on the compressor's page (not stored)
};
extern AviSettings theAviSettings;

// The stream rate of every AVI written: 30.0 until dialog 285 is first confirmed.
extern double AviPlaybackRate;

enum AviCodecChoice {
    kAviUncompressed = 0,
    kAviMjpeg = 1,         // "MJPEG (MS)"
    kAviMjpegQuality = 2,  // "MJPEG (Nikon)": 4:2:2, quality on its page
    kAviCinepak = 3,
    kAviVideo1 = 4,
};

// The compressors the compression options offer (the Video for Windows path), full frames first,
// and what each lets the user set.
struct AviCompressor {
    const char* name;     // as the options list it
    const char* encoder;  // the FFmpeg encoder that stands for it
    int choice;           // the codec choice it is (AviCodecChoice)
    bool quality;         // takes the quality
    bool keyFrames;       // takes a key frame every so many frames
    bool dataRate;        // keeps to a data rate
};
std::span<const AviCompressor> AviCompressors();

// The compression options of the Video for Windows path, as its options dialog sets them.
struct AviCompressOptions {
    int compressor = 0;      // index into AviCompressors(); 0: full frames (uncompressed)
    int quality = 75;        // 0..100
    int keyFrameEvery = 15;  // a key frame every so many frames; 0: the compressor's own
    int dataRateKb = 0;      // KB per second; 0: no limit
};

// Custom rates the dialogs accept.
inline constexpr double kMinAviRate = 0.001;
inline constexpr double kMaxAviRate = 10000.0;
// The rate of a playback- or rewrite-rate choice: 29.97, 30, 59.94, 60, else the custom rate.
double AviRateOfChoice(int choice, double customRate);

// Shows the settings page of a compressor (its quality, 1..100) with the given caption; true
// on OK. The ui installs it; without one there are no pages to show.
using AviCompressorPages = std::function<bool(std::string_view caption, int& quality)>;
void SetAviCompressorPages(AviCompressorPages pages);

class CAviGraphWriter {
public:
    CAviGraphWriter();
    virtual ~CAviGraphWriter();
    CAviGraphWriter(const CAviGraphWriter&) = delete;
    CAviGraphWriter& operator=(const CAviGraphWriter&) = delete;

    // Takes the format of the first image (8, 24 or 32 bits) and the AVI playback rate, creates
    // the temporary file next to `path` and, with `settingsCodec`, picks the codec of
    // theAviSettings.codecChoice (else frames go out uncompressed until SetCompressOptions).
    bool Open(const CDib& firstImage, const std::filesystem::path& path, bool settingsCodec = true);
    // The stream header of the next Open as the Video for Windows path writes it: the rate
    // exactly rate / scale frames per second as given (29.97 fps as 29970 / 1000, in place of
    // AviPlaybackRate), the stream's name, and "DIB " as the handler of full frames. A rate or
    // scale of 0 goes back to AviPlaybackRate.
    void SetStreamHeader(std::uint32_t rate, std::uint32_t scale, std::string name);
    // On (as the writer starts): every movie is an OpenDML one, with the "odml" list, the
    // stream's super index and a standard index for each RIFF besides "idx1". Off: a movie under
    // 1 GB is a plain AVI 1.0 file with "idx1" alone.
    void SetOpenDmlIndexes(bool always);
    // The compressor of the compression options and its settings, in place of the one Open
    // picked. A compressor that cannot take the movie's format is reported; frames then go out
    // uncompressed. False when the writer is not open or already running.
    bool SetCompressOptions(const AviCompressOptions& options);
    // Makes the compressor of a codec choice for the movie's format. One that does not exist
    // here (or refuses the format) is reported, the choice becomes 3 and frames are written
    // uncompressed. True when a compressor is in use.
    bool ChooseCodec(int& codecChoice);
    // The encoder that stands for a compressor of the given name; empty when there is none.
    virtual std::string FindCompressor(std::string_view friendlyName) const;
    // After the codec choice changed: drops the compressor and chooses again. 1, or 0 when
    // the writer is not open or already running.
    int SwapCodec();
    // The compressor's settings page (the quality of "MJPEG (Nikon)"). Without a compressor
    // one more choice is tried; still none, or one without a page, is reported. 1 when the
    // page was shown and confirmed.
    int ShowCodecPropertyPages();
    // The old compressors' own configuration dialogs do not exist here: reported, negative.
    int ShowVfwConfigDialog();

    // Starts the movie (writes the header). 1 on success; a failure is reported when the
    // writer stops.
    int Run();
    // Writes one image; 0 when it was accepted. An image of another format, or a write error,
    // gives a non-zero result; the caller then stops the writer.
    int PushBitmap(const CDib& image);
    // Finishes the movie and moves it into place, after a write error with the frames written
    // before it (nothing is written when no frame was, or when not even that can be finished).
    // Safe to call more than once.
    void Stop();
    // Stops without finishing: the temporary file goes and the target stays as it was.
    void Abandon();

    bool IsOpen() const;
    bool IsRunning() const;
    bool HasCompressor() const;
    // Frames the file holds whole. The encoders hold none back: a frame is in the file, or its
    // PushBitmap failed.
    std::int64_t FramesWritten() const;

private:
    struct Impl;
    bool OpenEncoder(int codecChoice, const std::string& encoderName);
    int WriteFrame(const CDib* image);
    bool WritePacket(AVPacket* packet);
    bool FinishFile();

    std::unique_ptr<Impl> m_impl;
};
