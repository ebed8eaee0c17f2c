/*
 * Builds the "*" comment header of each result file from one parameter record and the global
 * settings objects (theFilter, theProcessParams, theCalcSettings). Each writer fills a nine-slot
 * Parts array, each slot holding one or more lines, and then joins the slots. The bending, path
 * and figure writers join every slot and always return 9, so empty slots vanish without shifting
 * anything. The stereo and batch writers stop at the first empty slot and return how many slots
 * they joined. WriteResultHeader picks the writer by calculation kind, and any kind it does not
 * list goes to the batch writer.
 */
#include "calc/ResultHeader.h"

#include "calc/CalcSettings.h"
#include "calc/ParamFields.h"
#include "calc/Smoothing.h"
#include "document/ParamRecord.h"
#include "figure/Filter.h"
#include "platform/Numbers.h"

#include <array>

using platform::Format;

namespace {

using Parts = std::array<std::string, 9>;

// Returns an empty string when the id has no texts or the index is outside the id's choice count,
// so an out-of-range setting adds nothing to its line.
std::string Choice(int id, int index)
{
    const char* const* texts = ChoiceTexts(id);
    if (!texts || index < 0 || index >= ChoiceTextCount(id))
        return {};
    return texts[index];
}

// Ids that Choice looks up for the trimming text and the reference-option text.
constexpr int kIdTrimming = 49;
constexpr int kIdReferenceOption = 50;

std::string FolderLine(std::string_view folder)
{
    return "*Folder: " + std::string(folder) + "\n";
}

std::string FileLine(std::string_view file)
{
    return "*File  : " + std::string(file) + "\n";
}

// Used for the intensity item of the bending header and for figure items 12 to 14; it reads the
// global filter, not the record.
std::string ImageSmoothingLine()
{
    return theFilter.m_enabled ? Format("*Image smoothed with w = %lg.\n", theFilter.Weight())
                               : std::string("*Image not smoothed.\n");
}

// Every part appended, empty ones adding nothing.
int JoinAll(const Parts& parts, std::string& out, int count)
{
    out.clear();
    for (const std::string& p : parts)
        out += p;
    // Returns the count it is given, not the number of non-empty parts; every caller passes 9.
    return count;
}

// The parts up to, not including, the first empty one; returns how many.
int JoinUpToEmpty(const Parts& parts, std::string& out)
{
    out.clear();
    int n = 0;
    for (const std::string& p : parts) {
        // Slots after the first empty one are dropped even if they are set, so writers using this
        // must fill their slots without gaps.
        if (p.empty())
            break;
        out += p;
        ++n;
    }
    return n;
}

std::string TrimmingText(const CParamRecord& r)
{
    // Only trimming value 3 carries a number (s_from_base_end_trace). Any other value goes through
    // Choice, so an out-of-range value yields just "\n".
    if (r.trimming == 3)
        return Format("%s %lg \n", "指定値(to)で切りつめ", r.s_from_base_end_trace);
    return Choice(kIdTrimming, r.trimming) + "\n";
}

std::string FormLine(const CParamRecord& r)
{
    // The bending form chooses which s or t range fields are printed; an unknown form adds no
    // line.
    switch (BendingForm(r)) {
        case 0:
            return Format("*f(t) at s=%lg\n", r.s_from_base);
        case 1:
            return Format("*f(t,s) from %lg to %lg by %lg\n", r.s_from_base_base, r.s_from_base_end,
                          r.dstime);
        case 2:
            return Format("*f(s,t) from %lg to %lg by %lg\n", r.s_from_base_base_ts,
                          r.s_from_base_end_ts, r.ds);
        default:
            return {};
    }
}

std::string KindLine(int kind)
{
    static const char* const lines[] = {
        "*Drawings: DOT\n",      "*Drawings: LINE\n",    "*Drawings: BOX\n",
        "*Drawings: ELLIPSE\n",  "*Drawings: T-SHAPE\n", "*Drawings: H-SHAPE\n",
        "*Drawings: REF-LINE\n", "*Drawings: CHAIN\n",   "*Drawings: TRIANGLE\n"};
    // Indices 0 to 8 have named lines, and anything else is DUMMY; for example, kind 8 prints
    // TRIANGLE.
    return kind >= 0 && kind < 9 ? lines[kind] : "*Drawings: DUMMY\n";
}

}  // namespace

