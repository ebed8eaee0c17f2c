#include "widgets/ui/FileDialogEx.h"

#include "browser/FileDialogLogic.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/RecentFolders.h"
#include "platform/Ui.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/OverwriteDialog.h"
#include "widgets/ui/TemplateSize.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <climits>

namespace {

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// The history of dialogs whose caller keeps none; it starts at the current folder.
std::vector<std::string>& SharedHistory()
{
    static std::vector<std::string> history = [] {
        std::vector<std::string> h(10);
        const QString current = QDir::currentPath();
        h[0] = current.isEmpty() ? std::string("/") : WithSlash(current).toStdString();
        return h;
    }();
    return history;
}

// Qt reads a filter's patterns from its last parentheses, separated by blanks: the patterns
// written after each text go there.
QStringList NameFilters(const std::vector<FileFilter>& types)
{
    QStringList list;
    for (const FileFilter& f : types) {
        QString patterns;
        for (const std::string& p : f.patterns)
            patterns += (patterns.isEmpty() ? "" : " ") + QString::fromStdString(p);
        QString text = QString::fromStdString(f.description);
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (text.endsWith(QLatin1Char(')')) && open >= 0)
            text = text.left(open) + "(" + patterns + ")";
        else
            text += " (" + patterns + ")";
        list << text;
    }
    return list;
}

bool IsPattern(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

QLineEdit* NameBox(const QFileDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The next name typed replaces the one refused or taken.
void BackToNameBox(QLineEdit& edit)
{
    edit.setFocus(Qt::OtherFocusReason);
    edit.selectAll();
}

// The name box's completion list goes with the name it completed. Its prefix goes too: the
// completer would open the list again for it once the folder entered has been read.
void CloseCompletionList(QLineEdit& edit)
{
    QCompleter* completer = edit.completer();
    if (!completer)
        return;
    completer->setCompletionPrefix(QString());
    completer->popup()->hide();
}

// The refusal of a folder that does not exist, typed or named with a file.
void ReportMissingFolder(const QString& folder)
{
    platform::Beep(2);
    platform::MessageBox(
        platform::Format(kMissingFolderMessage, WithSlash(folder).toStdString().c_str()),
        platform::kAppCaption, platform::Icon::Warning);
}

// Keeps the answer button and the completion list of one dialog to what the user types.
class TypedNameRules : public QObject {
public:
    explicit TypedNameRules(QFileDialog& dialog)
        : QObject(&dialog),
          m_dialog(dialog),
          m_edit(NameBox(dialog)),
          m_accept(AnswerButton(dialog))
    {
        if (!m_edit)
            return;
        if (m_accept) {
            m_ownText = static_cast<QAbstractButton*>(m_accept.data())->text();
            // Qt greys the button again on its own occasions (a new folder, a new type), and
            // renames it "Open" for a folder in the name box or the list, an empty box and a
            // folder entered. Its handlers run first (connected when the dialog was made).
            m_accept->installEventFilter(this);
            connect(m_edit, &QLineEdit::textChanged, this, &TypedNameRules::KeepAcceptEnabled);
            connect(m_edit, &QLineEdit::textChanged, this, &TypedNameRules::KeepOwnText);
            connect(&dialog, &QFileDialog::directoryEntered, this, &TypedNameRules::KeepOwnText);
            connect(&dialog, &QFileDialog::currentChanged, this, &TypedNameRules::KeepOwnText);
            connect(&dialog, &QFileDialog::filterSelected, this, &TypedNameRules::KeepOwnText);
            if (auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
                if (QItemSelectionModel* rows = files->selectionModel())
                    connect(rows, &QItemSelectionModel::selectionChanged, this,
                            &TypedNameRules::KeepOwnText);
        }
        if (QCompleter* completer = m_edit->completer()) {
            // Filters run latest first: this one sees a press before the completer hides the
            // list and drops it. Qt's own replay (on the platforms that have one) is left to
            // this filter, so that a press never arrives twice.
            m_popup = completer->popup();
            m_popup->setAttribute(Qt::WA_NoMouseReplay);
            m_popup->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_accept && event->type() == QEvent::EnabledChange)
            KeepAcceptEnabled();
        else if (watched == m_accept && event->type() == QEvent::Paint)
            KeepOwnText();  // whatever occasion renamed it, the user reads the dialog's own
        else if (watched == m_popup && event->type() == QEvent::MouseButtonPress)
            return ReplayOutsidePress(*static_cast<QMouseEvent*>(event));
        return false;
    }

private:
    // Return in the name box reaches accept() whatever Qt's button shows; the button does the
    // same for every name the box holds. An empty box keeps Qt's grey (nothing to take).
    void KeepAcceptEnabled()
    {
        if (m_accept && !m_accept->isEnabled() && !m_edit->text().isEmpty())
            m_accept->setEnabled(true);
    }

    // The button reads what the caller gave the dialog, whatever the name box holds.
    void KeepOwnText()
    {
        auto* button = qobject_cast<QAbstractButton*>(m_accept.data());
        if (button && button->text() != m_ownText)
            button->setText(m_ownText);
    }

    // A press on the dialog outside the completion list closes the list and goes on to what
    // was pressed, as the name box's list of the platform does.
    bool ReplayOutsidePress(const QMouseEvent& press)
    {
        const QPoint global = press.globalPosition().toPoint();
        QWindow* window = m_dialog.windowHandle();
        if (m_popup->rect().contains(m_popup->mapFromGlobal(global)) || !window ||
            !m_dialog.rect().contains(m_dialog.mapFromGlobal(global)))
            return false;
        m_popup->hide();
        const QPointF local = window->mapFromGlobal(global);
        QMouseEvent replay(QEvent::MouseButtonPress, local, local, press.globalPosition(),
                           press.button(), press.buttons(), press.modifiers(),
                           press.pointingDevice());
        QCoreApplication::sendEvent(window, &replay);
        return true;
    }

    QFileDialog& m_dialog;
    QLineEdit* m_edit;
    // As widgets: the button's own destruction passes this filter once it is no button.
    QPointer<QWidget> m_accept;
    QString m_ownText;
    QPointer<QWidget> m_popup;
};

}  // namespace

QAbstractButton* AnswerButton(const QFileDialog& dialog)
{
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
        for (QAbstractButton* button : buttons->buttons())
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return button;
    return nullptr;
}

bool TakeTypedFolderOrPattern(QFileDialog& dialog)
{
    // What the name box holds counts: Qt's selectedFiles() prefers the rows its completion
    // selected in the list while the name was typed ("../" selects the folder above), and gives
    // a folder's name the default extension unless the program's working folder holds a folder
    // of that name.
    QLineEdit* edit = NameBox(dialog);
    if (!edit)
        return false;
    const QString text = edit->text();
    const bool several = text.contains(QLatin1Char('"'));
    QStringList typed;
    if (several) {
        // "a.bmp" "b.bmp": every other piece is a name.
        const QStringList pieces = text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < pieces.size(); i += 2)
            typed << pieces.at(i);
    } else {
        typed << text;
    }
    // Above "/" (the computer's drives) a name starts from the root, as Qt's own dialog takes it.
    const QDir shown = dialog.directory().isAbsolute() ? dialog.directory() : QDir::root();
    for (QString name : typed) {
        if (name.isEmpty())
            continue;
        if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
            name = QDir::homePath() + name.mid(1);
        // Relative to the folder shown, unless typed from the root.
        const QString full = QDir::cleanPath(shown.absoluteFilePath(name));
        const QFileInfo path(full);
        const bool pattern = IsPattern(path.fileName());
        // Names in a list are files or patterns.
        const bool folder =
            !several && !pattern && (name.endsWith(QLatin1Char('/')) || path.isDir());
        const QString where = folder ? full : path.absolutePath();
        if (!pattern && !folder && (several || QFileInfo(where).isDir()))
            continue;  // a file: Qt's dialog and the checks take it
        // The rows the completion selected are no choice.
        if (auto* files = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView")))
            files->selectionModel()->clear();
        if (!QFileInfo(where).isDir()) {
            ReportMissingFolder(where);
            BackToNameBox(*edit);
            return true;
        }
        if (QDir(where) != shown)
            dialog.setDirectory(where);
        if (folder) {
            edit->clear();
            CloseCompletionList(*edit);
            edit->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            model->setNameFilters({path.fileName()});
        // The folder is shown now; the name box keeps the pattern (a list of names stays).
        if (!several && text != path.fileName())
            edit->setText(path.fileName());
        BackToNameBox(*edit);
        return true;
    }
    return false;
}

void AnswerTypedName(QFileDialog& dialog, const std::function<void()>& answer)
{
    if (TakeTypedFolderOrPattern(dialog))
        return;
    answer();
    QLineEdit* edit = NameBox(dialog);
    if (!edit || !dialog.isVisible())
        return;
    // A click leaves the keyboard on the answer button (and Qt greys it for the new text).
    QWidget* focus = dialog.focusWidget();
    if (focus && focus != edit && focus != AnswerButton(dialog))
        return;
    BackToNameBox(*edit);
}

void TakeTypedNamesAsReturnDoes(QFileDialog& dialog)
{
    new TypedNameRules(dialog);
}

CFileDialogEx::CFileDialogEx(int noExistCheck, const QString& defaultExt, const QString& fileName,
                             Mode mode, const std::string& filter, QWidget* parent,
                             std::vector<std::string>* history, const QString& okText)
    : QFileDialog(parent),
      m_bNoExistCheck(noExistCheck),
      m_history(history ? history : &SharedHistory())
{
    // The program asks about existing files itself, with its own dialog.
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    setAcceptMode(mode == Mode::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    setFileMode(mode == Mode::OpenExisting ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    m_typeCombo = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const std::vector<FileFilter> types = ParseFileFilter(filter);
    if (!types.empty()) {
        setNameFilters(NameFilters(types));
        // Qt shows its own form of each filter (blanks simplified, the patterns it filters by);
        // the list shows each type as its text gives it.
        const int shown = m_typeCombo ? m_typeCombo->count() : 0;
        for (int i = 0; i < shown && i < static_cast<int>(types.size()); ++i)
            m_typeCombo->setItemText(i, QString::fromStdString(types[i].description));
    }
    if (!defaultExt.isEmpty())
        setDefaultSuffix(defaultExt);
    if (!okText.isEmpty())
        setLabelText(QFileDialog::Accept, okText);
    TakeTypedNamesAsReturnDoes(*this);

    QStringList folders;
    for (const std::string& entry : *m_history) {
        if (entry.empty())
            break;
        folders << QString::fromStdString(entry);
    }
    setHistory(folders);
    if (!folders.isEmpty() && QFileInfo(folders.front()).isDir())
        setDirectory(folders.front());
    if (!fileName.isEmpty())
        selectFile(fileName);
    connect(this, &QFileDialog::filterSelected, this, &CFileDialogEx::OnTypeChange);
    if (m_typeCombo)
        m_typeCombo->installEventFilter(this);

    // The current folder and the history, over the width of the dialog.
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Current Dir:"), this));
    m_currentDir = new QLabel(this);
    m_currentDir->setObjectName(QStringLiteral("CurrentDir"));
    m_currentDir->setTextFormat(Qt::PlainText);
    m_currentDir->setTextInteractionFlags(Qt::TextSelectableByMouse);
    folderRow->addWidget(m_currentDir, 1);
    AddRow(folderRow);
    auto* historyRow = new QHBoxLayout;
    historyRow->addWidget(new QLabel(QStringLiteral("History:"), this));
    m_historyCombo = new QComboBox(this);
    m_historyCombo->setObjectName(QStringLiteral("HistoryCombo"));
    m_historyCombo->setEditable(true);
    m_historyCombo->setInsertPolicy(QComboBox::NoInsert);
    m_historyCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    historyRow->addWidget(m_historyCombo, 1);
    m_memo = new QPushButton(QStringLiteral("↓メモる"), this);
    m_go = new QPushButton(QStringLiteral(" ↑選択 "), this);
    for (QPushButton* b : {m_memo, m_go}) {
        b->setAutoDefault(false);
        historyRow->addWidget(b);
    }
    AddRow(historyRow);
    FillHistoryCombo();
    connect(m_historyCombo, &QComboBox::activated, this,
            [this](int index) { GoToFolder(m_historyCombo->itemText(index)); });
    connect(m_memo, &QPushButton::clicked, this, &CFileDialogEx::OnMemo);
    connect(m_go, &QPushButton::clicked, this,
            [this] { GoToFolder(m_historyCombo->currentText()); });
    // Qt's dialog says directoryEntered only for some of its moves (not for a typed folder,
    // Back, Forward or setDirectory); its model's root path follows every one.
    if (auto* model = findChild<QFileSystemModel*>())
        connect(model, &QFileSystemModel::rootPathChanged, this,
                [this] { OnFolderChange(ShownFolder()); });
    else
        connect(this, &QFileDialog::directoryEntered, this,
                [this] { OnFolderChange(ShownFolder()); });
    OnFolderChange(ShownFolder());
}

void CFileDialogEx::AddRow(QLayout* row)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
}

void CFileDialogEx::AddRow(QWidget* widget)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
}

void CFileDialogEx::FillHistoryCombo()
{
    m_historyCombo->clear();
    for (const std::string& entry : *m_history) {
        if (entry.empty())
            break;
        m_historyCombo->addItem(QString::fromStdString(entry));
    }
    m_historyCombo->setCurrentIndex(0);
}

QString CFileDialogEx::ShownFolder() const
{
    // Above "/" the dialog lists the computer's drives: its path is then "." and no folder.
    const QDir shown = directory();
    return shown.isAbsolute() ? shown.absolutePath() : QString();
}

void CFileDialogEx::OnFolderChange(const QString& folder)
{
    ShowShortened(*m_currentDir, folder.isEmpty() ? folder : WithSlash(folder), TextCut::Middle);
}

void CFileDialogEx::OnMemo()
{
    // An empty entry would end the history.
    if (WholeText(*m_currentDir).isEmpty())
        return;
    PromoteFolder(*m_history, WholeText(*m_currentDir).toStdString(),
                  std::max<std::size_t>(m_history->size(), 1));
    FillHistoryCombo();
}

void CFileDialogEx::GoToFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // The typed name stays.
    QLineEdit* edit = FileNameEdit();
    const QString typed = edit ? edit->text() : QString();
    setDirectory(folder);
    OnFolderChange(ShownFolder());
    if (edit)
        edit->setText(typed);
}

int CFileDialogEx::FilterIndex() const
{
    return m_typeCombo ? m_typeCombo->currentIndex() + 1 : 0;
}

void CFileDialogEx::SetFilterIndex(int index)
{
    if (!m_typeCombo || index < 1 || index > m_typeCombo->count())
        return;
    // A type preset (the one the last write used) is not a type chosen: Qt's dialog gives the
    // name that type's extension ("profile.*" for all files), but the name stays as given.
    QLineEdit* edit = FileNameEdit();
    const QString name = edit ? edit->text() : QString();
    // Qt finds the type by the text shown (every list's texts differ).
    selectNameFilter(m_typeCombo->itemText(index - 1));
    if (edit && edit->text() != name)
        edit->setText(name);
}

QLineEdit* CFileDialogEx::FileNameEdit() const
{
    return NameBox(*this);
}

QString CFileDialogEx::GetFolder() const
{
    return m_history->empty() ? QString() : QString::fromStdString(m_history->front());
}

void CFileDialogEx::accept()
{
    AnswerTypedName(*this, [this] { QFileDialog::accept(); });
}

void CFileDialogEx::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!CEntryEdit::EntriesTaken(this) || TakeTypedFolderOrPattern(*this))
            return;
        const QString path = selectedFiles().value(0);
        if (path.isEmpty() || !OnFileNameOK(path))
            return;  // stays open for another choice
        m_strPath = path;
        PromoteFolder(*m_history, WithSlash(QFileInfo(path).absolutePath()).toStdString(),
                      std::max<std::size_t>(m_history->size(), 1));
    }
    QFileDialog::done(result);
}

