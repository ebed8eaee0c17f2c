/*
 * Tests CImageToolUpper, the image tool bar, against a real CZorvelDoc with recording fakes around
 * it. FakeView counts repaints and keeps the texts it is given. LinkLog records highlight calls
 * and decides which figure the image view reports as under edit. HintLog collects document hints,
 * and KindBar records tool kind updates. Before each test the fixture resets both layers' tool
 * entries, wires the bar to the view and document, and installs the link and observer. The last
 * two are removed again afterwards.
 */
#include "shell/ImageToolBar.h"

#include "document/ZorvelDoc.h"
#include "figure/Box.h"
#include "figure/BoxPaint.h"
#include "figure/Dot.h"
#include "figure/ToolTable.h"
#include "platform/Ui.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Collects every hint the document broadcasts, so a test can check which redraws an action asked
// for.
struct HintLog : CDocObserver {
    std::vector<int> hints;
    void OnUpdate(CDocObserver*, int hint, const HintPayload&) override { hints.push_back(hint); }
};

// UpdateKind records the kind of each tool entry a change touched; ShowLayer records each layer
// shown.
struct KindBar : CDocumentHost {
    std::vector<int> updated;
    std::vector<int> layers;
    void UpdateKind(const ToolEntry& e) override { updated.push_back(e.kind); }
    void ShowLayer(int layer) override { layers.push_back(layer); }
};

// The counters let a test see that a call repainted the swatch, the plate or the values without
// any window.
struct FakeView : CImageToolUpper::View {
    int shows = 0, swatches = 0, plates = 0;
    std::string position, color, description;
    CFigureFields fields;
    bool enabled = false;
    void ShowValues() override { ++shows; }
    void RepaintSwatch() override { ++swatches; }
    void RepaintColorPlate() override { ++plates; }
    void ShowCursorTexts(const std::string& p, const std::string& c) override
    {
        position = p;
        color = c;
    }
    void ShowFigureTexts(const std::string& d, const CFigureFields& f) override
    {
        description = d;
        fields = f;
    }
    void EnableFigureFields(bool on) override { enabled = on; }
};

// underEdit is what FigureUnderEdit returns, so a test chooses which figure the image view claims
// to be editing.
struct LinkLog : CImageViewLink {
    std::vector<CElement*> highlighted, unhighlighted;
    CElement* underEdit = nullptr;
    void HighlightFigure(CElement* f) override { highlighted.push_back(f); }
    void UnhighlightFigure(CElement* f) override { unhighlighted.push_back(f); }
    CElement* FigureUnderEdit() const override { return underEdit; }
};

// ChooseColor copies the custom colour set it was handed into shown and returns answer. An empty
// answer acts as a cancelled dialog; the other dialogs always cancel or fail.
struct ColorDialogs : CDocumentDialogs {
    std::optional<COLORREF> answer;
    CustomColors shown{};
    int RegisterRows(const std::string&, int&) override { return kDialogCancel; }
    int RegisterConfirm(const std::string&, int&) override { return kDialogCancel; }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors& custom) override
    {
        shown = custom;
        return answer;
    }
    bool ChooseAviCodec(CAviGraphWriter&) override { return false; }
    bool ChooseAviCompression(AviCompressOptions&) override { return false; }
};

struct Fixture : ::testing::Test {
    KindBar host;
    CZorvelDoc doc{&host};
    CImageToolUpper bar;
    FakeView view;
    LinkLog link;
    HintLog log;
    platform::ScopedRecordingUi ui;
    void SetUp() override
    {
        // Resetting both layers' entries keeps a flag changed by one test out of the next, such as
        // a kind's shown flag cleared to hide figures.
        ResetToolEntries(LAYER_BMP);
        ResetToolEntries(LAYER_REF);
        bar.SetView(&view);
        bar.SetDocument(&doc);
        SetImageViewLink(&link);
        doc.AddObserver(&log);
    }
    void TearDown() override
    {
        // Both are unhooked so that neither the document nor the global link points at fixture
        // members after they are destroyed.
        doc.RemoveObserver(&log);
        SetImageViewLink(nullptr);
    }
    CElement* AddBox(int layer, double x)
    {
        // The layer is made active before registering; LocateFigure later finds the box in that
        // layer's list.
        doc.SetActiveLayer(layer);
        return doc.RegisterFigure(std::make_unique<CBox>(x, 10, x + 20, 30, 0, 1), 1, 0);
    }
};

}  // namespace

using ImageTool = Fixture;

