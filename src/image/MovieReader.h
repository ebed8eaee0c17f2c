#pragma once
// CMovieReader: single frames of a movie (or of a still image opened the same way), decoded with
// FFmpeg. The protocol is that of a paused player: Open leaves the reader on frame 0, SeekFrame
// moves it to a frame and announces the result as an event, WaitGraphMessage takes the "paused"
// event, and CopyCurrentBuffer (or CopyCurrentFrame) copies the frame it holds.
//
// Frames are delivered as 24-bit BGR rows, top row first, each row padded to 4 bytes: exactly
// the pixels of a CDib of the reader's width, height and bit count. Grey sources of more than
// 8 bits are the exception: bit count 8, and CopyCurrentFrame keeps the full samples in the
// image's 16-bit plane.
//
// Frame n is the n-th frame the file holds in display order, in every container: the reader
// indexes the movie's packets when it opens it and finds each frame through that index. A movie
// cut short counts only the frames whose place it makes certain; a frame inside them whose
// picture is damaged keeps its number and fails when asked for.
//
// Memory stays flat in the length of the movie apart from the index (a few bytes per frame):
// the reader holds the current frame and, while the caller is away using it, decodes (for a
// run, also converts) at most three frames ahead of it on a worker thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CDib;

// Process-wide frame-rate settings, read and set around reopening movies.
extern double MovieFrameRate;              // frames per second assumed when a movie gives none
extern double MovieFrameDuration;          // 1e7 / MovieFrameRate, in 100 ns units
extern int AskMovieFrameRate;              // 0: never ask the user for the rate
extern int MovieFrameRateAsked;            // set when the reader asked; the row builder clears it
extern std::int64_t MovieAvgTimePerFrame;  // frame duration (100 ns) of the last opened movie

// How a reader counts positions: in frames, or in 100 ns units of media time.
enum class MovieTimeFormat { Frame, MediaTime };

// Event codes a reader queues for WaitGraphMessage.
inline constexpr int kMovieEventErrorAbort = 3;
inline constexpr int kMovieEventPaused = 14;

// SeekFrame results.
inline constexpr int kMovieSeekOk = 0;
inline constexpr int kMovieSeekFailed = -1;

// Asks the user for the frame rate of a movie whose file gives none: shown with the file name,
// the stream duration (100 ns) and the current frame duration. Returns the frames per second on
// OK, nothing on cancel. The ui installs the dialog; without an asker the current rate is kept.
using MovieFrameRateAsker = std::function<std::optional<double>(
    const std::string& fileName, std::int64_t duration, double frameDuration)>;
void SetMovieFrameRateAsker(MovieFrameRateAsker asker);

// Still-image extensions (upper case, with the dot) that open as one-frame movies.
bool IsStillMovieKind(std::string_view upperExtension);

// The last frame index of a movie from its duration in the time format's units (nothing when
// the file gives no duration), by the counting rules of the reader: frames minus one; media time
// over the known frame duration, else over the rate the user is asked for; still images without
// a duration have one frame; a result of -1 becomes 0. Nothing means "Abnormal number of frames"
// (the message is shown here).
std::optional<std::int64_t> MovieLastFrameIndex(MovieTimeFormat format,
                                                std::optional<std::int64_t> duration,
                                                bool stillKind, const std::string& fileName);

class CMovieReader {
public:
    CMovieReader();
    virtual ~CMovieReader();
    CMovieReader(const CMovieReader&) = delete;
    CMovieReader& operator=(const CMovieReader&) = delete;

    // 1 when the movie is open and paused on frame 0, else 0 (the owner then deletes the
    // reader). Called once per reader. The two flags of the old player are accepted and
    // ignored: frames are never shown and sound is never decoded.
    int Open(std::string path, int useNullRenderer = 1, int withAudio = 0);
    // The same for a movie held in memory (the caller keeps `data` alive as long as the
    // reader); `name` gives the file name and extension.
    int OpenMemory(const std::uint8_t* data, std::size_t size, std::string name);

