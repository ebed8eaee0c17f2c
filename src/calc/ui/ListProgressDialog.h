#pragma once
// "リストを処理中です。": the modeless progress of a frame run over the checked rows. "中止"
// clears the document's frame-run flag; the run ends before its next row and its owner closes
// the dialog.

#include <QDialog>

#include <string>

class CZorvelDoc;
class QLabel;
class QProgressBar;
class QPushButton;

class CDialogListProgress : public QDialog {
    Q_OBJECT
public:
    CDialogListProgress(CZorvelDoc& doc, QWidget* parent);

    // The bar at the percent (truncated), "%4.1f %%" and the item number as "%7d".
    void SetProgress(double percent, int item);
    // "File: %s" with the name.
    void SetFileLine(const std::string& name);
    void OnAbort();

    QProgressBar* Bar() const { return m_bar; }
    QLabel* ItemText() const { return m_item; }
    QLabel* PercentText() const { return m_percent; }
    QLabel* FileText() const { return m_file; }
    QPushButton* AbortButton() const { return m_abort; }

protected:
    // Closing the window aborts as "中止" does.
    void reject() override;

private:
    CZorvelDoc& m_doc;
    QProgressBar* m_bar = nullptr;
    QLabel* m_item = nullptr;
    QLabel* m_percent = nullptr;
    QLabel* m_file = nullptr;
    QPushButton* m_abort = nullptr;
};
