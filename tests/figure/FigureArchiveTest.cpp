/*
 * Checks that figure lists read from and write to archives: byte-for-byte against reference files
 * that a Python script writes into a temporary folder, by refusing truncated or patched records,
 * by fixed record sizes per class, and by round trips through the program's own writer.
 * ReferenceFixture runs the script once per suite and shares the folder. Read and Write wrap
 * ReadFigureList and WriteFigureList around a byte vector. RefusalOf puts one dot in the list
 * before reading, then checks that a refused archive leaves that list and the chain state as they
 * were. Patched overwrites raw bytes in a copy of an archive.
 */
#include "figure/Box.h"
#include "figure/BoxSelect.h"
#include "figure/Dot.h"
#include "figure/Ellipse.h"
#include "figure/FigureArchive.h"
#include "figure/Hshape.h"
#include "figure/Line.h"
#include "figure/LineWithChain.h"
#include "figure/ToolTable.h"
#include "figure/Tshape.h"
#include "platform/Archive.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using platform::ArchiveException;
using platform::CArchive;
using Bytes = std::vector<std::uint8_t>;
using FigureList = std::vector<std::unique_ptr<CElement>>;

namespace {

// The fixtures built by the independent Python script.
class ReferenceFixture : public ::testing::Test {
protected:
    // Runs once before all tests of the suite. It only records whether the script exited with 0,
    // and SetUp checks that, so every test reports the failure rather than comparing against
    // fixture files that were never written.
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<testsupport::TempDir>();
        auto result = testsupport::RunTool({testsupport::Python(),
                                            testsupport::DataPath("figure/ref_fixture.py").string(),
                                            s_dir->Path().string()});
        s_ok = result.exitCode == 0;
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    // The tool check comes before the assertion on s_ok, so a missing Python is reported as such
    // and not as a failed script.
    void SetUp() override
    {
        REQUIRE_TOOL(testsupport::Python());
        ASSERT_TRUE(s_ok);
    }

    // Reads the whole fixture as text and copies each char into a byte, so the bytes match the
    // file exactly.
    static Bytes Load(const char* name)
    {
        std::string text = testsupport::ReadFile(*s_dir / name);
        return Bytes(text.begin(), text.end());
    }

    // Static members, shared by every test of the suite. s_dir owns the temporary folder until
    // TearDownTestSuite resets it.
    static inline std::unique_ptr<testsupport::TempDir> s_dir;
    static inline bool s_ok = false;
};

// Starts from an empty list, so the result holds only what the archive contains. Any
// ArchiveException reaches the caller.
FigureList Read(const Bytes& bytes)
{
    CArchive ar(bytes);
    FigureList figures;
    ReadFigureList(ar, figures);
    return figures;
}

// WriteFigureList takes raw pointers, so the owned list is viewed as pointers without giving up
// ownership.
Bytes Write(const FigureList& figures)
{
    CArchive ar;
    std::vector<CElement*> list;
    for (const auto& f : figures)
        list.push_back(f.get());
    WriteFigureList(ar, list);
    return ar.TakeBytes();
}

// The record of one figure, without framing.
std::size_t RecordSize(CElement& figure)
{
    // WriteFigure alone writes the class tag, schema and name length (6 bytes) and then the name
    // before the record. For a CDot of 52 bytes the archive is 6 + 4 + 52 = 62 bytes, and this
    // returns 52.
    CArchive framed;
    WriteFigure(framed, figure);
    const std::string name = figure.GetRuntimeClass()->name;
    return framed.Bytes().size() - (6 + name.size());
}

// The list starts with one dot. After a refusal the test checks that it holds exactly that object
// (same pointer) and that LastChainPoint is null, so no figure read before the failure stays
// behind or stays linked.
ArchiveException::Cause RefusalOf(const Bytes& bytes)
{
    CArchive ar(bytes);
    FigureList figures;
    auto keep = std::make_unique<CDot>(1, 2, 3, 4);
    CElement* kept = keep.get();
    figures.push_back(std::move(keep));
    try {
        ReadFigureList(ar, figures);
    } catch (const ArchiveException& e) {
        EXPECT_EQ(figures.size(), 1u);
        EXPECT_EQ(figures[0].get(), kept);
        EXPECT_EQ(LastChainPoint, nullptr);
        return e.GetCause();
    }
    // Generic is none of the causes the tests expect, so their checks fail as well.
    ADD_FAILURE() << "archive accepted";
    return ArchiveException::Cause::Generic;
}

// memcpy copies the value's in-memory bytes, so a patch lands in the host's byte order. offset +
// size must lie inside the vector.
Bytes Patched(Bytes bytes, std::size_t offset, const void* value, std::size_t size)
{
    std::memcpy(bytes.data() + offset, value, size);
    return bytes;
}

// Offsets in dot.ref: count (2), new-class tag, schema, name length (6), "CDot" (4).
constexpr std::size_t kDotRecord = 12;

}  // namespace

