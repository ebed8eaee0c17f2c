#pragma once
// The compression options of an AVI 1.0 movie about to start ("ビデオの圧縮"): the compressor,
// its quality, a key frame every so many frames and a data rate, each offered where the chosen
// compressor takes it.

#include "image/AviWriter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

class CDialogAviCompression : public QDialog {
    Q_OBJECT
public:
    explicit CDialogAviCompression(QWidget* parent = nullptr);

    // Shows the options, and on OK takes the controls back into them; true on OK.
    static bool Ask(AviCompressOptions& options, QWidget* parent);

    void accept() override;

    QComboBox* CompressorList() const { return m_compressor; }
    QSlider* QualitySlider() const { return m_quality; }
    QCheckBox* KeyFrameCheck() const { return m_keyFrameCheck; }
    QLineEdit* KeyFrameEdit() const { return m_keyFrames; }
    QCheckBox* DataRateCheck() const { return m_dataRateCheck; }
    QLineEdit* DataRateEdit() const { return m_dataRate; }

    AviCompressOptions m_options;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows m_options; with `save`, reads the controls into them (false after a refused entry).
    bool UpdateData(bool save);
    // Offers what the chosen compressor takes.
    void OnCompressorChosen();

    QComboBox* m_compressor;
    QLabel* m_qualityLabel;
    QSlider* m_quality;
    QLabel* m_qualityValue;
    QCheckBox* m_keyFrameCheck;
    QLineEdit* m_keyFrames;
    QLabel* m_keyFramesUnit;
    QCheckBox* m_dataRateCheck;
    QLineEdit* m_dataRate;
    QLabel* m_dataRateUnit;
    bool m_started = false;
};
