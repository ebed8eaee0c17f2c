// Result files of the bending pane for point files that a script made from known flagella
// (arcs of circles, sine waves travelling over the frames), read back and checked by numpy.

#include "calc/BendingPane.h"
#include "calc/PaneTestSupport.h"
#include "calc/ParamFields.h"
#include "document/ParamRecord.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace calctest;

namespace {

// mode "write": the point file; mode "check": the result files against the truth.
constexpr const char* kFlagella = R"(
import csv, sys
import numpy as np
mode, d = sys.argv[1], sys.argv[2]
circles = [(n, 40.0 + 10 * n, 0.3 * n) for n in range(1, 6)]   # number, radius, start angle
A, lam = 20.0, 100.0
k = 2 * np.pi / lam
waves = [(10 + n, 0.7 * n) for n in range(1, 5)]                # number, phase
def circle_points(r, t0):
    t = t0 + np.linspace(0.0, 1.5, 61)
    return np.stack([300 + r * np.cos(t), 300 + r * np.sin(t)], 1)
def wave_points(phase):
    x = np.linspace(0.0, 150.0, 601)
    return np.stack([100 + x, 200 + A * np.sin(k * x + phase)], 1)
if mode == 'write':
    out = ['[scale = 0.001]', '[nspan = 7]', 'data number    number of points']
    rows = [(n, circle_points(r, t0)) for n, r, t0 in circles]
    rows += [(n, wave_points(ph)) for n, ph in waves]
    for n, p in rows:
        out.append('%10d     %10d [flagellum.bmp ]' % (n, len(p)))
        for i, (x, y) in enumerate(p):
            label = ' B' if i == 0 else (' T' if i == len(p) - 1 else '')
            out.append('%d: %d %d%s' % (i, int(x * 1000), int(y * 1000), label))
    open(d + '/flagella.zvh', 'w', newline='').write('\r\n'.join(out) + '\r\n')
    sys.exit(0)

def columns(name):
    with open(d + '/' + name, newline='', encoding='cp932') as f:
        rows = [r for r in csv.reader(f) if r and not r[0].startswith('*')]
    head = rows[0]
    data = {}
    for j, h in enumerate(head):
        data[h] = np.array([float(r[j]) for r in rows[1:] if j < len(r) and r[j] != ''])
    return data

# the truth of a sine wave as a function of arc length
def wave_truth(phase):
    x = np.linspace(0.0, 150.0, 150001)
    dy = A * k * np.cos(k * x + phase)
    ds = np.sqrt(1 + dy ** 2)
    s = np.concatenate([[0], np.cumsum((ds[1:] + ds[:-1]) / 2 * np.diff(x))])
    curv = -A * k * k * np.sin(k * x + phase) / ds ** 3
    return s, curv, np.arctan2(dy, 1.0)

c = columns('curvature.csv')
for n, r, t0 in circles:
    s, v = c['s(t=%d)' % n], c['c(t=%d)' % n]
    assert len(s) > 10 and np.allclose(v, 1.0 / r, rtol=2e-3), (n, v[:5], 1 / r)
    assert 1.5 * r - 1 - 1e-6 < s[-1] <= 1.5 * r + 1e-6, (s[-1], 1.5 * r)
kmax = A * k * k
for n, ph in waves:
    s, v = c['s(t=%d)' % n], c['c(t=%d)' % n]
    ts, tc, _ = wave_truth(ph)
    inner = (s > 3) & (s < ts[-1] - 3)
    err = np.abs(v - np.interp(s, ts, tc))[inner]
    # curvature from circles through points 7 apart (nspan), stored to 1/1000 pixel
    assert err.max() < 0.04 * kmax, (n, err.max(), kmax)

a = columns('shear.csv')
for n, r, t0 in circles:
    s, v = a['s(t=%d)' % n], a['a(t=%d)' % n]
    truth = t0 + np.pi / 2 + s / r
    diff = v - truth
    wrapped = (diff + np.pi) % (2 * np.pi) - np.pi
    inner = (s > 2) & (s < s[-1] - 2)
    assert np.abs(wrapped[inner]).max() < 1e-3, (n, np.abs(wrapped[inner]).max())
    # the ends take the chord from the base: half the angle between points (1.5 / 60)
    assert np.abs(wrapped).max() < 0.75 * 1.5 / 60, (n, np.abs(wrapped).max())
    assert np.abs(np.diff(v)).max() < 0.1   # unwrapped: no jumps of 2 pi
for n, ph in waves:
    s, v = a['s(t=%d)' % n], a['a(t=%d)' % n]
    ts, _, ta = wave_truth(ph)
    inner = (s > 3) & (s < ts[-1] - 3)
    err = np.abs(v - np.interp(s, ts, ta))[inner]
    assert err.max() < 0.01, (n, err.max())

l = columns('length.csv')
truth = {n: 1.5 * r for n, r, _ in circles}
truth.update({n: wave_truth(ph)[0][-1] for n, ph in waves})
for number, length in zip(l['No.'], l['Length']):
    assert abs(length - truth[int(number)]) < 2e-3 * truth[int(number)], (number, length, truth[int(number)])
assert len(l['No.']) == len(truth)
print('ok')
)";

