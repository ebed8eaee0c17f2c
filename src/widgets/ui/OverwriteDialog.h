#pragma once
// The file-exists dialogs: the existing file's folder, name, size, times and attributes, and
// what to do. COverwriteDialog (dialog 274) offers "上書き" and "戻る"; CBackupOverwriteDialog
// (dialog 149) offers "上書き", a backup under another extension, and "ｷｬﾝｾﾙ". exec() ends
// Accepted when the file may now be written, Rejected otherwise. The backup is made by the save
// that follows, once the new bytes are complete (platform::RequestBackup).

#include "browser/OverwriteStatus.h"
#include "widgets/ui/CodeDialog.h"

class QButtonGroup;
class QLabel;
class QPushButton;

class COverwriteDialog : public CCodeDialog {
    Q_OBJECT
public:
    explicit COverwriteDialog(QWidget* parent = nullptr) : COverwriteDialog(274, parent) {}

    // Fills the dialog for `folder` + `name`; false (after the message) when the entry must
    // not be written over. Show the dialog only after true.
    bool SetFileStatus(const std::string& name, const std::string& folder);
    const COverwriteStatus& Status() const { return m_status; }

    QPushButton* OverwriteButton() const { return m_overwrite; }
    QPushButton* CancelButton() const { return m_cancel; }
    // The value shown beside a label ("パス：", "ファイル：", "サイズ：" ...).
    QString Shown(const QString& label) const;

    // "上書き": a read-only file becomes writable, then the dialog ends Accepted.
    void accept() override;

protected:
    COverwriteDialog(int templateId, QWidget* parent);

    COverwriteStatus m_status;

private:
    std::vector<std::pair<QString, QLabel*>> m_fields;
    QPushButton* m_overwrite = nullptr;
    QPushButton* m_cancel = nullptr;
};

class CBackupOverwriteDialog : public COverwriteDialog {
    Q_OBJECT
public:
    explicit CBackupOverwriteDialog(QWidget* parent = nullptr);

    // 0 ".BAK", 1 ".$--", 2 ".#--".
    int m_nBackupExt = 0;

    QPushButton* BackupButton() const { return m_backup; }
    QButtonGroup* ExtensionGroup() const { return m_group; }

private:
    void OnMakeBackup();

    QPushButton* m_backup = nullptr;
    QButtonGroup* m_group = nullptr;
};
