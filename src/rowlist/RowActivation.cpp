// CRowListLogic: clicks, loading a row's image (file, movie frame or stack page), the figures
// stored in a row put back on the image, track rows, adding image files and the frames of a
// track for the batch run.

#include "rowlist/RowListLogic.h"

#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "image/MovieReader.h"
#include "image/RGBquad.h"
#include "platform/AtomicFile.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "rowlist/TrackFrames.h"

#include <cstdio>
#include <list>

namespace {

constexpr const char* kNoVideoMessage =
    "ファイルが見つからないか，あるいはファイルにビデオストリームが含まれていません！!\n"
    "あるいはシステムに適切なビデオデコーダーがインストールされていません！!\n\n"
    "エクスプローラ風ウィンドウ（左）でファイルの存在するディレクトリーを開いていますか？\n\n"
    "メインメニューの[ヘルプ]→[コーデック]でビデオデコーダをインストールしていますか？\n";
constexpr const char* kFrameOutsideMessage =
    "指定された齣がムービーに含まれていません！！\n不正な齣を指定する行を削除することを勧めます！!"
    "\n";
constexpr const char* kPageOutsideMessage =
    "指定されたページが TIFF "
    "スタックに含まれていません！！\n不正なページを指定する行を削除することを勧めます！!\n";
constexpr const char* kInvalidTrackFormat = "Invalid format: start & end files!\n";
constexpr const char* kTailRangeFormat = "%d <= n <= %d の範囲で Tail を削除  ";

bool IsSpecialName(const std::string& text)
{
    // Rows with either placeholder name open the file picker when activated and are never taken as
    // the next frame of a track.
    return text == kSelectImageName || text == kIntervalName;
}

// The movie and stack extensions the track commands accept.
bool IsTrackMovie(const std::string& name)
{
    const std::string ext = UpperExtension(name);
    return !ext.empty() && (ext == ".AVI" || ext == ".TIF" || IsMovieFile(ext, 0));
}

}  // namespace

// =============================================================================================
// Clicks

void CRowListLogic::OnLButtonDown(int item)
{
    m_nClickedRow = item;
    // Only real rows can be cut: with 10 items, rows 0 to 7 qualify and the special rows 8 and 9
    // do not, nor does any row while editing is suspended.
    m_bCanCut = item >= 0 && item < m_nItems - 2 && !m_bEditSuspended ? 1 : 0;
}

void CRowListLogic::OnLButtonDblClk(int item)
{
    if (m_doc.m_nRangeFirst != -1 || m_doc.m_bWorkerRunning)
        return;
    CRowRecord* row = ItemRow(item);
    if (!row)
        return;
    const std::string text = row->m_strName;
    // Sampling rows only show their figures in mode 1, and no image is loaded.
    if (StartsWith(text, "*Samp")) {
        ShowRowFigures(item, 1, text);
    } else if (item == m_nLoadedRow) {
        Host().RegisterSelectedKinds(0);
        ReleaseLoadedRow();
        CloseRangedSources();
        ClearImageFigures();
        m_doc.UpdateAllViews(this, HINT_IMAGE_REINIT);
    } else {
        LoadRowFromCommand(item);
    }
    m_doc.UpdateAllViews(this, HINT_ACTIVATE_IMAGE_VIEW);
}

void CRowListLogic::LoadRowFromCommand(int item)
{
    ReleaseLoadedRow();
    if (const CRowRecord* row = ItemRow(item)) {
        // A source on another file is closed. On the same file, a positive row rate that differs
        // from the current movie rate closes only the movie reader, so it reopens at that rate.
        if (GetRowImagePath(item) != m_doc.GetOpenSourceName())
            m_doc.CloseOpenSource();
        else if (row->m_dRate > 0 && row->m_dRate != MovieFrameRate)
            m_doc.CloseMovieReader();
    }
    ClearImageFigures();
    ActivateRow(item);
}

void CRowListLogic::ClearImageFigures()
{
    // With figures kept, neither image nor reference figures are cleared across loads.
    if (m_doc.m_bKeepFigures)
        return;
    m_doc.ClearImageFigures();
    m_doc.ResetReferenceFigures();
}

