/*
 * Routes the core's user-interface requests through one handler pointer held in an atomic, so any
 * thread can read it while the ui or a test swaps it. Each free function loads the pointer once
 * and forwards to it. With none installed, message boxes return DefaultAnswer, Post runs the call
 * at once on the calling thread, and the other requests do nothing. RecordingUi keeps every
 * request for tests and can hold posted calls until RunPosted or RunPostedOnce runs them.
 */
#include "platform/Ui.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<UiHandler*> g_handler{nullptr};
}

UiHandler* SetUiHandler(UiHandler* handler)
{
    // The previous handler comes back from the same atomic step, and that is the value
    // ScopedRecordingUi restores in its destructor.
    return g_handler.exchange(handler);
}
UiHandler* GetUiHandler()
{
    return g_handler.load();
}

Answer DefaultAnswer(Buttons buttons)
{
    switch (buttons) {
        case Buttons::Ok:
        case Buttons::OkCancel:
            return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoCancel:
            return Answer::Yes;
        case Buttons::RetryCancel:
            return Answer::Retry;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
    }
    return Answer::Ok;
}

Answer MessageBox(std::string_view text, std::string_view caption, Icon icon, Buttons buttons)
{
    if (UiHandler* h = g_handler.load())
        return h->MessageBox(text, caption, icon, buttons);
    return DefaultAnswer(buttons);
}

void Beep(int type)
{
    if (UiHandler* h = g_handler.load())
        h->Beep(type);
}

void SetStatusText(std::string_view text, int pane)
{
    if (UiHandler* h = g_handler.load())
        h->SetStatusText(pane, text);
}

void Post(std::function<void()> call)
{
    if (UiHandler* h = g_handler.load())
        h->Post(std::move(call));
    else
        call();
}

WaitCursor::WaitCursor()
{
    if (UiHandler* h = g_handler.load())
        h->SetWaitCursor(true);
}

WaitCursor::~WaitCursor()
{
    if (UiHandler* h = g_handler.load())
        h->SetWaitCursor(false);
}

Answer RecordingUi::MessageBox(std::string_view text, std::string_view caption, Icon icon,
                               Buttons buttons)
{
    messages.push_back({std::string(text), std::string(caption), icon, buttons});
    if (!m_answers.empty()) {
        Answer a = m_answers.front();
        // Scripted answers are used front first, one per box; once they run out, each box gets its
        // default answer.
        m_answers.erase(m_answers.begin());
        return a;
    }
    return DefaultAnswer(buttons);
}

void RecordingUi::Beep(int type)
{
    beeps.push_back(type);
}

void RecordingUi::SetStatusText(int pane, std::string_view text)
{
    statusTexts.emplace_back(pane, std::string(text));
}

void RecordingUi::SetWaitCursor(bool on)
{
    // Each WaitCursor adds one and its destructor takes one away, so two nested cursors read 2 and
    // a balanced test ends at 0.
    waitCursorDepth += on ? 1 : -1;
}

void RecordingUi::Post(std::function<void()> call)
{
    if (queuePosts) {
        std::lock_guard lock(m_postMutex);
        m_posted.push_back(std::move(call));
    } else
        call();
}

int RecordingUi::RunPosted()
{
    int n = 0;
    for (;;) {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(m_postMutex);
            // Swapping the queue out under the lock lets the calls run unlocked, so they can Post
            // again; the loop stops only when a swap finds nothing.
            calls.swap(m_posted);
        }
        if (calls.empty())
            break;
        for (auto& c : calls) {
            c();
            ++n;
        }
    }
    return n;
}

int RecordingUi::RunPostedOnce()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard lock(m_postMutex);
        calls.swap(m_posted);
    }
    for (auto& c : calls)
        c();
    return static_cast<int>(calls.size());
}

void RecordingUi::Clear()
{
    messages.clear();
    beeps.clear();
    statusTexts.clear();
    m_answers.clear();
    std::lock_guard lock(m_postMutex);
    m_posted.clear();
}

}  // namespace platform