bool CFileDialogEx::OnFileNameOK(const QString& path)
{
    // The choice of the plain dialog holds for one check.
    const int backup = m_bBackupChoice;
    m_bBackupChoice = 1;
    const QFileInfo info(path);
    const QString folder = WithSlash(info.absolutePath());
    const QString name = info.fileName();
    if (name.isEmpty())
        return false;
    // Qt's dialog takes a name in a folder that does not exist; nothing could be written there.
    if (!QFileInfo(info.absolutePath()).isDir()) {
        ReportMissingFolder(folder);
        return false;
    }
    if (SameSourcePath(m_strSourcePath.toStdString(), path.toStdString())) {
        platform::Beep(2);
        platform::MessageBox(
            platform::Format("Input file path\n\t%s\nand outupt file path\n\t%s\nare the same!\n"
                             "Change the output path (folder and/or file name).\n",
                             m_strSourcePath.toStdString().c_str(), path.toStdString().c_str()),
            platform::kAppCaption, platform::Icon::Warning);
        return false;
    }
    if (m_bNoExistCheck || !info.exists())
        return true;
    if (backup) {
        CBackupOverwriteDialog dialog(this);
        return dialog.SetFileStatus(name.toStdString(), folder.toStdString()) &&
               dialog.exec() == QDialog::Accepted;
    }
    COverwriteDialog dialog(this);
    return dialog.SetFileStatus(name.toStdString(), folder.toStdString()) &&
           dialog.exec() == QDialog::Accepted;
}

