// Batch calculation over point files of synthetic flagella through the real document and
// bending pane: every file's result equals the one the pane writes for that file alone, and
// files that are not point files of ours are passed over without touching anything.

#include "browser/BatchCalc.h"
#include "browser/BatchRunner.h"
#include "calc/BendingPane.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "calc/ResultWriter.h"
#include "document/ParamRecord.h"
#include "imageview/CiliaViewLogic.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

// Twenty point files, each with five arcs of circles of its own radii and its own nspan.
constexpr const char* kWriteFlagella = R"(
import sys
import numpy as np
d = sys.argv[1]
for f in range(20):
    out = ['[scale = 0.001]', '[nspan = %d]' % (5 + f % 4), 'data number    number of points']
    for n in range(1, 6):
        r = 30.0 + 7 * n + 3 * f
        t = 0.2 * n + np.linspace(0.0, 1.4, 57)
        p = np.stack([300 + r * np.cos(t), 300 + r * np.sin(t)], 1)
        out.append('%10d     %10d [flagellum.bmp ]' % (n, len(p)))
        for i, (x, y) in enumerate(p):
            label = ' B' if i == 0 else (' T' if i == len(p) - 1 else '')
            out.append('%d: %d %d%s' % (i, int(x * 1000), int(y * 1000), label))
    open('%s/cell%02d.zvh' % (d, f), 'w', newline='').write('\r\n'.join(out) + '\r\n')
)";

struct BatchCalcFiles : ::testing::Test, PaneOnDocument<CBendingPane> {
    void SetUpPane(CParamRecord& record)
    {
        BendingItem(record) = BEND_CURVATURE;
        BendingForm(record) = 2;  // f(s,t)
        record.trimming = 4;
        record.ds = 1.0;
        record.s_from_base_base_ts = 0.0;
        record.s_from_base_end_ts = 1000.0;
    }
    std::map<std::string, std::string> Snapshot(const fs::path& folder)
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                files[entry.path().filename().string()] = testsupport::ReadFile(entry.path());
        return files;
    }
};

}  // namespace

