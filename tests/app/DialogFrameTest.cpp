// Every dialog and progress window of the program goes up in the platform's dialog frame: a title
// and a close box, nothing that minimises, maximises or fills the screen, and a fixed size as
// wide as its caption needs (the file dialogs and the print preview may be sized). What the
// window manager makes of it is seen under openbox in WindowManagerTest.cpp.

#include "AppFixture.h"

#include "app/AboutDialog.h"
#include "browser/BatchAnalysis.h"
#include "browser/BatchCalc.h"
#include "browser/ui/BatchDialogs.h"
#include "browser/ui/BatchSetUpDialogs.h"
#include "browser/ui/DialogAviMethod.h"
#include "browser/ui/DialogAviRate.h"
#include "calc/ui/LengthDialog.h"
#include "calc/ui/ListProgressDialog.h"
#include "calc/ui/ScaleUnitDialog.h"
#include "document/ParamRecord.h"
#include "document/RowRecord.h"
#include "document/ui/DialogAviCodec.h"
#include "document/ui/DialogAviCompression.h"
#include "document/ui/DialogRegister.h"
#include "graph/FftDialogRules.h"
#include "graph/ui/FftDialogs.h"
#include "image/Imgcb.h"
#include "image/ui/DialogFrameRate.h"
#include "imageview/ui/DialogRawImage.h"
#include "rowlist/RowListDialogs.h"
#include "rowlist/ui/ChainSeverDialog.h"
#include "rowlist/ui/DialogRawFormats.h"
#include "rowlist/ui/RowListDialogs.h"
#include "widgets/ui/BrightFigureDialog.h"
#include "widgets/ui/CaptionFit.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/DialogFrame.h"
#include "widgets/ui/DialogTiffOptions.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/OverwriteDialog.h"
#include "widgets/ui/ResultFileDialog.h"
#include "widgets/ui/TemplateSize.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QLabel>
#include <QScreen>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A dialog as a test makes it, with whatever its constructor refers to kept alive beside it.
struct Opened {
    // The shared_ptr<void> owns the objects that the dialog's constructor took by reference,
    // whatever their type, and deletes them with the right deleter. Members are destroyed in
    // reverse order of declaration, so `dialog` goes first and never outlives what it refers to.
    std::shared_ptr<void> state;
    // Holds any dialog class through its QDialog base, so all cases can be shown and checked the
    // same way.
    std::unique_ptr<QDialog> dialog;
};

// Builds a dialog whose constructor needs nothing kept alive beside it, and leaves `state` null.
// The unique_ptr<D> converts to unique_ptr<QDialog> only when D derives from QDialog.
template <class D, class... Args>
Opened Make(Args&&... args)
{
    return Opened{nullptr, std::make_unique<D>(std::forward<Args>(args)...)};
}

// One entry of the list that the frame tests walk. `name` labels failures through SCOPED_TRACE.
struct DialogCase {
    const char* name;
    // Each call builds a new dialog, so the modal pass and the beside pass never share a window or
    // its state.
    std::function<Opened()> open;
};

