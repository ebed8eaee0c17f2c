#pragma once
// The batch runs' windows: CDialogBatchProgress, the progress dialog that drives a CBatchRunner
// one file per timer tick (at least 17 ms apart), beside the other windows, which the run keeps
// the user's input from while it goes (the main window's menu bar and close excepted), and
// CFileDialogConv, the batch conversion's file dialog with its settings page beside the files.

#include "browser/BatchRunner.h"
#include "browser/ConvSettings.h"
#include "shell/RunStops.h"
#include "widgets/ui/FileDialogEx.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <map>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class CRunInputFence;

class CDialogBatchProgress : public QDialog, public IBatchProgress {
    Q_OBJECT
public:
    explicit CDialogBatchProgress(QWidget* parent = nullptr);
    ~CDialogBatchProgress() override;

    // Starts a run: the window opens when the runner begins, one file goes per tick, and `done`
    // is called once the run has ended, whichever way (also when nothing ran). While it goes
    // the user reaches this window, dialogs and the main window's menu bar only. The run is
    // registered in RunStops() until `done` has returned: the program's close stops it as 中止
    // does and waits for its end.
    void Run(CBatchRunner& runner, std::function<void()> done);
    // Ends a run still going now, before its next step (the runner's End finishes the outputs
    // and puts the document's rows back; a file whose rows are being measured is left), then
    // `done`. The window holds the runner only while it runs: whoever owns them calls this
    // before either goes.
    void Stop();
    bool Running() const { return m_pRunner != nullptr; }
    // The pacing between files, 17 ms (tests may set 0).
    int m_nPacingMs = kBatchPacingMs;

    // IBatchProgress
    void Open(const std::string& caption) override;
    void ShowInput(const std::string& name) override;
    void ShowOutput(const std::string& name) override;
    void ShowPercent(double percent) override;
    void Close() override;

    QPushButton* AbortButton() const { return m_abort; }
    QLabel* InputLabel() const { return m_input; }
    QLabel* OutputLabel() const { return m_output; }
    QLabel* PercentLabel() const { return m_percent; }
    QProgressBar* Bar() const { return m_bar; }

public slots:
    // Escape and the close box leave the run going.
    void reject() override {}
    void OnAbort();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Tick();
    void Finish();

    CBatchRunner* m_pRunner = nullptr;
    std::function<void()> m_done;
    QTimer* m_timer;
    QElapsedTimer m_last;
    QLabel* m_input;
    QLabel* m_output;
    QLabel* m_percent;
    QProgressBar* m_bar;
    QPushButton* m_abort;
    std::unique_ptr<CRunInputFence> m_fence;
    CRunStops::Registration m_runStop;
};

class CFileDialogConv : public CFileDialogEx {
    Q_OBJECT
public:
    CFileDialogConv(const QString& fileName, int filterIndex, QWidget* parent,
                    std::vector<std::string>* history);

    // The settings, preset by the caller before exec() and read after OK.
    CConvSettings m_s;
    // Whether the document shows figures (enables "表示図形描画").
    int m_bFigureDisplay = 0;
    void SetSourcePath(const QString& path) { m_strSourcePath = path; }

    // Controls by their old ids (tests and the handlers).
    QWidget* Control(int id) const;
    QCheckBox* Check(int id) const;
    QLineEdit* Edit(int id) const;

    // The controls take the members, and the members the controls. TakeValues returns the id
    // of the first edit that holds no number (its member is left alone), else 0.
    void ShowValues();
    int TakeValues();
    // TakeValues and マーク閾値; an edit that holds no number (or a threshold outside its range)
    // gets its message and the focus.
    bool TakeValuesChecked();
    void UpdateEnabling();

protected:
    void showEvent(QShowEvent* event) override;
    bool OnFileNameOK(const QString& path) override;

private:
    // マーク閾値 as typed: a non-number gets the data exchange's message and stays selected for
    // correction; a number outside its range gets the dialog's own and the previous value comes
    // back. False then.
    bool TakeMarkThreshold();
    QCheckBox* AddCheck(int id, const char* text);
    QLineEdit* AddEdit(int id, int width = 48);
    void OnCheck(int id);
    // A range edit or マーク閾値 left: false when its entry is refused.
    bool OnEdit(int id);

    std::map<int, QWidget*> m_controls;
    QButtonGroup* m_exist = nullptr;
    QButtonGroup* m_tiff = nullptr;
    QButtonGroup* m_fieldOrder = nullptr;
    QButtonGroup* m_fieldMode = nullptr;
    QButtonGroup* m_startColour = nullptr;
    QButtonGroup* m_endColour = nullptr;
    QComboBox* m_widthRescale = nullptr;
    QLabel* m_inputFrames = nullptr;
    bool m_bInitDone = false;
};