// Compares whole byte vectors, so any change to the framing or the dot layout fails here first.
TEST_F(ReferenceFixture, ConstructedDotWritesTheExpectedBytes)
{
    // The constructor set the handle offset to the position, and so it is stored.
    CDot dot(10.5, 20.5, 0x008000, 1);
    CArchive ar;
    WriteFigureList(ar, {&dot});
    EXPECT_EQ(ar.Bytes(), Load("dot.ref"));
}

TEST_F(ReferenceFixture, ListReadsIntoTheExpectedFiguresAndWritesBack)
{
    const Bytes bytes = Load("list.ref");
    FigureList figures = Read(bytes);
    ASSERT_EQ(figures.size(), 19u);
    EXPECT_EQ(LastChainPoint, nullptr);

    // CElement and CChainBase are listed as well, so base classes are also read as figures of
    // their own.
    const char* classes[] = {"CDot",          "CChain",      "CChain",      "CChain",
                             "CDot",          "CLine",       "CLineRef",    "CLineFFT",
                             "CLinePeak",     "CSegment",    "CElement",    "CDotEnd",
                             "CChainBase",    "CChainBase",  "CChainGuide", "CChainOscon",
                             "CChainRestart", "CChainTrace", "CChain"};
    for (std::size_t i = 0; i < figures.size(); ++i)
        EXPECT_STREQ(figures[i]->GetRuntimeClass()->name, classes[i]) << i;

    const CElement& dot = *figures[0];
    EXPECT_EQ(dot.GetPosition(), Vec2(10.5, 20.5));
    EXPECT_EQ(dot.GetHandleOffset(), Vec2(10.5, 20.5));
    EXPECT_EQ(dot.GetPenColor(), 0x008000u);

    // Three chain points in order become one chain.
    EXPECT_EQ(figures[1]->GetPrev(), nullptr);
    // The links are checked in both directions, so the reader must set next and prev on each pair.
    EXPECT_EQ(figures[1]->GetNext(), figures[2].get());
    EXPECT_EQ(figures[2]->GetPrev(), figures[1].get());
    EXPECT_EQ(figures[2]->GetNext(), figures[3].get());
    EXPECT_EQ(figures[3]->GetNext(), nullptr);
    EXPECT_EQ(figures[2]->GetEditMode(), 2);
    EXPECT_EQ(figures[13]->GetPrev(), figures[12].get());
    EXPECT_EQ(figures[14]->GetPrev(), nullptr);
    EXPECT_EQ(figures[18]->GetPrev(), nullptr);

    const CElement& painted = *figures[4];
    EXPECT_EQ(painted.GetFillColor(), 0x7F445566u);
    EXPECT_EQ(painted.IsFilled(), 1);
    EXPECT_EQ(painted.GetPenWidth(), 0);
    EXPECT_EQ(painted.GetEditMode(), 5);
    EXPECT_EQ(painted.GetPosition(), Vec2(-3.25, 1e5));

    // Angle forms are taken as stored, not recomputed from one another.
    const auto& line = dynamic_cast<const CLine&>(*figures[5]);
    // The stored degrees are 53.13, while atan2(0.8, 0.6) gives 53.1301... degrees. Exact equality
    // shows that each form is read, not derived from the other.
    EXPECT_EQ(line.GetAngleDegrees(), 53.13);
    EXPECT_EQ(line.GetAngle(), 0.9272952180016122);
    EXPECT_EQ(line.GetDirection(), Vec2(0.6, 0.8));
    EXPECT_EQ(line.GetLength(), 5.0);
    EXPECT_EQ(line.GetPenWidth(), 3);
    EXPECT_EQ(line.UsesFilter(), 1);
    EXPECT_EQ(figures[6]->GetKind(), ID_FIG_LREF);
    EXPECT_EQ(figures[6]->GetAngle(), 1.0);
    EXPECT_EQ(figures[7]->GetKind(), ID_FIG_LFFT);
    EXPECT_EQ(figures[8]->GetKind(), ID_FIG_LPEAK);
    EXPECT_EQ(figures[9]->GetWidth(), 2.0);
    EXPECT_EQ(figures[9]->GetHeight(), 3.0);
    EXPECT_EQ(figures[10]->GetKind(), ID_FIG_NONE);

    // Reading and writing again gives the fixture's bytes, including chain links and all three
    // angle forms.
    EXPECT_EQ(Write(figures), bytes);
}

