/*
 * Drives three image-format dialogs through their widgets: the TIFF save options, the user-defined
 * raw image size, and the editable list of raw formats. Each test sets the dialog's public fields
 * or globals, shows the dialog and changes its controls. It then presses a button found by its
 * caption and checks both the dialog result and what was written back to the fields, the format
 * list or Tiff16BitOption. Range failures are read from a platform::ScopedRecordingUi, which
 * records each message the dialog raises.
 */
#include "image/Imgcb.h"
#include "image/Tiff.h"
#include "imageview/ui/DialogRawImage.h"
#include "platform/Ui.h"
#include "rowlist/ui/DialogRawFormats.h"
#include "widgets/ui/DialogTiffOptions.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Returns the first push button whose caption matches exactly, or null, so tests find buttons by
// the text the user sees.
QPushButton* Button(QWidget& parent, const QString& text)
{
    for (QPushButton* b : parent.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

class OptionReset {
public:
    // Puts the 16-bit option back to 1 when the test ends, including when an ASSERT returns early.
    ~OptionReset() { Tiff16BitOption = 1; }
};

}  // namespace

TEST(DialogTiffOptions, MultiPageOnlyWhenAllowed)
{
    OptionReset reset;
    // Both cases start from the option set to 1, so the 16-bit box opens checked. The multi-page
    // box is enabled and checked only when allowed, and OK copies both boxes out.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        Tiff16BitOption = 1;
        CDialogTiffOptions dialog;
        dialog.SetMultiPageAllowed(allowed);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "TIFF File options");
        EXPECT_EQ(dialog.SixteenBitBox()->text(),
                  "１６ビットモノクロ TIFF として保存（可能であれば）");
        EXPECT_EQ(dialog.MultiPageBox()->text(), "マルチ TIFF として保存");
        EXPECT_TRUE(dialog.SixteenBitBox()->isChecked());
        EXPECT_EQ(dialog.MultiPageBox()->isEnabled(), allowed);
        EXPECT_EQ(dialog.MultiPageBox()->isChecked(), allowed);
        dialog.SixteenBitBox()->setChecked(false);
        ASSERT_NE(Button(dialog, "OK"), nullptr);
        Button(dialog, "OK")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Tiff16BitOption, 0);
        EXPECT_EQ(dialog.m_multiPage, allowed ? 1 : 0);
    }
    // Cancel changes nothing
    Tiff16BitOption = 1;
    // Unchecking the box and pressing the cancel caption must leave the global at 1.
    CDialogTiffOptions dialog;
    dialog.show();
    dialog.SixteenBitBox()->setChecked(false);
    Button(dialog, "ｷｬﾝｾﾙ")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Tiff16BitOption, 1);
}

TEST(DialogRawImage, OkChecksTheValuesAgainstTheFile)
{
    struct Case {
        const char* width;
        const char* height;
        const char* header;
        std::string message;  // empty: accepted
    };
    // The file is 1000 bytes. 30 x 30 pixels plus a 101-byte header needs 1001 bytes and is
    // refused, while a 100-byte header fills the file exactly. 65536 x 65536 is 2^32, beyond 32
    // bits, and still gets the too-large message. A header of 2147483648 is one past the int
    // range.
    const Case cases[] = {
        {"30", "30", "101", std::string(kRawInvalidValuesMessage)},
        {"30", "30", "100", ""},
        {"20000", "30000", "0", std::string(kRawTooLargeMessage)},
        {"65536", "65536", "0", std::string(kRawTooLargeMessage)},
        {"0", "30", "0", "1 から 2147483647 までの整数を入力してください。"},
        {"30", "x", "0", "正の整数を入力してください。"},
        {"30", "30", "2147483648", "0 から 2147483647 までの整数を入力してください。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + c.height + " " + c.header);
        platform::ScopedRecordingUi ui;
        CDialogRawImage dialog;
        // The initial fields fill the edits and the info label; each case then overwrites width,
        // height and header.
        dialog.m_fileSize = 1000;
        dialog.m_info = " .RAW\n 1000";
        dialog.m_width = 1000;
        dialog.m_height = 1;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "User definition of 8-bit monochrome image");
        EXPECT_EQ(dialog.findChild<QLabel*>("static1240")->text(), " .RAW\n 1000");
        EXPECT_EQ(dialog.WidthEdit()->text(), "1000");
        dialog.WidthEdit()->setText(c.width);
        dialog.HeightEdit()->setText(c.height);
        dialog.HeaderEdit()->setText(c.header);
        // Bottom-to-top is read back as direction 1.
        dialog.BottomToTopButton()->setChecked(true);
        Button(dialog, "OK")->click();
        if (c.message.empty()) {
            EXPECT_TRUE(ui.messages.empty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.m_width, 30u);
            EXPECT_EQ(dialog.m_height, 30u);
            EXPECT_EQ(dialog.m_headerSize, 100u);
            EXPECT_EQ(dialog.m_direction, 1);
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_TRUE(dialog.isVisible());  // stays open
            // A refused OK leaves the fields as they were, so width is still the 1000 set before
            // show().
            EXPECT_EQ(dialog.m_width, 1000u);
        }
    }
}

