/*
 * Provides three file dialogs built on QFileDialog and a helper that browses for an outside
 * program. CFileDialogMt picks several existing files: showEvent copies m_bSplitFields into its
 * checkbox, OnFileNameOK copies the box back, and done keeps the chosen paths when the dialog ends
 * Accepted. CFileDialogImage adds a row of four radio groups. Its first show checks buttons from
 * the preset fields, a depth click may disable colour tone, and OnFileNameOK writes the checked
 * ids back. CFileDialogSel opens one existing file in Qt's own dialog, and
 * BrowseForExternalProgram runs it and keeps the choice only if IsExecutableFile accepts it.
 */
#include "widgets/ui/OtherFileDialogs.h"

#include "browser/FileDialogLogic.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"
#include "shell/ProgramLocator.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Buttons get ids 0, 1, 2 … in the order of `texts`, which the checkedId tests below rely on. For
// example, {"Windows", "Mac"} gives Windows 0 and Mac 1. No button is checked here. The group is
// parented to `parent`, not the box.
QButtonGroup* RadioGroup(QWidget* parent, QHBoxLayout* row, const char* title,
                         std::initializer_list<const char*> texts)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(parent);
    int id = 0;
    for (const char* text : texts) {
        auto* radio = new QRadioButton(QString::fromUtf8(text), box);
        group->addButton(radio, id++);
        layout->addWidget(radio);
    }
    row->addWidget(box);
    return group;
}