TEST_F(ReferenceFixture, ChainFlagsOnlyCountAsZeroOrNot)
{
    FigureList figures = Read(Load("orphan.ref"));
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[0]->GetNext(), figures[1].get());
    EXPECT_EQ(figures[1]->GetNext(), figures[2].get());
    EXPECT_EQ(figures[2]->GetNext(), nullptr);
    // The last point claims a previous point, but the chain ended: it starts its own.
    EXPECT_EQ(figures[3]->GetPrev(), nullptr);
    EXPECT_EQ(figures[3]->GetNext(), nullptr);
}

TEST_F(ReferenceFixture, EveryTruncationIsRefusedAndLeavesTheListAlone)
{
    // Every prefix, from empty to one byte short, goes through RefusalOf, so each cut point also
    // checks that the list and LastChainPoint stay as they were.
    const Bytes bytes = Load("list.ref");
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        const auto cause = RefusalOf(Bytes(bytes.begin(), bytes.begin() + size));
        ASSERT_TRUE(cause == ArchiveException::Cause::EndOfFile ||
                    cause == ArchiveException::Cause::BadClass)
            << size;
    }
}

TEST_F(ReferenceFixture, BrokenRecordsAreRefused)
{
    using Cause = ArchiveException::Cause;
    const Bytes dot = Load("dot.ref");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double huge = 1e300;
    const std::int32_t width = 100000;
    const std::uint16_t schema = 2;
    const std::uint16_t backReference = 0x0002;

    // Offsets are kDotRecord plus a position inside the 52-byte dot record. NaN, infinity and
    // 1e300 in a double field, and 100000 in the 4-byte field at record offset 8, are each refused
    // as BadValue.
    EXPECT_EQ(RefusalOf(Patched(dot, kDotRecord + 12, &nan, 8)), Cause::BadValue);
    EXPECT_EQ(RefusalOf(Patched(dot, kDotRecord + 20, &inf, 8)), Cause::BadValue);
    EXPECT_EQ(RefusalOf(Patched(dot, kDotRecord + 36, &huge, 8)), Cause::BadValue);
    EXPECT_EQ(RefusalOf(Patched(dot, kDotRecord + 8, &width, 4)), Cause::BadValue);
    // Offset 4 is the schema, offset 8 the class name. Patching "cdot" is refused too, so class
    // names are matched case by case.
    EXPECT_EQ(RefusalOf(Patched(dot, 4, &schema, 2)), Cause::BadSchema);
    EXPECT_EQ(RefusalOf(Patched(dot, 8, "CFoo", 4)), Cause::BadClass);
    EXPECT_EQ(RefusalOf(Patched(dot, 8, "cdot", 4)), Cause::BadClass);

    // A second object that points back at the first, and a null object.
    Bytes twice = dot;
    // Byte 0 is the low byte of the count, so this makes it 2. The two pushed bytes are a 16-bit
    // tag, low byte first: 0x0002, then 0.
    twice[0] = 2;
    twice.push_back(static_cast<std::uint8_t>(backReference));
    twice.push_back(0);
    EXPECT_EQ(RefusalOf(twice), Cause::BadIndex);
    Bytes null = dot;
    null[0] = 2;
    null.push_back(0);
    null.push_back(0);
    EXPECT_EQ(RefusalOf(null), Cause::BadIndex);

    // A count larger than the objects present.
    Bytes more = dot;
    // A count of 3 with one object present runs out of bytes after the first record.
    more[0] = 3;
    EXPECT_EQ(RefusalOf(more), Cause::EndOfFile);

    // A valid chain followed by a broken object: everything read so far goes, nothing dangles.
    const Bytes chain = Load("orphan.ref");
    // Cutting the last 3 bytes breaks only the final record of orphan.ref. The chain read before
    // it must be dropped and unlinked.
    Bytes broken(chain.begin(), chain.end() - 3);
    EXPECT_EQ(RefusalOf(broken), Cause::EndOfFile);
}