TEST(DialogRawFormats, ListCutPasteUndoAndFix)
{
    ImageFormatList list;
    // Four formats with sizes 1000 to 1003 and widths 10 to 13; the odd ones show bottom-to-top in
    // the last column. The fifth, all zeros under .MTS, shows a stream text of its own.
    for (int i = 0; i < 4; ++i)
        list.push_back(
            std::make_unique<CImgcb>(1000 + i, 10 + i, 20, i % 2, 4, ".R" + std::to_string(i)));
    list.push_back(std::make_unique<CImgcb>(0, 0, 0, 0, 0, ".MTS"));
    // Kept so that, after the dialog closes, the test can check that Cancel left the caller's list
    // holding the same objects.
    const CImgcb* first = list[0].get();
    {
        // The inner block destroys this dialog before the list is checked.
        CDialogRawFormats dialog(list);
        dialog.show();
        QTreeWidget* tree = dialog.List();
        ASSERT_EQ(tree->columnCount(), 6);
        const QStringList titles{"File ext", "File size", "Width", "Height", "Header", "Stream"};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(tree->headerItem()->text(c), titles[c]);
        EXPECT_EQ(tree->header()->sectionSize(1), 90);
        ASSERT_EQ(tree->topLevelItemCount(), 5);
        EXPECT_EQ(tree->topLevelItem(1)->text(0), ".R1");
        EXPECT_EQ(tree->topLevelItem(1)->text(1), "1001");
        EXPECT_EQ(tree->topLevelItem(1)->text(2), "11");
        EXPECT_EQ(tree->topLevelItem(1)->text(5), "Bottom to top");
        EXPECT_EQ(tree->topLevelItem(0)->text(5), "Top to bottom");
        EXPECT_EQ(tree->topLevelItem(4)->text(5), "MediaPlayer file");
        EXPECT_TRUE(dialog.CutButton()->isEnabled());
        EXPECT_FALSE(dialog.PasteButton()->isEnabled());
        EXPECT_FALSE(dialog.UndoButton()->isEnabled());

        auto order = [&] {
            QString s;
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                s += tree->topLevelItem(i)->text(0) + " ";
            return s.trimmed();
        };
        // Cutting rows 2 and 3 removes both and enables paste and undo. Pasting with row 0
        // selected puts them above it in their old order, after which paste is disabled.
        tree->topLevelItem(2)->setSelected(true);
        tree->topLevelItem(3)->setSelected(true);
        dialog.CutButton()->click();
        EXPECT_EQ(order(), ".R0 .R1 .MTS");
        EXPECT_TRUE(dialog.PasteButton()->isEnabled());
        EXPECT_TRUE(dialog.UndoButton()->isEnabled());
        tree->clearSelection();
        tree->topLevelItem(0)->setSelected(true);
        dialog.PasteButton()->click();
        EXPECT_EQ(order(), ".R2 .R3 .R0 .R1 .MTS");
        EXPECT_FALSE(dialog.PasteButton()->isEnabled());
        // Each undo steps back one edit. The first removes the paste and the second restores the
        // cut, after which undo and paste are both disabled.
        dialog.UndoButton()->click();
        EXPECT_EQ(order(), ".R0 .R1 .MTS");
        dialog.UndoButton()->click();
        EXPECT_EQ(order(), ".R0 .R1 .R2 .R3 .MTS");
        EXPECT_FALSE(dialog.PasteButton()->isEnabled());
        EXPECT_FALSE(dialog.UndoButton()->isEnabled());

        // a cut that is not pasted back, then Cancel: the list stays whole
        tree->clearSelection();
        tree->topLevelItem(0)->setSelected(true);
        dialog.CutButton()->click();
        Button(dialog, "Cancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].get(), first);

    // The accepting close button writes the edited rows back: cutting the first row leaves four,
    // with .R1 at the front.
    CDialogRawFormats dialog(list);
    dialog.show();
    dialog.List()->topLevelItem(0)->setSelected(true);
    dialog.CutButton()->click();
    Button(dialog, "Close (Fix)")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->m_extension, ".R1");
}

TEST(DialogRawFormats, EmptyListCannotCut)
{
    ImageFormatList list;
    CDialogRawFormats dialog(list);
    dialog.show();
    EXPECT_FALSE(dialog.CutButton()->isEnabled());
    // On an empty list the handlers can be called directly and leave the tree empty.
    dialog.OnCut();
    dialog.OnPaste();
    dialog.OnUndo();
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
}