int WriteBendHeader(const CParamRecord& r, std::string& out, std::string_view folder,
                    std::string_view file)
{
    Parts p;
    p[0] = FolderLine(folder);
    p[1] = FileLine(file);
    const int item = BendingItem(r);
    // Slot 2 is filled by bending item: 0 trace, 1 curvature, 2 shear angle, 3 length, 4
    // intensity. Any other item leaves the slot empty.
    switch (item) {
        case 0:
            // With equal division, the trace line shows ds followed by the trimming text; without
            // it, a fixed text follows and trimming is not shown.
            p[2] = r.trace_equidivision ? Format("*Trace: ds = %lg; ", r.dstrace)
                                        : std::string("*Trace: ");
            p[2] += r.trace_equidivision ? TrimmingText(r) : std::string("測定のまま、不等間隔\n");
            break;
        case 1:
        case 2:
            p[2] = item == 1 ? "*Curvature: " : "*Shear angle: ";
            p[2] += TrimmingText(r) + FormLine(r);
            break;
        case 3:
            p[2] = "*Length\n";
            break;
        case 4:
            p[2] = "*Intensity\n";
            break;
        default:
            break;
    }
    p[3] = Format("*Scale : %lg\n", r.scale);
    p[4] = Format("*Nspan : %d\n", r.nspan);
    p[5] = "*ref: " + Choice(kIdReferenceOption, r.reference_option) +
           (r.ref_mirror ? "; Mirror\n" : "\n");
    // Slot 6 holds the image-smoothing line for intensity. For trace and shear it holds the angle
    // correction, but only when that correction is non-zero. For shear, angel_minusdelta chooses
    // between the two wordings.
    if (item == 4) {
        p[6] = ImageSmoothingLine();
    } else if ((item == 0 || item == 2) && r.angle_correction != 0.0) {
        p[6] = Format(item == 2 && r.angel_minusdelta ? "*基準△: %lg rad （戻し済み）\n"
                                                      : "*基準△: %lg rad （ずれたまま）\n",
                      r.angle_correction);
    }
    // Curvature, shear and non-averaged intensity get a graph-smoothing line; a width of 0 from
    // SmoothingWidth prints "not smoothed".
    if (item == 1 || item == 2 || (item == 4 && !theProcessParams.average_along_flagellum)) {
        const int width = SmoothingWidth(theProcessParams.smothing_c_and_a);
        p[7] = width ? Format("*Graph smoothed with %d points.\n", width)
                     : std::string("*Graph not smoothed.\n");
    }
    p[8] = Format("*Framing : %lg fps\n", r.framing_rate);
    return JoinAll(p, out, 9);
}

