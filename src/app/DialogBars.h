#pragma once
// The four floating dialog bars of the main window ("Zoom & Speed", "Image Tool Upper",
// "Image Tool Lower", the colour plate), the "FFT options" bar of the graph window, and the
// colour swatch edit that shows the painter's-palette cursor. Each bar is a thin window over
// its window-free object in src/shell, which holds the values and decisions.
//
// The dialog bars are tool windows of the main window: they float above it, never dock, and a
// bar asked to close is hidden (its object and window live on).

#include "shell/FigureKindBar.h"
#include "shell/ImageToolBar.h"
#include "shell/ZoomSpeedBar.h"

#include "widgets/ui/ListViewEx.h"

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QWidget>

#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class CUpDown;
class QSlider;

// An edit control that shows the painter's-palette cursor while the mouse is over it.
class CCursorEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CCursorEdit(QWidget* parent = nullptr);
    // The colour the edit is filled with.
    void SetFill(const QColor& color);
    QColor Fill() const { return m_fill; }
    static QCursor PaletteCursor();

signals:
    // The edit took the input focus, or was pressed in a window without the keyboard.
    void focused();

protected:
    void focusInEvent(QFocusEvent* event) override;
    // A press in a window that leaves the keyboard where it is enters the edit all the same.
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
};

// A floating tool window of the main window with a dialog bar's id.
class CDialogBar : public QWidget {
    Q_OBJECT
public:
    CDialogBar(int id, const QString& title, QWidget* frame);
    int Id() const { return m_id; }
    // Right edge `dx` and bottom edge `dy` inside the screen.
    void PlaceInside(int dx, int dy);

signals:
    void closeRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_id;
};

// A slider's scale: each text stands centred on its value's tick, where the slider's style puts
// the tick, and follows the slider when it is resized or moved.
class CSliderScale : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        int value;
        QString text;
    };
    CSliderScale(QSlider* slider, std::vector<Mark> marks, QWidget* parent);

    int MarkCount() const { return static_cast<int>(m_marks.size()); }
    const Mark& MarkAt(int i) const { return m_marks[static_cast<std::size_t>(i)]; }
    // Where mark i's text stands, in this widget's coordinates.
    QRect MarkRect(int i) const;
    // Half the wider end text: how far the texts reach past the slider's end ticks.
    int Overhang() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The x of a value's tick, in this widget's coordinates.
    int TickX(int value) const;

    QSlider* m_slider;
    std::vector<Mark> m_marks;
};

class CZoomSpeedBarWnd : public CDialogBar, public CZoomSpeedBar::View {
    Q_OBJECT
public:
    explicit CZoomSpeedBarWnd(QWidget* frame);
    ~CZoomSpeedBarWnd() override;

    void SetZoomRange(int minimum, int maximum) override;
    void ShowValues() override;
    void ShowFrameTime(const std::string& text) override;
    void ShowIntensity(const std::string& original, const std::string& onScreen) override;

    QSlider* ZoomSlider() const { return m_zoom; }
    QSlider* SpeedSlider() const { return m_speed; }
    QSlider* ShiftSlider() const { return m_shift; }
    CSliderScale* ZoomScale() const { return m_zoomScale; }
    CSliderScale* ShiftScale() const { return m_shiftScale; }
    QCheckBox* OriginalCheck() const { return m_original; }
    QLabel* SpeedLabel() const { return m_speedLabel; }
    QLabel* FrameTimeLabel() const { return m_frameTime; }
    QLabel* OriginalLabel() const { return m_originalValue; }
    QLabel* OnScreenLabel() const { return m_onScreenValue; }

private:
    void OnSliderMoved();

    QSlider* m_zoom = nullptr;
    QSlider* m_speed = nullptr;
    QSlider* m_shift = nullptr;
    CSliderScale* m_zoomScale = nullptr;
    CSliderScale* m_shiftScale = nullptr;
    QCheckBox* m_original = nullptr;
    QLabel* m_speedLabel = nullptr;
    QLabel* m_frameTime = nullptr;
    QLabel* m_originalValue = nullptr;
    QLabel* m_onScreenValue = nullptr;
    bool m_showing = false;
};

class CImageToolUpperWnd : public CDialogBar, public CImageToolUpper::View {
    Q_OBJECT
public:
    explicit CImageToolUpperWnd(QWidget* frame);
    ~CImageToolUpperWnd() override;

    void ShowValues() override;
    void RepaintSwatch() override;
    void RepaintColorPlate() override;
    void ShowCursorTexts(const std::string& position, const std::string& color) override;
    void ShowFigureTexts(const std::string& description, const CFigureFields& f) override;
    void EnableFigureFields(bool on) override;

