/*
 * Works out which controls of a pane are checked and enabled. CollectPaneIdleInputs copies the
 * document's counters, flags and sampling text into a plain PaneIdleInputs. ComputePaneIdleState
 * turns those inputs and the pane's own choices into lists of id and on pairs for one pane kind.
 * Kinds without a case yield empty lists.
 */
#include "shell/PaneIdle.h"

#include "document/CheckCounters.h"
#include "document/ZorvelDoc.h"
#include "shell/ShellDoc.h"

#include <initializer_list>

PaneIdleInputs CollectPaneIdleInputs(const CZorvelDoc& doc, const CShellDocExtras& extras)
{
    PaneIdleInputs in;
    // The row counters are copied whole, so the computation needs no document.
    in.workCounts = doc.m_checkCounts;
    in.movieSelect = extras.movieSelect;
    in.queueRunFlag = extras.queueRunFlag;
    in.smoothing = extras.smoothing;
    // Only whether a reference image exists is passed on, as 0 or 1.
    in.hasBackground = doc.m_pRefImage ? 1 : 0;
    in.movieGrid = doc.m_docParams.movie_grid;
    in.fixedBox = extras.fixedBox;
    in.weightedLsq = extras.weightedLsq;
    in.frameLimit = extras.frameLimit;
    in.samplingText = doc.GetSamplingText();
    in.samplingValid = doc.m_bSampledTone;
    return in;
}

namespace {

// Whether rows are counted for a pane kind and select flag, in the counter the row list fills.
bool Counted(const PaneIdleInputs& in, int paneKind, int flag)
{
    return CheckCount(in.workCounts, paneKind, flag) != 0;
}

bool OneOf(int value, std::initializer_list<int> values)
{
    for (int v : values)
        if (v == value)
            return true;
    return false;
}

}  // namespace

PaneIdleState ComputePaneIdleState(int kind, const PaneIdleInputs& in, const PaneIdleMembers& pane)
{
    PaneIdleState s;
    // Each call appends a pair, so the lists keep the order in which the case issues them.
    auto check = [&](int id, bool on) { s.checks.push_back({id, on}); };
    auto enable = [&](int id, bool on) { s.enables.push_back({id, on}); };
    switch (kind) {
        case 0:
            // The movie-select flag chooses both the control that is checked and the pane kind
            // whose counter decides it.
            if (in.movieSelect)
                check(1197, Counted(in, 4, 0));
            else
                check(1050, Counted(in, 0, 0));
            break;
        case 1: {
            const bool selected = Counted(in, 1, 1);
            check(1172, selected);
            check(1050, Counted(in, 1, 0));
            // These two are exclusive: with rows selected, a set queue-run flag enables 1211 and a
            // clear one enables 1168; with none selected both stay off.
            enable(1168, !in.queueRunFlag && selected);
            enable(1211, in.queueRunFlag && selected);
            enable(1200, in.smoothing != 0);
            enable(1297, in.hasBackground != 0);
            break;
        }
        case 3:
            // This kind sets no checks or enables; it only passes on the sampling text and whether
            // it is valid, for the tone reference.
            s.toneReference = true;
            s.samplingText = in.samplingText;
            s.samplingValid = in.samplingValid;
            break;
        case 4: {
            // Most enables here follow the item choice: item 4, for example, enables 1406, 1463
            // and 1551 and disables 1164, 1410, 1039 and 1550.
            const int item = pane.itemChoice;
            check(1050, Counted(in, 4, 0));
            enable(1209, pane.boxSelect != 0);
            enable(1210, pane.boxSelect != 0);
            enable(1405, pane.intervalChoice == 2);
            enable(1164, OneOf(item, {3, 8}));
            enable(1406, OneOf(item, {0, 1, 2, 4, 10}));
            enable(1410, item == 6);
            enable(1039, item == 6);
            enable(1550, item == 6);
            enable(1463, OneOf(item, {0, 1, 2, 3, 4, 6, 9, 10}));
            enable(1551, item == 4);
            break;
        }
        case 5:
            check(1050, Counted(in, 5, 0));
            break;
        case 6:
            check(1050, Counted(in, 6, 0));
            break;
        case 7: {
            const bool selected = Counted(in, 7, 1);
            check(1172, selected);
            enable(1170, selected);
            enable(1192, in.movieGrid != 0);
            enable(1409, in.fixedBox != 0);
            enable(1411, in.fixedBox != 0);
            enable(1297, in.hasBackground != 0);
            enable(1299, in.hasBackground != 0);
            enable(1217, in.weightedLsq != 0);
            enable(1221, in.weightedLsq != 0);
            enable(1194, in.frameLimit != 0);
            break;
        }
        // Kind 2 and any kind not listed return empty lists and no tone reference.
        default:
            break;
    }
    return s;
}
