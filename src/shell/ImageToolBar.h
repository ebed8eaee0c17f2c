#pragma once
// The image tool bar ("Image Tool Upper", the paint brush bar) without its window: the position
// and colour of the pixel under the mouse, the paint colour (RGB or a grey level), and the text
// fields of the figure under the mouse and of the selected figure, which the user may edit and
// apply.
//
// The selected figure is kept only as a key: every use looks it up again among the document's
// figures (and the image view's figure under edit), so a figure deleted meanwhile is simply no
// longer selected.

#include "document/DocumentDialogs.h"
#include "figure/Element.h"

#include <string>
#include <string_view>

class CZorvelDoc;
struct ToolEntry;

// What the shell asks of the image view; the view installs itself (until then nothing happens).
class CImageViewLink {
public:
    virtual ~CImageViewLink() = default;
    virtual void HighlightFigure(CElement* figure) {}
    virtual void UnhighlightFigure(CElement* figure) {}
    // Repaints the figure's area at the current zoom.
    virtual void InvalidateFigure(CElement* figure) {}
    // The figure the view is editing right now, or null.
    virtual CElement* FigureUnderEdit() const { return nullptr; }
};
// Installs the image view's link (null: the do-nothing one).
void SetImageViewLink(CImageViewLink* link);
CImageViewLink& ImageViewLink();

// Where a figure stands: its layer, tool-table row, 1-based place and the list's count.
struct FigurePlace {
    int layer = 0;
    ToolEntry* entry = nullptr;
    int position = 0;
    int count = 0;
};
// The first image-layer list (in row order) that holds the figure, else the first reference-
// layer one; else the list of its kind on the active layer (position: count + 1). The active
// layer is not changed.
FigurePlace LocateFigure(CZorvelDoc& doc, const CElement* figure);
// Whether one of the document's lists holds the figure (compared by address only).
CElement* FindDocumentFigure(CZorvelDoc& doc, const CElement* key);

// The status texts of the pixel under the mouse: H is the image point's y (the column) over the
// width, V its x (the row) over the height.
std::string CursorPositionText(Vec2 point, int width, int height);
std::string PixelColorText(COLORREF color);

inline constexpr const char* kColorRangeMessage = "0 - 255 の範囲で入力して下さい。!\n";

class CImageToolUpper {
public:
    enum ColorField { Red, Green, Blue, Mono };

    class View {
    public:
        virtual ~View() = default;
        // The controls show the bar's values (bound texts, description, mode, units ...).
        virtual void ShowValues() = 0;
        virtual void RepaintSwatch() = 0;
        virtual void RepaintColorPlate() = 0;
        virtual void ShowCursorTexts(const std::string& position, const std::string& color) = 0;
        // Texts written straight into the figure controls (the bound values keep theirs).
        virtual void ShowFigureTexts(const std::string& description, const CFigureFields& f) = 0;
        virtual void EnableFigureFields(bool on) = 0;
    };

    // What the controls hold when they are read back.
    struct ControlTexts {
        std::string red, green, blue, mono;
        int paintMode = 1;
        int colorPlateShown = 0;
        int units = 0;
        CFigureFields fields;
    };

    CImageToolUpper();
    void SetView(View* view) { m_view = view; }
    bool HasWindow() const { return m_view != nullptr; }
    void SetDocument(CZorvelDoc* doc) { m_doc = doc; }

    // ----- paint colour
    COLORREF GetPaintColor() const;
    void PickPaintColor(COLORREF color);
    void SetPaintColor(COLORREF color);
    // The radio buttons: 0 RGB, 1 mono.
    void SetPaintMode(int mode);
    // Before a colour menu draws the paint colour: RGB mode, controls and swatch refreshed.
    void UseRgbMode();
    // A colour field's text changed; false when the value was held to 0 .. 255 with the
    // message (the field then shows the value it was held to).
    bool OnColorValueEdited(ColorField field, std::string_view text);
    // The swatch took the focus: the colour dialog with the mode's custom colours.
    void ChoosePaintColor();
    std::string PaintColorStatus() const;
    void ShowPaintColorStatus() const;

    // ----- pixel under the mouse
    void ShowCursorPixel(Vec2 point, int width, int height, COLORREF color);

    // ----- figures
    void ShowHoveredFigure(const CElement* figure);
    void SelectFigure(CElement* figure);
    void OnFigureReleased(const CElement* figure);
    // The selected figure, looked up again; null when none is selected or it is gone.
    CElement* GetSelectedFigure() const;
    void RefreshSelection();
    // The units buttons: 0 pixels, 1 real size (after the controls were read back).
    void OnUnits(int units);
    // Applies the bound texts to the selected figure; 1 when applied.
    int OnApply();

    // Takes the controls' texts as the bound values; false (after the standard message) when
    // an integer field holds no integer or blue lies outside 0 .. 255.
    bool ReadControls(const ControlTexts& texts);

    // ----- the colour plate
    void SetColorPlateShown(bool shown);

    // ----- bound values
    int red = 0, green = 0, blue = 0, mono = 0;
    int paintMode = 1;
    int colorPlateShown = 0;
    int units = 0;
    CFigureFields fields;
    std::string description;

    CustomColors rgbCustom;
    CustomColors greyCustom;

private:
    std::string Describe(const CElement* figure) const;
    void RepaintColors();
    bool IsVisible(const CElement* key) const;

    View* m_view = nullptr;
    CZorvelDoc* m_doc = nullptr;
    // The selected figure's address, never dereferenced before it is found again.
    const CElement* m_selected = nullptr;
};

// The program's image tool bar.
CImageToolUpper& ImageToolUpper();