// The program's dialogs and progress windows, each made as the program makes it, and the
// toolkit's own dialogs it shows (message boxes, colours, printing).
std::vector<DialogCase> EveryDialog(CZorvelDoc& doc)
{
    // Every file dialog gets a pointer to this history, so it must outlive them all; as a
    // function-local static it is shared by every call and never needs capturing.
    // DialogsShowingPaths keeps its own, separate history.
    static std::vector<std::string> history;
    // The lambdas copy this string, because the returned vector outlives this call and a capture
    // by reference would dangle. The lambdas that capture `doc` by reference refer to the
    // fixture's document itself, not to this parameter.
    const std::string allFiles = "All Files(*.*)|*.*||";
    // The order here is the order in which each test puts the dialogs up, so a failure in an
    // earlier entry shows first.
    return {
        {"version box", [] { return Make<CAboutDialog>(nullptr); }},
        {"285 AVI method", [] { return Make<CDialogAviMethod>(nullptr); }},
        {"286 AVI rate", [] { return Make<CDialogAviRate>(nullptr); }},
        {"AVI compression", [] { return Make<CDialogAviCompression>(nullptr); }},
        {"AVI codec", [] { return Make<CDialogAviCodec>(nullptr, nullptr); }},
        {"frame rate", [] { return Make<CDialogFrameRate>(nullptr); }},
        {"raw image", [] { return Make<CDialogRawImage>(nullptr); }},
        {"raw formats",
         [] {
             // The format list is kept beside the dialog, because the dialog is given `*list` by
             // reference.
             auto list = std::make_shared<ImageFormatList>();
             return Opened{list, std::make_unique<CDialogRawFormats>(*list, nullptr)};
         }},
        {"batch progress", [] { return Make<CDialogBatchProgress>(nullptr); }},
        {"281 list progress", [&doc] { return Make<CDialogListProgress>(doc, nullptr); }},
        {"251 batch items",
         [] {
             // The values are set before the dialog is built, so its constructor sees figure 1 and
             // item 13 rather than the defaults.
             auto items = std::make_shared<CBatchItems>();
             items->figure = 1;
             items->figureItem = 13;
             return Opened{items,
                           std::make_unique<CDialogBatchItems>(kBatchFigure, *items, nullptr)};
         }},
        {"255 batch parameters",
         [] {
             // Bundles the three objects the dialog takes by reference, so one shared_ptr owns
             // them all. The table is made for kBatchBend, the same kind the dialog is given.
             struct State {
                 CBatchKeyTable table = CBatchKeyTable::ForKind(kBatchBend);
                 CParamRecord record;
                 CDocParams doc;
             };
             auto state = std::make_shared<State>();
             return Opened{
                 state, std::make_unique<CDialogBatchParams>(kBatchBend, state->table,
                                                             state->record, state->doc, nullptr)};
         }},
        {"260 image measurement",
         [] {
             // The availability and the setup live together, because the dialog refers to both.
             struct State {
                 MeasureAvailability available;
                 CImageMeasureSetup setup;
             };
             auto state = std::make_shared<State>();
             // Set before Preset runs, so that Preset is given availability with `line` on.
             state->available.line = true;
             state->setup.Preset(10, state->available);
             return Opened{state, std::make_unique<CDialogImageMeasure>(state->setup,
                                                                        state->available, nullptr)};
         }},
        {"length", [&doc] { return Make<CLengthDialog>(&doc, nullptr); }},
        {"scale unit", [] { return Make<CScaleUnitDialog>(nullptr); }},
        {"registration of rows", [] { return Make<CDialogRegisterRows>(nullptr); }},
        {"registration question", [] { return Make<CDialogRegisterConfirm>(nullptr); }},
        {"FFT",
         [] {
             // The dialog is handed `*state` by reference, so the state rides in Opened.
             auto state = std::make_shared<CFftDialogState>();
             return Opened{state, std::make_unique<CDialogFft>(*state, nullptr)};
         }},
        {"FFT spectrum",
         [] {
             auto state = std::make_shared<CFftSpectrumState>();
             // The totals and the range are filled in before construction: 100 frames, 200 fields,
             // a count of 100 and an upper bound of 99, one below the count.
             state->m_nTotal = state->m_nFrameTotal = 100;
             state->m_nFieldTotal = 200;
             state->m_nCount = 100;
             state->m_nTo = 99;
             return Opened{state, std::make_unique<CDialogFftSpectrum>(*state, nullptr)};
         }},
        {"test pattern",
         [] {
             auto settings = std::make_shared<TestPatternSettings>();
             return Opened{settings, std::make_unique<CDialogTestPattern>(*settings, nullptr)};
         }},
        {"chain sever", [] { return Make<CDialogChainSever>(nullptr); }},
        {"151 comment editor", [] { return Make<CRecordEditorDialog>(151, nullptr); }},
        {"191 file name editor", [] { return Make<CRecordEditorDialog>(191, nullptr); }},
        {"212 tail deletion",
         [] {
             // The range text is set before the dialog is built from `*values`, trailing spaces
             // included.
             auto values = std::make_shared<TailDialogValues>();
             values->rangeText = "0 <= n <= 4 の範囲で Tail を削除  ";
             return Opened{values, std::make_unique<CDialogTailDelete>(*values, nullptr)};
         }},
        {"214 figure deletion",
         [] { return Make<CDialogFigureDelete>(std::string("Number:    1"), nullptr); }},
        {"264 figure conversion",
         [] {
             // Aggregate initialisation in member order: the two-line text, then 3, then 1.
             auto values = std::make_shared<FigureConvertValues>(
                 FigureConvertValues{"Number:    1\nFilename:  a.bmp", 3, 1});
             return Opened{values, std::make_unique<CDialogFigureConvert>(*values, nullptr)};
         }},
        {"277 row selection",
         [] {
             // `bottom` is set to 1 before construction, and every other member keeps its default.
             auto values = std::make_shared<RowSelectValues>();
             values->bottom = 1;
             return Opened{values, std::make_unique<CDialogRowSelect>(*values, nullptr)};
         }},
        {"278 jump",
         [] {
             auto values = std::make_shared<JumpValues>();
             return Opened{values, std::make_unique<CDialogJump>(*values, nullptr)};
         }},
        {"bright figure", [] { return Make<CDialogBrightFigure>(nullptr); }},
        {"resize and place", [] { return Make<CDialogResizePlace>(nullptr); }},
        {"270 bitmap arrangement", [] { return Make<CDialogBitmapArrange>(0, nullptr); }},
        {"arrangement options", [] { return Make<CDialogArrangeOptions>(nullptr); }},
        {"TIFF options", [] { return Make<CDialogTiffOptions>(nullptr); }},
        {"file exists", [] { return Make<COverwriteDialog>(nullptr); }},
        {"file exists with backup", [] { return Make<CBackupOverwriteDialog>(nullptr); }},
        {"file open",
         [allFiles] {
             // Opened with an empty folder and file name, the all-files filter and the shared
             // history.
             return Make<CFileDialogEx>(1, QString(), QString(), CFileDialogEx::Mode::Open,
                                        allFiles, nullptr, &history, QString());
         }},
        {"divided save",
         [] {
             return Make<CFileDialogDsave>(1, QStringLiteral("zvh"), QStringLiteral("run.zvh"),
                                           "Point(*.zvh)|*.zvh||", nullptr, &history);
         }},
        {"several files",
         [allFiles] {
             return Make<CFileDialogMt>(QString(), QString(), allFiles, nullptr, &history);
         }},
        {"image save",
         [] {
             return Make<CFileDialogImage>(1, QString(), QStringLiteral("x.bmp"),
                                           "Bitmap(*.bmp)|*.bmp||", nullptr, &history);
         }},
        {"ファイル選択(複数可)",
         [] { return Make<CFileDialogSel>(QStringLiteral("*.*"), nullptr, QString(), QString()); }},
        {"計算結果書き出し",
         [allFiles] {
             return Make<CFileOutput>(0, QString(), QStringLiteral("calc.txt"), allFiles, nullptr,
                                      &history, QString(), 147);
         }},
        {"batch conversion",
         [] { return Make<CFileDialogConv>(QStringLiteral("cell_000.bmp"), 1, nullptr, nullptr); }},
        {"message box",
         [] {
             // A question box with three buttons and a two-line text. The first test excuses
             // message boxes from its width check.
             return Make<QMessageBox>(QMessageBox::Question, QStringLiteral("Zorvel"),
                                      QStringLiteral("a.zvh\nに加えた変更を保存しますか？"),
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
         }},
        {"colour", [] { return Make<QColorDialog>(Qt::red, nullptr); }},
        {"print",
         [] {
             // The print dialogs take a QPrinter pointer without owning it, so the printer is kept
             // in `state` and destroyed after the dialog.
             auto printer = std::make_shared<QPrinter>();
             return Opened{printer, std::make_unique<QPrintDialog>(printer.get(), nullptr)};
         }},
        {"page setup",
         [] {
             // Same ownership as the print case: the page setup dialog only points at the printer.
             auto printer = std::make_shared<QPrinter>();
             return Opened{printer, std::make_unique<QPageSetupDialog>(printer.get(), nullptr)};
         }},
        {"print preview",
         [] {
             auto printer = std::make_shared<QPrinter>();
             // The print preview is one of the dialogs whose size the user may set.
             return Opened{printer, std::make_unique<QPrintPreviewDialog>(printer.get(), nullptr)};
         }},
    };
}

// What a dialog's frame offers, and whether its size is held where its contents and caption
// need it.
std::string FrameOf(const QDialog& dialog)
{
    // Each mismatch adds a word with a leading space. An empty string means every check passed.
    // For example, a fixed dialog with a minimise button that the user should size gives "
    // minimise fixed", returned as "minimise fixed".
    std::string facts;
    // The frame buttons are read from the flags the dialog carries, not from what the window
    // manager draws.
    const Qt::WindowFlags flags = dialog.windowFlags();
    if (flags & Qt::WindowMinimizeButtonHint)
        facts += " minimise";
    if (flags & Qt::WindowMaximizeButtonHint)
        facts += " maximise";
    if (flags & Qt::WindowFullscreenButtonHint)
        facts += " full-screen";
    // Both the title hint and the close-box hint must be present; a missing one gives a single
    // fact.
    if (!(flags & Qt::WindowTitleHint) || !(flags & Qt::WindowCloseButtonHint))
        facts += " no-title-or-close";
    // The type under which the window manager offers the title and the close box only.
    if (!dialog.testAttribute(Qt::WA_X11NetWmWindowTypeToolBar))
        facts += " window-manager-buttons";
    // This is the size after showing. It is compared with the limits set on the widget.
    const QSize size = dialog.size();
    // A dialog counts as fixed only when its minimum and maximum both equal its current size.
    const bool fixed = dialog.minimumSize() == size && dialog.maximumSize() == size;
    // Fires only when the two disagree. A fixed dialog that UserSizesDialog says the user may size
    // reports "fixed"; a resizable one that should be fixed reports "resizable".
    if (fixed == UserSizesDialog(dialog))
        facts += fixed ? " fixed" : " resizable";
    // Smaller than the layout's minimum size hint in either direction means part of the contents
    // cannot be shown.
    if (size.width() < dialog.minimumSizeHint().width() ||
        size.height() < dialog.minimumSizeHint().height())
        facts += " contents-cut";
    // A caption wider than the screen is cut by the title bar.
    if (size.width() <
        std::min(CaptionWidth(dialog, dialog.windowTitle()), ScreenRoomWidth(dialog)))
        facts += " caption-cut";
    // substr(1) drops the leading space of the first word.
    return facts.empty() ? "dialog-frame" : facts.substr(1);
}

// The fixture behind all three tests.
struct DialogFrame : AppFixture {
    // A fatal failure in SetUp stops gtest before the test body, so no test runs against an
    // application that failed to start.
    void SetUp() override { ASSERT_TRUE(Start()); }
};

}  // namespace