TEST_F(ImageTool, PaintColourFollowsTheMode)
{
    // The bar starts in mono mode. SetPaintColor(RGB(255, 0, 0)) stores all four numbers, with
    // mono as the integer mean: (255 + 0 + 0) / 3 = 85.
    EXPECT_EQ(bar.paintMode, 1);
    bar.SetPaintColor(RGB(255, 0, 0));
    EXPECT_EQ(bar.mono, 85);
    EXPECT_EQ(bar.red, 255);
    // Mono mode paints grey even when red, green and blue differ.
    EXPECT_EQ(bar.GetPaintColor(), RGB(85, 85, 85));
    // Switching mode changes only which numbers GetPaintColor uses and which status text is shown.
    bar.SetPaintMode(0);
    EXPECT_EQ(bar.GetPaintColor(), RGB(255, 0, 0));
    EXPECT_EQ(ui.statusTexts.back().second, "r: 255  g: 0  b: 0");
    bar.SetPaintMode(1);
    EXPECT_EQ(ui.statusTexts.back().second, "mono: 85");
    // The four numbers stay; the swatch and the plate repaint.
    EXPECT_EQ(bar.red, 255);
    EXPECT_EQ(bar.mono, 85);
    EXPECT_GE(view.swatches, 2);
    EXPECT_GE(view.plates, 2);

    // Picking takes mono from the red value, giving 10 rather than the mean 20, and resets the
    // figure description to dashes.
    bar.PickPaintColor(RGB(10, 20, 30));
    EXPECT_EQ(bar.red, 10);
    EXPECT_EQ(bar.mono, 10);
    EXPECT_EQ(bar.green, 20);
    EXPECT_EQ(bar.blue, 30);
    EXPECT_EQ(bar.description, "----");
}

