/*
 * Keeps the image tool bar's state and logic apart from its window: the paint colour in RGB or
 * grey, the texts of the hovered and selected figures, and the link to the image view. The window
 * is reached through the View set with SetView. The image view is reached through a program-wide
 * link that falls back to a do-nothing one, so every call works before either exists. The selected
 * figure is held as an address and resolved again through FindDocumentFigure or the view's figure
 * under edit before any use. Applying edited fields records an undo entry, parses the texts into
 * the figure and asks all views to redraw.
 */
#include "shell/ImageToolBar.h"

#include "document/ZorvelDoc.h"
#include "figure/ToolTable.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>

namespace {

// The fallback link: its methods do nothing and FigureUnderEdit gives null, so ImageViewLink never
// has to return null.
CImageViewLink g_noView;
CImageViewLink* g_viewLink = &g_noView;

// Each layer has its own array of figure lists; any layer but the reference one means the image
// layer.
std::span<CFigureList> LayerLists(CZorvelDoc& doc, int layer)
{
    return layer == LAYER_REF ? std::span<CFigureList>(doc.m_refFigures)
                              : std::span<CFigureList>(doc.m_bmpFigures);
}

CFigureList* ListOfEntry(CZorvelDoc& doc, const ToolEntry& entry)
{
    std::span<CFigureList> lists = LayerLists(doc, entry.layer);
    // A tool-table row whose index falls outside its layer's lists has no list.
    if (entry.index < 0 || static_cast<std::size_t>(entry.index) >= lists.size())
        return nullptr;
    return &lists[static_cast<std::size_t>(entry.index)];
}

bool IsPaintKind(int kind)
{
    // The paint kinds are the contiguous ids from ID_FIG_BXPAINTSMPL through ID_FIG_ELPAINTVAL,
    // both included.
    return kind >= ID_FIG_BXPAINTSMPL && kind <= ID_FIG_ELPAINTVAL;
}

}  // namespace

void SetImageViewLink(CImageViewLink* link)
{
    // Null installs the do-nothing link again.
    g_viewLink = link ? link : &g_noView;
}

CImageViewLink& ImageViewLink()
{
    return *g_viewLink;
}

CImageToolUpper& ImageToolUpper()
{
    // Built on the first call and shared by every caller.
    static CImageToolUpper bar;
    return bar;
}

FigurePlace LocateFigure(CZorvelDoc& doc, const CElement* figure)
{
    FigurePlace place;
    if (!figure)
        return place;
    // Image-layer rows are searched before reference-layer rows, each in tool-table order; the
    // first list holding the figure wins.
    for (int layer : {LAYER_BMP, LAYER_REF}) {
        const ToolLayerRange range = GetToolLayerRange(layer);
        for (int row = range.first; row < range.end; ++row) {
            ToolEntry& entry = theToolTable[static_cast<std::size_t>(row)];
            CFigureList* list = ListOfEntry(doc, entry);
            if (!list || list->empty() || !list->Contains(figure))
                continue;
            place.layer = layer;
            place.entry = &entry;
            // IndexOf is 0-based, so the first figure of a three-figure list reads 1 / 3.
            place.position = static_cast<int>(list->IndexOf(figure)) + 1;
            place.count = static_cast<int>(list->size());
            return place;
        }
    }
    // A figure found in no list is placed after the end of its kind's list: with 3 figures there
    // it gets position 4 and count 3, which Describe shows as "4 / 4".
    int layer = doc.m_nActiveLayer;
    place.entry = doc.FindToolEntryAnyLayer(figure->GetKind(), layer);
    place.layer = layer;
    const CFigureList* list = place.entry ? ListOfEntry(doc, *place.entry) : nullptr;
    place.count = list ? static_cast<int>(list->size()) : 0;
    place.position = place.count + 1;
    return place;
}

CElement* FindDocumentFigure(CZorvelDoc& doc, const CElement* key)
{
    if (!key)
        return nullptr;
    for (int layer : {LAYER_BMP, LAYER_REF})
        for (CFigureList& list : LayerLists(doc, layer)) {
            const std::size_t i = list.IndexOf(key);
            // An index at or past the list's size means the figure is not in this list.
            if (i < list.size())
                return list[i];
        }
    return nullptr;
}

std::string CursorPositionText(Vec2 point, int width, int height)
{
    return platform::Format(" H: %.1f/%d\n V: %.1f/%d", point.imag(), width, point.real(), height);
}

