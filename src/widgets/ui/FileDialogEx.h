#pragma once
// The program's file dialog: Qt's own (not the desktop's) file dialog with the program's
// types (shown as their texts give them), title and OK text, a folder history that it opens in
// and shows, and its own check on OK: an empty name keeps it open, a typed folder is entered and
// a typed wildcard filters the list, an existing file is written over only after the
// file-exists dialog agreed, and the accepted file's folder goes to the front of the history.
// CFileDialogDsave adds the divide-and-save numbers.

#include <QFileDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A name typed into the name box of `dialog` that is no file to open or write. A folder (a plain
// name or a path, relative to the folder shown, absolute or from "~", with or without a trailing
// "/") is entered and the name box emptied, whatever extension the dialog would give a name. A
// name with a wildcard ("*.bmp", "calc.?at") is a pattern: the dialog goes to the pattern's
// folder when one is typed with it ("sub/*.bmp", "../x/*.tif"), its list shows what the pattern
// matches, and the name box keeps the pattern. A folder that does not exist, typed alone or with
// a name, is reported and the dialog stays where it was. The dialog stays open and the keyboard
// is in the name box; true when the name was one of these.
bool TakeTypedFolderOrPattern(QFileDialog& dialog);

// The answer of `dialog` as Return in the name box or a click on its answer button gives it: a
// typed folder or pattern as above, any other name to `answer` (the dialog's own accept). When
// the dialog stays open after that (a refusal: a message, Qt's "not found", the file-exists
// dialog left with 戻る), the keyboard goes back to the name box with the name selected,
// whichever way the answer came, unless a field of the dialog refused its entry and holds it.
void AnswerTypedName(QFileDialog& dialog, const std::function<void()>& answer);

// The answer button of `dialog` ("開く", "保存(&S)", "選択"...): null when it has none.
QAbstractButton* AnswerButton(const QFileDialog& dialog);

// The answer button of `dialog` takes every name typed into the name box as Return does: Qt's
// open modes grey it for a name their list does not show (a pattern, a name the filter hides),
// so it stays enabled while the box holds a name; and a click on the dialog while the name box's
// completion list is up closes the list and acts, where Qt on X would spend it on the closing.
// The button keeps the text it has when this is called (the caller's OK text is set first):
// Qt's "Open" for a folder or an empty name box never replaces it.
void TakeTypedNamesAsReturnDoes(QFileDialog& dialog);

class CFileDialogEx : public QFileDialog {
    Q_OBJECT
public:
    enum class Mode { Open, OpenExisting, Save };

    // `noExistCheck` 1: no file-exists dialog on OK. `filter`: "text|pattern|...||".
    // `history`: the folder history shown and updated (null: one the program shares, not
    // saved). An empty `okText` keeps the dialog's own.
    CFileDialogEx(int noExistCheck, const QString& defaultExt, const QString& fileName, Mode mode,
                  const std::string& filter, QWidget* parent, std::vector<std::string>* history,
                  const QString& okText);

    // 1 (after every OK check): the file-exists dialog offers a backup; 0 the plain one.
    int m_bBackupChoice = 1;
    // 1: choosing a file type gives the typed name that type's extension.
    int m_bReplaceExtension = 0;
    // A path the chosen one must differ from (the input of a conversion); empty for none.
    QString m_strSourcePath;

    // After OK: the chosen path, and its folder (ending with '/').
    QString PathName() const { return m_strPath; }
    QString GetFolder() const;
    QLineEdit* FileNameEdit() const;
    const std::vector<std::string>& History() const { return *m_history; }
    // The folder line and history controls laid under the dialog's own.
    QLabel* CurrentFolderLabel() const { return m_currentDir; }
    QComboBox* HistoryCombo() const { return m_historyCombo; }
    QPushButton* MemoButton() const { return m_memo; }
    QPushButton* GoButton() const { return m_go; }
    // "↓メモる": the current folder to the front of the history.
    void OnMemo();
    // Goes to a folder of the history (the history does not change).
    void GoToFolder(const QString& folder);
    // The 1-based position of the chosen file type (0 without types).
    int FilterIndex() const;
    // Presets the file type (1-based; out of range: the type shown stays); the name keeps its
    // extension whatever the type. Every dialog that opens with a remembered type sets it here.
    void SetFilterIndex(int index);

    // OK, as the dialog's button or Return in the name box gives it (AnswerTypedName): a typed
    // folder or pattern is taken here, before Qt's dialog adds the default extension to it or
    // refuses it as a missing file; other names go to Qt's dialog and the checks.
    void accept() override;
    void done(int result) override;

protected:
    // The check on OK; true accepts `path`.
    virtual bool OnFileNameOK(const QString& path);
    // A file type was chosen (the extension of the typed name follows when asked to).
    virtual void OnTypeChange(const QString& filter);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A row of extra controls under the dialog's own.
    void AddRow(QLayout* row);
    void AddRow(QWidget* widget);

private:
    // The folder the dialog lists; empty while it lists the computer's drives.
    QString ShownFolder() const;
    // The folder line; empty for none.
    void OnFolderChange(const QString& folder);
    void FillHistoryCombo();

    int m_bNoExistCheck;
    std::vector<std::string>* m_history;
    QString m_strPath;
    QLabel* m_currentDir = nullptr;
    QComboBox* m_historyCombo = nullptr;
    QPushButton* m_memo = nullptr;
    QPushButton* m_go = nullptr;
    QComboBox* m_typeCombo = nullptr;
    // The file name as it stood when the user began to choose a file type.
    std::optional<QString> m_nameBeforeTypeChange;
};

// Saving the image rows divided into several files: frames per file and the number of files
// keep each other consistent; the caller sets the total before exec() and reads both after.
class CFileDialogDsave : public CFileDialogEx {
    Q_OBJECT
public:
    CFileDialogDsave(int noExistCheck, const QString& defaultExt, const QString& fileName,
                     const std::string& filter, QWidget* parent, std::vector<std::string>* history);

    int m_nFramesPerFile = 1;
    int m_nFileCount = 1;
    int m_nTotalFrames = 1;

    QLineEdit* FramesEdit() const { return m_frames; }
    QLineEdit* FilesEdit() const { return m_files; }
    QLabel* TotalLabel() const { return m_total; }

protected:
    void showEvent(QShowEvent* event) override;
    bool OnFileNameOK(const QString& path) override;

private:
    // Either edit left: the other follows; false when an entry is refused.
    bool OnFramesEdited();
    bool OnFilesEdited();
    bool TakeValues();
    void ShowValues();

    QLabel* m_total = nullptr;
    QLineEdit* m_frames = nullptr;
    QLineEdit* m_files = nullptr;
    bool m_bInitDone = false;
};
