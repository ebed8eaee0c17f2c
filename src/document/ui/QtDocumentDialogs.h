#pragma once
// The document's dialogs in Qt: the two registration confirmations, the colour dialog with the
// document's 16 custom colours, the codec choice and the compression options of a starting AVI. The
// app installs one (SetDocumentDialogs) with its main window as the dialogs' parent.

#include "document/DocumentDialogs.h"

#include <QPointer>
#include <QWidget>

class CQtDocumentDialogs : public CDocumentDialogs {
public:
    explicit CQtDocumentDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void SetParent(QWidget* parent) { m_parent = parent; }

    int RegisterRows(const std::string& message, int& check) override;
    int RegisterConfirm(const std::string& message, int& check) override;
    std::optional<COLORREF> ChooseColor(COLORREF initial, CustomColors& custom) override;
    bool ChooseAviCodec(CAviGraphWriter& writer) override;
    bool ChooseAviCompression(AviCompressOptions& options) override;

private:
    QPointer<QWidget> m_parent;
};