TEST_F(ReferenceFixture, ShapesReadWithTheirDerivedFieldsAndWriteBack)
{
    const Bytes bytes = Load("shapes.ref");
    FigureList figures = Read(bytes);
    // 26 figures, one per shape class or variant, in the order given by the classes array.
    ASSERT_EQ(figures.size(), 26u);
    const char* classes[] = {"CBox",
                             "CBoxPaint",
                             "CBoxPaintSmpl",
                             "CBoxPaintVal",
                             "CEllipse",
                             "CEllipsePaint",
                             "CEllipsePaintSmpl",
                             "CEllipsePaintVal",
                             "CTshape",
                             "CTshapeRef",
                             "CTshapeRefRef",
                             "CHshape",
                             "CHshapeScale",
                             "CBoxTrace",
                             "CBoxTraceFilter",
                             "CBoxSampling",
                             "CEllipseSampling",
                             "CBoxProfile",
                             "CBoxSelect",
                             "CEllipseHist",
                             "CEllipseTrace",
                             "CEllipseTraceFilter",
                             "CChainStereo",
                             "CChainStereo",
                             "CLineWithChain",
                             "CLineWithChain"};
    for (std::size_t i = 0; i < figures.size(); ++i)
        EXPECT_STREQ(figures[i]->GetRuntimeClass()->name, classes[i]) << i;

    // Corner 2 (5, -3): W = -6, H = 10, 7 columns, 11 rows, 77 samples.
    const CElement& box = *figures[0];
    EXPECT_EQ(box.GetWidth(), -6.0);
    EXPECT_EQ(box.GetHeight(), 10.0);
    EXPECT_EQ(box.GetColumns(), 7);
    EXPECT_EQ(box.GetRows(), 11);
    EXPECT_EQ(box.GetSampleCount(), 77);
    EXPECT_EQ(box.UsesFilter(), 1);
    EXPECT_EQ(figures[1]->GetFillColor(), 0x67717171u);
    EXPECT_EQ(figures[1]->IsPaint(), 1);
    // Record index 4 is an ellipse, read through its CSegment base here.
    EXPECT_EQ(dynamic_cast<const CSegment&>(*figures[4]).GetDirection(), Vec2(0.0, 1.0));
    // The T keeps its stem (H = 2L) and bar (W = 2h); the H its bar distance and half length.
    EXPECT_EQ(figures[8]->GetHeight(), 40.0);
    EXPECT_EQ(figures[8]->GetWidth(), 10.0);
    EXPECT_EQ(figures[10]->GetPoint(3, 0), Vec2(1, 0));
    EXPECT_EQ(figures[11]->GetWidth(), 8.0);
    EXPECT_EQ(figures[11]->GetHeight(), 15.0);
    EXPECT_EQ(figures[12]->GetKind(), ID_FIG_SCALE);
    EXPECT_EQ(figures[12]->GetWidth(), 12.0);
    EXPECT_EQ(figures[13]->BuildAreaSamples(), 4);  // a 1 x 1 seed
    EXPECT_EQ(figures[14]->GetKind(), ID_FIG_BOXTRACE);
    EXPECT_EQ(figures[15]->UsesFilter(), 0);
    EXPECT_EQ(figures[16]->UsesFilter(), 0);
    EXPECT_EQ(figures[16]->GetKind(), ID_FIG_SAMPLING);
    EXPECT_EQ(figures[18]->GetColumns(), 6);
    EXPECT_EQ(figures[18]->GetRows(), 4);
    EXPECT_EQ(figures[18]->GetSampleCount(), 24);
    EXPECT_EQ(figures[21]->GetKind(), ID_FIG_ELLIPSETRACE);
    EXPECT_EQ(figures[22]->GetNext(), figures[23].get());
    EXPECT_EQ(figures[23]->GetPrev(), figures[22].get());
    EXPECT_EQ(figures[23]->GetFillColor(), 0x00FF00u);
    // One CLineWithChain with an empty curve and one with three points. The sizes below pin each
    // record layout.
    EXPECT_TRUE(dynamic_cast<const CLineWithChain&>(*figures[24]).GetCurve().empty());
    EXPECT_EQ(dynamic_cast<const CLineWithChain&>(*figures[25]).GetCurve(),
              (std::vector<Vec2>{{2.0, 0.5}, {5.0, -1.0}, {10.0, 0.0}}));
    // Measured with RecordSize, so framing and class names do not count.
    EXPECT_EQ(RecordSize(*figures[24]), 112u);
    EXPECT_EQ(RecordSize(*figures[0]), 172u);
    EXPECT_EQ(RecordSize(*figures[22]), 116u);

    // The derived fields (columns, rows, sample counts) are not written, since the bytes written
    // match the file.
    EXPECT_EQ(Write(figures), bytes);
}

