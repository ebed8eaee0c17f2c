#pragma once
// CFileOutput: the file dialog in which a result file is named and laid out (separator, 3-D
// grid, transposition, comment and column-header lines, the sibling editor's format, one file
// for the whole batch). Template 147 serves the calculation panes and the graph export, 250 the
// batch runs (with the note on the file names the batch derives). The caller presets the
// options and reads them back after OK; Cancel writes nothing back.

#include "browser/FileDialogLogic.h"
#include "widgets/ui/FileDialogEx.h"

class QButtonGroup;
class QCheckBox;

class CFileOutput : public CFileDialogEx, public ResultFileOptions {
    Q_OBJECT
public:
    // `templateId` 147 or 250; an empty `okText` gives "保存(&S)".
    CFileOutput(int noExistCheck, const QString& defaultExt, const QString& fileName,
                const std::string& filter, QWidget* parent, std::vector<std::string>* history,
                const QString& okText, int templateId);

    QButtonGroup* SeparatorGroup() const { return m_separator; }
    QButtonGroup* GridGroup() const { return m_grid; }
    QButtonGroup* TransposeGroup() const { return m_transpose; }
    QCheckBox* CommentCheck() const { return m_comment; }
    QCheckBox* HeaderCheck() const { return m_header; }
    QCheckBox* SiblingCheck() const { return m_sibling; }
    QCheckBox* OneFileCheck() const { return m_oneFile; }
    QLabel* NameNote() const { return m_note; }

protected:
    void showEvent(QShowEvent* event) override;
    bool OnFileNameOK(const QString& path) override;
    void OnTypeChange(const QString& filter) override;

private:
    void ApplyFilterRules();

    int m_templateId;
    QString m_initialName;
    QButtonGroup* m_separator = nullptr;  // ids SEP_SPACE .. SEP_SERIAL
    QButtonGroup* m_grid = nullptr;
    QButtonGroup* m_transpose = nullptr;
    QCheckBox* m_comment = nullptr;
    QCheckBox* m_header = nullptr;
    QCheckBox* m_sibling = nullptr;
    QCheckBox* m_oneFile = nullptr;
    QLabel* m_note = nullptr;
    bool m_bInitDone = false;
};
