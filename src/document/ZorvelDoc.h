#pragma once
// CZorvelDoc, the one document of the program: the saved state and file commands of
// CPointDocument plus the update broadcast, the figures of both layers with their undo
// records, the rows made from image files and movies, the open movie, AVI and TIFF-stack
// sources, registration of drawn figures, reference-drawing files, figure colours, AVI output,
// the run state and the events shared with the tracking worker. Views, panes and frames attach
// to it as observers; what it needs of the application goes through CDocumentHost, its own
// dialogs through CDocumentDialogs.

#include "document/AviOutput.h"
#include "document/DocumentDialogs.h"
#include "document/DocumentHost.h"
#include "document/FigureList.h"
#include "document/HintBus.h"
#include "document/ImageSources.h"
#include "document/PointDocument.h"
#include "document/TrackFrameTable.h"
#include "figure/ToolTable.h"
#include "graph/PlotScale.h"
#include "image/FrameTreatment.h"
#include "platform/Event.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMovieReader;

// Per-kind lists of the two layers (rows of the tool table).
inline constexpr int kBmpKindCount = 29;
inline constexpr int kRefKindCount = 14;

// The further movie extensions, entered as user-defined movie types the first time they are met.
inline constexpr std::array<const char*, 12> kFurtherMovieExtensions = {
    ".ASF", ".ASX", ".WPL", ".WM", ".WMX", ".WMD", ".WMZ", ".WVX", ".MPE", ".MOD", ".MP2", ".SWF"};
// The suffix that makes a row one frame (or field) of a movie, AVI or TIFF stack.
inline constexpr const char* kFrameSuffix = "<AVI_sep>";

// Whether an upper-cased extension with its dot names a movie: the built-in list (case
// ignored) or a user-defined movie type (exact). With `registerType`, one of the further movie
// extensions is entered as a user-defined movie type and counts as a movie.
bool IsMovieFile(const std::string& upperExt, int registerType);

// The image and movie file types ("text(pattern)|pattern|...||", "All Files(*.*)" first): the
// file dialogs that add or look for image files offer them, and the input file patterns (the
// file tool bar's pattern combo) are the texts inside their parentheses.
extern const char* const kImageFilesFilter;
// The patterns offered for input files: the text inside each pair of parentheses of the
// filter text, then "*" + each user format's extension, then "*.zvh".
std::vector<std::string> BuildInputFilterList(std::string_view filterText,
                                              const std::vector<std::string>& userExtensions);

// The mean grey level of an image as background subtraction uses it (CDib::GetMeanLevel; 0 for
// an empty image or a colour image that is not 24-bit).
int ComputeImageMean(const CDib& image);

class CZorvelDoc : public CPointDocument {
public:
    explicit CZorvelDoc(CDocumentHost* host = nullptr);
    ~CZorvelDoc() override;

    // The application's services; a host that does nothing until the app sets its own. The
    // app sets null again before its host goes away (the document may outlive it).
    void SetHost(CDocumentHost* host);
    CDocumentHost& Host() const { return *m_pHost; }

    // ----- update broadcast
    // Observers are told of each new or opened document by OnInitialUpdate (the rows they
    // showed are gone then), and of every other change by hints.
    void AddObserver(CDocObserver* observer) { m_hints.Attach(observer); }
    void RemoveObserver(CDocObserver* observer) { m_hints.Detach(observer); }
    void UpdateAllViews(CDocObserver* sender, int hint, const HintPayload& payload = {})
    {
        m_hints.UpdateAllViews(sender, hint, payload);
    }
    CHintBus& HintBus() { return m_hints; }

    // ----- lifecycle
    bool OnNewDocument() override;
    // Close without saving (33079): the new-document command without the point-file question.
    void OnCloseNoSave();
    std::string GetSamplingText() const { return m_strSamplingText; }
    // Clears the sampling flags and values and puts the text back to "val / average".
    void ResetSampling();

