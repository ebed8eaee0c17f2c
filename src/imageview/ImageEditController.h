#pragma once
// CImageEditController: the mouse, key and tool handling of the image view without a window.
// It is fed with logical view points (scroll position + client point), buttons and modifiers,
// and keeps the drag state in the view logic it serves: the press takes hold of the picked
// figure or starts a figure of the current tool, moves drag it, the release registers a new
// figure or ends the edit of a registered one. Nothing is drawn in XOR: the view repaints the
// old and new rectangles of the figure under edit and draws that figure on top. The handle
// point is kept here; where the handle cannot follow the mouse (one axis, a square) the
// pointer is put back on it when the window allows.
//
// What it needs of the shell's bars goes through CImageViewBars (a do-nothing default), so the
// core runs and is tested without them.

#include "figure/Vec2.h"
#include "figure/DrawSurface.h"
#include "figure/ViewTransform.h"
#include "image/Dib.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CCiliaViewLogic;
class CElement;
class CZorvelDoc;

// The bars the image view steers and reads (Image Tool Upper, figure-kind bar, Zoom & Speed).
class CImageViewBars {
public:
    virtual ~CImageViewBars() = default;
    virtual void SelectFigure(CElement* figure) {}
    virtual void ShowImageToolUpper() {}
    virtual COLORREF GetPaintColor() const { return 0x008080; }
    virtual void SetPaintColor(COLORREF color) {}
    // The view's initial paint colour, given once when the view is first initialised; it also
    // clears the bar's selected figure.
    virtual void PickPaintColor(COLORREF color) {}
    // The Zoom & Speed bar's slider ranges and the figure-kind list, prepared by the view's
    // initial update.
    virtual void InitSliders(int zoomMin, int zoomMax) {}
    virtual void InitKindList() {}
    // The image point under the mouse (row as x, column as y) and the colour shown there.
    virtual void ShowCursorPixel(Vec2 point, int width, int height, COLORREF color) {}
    virtual void ShowHoveredFigure(const CElement* figure) {}
    virtual void OnFigureReleased(const CElement* figure) {}
    virtual void ShowIntensity(int value, COLORREF color) {}
    virtual void ShowFrameTime(int ms) {}
    virtual void SpeedUp() {}
    virtual void SlowDown() {}
    // Milliseconds between playback frames at the chosen speed.
    virtual int SpeedIntervalMs() const { return 0; }
    virtual int AnyChainKindVisible() const { return 0; }
    virtual void RegisterSelectedKinds(int trackingOnly) {}
    // Whether a checked row of the figure-kind bar has figures ("Do input" is enabled).
    virtual bool AnySelectedKindHasFigures() const { return false; }
    // The chain-tracing run flag of the tracking pane.
    virtual bool ChainTracingRunning() const { return false; }
    virtual void DeleteBoxTracker() {}
};

// Buttons and modifiers of one event.
struct EditMods {
    bool left = false;
    bool shift = false;
    bool control = false;
};

// Keys the view handles (the letters by their own name).
enum class EditKey {
    Other,
    Escape,
    Delete,
    Left,
    Right,
    Up,
    Down,
    Space,
    Backspace,
    Tab,
    Shift,
    B,
    C,
    E,
    H,
    L,
    M,
    P,
    R,
    V,
    X,
    Y,
    Z,
};

// Enable and check state of a command.
struct EditCommandState {
    bool enabled = true;
    bool checked = false;
    // The command's button keeps the check it shows; `checked` is not meant.
    bool keepCheck = false;
};

// Edit modes of the capture tool and drag styles of the drawing tools.
inline constexpr int kModeExpand = 1;
inline constexpr int kModeMove = 2;
inline constexpr int kModeRotate = 3;
inline constexpr int kModeHExpand = 4;
inline constexpr int kModeVExpand = 5;
inline constexpr int kModeErase = 6;
inline constexpr int kModeEyeDrop = 8;
inline constexpr int kModeRepaint = 9;
inline constexpr int kModeCopyMove = 10;
inline constexpr int kDragStereo = 4;

