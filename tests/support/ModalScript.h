#pragma once
// Answers modal dialogs in a ui test: each step runs on the next modal dialog that comes up,
// after the code that opened it is waiting in the dialog's loop (a step may open the next
// dialog itself). Steps left over when the script goes out of scope fail the test, and so does
// an answered dialog that stays open (it is then closed, so the test ends).

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

class ModalScript {
public:
    using Step = std::function<void(QWidget&)>;

    ModalScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~ModalScript()
    {
        m_timer.stop();
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog(s) never came up";
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // `T` is the dialog class the step expects.
    template <class T>
    ModalScript& Then(std::function<void(T&)> step)
    {
        m_steps.push_back([step](QWidget& w) {
            T* dialog = qobject_cast<T*>(&w);
            ASSERT_NE(dialog, nullptr) << "a " << w.metaObject()->className() << " came up";
            step(*dialog);
        });
        return *this;
    }
    int Pending() const { return static_cast<int>(m_steps.size()); }

private:
    void Poll()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal == m_last) {
            // A dialog the script has answered but that stays open would hold the test for
            // ever: it fails and is closed. A step still running has not answered it yet.
            if (m_running)
                return;
            if (m_stuck.isValid() && m_stuck.elapsed() > kStuckMs) {
                ADD_FAILURE() << "a " << modal->metaObject()->className() << " stayed open";
                m_stuck.invalidate();
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(QDialog::Rejected);
            } else if (!m_stuck.isValid()) {
                m_stuck.start();
            }
            return;
        }
        m_stuck.invalidate();
        if (!modal || m_steps.empty())
            return;
        m_last = modal;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        // Run from its own timer, so a step that opens a dialog does not hold up the polling.
        QPointer<QWidget> target = modal;
        QTimer::singleShot(0, &m_timer, [this, step, target] {
            m_running = true;
            if (target)
                step(*target);
            m_running = false;
        });
    }

    // Long enough for a sanitizer build on a busy machine.
    static constexpr int kStuckMs = 30000;
    QTimer m_timer;
    bool m_running = false;
    std::deque<Step> m_steps;
    QPointer<QWidget> m_last;
    QElapsedTimer m_stuck;
};
