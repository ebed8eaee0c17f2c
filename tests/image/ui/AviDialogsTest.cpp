// The frame-rate and AVI dialogs, driven as a user would: values in, clicks, enabling, range
// checks, and what they leave in the settings.

#include "browser/ui/DialogAviMethod.h"
#include "browser/ui/DialogAviRate.h"
#include "document/ui/DialogAviCodec.h"
#include "image/AviWriter.h"
#include "image/Dib.h"
#include "image/MovieReader.h"
#include "image/ui/DialogFrameRate.h"
#include "platform/Ui.h"
#include "support/MovieSettingsGuard.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Looks up a child widget by object name and type. A missing or mistyped control records a
// non-fatal failure naming the id, and the null pointer is still returned.
template <class T>
T* Control(QWidget* dialog, const char* id)
{
    T* control = dialog->findChild<T*>(id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

QLineEdit* Edit(QWidget* d, const char* id)
{
    return Control<QLineEdit>(d, id);
}
QRadioButton* Radio(QWidget* d, const char* id)
{
    return Control<QRadioButton>(d, id);
}

// Runs `step` on the modal dialog that the next exec() shows.
void WhenModal(std::function<void(QDialog*)> step)
{
    // A zero-delay single shot fires only once the event loop runs, which is inside the exec() the
    // test starts next, so WhenModal must be called before the call that opens the dialog. The
    // first visible modal QDialog among the top-level widgets gets the step; if none is found the
    // step is not run and nothing retries.
    QTimer::singleShot(0, [step] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isModal() && d->isVisible()) {
                step(d);
                return;
            }
    });
}

void PressOk(QDialog* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    // Clicks each button whose role is AcceptRole, so the dialog goes through its own accept
    // handling and range checks. The ASSERT above leaves only this helper, not the calling test.
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            b->click();
}

class MovieDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Snapshots the global AVI settings and playback rate so each test can change them freely;
        // TearDown writes them back.
        m_settings = theAviSettings;
        m_rate = AviPlaybackRate;
    }
    void TearDown() override
    {
        theAviSettings = m_settings;
        AviPlaybackRate = m_rate;
        // Undoes CDialogAviCodec::InstallCompressorPages, which a codec test installs for its
        // quality page.
        SetAviCompressorPages(nullptr);
    }
    MovieSettingsGuard m_movieSettings;
    // Collects the messages the dialogs raise, read back by text and icon, instead of showing
    // them.
    platform::ScopedRecordingUi ui;

private:
    AviSettings m_settings;
    double m_rate = 0;
};

// ------------------------------------------------------------------ dialog 280

TEST_F(MovieDialogTest, FrameRateFollowsEitherEdit)
{
    CDialogFrameRate dialog;
    // The stream length is in units of 1e-7 s, so 125000000 is 12.5 s and a frame time of 1e6 is
    // 0.1 s; that gives 10 fps and 125 frames.
    dialog.SetStream("clip.mpg", 125000000, 1e6);
    EXPECT_EQ(dialog.windowTitle(), "Movie Framing Rate");
    EXPECT_EQ(Control<QLabel>(&dialog, "1541")->text().toStdString(),
              "齣速度または全フレーム数を設定して下さい。\nFile: clip.mpg\nStream Length: 12.5 s");
    EXPECT_EQ(Edit(&dialog, "1542")->text(), "10");
    EXPECT_EQ(Edit(&dialog, "1543")->text(), "125");

    // Frames and rate stay tied through the stream length. 250 frames over 12.5 s makes 20 fps,
    // and 4 fps times 12.5 s makes 50 frames.
    Edit(&dialog, "1543")->setText("250");
    dialog.OnKillFocusFrames();
    EXPECT_EQ(Edit(&dialog, "1542")->text(), "20");
    Edit(&dialog, "1542")->setText("4");
    dialog.OnKillFocusRate();
    EXPECT_EQ(Edit(&dialog, "1543")->text(), "50");

    // 15 significant digits.
    dialog.SetStream("clip.mpg", 125000000, 1e7 / 29.97);
    EXPECT_EQ(Edit(&dialog, "1542")->text(), "29.97");
    dialog.SetStream("clip.mpg", 10000000, 3e6);
    EXPECT_EQ(Edit(&dialog, "1542")->text(), "3.33333333333333");
    // None of these recomputations raises a message.
    EXPECT_TRUE(ui.messages.empty());
}