TEST_F(ReferenceFixture, SelectionBoxIsLaidOutAgainWhenRead)
{
    FigureList figures = Read(Load("select.ref"));
    ASSERT_EQ(figures.size(), 1u);
    // The stored corner is (4, 6). W takes the y extent (6) and H the x extent (4). Columns and
    // rows equal them directly, 6 x 4 = 24 samples, unlike the box's extent + 1.
    const CElement& s = *figures[0];
    EXPECT_EQ(s.GetCorner(0), Vec2(0, 0));
    EXPECT_EQ(s.GetCorner(1), Vec2(4, 0));
    EXPECT_EQ(s.GetCorner(2), Vec2(4, 6));
    EXPECT_EQ(s.GetCorner(3), Vec2(0, 6));
    EXPECT_EQ(s.GetWidth(), 6.0);
    EXPECT_EQ(s.GetHeight(), 4.0);
    EXPECT_EQ(s.GetColumns(), 6);
    EXPECT_EQ(s.GetRows(), 4);
    EXPECT_EQ(s.GetSampleCount(), 24);
}

TEST_F(ReferenceFixture, EveryTruncationOfShapesIsRefused)
{
    const Bytes bytes = Load("shapes.ref");
    // Takes a prefix every 7 bytes of the larger fixture. BadValue is also allowed here, beside
    // EndOfFile and BadClass.
    for (std::size_t size = 0; size < bytes.size(); size += 7) {
        const auto cause = RefusalOf(Bytes(bytes.begin(), bytes.begin() + size));
        ASSERT_TRUE(cause == ArchiveException::Cause::EndOfFile ||
                    cause == ArchiveException::Cause::BadClass ||
                    cause == ArchiveException::Cause::BadValue)
            << size;
    }
}

