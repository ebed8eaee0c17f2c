#pragma once
// CDialogAviRate (dialog 286): the new playback rate of an existing AVI file. The caller fills
// in the file name and the file's current rates, frame count and size.

#include "widgets/ui/AviDialogSupport.h"

#include <QDialog>
#include <optional>

class QLabel;

class CDialogAviRate : public QDialog {
    Q_OBJECT
public:
    explicit CDialogAviRate(QWidget* parent = nullptr);

    bool UpdateData(bool save);
    void OnUpdate();
    // The rate of the choice, or the custom rate.
    double SelectedRate() const;

    // The rate-rewrite command's use: the dialog with the rewrite settings; on "書き換え" they
    // are stored and the chosen rate is returned.
    static std::optional<double> Ask(QWidget* parent, const QString& fileName, const QString& info);

    QString m_strFileName = "File name";
    QString m_strInfo;
    int m_nRateChoice = 1;
    double m_dCustomRate = 30.0;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_fileLabel;
    QLabel* m_infoLabel;
    avidialogs::RateChoiceControls m_rate;
    bool m_started = false;
};
