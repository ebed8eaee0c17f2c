#pragma once
// CDialogFrameRate (dialog 280): asks for the frame rate of a movie whose file gives none, as
// frames per second or as the total number of frames of the stream; either edit follows the
// other when it loses the focus.

#include <QDialog>
#include <cstdint>
#include <string>

class QLabel;
class QLineEdit;

class CDialogFrameRate : public QDialog {
    Q_OBJECT
public:
    explicit CDialogFrameRate(QWidget* parent = nullptr);

    // Sets the message, the rate and the total from the file name (with its extension), the
    // stream duration (100 ns) and the current frame duration (100 ns).
    void SetStream(const std::string& fileName, std::int64_t duration, double frameDuration);
    // Moves the fields into the controls, or (save) reads and validates the controls.
    bool UpdateData(bool save);

    // Either edit left: the other follows; false when an entry is refused.
    bool OnKillFocusFrames();
    bool OnKillFocusRate();

    // Makes this dialog the movie reader's way of asking for a rate (done once at start-up).
    static void InstallAsFrameRateAsker();

    std::int64_t m_duration = 0;
    double m_fps = 0;
    std::string m_message;
    std::uint32_t m_totalFrames = 1;

public slots:
    void accept() override;

private:
    QLabel* m_messageLabel;
    QLineEdit* m_rateEdit;
    QLineEdit* m_framesEdit;
};