// The rate edit takes 0.001 .. 10000 fps only, so no rate of 0 reaches a division.
TEST_F(MovieDialogTest, FrameRateRangeIsChecked)
{
    struct Case {
        const char* fps;
        const char* frames;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {
        {"0", "125", "0.001 から 10000 までの数値を入力してください。"},
        {"0.0009", "125", "0.001 から 10000 までの数値を入力してください。"},
        {"10000.5", "125", "0.001 から 10000 までの数値を入力してください。"},
        {"fast", "125", "数値を入力してください。"},
        {"10", "0", "1 から 1000000000 までの整数を入力してください。"},
        {"10", "-3", "正の整数を入力してください。"},
        {"0.001", "1", nullptr},
        {"10000", "1000000000", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fps) + " / " + c.frames);
        ui.messages.clear();
        CDialogFrameRate dialog;
        dialog.SetStream("clip.mpg", 125000000, 1e6);
        Edit(&dialog, "1542")->setText(c.fps);
        Edit(&dialog, "1543")->setText(c.frames);
        // accept() runs the range checks. A refused accept leaves result() at its initial Rejected
        // and records exactly one warning, while the boundary rows 0.001 / 1 and 10000 /
        // 1000000000 pass.
        dialog.accept();
        if (c.message) {
            EXPECT_EQ(dialog.result(), QDialog::Rejected);
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
            EXPECT_EQ(ui.messages[0].icon, platform::Icon::Warning);
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(ui.messages.empty());
        }
    }
}

// Installed as the reader's asker: the user's 10 fps for a 12.5 s stream makes 125 frames.
TEST_F(MovieDialogTest, FrameRateDialogAnswersTheReader)
{
    // Makes the reader open this dialog when it needs a rate. With AskMovieFrameRate set and no
    // average frame time, the frame count first proposed comes from MovieFrameDuration.
    CDialogFrameRate::InstallAsFrameRateAsker();
    MovieAvgTimePerFrame = 0;
    AskMovieFrameRate = 1;
    MovieFrameDuration = 1e7 / 29.97;
    QString shown;
    WhenModal([&](QDialog* d) {
        shown = Edit(d, "1543")->text();
        Edit(d, "1542")->setText("10");
        PressOk(d);
    });
    // The answer of 10 fps over 12.5 s gives 125 frames, so the last index is 124.
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::MediaTime, 125000000, false, "m.mpg"), 124);
    EXPECT_EQ(shown, "374");  // 12.5 s at 29.97 fps, truncated
    EXPECT_DOUBLE_EQ(MovieFrameRate, 10.0);

    // A rejected dialog still yields 124 and leaves MovieFrameRate at 10, so the earlier answer
    // stands.
    WhenModal([](QDialog* d) { d->reject(); });
    EXPECT_EQ(MovieLastFrameIndex(MovieTimeFormat::MediaTime, 125000000, false, "m.mpg"), 124);
    EXPECT_DOUBLE_EQ(MovieFrameRate, 10.0);
}

// ------------------------------------------------------------------ dialog 285

TEST_F(MovieDialogTest, AviMethodEnablesByChoice)
{
    CDialogAviMethod dialog;
    // Method 1 with convert off and rate choice 1 forces the convert box on and disabled, and the
    // custom rate edit stays disabled.
    dialog.m_nMethod = 1;
    dialog.m_bConvertRgb = 0;
    dialog.m_nRateChoice = 1;
    dialog.show();
    auto* convert = Control<QCheckBox>(&dialog, "1455");
    auto* custom = Edit(&dialog, "1599");
    // OpenDML converts to RGB whatever the box said.
    EXPECT_TRUE(convert->isChecked());
    EXPECT_FALSE(convert->isEnabled());
    EXPECT_FALSE(custom->isEnabled());

    // Radio 1591 frees the convert box, and radio 1598 alone enables the custom rate. The box
    // keeps its unchecked state across rate changes until 1592 forces it on again.
    Radio(&dialog, "1591")->click();
    EXPECT_TRUE(convert->isEnabled());
    convert->setChecked(false);
    Radio(&dialog, "1598")->click();
    EXPECT_TRUE(custom->isEnabled());
    EXPECT_FALSE(convert->isChecked());
    Radio(&dialog, "1597")->click();
    EXPECT_FALSE(custom->isEnabled());
    Radio(&dialog, "1592")->click();
    EXPECT_TRUE(convert->isChecked());
    EXPECT_FALSE(convert->isEnabled());
}