    // ----- figure lists, layers and undo
    ToolEntry* FindToolEntry(int kind, int layer) const;
    ToolEntry* FindToolEntryAnyLayer(int kind, int& layer) const;
    // The per-kind list of the kind in the layer; null when the layer holds no such kind.
    CFigureList* GetFigureList(int kind, int layer);
    // The same while the kind is shown (ticked in the figure-kind bar); null while hidden.
    CFigureList* GetShownFigureList(int kind, int layer);
    // The list holding the figure (image layer first); makes its layer active. Null when no
    // list holds it.
    CFigureList* FindFigureList(const CElement* figure, int& layer);
    int SetActiveLayer(int layer);
    void RebuildVisibleFigureLists();
    void ClearToolFigureCounts();
    void ClearRefFigureCounts();
    void SelectDustRemovalKinds(const ToolEntry* entry);
    void SetChainSlot(int kind, CElement* figure, int layer);
    // The address of the kind's chain slot; null for kinds without one.
    CElement** GetChainSlot(int kind, int layer);
    // Adds a new figure to its kind's list with an undo record. A figure whose kind no layer
    // holds is refused (and deleted): null.
    CElement* RegisterFigure(std::unique_ptr<CElement> figure, int select, int keepSlot);
    // Moves a figure into the undo list of its layer: 1, or 0 when it is null or no list
    // holds it.
    int RemoveFigure(CElement* figure);
    void PushUndoRecord(UndoList& undo, int action, int kind, CFigureList* list,
                        std::unique_ptr<CElement> owned, CElement* figure, CElement** slot);
    void ClearUndoList(UndoList& undo);
    // Takes the last record back (see UndoAction); an empty list gives an empty record.
    CUndoRecord PopUndoRecord(UndoList& undo);
    // The undo command of a layer: takes back the last record, a whole group, or a whole
    // reading of reference drawings. 0 when there was nothing to undo.
    int UndoLayer(int layer);
    UndoList& GetUndoList(int layer) { return layer == LAYER_REF ? m_undoRef : m_undoBmp; }
    void ResetReferenceFigures();
    // Deletes the figures of one kind; `keepRow` keeps its row in the figure-kind bar.
    void ClearKindFigures(ToolEntry* entry, int keepRow);
    // The image layer emptied for a new image: figures, visible list, chain slots, undo
    // records, counters, the bar's rows and the chain tracer's marks. Nothing while
    // m_bKeepFigures is set.
    void ClearImageFigures();
    // The reference layer emptied (clear, replacing read, destruction).
    void ClearReferenceFigures();
    // Figures of the layer's shown kinds, in tool-table order.
    FigureList ShownLayerFigures(int layer) const;

    // ----- registration of drawn figures into rows
    // 0 when the user cancelled, else 1.
    int RegisterToolFigures(ToolEntry* entry, int decline = 0);
    int CollectCellAndStereoRows(int mode, int argument);

    // ----- rows from image files and movies
    // fieldMode: 0 a row per image or frame; 1 two rows each, field 1 first; 2 or -1 field 2
    // first.
    void AddImageFilesAsRows(const std::vector<std::string>& names, int fieldMode);
    void AddRowsFromNames(const std::vector<std::string>& names, int fieldMode);
    // Takes the ".REF" files out of `names` and returns them as row names "*|" + name.
    std::vector<std::string> SplitReferenceFiles(std::vector<std::string>& names);
    void BuildInputPatterns();
    void RefreshInputPatterns();
    void SelectInputPattern(int n);
    int FindInputPattern(const std::string& extension) const;
    int CheckInputPattern(const std::string& pattern) const;
    void SetImageExtension(const std::string& pattern);
    void SetImageFolder(const std::string& folder);