std::string CRowListLogic::GetRowImagePath(int item) const
{
    const CRowRecord* row = ItemRow(item);
    // The name is appended directly, so the input folder must end with a separator, as
    // AddImageFiles ensures.
    return row ? m_doc.m_strInputDir + row->m_strName : std::string();
}

// =============================================================================================
// Activation and loading

void CRowListLogic::ActivateRow(int item)
{
    CRowRecord* row = ItemRow(item);
    if (!row)
        return;
    const std::string text = row->m_strName;
    // Reference rows name a drawing after their first two characters; with no reference folder,
    // nothing is added.
    if (StartsWith(text, "*|")) {
        if (!m_doc.m_strRefDir.empty())
            m_doc.AddReferenceDrawings(m_doc.m_strRefDir + text.substr(2), 0);
    } else if (!StartsWith(text, "*")) {
        if (IsSpecialName(text))
            AddImageFiles();
        else if (LoadRow(item))
            ShowRowFigures(item, 0, text);
    } else {
        ActivateTrackRow(item);
    }
}

int CRowListLogic::LoadRow(int item)
{
    CRowRecord* row = ItemRow(item);
    if (!row)
        return 0;
    // The current row is set before the load and stays set when the load fails.
    m_doc.m_pCurrentRow = row;
    SetRowUnits(*row);
    // On failure the neighbours and track start are reset, the image flag is cleared and the views
    // are reinitialised.
    if (!LoadRowImage(item)) {
        m_doc.m_nRowAbove = -1;
        m_doc.m_nRowBelow = -1;
        m_doc.m_nTrackFirstRow = -1;
        m_doc.m_bImageLoaded = 0;
        ClearImageFigures();
        m_doc.UpdateAllViews(this, HINT_IMAGE_REINIT);
        return 0;
    }
    // A movie of exactly one frame, such as first 0 and end 1, is closed as soon as the row has
    // loaded.
    if (m_doc.m_llMovieEnd - m_doc.m_llMovieFirst == 1)
        m_doc.CloseMovieReader();
    m_doc.m_nCurRow = item;
    // A frame of an open movie or stack is where a box trace can start.
    m_doc.m_nTrackFirstRow = m_doc.GetOpenSourceName().empty() ? -1 : item;
    MarkRowLoaded(item);

    // The row above is tested with below false, so a placeholder row can be the neighbour above
    // but never the one below.
    m_doc.m_nRowAbove = IsNeighbourRow(item - 1, *row, false) ? item - 1 : -1;
    int below = item + 1;
    if (m_doc.m_bSelectionRun) {
        // Only a step to the next queued row takes it from the queue; a load (a refresh
        // included) only looks at it.
        below = m_doc.m_selectedRows.empty() ? -1 : m_doc.m_selectedRows.front();
    }
    m_doc.m_nRowBelow = IsNeighbourRow(below, *row, true) ? below : -1;
    return 1;
}

bool CRowListLogic::IsNeighbourRow(int item, const CRowRecord& loaded, bool below) const
{
    const CRowRecord* row = ItemRow(item);
    if (!row || StartsWith(row->m_strName, "*"))
        return false;
    if (below && IsSpecialName(row->m_strName))
        return false;
    const std::string source = m_doc.GetOpenSourceName();
    // With no open source, any plain row qualifies, whatever its file.
    if (source.empty())
        return true;
    if (GetRowImagePath(item) != source || row->m_dRate != loaded.m_dRate)
        return false;
    // The frame must lie in the range of whichever source is open, checked in the order AVI,
    // stack, movie. Each range excludes its end, so a movie with first 0 and end 100 accepts 99
    // but not 100.
    const std::int64_t frame = row->FrameOrNumber();
    if (m_doc.m_pAviFrame && m_doc.m_nAviFirst < m_doc.m_nAviEnd)
        return frame >= m_doc.m_nAviFirst && frame < m_doc.m_nAviEnd;
    if (m_doc.m_fpStack)
        return frame >= 0 && frame < m_doc.m_nStackFrames;
    return frame >= m_doc.m_llMovieFirst && frame < m_doc.m_llMovieEnd;
}