TEST_F(ImageTool, TypedColourValuesAreClampedWithAMessage)
{
    // Out-of-range numbers are clamped to 0..255 with one message, and the call returns false.
    // Text with no leading number stores 0 without a message, and "77x" keeps its leading 77.
    struct Case {
        CImageToolUpper::ColorField field;
        const char* text;
        int stored;
        bool message;
    } cases[] = {
        {CImageToolUpper::Red, "120", 120, false}, {CImageToolUpper::Red, "300", 255, true},
        {CImageToolUpper::Green, "-4", 0, true},   {CImageToolUpper::Blue, "abc", 0, false},
        {CImageToolUpper::Blue, "", 0, false},     {CImageToolUpper::Mono, "77x", 77, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.Clear();
        // Held to the range: the window gives the field the keyboard back.
        EXPECT_EQ(bar.OnColorValueEdited(c.field, c.text), !c.message);
        // The array order is red, green, blue, mono, so indexing it by ColorField relies on Red
        // through Mono being 0 to 3.
        const int values[] = {bar.red, bar.green, bar.blue, bar.mono};
        EXPECT_EQ(values[c.field], c.stored);
        EXPECT_EQ(ui.messages.size(), c.message ? 1u : 0u);
        if (c.message)
            EXPECT_EQ(ui.messages[0].text, kColorRangeMessage);
    }
    // Without the swatch's window nothing is taken.
    bar.SetView(nullptr);
    bar.OnColorValueEdited(CImageToolUpper::Red, "5");
    // Red still holds the 255 clamped from "300", so the "5" was not stored.
    EXPECT_EQ(bar.red, 255);
}

TEST_F(ImageTool, ColourDialogUsesTheModesCustomColours)
{
    ColorDialogs dialogs;
    // The previous dialogs are put back at the end, so later tests see the original object.
    CDocumentDialogs* previous = SetDocumentDialogs(&dialogs);
    // RGB(30, 60, 90) gives mono (30 + 60 + 90) / 3 = 60. An answer of RGB(60, 60, 60) therefore
    // leaves the colour unchanged, and ShowValues is not called.
    bar.SetPaintColor(RGB(30, 60, 90));
    dialogs.answer = RGB(60, 60, 60);  // the mono paint colour again: nothing happens
    const int shows = view.shows;
    bar.ChoosePaintColor();
    EXPECT_EQ(view.shows, shows);
    EXPECT_EQ(dialogs.shown[1], 0x181818u);  // the grey set in mono mode
    dialogs.answer = RGB(90, 30, 0);
    bar.ChoosePaintColor();
    // RGB(90, 30, 0) averages to 40. In mono mode only mono changes, and red keeps the 30 set
    // earlier.
    EXPECT_EQ(bar.mono, 40);
    EXPECT_EQ(bar.red, 30);  // mono mode takes only the grey
    bar.SetPaintMode(0);
    dialogs.answer = RGB(1, 2, 3);
    bar.ChoosePaintColor();
    // In RGB mode the dialog is handed a different custom set from the one used in mono mode.
    EXPECT_EQ(dialogs.shown[1], 0x00A5FFu);  // the RGB set
    EXPECT_EQ(bar.GetPaintColor(), RGB(1, 2, 3));
    SetDocumentDialogs(previous);
}

TEST_F(ImageTool, CursorTexts)
{
    bar.ShowCursorPixel(Vec2(12.5, 3.25), 640, 480, RGB(1, 22, 255));
    // The position is printed with one decimal: H carries 3.25 as "3.2" over 640, and V carries
    // 12.5 over 480. Each colour value is right-aligned in three places.
    EXPECT_EQ(view.position, " H: 3.2/640\n V: 12.5/480");
    EXPECT_EQ(view.color, " R:   1\n G:  22\n B: 255");
}

TEST_F(ImageTool, DescriptionsGiveThePlaceInTheList)
{
    CElement* first = AddBox(LAYER_BMP, 1);
    AddBox(LAYER_BMP, 2);
    CElement* third = AddBox(LAYER_BMP, 3);
    doc.SetActiveLayer(LAYER_REF);
    // LocateFigure finds the figure's layer, its 1-based place in its kind's list and that list's
    // length, even when another layer is active.
    const FigurePlace place = LocateFigure(doc, first);
    EXPECT_EQ(place.layer, LAYER_BMP);
    EXPECT_EQ(place.position, 1);
    EXPECT_EQ(place.count, 3);
    EXPECT_EQ(doc.m_nActiveLayer, LAYER_REF);  // not changed by the look-up

    // With nothing selected, hovering invites the customize key. Once a figure is selected,
    // hovering it reads "to be customized." and hovering any other figure reads "touched.".
    bar.ShowHoveredFigure(first);
    EXPECT_EQ(view.description, "Box  1 / 3\nKEY [ C ] to Customize.");
    EXPECT_TRUE(view.enabled);
    bar.SelectFigure(third);
    EXPECT_EQ(bar.description, "Box  3 / 3\nto be customized.");
    bar.ShowHoveredFigure(first);
    EXPECT_EQ(view.description, "Box  1 / 3\ntouched.");
    bar.ShowHoveredFigure(third);
    EXPECT_EQ(view.description, "Box  3 / 3\nto be customized.");
    // Hovering nothing keeps the texts; the fields stay enabled while a figure is selected.
    bar.ShowHoveredFigure(nullptr);
    EXPECT_TRUE(view.enabled);

    // A figure in no list: one past its kind's list on the active layer.
    CBox loose(0, 0, 4, 4, 0, 1);
    doc.SetActiveLayer(LAYER_BMP);
    // A figure in no list is given the place one past the end of its kind's list on the active
    // layer: 3 + 1 = 4.
    const FigurePlace outside = LocateFigure(doc, &loose);
    EXPECT_EQ(outside.position, 4);
}

TEST_F(ImageTool, SelectingNoneShowsDashesAndDisablesTheFields)
{
    CElement* box = AddBox(LAYER_BMP, 1);
    bar.SelectFigure(box);
    EXPECT_TRUE(view.enabled);
    bar.SelectFigure(nullptr);
    EXPECT_EQ(bar.description, "----");
    // Each number field is cleared to four dashes; the two labels get two dashes each.
    for (const std::string* t : {&bar.fields.hy, &bar.fields.vx, &bar.fields.value1,
                                 &bar.fields.value2, &bar.fields.angle})
        EXPECT_EQ(*t, "----");
    EXPECT_EQ(bar.fields.label1, "--");
    EXPECT_EQ(bar.fields.label2, "--");
    EXPECT_FALSE(view.enabled);
    // The visible selected figure lost its highlight.
    EXPECT_EQ(link.unhighlighted, std::vector<CElement*>{box});
}

TEST_F(ImageTool, ASelectedFigureThatWasDeletedIsNoLongerSelected)
{
    CElement* box = AddBox(LAYER_BMP, 1);
    bar.SelectFigure(box);
    ASSERT_EQ(bar.GetSelectedFigure(), box);
    bar.RefreshSelection();
    EXPECT_EQ(link.highlighted, std::vector<CElement*>{box});
    // Removed and its undo record dropped: the figure is freed.
    doc.RemoveFigure(box);
    doc.ClearUndoList(doc.GetUndoList(LAYER_BMP));
    EXPECT_EQ(bar.GetSelectedFigure(), nullptr);
    EXPECT_EQ(bar.OnApply(), 0);
    bar.RefreshSelection();
    EXPECT_EQ(bar.description, "----");
    // The image view's figure under edit keeps the selection.
    CElement* other = AddBox(LAYER_BMP, 5);
    bar.SelectFigure(other);
    doc.RebuildVisibleFigureLists();
    // Hiding the box kind and rebuilding the visible lists takes the figure out of view.
    // RefreshSelection then keeps it selected only while the link reports it as under edit.
    FindToolEntry(ID_FIG_BOX, LAYER_BMP)->shown = 0;
    doc.RebuildVisibleFigureLists();
    link.underEdit = other;
    bar.RefreshSelection();
    EXPECT_EQ(bar.GetSelectedFigure(), other);
    link.underEdit = nullptr;
    bar.RefreshSelection();
    EXPECT_EQ(bar.GetSelectedFigure(), nullptr);
}

TEST_F(ImageTool, ApplyParsesTheFieldsWithAnUndoRecord)
{
    CElement* box = AddBox(LAYER_BMP, 1);
    doc.SetActiveLayer(LAYER_REF);
    bar.SelectFigure(box);
    const std::size_t undo = doc.GetUndoList(LAYER_BMP).size();
    CFigureFields edited = bar.fields;
    edited.hy = "50";
    edited.vx = "40";
    bar.fields = edited;
    log.hints.clear();
    host.updated.clear();
    ASSERT_EQ(bar.OnApply(), 1);
    // Apply first makes the figure's layer active and then adds one UNDO_CHANGED record. That
    // record owns a figure whose position differs from the edited box. It sends exactly one
    // HINT_REDRAW_IMAGE and updates the box kind on the host.
    EXPECT_EQ(doc.m_nActiveLayer, LAYER_BMP);  // the figure's layer became active
    EXPECT_EQ(doc.GetUndoList(LAYER_BMP).size(), undo + 1);
    const CUndoRecord& record = doc.GetUndoList(LAYER_BMP).back();
    EXPECT_EQ(record.action, UNDO_CHANGED);
    EXPECT_EQ(record.figure, box);
    ASSERT_NE(record.owned, nullptr);
    EXPECT_NE(record.owned->GetPosition(), box->GetPosition());
    EXPECT_EQ(log.hints, std::vector<int>{HINT_REDRAW_IMAGE});
    EXPECT_EQ(host.updated.front(), ID_FIG_BOX);
}

TEST_F(ImageTool, ApplyRefusesAScaleThatIsNotAPositiveNumber)
{
    CElement* box = AddBox(LAYER_BMP, 1);
    bar.SelectFigure(box);
    // With units set to 1 the scale enters the conversion. Zero, negative, NaN, infinite and the
    // smallest denormal scales are each refused without an undo record.
    bar.units = 1;
    for (double scale : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::denorm_min()}) {
        doc.m_params.scale = scale;
        const std::size_t undo = doc.GetUndoList(LAYER_BMP).size();
        EXPECT_EQ(bar.OnApply(), 0) << scale;
        EXPECT_EQ(doc.GetUndoList(LAYER_BMP).size(), undo);
    }
    doc.m_params.scale = 0.5;
    EXPECT_EQ(bar.OnApply(), 1);
}