int WritePathHeader(const CParamRecord& r, std::string& out, std::string_view folder,
                    std::string_view file)
{
    Parts p;
    p[0] = FolderLine(folder);
    p[1] = FileLine(file);
    // movie_calc_item selects the title in slot 2, the unit in slot 5 and up to three extra lines
    // in slots 6 to 8.
    const int item = r.movie_calc_item;
    switch (item) {
        case 0:
            p[2] = "*Swimming path, absolute\n";
            break;
        case 1:
        case 10:
            p[2] = "*Swimming path, relative\n";
            break;
        case 2:
            p[2] = "*Swimming velocity, absolute\n";
            break;
        case 4:
            // The title of the polar velocity item depends on the global net-velocity flag, not on
            // the record.
            p[2] = theCalcSettings.m_bNetVelocity ? "*Swimming velocity, polar, averaged.\n"
                                                  : "*Swimming velocity, polar.\n";
            break;
        case 5:
            p[2] = "*Box size & Drag coefficient\n";
            break;
        case 6:
            p[2] = "*Path curvature\n";
            break;
        case 7:
            p[2] = "*Swimming velocity, average instantaneous\n";
            break;
        case 8:
            p[2] = "*Swimming velocity, average curvilinear\n";
            break;
        case 9:
            // For intensity, a bright-figure value of 1 means a circle whose radius is printed;
            // any other value means a dot.
            p[2] = theCalcSettings.m_nBrightFigure == 1
                       ? Format("*Intensity, circle of %lg in radius.\n",
                                theCalcSettings.m_dBrightRadius)
                       : std::string("*Intensity, dot.\n");
            break;
        default:  // 3 and anything else
            p[2] = "*Swimming velocity, local\n";
            break;
    }
    p[3] = Format("*Scale : %lg\n", r.scale);
    p[4] = Format("*Framing rate : %lg fps\n", r.framing_rate);
    // Path items 0, 1 and 10 give distance units, 5 size units, 6 curvature units, and 9 the
    // filter state. Every other item gives velocity units.
    switch (item) {
        case 0:
        case 1:
        case 10:
            p[5] = "*Distance unit : μm\n";
            break;
        case 5:
            p[5] = "*size & DragCoef unit: μm\n";
            break;
        case 6:
            p[5] = "*Curvature unit: 1/μm\n";
            break;
        case 9:
            p[5] = theFilter.m_enabled ? Format("*Image filter ON, w = %lg.\n", theFilter.Weight())
                                       : std::string("*Image filter OFF\n");
            break;
        default:
            p[5] = "*Velocity unit : μm/ms\n";
            break;
    }
    switch (item) {
        case 2:
        case 3:
        case 4:
        case 7:
        case 8:
            // Division index 0 prints 1 and index 1 prints 2. Any other index prints the global
            // frame_div_for_velocity; for example, index 2 with a global value of 4 prints "*Time
            // division: 4".
            p[6] = r.frame_div_index == 0 ? std::string("*Time division: 1\n")
                   : r.frame_div_index == 1
                       ? std::string("*Time division: 2\n")
                       : Format("*Time division: %d\n", theProcessParams.frame_div_for_velocity);
            // Local velocity (3) and curvilinear speed (8) show nspanM; the other velocity items
            // show the x-axis reference text instead.
            p[7] = item == 3 || item == 8
                       ? Format("*Nspan for local velocity : %d\n", r.nspanM)
                       : "*ref(x-axis): " + std::string(XAxisText(theProcessParams.movie_x_axis)) +
                             "\n";
            break;
        case 6:
            p[6] = theCalcSettings.m_bCurvatureAverage ? "*Average\n" : "*Time course\n";
            p[7] = Format("*Nspan : %d; Smoothing : %s\n", r.nspan,
                          SmoothingText(theProcessParams.smothing_m));
            break;
        // Box size is the only path item that fills all nine slots, adding the force formula and
        // its units.
        case 5:
            p[6] = "*F = DragCoeff * μ(visosity) * U(velocity)\n";
            p[7] = Format("*長さの単位 %s 時間の単位 %s の場合\n", "μm", "ms");
            p[8] = "*F の単位は 0.1 pN or 0.0001 μN\n";
            break;
        default:
            break;
    }
    return JoinAll(p, out, 9);
}

int WriteStereoHeader(const CParamRecord& r, std::string& out, std::string_view folder,
                      std::string_view file)
{
    Parts p;
    p[0] = FolderLine(folder);
    p[1] = FileLine(file);
    p[2] = Format("*Scale : %lg\n", r.scale);
    p[3] = Format("*Angle : %lg\n", r.angle_pair);
    // All four slots are always non-empty here, so the stereo header has exactly four lines and
    // returns 4.
    return JoinUpToEmpty(p, out);
}

