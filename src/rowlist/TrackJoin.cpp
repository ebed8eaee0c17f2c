// CRowListLogic: joining the checked swimming tracks of one cell into one, and splitting tracks
// into pieces. Both add new "*Cell" rows and leave the source rows as they are.

#include "rowlist/RowListLogic.h"

#include "document/TextScan.h"
#include "document/ZorvelDoc.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "rowlist/TrackFrames.h"

namespace {

constexpr const char* kTooShortMessage = "チェインが短すぎます！\n";
constexpr const char* kBadTextsMessage = "Invalid format: start & end files!\n";
constexpr const char* kCountMismatchMessage =
    "有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n";
constexpr const char* kNoOverlapMessage = "チェインが共通部分をもちません！\n";

// The number of "<%d>" and the text cut before its "<"; -1 when no number follows.
bool CutFrameNumber(std::string& text, int& frame)
{
    // Without a '<' the text stays whole and false is returned, which tells a file name apart from
    // a movie name with a frame.
    const std::size_t lt = text.find('<');
    if (lt == std::string::npos)
        return false;
    frame = -1;
    docscan::ScanInt(std::string_view(text).substr(lt + 1), frame);
    // The text is cut at the '<', so "clip<12>" leaves "clip" to compare against row names, while
    // the number is scanned from the part after it.
    text.erase(lt);
    return true;
}

}  // namespace

bool TrackEnds::Parse(const std::string& startText, const std::string& endText)
{
    start = startText;
    end = endText;
    // Both frames are reset first, so a text without '<' keeps -1 and an earlier Parse leaves
    // nothing behind.
    startFrame = endFrame = -1;
    const bool startFramed = CutFrameNumber(start, startFrame);
    const bool endFramed = CutFrameNumber(end, endFrame);
    // A framed start with an unframed end, or the reverse, is refused, and the caller shows the
    // bad-texts message.
    if (startFramed != endFramed)
        return false;
    framed = startFramed;
    // One movie only when both texts are framed and name the same thing once cut: "a<3>" and
    // "a<9>" give one movie, plain "a" and "a" do not.
    oneMovie = framed && start == end;
    return true;
}

bool TrackEnds::Considers(const CRowRecord& row) const
{
    // Outside one-movie mode every row counts, so rows of other files lying between the ends are
    // taken as frames too.
    return !oneMovie || row.m_strName == start;
}

bool TrackEnds::IsStart(const CRowRecord& row) const
{
    // With frames, the name must match and the row's frame must equal the parsed one; without, the
    // first row bearing the name is the start.
    return row.m_strName == start && (!framed || row.FrameOrNumber() == startFrame);
}

bool TrackEnds::IsEnd(const CRowRecord& row) const
{
    return row.m_strName == end && (!framed || row.FrameOrNumber() == endFrame);
}

bool CRowListLogic::MapTrackFrames(const std::string& startText, const std::string& endText,
                                   int points, std::vector<int>& frames, int& oneMovie) const
{
    // Outputs are reset up front, so on any failure the caller sees no frames.
    frames.clear();
    oneMovie = 0;
    if (points < 2) {
        platform::MessageBox(kTooShortMessage);
        return false;
    }
    TrackEnds ends;
    if (!ends.Parse(startText, endText)) {
        platform::MessageBox(kBadTextsMessage);
        return false;
    }
    oneMovie = ends.oneMovie ? 1 : 0;

    // The frame rows run from the start row to the end row; a track longer than its rows, or
    // whose end row is not there, can never match, so the walk stops once it has more rows
    // than points.
    bool ended = false;
    // Example: points 5, start at item 10, end at item 14: items 10 to 14 are pushed and the walk
    // ends on the end row with five frames. With the end at item 16, the push of item 15 makes the
    // count 6 and the loop stops with ended still false.
    for (int item = 0; item < ItemCount() && static_cast<int>(frames.size()) <= points; ++item) {
        const CRowRecord* row = ItemRow(item);
        if (!row)
            break;
        // Until the start row is found every row is skipped; after it each considered row is
        // taken, whatever its name or frame.
        if (!ends.Considers(*row) || (frames.empty() && !ends.IsStart(*row)))
            continue;
        frames.push_back(item);
        // The start row may itself be the end row, which gives one frame and so fails the count,
        // as points is at least two here.
        if (ends.IsEnd(*row)) {
            ended = true;
            break;
        }
    }
    if (ended && static_cast<int>(frames.size()) == points)
        return true;
    platform::MessageBox(kCountMismatchMessage);
    return false;
}