TEST_F(ImageTool, ApplyingToAPaintFigureSelectsAllFourPaintKinds)
{
    doc.SetActiveLayer(LAYER_BMP);
    CElement* paint =
        doc.RegisterFigure(std::make_unique<CBoxPaintSmpl>(1, 1, 5, 5, 0, 1, RGB(9, 9, 9)), 1, 0);
    ASSERT_NE(paint, nullptr);
    bar.SelectFigure(paint);
    ASSERT_EQ(bar.OnApply(), 1);
    // The loop assumes the paint kind ids run contiguously from ID_FIG_BXPAINTSMPL to
    // ID_FIG_ELPAINTVAL.
    for (int kind = ID_FIG_BXPAINTSMPL; kind <= ID_FIG_ELPAINTVAL; ++kind)
        EXPECT_EQ(FindToolEntry(kind, LAYER_BMP)->selected, 1) << kind;
}

TEST_F(ImageTool, ReadingTheControlsBackChecksTheIntegers)
{
    CImageToolUpper::ControlTexts t;
    t.red = "1";
    t.green = "2";
    t.blue = "3";
    t.mono = "4";
    t.units = 1;
    EXPECT_TRUE(bar.ReadControls(t));
    EXPECT_EQ(bar.units, 1);
    t.green = "x";
    // A non-integer and an out-of-range value each give their own message. Blue keeps 3 from the
    // first read, so a failed read stores nothing from the bad field.
    EXPECT_FALSE(bar.ReadControls(t));
    EXPECT_EQ(ui.messages.back().text, "整数を入力してください。");
    t.green = "2";
    t.blue = "256";
    EXPECT_FALSE(bar.ReadControls(t));
    EXPECT_EQ(ui.messages.back().text, "0 から 255 までの整数を入力してください。");
    EXPECT_EQ(bar.blue, 3);
}
