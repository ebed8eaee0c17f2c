/*
 * Helpers for the figure tests. GreyImage builds an 8-bit grey image whose pixels come from a
 * callback. KernelOn switches the global filter on for its lifetime, and KeysDown installs itself
 * as the key state and puts back the previous one on destruction. ArchiveOf and ReadArchive turn
 * figure lists into archive bytes and back, and RoundTrip chains the two for a single figure.
 */
#pragma once
// Small helpers shared by the figure tests: grey images, key and kernel switches for a scope,
// and the archive bytes of figures.

#include "figure/Element.h"
#include "figure/FigureArchive.h"
#include "figure/Filter.h"
#include "figure/KeyState.h"
#include "platform/Archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace figuretest {

using Bytes = std::vector<std::uint8_t>;

// The callback gets the row first, then the column. Its result is cast to an 8-bit byte, so values
// outside 0..255 wrap. The grey section must be made before RowPtr is written.
inline std::unique_ptr<CDib> GreyImage(int width, int height,
                                       const std::function<int(int r, int c)>& value)
{
    auto image = std::make_unique<CDib>(width, height, 8);
    EXPECT_EQ(image->MakeGreySection(), 1);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            image->RowPtr(r)[c] = static_cast<std::uint8_t>(value(r, c));
    return image;
}

class KernelOn {
public:
    KernelOn() { theFilter.m_enabled = 1; }
    // The destructor writes 0, not the value found on entry, so the filter ends disabled after any
    // use of this guard.
    ~KernelOn() { theFilter.m_enabled = 0; }
    KernelOn(const KernelOn&) = delete;
    KernelOn& operator=(const KernelOn&) = delete;
};

class KeysDown : public CKeyState {
public:
    explicit KeysDown(bool shift, bool caps = false) : m_shift(shift), m_caps(caps)
    {
        // Keeps the state that was installed before, so the destructor can reinstate it. Guards
        // must therefore be destroyed in reverse order of creation.
        m_previous = SetKeyState(this);
    }
    ~KeysDown() override { SetKeyState(m_previous); }
    bool IsShiftDown() const override { return m_shift; }
    bool IsCapsLockOn() const override { return m_caps; }

private:
    bool m_shift, m_caps;
    const CKeyState* m_previous;
};

inline Bytes ArchiveOf(const std::vector<CElement*>& figures)
{
    platform::CArchive ar;
    WriteFigureList(ar, figures);
    return ar.TakeBytes();
}

inline std::vector<std::unique_ptr<CElement>> ReadArchive(const Bytes& bytes)
{
    platform::CArchive ar(bytes);
    std::vector<std::unique_ptr<CElement>> figures;
    ReadFigureList(ar, figures);
    return figures;
}

// Writes one figure, reads it back as a new one.
inline std::unique_ptr<CElement> RoundTrip(CElement& figure)
{
    auto figures = ReadArchive(ArchiveOf({&figure}));
    EXPECT_EQ(figures.size(), 1u);
    // If the read yields no figure, the failed EXPECT above is reported and the caller gets
    // nullptr.
    return figures.empty() ? nullptr : std::move(figures[0]);
}

inline bool Near(Vec2 a, Vec2 b, double tolerance = 1e-9)
{
    // std::abs of the complex difference is the Euclidean distance, so the check is a closed disc
    // of radius tolerance around b.
    return std::abs(a - b) <= tolerance;
}

}  // namespace figuretest
