/*
 * Connects the batch hooks in theBatchLinks to the main frame and the document, and answers
 * questions about the input file list's batch run. WireBatchLinks stores raw pointers to the frame
 * and the document inside the hooks' lambdas, so UnwireBatchLinks must run before either of them
 * is destroyed. UnwireBatchLinks resets every hook at once by assigning a default CBatchLinks.
 * EndBatchRun, BatchRunning and BatchRunBlocks all reach the run through the frame's input-file
 * view. When that view is absent, they do nothing or report no run.
 */
#include "app/BatchWiring.h"

#include "app/MainFrame.h"
#include "browser/BatchLinks.h"
#include "browser/BatchSequence.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcV.h"
#include "calc/ui/CalcFormView.h"
#include "document/ZorvelDoc.h"
#include "graph/ui/FftDialogs.h"
#include "image/Dib.h"
#include "imageview/ui/CiliaView.h"
#include "imageview/FrameHooks.h"
#include "shell/CommandIds.h"

void WireBatchLinks(CMainFrame& frame, CZorvelDoc& doc)
{
    CMainFrame* f = &frame;
    CZorvelDoc* d = &doc;
    // previousKind may be null; otherwise it receives the kind SwitchToolPane returned. The result
    // is null whenever the pane now current is not a calculation form view.
    theBatchLinks.switchToCalcPane = [f](int kind, int* previousKind) -> CCalcV* {
        const int before = f->SwitchToolPane(kind);
        if (previousKind)
            *previousKind = before;
        auto* form = dynamic_cast<CCalcFormView*>(f->CurrentPane());
        return form ? form->Core() : nullptr;
    };
    theBatchLinks.switchToolPane = [f](int kind) { f->SwitchToolPane(kind); };
    theBatchLinks.setUpCalculation = [f, d](int kind, CCalcV& pane, const std::string& firstPath,
                                            CBatchItems& items, CBatchKeyTable& table) {
        // The items start from the pane's current ones, so the set-up dialogs open with what the
        // pane already holds.
        items = ItemsFromPane(pane);
        CQtBatchSetUpDialogs dialogs(f, d->m_docParams, &pane);
        // The reader lambda counts a file as having parameters only when it read at least one
        // line. On a false result from RunBatchSetUp, the pane's switches and controls stay
        // unchanged.
        if (!RunBatchSetUp(
                kind, pane.m_params, firstPath, items, table, dialogs,
                [d](const std::string& path, CParamRecord& record, const ParamKey* keys) {
                    return d->ReadParameterLines(path, record, keys) > 0;
                }))
            return false;
        StorePaneSwitches(kind, items, pane);
        pane.Ui().ShowControls();
        return true;
    };
    theBatchLinks.setUpAnalysis = [f, d](int mode, int count, CImageMeasureSetup& setup) {
        // Mode 2 runs the FFT spectrum dialog and mode 0 runs the image-measure dialog. Any other
        // mode returns false without showing a dialog.
        if (mode == 2) {
            // The sizes offered follow the image the image view shows.
            const auto* view = f->findChild<CCiliaView*>();
            const CDib* shown = view ? view->Logic().GetDisplayedImage() : nullptr;
            CFftSpectrumState state;
            // With no image view, or no image shown, the width and height passed are 0.
            PresetFftSpectrum(*d, count, shown ? shown->GetWidth() : 0,
                              shown ? shown->GetHeight() : 0, OneCellRowChecked(*d), state);
            CDialogFftSpectrum dlg(state, f);
            if (dlg.exec() != QDialog::Accepted)
                return false;
            // The setup is filled from the state only after the dialog is accepted.
            return ApplyFftSpectrum(*d, state, setup);
        }
        if (mode != 0)
            return false;
        const MeasureAvailability available = MeasureAvailabilityOf(*d);
        // The setup is preset from the count and the document's availability before the dialog
        // edits it.
        setup.Preset(count, available);
        CDialogImageMeasure dlg(setup, available, f);
        return dlg.exec() == QDialog::Accepted;
    };
    // The sequence step transforms the FFT region of every frame (the spectrum hook).
    theBatchLinks.fftAvailable = true;
}

void UnwireBatchLinks()
{
    theBatchLinks = CBatchLinks{};
}

namespace {
CFinpView* InputList(CMainFrame& frame)
{
    return qobject_cast<CFinpView*>(frame.View(FrameView::InputFiles));
}
}  // namespace

void EndBatchRun(CMainFrame& frame)
{
    if (CFinpView* list = InputList(frame))
        list->EndBatchRun();
}

bool BatchRunning(CMainFrame& frame)
{
    const CFinpView* list = InputList(frame);
    return list && list->BatchRunning();
}

bool BatchRunBlocks(CMainFrame& frame, int command)
{
    // The exit command is never blocked, so the program can still end a running batch and close.
    return command != ID_APP_EXIT && BatchRunning(frame);
}
