// The fence of a run that stands beside the other windows: clicks and keys as the window system
// hands them to the program (QTest's window overloads), with the fence and without it.

#include "document/ZorvelDoc.h"
#include "imageview/ZoomViewLogic.h"
#include "platform/Ui.h"
#include "support/UiWait.h"
#include "widgets/ui/RunInputFence.h"
#include "widgets/ui/ZoomView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using testsupport::WaitFor;

namespace {

// The main window with a menu, and a splitter between a long list and a scrolling pane with a
// combo box; a floating tool window of it, a second main window with a shortcut and a long
// list, and the run's own window.
struct Windows {
    QMainWindow main;
    QMenu* file = nullptr;
    QAction* exit = nullptr;
    int exits = 0;
    QSplitter* splitter = nullptr;
    QListWidget* rows = nullptr;
    QScrollArea* pane = nullptr;
    QComboBox* combo = nullptr;
    QWidget* tool = nullptr;
    QPushButton* toolButton = nullptr;
    int toolClicks = 0;
    QMainWindow other;
    // A frame the main window owns, of dialog type so as to stay above it (as the graph window).
    QMainWindow* owned = nullptr;
    QListWidget* ownedRows = nullptr;
    QListWidget* otherRows = nullptr;
    int opens = 0;
    int doubleClicks = 0;
    int splitAt = 0;
    QDialog* run = nullptr;
    QPushButton* abort = nullptr;
    int aborts = 0;
    int answers = 0;