    // The controls as they stand, for reading back.
    CImageToolUpper::ControlTexts ControlTexts() const;
    // 適用 is the control of the apply command: it is enabled while the command is.
    void FollowApplyCommand(QAction* apply);

    CCursorEdit* Swatch() const { return m_swatch; }
    // R, G, B and mono: edits with up-down arrows.
    QLineEdit* ColorEdit(int field) const { return m_colorEdits[field]; }
    CUpDown* ColorArrows(int field) const { return m_colorArrows[field]; }
    QRadioButton* RgbButton() const { return m_rgb; }
    QRadioButton* MonoButton() const { return m_mono; }
    QCheckBox* PlateCheck() const { return m_plate; }
    QLabel* PositionLabel() const { return m_position; }
    QLabel* PixelLabel() const { return m_pixel; }
    QLabel* DescriptionLabel() const { return m_description; }
    QLineEdit* FieldEdit(int i) const { return m_fieldEdits[i]; }
    QLabel* FieldLabel(int i) const { return m_fieldLabels[i]; }
    QRadioButton* PixelUnits() const { return m_pixels; }
    QRadioButton* RealUnits() const { return m_real; }
    QPushButton* ApplyButton() const { return m_apply; }

signals:
    // "Color plate On/Off" was clicked.
    void colorPlateToggled();

private:
    void OnUnitsClicked(int units);

    CCursorEdit* m_swatch = nullptr;
    QLineEdit* m_colorEdits[4] = {};
    CUpDown* m_colorArrows[4] = {};
    QRadioButton* m_rgb = nullptr;
    QRadioButton* m_mono = nullptr;
    QCheckBox* m_plate = nullptr;
    QLabel* m_position = nullptr;
    QLabel* m_pixel = nullptr;
    QRadioButton* m_pixels = nullptr;
    QRadioButton* m_real = nullptr;
    QLabel* m_description = nullptr;
    // Hy, Vx, width, height, angle
    QLineEdit* m_fieldEdits[5] = {};
    // the width and height labels
    QLabel* m_fieldLabels[2] = {};
    QPushButton* m_apply = nullptr;
    bool m_showing = false;
};

// The figure-kind list's rows read from the bar's object.
class CFigureKindModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CFigureKindModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void Reset();
    void RowChanged(int row);
};

class CFigureKindList : public CListCtrlEx {
    Q_OBJECT
public:
    explicit CFigureKindList(QWidget* parent = nullptr);
    // Clicks on a row's state image toggle the row (on by default).
    void SetStateClicks(bool on) { m_bStateClicks = on; }
    // Whether a point of the viewport lies on a row's state image.
    bool OnStateImage(const QPoint& point) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool m_bStateClicks = true;
};

class CImageToolLowerWnd : public CDialogBar, public CFigureKindBar::View {
    Q_OBJECT
public:
    explicit CImageToolLowerWnd(QWidget* frame);
    ~CImageToolLowerWnd() override;

    void RowsReset() override;
    void RowChanged(int row) override;
    void EnsureVisible(int row) override;
    void ShowLayerValues() override;
    void ShowLayerCheck(int layer) override;

    CFigureKindList* List() const { return m_list; }
    CFigureKindModel* Model() const { return m_model; }
    QRadioButton* LayerButton(int layer) const { return m_layerButtons[layer]; }
    QCheckBox* LayerCheck(int layer) const { return m_layerChecks[layer]; }

private:
    void SyncSelection();

    CFigureKindList* m_list = nullptr;
    CFigureKindModel* m_model = nullptr;
    QRadioButton* m_layerButtons[2] = {};
    QCheckBox* m_layerChecks[2] = {};
    bool m_syncing = false;
};

class CColorPlateBarWnd : public CDialogBar {
    Q_OBJECT
public:
    explicit CColorPlateBarWnd(QWidget* frame);
    CCursorEdit* Plate() const { return m_plate; }
    void Repaint();

private:
    CCursorEdit* m_plate = nullptr;
};

class CFftOptionsBarWnd : public QWidget, public CFftOptionsBar::View {
    Q_OBJECT
public:
    CFftOptionsBarWnd(CFftOptionsBar& bar, QWidget* parent);
    ~CFftOptionsBarWnd() override;
    void SetRange(int minimum, int maximum) override;
    void ShowScale(int scale) override;
    QSlider* Slider() const { return m_slider; }
    QPushButton* FftButton() const { return m_fft; }
    QPushButton* InverseButton() const { return m_ifft; }

private:
    CFftOptionsBar& m_bar;
    QSlider* m_slider = nullptr;
    QPushButton* m_fft = nullptr;
    QPushButton* m_ifft = nullptr;
    bool m_showing = false;
};