    // ----- image sources
    std::int64_t OpenMovieReader(const std::string& path);
    // Frame names of a movie in the input folder (one per frame); empty after the message
    // when it has no frame.
    std::vector<std::string> OpenMovieSource(const std::string& name);
    int SeekMovieFrame(std::int64_t n);
    int SeekSourceFrame(std::int64_t n);
    int OpenAviSource(const std::string& path);
    int OpenImageSource(const std::string& path);
    int OpenStackFile(const std::string& path, int keepTable);
    // Page names of a multi-page TIFF in the input folder; empty for one page (closed again)
    // and, after the message, for none.
    // `pageCount`, when given, receives the pages found (-1 when the file did not open).
    std::vector<std::string> OpenTiffStack(const std::string& name, int keepTable,
                                           int* pageCount = nullptr);
    std::string CloseMovieReader();
    std::string CloseAviSource();
    std::string CloseStackFile();
    std::string GetOpenSourceName() const;
    std::string CloseOpenSource();
    void CloseAllSources();
    // Closes every source for a run; ReopenImageSources closes what the run opened and opens
    // them again, the movie at its own rate without asking for one.
    CImageSourcePaths CloseImageSources();
    void ReopenImageSources(const CImageSourcePaths& paths);
    int LoadSingleImage(const std::string& path);
    void SelectRowBelow();
    void SelectRowAbove();
    void ReleaseWorkImage() { m_pWorkImage.reset(); }
    // The background image's mean level into m_nRefMean (0 without a background).
    int GetReferenceImageMean();
    // Background subtraction on or off (theProcessSettings.SubtractBackground); the mean level
    // follows, and a loaded image is loaded again with its figures kept.
    void SetReferenceSubtraction(int on);
    // Loads the current row's image again with its figures kept (when one is loaded).
    void ReloadCurrentImage();
    // The frames of the open sources, for the image loader: the AVI source's frame
    // m_nAviCurrent, the movie's current frame, the stack's page m_nStackCurrent.
    bool ReadAviFrame(CDib& image);
    bool ReadMovieFrame(CDib& image);
    bool ReadStackPage(CDib& image);

    // ----- reference-drawing files
    void OnReadReferences();  // 32864
    void OnAddReferences();   // 32866
    void ReadRefCommand();
    void SaveRefAsCommand();        // 32865
    void SaveRefCommand();          // 33144
    void ClearReferenceDrawings();  // 32884
    bool CanSaveRefAs() const;
    bool CanSaveRef() const;
    // Reads a file into m_readFigures; 1, or 0 after the failure report.
    int ReadReferenceDrawings(const std::string& path, int setNames);
    // Reads a file into the reference layer (replacing it, or adding to it); 1 on success.
    // A failed read leaves the layer as it was.
    int AddReferenceDrawings(const std::string& path, int replace, int setNames = 1);
    // Writes the figures of the shown reference-layer kinds; true on success.
    bool WriteReferenceDrawings(const std::string& path) override;

    // ----- colours and layers
    void OnPalette();                                 // 32889
    void OnPaletteEx();                               // 32950
    void OnResetCycle();                              // 33038
    void OnLayerBmp() { SetActiveLayer(LAYER_BMP); }  // 32982
    void OnLayerRef() { SetActiveLayer(LAYER_REF); }  // 32983
    void LoadColors();
    void StoreColors() const;

    // ----- AVI output
    int WriteAviFromImages(const CDib& image, const std::string& path)
    {
        return m_aviOut.Start(image, path);
    }
    int AppendAviFrame(const CDib& image) { return m_aviOut.Append(image); }
    void CloseAviOutput() { m_aviOut.Close(); }
    bool IsAviOutputOpen() const { return m_aviOut.IsOpen(); }