std::string PixelColorText(COLORREF color)
{
    return platform::Format(" R: %3d\n G: %3d\n B: %3d", GetRValue(color), GetGValue(color),
                            GetBValue(color));
}

// ---------------------------------------------------------------------------------------------

CImageToolUpper::CImageToolUpper()
    : rgbCustom{0xFFFFFF, 0x00A5FF, 0x0040FF, 0x004080, 0x008080, 0xFFFF00, 0xFF8000, 0xFF00FF,
                0x00B400, 0x400080, 0x800080, 0x8000FF, 0x000080, 0x006400, 0x80FF00, 0x800040},
      greyCustom{0x000000, 0x181818, 0x303030, 0x404040, 0x505050, 0x606060, 0x707070, 0x808080,
                 0x909090, 0xA0A0A0, 0xB0B0B0, 0xC0C0C0, 0xD0D0D0, 0xE0E0E0, 0xF0F0F0, 0xFFFFFF}
{
}

COLORREF CImageToolUpper::GetPaintColor() const
{
    // In mono mode the paint colour is the grey with all three channels set to mono.
    return paintMode == 1 ? RGB(mono, mono, mono) : RGB(red, green, blue);
}

void CImageToolUpper::RepaintColors()
{
    if (!m_view)
        return;
    m_view->RepaintSwatch();
    m_view->RepaintColorPlate();
}

void CImageToolUpper::PickPaintColor(COLORREF color)
{
    // mono takes only the red channel here, whereas SetPaintColor averages the three.
    red = mono = GetRValue(color);
    green = GetGValue(color);
    blue = GetBValue(color);
    if (m_view)
        m_view->ShowValues();
    // Picking a colour drops the figure selection, which also refreshes the controls and disables
    // the figure fields.
    SelectFigure(nullptr);
    RepaintColors();
}

void CImageToolUpper::SetPaintColor(COLORREF color)
{
    red = GetRValue(color);
    green = GetGValue(color);
    blue = GetBValue(color);
    // Integer average: RGB(10, 20, 40) gives mono 70 / 3 = 23.
    mono = (red + green + blue) / 3;
    if (m_view)
        m_view->ShowValues();
    RepaintColors();
}

void CImageToolUpper::SetPaintMode(int mode)
{
    // Any mode other than 0 counts as mono.
    paintMode = mode == 0 ? 0 : 1;
    RepaintColors();
    ShowPaintColorStatus();
}

void CImageToolUpper::UseRgbMode()
{
    paintMode = 0;
    if (m_view)
        m_view->ShowValues();
    RepaintColors();
}

bool CImageToolUpper::OnColorValueEdited(ColorField field, std::string_view text)
{
    // With no window or an empty text, nothing is stored and the edit is accepted.
    if (!m_view || text.empty())
        return true;
    std::size_t used = 0;
    // At most 1023 characters are parsed; used counts the characters ToInt consumed, and 0 leaves
    // the stored value as it was.
    const int value = platform::ToInt(text.substr(0, 1023), &used);
    if (used == 0)
        return true;
    // A value outside 0 .. 255 is stored held to the range: typing 300 stores 255, repaints, then
    // shows the message, rewrites the field with 255 and returns false.
    const int clamped = std::clamp(value, 0, 255);
    // Any field other than Red, Green or Blue writes mono.
    int* stored = field == Red ? &red : field == Green ? &green : field == Blue ? &blue : &mono;
    // The swatch, plate and status are redrawn only when the stored value actually changes.
    if (clamped != *stored) {
        *stored = clamped;
        RepaintColors();
        ShowPaintColorStatus();
    }
    if (clamped == value)
        return true;
    platform::MessageBox(kColorRangeMessage);
    m_view->ShowValues();
    return false;
}

void CImageToolUpper::ChoosePaintColor()
{
    const COLORREF current = GetPaintColor();
    // The dialog starts from the current colour and the custom colours of the active mode.
    const COLORREF chosen = ChooseColorWithCustom(paintMode == 0 ? rgbCustom : greyCustom, current);
    // Getting the current colour back leaves every value and the display as they were.
    if (chosen == current)
        return;
    if (paintMode == 0) {
        red = GetRValue(chosen);
        green = GetGValue(chosen);
        blue = GetBValue(chosen);
    } else {
        // In mono mode the chosen colour becomes its integer channel average; red, green and blue
        // keep their values.
        mono = (GetRValue(chosen) + GetGValue(chosen) + GetBValue(chosen)) / 3;
    }
    if (m_view)
        m_view->ShowValues();
    ShowPaintColorStatus();
    RepaintColors();
}