// Each dialog as a command puts it up (modal) and as a run puts its window up (beside the other
// windows); then with a caption far longer than its own while it is up; then put up again with
// its own caption, as a run's window comes back for the next run.
TEST_F(DialogFrame, EveryDialogHasTheTitleAndCloseFrameAndAFixedSize)
{
    // Each dialog is checked twice, as a modal command and as a window beside the others.
    for (const DialogCase& c : EveryDialog(Doc())) {
        for (const bool modal : {true, false}) {
            // Names the case and the mode in every failure raised inside this pass.
            SCOPED_TRACE(std::string(c.name) + (modal ? " modal" : " beside"));
            // Made afresh on each pass, so a title or size left over from the modal pass cannot
            // leak into the beside pass.
            Opened o = c.open();
            QDialog& dialog = *o.dialog;
            // The dialog's own caption is kept so it can be put back after the long-caption step.
            const QString caption = dialog.windowTitle();
            // Set before show(), because Qt applies a window's modality when the window is shown.
            dialog.setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
            dialog.show();
            // Waits until the window is exposed, so the size and flags read next are those of the
            // mapped window. ASSERT ends this case if it never appears.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // On failure the message lists the size, limits and size hint, which tells "fixed",
            // "resizable" and "contents-cut" apart.
            EXPECT_EQ(FrameOf(dialog), "dialog-frame")
                << "size " << dialog.width() << "x" << dialog.height() << " min "
                << dialog.minimumWidth() << "x" << dialog.minimumHeight() << " max "
                << dialog.maximumWidth() << "x" << dialog.maximumHeight() << " hint "
                << dialog.minimumSizeHint().width() << "x" << dialog.minimumSizeHint().height();
            // Recorded before the long caption, to check later that the dialog came back to this
            // width.
            const int ownWidth = dialog.width();

            // Twenty wide characters appended to the caption; the dialog may widen for it, but
            // FrameOf still caps the expected width at the screen's room.
            dialog.setWindowTitle(caption + QString(20, QChar(u'寸')));
            Spin(5);
            // While visible with the long caption, the dialog must still offer only title and
            // close, keep its fixed size and show its contents whole.
            EXPECT_EQ(FrameOf(dialog), "dialog-frame");

            // Hiding, restoring the caption and showing again follows a run's window coming back
            // for the next run.
            dialog.hide();
            dialog.setWindowTitle(caption);
            dialog.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            // After the round trip, the restored dialog must pass every frame check again.
            EXPECT_EQ(FrameOf(dialog), "dialog-frame");
            // A message box only widens its button row for a caption (the program puts each
            // box up once).
            if (!UserSizesDialog(dialog) && !qobject_cast<QMessageBox*>(&dialog))
                EXPECT_EQ(dialog.width(), ownWidth) << "kept the long caption's width";
            // The window is hidden before `o` is destroyed at the end of the pass.
            dialog.hide();
        }
    }
}

