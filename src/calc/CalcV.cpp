#include "calc/CalcV.h"

#include "calc/CalcPrompts.h"
#include "calc/CalcSource.h"
#include "calc/ResultHeader.h"
#include "figure/FigureGlobals.h"
#include "figure/Filter.h"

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

// Taken only strictly inside the limits of `scale` (which also refuses NaN and infinity).
bool SetScaleInRange(CParamRecord& params, double value)
{
    const ParamInfo* info = FindParamInfo(kParamScale);
    if (!info || !(value > info->lower && value < info->upper))
        return false;
    params.scale = value;
    return true;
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
    double sum = 0.0;
    for (double w : widths) {
        if (!(w > 0.0))
            return false;  // a scale figure without width
        sum += calibrationLength * UnitScaleInverse / w;
    }
    return SetScaleInRange(m_params, sum / static_cast<double>(widths.size()));
}

bool CCalcV::MultiplyScale(double factor)
{
    return SetScaleInRange(m_params, m_params.scale * factor);
}