// group->button returns null for an id not in the group, so such an id leaves the group as it was.
void Check(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CFileDialogMt::CFileDialogMt(const QString& defaultExt, const QString& fileName,
                             const std::string& filter, QWidget* parent,
                             std::vector<std::string>* history)
    : CFileDialogEx(1, defaultExt, fileName, Mode::OpenExisting, filter, parent, history,
                    QStringLiteral("選択(&S)"))
{
    // Runs after the base constructor, so it replaces the file mode the base set for OpenExisting
    // and lets several files be picked.
    setFileMode(QFileDialog::ExistingFiles);
    setWindowTitle(QStringLiteral("ファイル選択(複数可)"));
    m_split = new QCheckBox(
        QStringLiteral("ビデオのフレームを第一フィールドと第二フィールドに振り分ける"), this);
    m_split->setObjectName(QStringLiteral("SplitFields"));
    AddRow(m_split);
}

void CFileDialogMt::showEvent(QShowEvent* event)
{
    // Runs on every show, so a value changed between exec calls is shown. Any nonzero value checks
    // the box.
    m_split->setChecked(m_bSplitFields != 0);
    CFileDialogEx::showEvent(event);
}

bool CFileDialogMt::OnFileNameOK(const QString& path)
{
    if (!CFileDialogEx::OnFileNameOK(path))
        return false;
    // Stored only once the base accepts the name, so a refused name leaves the field unchanged.
    // The value is always 0 or 1.
    m_bSplitFields = m_split->isChecked() ? 1 : 0;
    return true;
}

void CFileDialogMt::done(int result)
{
    // Read before the base ends the dialog. On cancel, m_paths keeps its earlier value.
    if (result == QDialog::Accepted)
        m_paths = selectedFiles();
    CFileDialogEx::done(result);
}

// ---------------------------------------------------------------------------------------------

CFileDialogImage::CFileDialogImage(int noExistCheck, const QString& defaultExt,
                                   const QString& fileName, const std::string& filter,
                                   QWidget* parent, std::vector<std::string>* history)
    : CFileDialogEx(noExistCheck, defaultExt, fileName, Mode::Save, filter, parent, history,
                    QStringLiteral("保存(&S)"))
{
    setWindowTitle(QStringLiteral("保存モード＆形式選択可"));
    m_bReplaceExtension = 1;
    auto* row = new QHBoxLayout;
    m_depth = RadioGroup(this, row, "イメージモード",
                         {"フルカラー           24 bits", "インデックスカラー   8 bits"});
    m_tone = RadioGroup(this, row, "トーン", {"モノクローム", "カラー"});
    m_order = RadioGroup(this, row, "TIFF format", {"Windows", "Mac"});
    m_policy = RadioGroup(this, row, "同名のファイルがすでにあった場合には",
                          {"すべて上書き", "その時点でお伺い", "中止する"});
    AddRow(row);
    // idClicked fires only on user clicks, not on Check in showEvent, which is why showEvent sets
    // the colour button's state itself.
    connect(m_depth, &QButtonGroup::idClicked, this, [this] { OnDepthClicked(); });
}

void CFileDialogImage::showEvent(QShowEvent* event)
{
    // Presets apply only on the first show; a later exec keeps the user's choices. Any value other
    // than 1 checks button 0, and the policy always starts at 0 whatever m_nExistPolicy holds.
    if (!m_bInitDone) {
        m_bInitDone = true;
        Check(m_depth, m_nDepth == 1 ? 1 : 0);
        Check(m_tone, m_nTone == 1 ? 1 : 0);
        Check(m_order, m_nTiffOrder == 1 ? 1 : 0);
        Check(m_policy, 0);
        m_tone->button(1)->setEnabled(ImageToneColorEnabled(m_nDepth, m_bColorSource));
    }
    CFileDialogEx::showEvent(event);
}

void CFileDialogImage::OnDepthClicked()
{
    // When colour is not allowed for the new depth, tone is forced to monochrome in both the field
    // and the buttons.
    m_nDepth = m_depth->checkedId() == 0 ? 0 : 1;
    if (ImageToneColorEnabled(m_nDepth, m_bColorSource)) {
        m_tone->button(1)->setEnabled(true);
        return;
    }
    m_nTone = 0;
    Check(m_tone, 0);
    m_tone->button(1)->setEnabled(false);
}

bool CFileDialogImage::OnFileNameOK(const QString& path)
{
    if (!CFileDialogEx::OnFileNameOK(path))
        return false;
    // Each id other than 0 maps to 1, including -1 for nothing checked.
    m_nDepth = m_depth->checkedId() == 0 ? 0 : 1;
    m_nTone = m_tone->checkedId() == 0 ? 0 : 1;
    m_nTiffOrder = m_order->checkedId() == 0 ? 0 : 1;
    const int policy = m_policy->checkedId();
    // Ids 0 and 1 are kept; any other id, -1 included, becomes 2.
    m_nExistPolicy = policy == 0 ? 0 : policy == 1 ? 1 : 2;
    return true;
}

// ---------------------------------------------------------------------------------------------

CFileDialogSel::CFileDialogSel(const QString& filter, QWidget* parent, const QString& preset,
                               const QString& okText)
    : QFileDialog(parent)
{
    // Qt's own dialog is needed for the Accept label text and for the accept() override to take
    // effect.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    // An empty filter keeps Qt's default list of all files.
    if (!filter.isEmpty())
        setNameFilter(filter);
    if (!okText.isEmpty())
        setLabelText(QFileDialog::Accept, okText);
    TakeTypedNamesAsReturnDoes(*this);
    // Opens in the folder given, and stays open there.
    if (!preset.isEmpty() && QFileInfo(preset).isDir())
        setDirectory(preset);
}

void CFileDialogSel::accept()
{
    // The base accept is passed in as a callback for AnswerTypedName to call.
    AnswerTypedName(*this, [this] { QFileDialog::accept(); });
}

bool BrowseForExternalProgram(std::string& path, std::string& folder, const std::string& exeName,
                              QWidget* parent)
{
    // Starts in the first listed program folder that exists. If none exists, it starts in
    // /usr/bin, which is not checked.
    const ProgramSearchPlaces places = ProgramSearchPlaces::FromEnvironment();
    QString start = QStringLiteral("/usr/bin");
    for (const std::string& f : places.programFolders)
        if (QFileInfo(QString::fromStdString(f)).isDir()) {
            start = QString::fromStdString(f);
            break;
        }
    // Programs here carry no ".exe": any file may be chosen; it must be one that may run.
    CFileDialogSel dialog(QString(), parent, start, QStringLiteral("選択"));
    dialog.setWindowTitle(QString::fromStdString(
        platform::Format("アプリの選択：%s を探してください。", exeName.c_str())));
    // Checks that the list is non-empty before front() is taken.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const std::string chosen = dialog.selectedFiles().front().toStdString();
        if (IsExecutableFile(chosen)) {
            path = chosen;
            // Keeps the trailing '/', so "/opt/tool/run" gives "/opt/tool/". Without a '/', npos +
            // 1 wraps to 0 and the folder is empty.
            folder = chosen.substr(0, chosen.rfind('/') + 1);
            return true;
        }
        // After the message, control falls through to clear both outputs, so the user is not asked
        // again.
        platform::Beep(2);
        platform::MessageBox(platform::Format("File <%s> cannot be opened!\n", chosen.c_str()),
                             platform::kAppCaption, platform::Icon::Information);
    }
    // A cancel also clears both outputs, so the caller's earlier path is lost.
    path.clear();
    folder.clear();
    return false;
}
