#pragma once
// The box: a rectangle centred on its position and turned by its direction, the base of every
// area figure. Its corners are offsets in its own frame; corner 2 is the extent (ex, ey), and
// W = 2 ey, H = 2 ex keep the sign of the extent. Sampling runs over an integer grid of
// floor(|W| + 0.5) + 1 columns and floor(|H| + 0.5) + 1 rows from the smallest corner offsets.
//
// The tracing seeds, the sampling box and the scan box behave exactly like a box and differ in
// class and kind only (the sampling box never uses the smoothing kernel).

#include "figure/Segment.h"

class CBox : public CSegment {
public:
    CBox() = default;
    // (x1, y1) is the centre, (x2, y2) a corner.
    CBox(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);

    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
    bool ValuesFitFile() const override;
    // Also the remembered image, the corners and the grid; the grey buffer and the profile go.
    void CopyFrom(const CElement& other) override;
    GridSize GetGridSize(int n) const override;
    ViewPoint GetExpandHandle(double zoom) const override;
    ViewPoint GetHExpandHandle(double zoom) const override;
    ViewPoint GetVExpandHandle(double zoom) const override;
    // Turns the half that holds corner 2 towards the point.
    void RotateTo(double x, double y) override;
    void DragHandleTo(double x, double y) override;
    ViewRect GetInvalidRect(double zoom, int dragging) const override;
    int IsBox() const override;
    void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected) override;
    void DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom) override;
    void DrawOutline(CDrawSurface& dc, double zoom) override;
    int GetColumns() const override;
    int GetRows() const override;
    Vec2 GetPoint(int selector, int flag) const override;
    // Lowers `limit` to a fifth of the samples; null (outs untouched) without samples.
    const double* SampleAreaLimited(const CDib* image, int& outside, int& limit) override;
    const double* SampleArea(const CDib* image, int& outside) override;
    double* AllocAreaBuffer() override;
    int GetOutsideCount() const override;
    // The grid is kept while only the position or the direction changes: the sample points
    // are offsets in the figure's own frame.
    int BuildAreaSamples() override;
    int BuildRowSamples(int n) override;
    // An unturned full grid on whole pixels is read row by row; anything else point by point.
    int SampleGrey(const CDib* image) override;
    // The mean over the grid; 0 (and a sum of 0) when there is nothing to sample. Only the
    // samples that can lie on the image are read; the others read 0 and count as outside.
    double MeanBrightness(const CDib* image, double& sum) override;
    void FormatFields(CFigureFields& fields, int scaled, double scale) const override;
    int ParseFields(CFigureFields& fields, int scaled, double scale) override;

    Vec2 GetExtent() const { return m_corners[2]; }

protected:
    // floor(|size| + 0.5) + extra, saturated (a broken size gives 0).
    static int GridCount(double size, int extra);
    // columns x rows, or 0 when the grid is larger than a figure may sample.
    static int GridProduct(int columns, int rows);
    // The image point of an offset in the figure's frame, and its view point.
    Vec2 ImagePointOf(Vec2 offset) const { return m_position + VecRotate(offset, m_direction); }
    ViewPoint ViewPointOf(Vec2 offset, double zoom) const
    {
        return ImageToView(ImagePointOf(offset), zoom);
    }
    // The corners of a box around the centre with corner 2 = extent, W, H and the grid; the
    // sample count too when `setCount` is set.
    void LayOutBox(Vec2 extent, bool setCount);
    // The smallest corner offsets, where the grid starts.
    Vec2 GridOrigin() const;
    // W, H and the grid from the corners just read (W = 2 ey, H = 2 ex of corner 2).
    virtual void TakeSizesFromCorners();
    // An unturned full grid on whole pixels of a directly read image: its pixels read row by
    // row into the grey buffer, their total in `total` and the outside count kept. False, with
    // nothing read, for any other grid.
    bool ReadWholePixels(const CDib& image, long long& total);
    // The labels beside the two size fields.
    static void SetLabels(CFigureFields& fields, const char* first, const char* second);
    // Reads a typed size into pixels, marking the field "????" when it does not read.
    static bool ReadSize(std::string& field, int scaled, double scale, double& pixels);
    // False, with "????" in the width or height field (the larger grid side), when a grid of
    // these sizes holds more points than a figure samples.
    static bool GridFits(CFigureFields& fields, int columns, int rows);
    // The points were built for the present grid, as far as the grid's inputs tell.
    bool GridIsCurrent() const;
    // `fullGrid`: the points are every point of the grid, row after row.
    void RememberGrid(bool fullGrid);
    void ForgetGrid() { m_gridBuilt = false; }
    // Whether BuildAreaSamples builds every point of the grid (an ellipse keeps those inside).
    virtual bool SamplesFullGrid() const { return true; }
    // The mean by building and reading every sample, for grids of only some points.
    double MeanOfBuiltSamples(const CDib& image, double& sum);
    // An unturned grid at `origin` on whole pixels of a directly read image without the kernel:
    // the total of its pixels on the image and the count of the others. False for any other.
    bool SumWholePixels(const CDib& image, Vec2 origin, double& sum, long long& outside) const;

private:
    void DrawPolygonAround(CDrawSurface& dc, Vec2 origin, double zoom) const;

    // What the sample points were last built from.
    bool m_gridBuilt = false;
    bool m_fullGrid = false;
    std::array<Vec2, 4> m_gridCorners{};
    int m_gridColumns = 0;
    int m_gridRows = 0;
};

class CBoxTrace : public CBox {
public:
    using CBox::CBox;
    const CFigureClass* GetRuntimeClass() const override;
};

// A tracing box under another name; files decide which of the two a figure is.
class CBoxTraceFilter : public CBoxTrace {
public:
    using CBoxTrace::CBoxTrace;
    const CFigureClass* GetRuntimeClass() const override;
};

// Brightness sampling for the tone pane: never through the smoothing kernel, also after loading.
class CBoxSampling : public CBox {
public:
    CBoxSampling();
    CBoxSampling(double x1, double y1, double x2, double y2, COLORREF penColor, int penWidth);
    const CFigureClass* GetRuntimeClass() const override;
    void Serialize(platform::CArchive& ar) override;
};

// The scan box of density profiles.
class CBoxProfile : public CBox {
public:
    using CBox::CBox;
    const CFigureClass* GetRuntimeClass() const override;
};
