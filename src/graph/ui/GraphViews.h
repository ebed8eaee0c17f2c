#pragma once
// The two panes of the graph window: CDibView (the auxiliary image and FFT pane) above
// CGraphView (the graph). Thin zoom views over CDibViewLogic and CGraphViewLogic; each reports
// its scroll changes to its logic, which keeps the other pane in step.

#include "graph/GraphPanes.h"
#include "widgets/ui/ZoomView.h"

#include <memory>

class CZorvelDoc;

class CGraphPaneView : public CZoomView {
    Q_OBJECT
public:
    CGraphPaneView(std::unique_ptr<CGraphPaneLogic> logic, QWidget* parent);
    ~CGraphPaneView() override;
    CGraphPaneLogic& Pane() const { return *m_pane; }

    void Activate() override;
    void ShowZoomPosition(int index) override;

protected:
    void scrollContentsBy(int dx, int dy) override;

private:
    std::unique_ptr<CGraphPaneLogic> m_pane;
};

class CDibView : public CGraphPaneView {
    Q_OBJECT
public:
    CDibView(CZorvelDoc& doc, QWidget* parent = nullptr);
    CDibViewLogic& Dib() const;

    // The pane's commands with windows: read and write an image file, copy the shown image.
    void OnImageRead();
    void OnImageWrite();
    void OnEditCopy();
};

class CGraphView : public CGraphPaneView {
    Q_OBJECT
public:
    CGraphView(CZorvelDoc& doc, QWidget* parent = nullptr);
    CGraphViewLogic& Graph() const;
};

// The Qt dialogs of the image pane (one for the program).
CGraphDialogs& QtGraphDialogs();
