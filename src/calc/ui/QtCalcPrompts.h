#pragma once
// The calculation's dialogs in Qt: message boxes through the platform layer, the Length
// dialog (whose "設定して閉じる" reaches the pane through the document), the result-file
// dialog CFileOutput with the "DirHistCal" history, and the open dialog that looks for an
// image file a frame run cannot find ("DirHistBar").

#include "calc/CalcPrompts.h"

#include <QPointer>
#include <QWidget>

class CZorvelDoc;

class CQtCalcPrompts : public CCalcPrompts {
public:
    CQtCalcPrompts(CZorvelDoc* doc, QWidget* parent) : m_doc(doc), m_parent(parent) {}

    bool ShowLengthDialog(const std::string& text, double meanLength) override;
    std::optional<ResultFileChoice> AskResultFile(const ResultFileRequest& request) override;
    std::optional<std::string> ChooseImageFile(const std::string& title,
                                               const std::string& folder) override;

private:
    CZorvelDoc* m_doc;
    QPointer<QWidget> m_parent;
};

// A folder history of the application by its profile name; null when there is none.
std::vector<std::string>* CalcFolderHistory(const char* name);
