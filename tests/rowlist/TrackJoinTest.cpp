// Joining and splitting swimming tracks.

#include "RowListFixture.h"

namespace {

struct Tracks : RowListFixture {
    Tracks() { EXPECT_TRUE(OpenData("tracks.zvh")); }

    // Only the named tracks are checked.
    void Check(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            list.ToggleRowCheck(Item(name));
    }
    int NextNumber() const { return doc.m_params.m_nNextNumber; }
    std::vector<Vec2> Chain(const char* name) { return Row(Item(name)).m_chainPoints; }
};

TEST_F(Tracks, JoinLetsTheLaterTrackWin)
{
    const int next = NextNumber();
    const std::vector<Vec2> a = Chain("*Cell_00003"), b = Chain("*Cell_00007");
    Check({"*Cell_00003", "*Cell_00007"});
    list.OnJoinTracks();
    const int joined = Item("*Cell_00008");
    ASSERT_GE(joined, 0);
    const CRowRecord& row = Row(joined);
    // Frames 1..7 from the first track, 8..15 from the second.
    ASSERT_EQ(row.ChainPointCount(), 15);
    EXPECT_EQ(row.m_nChainTip, 15);
    EXPECT_EQ(std::vector<Vec2>(row.m_chainPoints.begin(), row.m_chainPoints.begin() + 7),
              std::vector<Vec2>(a.begin(), a.begin() + 7));
    EXPECT_EQ(std::vector<Vec2>(row.m_chainPoints.begin() + 7, row.m_chainPoints.end()), b);
    EXPECT_EQ(row.m_strItemText2, "clip.avi<1>");
    EXPECT_EQ(row.m_strItemText1, "clip.avi<15>");
    EXPECT_EQ(row.m_strComment, "clip.avi<1> - clip.avi<15>");
    EXPECT_EQ(row.m_nNumber, next);
    // The first track's box goes with it.
    EXPECT_EQ(row.m_sPoints, Row(Item("*Cell_00003")).m_sPoints);
    EXPECT_EQ(list.ItemText(joined, kColBase), "Box");
    // One extra step after a join.
    EXPECT_EQ(NextNumber(), next + 2);
    EXPECT_EQ(list.ItemText(list.ItemCount() - 2, kColNumber), std::to_string(next + 2));
    EXPECT_EQ(list.ItemCount(), Rows());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Tracks, JoinWithoutOverlapAddsNothing)
{
    // The second track ends at frame 10; the first starts at 8: the later track (checked
    // second in list order) must start inside the joined frames.
    Row(Item("*Cell_00003")).m_strItemText2 = "clip.avi<0>";
    Row(Item("*Cell_00003")).m_strItemText1 = "clip.avi<5>";
    Row(Item("*Cell_00003")).m_nChainTip = 6;
    const std::vector<std::string> before = SavedRows();
    doc.SetPointModified(0);
    doc.SetModifiedFlag(0);
    Check({"*Cell_00003", "*Cell_00007"});
    list.OnJoinTracks();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "チェインが共通部分をもちません！\n");
    EXPECT_EQ(SavedRows(), before);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(Tracks, JoiningOneTrackCopiesIt)
{
    Check({"*Cell_00007"});
    list.OnJoinTracks();
    const CRowRecord& copy = Row(Item("*Cell_00008"));
    EXPECT_EQ(copy.m_chainPoints, Chain("*Cell_00007"));
    EXPECT_EQ(copy.m_strItemText1, "clip.avi<15>");
    EXPECT_EQ(copy.SPointCount(), 0);
    // With nothing checked every track takes part.
    list.OnJoinTracks();
    EXPECT_GE(Item("*Cell_00009"), 0);
}

TEST_F(Tracks, RefusedTracks)
{
    struct Case {
        const char* start;
        const char* end;
        int tip;
        const char* message;
    } cases[] = {
        {"clip.avi<1>", "clip.avi", 10, "Invalid format: start & end files!\n"},
        {"clip.avi<1>", "clip.avi<10>", 1, "チェインが短すぎます！\n"},
        // The text names frames that the list does not hold, or fewer than the chain's points.
        {"clip.avi<40>", "clip.avi<45>", 6,
         "有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n"},
        {"clip.avi<1>", "clip.avi<5>", 10,
         "有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n"},
        {"nothing.bmp", "nothing.bmp", 2,
         "有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n"},
    };
    for (const Case& c : cases) {
        ui.Clear();
        CRowRecord& track = Row(Item("*Cell_00003"));
        track.m_strItemText2 = c.start;
        track.m_strItemText1 = c.end;
        track.m_nChainTip = c.tip;
        const int rows = Rows();
        doc.SetPointModified(0);
        doc.SetModifiedFlag(0);
        doc.m_checkCounts.fill(0);
        for (int i = 0; i < list.ItemCount(); ++i)
            list.SetItemState(i, StateImageOf(Row(i).m_nKind, kStatePlain));
        Check({"*Cell_00003"});
        list.OnJoinTracks();
        ASSERT_EQ(ui.messages.size(), 1u) << c.start;
        EXPECT_EQ(ui.messages[0].text, c.message) << c.start;
        EXPECT_EQ(Rows(), rows);
        EXPECT_FALSE(doc.IsModified());
        // Splitting refuses the same tracks.
        ui.Clear();
        host.severAnswers.push_back(ChainSeverSettings{0, 1, 0, 0});
        list.OnSplitTracks();
        EXPECT_EQ(Rows(), rows) << c.start;
    }
}

// Track rows of files with odd texts are refused with a message and change nothing.
TEST_F(Tracks, OddTrackTextsAreRefused)
{
    const std::string text =
        "data number    number of points\r\n"
        "         0              0 [clip.avi |0|]\r\n"
        "         1              0 [clip.avi |1|]\r\n"
        "         5              2 [*Cell_00001*clip.avi<x>*clip.avi<>]\r\n0: 1 1 B\r\n1: 2 2 T\r\n"
        "         6              2 [*Cell_00002*noframe.bmp*clip.avi<1>]\r\n0: 1 1 B\r\n"
        "1: 2 2 T\r\n"
        "         7              2 [*Cell_00003**]\r\n0: 1 1 B\r\n1: 2 2 T\r\n";
    ASSERT_TRUE(OpenText(text));
    const std::vector<std::string> before = SavedRows();
    for (const char* name : {"*Cell_00001", "*Cell_00002", "*Cell_00003"}) {
        for (int i = 0; i < list.ItemCount(); ++i)
            list.SetItemState(i, StateImageOf(Row(i).m_nKind, kStatePlain));
        doc.m_checkCounts.fill(0);
        Check({name});
        ui.Clear();
        list.OnJoinTracks();
        EXPECT_EQ(ui.messages.size(), 1u) << name;
        host.severAnswers.push_back(ChainSeverSettings{0, 1, 0, 0});
        list.OnSplitTracks();
        EXPECT_EQ(SavedRows(), before) << name;
        EXPECT_FALSE(doc.IsModified()) << name;
    }
}

TEST_F(Tracks, FramesByFileNames)
{
    // A track over still images: from the start text's row to the end text's row.
    CRowRecord& track = Row(Item("*Cell_00003"));
    track.m_strItemText2 = "img_000.bmp";
    track.m_strItemText1 = "img_002.bmp";
    track.m_nChainTip = 3;
    std::vector<int> frames;
    int oneMovie = -1;
    ASSERT_TRUE(list.MapTrackFrames("img_000.bmp", "img_002.bmp", 3, frames, oneMovie));
    EXPECT_EQ(frames,
              (std::vector<int>{Item("img_000.bmp"), Item("img_001.bmp"), Item("img_002.bmp")}));
    EXPECT_EQ(oneMovie, 0);
    ASSERT_TRUE(list.MapTrackFrames("clip.avi<3>", "clip.avi<4>", 2, frames, oneMovie));
    EXPECT_EQ(oneMovie, 1);
    EXPECT_EQ(frames, (std::vector<int>{3, 4}));
}

// Tracks over two movies, a.avi frames 0..4 then b.avi frames 0..4: the frame rows run from the
// start movie's row of the start frame to the end movie's row of the end frame, in mapping,
// joining and splitting alike.
TEST_F(Tracks, TracksOverTwoMoviesStartAtTheirStartFrames)
{
    std::string text = "data number    number of points\r\n";
    for (const char* movie : {"a.avi", "b.avi"})
        for (int f = 0; f <= 4; ++f)
            text += platform::Format("        %2d              0 [%s |%d|]\r\n",
                                     10 * (movie[0] - 'a') + f, movie, f);
    // Chains of five points: the first at 1..5, the second at 30..70.
    text += "        90              5 [*Cell_00001*a.avi<1>*b.avi<0>]<x>\r\n";
    for (int p = 0; p < 5; ++p)
        text += platform::Format("%d: %d %d%s\r\n", p, 1000 * (p + 1), 1000 * (p + 1),
                                 p == 0   ? " B"
                                 : p == 4 ? " T"
                                          : "");
    text += "        91              5 [*Cell_00002*a.avi<3>*b.avi<2>]<x>\r\n";
    for (int p = 0; p < 5; ++p)
        text += platform::Format("%d: %d %d%s\r\n", p, 10000 * (p + 3), 10000 * (p + 3),
                                 p == 0   ? " B"
                                 : p == 4 ? " T"
                                          : "");
    doc.OnNewDocument();
    ASSERT_TRUE(OpenText(text));
    auto frameRows = [&](std::vector<std::pair<const char*, int>> frames) {
        std::vector<int> items;
        for (auto [name, frame] : frames)
            items.push_back(ItemOf(name, frame));
        return items;
    };

    struct Case {
        const char* start;
        const char* end;
        int points;
        std::vector<std::pair<const char*, int>> rows;  // empty: refused
    } cases[] = {
        {"a.avi<2>",
         "b.avi<1>",
         5,
         {{"a.avi", 2}, {"a.avi", 3}, {"a.avi", 4}, {"b.avi", 0}, {"b.avi", 1}}},
        {"a.avi<4>", "b.avi<0>", 2, {{"a.avi", 4}, {"b.avi", 0}}},
        {"a.avi<2>", "b.avi<1>", 4, {}},
        {"a.avi<2>", "b.avi<9>", 5, {}},
        {"a.avi<7>", "b.avi<1>", 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        ui.Clear();
        std::vector<int> frames;
        int oneMovie = -1;
        const bool found = list.MapTrackFrames(c.start, c.end, c.points, frames, oneMovie);
        EXPECT_EQ(found, !c.rows.empty());
        EXPECT_EQ(oneMovie, 0);
        if (found) {
            EXPECT_EQ(frames, frameRows(c.rows));
            EXPECT_TRUE(ui.messages.empty());
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text,
                      "有効なビデオフレーム数と、\nチェインの点の数が一致しません！\n");
        }
    }

    // Joining a1..b0 (5 points) and a3..b2 (5 points): a1, a2 from the first, a3..b2 from the
    // second.
    Check({"*Cell_00001", "*Cell_00002"});
    ui.Clear();
    list.OnJoinTracks();

    EXPECT_TRUE(ui.messages.empty());
    const int joined = Item("*Cell_00003");
    ASSERT_GE(joined, 0);
    EXPECT_EQ(Row(joined).m_chainPoints, (std::vector<Vec2>{{1000, 1000},
                                                            {2000, 2000},
                                                            {30000, 30000},
                                                            {40000, 40000},
                                                            {50000, 50000},
                                                            {60000, 60000},
                                                            {70000, 70000}}));
    EXPECT_EQ(Row(joined).m_strItemText2, "a.avi<1>");
    EXPECT_EQ(Row(joined).m_strItemText1, "b.avi<2>");

    // Splitting the second track in two: a3..a4 and b0..b2, each named by its frames.
    Check({"*Cell_00001"});  // unchecked again
    host.severAnswers.push_back(ChainSeverSettings{0, 2, 2, 0});
    list.OnSplitTracks();
    const int head = Item("*Cell_00004"), tail = Item("*Cell_00005");

    ASSERT_GE(head, 0);
    ASSERT_GE(tail, 0);
    EXPECT_EQ(Row(head).m_strItemText2, "a.avi<3>");
    EXPECT_EQ(Row(head).m_strItemText1, "a.avi<4>");
    EXPECT_EQ(Row(tail).m_strItemText2, "b.avi<0>");
    EXPECT_EQ(Row(tail).m_strItemText1, "b.avi<2>");
    EXPECT_EQ(Row(tail).m_chainPoints,
              (std::vector<Vec2>{{50000, 50000}, {60000, 60000}, {70000, 70000}}));
}

TEST_F(Tracks, SplitMethods)
{
    // A track of 10 points over frames 1..10.
    struct Case {
        int method;
        int frames;
        std::vector<int> sizes;
    } cases[] = {
        {0, 3, {3, 3, 3, 1}}, {1, 3, {3, 3, 3}}, {2, 3, {3, 7}}, {3, 3, {3}}, {0, 5, {5, 5}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenData("tracks.zvh"));
        const int next = NextNumber();
        const int first = list.m_nMaxCellNo;
        Check({"*Cell_00003"});
        host.severAnswers.push_back(ChainSeverSettings{0, c.frames, c.method, 0});
        list.OnSplitTracks();
        ASSERT_EQ(host.asked.back().frames, 10);
        const std::vector<Vec2> whole = Chain("*Cell_00003");
        int at = 0;
        for (std::size_t p = 0; p < c.sizes.size(); ++p) {
            const int item = Item(MakeItemName(ItemName::Cell, first + static_cast<int>(p)));
            ASSERT_GE(item, 0) << c.method << " piece " << p;
            const CRowRecord& piece = Row(item);
            const int size = c.sizes[p];
            EXPECT_EQ(piece.m_nChainTip, size);
            EXPECT_EQ(piece.m_chainPoints,
                      std::vector<Vec2>(whole.begin() + at, whole.begin() + at + size));
            // Frame texts of the piece's first and last frame row.
            EXPECT_EQ(piece.m_strItemText2, "clip.avi<" + std::to_string(1 + at) + ">");
            EXPECT_EQ(piece.m_strItemText1, "clip.avi<" + std::to_string(at + size) + ">");
            EXPECT_EQ(piece.m_nNumber, next + static_cast<int>(p));
            // The box moves with the piece's first point.
            const Vec2 head = piece.m_chainPoints.front();
            EXPECT_EQ(piece.m_sPoints[0], head);
            EXPECT_EQ(piece.m_sPoints[1], Row(Item("*Cell_00003")).m_sPoints[1] - head);
            at += size;
        }
        EXPECT_LT(Item(MakeItemName(ItemName::Cell, first + static_cast<int>(c.sizes.size()))), 0);
        // One extra step after the pieces.
        EXPECT_EQ(NextNumber(), next + static_cast<int>(c.sizes.size()) + 1);
        ui.Clear();
        host.asked.clear();
    }
}

TEST_F(Tracks, SplitStopsAtATrackTooShortForThePieces)
{
    // The first track (10 points) asks with its own length, which is no split at all.
    Check({"*Cell_00003", "*Cell_00007"});
    host.severAnswers.push_back(ChainSeverSettings{0, 10, 0, 0});
    const int rows = Rows();
    list.OnSplitTracks();
    EXPECT_EQ(Rows(), rows);
    // Asked once, pieces of 9 for both: the second track (8 points) stops the command after
    // the first was split.
    host.severAnswers.push_back(ChainSeverSettings{0, 9, 0, 0});
    list.OnSplitTracks();
    EXPECT_EQ(host.asked.back().pieceFrames, 10) << "the first time the track's length";
    EXPECT_EQ(Rows(), rows + 2);
    // Asking for each track: the answers carry over, cancel ends the command.
    host.asked.clear();
    host.severAnswers.push_back(ChainSeverSettings{0, 4, 1, 1});
    host.severAnswers.push_back(std::nullopt);
    list.OnSplitTracks();
    ASSERT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(host.asked[1].frames, 8);
    EXPECT_EQ(host.asked[1].pieceFrames, 4);
    EXPECT_EQ(host.asked[1].method, 1);
    EXPECT_EQ(host.asked[1].askEach, 1);
    EXPECT_EQ(Rows(), rows + 2 + 2);
}

}  // namespace
