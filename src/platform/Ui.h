#pragma once
// What the core asks of the user interface: message boxes, beeps, status text, the wait cursor
// and work queued onto the user-interface thread. The ui installs a handler at start-up; tests
// install a RecordingUi. Without a handler, message boxes answer with their default button.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

// The caption the class library's plain message box uses.
inline constexpr std::string_view kAppCaption = "Zorvel";

class UiHandler {
public:
    virtual ~UiHandler() = default;
    virtual Answer MessageBox(std::string_view text, std::string_view caption, Icon icon,
                              Buttons buttons) = 0;
    virtual void Beep(int type) = 0;
    // pane 0 is the message pane of the status bar
    virtual void SetStatusText(int pane, std::string_view text) = 0;
    virtual void SetWaitCursor(bool on) = 0;
    // Queues a call onto the user-interface thread; callable from any thread.
    virtual void Post(std::function<void()> call) = 0;
};

// Installs the handler (not owned); null restores the silent default. Returns the previous one.
UiHandler* SetUiHandler(UiHandler* handler);
UiHandler* GetUiHandler();

Answer MessageBox(std::string_view text, std::string_view caption = kAppCaption,
                  Icon icon = Icon::None, Buttons buttons = Buttons::Ok);
// MessageBeep; the value the old platform passed (0 plain, 2 the "asterisk" sound ...)
void Beep(int type = 0);
void SetStatusText(std::string_view text, int pane = 0);
void Post(std::function<void()> call);

// Shows the wait cursor for its lifetime; nests.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The answer a message box gives when nobody is asked: its first button.
Answer DefaultAnswer(Buttons buttons);

// Records every request; message boxes answer from a script, then with their default button.
// Posted calls run at once on the posting thread unless queueing is switched on.
class RecordingUi : public UiHandler {
public:
    struct Message {
        std::string text;
        std::string caption;
        Icon icon;
        Buttons buttons;
    };

    Answer MessageBox(std::string_view text, std::string_view caption, Icon icon,
                      Buttons buttons) override;
    void Beep(int type) override;
    void SetStatusText(int pane, std::string_view text) override;
    void SetWaitCursor(bool on) override;
    void Post(std::function<void()> call) override;

    void QueueAnswer(Answer answer) { m_answers.push_back(answer); }
    // Runs the calls queued by Post while queueing was on; returns how many ran.
    int RunPosted();
    // Runs only the calls queued so far, not those they queue in turn.
    int RunPostedOnce();
    void Clear();

    std::vector<Message> messages;
    std::vector<int> beeps;
    std::vector<std::pair<int, std::string>> statusTexts;
    int waitCursorDepth = 0;
    bool queuePosts = false;

private:
    std::vector<Answer> m_answers;
    std::mutex m_postMutex;
    std::vector<std::function<void()>> m_posted;
};

// Installs a RecordingUi for a scope (tests).
class ScopedRecordingUi : public RecordingUi {
public:
    ScopedRecordingUi() { m_previous = SetUiHandler(this); }
    ~ScopedRecordingUi() override { SetUiHandler(m_previous); }

private:
    UiHandler* m_previous = nullptr;
};

}  // namespace platform
