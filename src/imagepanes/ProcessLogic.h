#pragma once
// The processing pane without its window: which processing a run over the queued rows does
// (trajectory of bright or dark objects, averaged background), how every loaded image is
// treated on output (background subtraction, marks, colour coding, display channel, operation
// with the reference image), and Start and Restart. Its settings are theProcessSettings and
// two of the colour table's; the per-frame work is the image loader's (CZorvelDoc::
// TreatLoadedFrame). The window feeds its controls into Controls(), calls a handler, and shows
// Controls() again.

#include "document/HintBus.h"
#include "imagepanes/PaneControls.h"

class CZorvelDoc;

// Control ids of the processing pane (form 153).
enum ProcessControl : int {
    IDC_PROCESS_CHOICE = 1298,  // radio group 1298, 1401, 1301, 1403
    IDC_PROCESS_MIN = 1401,
    IDC_PROCESS_AVERAGE = 1301,
    IDC_PROCESS_NOTHING = 1403,
    IDC_COLOR_CODING = 1578,
    IDC_MARK_START = 1564,
    IDC_MARK_END = 1567,
    IDC_MARK_START_COLOR = 1565,  // radio group 1565, 1566, 1568, 1570
    IDC_MARK_END_COLOR = 1569,    // radio group 1569, 1571, 1572, 1573
    IDC_MARK_THRESHOLD = 1534,
    IDC_OUTPUT_CHANNEL = 1552,       // radio group 1552 .. 1559
    IDC_REFERENCE_OPERATION = 1560,  // radio group 1560, 1561, 1562
    IDC_PROCESS_SUBTRACT = 1297,
    IDC_PROCESS_SUBTRACT_BASE = 1533,
    IDC_MEAN_CORRECTION = 1300,
    IDC_PROCESS_RGB_TO_MONO = 1136,
    IDC_PROCESS_WIDTH = 1404,
    IDC_PROCESS_START = 1400,
    IDC_PROCESS_RESTART = 1402,
};

// The radio ids of the processing pane's groups, by group (first id).
extern const int kStartColorRadios[4];
extern const int kEndColorRadios[4];
extern const int kChannelRadios[8];
extern const int kReferenceRadios[3];
extern const int kProcessRadios[4];

class CProcessLogic {
public:
    explicit CProcessLogic(CZorvelDoc& doc);

    CPaneControls& Controls() { return m_controls; }
    const CPaneControls& Controls() const { return m_controls; }

    // The data exchange; nothing is stored while a field is refused, and the refused field
    // takes the focus. An output base or a mark threshold out of range gets the pane's own
    // message and shows its previous value again; an entry that is no number stays as typed.
    void WriteControls();
    bool ReadControls();
    // The enabling rule (UpdateProcessControls).
    void UpdateProcessControls();

    void OnProcessChoice();  // 1298, 1401, 1301
    void OnNothing();        // 1403
    void OnSubtract();
    void OnRgbToMono();
    void OnMarkStart();
    void OnSubtractBase();
    void OnMarkThreshold();
    void OnChannel();
    void OnReadOnly();  // reference radios, colour radios, 1300, the combo box
    void OnStart();
    void OnRestart();

    // Hints 100, 101, 102, 103, 255.
    void OnUpdate(int hint, const HintPayload& payload);

private:
    void SetStartEnabled(bool on);

    CZorvelDoc& m_doc;
    CPaneControls m_controls;
};