    // ===== data
    // ----- run state (written by the views and panes that run loops)
    int m_bRunning = 0;
    int m_bStopRequest = 1;
    int m_bStopped = 0;
    int m_bTracking = 0;
    int m_bWorkerRunning = 0;
    int m_bBoxTracing = 0;
    int m_bImageLoaded = 0;
    int m_bKeepFigures = 0;
    // Interlaced frames as the image loader repairs them: 0 none, 1 rows 1, 3, 5 ... rebuilt,
    // 2 rows 0, 2, 4 ... rebuilt, other values the darker field evened out or rebuilt.
    int m_nFieldRepair = 0;
    // Set by a frame run at its start and tested before each row; 0 ends the run (the list
    // progress dialog's abort clears it).
    int m_bFrameRunFlag = 0;
    // Stop request to the chain-tracing worker, and the go-on after each point it posts.
    platform::Event m_evStop{false, false};
    platform::Event m_evContinue{false, false};

    // ----- rows and numbering
    RowList m_auxRowList;
    RowPtrList m_workList;
    std::deque<int> m_itemQueue;
    std::vector<int> m_selectedRows;
    int m_bSelectionRun = 0;
    // The frame range of a track being traced or edited (its first and last rows): marked by
    // activating a box track, while stepping through frames with a chain and by box tracing;
    // the track's registration reads it.
    int m_nRangeFirst = -1;
    int m_nRangeLast = -1;
    // The movie-frame row loaded now, where a box trace can start (-1 when the loaded row is
    // no frame of a movie or stack).
    int m_nTrackFirstRow = -1;
    CRowRecord* m_pCurrentRow = nullptr;
    int m_nCurRow = -1;
    int m_nRowBelow = -1;
    int m_nRowAbove = -1;
    std::array<int, 7> m_checkCounts{};
    int m_nPenWidth = 0;
    int m_bReplacePaintRuns = 0;
    // The image view's centre as an image point, and the size of the image it shows (0 x 0
    // without one), stored by the view on HINT_STORE_VIEW_CENTRE.
    Vec2 m_ptViewCentre{0.0, 0.0};
    int m_nViewImageWidth = 0;
    int m_nViewImageHeight = 0;
    // The frames of the track a batch run follows (HINT_COLLECT_TRACK_FRAMES).
    TrackFrameTable m_trackFrames;

    // ----- figures
    int m_nBmpFirst = 0;
    int m_nBmpEnd = 0;
    int m_nRefFirst = 0;
    int m_nRefEnd = 0;
    int m_nActiveLayer = LAYER_REF;
    std::array<CFigureList, kBmpKindCount> m_bmpFigures;
    std::array<CFigureList, kRefKindCount> m_refFigures;
    FigureList m_visibleFigures;
    // The current Chain (its last point) of each layer.
    std::array<CElement*, 2> m_chainSlots{};
    // The current chains of kinds 32917 .. 32921, then of 32926.
    std::array<CElement*, 6> m_kindChainSlots{};
    UndoList m_undoBmp;
    UndoList m_undoRef;
    // The chain tracer's marks, dropped with the image layer's figures: the points before the
    // tail of the last oscillating chain (0 when none), and the point the tracer goes on from
    // (-1: from the start).
    int m_nChainTailMark = 0;
    int m_nTracerRestartMark = -1;

    // ----- graph data shared by the graph window's panes
    int m_nGraphWidth = 80;
    int m_nGraphHeight = 60;
    int m_nNextGraphId = 0;
    int m_nGraphZoom = 0;
    int m_bGraphZoomPoint = 0;
    Vec2 m_ptGraphZoom{0.0, 0.0};
    CFigureList m_axisFigures;
    CFigureList m_curveFigures;
    FigureList m_graphFigures;
    std::vector<CGraphCurve> m_graphList;
    std::unique_ptr<CPlotScale> m_pPlotScale;
    // Graph operations (graph/GraphDocument.cpp). A curve of one point is recorded but draws
    // nothing; the caller must have made the scale before it adds a curve of two or more.
    void AddGraphCurve(const double* x, const double* y, int count, COLORREF color, int width);
    // The drawn list: the axis figures followed by the curve figures (shared, not copied).
    void RebuildGraphFigures();
    // Deletes every graph figure, curve record and the scale.
    void ClearGraph();
    // Starts a new graph: cleared, sized, scaled, axes built; broadcasts HINT_GRAPH_NEW_DATA,
    // HINT_GRAPH_SCALE and HINT_DIBVIEW_REDRAW.
    CPlotScale* SetGraphScale(int nx, int ny, double x0, double x1, double y0, double y1);

