#pragma once
// CElement, the base of every figure drawn on an image. The rest of the program never looks
// inside a figure: it creates, draws, hit-tests, moves, edits, samples and stores figures through
// the virtual operations declared here (in the order of the old virtual table), and each family
// overrides what its shape needs.
//
// Coordinates are image pixels (Vec2.h): x the row, y the column. A figure owns its sample
// points, its profile image and its attachment; it never owns the chain neighbours that m_prev
// and m_next name, nor the image it last sampled.

#include "figure/DrawSurface.h"
#include "figure/FigureClass.h"
#include "figure/FigureGlobals.h"
#include "figure/Vec2.h"
#include "figure/ViewTransform.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class CArchive;
}

// The seven text fields of the image tool bar: the coordinates labelled "Hy" and "Vx", the two
// labels beside the size fields, the two size fields and the angle field.
struct CFigureFields {
    std::string hy;
    std::string vx;
    std::string label1;
    std::string label2;
    std::string value1;
    std::string value2;
    std::string angle;
};

// Columns and rows of a figure's sampling grid.
struct GridSize {
    int columns = 0;
    int rows = 0;
    friend bool operator==(const GridSize&, const GridSize&) = default;
};

// Something attached to a figure and deleted with it.
class CFigureAttachment {
public:
    virtual ~CFigureAttachment() = default;
};

// Counts every change to what a figure's point marker is made of (position, pen, fill, highlight)
// and every figure made or destroyed. A view keeps the markers it worked out while the count
// stands still, instead of asking each figure on each paint.
std::uint64_t FigureEditCount();