TEST(FigureArchive, RecordSizesPerClass)
{
    CDot dot(1, 2, 3, 1);
    CDotEnd end(1, 2, 3, 1);
    CElement element(1, 2, 3, 1);
    CChain chain(1, 2, 3, 1);
    CChainTrace trace(1, 2, 3, 1);
    CSegment segment(1, 2, 3, 4, 0.5, 3, 1);
    CLine line(1, 2, 3, 4, 3, 1);
    CLinePeak peak(1, 2, 3, 4, 3, 1);
    // Equal sizes show that CDot and CDotEnd store nothing beyond CElement's 52 bytes. Chains add
    // 8 bytes; segments and lines all take 108.
    EXPECT_EQ(RecordSize(element), 52u);
    EXPECT_EQ(RecordSize(dot), 52u);
    EXPECT_EQ(RecordSize(end), 52u);
    EXPECT_EQ(RecordSize(chain), 60u);
    EXPECT_EQ(RecordSize(trace), 60u);
    EXPECT_EQ(RecordSize(segment), 108u);
    EXPECT_EQ(RecordSize(line), 108u);
    EXPECT_EQ(RecordSize(peak), 108u);
}

TEST(FigureArchive, RoundTripKeepsLinksAndResetsWhatIsNotStored)
{
    // b and c are built with a pointer to the previous point, which forms the chain a - b - c.
    CChainRestart a(1, 1, 0x10, 1);
    CChainRestart b(2, 2, 0x10, 1, &a);
    CChainRestart c(3, 3, 0x10, 1, &b);
    CLine line(0, 0, 3, 4, 0x20, 2);
    // The filter setting, line samples and attachment are set only to show that none is stored.
    // They read back as filter 1, no attachment and no samples.
    line.SetUseFilter(0);
    line.BuildLineSamples(2);
    line.SetAttachment(std::make_unique<CFigureAttachment>());
    CArchive out;
    WriteFigureList(out, {&a, &b, &c, &line});
    const Bytes bytes = out.TakeBytes();

    FigureList figures = Read(bytes);
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[0]->GetNext(), figures[1].get());
    EXPECT_EQ(figures[2]->GetPrev(), figures[1].get());
    EXPECT_EQ(figures[2]->GetKind(), ID_FIG_CRESTART);
    const auto& read = dynamic_cast<const CLine&>(*figures[3]);
    EXPECT_EQ(read.UsesFilter(), 1);
    EXPECT_EQ(read.GetAttachment(), nullptr);
    EXPECT_TRUE(read.GetSamplePoints().empty());
    EXPECT_EQ(read.GetLength(), 5.0);
    // The handle offset read back equals the line's second point (3, 4).
    EXPECT_EQ(read.GetHandleOffset(), Vec2(3, 4));

    // Appends to what the list held.
    FigureList list;
    list.push_back(std::make_unique<CDot>(0, 0, 0, 1));
    CArchive in(bytes);
    ReadFigureList(in, list);
    // Reading appends: the one dot already there plus four read figures.
    EXPECT_EQ(list.size(), 5u);
    // The links among a, b and c are cleared before these objects leave scope.
    c.ClearLinks();
    b.ClearLinks();
    a.ClearLinks();
}

