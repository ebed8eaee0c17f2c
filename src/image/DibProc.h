#pragma once
// An image that accumulates frames: it keeps the running sum of every sample over the frames
// added so far and writes their mean back into itself and into the frame just added.

#include "image/Dib.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CDibProc : public CDib {
public:
    CDibProc() = default;
    CDibProc(int width, int height, int bitCount);
    ~CDibProc() override;

    int Init() override;
    void Free() override;

    int IsAccumulator() const override { return 1; }
    // One sum per byte of the pixels (three or four per colour pixel), rows without padding.
    std::uint32_t* GetSums() override { return m_sums.get(); }
    // One sum per sample of the 16-bit plane, when the first frame had one.
    std::uint32_t* GetSums16() { return m_sums16.get(); }
    int GetFrameCount() const { return m_frameCount; }
    void FreeSums() override;
    // Starts the sums from this image's own samples; 0 for an image that is neither grey nor
    // colour or has no pixels.
    int BeginAccumulate() override;
    // Adds a frame of the same size and kind and writes the mean into both images; a frame that
    // does not match changes nothing, not even the count.
    void Accumulate(CDib* image) override;

private:
    std::unique_ptr<std::uint32_t[]> m_sums;
    std::unique_ptr<std::uint32_t[]> m_sums16;
    std::size_t m_sumCount = 0;  // values in m_sums, checked against every frame
    int m_frameCount = 0;
};