namespace {

namespace fs = std::filesystem;

// A dialog that shows a path, a file name or what the user typed, made as the program makes it
// and given `folder`'s path (or the path of "fig.ref" in it) where the program gives one.
struct LongTextCase {
    // Used in SCOPED_TRACE, as in DialogCase.
    const char* name;
    // Takes the folder, so the same case can be built once with a short path and once with a long
    // one.
    std::function<Opened(const fs::path& folder)> open;
};

std::vector<LongTextCase> DialogsShowingPaths(CZorvelDoc& doc)
{
    // Kept separate from EveryDialog's history, because a function-local static belongs to its own
    // function.
    static std::vector<std::string> history;
    // The full path of "fig.ref" inside the folder, for dialogs given a file.
    auto file = [](const fs::path& folder) { return (folder / "fig.ref").string(); };
    // The folder with a trailing "/", for SetFileStatus, which takes the name and the folder
    // apart.
    auto slashed = [](const fs::path& folder) { return folder.string() + "/"; };
    // File dialogs show the path through their current directory rather than a field, so the
    // folder is set after construction. They refer to nothing, so `state` stays null.
    auto fileDialog = [](std::unique_ptr<QFileDialog> d, const fs::path& folder) {
        d->setDirectory(QString::fromStdString(folder.string()));
        return Opened{nullptr, std::move(d)};
    };
    const std::string allFiles = "All Files(*.*)|*.*||";
    return {
        {"286 AVI rate",
         [file](const fs::path& f) {
             auto d = std::make_unique<CDialogAviRate>(nullptr);
             // The members are filled in directly before show(), so the long path is already in
             // place when the dialog first lays itself out.
             d->m_strFileName = QString::fromStdString(file(f));
             d->m_strInfo = QStringLiteral("29.97 fps, 300 frames, 640 x 480");
             return Opened{nullptr, std::move(d)};
         }},
        {"frame rate",
         [file](const fs::path& f) {
             auto d = std::make_unique<CDialogFrameRate>(nullptr);
             // The dialog is given the file path together with the two stream values.
             d->SetStream(file(f), 100'000'000, 333'333.0);
             return Opened{nullptr, std::move(d)};
         }},
        {"file exists",
         [slashed](const fs::path& f) {
             auto d = std::make_unique<COverwriteDialog>(nullptr);
             // A false result records a failure but still returns the dialog, so the size checks
             // run anyway.
             EXPECT_TRUE(d->SetFileStatus("fig.ref", slashed(f)));
             return Opened{nullptr, std::move(d)};
         }},
        {"file exists with backup",
         [slashed](const fs::path& f) {
             auto d = std::make_unique<CBackupOverwriteDialog>(nullptr);
             EXPECT_TRUE(d->SetFileStatus("fig.ref", slashed(f)));
             return Opened{nullptr, std::move(d)};
         }},
        {"batch progress",
         [file](const fs::path& f) {
             auto d = std::make_unique<CDialogBatchProgress>(nullptr);
             // The same long path goes into both the input line and the output line.
             d->ShowInput(file(f));
             d->ShowOutput(file(f));
             return Opened{nullptr, std::move(d)};
         }},
        {"281 list progress",
         [&doc, file](const fs::path& f) {
             auto d = std::make_unique<CDialogListProgress>(doc, nullptr);
             // The document is the fixture's, captured by reference as in EveryDialog.
             d->SetFileLine(file(f));
             return Opened{nullptr, std::move(d)};
         }},
        {"151 comment editor",
         [file](const fs::path& f) {
             auto d = std::make_unique<CRecordEditorDialog>(151, nullptr);
             // The path appears both in the row record and as the separate second argument.
             d->SetRow(CRowRecord(kRowKindImage, file(f), 7, "note"), file(f));
             return Opened{nullptr, std::move(d)};
         }},
        {"191 file name editor",
         [file](const fs::path& f) {
             auto d = std::make_unique<CRecordEditorDialog>(191, nullptr);
             d->SetRow(CRowRecord(kRowKindImage, file(f), 7, "note"), file(f));
             return Opened{nullptr, std::move(d)};
         }},
        {"214 figure deletion",
         [file](const fs::path& f) {
             // The path sits inside a multi-line text, between the number line and a closing line.
             return Make<CDialogFigureDelete>(
                 "Number:    1\nFilename:  " + file(f) + "\n\n始点 Box を削除しますよ！", nullptr);
         }},
        {"264 figure conversion",
         [file](const fs::path& f) {
             // As in EveryDialog, but with the long path in the text; the values are kept alive
             // beside the dialog.
             auto values = std::make_shared<FigureConvertValues>(FigureConvertValues{
                 "Number:    1\nFilename:  " + file(f) + "\n\n基準 Line を削除／変換", 3, 1});
             return Opened{values, std::make_unique<CDialogFigureConvert>(*values, nullptr)};
         }},
        {"file open (イメージ > 読み込み)",
         [allFiles, fileDialog](const fs::path& f) {
             // Opened as OpenExisting with its own button text, unlike the plain Open case in
             // EveryDialog.
             return fileDialog(std::make_unique<CFileDialogEx>(
                                   1, QString(), QString(), CFileDialogEx::Mode::OpenExisting,
                                   allFiles, nullptr, &history, QStringLiteral("読込")),
                               f);
         }},
        {"image save (イメージ > 書き込み)",
         [fileDialog](const fs::path& f) {
             return fileDialog(
                 std::make_unique<CFileDialogImage>(1, QString(), QStringLiteral("x.bmp"),
                                                    "Bitmap(*.bmp)|*.bmp||", nullptr, &history),
                 f);
         }},
        {"divided save",
         [fileDialog](const fs::path& f) {
             return fileDialog(std::make_unique<CFileDialogDsave>(
                                   1, QStringLiteral("zvh"), QStringLiteral("run.zvh"),
                                   "Point(*.zvh)|*.zvh||", nullptr, &history),
                               f);
         }},
        {"several files",
         [allFiles, fileDialog](const fs::path& f) {
             return fileDialog(
                 std::make_unique<CFileDialogMt>(QString(), QString(), allFiles, nullptr, &history),
                 f);
         }},
        {"計算結果書き出し",
         [allFiles, fileDialog](const fs::path& f) {
             return fileDialog(
                 std::make_unique<CFileOutput>(0, QString(), QStringLiteral("calc.txt"), allFiles,
                                               nullptr, &history, QString(), 147),
                 f);
         }},
        {"batch conversion",
         [fileDialog](const fs::path& f) {
             return fileDialog(std::make_unique<CFileDialogConv>(QStringLiteral("cell_000.bmp"), 1,
                                                                 nullptr, nullptr),
                               f);
         }},
    };
}

// The buttons of `dialog` that lie partly outside it, by their texts.
std::vector<std::string> ButtonsOutside(const QDialog& dialog)
{
    // Texts of buttons that stick out. An empty vector means every visible button lies wholly
    // inside.
    std::vector<std::string> outside;
    // findChildren searches the whole widget tree, so buttons nested in layouts and sub-widgets
    // are found.
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        // Buttons the dialog keeps hidden cannot be cut, so they are skipped.
        if (!button->isVisibleTo(&dialog))
            continue;
        // The button's top-left corner is mapped into dialog coordinates and paired with its size.
        const QRect place(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        // contains() needs the whole rectangle. In a 420-wide dialog, a 100-wide button at x 380
        // reaches x 479 and is listed.
        if (!dialog.rect().contains(place))
            outside.push_back(button->text().toStdString());
    }
    return outside;
}

// Whether some label of `dialog` stands for `text` whole (cut to its place, the whole in its
// tooltip).
bool ShowsWhole(const QDialog& dialog, const QString& text)
{
    // A label counts when WholeText of it holds the path and either its shown text or its tooltip
    // holds it too.
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (WholeText(*label).contains(text) &&
            (label->text().contains(text) || label->toolTip().contains(text)))
            return true;
    // No label shows the path, either in its text or in its tooltip.
    return false;
}

}  // namespace

// A dialog keeps its template's size whatever path it shows: with a path of several hundred
// characters it is no wider than with a short one, inside the screen, every button inside it,
// and the path whole in its label's tooltip.
TEST_F(DialogFrame, DialogsShowingLongPathsKeepTheirTemplateSize)
{
    // A folder path with no extra length, which gives the template's own width.
    const fs::path shortFolder = testsupport::LongFolder(dir / "s", 0);
    // The same kind of folder, asked for with 400 as its length.
    const fs::path longFolder = testsupport::LongFolder(dir / "l", 400);
    const QString longPath = QString::fromStdString(longFolder.string());
    // Makes sure the long folder really produces a path of at least 400 characters before any
    // dialog is judged on it.
    ASSERT_GE(longPath.size(), 400);
    for (const LongTextCase& c : DialogsShowingPaths(Doc())) {
        SCOPED_TRACE(c.name);
        // The short-path version is shown first, to measure the width the template gives.
        Opened small = c.open(shortFolder);
        small.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(small.dialog.get()));
        const int templateWidth = small.dialog->width();
        // The frame size is kept to decide below whether the template fits the screen at all.
        const QSize templateFrame = small.dialog->frameGeometry().size();
        small.dialog->hide();

        // A new dialog for the long path, so nothing of the measured one is reused.
        Opened o = c.open(longFolder);
        QDialog& dialog = *o.dialog;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // availableGeometry leaves out the space the desktop keeps for panels.
        const QRect screen = dialog.screen()->availableGeometry();
        // A long path may not widen the dialog; it may be at most as wide as with the short path.
        EXPECT_LE(dialog.width(), templateWidth);
        // The test's screen is smaller than some templates.
        if (templateFrame.width() <= screen.width() && templateFrame.height() <= screen.height())
            EXPECT_TRUE(screen.contains(dialog.frameGeometry()))
                << "at " << dialog.x() << "," << dialog.y() << " " << dialog.width() << "x"
                << dialog.height();
        // Compared with an empty vector, so a failure prints the texts of the buttons that stick
        // out.
        EXPECT_EQ(ButtonsOutside(dialog), std::vector<std::string>());
        // The long path must still be found whole in some label's text or tooltip.
        EXPECT_TRUE(ShowsWhole(dialog, longPath));
        dialog.hide();
    }
}

// A caption longer than the screen is wide is cut by the title bar: the dialog stays within the
// screen.
TEST_F(DialogFrame, ACaptionWiderThanTheScreenLeavesTheDialogOnIt)
{
    // The "/tmp/" prefix followed by 400 wide characters, which is meant to run past the screen's
    // width.
    const QString caption = QStringLiteral("/tmp/") + QString(400, QChar(u'長'));
    for (const DialogCase& c : EveryDialog(Doc())) {
        SCOPED_TRACE(c.name);
        // Shown first with its own caption, to learn how wide its template makes it.
        Opened own = c.open();
        own.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(own.dialog.get()));
        // The test's screen is narrower than some templates.
        const int widest =
            std::max(own.dialog->screen()->availableGeometry().width(), own.dialog->width());
        own.dialog->hide();

        // A new dialog carries the long caption from before its first show, unlike the first test,
        // which changes it while the dialog is up.
        Opened o = c.open();
        QDialog& dialog = *o.dialog;
        dialog.setWindowTitle(caption);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Passes when the long caption leaves the dialog no wider than the screen or its own
        // template.
        EXPECT_LE(dialog.width(), widest);
        dialog.hide();
    }
}
