#pragma once
// Dialog 242: the user describes an unknown raw file as an 8-bit monochrome image (width,
// height, header bytes and the direction of its rows). OK is refused, with a message, while the
// values could not be read from the file.

#include "widgets/ui/CodeDialog.h"

#include <cstdint>

class QLabel;
class QLineEdit;
class QRadioButton;

class CDialogRawImage : public CCodeDialog {
    Q_OBJECT
public:
    explicit CDialogRawImage(QWidget* parent = nullptr);

    // Set before showing; width, height, header size and direction are read back after OK.
    std::uint64_t m_fileSize = 0;
    QString m_info = " ext\n 1024 bytes";
    std::uint32_t m_width = 1;
    std::uint32_t m_height = 1;
    std::uint32_t m_headerSize = 0;
    int m_direction = 0;  // 0 top to bottom, 1 bottom to top

    QLineEdit* WidthEdit() const { return m_widthEdit; }
    QLineEdit* HeightEdit() const { return m_heightEdit; }
    QLineEdit* HeaderEdit() const { return m_headerEdit; }
    QRadioButton* BottomToTopButton() const { return m_bottomToTop; }
    // What OK does: checks the values and closes with OK when they may be tried.
    void OnOk();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool ReadNumber(QLineEdit* edit, std::uint32_t low, std::uint32_t& value);

    QLabel* m_infoLabel = nullptr;
    QLineEdit* m_widthEdit = nullptr;
    QLineEdit* m_heightEdit = nullptr;
    QLineEdit* m_headerEdit = nullptr;
    QRadioButton* m_topToBottom = nullptr;
    QRadioButton* m_bottomToTop = nullptr;
};
