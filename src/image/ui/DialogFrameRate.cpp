/*
 * A dialog that asks for a movie's frame rate, either as frames per second or as the stream's
 * total frame count, with times in 100 ns units. SetStream seeds both values from the stream. Each
 * edit's focus-loss check recomputes the other value from the stream duration, and accept
 * validates both values before closing. InstallAsFrameRateAsker gives the movie reader a callback
 * that runs the dialog modally and returns the chosen rate.
 */
#include "image/ui/DialogFrameRate.h"

#include "image/AviWriter.h"
#include "image/MovieReader.h"
#include "platform/Numbers.h"
#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/TemplateSize.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The upper bound for a typed frame total. A total derived from a rate is only clamped to the
// 32-bit range.
constexpr std::uint32_t kMaxTotalFrames = 1000000000;
}

CDialogFrameRate::CDialogFrameRate(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Movie Framing Rate");
    auto* layout = new QVBoxLayout(this);
    m_messageLabel = new QLabel(
        QString::fromUtf8("齣速度または全フレーム数を設定して下さい。\n\nStream Length:"), this);
    m_messageLabel->setObjectName("1541");
    // The template's own text shows whole; the file's name is cut to it.
    m_messageLabel->setMinimumWidth(WholeTextWidth(*m_messageLabel, m_messageLabel->text()));
    ShowShortened(*m_messageLabel, m_messageLabel->text());
    layout->addWidget(m_messageLabel);

    auto* grid = new QGridLayout;
    auto* rate = new CEntryEdit(this);
    auto* frames = new CEntryEdit(this);
    m_rateEdit = rate;
    m_rateEdit->setObjectName("1542");
    m_framesEdit = frames;
    m_framesEdit->setObjectName("1543");
    grid->addWidget(new QLabel("Framing rate", this), 0, 0);
    grid->addWidget(m_rateEdit, 0, 1);
    grid->addWidget(new QLabel("fps", this), 0, 2);
    grid->addWidget(new QLabel("Total number of frames", this), 1, 0);
    grid->addWidget(m_framesEdit, 1, 1);
    grid->addWidget(new QLabel("frames", this), 1, 2);
    layout->addLayout(grid);

    // The only button is OK; Escape cancels.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogFrameRate::accept);
    // Each edit's check runs the matching focus-loss handler, which recomputes the other field.
    frames->SetCheck([this] { return OnKillFocusFrames(); });
    rate->SetCheck([this] { return OnKillFocusRate(); });
    // Fills the edits with the defaults, rate 0 and total 1, until SetStream supplies real values.
    UpdateData(false);
}

void CDialogFrameRate::SetStream(const std::string& fileName, std::int64_t duration,
                                 double frameDuration)
{
    m_duration = duration;
    m_message = platform::Format(
        "齣速度または全フレーム数を設定して下さい。\nFile: %s\nStream Length: %g s",
        fileName.c_str(), static_cast<double>(duration) * 1e-7);
    // A zero, negative or non-finite frame duration leaves the rate and total as they were.
    // Example: a frame duration of 333667 gives 1e7 / 333667 ≈ 29.97 fps, and a stream of
    // 100000000 (10 s) gives trunc(299.7) = 299 frames.
    if (frameDuration > 0 && std::isfinite(frameDuration)) {
        m_fps = 1e7 / frameDuration;
        double total = std::trunc(static_cast<double>(duration) / frameDuration);
        m_totalFrames = static_cast<std::uint32_t>(std::clamp(total, 0.0, 4294967295.0));
    }
    UpdateData(false);
}

bool CDialogFrameRate::UpdateData(bool save)
{
    if (!save) {
        // The message names the movie's file, as long as its path is.
        ShowShortened(*m_messageLabel, m_message.empty() ? WholeText(*m_messageLabel)
                                                         : QString::fromStdString(m_message));
        m_rateEdit->setText(avidialogs::FormatDouble(m_fps));
        m_framesEdit->setText(QString::number(m_totalFrames));
        return true;
    }
    // A rate outside this range cannot be meant, and 0 would divide by zero.
    std::optional<double> fps = avidialogs::ReadDouble(m_rateEdit, kMinAviRate, kMaxAviRate);
    if (!fps)
        return false;
    // Both fields are read on every save, so leaving one edit also refuses a bad entry in the
    // other. The rate is checked first, and nothing is stored unless both values pass.
    std::optional<std::uint32_t> total = avidialogs::ReadUnsigned(m_framesEdit, 1, kMaxTotalFrames);
    if (!total)
        return false;
    m_fps = *fps;
    m_totalFrames = *total;
    return true;
}

bool CDialogFrameRate::OnKillFocusFrames()
{
    std::uint32_t before = m_totalFrames;
    if (!UpdateData(true))
        return false;
    // The rate follows only when the total changed and the duration is known. For example, 300
    // frames over 100000000 gives 300 × 1e7 / 1e8 = 30 fps.
    if (m_totalFrames != before && m_duration > 0)
        m_fps = static_cast<double>(m_totalFrames) * 1e7 / static_cast<double>(m_duration);
    UpdateData(false);
    return true;
}

bool CDialogFrameRate::OnKillFocusRate()
{
    if (!UpdateData(true))
        return false;
    // A stream of 100000000 (10 s) at 29.97 fps gives trunc(299.7) = 299 frames. The clamp keeps
    // the cast within the 32-bit range.
    double total = std::trunc(static_cast<double>(m_duration) * m_fps * 1e-7);
    m_totalFrames = static_cast<std::uint32_t>(std::clamp(total, 0.0, 4294967295.0));
    UpdateData(false);
    return true;
}

void CDialogFrameRate::accept()
{
    if (CEntryEdit::EntriesTaken(this) && UpdateData(true))
        QDialog::accept();
}

void CDialogFrameRate::InstallAsFrameRateAsker()
{
    SetMovieFrameRateAsker([](const std::string& fileName, std::int64_t duration,
                              double frameDuration) -> std::optional<double> {
        CDialogFrameRate dialog(QApplication::activeWindow());
        dialog.SetStream(fileName, duration, frameDuration);
        // Cancelling, by Escape or by closing the window, gives no rate. Only the rate is handed
        // back, not the total.
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.m_fps;
    });
}
