#pragma once
// The two panes of the graph window without their windows: CDibViewLogic (the auxiliary image
// and FFT pane, the upper pane) and CGraphViewLogic (the graph view, the lower pane). Both are
// zoom views on the document and receive its hints; they share one zoom index
// (m_nGraphZoom) and keep their horizontal scroll positions in step through hints: a pane that
// scrolls or zooms because of the other pane's hint sends nothing back.

#include "document/HintBus.h"
#include "graph/FftDialogRules.h"
#include "image/FFT.h"
#include "imageview/ZoomViewLogic.h"

#include <functional>
#include <memory>

// The modal dialogs the image pane opens; the ui fills them in, tests script them.
class CGraphDialogs {
public:
    virtual ~CGraphDialogs() = default;
    // The FFT dialog: true on OK with the state's values taken back.
    virtual bool RunFftDialog(CFftDialogState& state) { return false; }
    // The test-pattern dialog: true on OK.
    virtual bool RunTestPatternDialog(TestPatternSettings& settings) { return false; }
};

// What the two panes share: the zoom handed between them, the scroll echo guard, the frame's
// re-layout after a zoom.
class CGraphPaneLogic : public CZoomViewLogic, public CDocObserver {
public:
    // `zoomHint` is sent to the other pane after a zoom chosen here, `scrollHint` after a
    // horizontal scroll.
    CGraphPaneLogic(CZorvelDoc& doc, int zoomHint, int scrollHint);
    ~CGraphPaneLogic() override;

    // A zoom chosen outside the pane (zoom bar, commands).
    void ChangeZoom(int index) { SetZoomIndex(index, false); }
    // A zoom chosen in the pane hands its zoom point and index to the other pane.
    void SetZoomIndex(int index, bool scrollToPoint) override;
    // The window reports every change of its scroll position.
    void OnScrolled(ViewPoint position);
    // Called after a zoom chosen here: the frame lays both panes out again.
    std::function<void()> m_relayout;

protected:
    // The other pane's zoom (the document's index and, when handed over, its zoom point).
    void FollowZoom();
    // The other pane's horizontal position; the vertical one stays.
    void FollowScroll(const HintPoint* point);
    // The 80 x 60 olive image shown while there is nothing else.
    void MakeOwnImage();

private:
    int m_zoomHint;
    int m_scrollHint;
    int m_bFollowing = 0;
    int m_lastScrollX = 0;
};

class CDibViewLogic : public CGraphPaneLogic {
public:
    CDibViewLogic(CZorvelDoc& doc, CGraphDialogs& dialogs);
    ~CDibViewLogic() override;

    void OnInitialUpdate() override;
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;

    // Commands.
    void OnFft();
    void OnIfft();
    void OnTestPattern();
    void OnImageClear();
    // The program's image read dialog; the chosen file is read into the pane. The document's
    // open movie or stack and the image view's figures stay as they are.
    void OnImageRead();
    // The program's image save dialog for the shown image.
    void OnImageWrite();
    // An image read into the pane; null changes nothing.
    void TakeReadImage(std::unique_ptr<CDib> image);
    // The FFT dialog and transform of an image at region offsets.
    void RunFft(const CDib* image, int top, int left);

    // Enabling: an image other than the own image is shown; a transform is held.
    bool ShowsImage() const;
    bool HasTransform() const { return m_pFft && m_pFft->m_spectrumReady; }
    CFFT2d* Fft() const { return m_pFft.get(); }
    const CDib* FftInput() const { return m_pFftInput.get(); }

private:
    // Makes an image the source image and shows it (the own image when that fails).
    void ShowSourceImage(std::unique_ptr<CDib> image, bool newImage);
    void ShowSpectrum();
    void PlotSpectrum();
    void KeepInputCopy(const CDib* image);

    CGraphDialogs& m_dialogs;
    std::unique_ptr<CFFT2d> m_pFft;
    std::unique_ptr<CDib> m_pFftInput;
    FigureList m_ownFigures;
};

class CGraphViewLogic : public CGraphPaneLogic {
public:
    explicit CGraphViewLogic(CZorvelDoc& doc);
    ~CGraphViewLogic() override;

    void OnInitialUpdate() override;
    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;

private:
    void FitScale();
    void NewData();
};

// The graph's background colour and the panes' olive.
inline constexpr COLORREF kGraphBackground = 0xA02020;
inline constexpr COLORREF kGraphPaneOlive = 0x008080;
// The spectrum's curve and band-mark colours.
inline constexpr COLORREF kSpectrumCurveColor = 0x00FFFF;
inline constexpr COLORREF kSpectrumBandColor = 0x0040FF;
