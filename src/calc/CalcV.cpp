#include "calc/CalcV.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSource.h"
#include "calc/ResultHeader.h"
#include "figure/FigureGlobals.h"
#include "figure/Filter.h"
#include "platform/Numbers.h"

#include <algorithm>

CCalcV::CCalcV(CCalcSource* source, CCalcPrompts* prompts)
    : m_dFilterWeight(theFilter.Weight()), m_pSource(source)
{
    SetPrompts(prompts);
}

int CCalcV::Calculate(CalcColumnList&)
{
    return 0;
}
int CCalcV::CalculateWithFrames(CalcColumnList&)
{
    return 0;
}
int CCalcV::QueryRowKinds()
{
    return 0;
}

void CCalcV::SetPrompts(CCalcPrompts* prompts)
{
    m_pPrompts = prompts ? prompts : &DefaultCalcPrompts();
}

void CCalcV::BeginCalculation()
{
    m_bNspanShown = 0;
}

CResultHeader CCalcV::BuildHeader(int kind) const
{
    CResultHeader header;
    std::string folder, file;
    if (m_pSource) {
        const bool pane = kind == 0 || kind == 4 || kind == 5 || kind == 6;
        folder = pane ? m_pSource->ImageFolder() : m_pSource->FileListFolder();
        if (pane)
            file = m_pSource->PointFileName();
    }
    header.count = WriteResultHeader(kind, m_params, header.text, folder, file);
    return header;
}

int CCalcV::WriteResults(const std::string& path, std::string_view ext,
                         const CalcColumnList& columns, int kind, int silent, int append)
{
    return WriteResultFile(path, ext, columns, kind, silent, append, *this, BuildHeader(kind),
                           Prompts());
}

bool CCalcV::FrameColumnsApply(std::size_t seriesCount) const
{
    return theProcessParams.add_frame_number && !m_frameColumns.empty() &&
           m_frameColumns.size() == seriesCount;
}

void CCalcV::TakeFrameColumn(std::size_t k, CalcColumnList& out)
{
    if (k < m_frameColumns.size())
        out.push_back(std::move(m_frameColumns[k]));
}

namespace {

constexpr const char* kScaleWithoutSecondBar =
    "Scale 設定エラー！！\nScale の２本目のバーが引き出されていません（バーの間隔 = 0）。\n"
    "スケールは変更しません。\nSelect_&_H-Expand で Scale のバーの中央をドラッグして\n"
    "２本目のバーを引き出し、もう一度 図形入力確定 をして下さい。\n";
constexpr const char* kAveragedScalesWithoutSecondBar =
    "Scale 設定エラー！！\n平均する Scale %d 個のうち %d 個は\n"
    "２本目のバーが引き出されていません（バーの間隔 = 0）。\nスケールは変更しません。\n"
    "Select_&_H-Expand でその Scale のバーの中央をドラッグして\n"
    "２本目のバーを引き出すか、その Scale を消してから、\nもう一度 図形入力確定 をして下さい。\n";
constexpr const char* kScaleOutOfRange =
    "Scale 設定エラー！！\nScale から求めたスケール %lg は設定できる範囲の外です。\n"
    "スケールは変更しません。\nL の値と、Scale の２本目のバーの間隔を確かめて下さい。\n";
constexpr const char* kLengthScaleOutOfRange =
    "Length 設定エラー！！\n長さの平均値から求めたスケール %lg は設定できる範囲の外です。\n"
    "スケールは変更しません。\n基準の長さと、測った長さを確かめて下さい。\n";

// Taken only strictly inside the limits of `scale` (which also refuses NaN and infinity);
// otherwise the user is told, with `outOfRange` (a format of the value), and `scale` stays: a
// dialog that closed as if the scale were set must not leave it unchanged in silence.
bool TakeScale(CParamRecord& params, CCalcPrompts& prompts, double value, const char* outOfRange)
{
    const ParamInfo* info = FindParamInfo(kParamScale);
    if (info && value > info->lower && value < info->upper) {
        params.scale = value;
        return true;
    }
    prompts.Tell(platform::Format(outOfRange, value), platform::Icon::Warning);
    return false;
}

}  // namespace

double LengthToScaleFactor(double referenceLength, double meanLength)
{
    return meanLength > 0.0 ? referenceLength / meanLength : 0.0;
}

bool CCalcV::SetScaleFromWidths(const std::vector<double>& widths, double calibrationLength)
{
    if (widths.empty())
        return false;
    // A Scale drawn in one drag is a single bar: until its second bar is pulled out there is
    // no distance to divide by, and the user must be told so rather than see the dialog close
    // as if the scale were set.
    const auto flat =
        std::count_if(widths.begin(), widths.end(), [](double w) { return !(w > 0.0); });
    if (flat > 0) {
        Prompts().Tell(widths.size() == 1 ? std::string(kScaleWithoutSecondBar)
                                          : platform::Format(kAveragedScalesWithoutSecondBar,
                                                             static_cast<int>(widths.size()),
                                                             static_cast<int>(flat)),
                       platform::Icon::Warning);
        return false;
    }
    double sum = 0.0;
    for (double w : widths)
        sum += calibrationLength * UnitScaleInverse / w;
    return TakeScale(m_params, Prompts(), sum / static_cast<double>(widths.size()),
                     kScaleOutOfRange);
}

bool CCalcV::MultiplyScale(double factor)
{
    return TakeScale(m_params, Prompts(), m_params.scale * factor, kLengthScaleOutOfRange);
}
