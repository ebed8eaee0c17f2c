#pragma once
// CJpegImage: one whole JPEG image as an 8-bit sample buffer (rows from the top, components
// interleaved, no padding), read and written through libjpeg (the 6b interface). A fatal
// libjpeg error makes the read or write return 0; the library's text goes to the standard
// error stream.
//
// Underneath, the decoder hands its rows to a JpegRowSink and the coder takes them from a
// JpegRowSource, so an image can be read into or written from its own rows without a buffer of
// the whole picture in between (CDib's reader and writer do so).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

struct jpeg_common_struct;

// The texts the JPEG code shows (caption "error!"); %s is the path.
inline constexpr std::string_view kJpegOpenMessage = "%s cannot be opend!\n";
inline constexpr std::string_view kJpegBufferMessage =
    "エラー: 画像バッファの確保に失敗しました。(%s)\n";

// Receives decoded rows.
class JpegRowSink {
public:
    virtual ~JpegRowSink() = default;
    // The picture before any row: libjpeg's colour space (1 grey, 2 RGB, 4 CMYK) and the
    // samples per pixel of the rows. False refuses the picture (no message).
    virtual bool Begin(int width, int height, int components, int colorSpace) = 0;
    // Where row `row` (from the top) is to be put; null fails the read.
    virtual std::uint8_t* Row(int row) = 0;
    // Row `row` has arrived.
    virtual void RowDone(int row) {}
};

// Supplies the rows of a picture to write.
class JpegRowSource {
public:
    virtual ~JpegRowSource() = default;
    virtual const std::uint8_t* Row(int row) = 0;
};

class CJpegImage {
public:
    // libjpeg's colour-space numbers of the buffers we hold.
    enum { kGrayscale = 1, kRgb = 2, kCmyk = 4 };
    // Sample order of the rows a JpegRowSource gives.
    enum class Rows { Grey, Rgb, Bgr, Bgrx };

    CJpegImage() = default;
    // For writing: a zeroed buffer of width x height x components; empty when refused.
    CJpegImage(int width, int height, int components);
    virtual ~CJpegImage();
    CJpegImage(const CJpegImage&) = delete;
    CJpegImage& operator=(const CJpegImage&) = delete;

    // 1 with the buffer and its description set; 0 on failure (the buffer is then empty).
    int Read(const std::filesystem::path& path);
    int Read(std::FILE* stream, const std::filesystem::path& nameForMessages = {});
    // Writes the buffer at quality 100 through a temporary file renamed over the target.
    int Write(const std::filesystem::path& path) const;
    int Write(std::FILE* stream) const;

    // The row-wise cores. Decode delivers colour rows as B, G, R when `bgr` is set. Pictures
    // too large for an image are refused with kJpegBufferMessage.
    static int Decode(std::FILE* stream, JpegRowSink& sink, bool bgr,
                      const std::filesystem::path& nameForMessages);
    static int Encode(std::FILE* stream, int width, int height, Rows rows, JpegRowSource& source);
    // Encode into a file through the atomic save; "%s cannot be opend!\n" when it cannot be
    // created.
    static int EncodeFile(const std::filesystem::path& path, int width, int height, Rows rows,
                          JpegRowSource& source);

    // libjpeg's fatal-error routine: reports the library's text and returns to the caller.
    static void OnJpegError(jpeg_common_struct* info);

    std::uint8_t* GetBuffer() { return m_buffer.get(); }
    const std::uint8_t* GetBuffer() const { return m_buffer.get(); }
    std::uint8_t* Row(int row)
    {
        return m_buffer.get() + static_cast<std::size_t>(row) * m_width * m_components;
    }
    const std::uint8_t* Row(int row) const
    {
        return m_buffer.get() + static_cast<std::size_t>(row) * m_width * m_components;
    }

    int m_width = 0;
    int m_height = 0;
    int m_components = 0;
    std::size_t m_size = 0;
    int m_colorSpace = 0;

private:
    void Free();
    std::unique_ptr<std::uint8_t[]> m_buffer;
};