    // ----- sampling
    std::string m_strSamplingText = "val / average";
    int m_bSamplingActive = 0;
    double m_dSampledMean = 0.0;
    int m_bSampledTone = 0;

    // ----- registration
    int m_bConfirmRegistration = 1;
    // Set from the check box of the row-registration dialog; the row list reads it.
    int m_bRegisterSelected = 0;
    // Set by the figure-kind bar before it registers its selected kinds; the row list's next
    // registration first clears the current row's earlier figures and resets it.
    int m_bRegistrationPass = 0;
    double m_dScaleLength = 10.0;

    // ----- reference drawings
    int m_bReplaceRefs = 1;
    // The figures of the last read, before they go to the layer.
    std::vector<std::unique_ptr<CElement>> m_readFigures;
    // Figures of the last read whose kind the reference layer does not hold (left out).
    int m_nSkippedFigures = 0;

    // ----- input patterns
    std::vector<std::string> m_filterPatterns;
    int m_nFilterIndex = 0;
    int m_nFilterCount = 0;
    std::string m_strOutputDir;
    std::string m_strOutputFilter = "*.*";

    // ----- colours
    CustomColors m_customColors{};
    CustomColors m_profileColors{};
    CustomColors m_stereoColors{};
    CCyclicIndex m_profileColorIndex{0, 15, 0, 16};
    CCyclicIndex m_stereoColorIndex{0, 15, 0, 16};
    // background, normal text, hit, OK, error
    static constexpr std::array<COLORREF, 5> kDefaultMsgColors{0xF3FAFE, 0xA02020, 0x008000,
                                                               0x800080, 0x00008B};
    std::array<COLORREF, 5> m_msgColors = kDefaultMsgColors;
    ToolEntry* m_pPickedTool = nullptr;

    // ----- image sources
    std::unique_ptr<CMovieReader> m_pMovieReader;
    std::int64_t m_llMovieFirst = -1;
    std::int64_t m_llMovieEnd = -1;
    std::int64_t m_llMovieCurrent = -2;
    std::string m_strMoviePath;
    // The AVI source's frame reader.
    std::unique_ptr<CMovieReader> m_pAviFrame;
    int m_nAviFirst = -1;
    int m_nAviEnd = -1;
    int m_nAviCurrent = -2;
    std::string m_strAviPath;
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> m_fpStack;
    int m_nStackByteOrder = -1;  // 1 "II", 0 "MM"
    int m_nStackFrames = 0;
    std::vector<std::uint32_t> m_pStackOffsets;
    int m_nStackCurrent = -1;
    std::string m_strStackPath;
    std::unique_ptr<CDib> m_pWorkImage;
    std::unique_ptr<CDib> m_pRefImage;
    int m_nRefMean = 0;

    // ----- AVI output of the image-sequence step
    CAviOutput m_aviOut;

    // ----- image processing (ZorvelDocProcess.cpp). m_pWorkImage is the trajectory of a MAX or
    // MIN run, m_pRefImage the background that is subtracted (an accumulator while a run
    // averages it) and m_nRefMean its mean level.
    std::unique_ptr<CDib> m_pStartMarkImage;
    std::unique_ptr<CDib> m_pEndMarkImage;
    // The output reference image that every output image is merged with (MAX or MIN).
    std::unique_ptr<CDib> m_pOutputRefImage;
    CProcessRunState m_processRun;
    // "画像処理 MAX 演算→軌跡" of the tone pane.
    int m_bTraceMax = 0;
    // The image view shows the tracking image ("追跡画").
    int m_bTrackImage = 0;

    // The colour table's tone curve from the tone parameters of `tone` (the tone pane's copy or
    // the document's record); the sampled mean is the input centre while sampling sets the tone.
    void SetToneCurve(const CParamRecord& tone) const;

