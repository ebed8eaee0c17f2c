#pragma once
// The document's file dialogs in Qt: the program's file dialog with the request's title,
// filter, name, OK text and folder history; the file-exists dialog with its backup choice; and
// the divide-and-save dialog. The app installs one (SetDocumentPrompts) with its main window
// as the dialogs' parent and the application's folder histories.

#include "document/DocumentPrompts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string_view>
#include <vector>

class CQtDocumentPrompts : public CDocumentPrompts {
public:
    // A folder history by its profile name ("DirHistDoc" ...); null for none.
    using HistoryLookup = std::function<std::vector<std::string>*(std::string_view)>;

    explicit CQtDocumentPrompts(QWidget* parent = nullptr, HistoryLookup histories = {})
        : m_parent(parent), m_histories(std::move(histories))
    {
    }
    void SetParent(QWidget* parent) { m_parent = parent; }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    bool ConfirmOverwrite(const std::string& name, const std::string& folder) override;
    std::optional<SplitDialogResult> ChooseSplit(const FileDialogRequest& request,
                                                 int imageRows) override;

private:
    std::vector<std::string>* History(const std::string& name) const;

    QPointer<QWidget> m_parent;
    HistoryLookup m_histories;
};