int WriteFigureHeader(const CParamRecord& r, std::string& out, std::string_view folder,
                      std::string_view file)
{
    // The two null entries are never read, because items 2 and 3 are handled by the branches below
    // before the table is indexed.
    static const char* const items[] = {
        "*Origin (X, Y)\n",
        "*Vector (Length, Theta (in rad))\n",
        nullptr,
        nullptr,
        "*Area\n",
        "*Height with the extension point right lower\n",
        "*Width with the extension point right lower\n",
        "*Height and Width with the extension point right lower\n",
        "*Ratio of Height over Width with the extension point right lower\n",
        "*Number of drawings\n",
        "*Period measured by the angular direction\n",
        "*Major axis asymmetry = a_to_c / antero_posterior\n",
        "*Average density\n",
        "*Density profile\n",
        "*Total density\n",
        "*Percent of the selected in all drawings\n"};
    Parts p;
    p[0] = FolderLine(folder);
    p[1] = FileLine(file);
    const int item = FigureItem(r);
    const int kind = FigureKind(r);
    // Kind 8, the triangle drawing, turns length into side length and angle into inner angle in
    // degrees.
    if (item == 2)
        p[2] = kind == 8 ? "*Side Length\n" : "*Length\n";
    else if (item == 3)
        p[2] = kind == 8 ? "*Inner Angle (in Degree)\n" : "*Angle Theta (in rad)\n";
    else if (item >= 0 && item < 16)
        p[2] = items[item];
    else
        p[2] = "*Dummy\n";
    p[3] = Format("*Scale : %lg\n", r.scale);
    p[4] = Format("*Framing rate : %lg fps\n", r.framing_rate);
    p[5] = KindLine(kind);
    // Only the density items 12 to 14 add the image-smoothing line.
    if (item >= 12 && item <= 14)
        p[6] = ImageSmoothingLine();
    return JoinAll(p, out, 9);
}

int WriteBatchHeader(const CParamRecord& r, std::string& out, std::string_view folder,
                     std::string_view file)
{
    const CCalcSettings& s = theCalcSettings;
    Parts p;
    p[0] = FolderLine(folder);
    p[1] = "*Starting File: " + std::string(file) + "\n";
    // An analysis type other than -1, 0 or 1 leaves slot 2 empty, so the batch header stops after
    // the folder and file lines and returns 2.
    p[2] = s.m_nAnalysisType == -1  ? "*FFT spectrum\n"
           : s.m_nAnalysisType == 0 ? "*Average Density\n"
           : s.m_nAnalysisType == 1 ? "*Profile Density\n"
                                    : "";
    p[3] = Format("*Scale : %lg\n", r.scale);
    p[4] = Format("*Framing rate : %lg fps\n", r.framing_rate);
    static const char* const kinds[] = {"*Drawings: DOT\n",           "*Drawings: LINE\n",
                                        "*Drawings: BOX\n",           "*Drawings: ELLIPSE\n",
                                        "*Drawings: BOX & ELLIPSE\n", "*Drawings: Profile Box\n",
                                        "*FFT area: Box\n",           "*FFT area: Bmp\n"};
    // A measured kind outside 0 to 7 leaves slot 5 empty, which also drops the FFT lines in slots
    // 6 and 7.
    if (s.m_nMeasuredKind >= 0 && s.m_nMeasuredKind < 8)
        p[5] = kinds[s.m_nMeasuredKind];
    if (s.m_nAnalysisType == -1) {
        p[6] = "*Window function: " + std::string(FftWindowText(s.m_nFftWindow)) + "\n";
        // Profile axis 1 prints X and 2 prints Y; any other value reports the filter-out flag
        // instead.
        p[7] = s.m_nFftProfileAxis == 1   ? "*Profile on the X-axis.\n"
               : s.m_nFftProfileAxis == 2 ? "*Profile on the Y-axis.\n"
               : s.m_bFftFilterOut        ? "*Filter-out spectrum on axis: Yes\n"
                                          : "*Filter-out spectrum on axis: No\n";
    }
    return JoinUpToEmpty(p, out);
}

int WriteResultHeader(int kind, const CParamRecord& record, std::string& out,
                      std::string_view folder, std::string_view file)
{
    // Only the four listed kinds have their own writers; every other kind value is written as a
    // batch header.
    switch (kind) {
        case kCalcBending:
            return WriteBendHeader(record, out, folder, file);
        case kCalcPath:
            return WritePathHeader(record, out, folder, file);
        case kCalcStereo:
            return WriteStereoHeader(record, out, folder, file);
        case kCalcFigure:
            return WriteFigureHeader(record, out, folder, file);
        default:
            return WriteBatchHeader(record, out, folder, file);
    }
}
