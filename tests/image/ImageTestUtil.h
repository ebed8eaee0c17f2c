#pragma once
// Small images for the image tests, filled row by row from the top.

#include "image/Dib.h"
#include "image/RGBquad.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace imagetest {

// An 8-bit grey image with the grey ramp; `samples` row-major from the top, or zeros.
inline std::unique_ptr<CDib> MakeGrey(int width, int height,
                                      std::initializer_list<int> samples = {})
{
    auto image = std::make_unique<CDib>(width, height, 8);
    EXPECT_TRUE(image->MakeGreySection());
    int i = 0;
    for (int v : samples) {
        image->RowPtr(i / width)[i % width] = static_cast<std::uint8_t>(v);
        ++i;
    }
    return image;
}

// A 24-bit (or 32-bit) colour image; `pixels` are blue, green, red triples, row-major.
inline std::unique_ptr<CDib> MakeColour(int width, int height,
                                        std::initializer_list<int> pixels = {}, int bits = 24)
{
    auto image = std::make_unique<CDib>(width, height, bits);
    EXPECT_TRUE(image->CreateSection());
    const int px = bits / 8;
    std::vector<int> v(pixels);
    for (std::size_t i = 0; i < v.size(); ++i) {
        const int pixel = static_cast<int>(i / 3), channel = static_cast<int>(i % 3);
        image->RowPtr(pixel / width)[(pixel % width) * px + channel] =
            static_cast<std::uint8_t>(v[i]);
    }
    return image;
}

// An 8-bit image whose table is not grey.
inline std::unique_ptr<CDib> MakeIndexedColour(int width, int height)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    for (int i = 0; i < 256; ++i)
        image->GetColorTable()[i] = RGBQUAD{std::uint8_t(i), 0, 0, 0};
    image->ApplyGreyTest();
    EXPECT_TRUE(image->CreateSection());
    EXPECT_FALSE(image->IsGreyOrColour());
    return image;
}

// Every byte of the image's rows that the pixels cover, row-major from the top.
inline std::vector<int> Bytes(const CDib& image)
{
    std::vector<int> out;
    if (!image.HasPixels())
        return out;
    const int rowBytes = image.GetWidth() * image.GetBitCount() / 8;
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < rowBytes; ++c)
            out.push_back(image.RowPtr(r)[c]);
    return out;
}

inline std::vector<int> Samples16(const CDib& image)
{
    std::vector<int> out;
    for (int r = 0; r < image.GetHeight(); ++r)
        for (int c = 0; c < image.GetWidth(); ++c)
            out.push_back(image.Row16(r)[c]);
    return out;
}

inline void SetSamples16(CDib& image, std::initializer_list<int> samples)
{
    if (!image.GetSamples16()) {
        ASSERT_TRUE(image.AllocateSamples16());
    }
    int i = 0;
    for (int v : samples) {
        image.Row16(i / image.GetWidth())[i % image.GetWidth()] = static_cast<std::uint16_t>(v);
        ++i;
    }
}

// Restores the program-wide colour table settings and display settings a test changes.
class SettingsGuard {
public:
    SettingsGuard()
        : m_monoMode(theRGBquad.m_monoMode),
          m_showOriginal(theRGBquad.m_showOriginal),
          m_inverted(theRGBquad.m_inverted),
          m_display(theDisplaySettings)
    {
    }
    ~SettingsGuard()
    {
        theRGBquad.m_monoMode = m_monoMode;
        theRGBquad.m_showOriginal = m_showOriginal;
        theRGBquad.m_inverted = m_inverted;
        theDisplaySettings = m_display;
    }

private:
    int m_monoMode, m_showOriginal, m_inverted;
    DisplaySettings m_display;
};

}  // namespace imagetest