int CRowListLogic::LoadRowImage(int item)
{
    const CRowRecord* row = ItemRow(item);
    if (!row)
        return 0;
    // The row's field setting is handed to the document before any image is read.
    m_doc.m_nFieldRepair = row->m_field.Get();
    m_doc.SetImageFolder(m_doc.m_strInputDir);
    const std::string path = m_doc.m_strInputDir + row->m_strName;
    // A source open on another file (or movie rate) is closed, so that the row's own opens.
    const std::string open = m_doc.GetOpenSourceName();
    if (!open.empty() && open != path)
        m_doc.CloseOpenSource();
    else if (row->m_dRate > 0 && m_doc.m_pMovieReader && row->m_dRate != MovieFrameRate)
        m_doc.CloseMovieReader();

    const std::string ext = UpperExtension(row->m_strName);
    // With an AVI frame range open, the movie branch is skipped and the file goes straight to the
    // single-image load.
    const bool aviOpen = m_doc.m_pAviFrame && m_doc.m_nAviFirst < m_doc.m_nAviEnd;
    bool chosen = false;
    int n = row->FrameOrNumber();
    std::int64_t first = 0, count = 0;
    if (ext == ".TIF") {
        // A value of -1 means no stack is open yet, so the file is opened to count its pages.
        int pages = m_doc.m_fpStack ? m_doc.m_nStackFrames : -1;
        if (pages < 0) {
            // A file that does not open is reported once, by the single-image load.
            if (std::FILE* file = platform::OpenRegularFile(path)) {
                std::fclose(file);
                pages = m_doc.OpenStackFile(path, 1);
            } else {
                pages = 0;
            }
        }
        // A TIFF with fewer than two pages is not treated as a stack and falls through to the
        // single-image load.
        if (pages < 2) {
            m_doc.CloseStackFile();
        } else {
            count = pages;
            // Field rows count two per page: on a 5-page stack, frame 7 becomes page 3 and the
            // count becomes 10.
            if (row->m_bFieldRow) {
                count *= 2;
                n /= 2;
            }
            // A page outside the stack closes it and returns before any image is loaded.
            if (n < 0 || n >= pages) {
                m_doc.CloseStackFile();
                platform::MessageBox(kPageOutsideMessage);
                return 0;
            }
            m_doc.m_nStackCurrent = n;
            chosen = true;
        }
    } else if (!ext.empty() && IsMovieFile(ext, 0) && !aviOpen) {
        // The movie is opened only when no frame range is known yet.
        if (!(m_doc.m_llMovieFirst < m_doc.m_llMovieEnd)) {
            const int ask = AskMovieFrameRate;
            // For a row with its own rate, the rate question is switched off for this open, and
            // the global rate and frame duration are set from the row; at 25 the duration is 1e7 /
            // 25 = 400000. Only the question flag is restored afterwards.
            if (row->m_dRate > 0) {
                AskMovieFrameRate = 0;
                MovieFrameRate = row->m_dRate;
                MovieFrameDuration = 1e7 / row->m_dRate;
            }
            const std::int64_t opened = m_doc.OpenMovieReader(path);
            AskMovieFrameRate = ask;
            // Fewer than one frame opened is reported as no video and closes the reader.
            if (opened < 1) {
                platform::MessageBox(kNoVideoMessage);
                m_doc.CloseMovieReader();
                return 0;
            }
        }
        first = m_doc.m_llMovieFirst;
        // m_llMovieEnd is exclusive, so it serves as both the frame bound and the count.
        const std::int64_t frames = m_doc.m_llMovieEnd;
        count = frames;
        if (row->m_bFieldRow) {
            count *= 2;
            n /= 2;
        }
        // A one-frame movie always shows its only frame: with first 5 and end 6, frame 5 is shown
        // whatever the row's number.
        std::int64_t shown = frames - first == 1 ? first : n;
        if (shown < first || shown >= frames) {
            platform::MessageBox(kFrameOutsideMessage);
            m_doc.CloseMovieReader();
            return 0;
        }
        m_doc.SeekMovieFrame(shown);
        chosen = true;
    }
    if (chosen)
        platform::SetStatusText(platform::Format("Loading <%d/[%lld-%lld]> %s", n,
                                                 static_cast<long long>(first),
                                                 static_cast<long long>(count - 1), path.c_str()));
    // Every branch that reaches here returns the result of the single-image load.
    return m_doc.LoadSingleImage(path);
}