TEST_F(MovieDialogTest, AviMethodStoresTheSettingsOnOk)
{
    // The out-of-range 7 shows as radio 1592, the same radio that method 1 selects in the test
    // above.
    theAviSettings.method = 7;  // limited to 0 .. 1
    theAviSettings.playbackChoice = 1;
    theAviSettings.customPlaybackRate = 30.0;
    AviPlaybackRate = 30.0;
    // The first OK carries a custom rate below 0.001, so the dialog stays open and one message is
    // recorded; the second OK, with 12.5, closes it.
    WhenModal([](QDialog* d) {
        EXPECT_TRUE(Radio(d, "1592")->isChecked());
        Radio(d, "1591")->click();
        Control<QCheckBox>(d, "1455")->setChecked(false);
        Radio(d, "1598")->click();
        Edit(d, "1599")->setText("0.0005");
        PressOk(d);  // refused: the dialog stays
        Edit(d, "1599")->setText("12.5");
        PressOk(d);
    });
    ASSERT_TRUE(CDialogAviMethod::Ask(nullptr));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "0.001 から 10000 までの数値を入力してください。");
    // Radio 1591 stores method 0, the unchecked box stores 0, and radio 1598 stores playback
    // choice 4. The custom rate is copied both into the settings and into AviPlaybackRate.
    EXPECT_EQ(theAviSettings.method, 0);
    EXPECT_EQ(theAviSettings.convertToRgb, 0);
    EXPECT_EQ(theAviSettings.playbackChoice, 4);
    EXPECT_DOUBLE_EQ(theAviSettings.customPlaybackRate, 12.5);
    EXPECT_DOUBLE_EQ(AviPlaybackRate, 12.5);

    // A reject after changing the radio returns false and keeps the choice and rate stored by the
    // earlier OK.
    WhenModal([](QDialog* d) {
        Radio(d, "1594")->click();
        d->reject();
    });
    EXPECT_FALSE(CDialogAviMethod::Ask(nullptr));
    EXPECT_DOUBLE_EQ(AviPlaybackRate, 12.5);
    EXPECT_EQ(theAviSettings.playbackChoice, 4);
}

// ------------------------------------------------------------------ dialog 283

TEST_F(MovieDialogTest, AviCodecSwapsTheWritersCompressor)
{
    // Opens a real writer on a 32 x 16, 24-bit image in a temporary directory, so the codec radios
    // can build compressors on it and drop them.
    testsupport::TempDir dir;
    theAviSettings.codecChoice = kAviUncompressed;
    AviPlaybackRate = 30.0;
    CDib image(32, 16, 24);
    image.CreateSection();
    CAviGraphWriter writer;
    ASSERT_TRUE(writer.Open(image, dir / "movie.avi"));

    // The dialog acts on the writer as each radio is clicked, without waiting for OK. With no
    // compression, both the quality and the configure buttons are disabled.
    CDialogAviCodec dialog(&writer);
    dialog.show();
    auto* quality = Control<QPushButton>(&dialog, "1589");
    auto* config = Control<QPushButton>(&dialog, "1590");
    EXPECT_TRUE(Radio(&dialog, "1583")->isChecked());
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_FALSE(config->isEnabled());

    Radio(&dialog, "1586")->click();  // Cinepak
    // The choice is stored and a compressor attached at once, and only the configure button is
    // enabled. A codec with no property page answers that button with a message.
    EXPECT_EQ(theAviSettings.codecChoice, kAviCinepak);
    EXPECT_TRUE(writer.HasCompressor());
    EXPECT_FALSE(quality->isEnabled());
    EXPECT_TRUE(config->isEnabled());
    config->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "このコーデックにはプロパティー頁がありません\n");

    Radio(&dialog, "1585")->click();  // MJPEG with its quality page
    // The quality-page codec swaps the buttons: quality on, configure off.
    EXPECT_TRUE(quality->isEnabled());
    EXPECT_FALSE(config->isEnabled());
    // Installs the compressor pages that the quality button opens; TearDown removes them again.
    CDialogAviCodec::InstallCompressorPages();
    QString caption;
    // The page's quality edit is retyped as 60 and accepted, which stores 60 in mjpegQuality.
    WhenModal([&](QDialog* d) {
        caption = d->windowTitle();
        auto* quality = d->findChild<QLineEdit*>("quality");
        quality->selectAll();
        QTest::keyClicks(quality, QStringLiteral("60"));
        PressOk(d);
    });
    quality->click();
    EXPECT_EQ(caption, "MJPG (Nikon) Commpression");
    EXPECT_EQ(theAviSettings.mjpegQuality, 60);

    // Going back to uncompressed removes the compressor from the writer, and Stop closes the
    // writer inside the test.
    Radio(&dialog, "1583")->click();
    EXPECT_FALSE(writer.HasCompressor());
    writer.Stop();
}

