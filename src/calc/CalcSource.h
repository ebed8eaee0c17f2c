#pragma once
// What a calculation reads of the point document: the rows it walks (the work list of checked
// rows, in list order), the head of the whole row list, the reference direction and the names
// the result header records. CDocCalcSource reads a CZorvelDoc; a batch run or a test fills a
// CCalcSourceData.

#include <string>
#include <vector>

class CRowRecord;
class CZorvelDoc;

class CCalcSource {
public:
    virtual ~CCalcSource() = default;
    virtual const std::vector<CRowRecord*>& WorkRows() const = 0;
    // The first row of the row list (null when the list is empty).
    virtual const CRowRecord* ListHead() const = 0;
    // 0 "1 → 2": reference axes run from reference point 1 to 2; 1 "1 ← 2" the other way.
    virtual int ReferenceDirection() const = 0;
    virtual std::string ImageFolder() const = 0;
    virtual std::string PointFileName() const = 0;
    virtual std::string FileListFolder() const = 0;
};

// Rows and names held by value (not owning the rows).
class CCalcSourceData : public CCalcSource {
public:
    const std::vector<CRowRecord*>& WorkRows() const override { return m_workRows; }
    const CRowRecord* ListHead() const override
    {
        return m_pListHead ? m_pListHead : (m_workRows.empty() ? nullptr : m_workRows.front());
    }
    int ReferenceDirection() const override { return m_nReferenceDirection; }
    std::string ImageFolder() const override { return m_strImageFolder; }
    std::string PointFileName() const override { return m_strPointFileName; }
    std::string FileListFolder() const override { return m_strFileListFolder; }

    std::vector<CRowRecord*> m_workRows;
    const CRowRecord* m_pListHead = nullptr;
    int m_nReferenceDirection = 0;
    std::string m_strImageFolder;
    std::string m_strPointFileName;
    std::string m_strFileListFolder;
};

// The document's work list and row list.
class CDocCalcSource : public CCalcSource {
public:
    explicit CDocCalcSource(CZorvelDoc& doc) : m_doc(doc) {}
    const std::vector<CRowRecord*>& WorkRows() const override;
    const CRowRecord* ListHead() const override;
    int ReferenceDirection() const override;
    std::string ImageFolder() const override;
    std::string PointFileName() const override;
    std::string FileListFolder() const override;

private:
    CZorvelDoc& m_doc;
};
