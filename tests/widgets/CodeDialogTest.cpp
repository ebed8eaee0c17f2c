// Every dialog that ends with a code, opened modally as its caller opens it and left as a user
// leaves it without answering: Escape pressed in it, or its window closed by the close box. Each
// way must end it with the code its own Cancel button ends it with, which the caller reads as
// Cancel.

#include "app/QtUiHandler.h"
#include "browser/BatchCalc.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "calc/ui/LengthDialog.h"
#include "calc/ui/ScaleUnitDialog.h"
#include "document/DocumentDialogs.h"
#include "document/ParamRecord.h"
#include "document/ui/DialogRegister.h"
#include "image/Imgcb.h"
#include "imageview/ui/DialogRawImage.h"
#include "platform/Ui.h"
#include "rowlist/RowListDialogs.h"
#include "rowlist/ui/DialogRawFormats.h"
#include "rowlist/ui/RowListDialogs.h"
#include "widgets/ui/OverwriteDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

// One dialog: how its caller opens it (returning exec()'s code), the text of its Cancel button
// and the code Cancel ends it with.
struct CodeDialogCase {
    const char* name;
    std::function<int()> open;
    const char* cancelText;
    int cancelCode;
};

// How the dialog is left.
enum class Leave { CancelButton, Escape, CloseBox };

QAbstractButton* ButtonOf(QWidget& dialog, const QString& text)
{
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->isVisible() && button->text().remove('&') == text)
            return button;
    return nullptr;
}

// Leaves the next modal window once it is up, the way `leave` says. A window still open a while
// later fails the test and is closed with a code no dialog uses.
void LeaveWhenShown(Leave leave, const char* cancelText, int tries = 0)
{
    QTimer::singleShot(1, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (tries < 5000)
                LeaveWhenShown(leave, cancelText, tries + 1);
            else
                ADD_FAILURE() << "no dialog came up";
            return;
        }
        QPointer<QWidget> dialog = modal;
        switch (leave) {
            case Leave::CancelButton:
                if (QAbstractButton* cancel = ButtonOf(*modal, QString::fromUtf8(cancelText)))
                    QTest::mouseClick(cancel, Qt::LeftButton);
                else
                    ADD_FAILURE() << "no button \"" << cancelText << "\"";
                break;
            case Leave::Escape: {
                QWidget* focus = modal->focusWidget();
                QTest::keyClick(focus ? focus : modal, Qt::Key_Escape);
                break;
            }
            case Leave::CloseBox: {
                // What the window manager's close box sends: a close event on the window.
                QCloseEvent close;
                QApplication::sendEvent(modal->windowHandle(), &close);
                break;
            }
        }
        QTimer::singleShot(2000, [dialog] {
            if (dialog && dialog->isVisible()) {
                ADD_FAILURE() << dialog->metaObject()->className() << " stayed open";
                if (auto* d = qobject_cast<QDialog*>(dialog.data()))
                    d->done(-99);
                else
                    dialog->close();
            }
        });
    });
}

// A message box of the platform layer on Qt, with its answer as a code.
int AskBox(platform::Buttons buttons)
{
    QtUiHandler boxes;
    return static_cast<int>(boxes.MessageBox("3 items checked.\nHead item: 1\n",
                                             platform::kAppCaption, platform::Icon::Question,
                                             buttons));
}

}  // namespace

TEST(CodeDialogs, EscapeAndTheCloseBoxEndEveryDialogAsItsCancel)
{
    platform::ScopedRecordingUi ui;
    TailDialogValues tail;
    tail.rangeText = "1 <= n <= 4 の範囲で Tail を削除  ";
    tail.lower = 1;
    tail.upper = 4;
    tail.n = 2;
    ImageFormatList formats;
    formats.push_back(std::make_unique<CImgcb>(1000, 10, 20, 0, 4, ".R0"));
    CParamRecord record;
    CDocParams docParams;
    const std::string question = "Number:    5\nFilename:  e.bmp\n\n";

    const CodeDialogCase cases[] = {
        {"tail 212",
         [&] {
             CDialogTailDelete d(tail);
             return d.exec();
         },
         "ｷｬﾝｾﾙ", QDialog::Rejected},
        {"figure deletion 214",
         [&] {
             CDialogFigureDelete d(question + "決点 tip: 2 end: 2 を削除しますよ！");
             return d.exec();
         },
         "ｷｬﾝｾﾙ", kDialogCancel},
        {"figure conversion 264",
         [&] {
             FigureConvertValues values{question + "基準 Line を削除／変換", 0, 1};
             CDialogFigureConvert d(values);
             return d.exec();
         },
         "ｷｬﾝｾﾙ", kDialogCancel},
        {"registration into the selected rows 271",
         [] {
             CDialogRegisterRows d;
             return d.exec();
         },
         "ｷｬﾝｾﾙ", kDialogCancel},
        {"registration confirmation 282",
         [] {
             CDialogRegisterConfirm d;
             return d.exec();
         },
         "ｷｬﾝｾﾙ", kDialogCancel},
        {"overwrite 274",
         [] {
             COverwriteDialog d;
             return d.exec();
         },
         "戻る", QDialog::Rejected},
        {"overwrite with a backup 149",
         [] {
             CBackupOverwriteDialog d;
             return d.exec();
         },
         "ｷｬﾝｾﾙ", QDialog::Rejected},
        {"raw image 242",
         [] {
             CDialogRawImage d;
             return d.exec();
         },
         "ｷｬﾝｾﾙ", QDialog::Rejected},
        {"raw formats 243",
         [&] {
             CDialogRawFormats d(formats);
             return d.exec();
         },
         "Cancel", QDialog::Rejected},
        {"length 261",
         [] {
             CLengthDialog d(nullptr, nullptr);
             d.m_dMeanLength = 4.0;
             d.SetLengthText("Length: 4 (n = 1)");
             return d.exec();
         },
         "Close", QDialog::Rejected},
        {"calibration 194",
         [] {
             CScaleUnitDialog d(nullptr);
             return d.exec();
         },
         "Cancel", QDialog::Rejected},
        {"batch parameters with Back",
         [&] {
             CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchPath);
             CDialogBatchParams d(kBatchPath, table, record, docParams, nullptr);
             return d.exec();
         },
         "ｷｬﾝｾﾙ", QDialog::Rejected},
        {"question with OK and Cancel", [] { return AskBox(platform::Buttons::OkCancel); },
         "Cancel", static_cast<int>(platform::Answer::Cancel)},
        {"question with Yes, No and Cancel", [] { return AskBox(platform::Buttons::YesNoCancel); },
         "Cancel", static_cast<int>(platform::Answer::Cancel)},
    };

    for (const CodeDialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (Leave leave : {Leave::CancelButton, Leave::Escape, Leave::CloseBox}) {
            SCOPED_TRACE(leave == Leave::CancelButton ? "Cancel button"
                         : leave == Leave::Escape     ? "Escape"
                                                      : "close box");
            LeaveWhenShown(leave, c.cancelText);
            EXPECT_EQ(c.open(), c.cancelCode);
            ASSERT_EQ(QApplication::activeModalWidget(), nullptr);
        }
    }
    EXPECT_EQ(tail.n, 2u);
    ASSERT_EQ(formats.size(), 1u);
}