// Command ids of the view.
inline constexpr int ID_CMD_CAPTURE = 32830;
inline constexpr int ID_CMD_SELECT_EXPAND = 32831;
inline constexpr int ID_CMD_SELECT_VEXPAND = 32835;
inline constexpr int ID_CMD_ERASE = 32836;
inline constexpr int ID_CMD_EYEDROP = 32837;
inline constexpr int ID_CMD_MODE_FIRST = 32857;  // "Mode" menu: Expand .. V_Expand, Erase, Stop
inline constexpr int ID_CMD_MODE_ERASE = 32862;
inline constexpr int ID_CMD_MODE_LAST = 32863;
inline constexpr int ID_CMD_REPAINT = 32868;
inline constexpr int ID_CMD_COPYMOVE = 32869;
inline constexpr int ID_CMD_UNDO_BMP = 32875;
inline constexpr int ID_CMD_STOP_CHAIN = 32876;
inline constexpr int ID_CMD_UNDO_REF = 32877;
inline constexpr int ID_CMD_TOOL_FIRST = 32898;
inline constexpr int ID_CMD_TOOL_LAST = 32937;
inline constexpr int ID_CMD_DO_INPUT = 32938;
inline constexpr int ID_CMD_LOAD_NEXT = 32943;
inline constexpr int ID_CMD_LOAD_PREVIOUS = 32944;
inline constexpr int ID_CMD_MOVIE = 32945;
inline constexpr int ID_CMD_REVERSE_MOVIE = 32946;
inline constexpr int ID_CMD_STOP_MOVIE = 32947;
inline constexpr int ID_CMD_CONFIRM_REGISTER = 32951;
inline constexpr int ID_CMD_UNLOAD = 32954;
inline constexpr int ID_CMD_FIGURE_EDIT = 33095;
inline constexpr int ID_CMD_SET_AS_STAMP = 33145;
inline constexpr int ID_CMD_FFT_SHOWN_IMAGE = 33115;
inline constexpr int ID_CMD_EDIT_COPY = 57634;
// The status pane of the figure under edit.
inline constexpr int ID_INDICATOR_FIGURE = 32992;
inline constexpr const char* kFigureStatusEmpty =
    "X: ------; Y: ------; H: --------; W: --------; A: --------";

// Cursor resources of the view's states.
inline constexpr int IDC_CURSOR_ARROW = 0;
inline constexpr int IDC_CURSOR_DRAW = 150;
inline constexpr int IDC_CURSOR_CAPTURE = 161;
inline constexpr int IDC_CURSOR_ERASE = 166;
inline constexpr int IDC_CURSOR_EYEDROP = 168;
inline constexpr int IDC_CURSOR_REPAINT = 169;
inline constexpr int IDC_CURSOR_COPYMOVE = 170;
inline constexpr int IDC_CURSOR_ERASE_TAIL = 246;
inline constexpr int IDC_CURSOR_BOX_STAMP = 247;
inline constexpr int IDC_CURSOR_ELLIPSE_STAMP = 248;

// The point kinds (made at the press, placed per click).
bool IsPointKind(int kind);
// The drag style a tool command gives (0 also turns the tool into 32908).
int DragStyleOfTool(int id);
// The tool after the stamp mapping of a tool command; `stamp` tells whether it was a stamp.
int ToolOfCommand(int id, bool& stamp);

class CImageEditController {
public:
    explicit CImageEditController(CCiliaViewLogic& view);
    ~CImageEditController();
    CImageEditController(const CImageEditController&) = delete;
    CImageEditController& operator=(const CImageEditController&) = delete;

    // The bars (not owned; null: the do-nothing ones).
    void SetBars(CImageViewBars* bars);
    CImageViewBars& Bars() const { return *m_bars; }
    // Time source in milliseconds (playback and key steps); tests install their own.
    void SetClock(std::function<std::uint32_t()> clock) { m_clock = std::move(clock); }
    std::uint32_t Now() const { return m_clock(); }

    // ----- mouse (logical view points)
    void OnLButtonDown(ViewPoint logical, EditMods mods);
    void OnMouseMove(ViewPoint logical, EditMods mods);
    void OnLButtonUp(ViewPoint logical, EditMods mods);
    // The image point of a logical point at the current zoom.
    Vec2 ImagePoint(ViewPoint logical) const;
    // Whether the view holds the mouse (between a press and its release).
    bool HasCapture() const { return m_bCapture; }

    // ----- keys
    void OnKeyDown(EditKey key, bool autoRepeat, EditMods mods);
    void OnKeyUp(EditKey key, EditMods mods);

