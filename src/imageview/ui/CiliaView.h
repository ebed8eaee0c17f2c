#pragma once
// CCiliaView: the main image view, the pane below the file panes on the right of the main
// frame. A CZoomView over a CCiliaViewLogic, which receives the document's hints; after each
// paint that finds the step re-post flag set it queues one step event to itself, and the step
// runs from the event loop once the frame has been shown.

#include "imageview/CiliaViewLogic.h"
#include "imageview/ui/ZoomView.h"

#include <memory>

class CZorvelDoc;

class CCiliaView : public CZoomView {
    Q_OBJECT
public:
    CCiliaView(CZorvelDoc& doc, QWidget* parent = nullptr);
    // The view with a logic of a subclass's own (later parts of the view).
    CCiliaView(std::unique_ptr<CCiliaViewLogic> logic, QWidget* parent = nullptr);
    ~CCiliaView() override;

    CCiliaViewLogic& Cilia() const { return *m_cilia; }
    // Step events handled so far (for tests).
    int StepsHandled() const { return m_steps; }

    // ----- CZoomViewHost
    void PostStep() override;
    void Activate() override;
    void ShowZoomPosition(int index) override;

protected:
    void customEvent(QEvent* event) override;
    void AfterPaint() override;

private:
    std::unique_ptr<CCiliaViewLogic> m_cilia;
    int m_steps = 0;
};

// Registers the image view as the main frame's image cell.
void RegisterImageView();
