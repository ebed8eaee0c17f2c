// The tone and processing panes in the main window: chosen by "Pane_Calc", switched by the
// pane switcher, their edits committed before they go.

#include "AppFixture.h"

#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "image/ui/ProcessView.h"
#include "image/ui/ToneView.h"
#include "widgets/ui/ViewRegistry.h"

#include <QLineEdit>
#include <QRadioButton>

namespace {

struct ImagePanesWiring : AppFixture {
    CProcessSettings saved = theProcessSettings;
    void TearDown() override
    {
        AppFixture::TearDown();
        ClearViewFactories();
        theProcessSettings = saved;
        theRGBquad.m_showOriginal = 1;
    }
};

}  // namespace

TEST_F(ImagePanesWiring, TheStartPaneAndSwitching)
{
    Prepare({{"Version 1.0/Pane_Calc", "3"}});
    ASSERT_TRUE(Start());
    auto* tone = dynamic_cast<CToneView*>(Frame().ToolPaneWidget());
    ASSERT_NE(tone, nullptr);
    Spin(20);  // the pane made at start loads itself
    EXPECT_TRUE(tone->findChild<QRadioButton*>("radio1132")->isChecked());
    EXPECT_EQ(tone->findChild<QLineEdit*>("edit1130")->text(), "0.7");

    // A value typed but not confirmed goes into the document when the pane is switched out.
    tone->findChild<QLineEdit*>("edit1130")->setText("1.25");
    Frame().SwitchToolPane(2);
    EXPECT_EQ(Doc().m_params.tone_gamma, 1.25);
    EXPECT_EQ(Doc().m_bCfgModified, 1);
    auto* process = dynamic_cast<CProcessView*>(Frame().ToolPaneWidget());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->findChild<QRadioButton*>("radio1403")->isChecked());

    // Settings outlive the pane.
    process->findChild<QRadioButton*>("radio1301")->click();
    Frame().SwitchToolPane(3);
    Frame().SwitchToolPane(2);
    process = dynamic_cast<CProcessView*>(Frame().ToolPaneWidget());
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(process->findChild<QRadioButton*>("radio1301")->isChecked());
    EXPECT_EQ(theProcessSettings.ProcessChoice, PROCESS_AVERAGE);
    EXPECT_TRUE(ui->messages.empty());
}