std::string CImageToolUpper::PaintColorStatus() const
{
    return paintMode == 0 ? platform::Format("r: %d  g: %d  b: %d", red, green, blue)
                          : platform::Format("mono: %d", mono);
}

void CImageToolUpper::ShowPaintColorStatus() const
{
    platform::SetStatusText(PaintColorStatus(), 0);
}

void CImageToolUpper::ShowCursorPixel(Vec2 point, int width, int height, COLORREF color)
{
    if (m_view)
        m_view->ShowCursorTexts(CursorPositionText(point, width, height), PixelColorText(color));
}

// ---------------------------------------------------------------------------------------------
// Figures

CElement* CImageToolUpper::GetSelectedFigure() const
{
    // The stored address is first looked for in the document's lists; only when it is absent there
    // does the view's figure under edit count, and only if it has the same address.
    if (!m_selected || !m_doc)
        return nullptr;
    if (CElement* figure = FindDocumentFigure(*m_doc, m_selected))
        return figure;
    CElement* edited = ImageViewLink().FigureUnderEdit();
    return edited == m_selected ? edited : nullptr;
}

bool CImageToolUpper::IsVisible(const CElement* key) const
{
    // Membership in the document's visible list is tested by address alone.
    if (!key || !m_doc)
        return false;
    const FigureList& visible = m_doc->m_visibleFigures;
    return std::find(visible.begin(), visible.end(), key) != visible.end();
}

std::string CImageToolUpper::Describe(const CElement* figure) const
{
    // A figure with no tool-table row shows an empty name; the total never drops below the
    // position, so a figure past its list's end reads position / position.
    const FigurePlace place = LocateFigure(*m_doc, figure);
    return platform::Format("%s  %d / %d", place.entry ? place.entry->name : "", place.position,
                            std::max(place.count, place.position));
}

void CImageToolUpper::ShowHoveredFigure(const CElement* figure)
{
    if (!m_view || !m_doc)
        return;
    const CElement* selected = GetSelectedFigure();
    if (figure) {
        std::string text = Describe(figure);
        // The suffix tells whether the hovered figure is the selected one, whether some other
        // figure is selected, or how to select it.
        text += figure == selected ? "\nto be customized."
                : selected         ? "\ntouched."
                                   : "\nKEY [ C ] to Customize.";
        CFigureFields shown;
        // The texts are formatted into a local copy in the bar's units with the document's scale,
        // so the selected figure's bound fields keep their texts.
        figure->FormatFields(shown, units, m_doc->m_params.scale);
        m_view->ShowFigureTexts(text, shown);
        m_view->EnableFigureFields(true);
    } else {
        // With nothing hovered, the fields stay enabled only while a figure is selected, so its
        // bound texts remain editable.
        m_view->EnableFigureFields(selected != nullptr);
    }
}

void CImageToolUpper::SelectFigure(CElement* figure)
{
    if (m_selected && IsVisible(m_selected)) {
        // In the visible list, so it is still a live figure.
        const FigureList& visible = m_doc->m_visibleFigures;
        // The highlight call gets the visible list's own non-const pointer rather than the stored
        // const key.
        ImageViewLink().UnhighlightFigure(*std::find(visible.begin(), visible.end(), m_selected));
    }
    m_selected = figure;
    if (figure && m_doc) {
        description = Describe(figure) + "\nto be customized.";
        // The fields are reset before formatting, so texts this kind does not fill go back to
        // their defaults instead of keeping the previous figure's.
        fields = CFigureFields();
        figure->FormatFields(fields, units, m_doc->m_params.scale);
    } else {
        // Without a document nothing can be selected: a non-null figure is dropped as well.
        m_selected = nullptr;
        description = "----";
        fields.hy = fields.vx = fields.value1 = fields.value2 = fields.angle = "----";
        fields.label1 = fields.label2 = "--";
    }
    if (m_view) {
        m_view->ShowValues();
        m_view->EnableFigureFields(m_selected != nullptr);
    }
}

void CImageToolUpper::OnFigureReleased(const CElement* figure)
{
    // Releasing any figure but the selected one disables the fields; releasing the selected one
    // keeps them enabled.
    if (m_view && figure != GetSelectedFigure())
        m_view->EnableFigureFields(false);
}

