#pragma once
// An edit of a dialog whose entry is checked when it is finished (editingFinished, on leaving
// it or on Return). Qt hands a Return the edit does not take on to the dialog, whose default
// button would then run the dialog with the value the check just put back. When the check
// refused the entry, this edit keeps that Return: the dialog stays open, its message said once.

#include <QLineEdit>

class CEntryEdit : public QLineEdit {
public:
    explicit CEntryEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    // The check of this edit's entry refused it (the message has been shown).
    void Refused() { m_bRefused = true; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_bRefused = false;
};