// =============================================================================================
// Figures of a row

bool CRowListLogic::AskTail(int lower, int count, const char* caption, int& cut)
{
    TailDialogValues values;
    // The offered range runs from lower to count - 2, so a cut in range leaves at least two
    // points.
    values.rangeText = platform::Format(kTailRangeFormat, lower, count - 2);
    values.n = static_cast<unsigned>(lower);
    values.lower = static_cast<unsigned>(lower);
    // The upper bound is clamped at 0 before the unsigned cast, so a count below 2 gives 0, not a
    // huge number.
    values.upper = static_cast<unsigned>(std::max(count - 2, 0));
    if (caption)
        values.caption = caption;
    // The range is checked before use: a cut outside it is no answer.
    if (!Host().AskTail(values) || !values.Valid())
        return false;
    cut = static_cast<int>(values.n);
    return true;
}

void CRowListLogic::ShowRowFigures(int item, int mode, const std::string& text)
{
    CRowRecord* row = ItemRow(item);
    if (!row)
        return;
    auto create = [&](int kind, const std::vector<Vec2>& points, int count, int layer, int extra) {
        // The count is clipped to the stored points, and nothing is made for a count below 1; the
        // result says whether a figure was made.
        count = std::min(count, static_cast<int>(points.size()));
        if (count >= 1)
            CreateFigureFromRow(kind, points.data(), count, layer, extra);
        return count >= 1;
    };
    const int truncate = m_doc.m_docParams.chain_truncate;

    const int refs = row->RefPointCount();
    // Two reference points make a line reference and three a T reference; four points with the
    // fourth at the origin are drawn as three.
    if (refs == 2)
        create(ID_FIG_LREF, row->m_refPoints, 2, 1, -1);
    else if (refs == 3)
        create(ID_FIG_TREF, row->m_refPoints, 3, 1, -1);
    else if (refs == 4) {
        if (row->m_refPoints[3] == Vec2(0.0, 0.0))
            create(ID_FIG_TREF, row->m_refPoints, 3, 1, -1);
        else
            create(ID_FIG_TREFREF, row->m_refPoints, 4, 1, -1);
    }
    // End points are drawn only when there are one or two of them.
    if (row->TEPointCount() == 1 || row->TEPointCount() == 2)
        create(ID_FIG_DEND, row->m_tePoints, row->TEPointCount(), 1, -1);
    // Only runs whose first value lies in the paint range become figures, four points each on
    // layer 0, with their second value passed as the extra.
    for (const CPointRunEx& run : row->m_runsM)
        if (run.m_nValue1 >= ID_FIG_BXPAINTSMPL && run.m_nValue1 <= ID_FIG_ELPAINTVAL)
            create(run.m_nValue1, run.m_points, 4, 0, run.m_nValue2);

    bool chainMade = false;
    if (mode == 0) {
        // Terminated rows draw the whole chain; other rows draw only up to the tip.
        int count = Terminate() ? row->ChainPointCount() : row->m_nChainTip;
        if (count >= 1) {
            // The tail question comes only with truncation on and more than two points; a cut of 3
            // from 10 leaves 7.
            if (count > 2 && truncate) {
                int cut = 0;
                if (AskTail(0, count,
                            Terminate() ? "Oscon-Chain, End から Tail を削除。"
                                        : "Oscon-Chain, Tip から Tail を削除。",
                            cut))
                    count -= cut;
            }
            if (Terminate() && row->TEPointCount() == 2)
                m_doc.m_nChainTailMark = row->m_nChainTip;
            chainMade = create(ID_FIG_COSCON, row->m_chainPoints, count, 1, -1);
        }
        create(ID_FIG_CBASE, row->m_sPoints, row->SPointCount(), 1, -1);
        // The restart chain is drawn only when no chain figure was made.
        if (!chainMade && row->APointCount() >= 1) {
            int count2 = row->APointCount();
            if (count2 > 2 && truncate) {
                int cut = 0;
                if (AskTail(0, count2, "Restart-Chain, Tail を削除。", cut))
                    count2 -= cut;
            }
            create(ID_FIG_CRESTART, row->m_aPoints, count2, 1, -1);
        }
    }
    if (row->m_nChainTip >= 1 && (StartsWith(text, "*Ster") || StartsWith(text, "*Cell"))) {
        const int kind = StartsWith(text, "*Ster") ? ID_FIG_CSTEREO : ID_FIG_CTRACE;
        // Track rows draw up to the tip less the cut set by ActivateTrackRow; the cut is then
        // reset, so it applies only once.
        create(kind, row->m_chainPoints, row->m_nChainTip - m_nTailCut, 1, -1);
        m_nTailCut = 0;
    }
    // In mode 1 a box-kind row draws its S points as a box or ellipse trace, chosen by the
    // document setting.
    if (mode == 1 && (RefreshedKind(*row) & 3) == 1)
        create(m_doc.m_docParams.movie_ellipse ? ID_FIG_ELLIPSETRACE : ID_FIG_BOXTRACE,
               row->m_sPoints, row->SPointCount(), 1, -1);

    if (row->GroupTotal() > 0) {
        const bool sampling = StartsWith(text, "*Samp");
        // Sampling rows put their group figures on layer 1 with the sampling extra; other rows use
        // layer 0.
        const int layer = sampling ? 1 : 0;
        const int extra = sampling ? ID_FIG_SAMPLING : -1;
        create(ID_FIG_DOT, row->m_dots, static_cast<int>(row->m_dots.size()), layer, extra);
        const std::pair<int, const PointRunList*> groups[] = {
            {ID_FIG_LINE, &row->m_lines},       {ID_FIG_BOX, &row->m_boxes},
            {ID_FIG_ELLIPSE, &row->m_ellipses}, {ID_FIG_CHAIN, &row->m_chains},
            {ID_FIG_TSHAPE, &row->m_tshapes},   {ID_FIG_HSHAPE, &row->m_hshapes}};
        for (const auto& [kind, runs] : groups)
            for (const CPointRun& run : *runs)
                create(kind, run.m_points, run.Count(), layer, extra);
    }

    // While a range is set, the reference layer is made active.
    if (m_doc.m_nRangeFirst != -1) {
        m_doc.SetActiveLayer(LAYER_REF);
        Host().ShowReferenceLayerTools();
    }
}