void CImageToolUpper::RefreshSelection()
{
    if (!m_selected || !m_doc)
        return;
    // A selection still in the visible list is highlighted again; one the view is editing is kept
    // without a highlight; any other is dropped.
    if (IsVisible(m_selected)) {
        const FigureList& visible = m_doc->m_visibleFigures;
        ImageViewLink().HighlightFigure(*std::find(visible.begin(), visible.end(), m_selected));
        return;
    }
    if (ImageViewLink().FigureUnderEdit() == m_selected)
        return;
    SelectFigure(nullptr);
}

void CImageToolUpper::OnUnits(int newUnits)
{
    units = newUnits == 1 ? 1 : 0;
    // Switching to real size first sends HINT_CALC_IMPORT_XY to all views; switching to pixels
    // sends nothing.
    if (units == 1 && m_doc)
        m_doc->UpdateAllViews(nullptr, HINT_CALC_IMPORT_XY);
    // Reselecting the same figure reformats its description and fields in the new units, and
    // clears the selection when the figure is gone.
    SelectFigure(GetSelectedFigure());
}

bool CImageToolUpper::ReadControls(const ControlTexts& texts)
{
    int values[4];
    const std::string* inputs[4] = {&texts.red, &texts.green, &texts.blue, &texts.mono};
    // All four texts are parsed before anything is stored, so any failure leaves every bound value
    // as it was.
    for (int i = 0; i < 4; ++i) {
        const std::optional<int> v = platform::ParseInt(*inputs[i]);
        if (!v) {
            platform::MessageBox(platform::kIntParseMessage, platform::kAppCaption,
                                 platform::Icon::Warning);
            return false;
        }
        values[i] = *v;
    }
    if (values[2] < 0 || values[2] > 255) {
        platform::MessageBox(platform::IntRangeMessage(0, 255), platform::kAppCaption,
                             platform::Icon::Warning);
        return false;
    }
    red = values[0];
    green = values[1];
    blue = values[2];
    mono = values[3];
    // Any paint mode but 0 is mono, and any units but 1 are pixels.
    paintMode = texts.paintMode == 0 ? 0 : 1;
    colorPlateShown = texts.colorPlateShown ? 1 : 0;
    units = texts.units == 1 ? 1 : 0;
    fields = texts.fields;
    return true;
}

int CImageToolUpper::OnApply()
{
    // Returns 0 with nothing changed when no figure is selected, there is no document, or the
    // scale is unusable.
    CElement* figure = GetSelectedFigure();
    if (!figure || !m_doc)
        return 0;
    const double scale = m_doc->m_params.scale;
    // Refuses NaN and infinities as well as values below the least normal double.
    if (!(scale >= DBL_MIN) || !std::isfinite(scale))
        return 0;
    // The layer holding the figure becomes the active one (the kind bar and the layer bars
    // follow); a figure in no list keeps the active layer.
    int layer = m_doc->m_nActiveLayer;
    m_doc->FindFigureList(figure, layer);
    const int kind = figure->GetKind();
    if (ToolEntry* entry = m_doc->FindToolEntry(kind, layer)) {
        // A row marked selectOnAdd is switched on when one of its figures is applied, and the host
        // then refreshes that kind's controls.
        if (entry->selectOnAdd && !entry->selected)
            entry->selected = 1;
        m_doc->Host().UpdateKind(*entry);
    }
    if (IsPaintKind(kind)) {
        // Applying a paint figure also switches on the image-layer row of every other paint kind,
        // whatever their selectOnAdd.
        for (int other = ID_FIG_BXPAINTSMPL; other <= ID_FIG_ELPAINTVAL; ++other) {
            if (other == kind)
                continue;
            if (ToolEntry* entry = m_doc->FindToolEntry(other, LAYER_BMP)) {
                entry->selected = 1;
                m_doc->Host().UpdateKind(*entry);
            }
        }
    }
    // The clone is taken before ParseFields, so the undo record holds the figure as it was before
    // the edit; swapping the two steps would record the edited state.
    m_doc->PushUndoRecord(m_doc->GetUndoList(layer), UNDO_CHANGED, kind, nullptr, figure->Clone(),
                          figure, nullptr);
    figure->ParseFields(fields, units, scale);
    m_doc->UpdateAllViews(nullptr, HINT_REDRAW_IMAGE);
    return 1;
}

void CImageToolUpper::SetColorPlateShown(bool shown)
{
    colorPlateShown = shown ? 1 : 0;
    if (m_view)
        m_view->ShowValues();
}
