#pragma once
// Dialog 259 "Chain Severing": how a swimming track is cut into pieces.

#include "rowlist/RowListHost.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;

class CDialogChainSever : public QDialog {
    Q_OBJECT
public:
    explicit CDialogChainSever(QWidget* parent = nullptr);

    // Shows the settings, runs the dialog; true on OK with the answers in `settings`.
    bool Ask(ChainSeverSettings& settings);
    // The controls from the settings, and the settings from the controls (false when the
    // frames per piece are no number of 1 .. 2147483647; the message has been shown).
    void Show(const ChainSeverSettings& settings);
    bool Read(ChainSeverSettings& settings);

    QButtonGroup* Methods() const { return m_methods; }
    QLineEdit* PieceFrames() const { return m_pieceFrames; }
    QLabel* Frames() const { return m_frames; }
    QCheckBox* AskEach() const { return m_askEach; }

    void accept() override;

private:
    QButtonGroup* m_methods = nullptr;
    QLineEdit* m_pieceFrames = nullptr;
    QLabel* m_frames = nullptr;
    QCheckBox* m_askEach = nullptr;
    ChainSeverSettings m_settings;
};
