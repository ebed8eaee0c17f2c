#pragma once
// The program's real message boxes in a ui test, each answered with Return pressed on the box as
// a user does, and their texts recorded. A key that opened a box goes on to the window behind it
// once the box is closed, which a recording handler (no box at all) cannot show. The texts of
// boxes narrower than their caption needs are kept apart.

#include "app/QtUiHandler.h"
#include "widgets/ui/CaptionFit.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

class KeyAnsweredBoxes : public QtUiHandler {
public:
    KeyAnsweredBoxes() { m_previous = platform::SetUiHandler(this); }
    ~KeyAnsweredBoxes() override { platform::SetUiHandler(m_previous); }
    KeyAnsweredBoxes(const KeyAnsweredBoxes&) = delete;
    KeyAnsweredBoxes& operator=(const KeyAnsweredBoxes&) = delete;

    platform::Answer MessageBox(std::string_view text, std::string_view caption,
                                platform::Icon icon, platform::Buttons buttons) override
    {
        texts.emplace_back(text);
        QPointer<QWidget> behind = QApplication::activeWindow();
        AnswerWhenShown(&narrow);
        const platform::Answer answer = QtUiHandler::MessageBox(text, caption, icon, buttons);
        // The window manager gives the window behind the box back its activation (the
        // offscreen platform has none to do it).
        if (behind && behind->isVisible())
            behind->activateWindow();
        return answer;
    }
    void Beep(int) override { ++beeps; }

    std::vector<std::string> texts;
    std::vector<std::string> narrow;  // boxes that cut their caption
    int beeps = 0;

private:
    // Return on the box's focused button once the box is up and active (on the box itself
    // when it never gets active, so that a test cannot hang on it).
    static void AnswerWhenShown(std::vector<std::string>* narrow, int tries = 0)
    {
        QTimer::singleShot(1, [narrow, tries] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || (!box->isActiveWindow() && tries < 1000)) {
                if (tries < 10000)
                    AnswerWhenShown(narrow, tries + 1);
                return;
            }
            if (box->width() < CaptionWidth(*box, box->windowTitle()))
                narrow->push_back(box->text().toStdString());
            QWidget* focus = box->isActiveWindow() ? box->focusWidget() : nullptr;
            QTest::keyClick(focus ? focus : box, Qt::Key_Return);
        });
    }

    platform::UiHandler* m_previous = nullptr;
};
