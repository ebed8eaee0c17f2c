#pragma once
// The program's further file dialogs: several image or movie files at once (optionally as video
// fields), an image saved with its colour depth, tone, TIFF byte order and file-exists policy,
// and the plain dialog that looks for an outside program.

#include "widgets/ui/FileDialogEx.h"

#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QRadioButton;

// Several files at once; the caller reads the chosen paths and m_bSplitFields after OK.
class CFileDialogMt : public CFileDialogEx {
    Q_OBJECT
public:
    CFileDialogMt(const QString& defaultExt, const QString& fileName, const std::string& filter,
                  QWidget* parent, std::vector<std::string>* history);

    int m_bSplitFields = 0;
    QStringList PathNames() const { return m_paths; }
    QCheckBox* SplitFieldsCheck() const { return m_split; }

protected:
    void showEvent(QShowEvent* event) override;
    bool OnFileNameOK(const QString& path) override;
    void done(int result) override;

private:
    QCheckBox* m_split = nullptr;
    QStringList m_paths;
};

// Saving an image: the caller presets the choices and reads them back after OK.
class CFileDialogImage : public CFileDialogEx {
    Q_OBJECT
public:
    CFileDialogImage(int noExistCheck, const QString& defaultExt, const QString& fileName,
                     const std::string& filter, QWidget* parent, std::vector<std::string>* history);

    int m_bColorSource = 0;
    int m_nDepth = 0;        // 0 24 bits, 1 8 bits
    int m_nTone = 0;         // 0 monochrome, 1 colour
    int m_nTiffOrder = 0;    // 0 "Windows" (II), 1 "Mac" (MM)
    int m_nExistPolicy = 0;  // 0 overwrite all, 1 ask each time, 2 stop

    QButtonGroup* DepthGroup() const { return m_depth; }
    QButtonGroup* ToneGroup() const { return m_tone; }
    QButtonGroup* OrderGroup() const { return m_order; }
    QButtonGroup* PolicyGroup() const { return m_policy; }
    void OnDepthClicked();

protected:
    void showEvent(QShowEvent* event) override;
    bool OnFileNameOK(const QString& path) override;

private:
    QButtonGroup* m_depth = nullptr;
    QButtonGroup* m_tone = nullptr;
    QButtonGroup* m_order = nullptr;
    QButtonGroup* m_policy = nullptr;
    bool m_bInitDone = false;
};

// An existing file looked for in a given folder, without folder history.
class CFileDialogSel : public QFileDialog {
    Q_OBJECT
public:
    CFileDialogSel(const QString& filter, QWidget* parent, const QString& preset,
                   const QString& okText);
    // A typed folder is entered and a typed pattern filters the list, as in every file dialog of
    // the program.
    void accept() override;
};

// Asks for an outside program's file, opening in the first program folder. True with the path
// and its folder (ending with '/'); false with both cleared.
bool BrowseForExternalProgram(std::string& path, std::string& folder, const std::string& exeName,
                              QWidget* parent = nullptr);