    Windows()
    {
        file = main.menuBar()->addMenu(QStringLiteral("&File"));
        exit = file->addAction(QStringLiteral("Exit"));
        QObject::connect(exit, &QAction::triggered, [this] { ++exits; });
        splitter = new QSplitter;
        rows = new QListWidget;
        for (int i = 0; i < 200; ++i)
            rows->addItem(QString::number(i));
        rows->setCurrentRow(0);
        QObject::connect(rows, &QListWidget::itemDoubleClicked, [this] { ++doubleClicks; });
        splitter->addWidget(rows);
        pane = new QScrollArea;
        auto* form = new QWidget;
        form->setMinimumHeight(1000);
        combo = new QComboBox(form);
        combo->addItems({"a", "b", "c"});
        combo->move(10, 10);
        pane->setWidgetResizable(true);
        pane->setWidget(form);
        splitter->addWidget(pane);
        main.setCentralWidget(splitter);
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
        otherRows = new QListWidget;
        for (int i = 0; i < 200; ++i)
            otherRows->addItem(QString::number(i));
        other.setCentralWidget(otherRows);
        other.setGeometry(40, 340, 200, 120);

        owned = new QMainWindow(&main, Qt::Dialog | Qt::WindowTitleHint |
                                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
        ownedRows = new QListWidget;
        for (int i = 0; i < 200; ++i)
            ownedRows->addItem(QString::number(i));
        ownedRows->setCurrentRow(0);
        owned->setCentralWidget(ownedRows);
        owned->setGeometry(300, 340, 200, 120);

        run = new QDialog(rows);
        abort = new QPushButton(QStringLiteral("Abort"), run);
        (new QVBoxLayout(run))->addWidget(abort);
        QObject::connect(abort, &QPushButton::clicked, [this] { ++aborts; });
        run->setGeometry(400, 200, 160, 80);

        const QList<QWidget*> windows{&main, tool, &other, owned, run};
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

    // Notches of the wheel turned toward the user over the centre of a widget, handed to the
    // window that holds it.
    static void Wheel(QWidget* widget, int notches = 3)
    {
        QWidget* native = widget;
        while (!native->windowHandle())
            native = native->parentWidget();
        const QPoint point = widget->mapTo(native, widget->rect().center());
        QWheelEvent turn(point, widget->mapToGlobal(widget->rect().center()), {},
                         {0, -QWheelEvent::DefaultDeltasPerStep * notches}, Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(native->windowHandle(), &turn);
    }

    // The arrow at the end of a scroll bar that scrolls on.
    static QPoint AddArrow(QScrollBar* bar)
    {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        return bar->style()
            ->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar)
            .center();
    }

    // The splitter's handle dragged 40 pixels to the right through the window that holds it.
    void DragSplitter()
    {
        QWidget* handle = splitter->handle(1);
        QWidget* native = handle;
        while (!native->windowHandle())
            native = native->parentWidget();
        QWindow* window = native->windowHandle();
        const QPoint from = handle->mapTo(native, handle->rect().center());
        splitAt = splitter->sizes().front();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int dx = 10; dx <= 40; dx += 10)
            QTest::mouseMove(window, from + QPoint(dx, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(40, 0));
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
        {"a click on a row of a frame the main window owns", false,
         [](Windows& w) {
             w.Activate(*w.owned);
             Windows::Click(w.ownedRows,
                            w.ownedRows->visualItemRect(w.ownedRows->item(2)).center());
         },
         [](Windows& w) { return w.ownedRows->currentRow() == 2; }},
        {"the wheel over the list of a frame the main window owns", true,
         [](Windows& w) { Windows::Wheel(w.ownedRows->viewport()); },
         [](Windows& w) { return w.ownedRows->verticalScrollBar()->value() > 0; }},
        {"a shortcut of another window", false,
         [](Windows& w) {
             w.Activate(w.other);
             QTest::keyClick(w.other.windowHandle(), Qt::Key_O, Qt::ControlModifier);
         },
         [](Windows& w) { return w.opens == 1; }},
        {"a double click on a row of the main window", false,
         [](Windows& w) {
             w.Activate(w.main);
             const QPoint row = w.rows->visualItemRect(w.rows->item(3)).center();
             QTest::mouseDClick(w.rows->windowHandle(), Qt::LeftButton, {},
                                w.rows->viewport()->mapTo(w.rows, row));
         },
         [](Windows& w) { return w.doubleClicks == 1; }},
        {"the run window's button", true, [](Windows& w) { Windows::Click(w.abort); },
         [](Windows& w) { return w.aborts == 1; }},
        {"a button of a question the main window opens during the run", true,
         [](Windows& w) {
             auto* question = new QDialog(&w.main);
             question->setAttribute(Qt::WA_DeleteOnClose);
             auto* yes = new QPushButton(QStringLiteral("Yes"), question);
             (new QVBoxLayout(question))->addWidget(yes);
             QObject::connect(yes, &QPushButton::clicked, [&w] { ++w.answers; });
             question->setGeometry(300, 40, 160, 80);
             question->show();
             if (QTest::qWaitForWindowExposed(question))
                 Windows::Click(yes);
         },
         [](Windows& w) { return w.answers == 1; }},
        // What only looks goes on everywhere.
        {"the wheel over the main window's list", true,
         [](Windows& w) { Windows::Wheel(w.rows->viewport()); },
         [](Windows& w) { return w.rows->verticalScrollBar()->value() > 0; }},
        {"the wheel over a list of another window", true,
         [](Windows& w) { Windows::Wheel(w.otherRows->viewport()); },
         [](Windows& w) { return w.otherRows->verticalScrollBar()->value() > 0; }},
        {"the wheel over the list that has the keys, its window active", true,
         [](Windows& w) {
             w.Activate(w.main);
             w.rows->setFocus();
             Windows::Wheel(w.rows->viewport());
         },
         [](Windows& w) {
             return w.rows->verticalScrollBar()->value() > 0 && w.rows->currentRow() == 0;
         }},
        {"a click on the arrow of the list's scroll bar", true,
         [](Windows& w) {
             QScrollBar* bar = w.rows->verticalScrollBar();
             Windows::Click(bar, Windows::AddArrow(bar));
         },
         [](Windows& w) { return w.rows->verticalScrollBar()->value() > 0; }},
        {"a drag of the splitter's handle", true, [](Windows& w) { w.DragSplitter(); },
         [](Windows& w) { return w.splitter->sizes().front() > w.splitAt; }},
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

// The wheel over a combo box that has the keys, in a scrolling pane of the main window: without
// a run it changes the combo box; during a run the combo box keeps its value and the pane it
// stands on scrolls.
TEST(RunInputFence, TheWheelScrollsPastAControlThatHasTheKeys)
{
    for (const bool fenced : {true, false}) {
        SCOPED_TRACE(fenced ? "fenced" : "not fenced");
        Windows w;
        std::unique_ptr<CRunInputFence> fence;
        if (fenced)
            fence = std::make_unique<CRunInputFence>(*w.run, w.main.menuBar());
        w.Activate(w.main);
        w.combo->setFocus();
        ASSERT_TRUE(WaitFor([&] { return w.combo->hasFocus(); }, 5000));
        Windows::Wheel(w.combo, 1);
        WaitFor([] { return false; }, 100);
        EXPECT_EQ(w.combo->currentIndex() != 0, !fenced);
        if (fenced) {
            EXPECT_GT(w.pane->verticalScrollBar()->value(), 0);
            EXPECT_TRUE(w.combo->hasFocus());
        }
    }
}

// The wheel over an image in a window of its own (a view that zooms by the wheel with Shift):
// a plain turn scrolls it, with or without a run; Shift zooms it only without a run, as a zoom
// changes what the image view shows and the run's frames go through it.
TEST(RunInputFence, TheWheelScrollsAZoomViewButZoomsItOnlyWithoutARun)
{
    platform::ScopedRecordingUi ui;
    CZorvelDoc doc;
    const struct {
        const char* name;
        Qt::KeyboardModifiers keys;
        bool scrolls, zooms;
    } cases[] = {{"a plain turn", Qt::NoModifier, true, false},
                 {"a turn with Shift", Qt::ShiftModifier, false, true}};
    for (const auto& c : cases)
        for (const bool fenced : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fenced ? ", fenced" : ", not fenced"));
            CZoomViewLogic logic(doc);
            CZoomView view(logic);
            QDialog run;
            view.setGeometry(40, 40, 300, 200);
            run.setGeometry(400, 40, 160, 80);
            view.show();
            run.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            view.SetScrollSizes({2000, 2000}, {200, 20});
            view.verticalScrollBar()->setValue(1000);
            std::unique_ptr<CRunInputFence> fence;
            if (fenced)
                fence = std::make_unique<CRunInputFence>(run, nullptr);
            const int zoom = logic.ZoomIndex();
            const QPoint centre = view.viewport()->mapTo(&view, view.viewport()->rect().center());
            // A notch away from the user: up, or a zoom in.
            QWheelEvent turn(centre, view.mapToGlobal(centre), {},
                             {0, QWheelEvent::DefaultDeltasPerStep}, Qt::NoButton, c.keys,
                             Qt::NoScrollPhase, false);
            QApplication::sendEvent(view.windowHandle(), &turn);
            // (A zoom moves the view as it likes.)
            if (!c.zooms || fenced)
                EXPECT_EQ(view.verticalScrollBar()->value() != 1000, c.scrolls);
            EXPECT_EQ(logic.ZoomIndex() != zoom, c.zooms && !fenced);
        }
}
