#pragma once
// CDialogAviCodec (dialog 283): the codec of the AVI being started. A click on another codec
// makes the writer swap its compressor at once; the two buttons show the compressor's settings.

#include <QDialog>

class CAviGraphWriter;
class QButtonGroup;
class QPushButton;

class CDialogAviCodec : public QDialog {
    Q_OBJECT
public:
    // `writer` may be null; then the codec is only chosen.
    explicit CDialogAviCodec(CAviGraphWriter* writer, QWidget* parent = nullptr);

    // The codec choice is theAviSettings.codecChoice itself.
    void UpdateData(bool save);
    void OnCodecClicked();
    void OnQualitySettings();
    void OnCompressorConfig();

    // Installs the quality page that "画質設定" shows (done once at start-up).
    static void InstallCompressorPages();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateButtons();

    CAviGraphWriter* m_writer;
    QButtonGroup* m_codecGroup;
    QPushButton* m_qualityButton;
    QPushButton* m_configButton;
    bool m_started = false;
};