TEST(FigureArchive, EveryRegisteredClassReadsAZeroRecord)
{
    // Every registered class reads an all-zero record of its own (a class without a creation
    // function would be refused by name); none crashes.
    for (int i = 0; i < kFigureClassCount; ++i) {
        // Each id in turn is framed as one object with schema 1, followed by 2000 zero bytes,
        // enough for any record here.
        const CFigureClass& cls = GetFigureClass(static_cast<FigureClassId>(i));
        CArchive ar;
        ar.WriteCount(1);
        ar.WriteObjectClass(cls.name, 1);
        const Bytes framing = ar.TakeBytes();
        Bytes bytes = framing;
        bytes.resize(bytes.size() + 2000, 0);
        CArchive in(bytes);
        FigureList figures;
        // A class with a creation function must yield one figure. Without one, the name is
        // refused.
        if (cls.create) {
            ReadFigureList(in, figures);
            EXPECT_EQ(figures.size(), 1u) << cls.name;
        } else {
            EXPECT_THROW(ReadFigureList(in, figures), ArchiveException) << cls.name;
        }
    }
}

TEST(FigureArchive, PointCountsMustFitTheBytesLeft)
{
    struct Case {
        std::int32_t count;
        std::size_t pointBytes;
        bool accepted;
    };
    // Each point takes 16 bytes. A count of 2 fits in 32 or 40 bytes; 3 needs 48 and is refused.
    // Negative and huge counts are refused with BadValue, whatever bytes follow.
    const Case cases[] = {
        {0, 0, true},   {2, 32, true},   {2, 40, true},
        {3, 32, false}, {-1, 64, false}, {0x7FFFFFFF, 64, false},
    };
    for (const auto& c : cases) {
        CArchive out;
        out.WriteInt32(c.count);
        Bytes bytes = out.TakeBytes();
        bytes.resize(bytes.size() + c.pointBytes);
        CArchive in(bytes);
        if (c.accepted) {
            EXPECT_EQ(ReadFigurePointCount(in), c.count);
        } else {
            try {
                ReadFigurePointCount(in);
                ADD_FAILURE() << c.count;
            } catch (const ArchiveException& e) {
                EXPECT_EQ(e.GetCause(), ArchiveException::Cause::BadValue);
            }
        }
    }
}

// Boxes keep twice their corner as their sizes, H-shapes and selections the corner itself. A
// corner the reader takes whose sizes no reader would take is refused, so that whatever is read
// writes back into an archive that reads again.
TEST(FigureArchive, EveryFigureReadWritesBackReadable)
{
    std::vector<std::unique_ptr<CElement>> shapes;
    shapes.push_back(std::make_unique<CBox>(0, 0, 1, 1, 0, 1));
    shapes.push_back(std::make_unique<CEllipse>(0, 0, 1, 1, 0, 1));
    shapes.push_back(std::make_unique<CHshape>(0, 0, 1, 1, 0, 1));
    shapes.push_back(std::make_unique<CBoxSelect>(0, 0, 1, 1, 0, 1));
    // Each corner is written into all four stored corners as (+-c, +-c), replacing the last 64
    // bytes of the record.
    for (double corner : {4.0e5, 7.0e5, 1.0e6}) {
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(shape->GetRuntimeClass()->name) + " " +
                         std::to_string(corner));
            CArchive out;
            WriteFigureList(out, {shape.get()});
            Bytes bytes = out.TakeBytes();
            // The record ends with the four corners: (-c, -c), (c, -c), (c, c), (-c, c).
            const double corners[8] = {-corner, -corner, corner,  -corner,
                                       corner,  corner,  -corner, corner};
            ASSERT_GE(bytes.size(), sizeof corners);
            std::memcpy(bytes.data() + bytes.size() - sizeof corners, corners, sizeof corners);
            FigureList read;
            try {
                read = Read(bytes);
            } catch (const ArchiveException&) {
                // Only box and ellipse may refuse, and only when their stored sizes (twice the
                // corner) exceed kMaxFigureCoordinate. The H-shape and the selection keep the
                // corner itself.
                EXPECT_TRUE(shape->GetKind() == ID_FIG_BOX || shape->GetKind() == ID_FIG_ELLIPSE);
                EXPECT_GT(2 * corner, kMaxFigureCoordinate);
                continue;
            }
            ASSERT_EQ(read.size(), 1u);
            CArchive again;
            WriteFigureList(again, {read[0].get()});
            FigureList copies;
            // Whatever was accepted must write back into bytes that read again.
            EXPECT_NO_THROW(copies = Read(again.TakeBytes()));
            EXPECT_EQ(copies.size(), 1u);
        }
    }
}

