// The fence of a run that stands beside the other windows: clicks and keys as the window system
// hands them to the program (QTest's window overloads), with the fence and without it.

#include "support/UiWait.h"
#include "widgets/ui/RunInputFence.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::WaitFor;

namespace {

// The main window with a menu and a list, a floating tool window of it, a second main window
// with a shortcut, and the run's own window.
struct Windows {
    QMainWindow main;
    QMenu* file = nullptr;
    QAction* exit = nullptr;
    int exits = 0;
    QListWidget* rows = nullptr;
    QWidget* tool = nullptr;
    QPushButton* toolButton = nullptr;
    int toolClicks = 0;
    QMainWindow other;
    int opens = 0;
    QDialog* run = nullptr;
    QPushButton* abort = nullptr;
    int aborts = 0;

    Windows()
    {
        file = main.menuBar()->addMenu(QStringLiteral("&File"));
        exit = file->addAction(QStringLiteral("Exit"));
        QObject::connect(exit, &QAction::triggered, [this] { ++exits; });
        rows = new QListWidget;
        rows->addItems({"0", "1", "2", "3"});
        rows->setCurrentRow(0);
        main.setCentralWidget(rows);
        // The list with a window of its own, as the program's views have.
        rows->winId();
        main.setGeometry(40, 40, 300, 240);

        tool = new QWidget(&main, Qt::Tool);
        toolButton = new QPushButton(QStringLiteral("Do"), tool);
        QObject::connect(toolButton, &QPushButton::clicked, [this] { ++toolClicks; });
        tool->setGeometry(400, 40, 120, 60);

        auto* open = new QAction(QStringLiteral("Open"), &other);
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
        other.addAction(open);
        QObject::connect(open, &QAction::triggered, [this] { ++opens; });
        other.setCentralWidget(new QListWidget);
        other.setGeometry(40, 340, 200, 120);

        run = new QDialog(rows);
        abort = new QPushButton(QStringLiteral("Abort"), run);
        (new QVBoxLayout(run))->addWidget(abort);
        QObject::connect(abort, &QPushButton::clicked, [this] { ++aborts; });
        run->setGeometry(400, 200, 160, 80);

        const QList<QWidget*> windows{&main, tool, &other, run};
        for (QWidget* w : windows)
            w->show();
        for (QWidget* w : windows)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    }

    void Activate(QWidget& window)
    {
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // A click at the centre of a widget (or `at` in it), through the window that holds it, as
    // the window system hands it over: a native child's own window included.
    static void Click(QWidget* widget, QPoint at = {})
    {
        QWidget* native = widget;
        while (!native->windowHandle())
            native = native->parentWidget();
        const QPoint point = widget->mapTo(native, at.isNull() ? widget->rect().center() : at);
        QTest::mouseClick(native->windowHandle(), Qt::LeftButton, {}, point);
    }
};

struct Case {
    const char* name;
    bool reaches;
    std::function<void(Windows&)> act;
    // Whether what the input asks for happened.
    std::function<bool(Windows&)> happened;
};

}  // namespace

TEST(RunInputFence, OnlyTheRunsWindowDialogsMenusAndTheMenuBarTakeInput)
{
    const Case cases[] = {
        {"a click on a row of the main window", false,
         [](Windows& w) {
             w.Activate(w.main);
             Windows::Click(w.rows, w.rows->visualItemRect(w.rows->item(2)).center());
         },
         [](Windows& w) { return w.rows->currentRow() == 2; }},
        {"Down in the main window's list", false,
         [](Windows& w) {
             w.Activate(w.main);
             w.rows->setFocus();
             QTest::keyClick(w.main.windowHandle(), Qt::Key_Down);
         },
         [](Windows& w) { return w.rows->currentRow() == 1; }},
        {"a button of a floating tool window", false,
         [](Windows& w) { Windows::Click(w.toolButton); },
         [](Windows& w) { return w.toolClicks == 1; }},
        {"a shortcut of another window", false,
         [](Windows& w) {
             w.Activate(w.other);
             QTest::keyClick(w.other.windowHandle(), Qt::Key_O, Qt::ControlModifier);
         },
         [](Windows& w) { return w.opens == 1; }},
        {"the run window's button", true, [](Windows& w) { Windows::Click(w.abort); },
         [](Windows& w) { return w.aborts == 1; }},
        {"File clicked in the menu bar, then Exit", true,
         [](Windows& w) {
             w.Activate(w.main);
             QMenuBar* bar = w.main.menuBar();
             Windows::Click(bar, bar->actionGeometry(w.file->menuAction()).center());
             if (!WaitFor([&] { return w.file->isVisible(); }, 5000))
                 return;
             QTest::mouseClick(w.file->windowHandle(), Qt::LeftButton, {},
                               w.file->actionGeometry(w.exit).center());
         },
         [](Windows& w) { return w.exits == 1; }},
        {"Alt+F with the keys in the list, then Return", true,
         [](Windows& w) {
             w.Activate(w.main);
             w.rows->setFocus();
             QTest::keyClick(w.main.windowHandle(), Qt::Key_F, Qt::AltModifier);
             if (!WaitFor([&] { return w.file->isVisible(); }, 5000))
                 return;
             QTest::keyClick(w.file->windowHandle(), Qt::Key_Return);
         },
         [](Windows& w) { return w.exits == 1; }},
    };
    for (const Case& c : cases)
        for (const bool fenced : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fenced ? ", fenced" : ", not fenced"));
            Windows w;
            std::unique_ptr<CRunInputFence> fence;
            if (fenced)
                fence = std::make_unique<CRunInputFence>(*w.run, w.main.menuBar());
            c.act(w);
            // Queued work of the input (a menu's trigger) has its turn.
            WaitFor([] { return false; }, 100);
            EXPECT_EQ(c.happened(w), !fenced || c.reaches);
            w.file->hide();
        }
}
