#pragma once
// "ﾊﾞｰｼﾞｮﾝ情報(Zorvel)": the icon, the release and an OK button.

#include <QDialog>

class CAboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* parent = nullptr);
    static const char* const kReleaseText;
    static const char* const kFurtherText;
};