class CElement {
public:
    // A figure at (x, y); the handle offset starts at (x, y) too.
    CElement(double x, double y, COLORREF penColor, int penWidth);
    // The empty figure the archive fills: everything zero, defaults elsewhere.
    CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    virtual const CFigureClass* GetRuntimeClass() const;
    virtual ~CElement();
    virtual void Serialize(platform::CArchive& ar);
    // Every value Serialize writes is one a file may carry (IsSaneFigureValue, the pen width
    // within kMaxFigurePenWidth): the one rule of what is written and what is read.
    virtual bool ValuesFitFile() const;
    // Takes the other figure's attributes (its own class's fields too in the families); never
    // its profile image, attachment, remembered image or sample points.
    virtual void CopyFrom(const CElement& other);
    // The fill colour of a filled figure, else the pen colour.
    virtual void SetColor(COLORREF color);
    // Puts this point back between the neighbours its links name.
    virtual void Relink();
    // Takes this point out of its chain, keeping its own links. Neighbours that do not point
    // back at it (it is a copy) are left alone.
    virtual void Unlink();
    virtual int ClearLinks();
    // A new figure of the same class with the same data; the caller owns it.
    virtual std::unique_ptr<CElement> Clone() const;
    // Clone; chain points link the copy in after themselves.
    virtual std::unique_ptr<CElement> CloneAfter();
    // The tool-table kind; 32908 ("None") for the base.
    virtual int GetKind() const;
    virtual GridSize GetGridSize(int n) const;
    virtual void SetPosition(double x, double y);
    virtual Vec2 GetPosition() const;
    virtual Vec2 GetEndPoint() const;
    // Draws the figure (DrawFigure) and returns the device point of its active handle.
    virtual ViewPoint Draw(CDrawSurface& dc, double zoom, const CElement* selected, int tracking);
    // Draws the figure: what Draw draws, for callers that do not want the handle.
    void DrawFigure(CDrawSurface& dc, double zoom, const CElement* selected, int tracking);
    // True when Draw(dc, zoom, nullptr, 0) on a surface that does not XOR draws nothing but a
    // point marker, which `marker` then holds; false for every figure that draws more.
    virtual bool GetMarker(double zoom, FigureMarker& marker) const;
    virtual ViewPoint GetExpandHandle(double zoom) const;
    virtual ViewPoint GetMoveHandle(double zoom) const;
    virtual ViewPoint GetHExpandHandle(double zoom) const;
    virtual ViewPoint GetVExpandHandle(double zoom) const;
    virtual ViewPoint GetRotateHandle(double zoom) const;
    virtual ViewPoint GetExpandHandleDP(const CDrawSurface& dc, double zoom) const;
    virtual ViewPoint GetMoveHandleDP(const CDrawSurface& dc, double zoom) const;
    virtual ViewPoint GetHExpandHandleDP(const CDrawSurface& dc, double zoom) const;
    virtual ViewPoint GetVExpandHandleDP(const CDrawSurface& dc, double zoom) const;
    // The base maps GetVExpandHandle, not GetRotateHandle.
    virtual ViewPoint GetRotateHandleDP(const CDrawSurface& dc, double zoom) const;
    virtual void RotateTo(double x, double y);
    virtual double NormalizeAngle(double angle);
    // The view's drag states 6, 9 and 10 are stored as EDIT_MOVE.
    virtual void SetEditMode(int mode);
    virtual void BeginRotate();
    virtual void MoveBy(double dx, double dy);
    // The base leaves the figure where it is: a point has no handle to pull.
    virtual void DragHandleTo(double x, double y);
    virtual ViewRect GetInvalidRect(double zoom, int dragging) const;
    // The device rectangle of the active handle; records the handle's offset from the position.
    virtual ViewRect GetHandleRect(const CDrawSurface& dc, double zoom, ViewPoint& handle);
    virtual ViewPoint DrawHandle(CDrawSurface& dc, double zoom, const CElement* selected);
    virtual int IsFilled() const;
    virtual int IsPaint() const;
    virtual int IsDot() const;
    virtual int IsChain() const;
    virtual int IsLine() const;
    virtual int IsBox() const;
    // Paints the figure's area at zoom 1 with its position moved by -(originX, originY).
    virtual void FillRegion(CDrawSurface& dc, double originX, double originY, int selector);
    virtual void SetPenColor(COLORREF color);
    virtual void SetFillColor(COLORREF color);
    virtual void DrawShape(CDrawSurface& dc, double zoom, const CElement* selected);
    virtual ViewPoint GetPivotPoint(double zoom) const;
    virtual ViewPoint GetFarEndPoint(double zoom) const;
    virtual void DrawOutlineAt(CDrawSurface& dc, double x, double y, double zoom);
    virtual void DrawGuideLine(CDrawSurface& dc, ViewPoint from, ViewPoint to, double zoom);
    virtual void DrawLine(CDrawSurface& dc, ViewPoint from, ViewPoint to);
    virtual void SetPrev(CElement* prev);
    virtual void SetNext(CElement* next);
    virtual CElement* GetPrev() const;
    virtual CElement* GetNext() const;
    virtual void HideLink();
    virtual void ShowLink();
    virtual void SampleFillColor(const CDib* image);
    virtual void DrawOutline(CDrawSurface& dc, double zoom);
    virtual double GetWidth() const;
    virtual int GetColumns() const;
    virtual double GetHeight() const;
    virtual int GetSampleCount() const;
    virtual int GetRows() const;
    virtual void SetAngle(double radians);
    virtual double GetAngle() const;
    virtual double GetAngleDegrees() const;
    virtual double GetLength() const;
    virtual void SetLength(double length);
    virtual ViewRect GetImageRect(const CDib* image, double zoom) const;
    virtual Vec2 GetImageOrigin() const;
    virtual int GetPointCount() const;
    virtual Vec2 GetPoint(int selector, int flag) const;
    virtual const double* SampleAreaLimited(const CDib* image, int& outside, int& limit);
    virtual const double* SampleArea(const CDib* image, int& outside);
    virtual int SampleAreaColor(const CDib* image, int flag);
    // Samples the sample points; returns how many read outside the image.
    virtual int SampleGrey(const CDib* image);
    virtual const double* SampleColor(const CDib* image);
    virtual double* AllocAreaBuffer();
    virtual double* AllocSampleBuffer();
    virtual double* AllocColorBuffer();
    virtual int GetOutsideCount() const;
    virtual int AverageRows();
    virtual const double* GetProfile() const;
    virtual COLORREF GetPenColor() const;
    virtual COLORREF GetFillColor() const;
    virtual COLORREF GetBrushColor(int selector) const;
    virtual int BuildLineSamples(int rows);
    virtual int BuildAreaSamples();
    virtual int BuildRowSamples(int n);
    virtual double MeanBrightness(const CDib* image, double& sum);
    virtual double GetMeanBrightness(const CDib* image);
    virtual double GetTotalBrightness(const CDib* image);
    virtual void ForgetImage();
    virtual void FormatFields(CFigureFields& fields, int scaled, double scale) const;
    // 1 when every field read; a field that does not hold one sane number gets "????".
    virtual int ParseFields(CFigureFields& fields, int scaled, double scale);
    virtual CDib* GetProfileImage() const;
    virtual CFigureAttachment* GetAttachment() const;

