// The input file list's batch commands: conversion, calculation over point files, image
// measurement, cut-out and FFT. Each runs through the batch runner and its progress dialog, one
// file per timer tick; the document's open sources and the settings changed for a run are put
// back when it ends, whichever way.

#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"
#include "browser/BatchConvert.h"
#include "browser/BatchLinks.h"
#include "browser/BatchRunner.h"
#include "browser/BatchSequence.h"
#include "browser/FileListing.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/DialogAviMethod.h"
#include "browser/ui/FileListView.h"
#include "calc/CalcPrompts.h"
#include "calc/CalcV.h"
#include "document/ZorvelDoc.h"
#include "graph/FftDialogRules.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "platform/Ui.h"
#include "shell/AppState.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/DialogTiffOptions.h"
#include "widgets/ui/ResultFileDialog.h"

#include <QFileInfo>
#include <QMenu>

namespace {

std::string Folder(const QString& folder)
{
    std::string text = folder.toStdString();
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

// Whether "*" + the items' one extension is one of the document's input patterns.
bool KnownImagePattern(const CZorvelDoc& doc, const std::vector<const CFileItem*>& items)
{
    // An empty list, or one whose items do not all share one extension, can never match a single
    // pattern, so it gives false before any pattern is built.
    if (items.empty() || !AllSameExtension(items))
        return false;
    // The extension is appended as stored, so an extension held as ".tif" gives the pattern
    // "*.tif".
    const std::string pattern = "*" + items.front()->extension;
    // The loop is bounded both by m_nFilterCount and by the vector's size, so a count larger than
    // the vector never indexes past it. The comparison ignores case, so "*.TIF" matches "*.tif".
    for (int i = 0; i < doc.m_nFilterCount && i < static_cast<int>(doc.m_filterPatterns.size());
         ++i)
        if (QString::fromStdString(doc.m_filterPatterns[static_cast<std::size_t>(i)])
                .compare(QString::fromStdString(pattern), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

bool CFinpView::BatchRunning() const
{
    // False until StartRun has made the progress dialog, which is created on the first run and
    // then kept.
    return m_dlgProgress && m_dlgProgress->Running();
}

void CFinpView::EndBatchRun()
{
    // Without a dialog nothing has run, so there is nothing to stop.
    if (m_dlgProgress)
        m_dlgProgress->Stop();
}

void CFinpView::StartRun(std::function<void()> after)
{
    // The dialog is made once and reused by every later run. m_runner must already be set up, as
    // it is dereferenced here. The callback goes to the dialog, and each caller puts its restoring
    // of state into it.
    if (!m_dlgProgress)
        m_dlgProgress = new CDialogBatchProgress(this);
    m_dlgProgress->Run(*m_runner, std::move(after));
}

// ----- conversion ----------------------------------------------------------------------------

void CFinpView::OnConvert()
{
    // A command given while a run is going is ignored rather than queued.
    if (BatchRunning())
        return;
    std::vector<std::string> names = GetSelectedFileNames();
    // The count is recorded even when it is zero.
    m_nSelected = static_cast<int>(names.size());
    if (names.empty())
        return;
    // Sources closed here are reopened only in the callback. ConvertFiles calls that callback on
    // every early return as well, so they come back whether the run starts or not.
    const CImageSourcePaths sources = m_doc.CloseImageSources();
    // Cleared before the dialog and again when the run ends, so drawing of shown figures never
    // outlasts one run.
    theConversionOptions.DrawShownFigures = 0;
    ConvertFiles(std::move(names), [this, sources] {
        theConversionOptions.DrawShownFigures = 0;
        m_doc.ReopenImageSources(sources);
        // Views are told to drop the track image only when this run trimmed.
        if (theConversionOptions.Trimming)
            m_doc.UpdateAllViews(nullptr, HINT_DROP_TRACK_IMAGE);
    });
}

// A multi-page TIFF or a movie, which must be the one file selected, stands for its frames;
// single-page TIFF files and other images go on as they are. False stops the run (said why).
bool CFinpView::OpenBatchInput(std::vector<std::string>& names, const char* oneMovieMessage)
{
    // Only the first name is classified. The other selected names matter only through the count
    // checks below.
    switch (ClassifyInput(names.front())) {
        case InputKind::Stack: {
            int pages = 0;
            // An empty frame list with one page means a single-page TIFF, which goes on unchanged.
            // Any other empty result stops the run.
            std::vector<std::string> frames = m_doc.OpenTiffStack(names.front(), 1, &pages);
            if (frames.empty())
                return pages == 1;
            // A stack with other files selected is refused, and the stack just opened is closed
            // again so it does not stay open.
            if (names.size() > 1) {
                platform::Beep(2);
                platform::MessageBox(kOneStackMessage);
                m_doc.CloseStackFile();
                return false;
            }
            names = std::move(frames);
            return true;
        }
        case InputKind::Movie: {
            // A movie is refused before it is opened, so nothing needs closing.
            if (names.size() > 1) {
                platform::Beep(2);
                platform::MessageBox(oneMovieMessage);
                return false;
            }
            std::vector<std::string> frames = m_doc.OpenMovieSource(names.front());
            if (frames.empty())
                return false;
            // From here on the names are frame names, so any count taken from them is a count of
            // frames, not of files.
            names = std::move(frames);
            return true;
        }
        case InputKind::Images:
            break;
    }
    return true;
}

void CFinpView::ConvertFiles(std::vector<std::string> names, std::function<void()> after)
{
    // Every early return goes through finish, so the caller's restoring still runs. A null
    // callback is tolerated.
    auto finish = [after] {
        if (after)
            after();
    };
    if (names.empty() || BatchRunning())
        return finish();
    platform::WaitCursor wait;
    // Blocking and re-scaling of a pattern are chosen anew for each run, never carried over.
    thePatternSettings.blockTime = 0;
    thePatternSettings.regridSpace = 0;
    // The path is taken from the selected file before OpenBatchInput may replace the names with
    // frames, so the dialog shows the file the user chose.
    const std::string inputPath = m_doc.m_strInputDir + names.front();
    if (!OpenBatchInput(names, kOneMovieMessage))
        return finish();
    const int count = static_cast<int>(names.size());
    const std::string proposed =
        ProposeOutputName(GetFileTitle(names.front()), theConversionOptions.OutputType);
    // An empty proposal ends the run quietly, without a message.
    if (proposed.empty())
        return finish();

    // It opens in the output-folder history's first folder.
    CFileDialogConv dlg(QString::fromStdString(proposed), theConversionOptions.OutputType, this,
                        &AppState().m_histories.Get(CFolderHistories::Out));
    dlg.SetSourcePath(QString::fromStdString(inputPath));
    CConvSettings& s = dlg.m_s;
    // The treatment the view shows is offered; OK stores the one chosen for the view too.
    s.PresetTreatmentFromView();
    // The range is preset from the count after any stack or movie has been expanded into frames.
    s.PresetRange(count, m_nFramesPerDivision);
    // m_nTrailKind is three-state: 1 is bright, -1 is dark and 0 is none. It is split into two
    // check boxes here and rebuilt from them after OK.
    s.m_bBrightTrail = m_nTrailKind == 1;
    s.m_bDarkTrail = m_nTrailKind == -1;
    s.m_bDivision = m_bDivision;
    s.m_bOutputEachDivision = m_bOutputEachDivision;
    // A Box-Select to cut out presets the cut-out.
    s.m_bBoxCutOutEnabled = s.m_bBoxCutOut = HasBoxSelect(m_doc) ? 1 : 0;
    s.m_bBackgroundEnabled = m_doc.m_pRefImage ? 1 : 0;
    // Shown figures can be drawn into the outputs when there are any.
    dlg.m_bFigureDisplay = m_doc.m_visibleFigures.empty() ? 0 : 1;
    // The byte-order option and the dialog index run opposite ways: option 1 is index 0. The
    // mapping is reversed again when the choice is stored.
    s.m_nTiffOrder = theConversionOptions.TiffByteOrder ? 0 : 1;
    s.m_nWidthRescale = theRGBquad.m_widthResampling;
    // The subtraction setting is put back on every exit from here, whether by a cancel, a failed
    // split or the end callback.
    const int savedSubtraction = theProcessSettings.SubtractBackground;
    if (s.m_bBackgroundEnabled && !savedSubtraction)
        m_doc.GetReferenceImageMean();
    if (dlg.exec() != QDialog::Accepted) {
        theProcessSettings.SubtractBackground = savedSubtraction;
        return finish();
    }

    // Bright wins if both boxes come back checked.
    m_nTrailKind = s.m_bBrightTrail ? 1 : s.m_bDarkTrail ? -1 : 0;
    m_nFramesPerDivision = s.m_nFramesPerDivision;
    m_bDivision = s.m_bDivision;
    m_bOutputEachDivision = s.m_bOutputEachDivision;
    s.StoreTreatmentInView();
    if (s.m_bBrightness)
        m_doc.SetToneCurve(m_doc.GetParamRecord());
    theConversionOptions.Trimming = s.m_bTrimming;
    theConversionOptions.ExistPolicy = s.m_nExistPolicy;
    theConversionOptions.BoxCutOut = s.m_bBoxCutOut;
    theConversionOptions.ReplaceField1 = s.m_bReplaceField1;
    theConversionOptions.BrightTrail = m_nTrailKind == 1;
    theConversionOptions.DarkTrail = m_nTrailKind == -1;
    theConversionOptions.TiffByteOrder = s.m_nTiffOrder == 0 ? 1 : 0;

    // Trimming with arrangement data from a file: one selected image becomes one output per
    // arrangement entry.
    if (s.m_bTrimming) {
        // The placement is asked again at this run's first frame.
        m_doc.UpdateAllViews(nullptr, HINT_DROP_TRACK_IMAGE);
        CDialogArrangeOptions options(this);
        options.m_options.alignPoint = m_nAlignPoint;
        // The options dialog is shown only when loading an arrangement was chosen. Cancelling it,
        // or the file dialog, leaves the names as they are, so trimming runs without imported
        // data.
        if (s.m_bLoadArrangement && options.exec() == QDialog::Accepted) {
            m_nAlignPoint = options.m_options.alignPoint;
            CFileDialogEx open(1, QStringLiteral("txt"), QString(),
                               CFileDialogEx::Mode::OpenExisting, kArrangeDataFilter, this,
                               &AppState().m_histories.Get(CFolderHistories::Doc),
                               QString::fromUtf8("開く"));
            open.setWindowTitle(QString::fromUtf8(kArrangeDataTitle));
            if (open.exec() == QDialog::Accepted) {
                const int entries =
                    m_doc.ImportXYDataFile(open.PathName().toStdString(),
                                           options.m_options.reference, options.m_options.scaling);
                // For example, one selected image and 5 imported entries give the same name 5
                // times, with frame count 5, step 1, first frame 0 and no division. With several
                // files selected, the entries are imported but the list is kept.
                if (entries > 0 && names.size() == 1) {
                    names.assign(static_cast<std::size_t>(entries), names.front());
                    s.m_nFrameCount = entries;
                    s.m_nStep = 1;
                    s.m_nFirstFrame = 0;
                    s.m_bDivision = 0;
                }
            }
        }
    }

    const QFileInfo chosen(dlg.PathName());
    const std::string outDir = Folder(dlg.GetFolder());
    // The output type follows the extension of the chosen name, not the filter that was shown.
    const ConvOutputType type = OutputTypeOfName(chosen.fileName().toStdString());
    theConversionOptions.OutputType = type.type;
    m_doc.m_strOutputDir = outDir;
    m_doc.m_strOutputFilter = type.pattern;
    const std::string title = chosen.completeBaseName().toStdString();
    std::string prefix, number;
    // A title that cannot be split into prefix and number ends the run and restores the
    // subtraction setting.
    if (!SplitOutputTitle(title, type.type, prefix, number)) {
        theProcessSettings.SubtractBackground = savedSubtraction;
        return finish();
    }
    // Box cut-out: how the cut-outs are laid out; a pattern without blocking is one output.
    int pattern = 0;
    bool arranged = false;
    CDividerResult divider;
    // The box follows a cell when exactly one swimming-cell row is checked and every frame is
    // taken.
    const bool mayMove = OneCellRowChecked(m_doc) && s.GetStep() == 1;
    bool moveBox = false;
    if (s.m_bBoxCutOut) {
        CDialogBitmapArrange arrange(mayMove ? 1 : 0, this);
        if (arrange.exec() == QDialog::Accepted) {
            arranged = true;
            // The pattern's move setting counts only when moving is allowed, so a setting left on
            // is ignored when more than one row is checked or frames are skipped.
            moveBox = mayMove && thePatternSettings.moveBox;
            divider = arrange.m_rules.Result();
            // A pattern without blocking is named by the whole title, with no number, so it is
            // written as one output.
            if (thePatternSettings.createPattern && !thePatternSettings.blockTime) {
                prefix = title;
                number.clear();
                pattern = 1;
            }
        }
    }
    m_doc.UpdateAllViews(nullptr, HINT_TONE_PANE_STATE);
    if (s.m_bFieldSplit)
        names = DoubleNames(names);

    // One AVI, or one multi-page TIFF, for the whole run.
    int single = 0;
    int pages = 0;
    // The number of outputs comes from the dialog's frame count, not from the length of the name
    // list, which a field split doubles.
    const int outputs = s.m_nFrameCount;
    // The images written: a pattern per block, one pattern, or one per frame.
    const int images = PatternOutputs(thePatternSettings, arranged ? 1 : 0, outputs).images;
    if (type.type == 4) {
        // Cancelling the AVI method dialog ends the run, with the subtraction setting restored.
        if (!CDialogAviMethod::Ask(this)) {
            theProcessSettings.SubtractBackground = savedSubtraction;
            return finish();
        }
        single = 1;
    } else if (type.type == 3) {
        // Cancel keeps one file per image under the whole title: the run goes on as it was.
        CDialogTiffOptions tiff(this);
        // Multi-page is offered only when more than one image is written. For example, 10 images
        // with multi-page accepted give one file of 10 pages.
        tiff.SetMultiPageAllowed(images > 1);
        if (tiff.exec() == QDialog::Accepted) {
            if (tiff.m_multiPage && images > 1) {
                single = 1;
                pages = images;
            } else if (!pattern) {
                // Accepted without multi-page and with no pattern, the title is split again as
                // type 1 splits it. A pattern keeps the prefix it set above.
                SplitOutputTitle(title, 1, prefix, number);
            }
        }
    }

    m_runner = std::make_unique<CBatchRunner>();
    m_runner->SetUpConversion(m_doc.m_strInputDir, names, outputs, s.GetStep(), s.GetFirstFrame(),
                              outDir, prefix, number, type.extension, s.GetDivision(),
                              s.GetFramesPerDivision(), s.m_bOutputEachDivision);
    // Both a single file and a pattern make the run write one output.
    m_runner->m_bSingleOutput = single || pattern;
    m_runner->m_bFieldSeparation = s.m_bFieldSplit;
    FieldCodes(s.m_bFieldSplit, s.m_nFieldOrder, s.m_nFieldMode, m_runner->m_nFieldCodes);
    m_fileStep = std::make_unique<CBatchSequenceLink>(m_doc);
    // The stack flag is set only for a multi-page file of more than one page.
    m_fileStep->m_bStack = pages > 1 ? 1 : 0;
    // The output count is used only for AVI output and is 0 otherwise.
    m_fileStep->m_nOutputCount = type.type == 4 ? images : 0;
    m_fileStep->m_pattern = thePatternSettings;
    m_fileStep->m_divider = divider;
    m_fileStep->m_nFrames = outputs;
    const CAlignment alignment = AlignmentOf(m_nAlignPoint);
    m_fileStep->m_nTrimPlace = s.m_bTrimming ? 1 : 0;
    m_fileStep->m_nPlaceAlignH = alignment.horizontal;
    m_fileStep->m_nPlaceAlignV = alignment.vertical;
    if (moveBox)
        BuildBoxTrack(m_doc, m_fileStep->m_track);
    IBatchSequenceStep* step = m_fileStep.get();
    // The runner holds a raw pointer to m_fileStep. Both are replaced only by the next run, which
    // BatchRunning keeps from starting while this one goes on.
    m_runner->m_pStep = step;
    // The width re-scaling chosen (combo 1404) holds for this run only.
    const int savedWidth = theRGBquad.m_widthResampling;
    // The width re-scaling is set after the last point at which the user can cancel, so only the
    // end callback has to restore it.
    theRGBquad.m_widthResampling = s.m_nWidthRescale;
    // Everything the callback needs is captured by value, because the dialog calls it after this
    // function has returned.
    StartRun([this, finish, savedWidth, savedSubtraction, outDir, pattern = type.pattern] {
        theRGBquad.m_widthResampling = savedWidth;
        // Before the panes load their controls: a pane showing this run's choice would write it
        // back as it is left.
        theProcessSettings.SubtractBackground = savedSubtraction;
        const TextPair folder{outDir, pattern};
        m_doc.UpdateAllViews(nullptr, HINT_DOUT_SELECT_FOLDER, &folder);
        m_doc.UpdateAllViews(nullptr, HINT_TONE_PANE_LOAD);
        m_doc.UpdateAllViews(nullptr, HINT_PROCESS_PANE_LOAD);
        // The view shows its image with the treatment stored, whichever pane is up.
        if (!m_doc.m_bTrackImage)
            m_doc.UpdateAllViews(nullptr, theRGBquad.m_showOriginal && !theRGBquad.m_inverted
                                              ? HINT_TONE_PREVIEW
                                              : HINT_TONE_CONVERT);
        finish();
    });
}

// ----- calculation ---------------------------------------------------------------------------

void CFinpView::CalculateFiles(int kind)
{
    // Calculation needs both links to be set. Without them the command does nothing.
    if (BatchRunning() || !theBatchLinks.switchToCalcPane || !theBatchLinks.setUpCalculation)
        return;
    // The pane is switched before the selection is checked, so it changes even when no file is
    // selected.
    CCalcV* pane = theBatchLinks.switchToCalcPane(kind, nullptr);
    if (!pane)
        return;
    const std::string inputDir = m_doc.m_strInputDir;
    std::vector<std::string> names = GetSelectedFileNames();
    if (names.empty())
        return;
    // The pane's parameters are saved here, and every path from now on copies them back: both
    // cancels and the end callback.
    pane->m_paramsSaved = pane->m_params;
    CBatchItems items;
    CBatchKeyTable table = CBatchKeyTable::ForKind(kind);
    // The set-up is given the full path of the first file only.
    if (!theBatchLinks.setUpCalculation(kind, *pane, inputDir + names.front(), items, table)) {
        pane->m_params = pane->m_paramsSaved;
        pane->Ui().ShowControls();
        return;
    }
    const std::vector<ParamKey> keys = table.KeyList();
    const std::string firstTitle = GetFileTitle(names.front());

    // The proposed name is the first file's title plus "_aaa.dat". For example, "cell01" proposes
    // "cell01_aaa.dat".
    CFileOutput out(0, QStringLiteral("dat"), QString::fromStdString(firstTitle + "_aaa.dat"),
                    kBatchCalcFilter, this, &AppState().m_histories.Get(CFolderHistories::Cal),
                    QString::fromUtf8("計算－書出"), 250);
    out.setWindowTitle(QString::fromUtf8(kBatchCalcTitle));
    // Bending in the matrix form is offered without comment lines, column header and sibling
    // sets (the pane's own come back after the run) and writes one file per input.
    const bool matrix = kind == kBatchBend && pane->m_params.trimming == 1;
    CBatchResultOptions options;
    ResultFileOptions& chosenOptions = out;
    out.SetFilterIndex(options.Preset(*pane, matrix, true, chosenOptions));
    // Matrix output writes one file per input, so the one-file option is turned off for it.
    chosenOptions.m_bOneFileEnabled = matrix ? 0 : 1;
    if (out.exec() != QDialog::Accepted) {
        pane->m_params = pane->m_paramsSaved;
        pane->Ui().ShowControls();
        return;
    }
    options.TakeBack(chosenOptions, *pane);
    const QFileInfo chosen(out.PathName());
    const std::string outDir = Folder(out.GetFolder());
    const std::string ext = chosen.suffix().toStdString();
    const CBatchResultNames resultNames =
        ChooseResultNames(firstTitle, chosen.completeBaseName().toStdString(),
                          static_cast<int>(names.size()), out.m_bOneFile);

    // The key list is kept alive by the shared pointer captured in the end callback, because the
    // runner keeps only a raw pointer into its array.
    auto keyList = std::make_shared<std::vector<ParamKey>>(keys);
    m_runner = std::make_unique<CBatchRunner>();
    m_runner->SetUp(inputDir, names, static_cast<int>(names.size()), outDir, resultNames.suffix,
                    ext);
    m_runner->m_bOneFile = resultNames.common;
    m_runner->m_strCommonName = resultNames.commonName;
    m_runner->m_pPane = pane;
    m_runner->m_pKeys = keyList->data();
    m_runner->m_nRowKind = kind;
    m_runner->m_nRowSelector = RowSelector(kind, items);
    m_runner->m_nResultKind = kind;
    // The pane's own-folder switch holds for the batch only.
    const int ownFolder = pane->m_nFrameRunFlag;
    m_runner->m_bWithFrames = SetUpRunSettings(kind, items, *pane) ? 1 : 0;
    CImageSourcePaths sources;
    // Image sources are closed only for a run that uses frames. Otherwise an empty set is reopened
    // at the end.
    if (m_runner->m_bWithFrames)
        sources = m_doc.CloseImageSources();
    m_calcLink = std::make_unique<CBatchCalcDocLink>(m_doc);
    m_runner->m_pCalcDoc = m_calcLink.get();
    StartRun([this, pane, keyList, sources, inputDir, outDir, ext, options, ownFolder] {
        m_calcLink.reset();
        pane->m_nFrameRunFlag = ownFolder;
        options.Restore(*pane);
        // The input folder and the output folder are set back to the ones this run used, so the
        // folder views follow them.
        m_doc.m_strInputDir = inputDir;
        m_doc.ReopenImageSources(sources);
        m_doc.m_strOutputDir = outDir;
        const TextPair folder{outDir, "*." + ext};
        m_doc.UpdateAllViews(nullptr, HINT_DOUT_SELECT_FOLDER, &folder);
        pane->m_params = pane->m_paramsSaved;
        pane->Ui().ShowControls();
    });
}

// ----- measurement, cut-out and FFT ----------------------------------------------------------

void CFinpView::RunBatchOnSelection(int mode)
{
    if (BatchRunning())
        return;
    std::vector<std::string> names = GetSelectedFileNames();
    if (names.empty())
        return;
    // Sources are closed for every mode, and each path reopens them through after. Mode 1 goes
    // through conversion with shown figures cleared, the same as OnConvert, but without recording
    // the selection count.
    const CImageSourcePaths sources = m_doc.CloseImageSources();
    auto after = [this, sources] { m_doc.ReopenImageSources(sources); };
    if (mode == 1) {
        theConversionOptions.DrawShownFigures = 0;
        ConvertFiles(std::move(names), [after] {
            theConversionOptions.DrawShownFigures = 0;
            after();
        });
        return;
    }
    AnalyzeFiles(std::move(names), mode, after);
}

void CFinpView::AnalyzeFiles(std::vector<std::string> names, int mode, std::function<void()> after)
{
    auto finish = [after] {
        if (after)
            after();
    };
    if (names.empty() || !theBatchLinks.setUpAnalysis || !theBatchLinks.switchToCalcPane)
        return finish();
    // The extension check only chooses which refusal message a second selected file brings.
    const bool avi = LowerExtension(names.front()) == ".avi";
    if (!OpenBatchInput(names, avi ? kOneAviMessage : kOneMovieMessage))
        return finish();
    const std::string firstTitle = GetFileTitle(names.front());
    // The set-up may change the width re-scaling; it and the mono type hold for this run only.
    const int savedWidth = theRGBquad.m_widthResampling;
    const int savedMonoType = theRGBquad.m_monoMode;
    CImageMeasureSetup setup;
    if (!theBatchLinks.setUpAnalysis(mode, static_cast<int>(names.size()), setup)) {
        theRGBquad.m_widthResampling = savedWidth;
        return finish();
    }
    if (setup.fieldSplit)
        names = DoubleNames(names);
    int previousKind = 0;
    // The switch reports the pane that was up, so restore can switch back to it.
    CCalcV* pane = theBatchLinks.switchToCalcPane(kBatchFigure, &previousKind);
    m_fileStep = std::make_unique<CBatchSequenceLink>(m_doc);
    m_fileStep->m_nMeasureFigures = setup.figure;
    // Mode 2 measures no item, shown as -1.
    m_fileStep->m_nMeasureItem = mode == 2 ? -1 : setup.item;
    // The FFT region follows a cell when asked and exactly one swimming-cell row is checked.
    if (mode == 2 && g_bFftMoveRegion && (setup.figure == 6 || setup.figure == 7))
        BuildBoxTrack(m_doc, m_fileStep->m_track);
    IBatchSequenceStep* step = m_fileStep.get();
    // The mono-on-load flag is captured before this run forces it to 1, and is clamped to 0..1
    // when restored. For example, a saved 2 comes back as 1.
    auto restore = [previousKind, finish, mono = theRGBquad.m_rgbToMonoOnLoad, savedMonoType,
                    savedWidth] {
        theRGBquad.m_rgbToMonoOnLoad = std::clamp(mono, 0, 1);
        theRGBquad.m_monoMode = savedMonoType;
        theRGBquad.m_widthResampling = savedWidth;
        if (theBatchLinks.switchToolPane)
            theBatchLinks.switchToolPane(previousKind);
        finish();
    };
    // Even without a pane or step, restore switches the tool pane back and calls the caller's
    // callback.
    if (!pane || !step)
        return restore();
    theRGBquad.m_rgbToMonoOnLoad = 1;
    theRGBquad.m_monoMode = setup.monoType;
    const bool matrix = setup.matrix3D != 0;
    // The proposed name is "3D_calc.txt" for matrix output, and otherwise the first title plus
    // "_1.dat", for example "cell01_1.dat".
    CFileOutput out(0, QStringLiteral("dat"),
                    QString::fromStdString(matrix ? "3D_calc.txt" : firstTitle + "_1.dat"),
                    matrix ? kResultMatrixFilter : kResultFilter, this,
                    &AppState().m_histories.Get(CFolderHistories::Cal),
                    QString::fromUtf8("計算－書出"), 250);
    out.setWindowTitle(QString::fromUtf8(kBatchCalcTitle));
    CBatchResultOptions options;
    ResultFileOptions& chosenOptions = out;
    out.SetFilterIndex(options.Preset(*pane, matrix, false, chosenOptions));
    if (out.exec() != QDialog::Accepted)
        return restore();
    options.TakeBack(chosenOptions, *pane);
    const QFileInfo chosen(out.PathName());
    const std::string outDir = Folder(out.GetFolder());
    const std::string ext = chosen.suffix().toStdString();
    m_runner = std::make_unique<CBatchRunner>();
    // Count, step and start come from the set-up, not from the length of the name list.
    m_runner->SetUpAnalysis(m_doc.m_strInputDir, names, setup.count, setup.step, setup.start,
                            outDir, chosen.completeBaseName().toStdString(), ext);
    FieldCodes(setup.fieldSplit, setup.fieldOrder, setup.frameMode, m_runner->m_nFieldCodes);
    m_runner->m_bFieldSeparation = setup.fieldSplit;
    m_runner->m_pPane = pane;
    m_runner->m_pStep = step;
    m_runner->m_nMeasuredItem = mode == 2 ? -1 : setup.item;
    SetBatchHeaderChoices(m_runner->m_nMeasuredItem, setup.figure);
    m_runner->m_bStacked = setup.stacked;
    m_runner->m_b3DGraph = setup.graph3D;
    m_runner->m_b3DMatrix = setup.matrix3D;
    m_runner->m_nSmoothing = setup.smoothing;
    // On completion the output folder is shown first, then restore puts back the settings and the
    // pane.
    StartRun([this, restore, outDir, ext] {
        m_doc.m_strOutputDir = outDir;
        const TextPair folder{outDir, "*." + ext};
        m_doc.UpdateAllViews(nullptr, HINT_DOUT_SELECT_FOLDER, &folder);
        restore();
    });
}

// ----- pop-up menu 245 -----------------------------------------------------------------------

void CFinpView::FillBatchMenu(QMenu& menu)
{
    // While a run is going, every command below is disabled.
    const bool idle = !BatchRunning();
    const bool any = Model().rowCount() > 0 && idle;
    const std::vector<const CFileItem*> selected = SelectedItems();
    const bool selection = !selected.empty() && idle;
    // An exact, case-sensitive comparison, so only the filter "*.zvh" enables calculation over the
    // whole list.
    const bool zvhPattern = m_doc.m_strInputFilter == "*.zvh";
    const bool calcLinked = theBatchLinks.switchToCalcPane && theBatchLinks.setUpCalculation;
    const bool analysisLinked = theBatchLinks.setUpAnalysis && theBatchLinks.switchToCalcPane;
    // Each action is connected with the menu as its context, so the connection goes when the menu
    // is destroyed.
    auto add = [&menu](QMenu* into, const char* text, bool enabled, auto handler) {
        QAction* a = into->addAction(QString::fromUtf8(text));
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, &menu, handler);
    };
    menu.addSeparator();
    struct CalcItem {
        const char* text;
        int kind;
    };
    static const CalcItem kCalcItems[] = {{"繊毛・鞭毛の屈曲", kBatchBend},
                                          {"遊泳軌跡", kBatchPath},
                                          {"一般図形", kBatchFigure},
                                          {"ステレオペア", kBatchStereo}};
    QMenu* calcAll = menu.addMenu(QString::fromUtf8("全選択＋計算"));
    // Calculating over the whole list needs the "*.zvh" filter, so that every listed file is a
    // point file.
    const bool calcAllOn = any && zvhPattern && calcLinked;
    calcAll->setEnabled(calcAllOn);
    for (const CalcItem& item : kCalcItems)
        add(calcAll, item.text, calcAllOn, [this, kind = item.kind] {
            SelectAll();
            CalculateFiles(kind);
        });
    QMenu* calcChosen = menu.addMenu(QString::fromUtf8("選択されたファイルを計算"));
    // For the selection, the extension is checked file by file in place of the filter.
    const bool calcChosenOn =
        selection && calcLinked && AllSelectedHaveExtension(selected, ".zvh") > 0;
    calcChosen->setEnabled(calcChosenOn);
    for (const CalcItem& item : kCalcItems)
        add(calcChosen, item.text, calcChosenOn,
            [this, kind = item.kind] { CalculateFiles(kind); });
    menu.addSeparator();
    // Measurement needs a figure to measure, and images of one known kind.
    const bool figures = MeasureAvailabilityOf(m_doc).Any();
    // These pointers point into the model's items and are used only within this call.
    std::vector<const CFileItem*> everything;
    for (const CFileItem& item : Model().Items())
        everything.push_back(&item);
    // When the filter is not "*.*" it already limits the list to one kind. With "*.*", every
    // listed file must share an extension that the document knows as an input pattern.
    const bool measureAll =
        any && !zvhPattern && analysisLinked && figures &&
        (m_doc.m_strInputFilter != "*.*" || KnownImagePattern(m_doc, everything));
    const bool measureChosen =
        selection && analysisLinked && figures && KnownImagePattern(m_doc, selected);
    QMenu* measure = menu.addMenu(QString::fromUtf8("画像ファイル計測"));
    measure->setEnabled(measureAll || measureChosen);
    add(measure, "全選択＋計測", measureAll, [this] {
        SelectAll();
        RunBatchOnSelection(0);
    });
    add(measure, "選択された画像ファイル", measureChosen, [this] { RunBatchOnSelection(0); });
    QMenu* cut = menu.addMenu(QString::fromUtf8("画像ファイル切り出し"));
    // Cut-out needs only listed files and no run going.
    cut->setEnabled(any);
    add(cut, "全選択＋切り出し", any, [this] {
        SelectAll();
        RunBatchOnSelection(1);
    });
    add(cut, "選択された画像ファイル", selection, [this] { RunBatchOnSelection(1); });
    // FFT is enabled only when the analysis links are set and an FFT is available as well.
    const bool fftLinked = analysisLinked && theBatchLinks.fftAvailable;
    QMenu* fft = menu.addMenu(QStringLiteral("FFT"));
    fft->setEnabled(fftLinked && any);
    add(fft, "全選択　＋　FFT", any && fftLinked, [this] {
        SelectAll();
        RunBatchOnSelection(2);
    });
    add(fft, "選択されたファイルを FFT", selection && fftLinked,
        [this] { RunBatchOnSelection(2); });
}
