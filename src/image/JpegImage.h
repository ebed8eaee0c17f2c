#pragma once
// CJpegImage: one whole JPEG image as an 8-bit sample buffer (rows from the top, components
// interleaved, no padding), read and written through libjpeg (the 6b interface). A fatal
// libjpeg error makes the read or write return 0; the library's text goes to the standard
// error stream.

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

class CJpegImage {
public:
    // libjpeg's colour-space numbers of the buffers we hold.
    enum { kGrayscale = 1, kRgb = 2, kCmyk = 4 };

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