int CRowListLogic::FindNextFrameRow(int item, const std::string& text, int frame) const
{
    const CRowRecord* row = ItemRow(item + 1);
    // Only the very next row counts, and only with the same name and a frame one higher; otherwise
    // the result is -1.
    return row && row->m_strName == text && row->FrameOrNumber() == frame + 1 ? item + 1 : -1;
}

// =============================================================================================
// Track rows

void CRowListLogic::AnnounceRgbToMono()
{
    theRGBquad.m_rgbToMonoOnLoad = 1;
    m_doc.UpdateAllViews(this, HINT_PANES_IMAGE_CHANGED);
}

void CRowListLogic::ActivateTrackRow(int item)
{
    CRowRecord* track = ItemRow(item);
    if (!track)
        return;
    const std::string text = track->m_strName;
    auto clearRange = [&] { m_doc.m_nRangeFirst = m_doc.m_nRangeLast = -1; };
    TrackEnds ends;
    // A track whose texts do not parse clears the range, and no figures are shown.
    if (!ends.Parse(track->m_strItemText2, track->m_strItemText1)) {
        platform::MessageBox(kInvalidTrackFormat);
        clearRange();
        return;
    }
    const std::string& start = ends.start;
    const int fs = ends.startFrame, fe = ends.endFrame;
    // For one-movie tracks, frames are matched by number within a single file, which must be a
    // supported movie or TIFF stack.
    const bool byNumber = ends.oneMovie;
    if (byNumber && !IsTrackMovie(start)) {
        platform::MessageBox(
            "Movie files other than AVI or stacked TIFF files are not supported!\n");
        clearRange();
        return;
    }
    const bool stereo = StartsWith(text, "*Stereo");
    const bool boxTrack = (RefreshedKind(*track) & 3) == 1;
    const std::string startExt = UpperExtension(start);
    // For tracks over files, the row after the end counts as a frame only if it is a plain row
    // with the start's extension.
    auto isImageRow = [&](int i) {
        const CRowRecord* r = ItemRow(i);
        return r && !StartsWith(r->m_strName, "*") && !IsSpecialName(r->m_strName) &&
               UpperExtension(r->m_strName) == startExt;
    };

    std::vector<int> frames;
    bool loaded = false;
    auto startBox = [&](int i) {
        AnnounceRgbToMono();
        m_doc.m_nRangeFirst = m_doc.m_nRangeLast = i;
        LoadRow(i);
        loaded = true;
    };
    bool ended = false;
    // A stereo track within one movie skips the walk and leaves no frames, so only its figures are
    // shown.
    if (!(byNumber && stereo)) {
        for (int i = 0; i < ItemCount() && !loaded; ++i) {
            const CRowRecord* r = ItemRow(i);
            if (!ends.Considers(*r))
                continue;
            const bool isStart = ends.IsStart(*r);
            const bool isEnd = ends.IsEnd(*r);
            // At the first start row, a stereo track over files loads that row with the range
            // cleared, and a box track begins a box trace. Other tracks open the range and start
            // the frame list.
            if (isStart && frames.empty()) {
                if (!byNumber && stereo) {
                    clearRange();
                    LoadRow(i);
                    loaded = true;
                    break;
                }
                if (boxTrack) {
                    startBox(i);
                    break;
                }
                m_doc.m_nRangeFirst = i;
                m_pUpwardRange = nullptr;
                frames.push_back(i);
                // A start row that is also the end falls through to the end handling below.
                if (!isEnd)
                    continue;
            } else if (!frames.empty() && !isEnd) {
                frames.push_back(i);
                continue;
            }
            if (isEnd && !frames.empty()) {
                ended = true;
                if (frames.back() != i)
                    frames.push_back(i);
                // After the end row, one more slot is added: the row to resume on, or -1 when none
                // follows. Start row 3 and end row 6, with rows 4 and 5 between, give [3,4,5,6,7]
                // or [3,4,5,6,-1].
                frames.push_back(byNumber ? FindNextFrameRow(i, start, fe)
                                          : (isImageRow(i + 1) ? i + 1 : -1));
                break;
            }
        }
    }

    if (!frames.empty()) {
        // A walk that ran out before the end row took rows that are not the track's frames.
        const bool whole = ended || frames.size() == 1;
        if (frames.size() == 1) {
            // A list holding only the start row gets the next frame appended; when there is no
            // next frame, the command ends.
            const int next = byNumber ? FindNextFrameRow(frames[0], start, fs)
                                      : (isImageRow(frames[0] + 1) ? frames[0] + 1 : -1);
            if (next == -1) {
                platform::MessageBox(
                    "有効なビデオフレームが存在しないので、\nこれ以上チェインを修正できません！\n");
                clearRange();
                return;
            }
            frames.push_back(next);
        }
        // The list must hold m_nChainTip + 1 entries, the resume slot included, so a tip of 4
        // needs 5 entries.
        if (!whole || static_cast<int>(frames.size()) != track->m_nChainTip + 1) {
            platform::MessageBox("有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n");
            clearRange();
            return;
        }
        const int c = static_cast<int>(frames.size());
        // Without a resume row, at least one tail point is cut.
        const int z = frames.back() == -1 ? 1 : 0;
        if (m_doc.m_docParams.chain_truncate) {
            int cut = z;
            if (!AskTail(z, c, nullptr, cut)) {
                clearRange();
                return;
            }
            m_nTailCut = cut;
        } else {
            m_nTailCut = z;
        }
        // The resume index is c - 1 - cut: with 5 entries and a cut of 1, the command resumes on
        // entry 3 and the range ends on entry 2.
        const int resumeAt = std::clamp(c - 1 - m_nTailCut, 0, c - 1);
        const int resume = frames[static_cast<std::size_t>(resumeAt)];
        m_doc.m_nRangeLast = resumeAt > 0 ? frames[static_cast<std::size_t>(resumeAt - 1)] : -1;
        if (m_doc.m_nRangeLast < m_doc.m_nRangeFirst)
            clearRange();
        AnnounceRgbToMono();
        // A missing resume row (-1) loads nothing, but the chain is still drawn below.
        if (resume != -1)
            LoadRow(resume);
        m_doc.m_bStopped = 0;
    }
    // The figures are shown even when the walk found no frames; only the early returns skip them.
    ShowRowFigures(item, 1, text);
    m_strTrackRow = text;
    m_nTrackRow = item;
}