TEST_F(BatchCalcFiles, EachResultEqualsTheSingleFileCalculation)
{
    REQUIRE_PYTHON_MODULE("numpy");
    const fs::path in = dir / "in";
    const fs::path batch = dir / "batch";
    const fs::path single = dir / "single";
    fs::create_directories(in);
    fs::create_directories(batch);
    fs::create_directories(single);
    const auto made = testsupport::RunPython(kWriteFlagella, {in.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::vector<std::string> names;
    for (int f = 0; f < 20; ++f)
        names.push_back(platform::Format("cell%02d.zvh", f));
    // Files the run must pass over: another program's text, an empty file, a folder.
    testsupport::WriteFile(in / "other.zvh", "PK\x03\x04 not a point file\n");
    testsupport::WriteFile(in / "empty.zvh", "");
    fs::create_directories(in / "folder.zvh");
    std::vector<std::string> all = names;
    all.insert(all.begin() + 3, "other.zvh");
    all.insert(all.begin() + 7, "empty.zvh");
    all.insert(all.begin() + 11, "folder.zvh");
    const auto before = Snapshot(in);

    // The batch: curvature f(s,t), the item dialog's keys read from every file.
    CBatchItems items;
    items.bendQuantity = BEND_CURVATURE;
    items.bendForm = 2;
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
    SetUpPane(pane.m_params);
    ApplyItemRules(kBatchBend, items, table, pane.m_params);
    const CParamRecord paneBefore = pane.m_params;
    const std::vector<ParamKey> keys = table.KeyList();
    {
        platform::ScopedRecordingUi ui;
        CBatchCalcDocLink link(*doc);
        CBatchRunner runner;
        runner.SetUp(in.string() + "/", all, static_cast<int>(all.size()), batch.string() + "/",
                     "_bend", "csv");
        runner.m_pPane = &pane;
        runner.m_pCalcDoc = &link;
        runner.m_pKeys = keys.data();
        runner.m_nRowKind = kBatchBend;
        runner.m_nRowSelector = RowSelector(kBatchBend, items);
        runner.m_nResultKind = kBatchBend;
        runner.RunToEnd();
        EXPECT_EQ(runner.m_nWrites, 20);
    }
    EXPECT_TRUE(doc->m_rowList.empty());  // the document's own rows are back

    // Each file alone through the pane's own calculation.
    int compared = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        CParamRecord record = paneBefore;
        doc->m_rowList.clear();
        ASSERT_EQ(doc->ReadPointFileRows((in / name).string(), record, PointFileKeyTable), 1);
        rowList.ticked.clear();
        for (const auto& row : doc->m_rowList)
            if (!row->IsSpecialRow())
                rowList.ticked.insert(row.get());
        ASSERT_EQ(rowList.ticked.size(), 5u);
        pane.m_params = record;
        SetUpPane(pane.m_params);
        pane.m_params.reference_option = paneBefore.reference_option;
        pane.m_params.reference_origin = paneBefore.reference_origin;
        const std::string title = fs::path(name).stem().string();
        const fs::path alone = dir / "single" / (title + "_bend.csv");
        prompts.resultFiles.push_back(ScriptedPrompts::ResultFileAnswer{alone, std::nullopt});
        pane.OnCalculate();
        ASSERT_TRUE(fs::exists(alone));
        const std::string batchText = testsupport::ReadFile(batch / (title + "_bend.csv"));
        ASSERT_FALSE(batchText.empty());
        EXPECT_EQ(batchText, testsupport::ReadFile(alone));
        ++compared;
    }
    EXPECT_EQ(compared, 20);
    EXPECT_FALSE(fs::exists(batch / "other_bend.csv"));
    EXPECT_FALSE(fs::exists(batch / "empty_bend.csv"));
    EXPECT_EQ(Snapshot(in), before);
}

// A bending batch of brightness averaged along the flagellum over point files whose images sit
// in another folder: each file's own image folder (as it names it, or relative to itself) is
// where its frames are found, and each result holds its own image's brightness.
TEST_F(BatchCalcFiles, BrightnessFindsEachFilesImagesInTheirOwnFolder)
{
    REQUIRE_TOOL("convert");
    const fs::path points = dir / "points";
    const fs::path images = dir / "images";
    const fs::path results = dir / "results";
    for (const fs::path& folder : {points, images, results})
        fs::create_directories(folder);
    struct File {
        const char* name;
        std::string folder;
        const char* image;
        int grey;
    };
    const File files[] = {{"a.zvh", images.string() + "/", "ia.tif", 60},
                          {"b.zvh", "..\\images\\", "ib.tif", 140}};
    for (const File& f : files) {
        const auto made = testsupport::RunTool(
            {"convert", "-size", "64x48", "xc:gray(" + std::to_string(f.grey) + ")", "-type",
             "Grayscale", "-depth", "8", (images / f.image).string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        std::string text = "[scale = 1]\r\n[nspan = 3]\r\n[Image_file_path = " + f.folder +
                           "]\r\ndata number    number of points\r\n" +
                           platform::Format("%10d     %10d [%s ]\r\n", 1, 12, f.image);
        for (int i = 0; i < 12; ++i)
            text += platform::Format("%d: %d %d%s\r\n", i, (10 + 2 * i) * 1000, (12 + 3 * i) * 1000,
                                     i == 0    ? " B"
                                     : i == 11 ? " T"
                                               : "");
        testsupport::WriteFile(points / f.name, text);
    }
    doc->m_strInputDir = points.string() + "/";
    const int savedAverage = theProcessParams.average_along_flagellum;
    theProcessParams.average_along_flagellum = 1;
    CBatchItems items;
    items.bendQuantity = 4;
    items.bendAverage = 1;
    CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
    items.frames = ApplyItemRules(kBatchBend, items, table, pane.m_params);
    const std::vector<ParamKey> keys = table.KeyList();
    pane.m_bComment = 0;
    pane.m_bColumnHeader = 0;
    pane.m_nSeparator = SEP_COMMA;
    // The image view whose sequence step loads and measures the frames.
    CCiliaViewLogic view(*doc);
    {
        CBatchCalcDocLink link(*doc);
        CBatchRunner runner;
        runner.SetUp(points.string() + "/", {"a.zvh", "b.zvh"}, 2, results.string() + "/", "_br",
                     "csv");
        runner.m_pPane = &pane;
        runner.m_pCalcDoc = &link;
        runner.m_pKeys = keys.data();
        runner.m_nRowKind = kBatchBend;
        runner.m_nRowSelector = RowSelector(kBatchBend, items);
        runner.m_nResultKind = kBatchBend;
        runner.m_bWithFrames = SetUpRunSettings(kBatchBend, items, pane) ? 1 : 0;
        runner.RunToEnd();
        EXPECT_EQ(runner.m_nWrites, 2);
    }
    theProcessParams.average_along_flagellum = savedAverage;
    EXPECT_TRUE(prompts.texts.empty()) << prompts.texts.front();
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        const fs::path result = results / (fs::path(f.name).stem().string() + "_br.csv");
        ASSERT_TRUE(fs::exists(result));
        // One row: the frame and the flagellum's mean brightness.
        std::string line = testsupport::ReadFile(result);
        line = line.substr(0, line.find('\r'));
        EXPECT_EQ(line.substr(0, line.find(',', 2)), platform::Format("1,%d", f.grey)) << line;
    }
}