bool CFileDialogEx::eventFilter(QObject* watched, QEvent* event)
{
    // Every choice of a file type begins with a press, key or wheel on the type box: the name
    // as it stands then is the one OnTypeChange decides on.
    if (watched == m_typeCombo && FileNameEdit()) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                m_nameBeforeTypeChange = FileNameEdit()->text();
                break;
            default:
                break;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

void CFileDialogEx::OnTypeChange(const QString& filter)
{
    QLineEdit* edit = FileNameEdit();
    if (!edit)
        return;
    // Qt's dialog has already given the name the type's first extension ("*" for all files);
    // the name goes back to what it was, and gets the extension only when asked to.
    QString name = m_nameBeforeTypeChange.value_or(edit->text());
    m_nameBeforeTypeChange.reset();
    const std::string ext = FilterExtension(filter.toStdString());
    if (m_bReplaceExtension && !name.isEmpty() && !ext.empty())
        name = QString::fromStdString(ReplaceExtension(name.toStdString(), ext));
    if (edit->text() != name)
        edit->setText(name);
}

// ---------------------------------------------------------------------------------------------

CFileDialogDsave::CFileDialogDsave(int noExistCheck, const QString& defaultExt,
                                   const QString& fileName, const std::string& filter,
                                   QWidget* parent, std::vector<std::string>* history)
    : CFileDialogEx(noExistCheck, defaultExt, fileName, Mode::Save, filter, parent, history,
                    QString::fromUtf8("Save(&S)"))
{
    setWindowTitle("Divide image data and save as...");
    m_total = new QLabel(this);
    m_total->setObjectName(QStringLiteral("TotalFrames"));
    auto* frames = new CEntryEdit(this);
    auto* files = new CEntryEdit(this);
    m_frames = frames;
    m_frames->setObjectName(QStringLiteral("FramesPerFile"));
    m_files = files;
    m_files->setObjectName(QStringLiteral("FileCount"));
    for (QLineEdit* edit : {m_frames, m_files}) {
        edit->setValidator(new QIntValidator(0, 99999999, edit));
        edit->setMaximumWidth(fontMetrics().averageCharWidth() * 10 + 16);
    }
    frames->SetCheck([this] { return OnFramesEdited(); });
    files->SetCheck([this] { return OnFilesEdited(); });

    auto* row = new QHBoxLayout;
    row->addWidget(m_total);
    row->addWidget(
        new QLabel("指定のコマ数ごとに分割して，別々のファイルに保存　　　　　指定コマ数：", this));
    row->addWidget(m_frames);
    row->addWidget(new QLabel("分割数：", this));
    row->addWidget(m_files);
    row->addStretch(1);
    AddRow(row);
}

void CFileDialogDsave::showEvent(QShowEvent* event)
{
    if (!m_bInitDone) {
        m_bInitDone = true;
        m_nFileCount = 1;
        m_nFramesPerFile = m_nTotalFrames;
        m_total->setText(QString::fromStdString(
            platform::Format("The total number of frame lines is  %d. ", m_nTotalFrames)));
        ShowValues();
    }
    CFileDialogEx::showEvent(event);
}

bool CFileDialogDsave::TakeValues()
{
    // The edits take digits only, but one left empty holds no number: the data exchange's
    // message, and the values stay as they were.
    std::optional<int> read[2];
    QLineEdit* edits[2] = {m_frames, m_files};
    for (int i = 0; i < 2; ++i) {
        read[i] = platform::CheckIntField(edits[i]->text().toStdString(), INT_MIN, INT_MAX);
        if (!read[i]) {
            ReturnToEntry(edits[i]);
            return false;
        }
    }
    m_nFramesPerFile = *read[0];
    m_nFileCount = *read[1];
    return true;
}

void CFileDialogDsave::ShowValues()
{
    m_frames->setText(QString::number(m_nFramesPerFile));
    m_files->setText(QString::number(m_nFileCount));
}

bool CFileDialogDsave::OnFramesEdited()
{
    if (!TakeValues())
        return false;
    const SplitCounts c = SplitByFrames(m_nTotalFrames, m_nFramesPerFile);
    m_nFramesPerFile = c.framesPerFile;
    m_nFileCount = c.fileCount;
    ShowValues();
    return true;
}

bool CFileDialogDsave::OnFilesEdited()
{
    if (!TakeValues())
        return false;
    const SplitCounts c = SplitByFiles(m_nTotalFrames, m_nFramesPerFile, m_nFileCount);
    m_nFramesPerFile = c.framesPerFile;
    m_nFileCount = c.fileCount;
    ShowValues();
    return true;
}

bool CFileDialogDsave::OnFileNameOK(const QString& path)
{
    if (!CFileDialogEx::OnFileNameOK(path))
        return false;
    // A number typed but not yet confirmed: the two must still cover every row.
    if (!TakeValues())
        return false;
    const SplitCounts typed{m_nFramesPerFile, m_nFileCount};
    if (SplitByFiles(m_nTotalFrames, typed.framesPerFile, typed.fileCount) != typed) {
        const SplitCounts c = SplitByFrames(m_nTotalFrames, m_nFramesPerFile);
        m_nFramesPerFile = c.framesPerFile;
        m_nFileCount = c.fileCount;
    }
    return true;
}