// One rule for what a figure holds, what is written and what is read: boxes, ellipses, T- and
// H-shapes and selections made in the program with extents beyond what a file carries hold their
// sizes within it, write, read back and write the same bytes again. A figure that still holds a
// value the reader would refuse (a dot beyond the coordinate range) is not written at all.
TEST(FigureArchive, BigShapesMadeInTheProgramWriteAndReadBack)
{
    using Make = std::unique_ptr<CElement> (*)(double, double);
    // One factory per shape kind, each building the shape from the origin to the given corner.
    const std::pair<const char*, Make> kinds[] = {
        {"box",
         [](double x, double y) -> std::unique_ptr<CElement> {
             return std::make_unique<CBox>(0, 0, x, y, 0, 1);
         }},
        {"ellipse",
         [](double x, double y) -> std::unique_ptr<CElement> {
             return std::make_unique<CEllipse>(0, 0, x, y, 0, 1);
         }},
        {"T-shape",
         [](double x, double y) -> std::unique_ptr<CElement> {
             return std::make_unique<CTshape>(0, 0, x, y, 0, 1);
         }},
        {"H-shape",
         [](double x, double y) -> std::unique_ptr<CElement> {
             return std::make_unique<CHshape>(0, 0, x, y, 0, 1);
         }},
        {"box-select",
         [](double x, double y) -> std::unique_ptr<CElement> {
             return std::make_unique<CBoxSelect>(0, 0, x, y, 0, 1);
         }},
    };
    for (const auto& [kind, make] : kinds) {
        // Extents below, just above and at the edges of where twice the extent leaves the range,
        // and beyond it.
        for (double e : {4.0e5, 500001.0, 999999.0, 1.0e6, 1.5e6}) {
            for (const Vec2 corner : {Vec2(e, 0), Vec2(0, e), Vec2(e, e), Vec2(-e, e)}) {
                SCOPED_TRACE(std::string(kind) + " " + std::to_string(corner.real()) + " " +
                             std::to_string(corner.imag()));
                FigureList made;
                made.push_back(make(corner.real(), corner.imag()));
                // Holds right after construction, so shapes made in the program keep their sizes
                // within what a file carries and can be written.
                EXPECT_TRUE(made[0]->ValuesFitFile());
                Bytes bytes;
                ASSERT_NO_THROW(bytes = Write(made));
                FigureList read;
                ASSERT_NO_THROW(read = Read(bytes));
                ASSERT_EQ(read.size(), 1u);
                // Writing what was read gives the same bytes, so nothing is changed on the way in.
                EXPECT_EQ(Write(read), bytes);
            }
        }
    }
    // Within the range nothing is held back: W = 2 ey, H = 2 ex.
    CBox box(0, 0, 4.0e5, 3.0e5, 0, 1);
    EXPECT_EQ(box.GetWidth(), 6.0e5);
    EXPECT_EQ(box.GetHeight(), 8.0e5);

    FigureList far;
    far.push_back(std::make_unique<CDot>(1, 1, 0, 1));
    // The second dot lies at x = 2e6, beyond the coordinate range.
    far.push_back(std::make_unique<CDot>(2.0e6, 1, 0, 1));
    CArchive out;
    std::vector<CElement*> list{far[0].get(), far[1].get()};
    // The throw leaves the archive empty: even the valid first dot is not written, so every figure
    // is checked before any bytes go out.
    EXPECT_THROW(WriteFigureList(out, list), ArchiveException);
    EXPECT_TRUE(out.Bytes().empty());
}