// The doc, pane, dir, rowList and ChooseFile used below come from the PaneOnDocument base, which
// sets a document up around a CBendingPane.
struct BendingFilesTest : ::testing::Test, PaneOnDocument<CBendingPane> {};

}  // namespace

// Writes a point file of known shapes, reads it into the document, calculates three items into
// three files and has the same script check them against closed-form truths.
TEST_F(BendingFilesTest, SyntheticFlagellaGiveTheirCurvatureShearAngleAndLength)
{
    REQUIRE_PYTHON_MODULE("numpy");
    const std::string folder = dir.Path().string();
    // "write" mode makes circles numbered 1 to 5 and waves numbered 11 to 14, with coordinates in
    // thousandths and the header keys scale = 0.001 and nspan = 7.
    const testsupport::ToolResult made = testsupport::RunPython(kFlagella, {"write", folder});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // A copy of the document's parameters, which the read updates from the file's header keys.
    CParamRecord record = doc->m_params;
    ASSERT_EQ(doc->ReadPointFileRows((dir / "flagella.zvh").string(), record, PointFileKeyTable),
              1);
    // Special rows are left unticked, so only the nine flagella of the file (five circles, four
    // waves) take part.
    for (const auto& row : doc->m_rowList)
        if (!row->IsSpecialRow())
            rowList.ticked.insert(row.get());
    ASSERT_EQ(rowList.ticked.size(), 9u);
    // The pane takes the record just read, so the nspan of 7 from the file header must arrive in
    // it.
    pane.m_params = record;
    EXPECT_EQ(pane.m_params.nspan, 7);
    // f(s,t) writes one s(t=n) and one c(t=n) or a(t=n) column for each flagellum, which is the
    // layout the check reads.
    BendingForm(pane.m_params) = 2;  // f(s,t)
    pane.m_params.trimming = 4;      // each flagellum as long as it is
    // A step of 1 lets the last sample fall up to one unit short of the end, which is why the
    // check accepts lengths from 1.5·r − 1 to 1.5·r.
    pane.m_params.ds = 1.0;
    pane.m_params.s_from_base_base_ts = 0.0;
    // The range 0 to 1000 is wider than any flagellum here (the longest circle is 1.5 × 90 = 135),
    // so nothing is cut off.
    pane.m_params.s_from_base_end_ts = 1000.0;
    // The shear check expects the raw tangent angle t0 + π/2 + s/r, so this option and origin must
    // leave angles in the image frame unturned.
    pane.m_params.reference_option = 3;
    pane.m_params.reference_origin = 9;
    // Each item gets its own file name through ChooseFile before its calculation.
    for (auto [item, file] :
         {std::pair{BEND_CURVATURE, "curvature.csv"}, std::pair{BEND_SHEAR_ANGLE, "shear.csv"},
          std::pair{BEND_LENGTH, "length.csv"}}) {
        BendingItem(pane.m_params) = item;
        ChooseFile(file);
        pane.OnCalculate();
        ASSERT_TRUE(fs::exists(dir / file)) << file;
    }
    // "check" mode reads the three files and asserts against the truths; any failed assert ends
    // with a nonzero exit and its message on err.
    const testsupport::ToolResult checked = testsupport::RunPython(kFlagella, {"check", folder});
    EXPECT_EQ(checked.exitCode, 0) << checked.err << checked.out;
    // Only a clean run prints exactly this single line.
    EXPECT_EQ(checked.out, "ok\n");
}