    // Moves to a frame and queues the paused event (kMovieSeekOk), or the error event
    // (kMovieSeekFailed) when that frame cannot be decoded; the reader then holds no frame.
    // The next frame after the current one is decoded on without seeking the file.
    int SeekFrame(std::int64_t frame);
    // Copies the current frame into `bits` (m_bufferSize bytes); false without one.
    bool CopyCurrentBuffer(void* bits);
    // Makes `image` the current frame: a new image of the reader's width, height and bit count
    // with its pixels, and for high-bit grey sources the 16-bit sample plane.
    bool CopyCurrentFrame(CDib& image);
    // Seek, wait and copy in one call.
    bool ReadFrame(std::int64_t frame, CDib& image);
    // A player asks for frame after frame in order and uses each one a while: the frames after
    // the current one are then decoded ahead as soon as it has one, not after the delay, and
    // each is converted when it is copied (the worker decodes only).
    void SetPlaying(bool playing);
    // True when the paused event was among the pending events; empties the queue.
    bool DrainEvents();
    // True while an error event is pending (the last seek failed).
    bool HasPendingError() const;

    // Deliver 8-bit sources (grey or with a palette) as 8-bit images with their colour table
    // instead of converting them to 24 bits. Set before Open.
    void SetKeepIndexed(bool keep) { m_keepIndexed = keep; }
    // Significant bits of the samples in the 16-bit plane (9..16), or 0 when frames have none.
    int GetSampleBits() const { return m_sampleBits; }
    // How often the file was repositioned since Open (for tests and diagnostics).
    std::int64_t GetFileSeekCount() const;
    // Bytes of the movie's frame index (for tests and diagnostics).
    std::size_t GetIndexBytes() const;
    // The index of the frame the reader holds, or -1.
    std::int64_t GetCurrentFrame() const;
    // Frames with more pixels than this are refused before they are decoded (by default the
    // largest 24-bit image a CDib may hold).
    static void SetFramePixelLimit(std::int64_t pixels);
    // Decoder threads of readers opened from now on; 0 lets the reader choose (see
    // UnpacedRun); 1 also decodes nothing ahead.
    static void SetDecoderThreads(int threads);
    // The threads the reader's decoder runs on now (for tests and diagnostics).
    int GetDecoderThreadCount() const;

    // While one of these lives, a run reads frame after frame as fast as it can and the user
    // waits for its end: readers then decode on as many threads as the picture calls for.
    // Otherwise frames are read to be shown one at a time, paced by a player's timer or by the
    // user, and are decoded on one thread: it keeps up with any pace a view shows up to full HD,
    // and frame threads would only add the cost of handing pictures between them. An open
    // reader changes over at the next frame that decoding can start from, or at its next seek.
    class UnpacedRun {
    public:
        UnpacedRun();
        ~UnpacedRun();
        UnpacedRun(UnpacedRun&& other) noexcept;
        UnpacedRun& operator=(UnpacedRun&& other) noexcept;
        UnpacedRun(const UnpacedRun&) = delete;
        UnpacedRun& operator=(const UnpacedRun&) = delete;

    private:
        bool m_active = true;
    };
    // How long (ms, 8 by default) a caller must leave a reader alone before it decodes and
    // converts the next frames ahead (for tests: 0 decodes ahead at once); returns the old one.
    static int SetDecodeAheadDelay(int milliseconds);

    // Read by callers after a successful Open.
    std::int64_t m_lastFrame = -1;  // the movie has m_lastFrame + 1 frames
    int m_width = 0;
    int m_height = 0;
    std::uint16_t m_bitCount = 0;
    std::int32_t m_bufferSize = 0;  // bytes of one frame as CopyCurrentBuffer writes it
    MovieTimeFormat m_timeFormat = MovieTimeFormat::Frame;

private:
    struct Impl;
    int OpenCommon(std::string fileName);

    std::unique_ptr<Impl> m_impl;
    bool m_keepIndexed = false;
    int m_sampleBits = 0;
};

// Waits for the reader's paused event. Frames are decoded when they are asked for, so the event
// is either pending already or will not come: the time-out is never waited out.
bool WaitGraphMessage(CMovieReader* reader, unsigned timeoutMs);