    // The run's images where the document keeps them, for TreatFrame.
    CProcessRunImages ProcessRunImages();
    // The per-frame treatment of a frame shown as it is, without a display copy: TreatFrame's
    // steps with theProcessSettings, this document's images and run state, the run's step
    // through ProcessRunFrame. `frame` may be replaced by a new image.
    FrameTreatment TreatLoadedFrame(std::unique_ptr<CDib>& frame);
    // The processing run's step on a frame (ProcessFrame while m_bRunning is 2); a background
    // begun by an averaging run is announced with HINT_PANES_RUNNING. `frame` may be replaced
    // by a 24-bit copy.
    FrameTreatment ProcessRunFrame(std::unique_ptr<CDib>& frame);
    // The step loop of a processing run (m_bRunning 2): the next row index, taken from the front
    // of m_selectedRows, with the end mark made due when that empties the queue; -1 when the
    // queue is empty.
    int TakeProcessRunRow();
    // The end of a processing run: HINT_TONE_TRACE_OFF and HINT_PROCESS_PANE_ENABLE_A (the panes
    // set ProcessMode back to none), the run flags cleared, HINT_ENSURE_ROW_VISIBLE.
    void EndProcessRun();

protected:
    // ----- hooks of the point-file commands
    void ActivateImageView() override;
    void OnRowsLoaded(std::size_t first) override;
    void OnRowsReplaced() override;
    void BeforePointFileWrite() override;
    void CommitPaneParams() override;
    void BeforePlacementConversion() override;
    void OnParameterFileRead() override;
    // Every tool pane reloads its parameters from the record.
    void SendPaneLoadHints();
    std::optional<PlacementReference> FindPlacementReference() const override;
    bool HasReferenceEdits() const override { return !m_undoRef.empty(); }
    void ClearReferenceUndo() override { ClearUndoList(m_undoRef); }
    void AddToRecentFileList(const std::string& path) override;
    void PromoteRefFolder(const std::string& folder) override;
    void SelectInputPattern(const std::string& pattern) override;
    bool LoadReportOn() const override { return m_pHost->LoadReport(); }
    void SetLoadReport(bool on) override { m_pHost->SetLoadReport(on); }
    // The current row, the work list, the item queue, the selected rows, the row indices and
    // the loaded-image flag.
    void ForgetRows() override;
    void ForgetRow(const CRowRecord* row, std::size_t index) override;

private:
    // The figure-kind bar row of an entry and, for the dust-removal kinds, its siblings.
    void RefreshKind(ToolEntry& entry, bool add);
    // A figure counts once per chain for the Chain kind, once per figure otherwise.
    static bool CountsFigure(const ToolEntry& entry, const CElement& figure);
    // The number of figures of a list as the entry counts them.
    static int CountOf(const ToolEntry& entry, const CFigureList& list);
    // Chain slots that point at the figure forget it.
    void ForgetSlotsOf(const CElement* figure);
    // The layer's list that holds the figure, or null.
    CFigureList* ListHolding(int layer, const CElement* figure);
    // Clears the chain slots that point into the list.
    void ForgetSlotsIn(const CFigureList& list);
    int LayerOfUndoList(const UndoList& undo) const { return &undo == &m_undoRef ? 1 : 0; }
    // Hands a kind's figures to the row list (or a pane) after the registration question.
    void HandOnRegisteredFigures(ToolEntry& entry);
    // The stack source on a file: its page count, -1 when the file does not open (after the
    // message).
    int OpenStack(const std::string& path, int keepTable);
    // A restored or changed figure keeps only the chain neighbours its list still holds.
    static void KeepNeighboursIn(const CFigureList& list, CElement& figure);
    CFigureList& ListOf(const ToolEntry& entry);

    CDocumentHost* m_pHost;
    std::unique_ptr<CDocumentHost> m_ownHost;
    CHintBus m_hints;
};