bool CRowListLogic::JoinTrackPoints(std::vector<int>& joinedFrames,
                                    const std::vector<int>& nextFrames, std::vector<Vec2>& joined,
                                    const std::vector<Vec2>& next) const
{
    // The next track is placed where its first frame item sits among the frames joined so far; an
    // empty next track has no such place.
    const auto at = nextFrames.empty()
                        ? joinedFrames.end()
                        : std::find(joinedFrames.begin(), joinedFrames.end(), nextFrames.front());
    if (at == joinedFrames.end()) {
        platform::MessageBox(kNoOverlapMessage);
        joined.clear();
        return false;
    }
    // The later track wins where the two overlap.
    const std::size_t i = static_cast<std::size_t>(at - joinedFrames.begin());
    // Example: joined frames {10,11,12,13}, next {12,13,14}: i is 2, frames become
    // {10,11,12,13,14}, and the points keep the first two of the joined chain, then all three of
    // the next.
    joinedFrames.resize(i);
    joinedFrames.insert(joinedFrames.end(), nextFrames.begin(), nextFrames.end());
    // The min keeps resize from padding with default points when the chain is shorter than its
    // frame list.
    joined.resize(std::min(i, joined.size()));
    joined.insert(joined.end(), next.begin(), next.end());
    return true;
}

void CRowListLogic::FinishTrackRows(RowList& rows)
{
    if (rows.empty())
        return;
    CParamRecord& params = m_doc.m_params;
    // One extra number step for each finished batch, on top of the steps taken for each new row.
    params.m_nNextNumber += params.m_nNumberStep;
    FinishNewRows(rows);
}

void CRowListLogic::OnJoinTracks()
{
    CollectWorkRows({4, 0});
    const RowPtrList tracks = m_doc.m_workList;
    if (tracks.empty())
        return;

    // A track's chain is its first m_nChainTip points, cut down to the points it really holds.
    auto chainOf = [](const CRowRecord& row) {
        const int n = std::min(row.m_nChainTip, row.ChainPointCount());
        return std::vector<Vec2>(row.m_chainPoints.begin(), row.m_chainPoints.begin() + n);
    };
    const CRowRecord& first = *tracks.front();
    std::vector<Vec2> joined = chainOf(first);
    std::vector<int> frames;
    int oneMovie = 0;
    // Item text 2 is the start text and item text 1 the end text, here and in every row this file
    // writes.
    if (!MapTrackFrames(first.m_strItemText2, first.m_strItemText1, static_cast<int>(joined.size()),
                        frames, oneMovie))
        return;
    // The joined row keeps the first track's start and takes each later track's end, following the
    // work list order.
    const std::string start = first.m_strItemText2;
    std::string end = first.m_strItemText1;
    for (std::size_t t = 1; t < tracks.size(); ++t) {
        const CRowRecord& track = *tracks[t];
        const std::vector<Vec2> next = chainOf(track);
        std::vector<int> nextFrames;
        // A track whose frames cannot be found ends the join without a new row.
        if (!MapTrackFrames(track.m_strItemText2, track.m_strItemText1,
                            static_cast<int>(next.size()), nextFrames, oneMovie))
            return;
        // Each later track must begin on a frame already in the running join, else nothing is
        // added.
        if (!JoinTrackPoints(frames, nextFrames, joined, next))
            return;
        end = track.m_strItemText1;
    }

    CParamRecord& params = m_doc.m_params;
    RowList added;
    added.push_back(NewItemRow(ItemName::Cell, kRowKindChain, params.m_nNextNumber));
    params.m_nNextNumber += params.m_nNumberStep;
    CRowRecord& row = *added.back();
    // S points are copied from the first track only when it has exactly four.
    if (first.SPointCount() == 4)
        row.m_sPoints = first.m_sPoints;
    row.m_nChainTip = static_cast<int>(joined.size());
    row.m_chainPoints = std::move(joined);
    row.m_strItemText2 = start;
    row.m_strItemText1 = end;
    row.m_strComment = start + " - " + end;
    FinishTrackRows(added);
    MarkPointModified();
}