    // ----- commands (tools, edit modes, Mode menu, undo, chains, stepping, playback)
    // Whether the controller handles the command id.
    static bool HandlesCommand(int id);
    void RunCommand(int id, EditMods mods = {});
    EditCommandState CommandState(int id) const;
    void OnToolCommand(int id, bool shift);
    void OnEditModeCommand(int id);
    void SelectEditMode(int mode);
    void OnStopChain();
    void OnUndo(int layer);
    void OnDoInput();
    // The right-button menus: 158 ("Mode") while the view holds the mouse and the tool is not
    // Dot, else 157, whose "Figure" popup is shown over a picked figure and its zoom popup
    // elsewhere.
    int ContextMenuId() const;
    // The picked figure, still in the document; null.
    CElement* PickedFigure();

    // ----- figures
    // The figure whose active handle holds the logical point (last drawn first); null.
    CElement* HitTestHandle(ViewPoint logical);
    // The centre of the figure's active handle as the capture tool shows it (logical units).
    ViewPoint HandlePointOf(CElement* figure);
    // Edit flag 0: the picked figure (Erase mode click); 1: the figure under edit (Esc,
    // Delete, Mode "Erase"). 1 when something was erased.
    int EraseFigure(int editFlag, bool shift);
    // Cuts the chain after `point` with one undo group; 0 when the point ends its chain.
    int TruncateChainAfter(CElement* point);
    // The stamp sizes from the figure under edit or the picked figure.
    void SetAsStamp();
    void CustomizeFigure();
    void HighlightFigure(CElement* figure);
    void UnhighlightFigure(CElement* figure);
    // Copy (57634): the REF-layer Box-Select's content when it is not turned.
    void OnEditCopy();
    // "Restarting points" from "Links along" (and back with `reverse`).
    void ConvertChainKind(bool reverse);
    // The figure under the mouse: the figure under edit, else the picked one; null.
    CElement* FigureUnderMouse() const;
    // The text of the figure status pane.
    std::string FigureStatusText() const;
    // The cursor resource of the current state.
    int CursorResource() const;
    // The handle point kept for the figure under edit (logical units).
    ViewPoint HandlePoint() const;

    // ----- playback (one frame per step of the view)
    void StartMovie(int direction, bool control);
    void StopMovie();
    // Playback stop by Esc or the release of Shift: no reload of the current image.
    void StopPlayback();
    // Tells the movie reader whether frames are being played forwards.
    void PlayMovieAhead(bool on);
    // The playback step: 0 nothing to do, > 0 milliseconds to wait before calling again, -1
    // a frame was requested (the view steps again after it is shown).
    int PlaybackStep(bool control);

    // Forgets the figure under edit (the view was reset); a new figure not yet registered is
    // deleted.
    void Discard();

private:
    bool HoldsFigure(const CElement* figure) const;
    void ValidateFigures();
    int BeginRubberFigure();
    // A press on a picked figure: it becomes the figure under edit, with the pointer on the
    // handle of the drag's edit mode.
    void TakeHold(CElement* figure);
    // After a change of edit mode during an edit: the pointer goes onto the new mode's handle,
    // and the next move takes hold of it there.
    void RestartEditAtHandle();
    // After the pointer was snapped onto the handle (`onHandle`: it is there now).
    void NoteSnap(bool onHandle);
    // The view lets go of the mouse.
    void ReleaseCapture();
    void InvalidateFigure(const CElement* figure, bool dragging);
    void RestoreTool();
    void RowStep(bool down, bool autoRepeat);
    void StopBoxTracing();
    // The box's samples as an image in the auxiliary pane; false when it has none.
    bool ShowBoxContent(CElement* box);
    // The B key: the box's content in the auxiliary pane and, for a scan box, its row-averaged
    // profile in the graph window.
    void PlotBoxProfile(CElement* box);
    // The colour shown at a logical point: the window's pixel, or without one the displayed
    // image's.
    COLORREF PixelAt(ViewPoint logical) const;
    COLORREF ImagePixelAt(Vec2 image) const;
    CDrawSurface& Surface();

    CCiliaViewLogic& m_view;
    CZorvelDoc& m_doc;
    CImageViewBars* m_bars;
    std::function<std::uint32_t()> m_clock;
    std::unique_ptr<CElement> m_newFigure;
    std::unique_ptr<CDrawSurface> m_surface;
    bool m_bCapture = false;
    // The handle of the figure under edit minus the mouse (image units): the mouse pulls the
    // handle by its own movement, so a figure never jumps to where the pointer happens to be.
    Vec2 m_grab{0.0, 0.0};
    // Where the pointer was put on the handle (logical units); the move that brings it there is
    // the repositioning's own and is ignored.
    ViewPoint m_cursorPut;
    // The last snap put the pointer on the handle, and no move has followed it yet.
    bool m_snappedOnHandle = false;
};