// A compressor the writer cannot make turns the choice into Cinepak, and the radios show it.
TEST_F(MovieDialogTest, AviCodecShowsTheFallbackChoice)
{
    testsupport::TempDir dir;
    theAviSettings.codecChoice = kAviUncompressed;
    AviPlaybackRate = 30.0;
    CDib image(30, 18, 24);  // Video 1 needs sizes in multiples of 4
    image.CreateSection();
    CAviGraphWriter writer;
    ASSERT_TRUE(writer.Open(image, dir / "movie.avi"));
    CDialogAviCodec dialog(&writer);
    dialog.show();
    // The failed build shows one message, stores the fallback choice and checks radio 1586 instead
    // of the clicked 1587.
    Radio(&dialog, "1587")->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Microsoft Video 1 filter is not found!\n");
    EXPECT_EQ(theAviSettings.codecChoice, kAviCinepak);
    EXPECT_TRUE(Radio(&dialog, "1586")->isChecked());
}

TEST_F(MovieDialogTest, AviCodecWithoutWriterOnlyChooses)
{
    theAviSettings.codecChoice = kAviMjpegQuality;
    // Without a writer the radios only store the choice. The quality button stays disabled even
    // for the quality codec, and no message appears.
    CDialogAviCodec dialog(nullptr);
    dialog.show();
    EXPECT_TRUE(Radio(&dialog, "1585")->isChecked());
    EXPECT_FALSE(Control<QPushButton>(&dialog, "1589")->isEnabled());
    Radio(&dialog, "1584")->click();
    EXPECT_EQ(theAviSettings.codecChoice, kAviMjpeg);
    EXPECT_TRUE(ui.messages.empty());
}

// ------------------------------------------------------------------ dialog 286

TEST_F(MovieDialogTest, AviRateRewriteDialog)
{
    // Rewrite choice 0 shows as radio 1594 with the custom edit disabled; radio 1598 enables the
    // edit.
    theAviSettings.rewriteChoice = 0;
    theAviSettings.customRewriteRate = 30.0;
    QString file, info;
    WhenModal([&](QDialog* d) {
        file = Control<QLabel>(d, "1600")->text();
        info = Control<QLabel>(d, "1601")->text();
        EXPECT_TRUE(Radio(d, "1594")->isChecked());
        EXPECT_FALSE(Edit(d, "1599")->isEnabled());
        Radio(d, "1598")->click();
        EXPECT_TRUE(Edit(d, "1599")->isEnabled());
        Edit(d, "1599")->setText("240");
        PressOk(d);
    });
    // Ask shows the file name and the info text in labels 1600 and 1601. It returns the chosen
    // rate, here the custom 240, which is also stored as rewrite choice 4.
    std::optional<double> rate =
        CDialogAviRate::Ask(nullptr, "run.avi", "29.97 fps, 300 frames, 640 x 480");
    ASSERT_TRUE(rate);
    EXPECT_DOUBLE_EQ(*rate, 240.0);
    EXPECT_EQ(file, "run.avi");
    EXPECT_EQ(info, "29.97 fps, 300 frames, 640 x 480");
    EXPECT_EQ(theAviSettings.rewriteChoice, 4);
    EXPECT_DOUBLE_EQ(theAviSettings.customRewriteRate, 240.0);

    // A dialog made without Ask shows the placeholder text in its file label, and radio 1596
    // selects 59.94 fps.
    CDialogAviRate dialog;
    EXPECT_EQ(dialog.windowTitle().toStdString(), "再生コマ速度書き換え");
    dialog.show();
    EXPECT_EQ(Control<QLabel>(&dialog, "1600")->text(), "File name");
    Radio(&dialog, "1596")->click();
    EXPECT_DOUBLE_EQ(dialog.SelectedRate(), 59.94);
}

}  // namespace
