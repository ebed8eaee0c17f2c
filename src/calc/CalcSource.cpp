/*
 * Answers each query live from the attached CZorvelDoc, so document changes show on the next call.
 */
#include "calc/CalcSource.h"

#include "document/ZorvelDoc.h"

const std::vector<CRowRecord*>& CDocCalcSource::WorkRows() const
{
    return m_doc.m_workList;
}

const CRowRecord* CDocCalcSource::ListHead() const
{
    // The front row is lent through get() without giving up ownership; an empty list gives null.
    return m_doc.m_rowList.empty() ? nullptr : m_doc.m_rowList.front().get();
}

int CDocCalcSource::ReferenceDirection() const
{
    return m_doc.m_docParams.reference_direction;
}
std::string CDocCalcSource::ImageFolder() const
{
    return m_doc.GetImageFolder();
}
std::string CDocCalcSource::PointFileName() const
{
    return m_doc.GetPointFileName();
}
std::string CDocCalcSource::FileListFolder() const
{
    return m_doc.GetFileListFolder();
}