// =============================================================================================
// Adding files and the frames of a track

void CRowListLogic::AddImageFiles()
{
    // The document's filter index is 0-based and the dialog's is 1-based.
    int filter = m_doc.m_nFilterIndex + 1;
    std::vector<std::string> paths;
    int split = 0;
    if (!Host().AskImageFiles(filter, paths, split) || paths.empty())
        return;
    if (filter - 1 >= 0 && filter - 1 < static_cast<int>(m_doc.m_filterPatterns.size()))
        m_doc.SelectInputPattern(filter - 1);
    const std::string& firstPath = paths.front();
    const std::size_t slash = firstPath.find_last_of("/\\");
    // The folder keeps its trailing separator; a first path without one gives an empty folder.
    const std::string folder =
        slash == std::string::npos ? std::string() : firstPath.substr(0, slash + 1);
    m_doc.SetImageFolder(folder);
    // The chosen folder, also when the document does not take it: adding from it is then
    // refused with a message naming it.
    m_doc.m_strInputDir = folder;
    // A separator is appended when missing, so an empty folder becomes "/".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        m_doc.m_strInputDir.push_back('/');
    std::vector<std::string> names;
    for (const std::string& path : paths) {
        const std::size_t s = path.find_last_of("/\\");
        std::string name = s == std::string::npos ? path : path.substr(s + 1);
        // A path ending in a separator has no name and ends the list, so any later paths are
        // dropped.
        if (name.empty())
            break;
        names.push_back(std::move(name));
    }
    if (!names.empty())
        m_doc.AddImageFilesAsRows(names, split);
}

