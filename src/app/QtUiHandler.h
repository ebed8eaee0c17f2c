#pragma once
// The Qt side of the platform layer: message boxes, beeps, the wait cursor and calls queued onto
// the user-interface thread. Status texts go to a sink the main frame sets.

#include "platform/Ui.h"

#include <QMessageBox>
#include <functional>

class QtUiHandler : public platform::UiHandler {
public:
    using StatusSink = std::function<void(int pane, const QString& text)>;

    platform::Answer MessageBox(std::string_view text, std::string_view caption,
                                platform::Icon icon, platform::Buttons buttons) override;
    void Beep(int type) override;
    void SetStatusText(int pane, std::string_view text) override;
    void SetWaitCursor(bool on) override;
    void Post(std::function<void()> call) override;

    void SetStatusSink(StatusSink sink) { m_statusSink = std::move(sink); }

    static QMessageBox::Icon ToQtIcon(platform::Icon icon);
    static QMessageBox::StandardButtons ToQtButtons(platform::Buttons buttons);
    static platform::Answer FromQtButton(int button);
    // The window a message box belongs to and stands over: a modal dialog that is up, else the
    // active window, where a floating tool window (a bar) stands for the window it belongs to;
    // with none active, the main window while it is shown.
    static QWidget* BoxOwner();

private:
    StatusSink m_statusSink;
};