    // Plain accessors
    int GetPenWidth() const { return m_penWidth; }
    int GetEditMode() const { return m_editMode; }
    Vec2 GetHandleOffset() const { return m_handleOffset; }
    int IsHighlighted() const { return m_highlighted; }
    void SetHighlighted(int on)
    {
        m_highlighted = on;
        MarkEdited();
    }
    int IsLinkShown() const { return m_showLink; }
    int UsesFilter() const { return m_useFilter; }
    void SetUseFilter(int on) { m_useFilter = on; }
    const CDib* GetLastImage() const { return m_lastImage; }
    Vec2 GetCorner(int i) const { return m_corners[static_cast<std::size_t>(i & 3)]; }
    const std::vector<Vec2>& GetSamplePoints() const { return m_samplePoints; }
    void SetAttachment(std::unique_ptr<CFigureAttachment> attachment)
    {
        m_attachment = std::move(attachment);
    }

protected:
    // Every write to m_penColor, m_penWidth, m_position, m_filled or m_highlighted is followed
    // by this (FigureEditCount).
    static void MarkEdited() { s_editCount.fetch_add(1, std::memory_order_relaxed); }
    // The chain part of a record: the two link flags, and on loading the relinking through
    // LastChainPoint.
    void SerializeChainPart(platform::CArchive& ar);
    // Unlink, for destructors of chain points.
    void UnlinkFromNeighbours();
    // The handle of the edit mode (Draw, GetHandleRect).
    ViewPoint ActiveHandle(double zoom) const;
    // Reads a text field as one finite number; marks it "????" when it does not hold one.
    static bool ReadField(std::string& field, double& value);
    // A typed coordinate or size in pixels: scaled ones are multiplied by UnitScaleInverse and
    // divided by the scale. Marks the field "????" when the result is no sane figure value.
    static bool FieldToPixels(std::string& field, double typed, int scaled, double scale,
                              double& pixels);
    static std::string FormatCoordinate(double value, int scaled, double scale);

    COLORREF m_penColor = 0;
    COLORREF m_fillColor = 0;
    int m_penWidth = 0;
    Vec2 m_position;
    int m_editMode = EDIT_EXPAND;
    int m_filled = 0;
    int m_showLink = 1;
    CElement* m_prev = nullptr;
    CElement* m_next = nullptr;
    int m_highlighted = 0;
    const CDib* m_lastImage = nullptr;
    int m_useFilter = 1;
    std::unique_ptr<CDib> m_profileImage;
    std::unique_ptr<CFigureAttachment> m_attachment;
    std::vector<Vec2> m_samplePoints;
    int m_sampleCount = 0;
    std::array<Vec2, 4> m_corners{};
    Vec2 m_handleOffset;

private:
    friend std::uint64_t FigureEditCount();
    inline static std::atomic<std::uint64_t> s_editCount{0};
};