bool CRowListLogic::SplitTrack(const std::vector<int>& frames, RowList& rows,
                               const CRowRecord& track, int points, int pieceFrames, int method,
                               int framed)
{
    const int n = points, f = pieceFrames;
    // The piece length must be at least 1 and below the point count, and both the frame list and
    // the chain must cover n points.
    if (f < 1 || f >= n || static_cast<int>(frames.size()) < n || track.ChainPointCount() < n)
        return false;
    int pieces = 0, lastSize = f;
    // Example with n=10, f=3: method 0 gives 4 pieces of 3,3,3,1; method 1 gives 3 pieces of 3 and
    // drops the last point; method 2 gives pieces of 3 and 7; any other method gives one piece of
    // 3.
    switch (method) {
        case 0:
            pieces = (n + f - 1) / f;
            lastSize = n % f == 0 ? f : n % f;
            break;
        case 1:
            pieces = n / f;
            break;
        case 2:
            pieces = 2;
            lastSize = n - f;
            break;
        default:
            pieces = 1;
            break;
    }
    CParamRecord& params = m_doc.m_params;
    int at = 0;
    for (int piece = 0; piece < pieces; ++piece) {
        const int size = piece == pieces - 1 ? lastSize : f;
        // A piece's first and last frame rows come from the frame list at its first and last
        // point.
        const CRowRecord* firstRow = ItemRow(frames[static_cast<std::size_t>(at)]);
        const CRowRecord* lastRow = ItemRow(frames[static_cast<std::size_t>(at + size - 1)]);
        if (!firstRow || !lastRow)
            return false;
        auto row = NewItemRow(ItemName::Cell, kRowKindChain, params.m_nNextNumber);
        const auto begin = track.m_chainPoints.begin() + at;
        row->m_chainPoints.assign(begin, begin + size);
        row->m_nChainTip = size;
        if (track.SPointCount() == 4) {
            // The first S point moves to the piece's head and the second is taken relative to that
            // head; the other two are copied.
            const Vec2 head = row->m_chainPoints.front();
            row->m_sPoints = {head, track.m_sPoints[1] - head, track.m_sPoints[2],
                              track.m_sPoints[3]};
        }
        // Pieces of a track over movies name their frames, also when the track spans two.
        std::string start = firstRow->m_strName, end = lastRow->m_strName;
        // Both texts get frames, so they parse back through TrackEnds in a later join or split of
        // this piece.
        if (framed) {
            start += platform::Format("<%d>", firstRow->FrameOrNumber());
            end += platform::Format("<%d>", lastRow->FrameOrNumber());
        }
        row->m_strItemText2 = start;
        row->m_strItemText1 = end;
        row->m_strComment = start + " - " + end;
        params.m_nNextNumber += params.m_nNumberStep;
        rows.push_back(std::move(row));
        at += size;
    }
    return true;
}

void CRowListLogic::OnSplitTracks()
{
    CollectWorkRows({4, 0});
    const RowPtrList tracks = m_doc.m_workList;
    ChainSeverSettings settings;
    // Defaults for the first dialog: ask only once, method 0.
    settings.askEach = 0;
    settings.method = 0;
    bool ask = true, first = true;
    for (const CRowRecord* track : tracks) {
        const int n = std::min(track->m_nChainTip, track->ChainPointCount());
        if (ask) {
            settings.frames = n;
            // The piece length starts at the first track's point count; later dialogs keep the
            // last answer.
            if (first)
                settings.pieceFrames = n;
            if (!Host().AskChainSever(settings))
                return;
            // Without askEach the first answers are used for every remaining track.
            ask = settings.askEach != 0;
            first = false;
        }
        // A piece length not below this track's point count stops the whole run, including the
        // tracks still to come.
        if (settings.pieceFrames >= n)
            return;
        std::vector<int> frames;
        int oneMovie = 0;
        if (!MapTrackFrames(track->m_strItemText2, track->m_strItemText1, n, frames, oneMovie))
            return;
        RowList added;
        // Whether piece texts carry frames follows the start text alone.
        const int framed = track->m_strItemText2.find('<') != std::string::npos ? 1 : 0;
        if (!SplitTrack(frames, added, *track, n, settings.pieceFrames, settings.method, framed))
            return;
        // Each track's pieces are finished as their own batch, so each split track advances the
        // number once more.
        FinishTrackRows(added);
        MarkPointModified();
    }
}