void CRowListLogic::CollectTrackFrames(const TextPair* texts)
{
    TrackFrameTable& table = m_doc.m_trackFrames;
    // Nothing is collected without the two texts or a usable table.
    if (!texts || !table.Usable())
        return;
    const int n = table.expected;
    int k = 0;
    auto store = [&](const CRowRecord& row) {
        if (k >= n)
            return;
        table.frames[static_cast<std::size_t>(k)] = row.FrameOrNumber();
        table.names[static_cast<std::size_t>(k)] = row.m_strName;
        ++k;
    };
    TrackEnds ends;
    if (!ends.Parse(texts->first, texts->second)) {
        platform::MessageBox(kInvalidTrackFormat);
        return;
    }
    if (ends.oneMovie) {
        const std::string ext = UpperExtension(ends.start);
        // One-movie tracks need a TIFF stack or a movie file; otherwise the table is released.
        if (ext.empty() || !(ext == ".TIF" || IsMovieFile(ext, 0))) {
            platform::MessageBox(
                "Movie files other than AVI or stacked TIFF or DirectShow files "
                "are not supported!\n");
            table.Release();
            return;
        }
    }
    // Every row that names the start is stored (the two field rows of one image); the rows
    // after it up to the end row follow. The table is whole only when its last entry is the end
    // row: a track with rows missing is never measured on other frames.
    bool ended = false;
    for (int i = 0; i < ItemCount(); ++i) {
        const CRowRecord& row = *ItemRow(i);
        if (!ends.Considers(row))
            continue;
        if (ends.IsStart(row)) {
            // ended is updated only while there is room, so an extra start row cannot set it after
            // the table is full.
            if (k < n)
                ended = ends.IsEnd(row);
            store(row);
        } else if (k > 0 && k < n) {
            ended = ends.IsEnd(row);
            store(row);
            if (ended)
                break;
        }
    }
    // With 4 expected, the rows start, a, b and end fill all four entries and end the track;
    // stopping short of either releases the table.
    if (k != n || !ended) {
        platform::MessageBox("Movie chain *Cell_xxx is broken!\n");
        table.Release();
    }
}
