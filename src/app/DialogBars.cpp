/*
 * Builds the floating tool windows (dialog bars) and the FFT options strip in Qt, each a view over
 * a bar object. That object comes from an accessor such as ZoomSpeedBar(), ImageToolUpper() or
 * FigureKindBar(), or is passed in. Each window registers itself with SetView in its constructor
 * and unregisters in its destructor; user input goes to the bar object, and the window's Show…
 * methods write the bar's values back into the controls. An m_showing or m_syncing flag is held
 * while a window writes its own controls, so the signals those writes raise are not passed back as
 * user edits. CSliderScale draws texts above a slider at the handle centres, and CCursorEdit is a
 * read-only edit used as a colour swatch.
 */
#include "app/DialogBars.h"

#include "app/ToolWindowFocus.h"

#include "figure/ToolTable.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/ToolIcons.h"
#include "widgets/ui/WindowManagerInfo.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString ToQ(const std::string& s)
{
    return QString::fromStdString(s);
}

QColor FromColorRef(COLORREF c)
{
    // Only red, green and blue are taken; the QColor is fully opaque.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QSlider* MakeSlider(const char* name, int minimum, int maximum, QWidget* parent)
{
    // The tick interval and page step are both 1, so every value has its own tick and a page click
    // moves one value.
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(minimum, maximum);
    s->setTickPosition(QSlider::TicksBelow);
    s->setTickInterval(1);
    s->setPageStep(1);
    return s;
}

// Scale texts are set a little smaller than the bar's other texts.
void UseScaleFont(QWidget* w)
{
    QFont f = w->font();
    // For example, a 10-point font becomes 8.5 points.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    w->setFont(f);
}

QLabel* ScaleLabel(const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    UseScaleFont(l);
    return l;
}

// The slider's style option with the handle at `value`.
QStyleOptionSlider SliderOption(const QSlider* s, int value)
{
    // Only the option is built and nothing is painted, so the style can report where the handle
    // would sit for any value without moving the slider.
    QStyleOptionSlider o;
    o.initFrom(s);
    o.subControls = QStyle::SC_None;
    o.orientation = s->orientation();
    o.minimum = s->minimum();
    o.maximum = s->maximum();
    o.sliderPosition = value;
    o.sliderValue = value;
    o.tickPosition = s->tickPosition();
    o.tickInterval = s->tickInterval();
    o.singleStep = s->singleStep();
    o.pageStep = s->pageStep();
    // Follows QSlider's own rule: the appearance is inverted when the inverted flag differs from
    // right-to-left layout.
    o.upsideDown = s->invertedAppearance() != (o.direction == Qt::RightToLeft);
    return o;
}

// The 16-pixel state images: image layer grey, reference layer green; red fill for a row marked
// for registration; a check mark for a shown kind.
QList<QPixmap> MakeStateImages()
{
    QList<QPixmap> images;
    for (int i = 0; i < 8; ++i) {
        // The index's bits are: bit 0 checked, bit 1 marked, bit 2 reference. For example, image 5
        // is a checked, unmarked reference row.
        const bool checked = i & 1, marked = i & 2, reference = i & 4;
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box(2.5, 2.5, 11, 11);
        p.setPen(QPen(reference ? QColor(20, 150, 60) : QColor(128, 128, 128), 1.5));
        p.setBrush(marked ? QColor(230, 40, 40) : QColor(255, 255, 255));
        p.drawRect(box);
        if (checked) {
            p.setPen(QPen(marked ? Qt::white : Qt::black, 1.8, Qt::SolidLine, Qt::RoundCap,
                          Qt::RoundJoin));
            p.drawPolyline(QPolygonF{{4.5, 8.0}, {7.0, 10.8}, {11.8, 4.8}});
        }
        images.push_back(pm);
    }
    return images;
}

// A custom role through which the model hands the kind's colour to the delegate. The model answers
// it in every column, but the delegate only paints it in column 2.
constexpr int kColorRole = Qt::UserRole + 200;

// Draws a row as the list does, then fills the colour column with the kind's colour.
class CFigureKindDelegate : public CListExDelegate {
public:
    using CListExDelegate::CListExDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        CListExDelegate::paint(p, option, index);
        if (index.column() == 2)
            p->fillRect(option.rect.adjusted(1, 1, -1, -1), index.data(kColorRole).value<QColor>());
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCursorEdit

CCursorEdit::CCursorEdit(QWidget* parent) : QLineEdit(parent)
{
    // The edit works as a clickable swatch: its text can't be typed, it takes focus only by click,
    // and it has no context menu.
    setReadOnly(true);
    setCursor(PaletteCursor());
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

QCursor CCursorEdit::PaletteCursor()
{
    // A painter's palette with three paint spots; the hot spot at its centre.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath palette;
    palette.addEllipse(QRectF(3, 6, 26, 20));
    QPainterPath hole;
    hole.addEllipse(QRectF(18, 17, 5, 5));
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(222, 184, 135));
    // Subtracting the small ellipse cuts the thumb hole out of the palette shape.
    p.drawPath(palette.subtracted(hole));
    p.setPen(Qt::NoPen);
    for (auto [x, y, c] :
         {std::tuple{9.0, 11.0, QColor(220, 30, 30)}, std::tuple{15.0, 9.5, QColor(30, 90, 220)},
          std::tuple{9.0, 18.0, QColor(30, 160, 50)}}) {
        p.setBrush(c);
        p.drawEllipse(QPointF(x, y), 2.6, 2.6);
    }
    p.end();
    // The hot spot is the centre of the 32×32 pixmap.
    return QCursor(pm, 16, 16);
}

void CCursorEdit::SetFill(const QColor& color)
{
    m_fill = color;
    update();
}

void CCursorEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Listeners learn of every focus gain, whether it comes from a click or from the keyboard.
    emit focused();
}

void CCursorEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // An active window gave the edit the focus before the press came.
    if (!isActiveWindow() && (focusPolicy() & Qt::ClickFocus))
        emit focused();
}

void CCursorEdit::paintEvent(QPaintEvent* event)
{
    // An invalid m_fill, which is QColor's default, leaves the ordinary line edit painting.
    // Otherwise the whole widget is the colour with a one-pixel Mid-coloured frame, and no text is
    // drawn.
    if (!m_fill.isValid()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), m_fill);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------------------------
// CDialogBar

CDialogBar::CDialogBar(int id, const QString& title, QWidget* frame)
    : QWidget(frame, kFloatingWindowFlags), m_id(id)
{
    // Both the object name and the property carry the id; for example, id 216 gives
    // "DialogBar216".
    setObjectName(QStringLiteral("DialogBar%1").arg(id));
    setProperty("dialogBarId", id);
    setWindowTitle(title);
}

void CDialogBar::PlaceInside(int dx, int dy)
{
    // The window is put at the bottom-right of the primary screen, dx and dy pixels in from the
    // right and bottom edges. Taking the larger of the frame size and the size hint keeps a window
    // that has not been shown yet inside the screen. For example: screen 1920×1080, size 300×200,
    // dx 10, dy 40 gives (1610, 840). With no primary screen, only the template size is kept.
    KeepTemplateSize(*this);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        const QSize size = frameGeometry().size().expandedTo(sizeHint());
        move(s.width() - size.width() - dx, s.height() - size.height() - dy);
    }
}

void CDialogBar::showEvent(QShowEvent* event)
{
    // The window's decorations and keyboard handling are set again on every show, before Qt's own
    // handling.
    OfferTitleAndCloseBoxOnly(*this);
    KeepFrameKeyboard(this, FloatingKind::DialogBar);
    QWidget::showEvent(event);
}

void CDialogBar::closeEvent(QCloseEvent* event)
{
    // Hidden, never destroyed: the bar's object and window live as long as the frame.
    event->ignore();
    hide();
    // Emitted after hiding, so anything listening already sees the bar hidden.
    emit closeRequested();
}

// ---------------------------------------------------------------------------------------------
// CSliderScale

CSliderScale::CSliderScale(QSlider* slider, std::vector<Mark> marks, QWidget* parent)
    : QWidget(parent), m_slider(slider), m_marks(std::move(marks))
{
    // Neighbouring texts are centred on their ticks, so half of each text plus the gap must fit
    // between two ticks. For example, texts 20 and 30 px wide, gap 8, values 4 apart: need =
    // (20+30+1)/2+8 = 33, which is 8.25 px per step. The widest pair sets perStep. apart is held
    // to at least 1 for marks that share a value or are out of order.
    UseScaleFont(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The slider is made wide enough for neighbouring texts to keep a gap between them.
    const QFontMetrics fm = fontMetrics();
    const int gap = fm.horizontalAdvance(QStringLiteral("  "));
    double perStep = 0;
    for (std::size_t i = 1; i < m_marks.size(); ++i) {
        const int apart = std::max(1, m_marks[i].value - m_marks[i - 1].value);
        const int need = (fm.horizontalAdvance(m_marks[i - 1].text) +
                          fm.horizontalAdvance(m_marks[i].text) + 1) /
                             2 +
                         gap;
        perStep = std::max(perStep, double(need) / apart);
    }
    const QStyleOptionSlider o = SliderOption(slider, slider->minimum());
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, &o, slider);
    // The handle length is added because handle centres travel only the slider's width minus one
    // handle.
    slider->setMinimumWidth(
        static_cast<int>(std::ceil(perStep * (slider->maximum() - slider->minimum()))) + handle);
    // The filter lets the scale repaint when the slider's geometry changes.
    slider->installEventFilter(this);
}

int CSliderScale::TickX(int value) const
{
    // The style gives the handle rectangle at this value, and its centre is mapped from the slider
    // through the common top-level window into this widget. The two widgets can sit in different
    // layouts.
    const QStyleOptionSlider o = SliderOption(m_slider, value);
    const QRect handle =
        m_slider->style()->subControlRect(QStyle::CC_Slider, &o, QStyle::SC_SliderHandle, m_slider);
    const QPoint tick(handle.left() + handle.width() / 2, 0);
    return mapFrom(window(), m_slider->mapTo(window(), tick)).x();
}

QRect CSliderScale::MarkRect(int i) const
{
    const Mark& m = MarkAt(i);
    const int w = fontMetrics().horizontalAdvance(m.text);
    // The text's own width is centred on its tick and spans the widget's full height.
    return QRect(TickX(m.value) - w / 2, 0, w, height());
}

int CSliderScale::Overhang() const
{
    // The end ticks sit half a handle in from the slider's edges, so an end text sticks out by
    // half its width minus half a handle. One pixel is added for rounding, and the result is never
    // negative. For example, widest 30 and handle 10 gives (30-10)/2+1 = 11. With no marks it is
    // 0.
    if (m_marks.empty())
        return 0;
    const QFontMetrics fm = fontMetrics();
    const int widest = std::max(fm.horizontalAdvance(m_marks.front().text),
                                fm.horizontalAdvance(m_marks.back().text));
    const QStyleOptionSlider o = SliderOption(m_slider, m_slider->minimum());
    const int handle = m_slider->style()->pixelMetric(QStyle::PM_SliderLength, &o, m_slider);
    return std::max(0, (widest - handle) / 2 + 1);
}

QSize CSliderScale::sizeHint() const
{
    // The width is the slider's minimum width plus the overhang on both sides, and the height is
    // one text line.
    return QSize(m_slider->minimumWidth() + 2 * Overhang(), fontMetrics().height());
}

void CSliderScale::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Texts take the disabled colour when the scale is disabled.
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    for (int i = 0; i < MarkCount(); ++i)
        p.drawText(MarkRect(i), Qt::AlignCenter, MarkAt(i).text);
}

bool CSliderScale::eventFilter(QObject* watched, QEvent* event)
{
    // Tick positions depend on the slider's geometry, hence the repaint on resize, move or show.
    // The event is never consumed.
    if (watched == m_slider && (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                                event->type() == QEvent::Show))
        update();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Zoom & Speed

CZoomSpeedBarWnd::CZoomSpeedBarWnd(QWidget* frame)
    : CDialogBar(216, QStringLiteral("Zoom & Speed"), frame)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    m_zoom = MakeSlider("ZoomSlider", 0, kZoomCount - 1, this);
    m_speed = MakeSlider("SpeedSlider", 0, kSpeedCount - 1, this);
    m_zoomScale = new CSliderScale(m_zoom,
                                   {{ZoomIndexOf(0.25), QStringLiteral("0.25")},
                                    {ZoomIndexOf(1.0), QStringLiteral("1")},
                                    {ZoomIndexOf(5.0), QStringLiteral("5")},
                                    {ZoomIndexOf(10.0), QStringLiteral("10")}},
                                   this);
    m_zoomScale->setObjectName(QStringLiteral("ZoomScale"));
    layout->addWidget(m_zoomScale);
    // Inset by the texts' overhang, so the end texts show whole above their ticks.
    auto* sliders = new QVBoxLayout;
    // Both sliders are inset by the zoom scale's overhang, so their ends line up under the zoom
    // texts.
    sliders->setContentsMargins(m_zoomScale->Overhang(), 0, m_zoomScale->Overhang(), 0);
    sliders->setSpacing(layout->spacing());
    sliders->addWidget(m_zoom);
    sliders->addWidget(m_speed);
    layout->addLayout(sliders);
    auto* speedRow = new QHBoxLayout;
    // The placeholder is replaced by ShowValues at the end of the constructor.
    m_speedLabel = new QLabel(QStringLiteral("xxxx fps"), this);
    m_speedLabel->setObjectName(QStringLiteral("SpeedLabel"));
    m_speedLabel->setAlignment(Qt::AlignCenter);
    m_frameTime = new QLabel(this);
    m_frameTime->setObjectName(QStringLiteral("FrameTime"));
    m_frameTime->setAlignment(Qt::AlignCenter);
    speedRow->addWidget(m_speedLabel, 1);
    speedRow->addWidget(m_frameTime, 1);
    layout->addLayout(speedRow);

    auto* tiff = new QGroupBox(QStringLiteral("12-bit TIFF control"), this);
    auto* tiffLayout = new QVBoxLayout(tiff);
    tiffLayout->setContentsMargins(6, 4, 6, 4);
    tiffLayout->setSpacing(1);
    m_shift = MakeSlider("ShiftSlider", 0, 8, tiff);
    // The shift that shows samples of that many bits in 8.
    std::vector<CSliderScale::Mark> bits;
    // The marks are 8, 10, 12, 14 and 16 bits at shifts 0 to 8; for example, 12 bits sits at shift
    // 4.
    for (int b = 8; b <= 16; b += 2)
        bits.push_back({b - 8, QString::number(b)});
    m_shiftScale = new CSliderScale(m_shift, std::move(bits), tiff);
    m_shiftScale->setObjectName(QStringLiteral("ShiftScale"));
    tiffLayout->addWidget(m_shiftScale);
    auto* shiftRow = new QHBoxLayout;
    shiftRow->setContentsMargins(m_shiftScale->Overhang(), 0, m_shiftScale->Overhang(), 0);
    shiftRow->addWidget(m_shift);
    tiffLayout->addLayout(shiftRow);
    // A plain label under the slider; CSliderScale does not place these texts.
    tiffLayout->addWidget(ScaleLabel("0-255--1023---4095--8191-65535", tiff));
    layout->addWidget(tiff);

    m_original = new QCheckBox(QStringLiteral("「輝度」計算に Original を使う"), this);
    m_original->setObjectName(QStringLiteral("UseOriginal"));
    layout->addWidget(m_original);
    auto* values = new QGridLayout;
    m_originalValue = new QLabel(QStringLiteral("0"), this);
    m_onScreenValue = new QLabel(QStringLiteral("0"), this);
    m_originalValue->setObjectName(QStringLiteral("OriginalIntensity"));
    m_onScreenValue->setObjectName(QStringLiteral("OnScreenIntensity"));
    for (QLabel* l : {m_originalValue, m_onScreenValue}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for "65535 " keeps five-digit values from shifting the layout.
        l->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("65535 ")));
    }
    values->addWidget(new QLabel(QStringLiteral("Original Intensity :"), this), 0, 0);
    values->addWidget(m_originalValue, 0, 1);
    values->addWidget(new QLabel(QStringLiteral("On-screen Intensity :"), this), 1, 0);
    values->addWidget(m_onScreenValue, 1, 1);
    layout->addLayout(values);
    // Wide enough for its title and the scale texts.
    setMinimumWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("「輝度」計算に Original を使う")) + 60);

    // All three sliders share one handler, which sends the three values to the bar together.
    for (QSlider* s : {m_zoom, m_speed, m_shift})
        connect(s, &QSlider::valueChanged, this, [this] { OnSliderMoved(); });
    connect(m_original, &QCheckBox::clicked, this,
            [](bool on) { ZoomSpeedBar().SetUseOriginalIntensity(on); });
    // Registering and then calling ShowValues loads the bar's current state into the new controls.
    ZoomSpeedBar().SetView(this);
    ShowValues();
}

CZoomSpeedBarWnd::~CZoomSpeedBarWnd()
{
    // The bar is left with no pointer to the destroyed window.
    ZoomSpeedBar().SetView(nullptr);
}

void CZoomSpeedBarWnd::SetZoomRange(int minimum, int maximum)
{
    // setRange can clamp the value and emit valueChanged; the flag keeps that clamp from reaching
    // the bar as a user move.
    m_showing = true;
    m_zoom->setRange(minimum, maximum);
    m_showing = false;
}

void CZoomSpeedBarWnd::ShowValues()
{
    // The flag keeps the setValue calls from sending OnSliderMoved back to the bar.
    m_showing = true;
    const CZoomSpeedBar& bar = ZoomSpeedBar();
    m_zoom->setValue(bar.ZoomIndex());
    m_speed->setValue(bar.SpeedIndex());
    m_shift->setValue(bar.DisplayShift());
    m_original->setChecked(bar.UseOriginalIntensity());
    m_speedLabel->setText(QString::fromLatin1(bar.SpeedLabel()));
    m_showing = false;
    // Outside the guard, the label is painted at once rather than at the next event-loop pass.
    m_speedLabel->repaint();
}

void CZoomSpeedBarWnd::ShowFrameTime(const std::string& text)
{
    m_frameTime->setText(ToQ(text));
}

void CZoomSpeedBarWnd::ShowIntensity(const std::string& original, const std::string& onScreen)
{
    m_originalValue->setText(ToQ(original));
    m_onScreenValue->setText(ToQ(onScreen));
}

void CZoomSpeedBarWnd::OnSliderMoved()
{
    // Moves caused by ShowValues, SetZoomRange or similar writes are dropped here.
    if (m_showing)
        return;
    ZoomSpeedBar().OnSliderMoved(m_zoom->value(), m_speed->value(), m_shift->value());
}

// ---------------------------------------------------------------------------------------------
// Image Tool Upper

CImageToolUpperWnd::CImageToolUpperWnd(QWidget* frame)
    : CDialogBar(215, QStringLiteral("Image Tool Upper"), frame)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto* brush = new QGroupBox(QStringLiteral("Paint brush "), this);
    auto* brushLayout = new QGridLayout(brush);
    brushLayout->setContentsMargins(6, 4, 6, 4);
    brushLayout->setHorizontalSpacing(4);
    brushLayout->setVerticalSpacing(2);
    m_rgb = new QRadioButton(QStringLiteral("RGB"), brush);
    m_mono = new QRadioButton(QStringLiteral("Mono"), brush);
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_rgb, 0);
    modes->addButton(m_mono, 1);
    m_swatch = new CCursorEdit(brush);
    m_swatch->setObjectName(QStringLiteral("PaintSwatch"));
    m_swatch->setMinimumSize(40, 40);
    // Only three labels exist. The fourth field (mono) sits unlabelled in row 3, beside the lower
    // half of the swatch, which spans rows 2 and 3.
    const char* names[] = {"R :", "G :", "B :"};
    QHBoxLayout* cells[4] = {};
    for (int i = 0; i < 4; ++i) {
        const SpinField field = MakeSpinField(brush, 0, 255, 48);
        m_colorEdits[i] = field.edit;
        m_colorEdits[i]->setObjectName(QStringLiteral("ColorEdit%1").arg(i));
        m_colorArrows[i] = field.arrows;
        m_colorArrows[i]->setObjectName(QStringLiteral("ColorSpin%1").arg(i));
        cells[i] = field.cell;
    }
    brushLayout->addWidget(m_rgb, 0, 0);
    brushLayout->addWidget(m_mono, 1, 0);
    brushLayout->addWidget(m_swatch, 2, 0, 2, 1);
    for (int i = 0; i < 3; ++i) {
        brushLayout->addWidget(new QLabel(QString::fromLatin1(names[i]), brush), i, 1);
        brushLayout->addLayout(cells[i], i, 2);
    }
    brushLayout->addLayout(cells[3], 3, 2);
    m_plate = new QCheckBox(QStringLiteral("Color plate On/Off"), brush);
    m_plate->setObjectName(QStringLiteral("PlateCheck"));
    brushLayout->addWidget(m_plate, 4, 0, 1, 3);
    layout->addWidget(brush);

    auto* pixel = new QHBoxLayout;
    auto* posBox = new QVBoxLayout;
    posBox->addWidget(new QLabel(QStringLiteral("マウスポジション"), this));
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("MousePosition"));
    m_position->setMinimumHeight(fontMetrics().height() * 2 + 4);
    posBox->addWidget(m_position);
    auto* colorBox = new QVBoxLayout;
    colorBox->addWidget(new QLabel(QStringLiteral("輝度値"), this));
    m_pixel = new QLabel(this);
    m_pixel->setObjectName(QStringLiteral("PixelColor"));
    m_pixel->setMinimumHeight(fontMetrics().height() * 3 + 4);
    colorBox->addWidget(m_pixel);
    posBox->addStretch(1);
    colorBox->addStretch(1);
    pixel->addLayout(posBox, 1);
    pixel->addLayout(colorBox, 1);
    layout->addLayout(pixel);

    auto* figure = new QGroupBox(QStringLiteral("図形プロパティー"), this);
    auto* figureLayout = new QGridLayout(figure);
    figureLayout->setContentsMargins(6, 4, 6, 4);
    figureLayout->setVerticalSpacing(2);
    m_pixels = new QRadioButton(QStringLiteral("ピクセル"), figure);
    m_real = new QRadioButton(QStringLiteral("実寸"), figure);
    auto* units = new QButtonGroup(this);
    units->addButton(m_pixels, 0);
    units->addButton(m_real, 1);
    figureLayout->addWidget(m_pixels, 0, 0, 1, 2);
    figureLayout->addWidget(m_real, 0, 2, 1, 2);
    m_description = new QLabel(QStringLiteral("CDot"), figure);
    m_description->setObjectName(QStringLiteral("FigureDescription"));
    m_description->setMinimumHeight(fontMetrics().height() * 2 + 2);
    figureLayout->addWidget(m_description, 1, 0, 1, 4);
    for (int i = 0; i < 5; ++i) {
        m_fieldEdits[i] = new QLineEdit(figure);
        m_fieldEdits[i]->setObjectName(QStringLiteral("FigureField%1").arg(i));
        m_fieldEdits[i]->setMinimumWidth(
            fontMetrics().horizontalAdvance(QStringLiteral("0000.000")));
    }
    m_fieldLabels[0] = new QLabel(QStringLiteral("W"), figure);
    m_fieldLabels[1] = new QLabel(QStringLiteral("H"), figure);
    figureLayout->addWidget(new QLabel(QStringLiteral("Hy"), figure), 2, 0);
    figureLayout->addWidget(m_fieldEdits[0], 2, 1);
    figureLayout->addWidget(new QLabel(QStringLiteral("Vx"), figure), 2, 2);
    figureLayout->addWidget(m_fieldEdits[1], 2, 3);
    figureLayout->addWidget(m_fieldLabels[0], 3, 0);
    figureLayout->addWidget(m_fieldEdits[2], 3, 1);
    figureLayout->addWidget(m_fieldLabels[1], 3, 2);
    figureLayout->addWidget(m_fieldEdits[3], 3, 3);
    figureLayout->addWidget(new QLabel(QStringLiteral("A(度)"), figure), 4, 0);
    figureLayout->addWidget(m_fieldEdits[4], 4, 1);
    m_apply = new QPushButton(QStringLiteral("適用"), figure);
    m_apply->setObjectName(QStringLiteral("ApplyButton"));
    figureLayout->addWidget(m_apply, 4, 3);
    layout->addWidget(figure);

    CImageToolUpper& bar = ImageToolUpper();
    for (int i = 0; i < 4; ++i)
        connect(m_colorEdits[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // A value held to the range, with the message: the field is typed over next, as
            // in a dialog.
            if (!m_showing && !ImageToolUpper().OnColorValueEdited(
                                  static_cast<CImageToolUpper::ColorField>(i), text.toStdString()))
                ReturnToEntry(m_colorEdits[i]);
        });
    connect(modes, &QButtonGroup::idClicked, this,
            [](int mode) { ImageToolUpper().SetPaintMode(mode); });
    connect(m_swatch, &CCursorEdit::focused, this, [this] {
        // The dialog opens after the focus change; the swatch gives the focus up, so closing
        // the dialog does not open it again.
        m_swatch->clearFocus();
        QTimer::singleShot(0, this, [] { ImageToolUpper().ChoosePaintColor(); });
    });
    connect(m_plate, &QCheckBox::clicked, this, [this] { emit colorPlateToggled(); });
    connect(units, &QButtonGroup::idClicked, this, [this](int u) { OnUnitsClicked(u); });
    // OnApply runs only when ReadControls accepts all the control texts.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (ImageToolUpper().ReadControls(ControlTexts()))
            ImageToolUpper().OnApply();
    });
    bar.SetView(this);
    ShowValues();
    EnableFigureFields(false);
    m_apply->setEnabled(false);
}

void CImageToolUpperWnd::FollowApplyCommand(QAction* apply)
{
    // The button follows the action's enabled state now and on every change. Until this is called,
    // the constructor leaves the button disabled.
    auto follow = [this, apply] { m_apply->setEnabled(apply->isEnabled()); };
    connect(apply, &QAction::changed, this, follow);
    follow();
}

CImageToolUpperWnd::~CImageToolUpperWnd()
{
    ImageToolUpper().SetView(nullptr);
}

void CImageToolUpperWnd::OnUnitsClicked(int units)
{
    // The texts are read with the clicked unit set explicitly, and OnUnits runs only if
    // ReadControls accepts them.
    CImageToolUpper::ControlTexts texts = ControlTexts();
    texts.units = units;
    if (ImageToolUpper().ReadControls(texts))
        ImageToolUpper().OnUnits(units);
}

CImageToolUpper::ControlTexts CImageToolUpperWnd::ControlTexts() const
{
    // Every control is read as text, including the two field labels, so the bar sees their current
    // names. paintMode 0 means RGB and units 1 means the real-size radio.
    CImageToolUpper::ControlTexts t;
    t.red = m_colorEdits[0]->text().toStdString();
    t.green = m_colorEdits[1]->text().toStdString();
    t.blue = m_colorEdits[2]->text().toStdString();
    t.mono = m_colorEdits[3]->text().toStdString();
    t.paintMode = m_rgb->isChecked() ? 0 : 1;
    t.colorPlateShown = m_plate->isChecked() ? 1 : 0;
    t.units = m_real->isChecked() ? 1 : 0;
    t.fields.hy = m_fieldEdits[0]->text().toStdString();
    t.fields.vx = m_fieldEdits[1]->text().toStdString();
    t.fields.label1 = m_fieldLabels[0]->text().toStdString();
    t.fields.label2 = m_fieldLabels[1]->text().toStdString();
    t.fields.value1 = m_fieldEdits[2]->text().toStdString();
    t.fields.value2 = m_fieldEdits[3]->text().toStdString();
    t.fields.angle = m_fieldEdits[4]->text().toStdString();
    return t;
}

void CImageToolUpperWnd::ShowValues()
{
    const CImageToolUpper& bar = ImageToolUpper();
    // A colour edit is rewritten only when its text differs, so an equal value leaves the edit and
    // its cursor untouched. Empty description or label strings leave the shown texts as they are.
    m_showing = true;
    const int values[] = {bar.red, bar.green, bar.blue, bar.mono};
    for (int i = 0; i < 4; ++i)
        if (m_colorEdits[i]->text() != QString::number(values[i]))
            m_colorEdits[i]->setText(QString::number(values[i]));
    (bar.paintMode == 0 ? m_rgb : m_mono)->setChecked(true);
    m_plate->setChecked(bar.colorPlateShown != 0);
    (bar.units == 1 ? m_real : m_pixels)->setChecked(true);
    if (!bar.description.empty())
        m_description->setText(ToQ(bar.description));
    const CFigureFields& f = bar.fields;
    const std::string* texts[] = {&f.hy, &f.vx, &f.value1, &f.value2, &f.angle};
    for (int i = 0; i < 5; ++i)
        m_fieldEdits[i]->setText(ToQ(*texts[i]));
    if (!f.label1.empty())
        m_fieldLabels[0]->setText(ToQ(f.label1));
    if (!f.label2.empty())
        m_fieldLabels[1]->setText(ToQ(f.label2));
    m_showing = false;
    // The swatch is refilled after the guard ends, from the bar's paint colour.
    RepaintSwatch();
}

void CImageToolUpperWnd::RepaintSwatch()
{
    m_swatch->SetFill(FromColorRef(ImageToolUpper().GetPaintColor()));
    m_swatch->repaint();
}

void CImageToolUpperWnd::RepaintColorPlate()
{
    // The plate bar reads the paint colour when it paints.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* plate = qobject_cast<CColorPlateBarWnd*>(w))
            plate->Repaint();
}

void CImageToolUpperWnd::ShowCursorTexts(const std::string& position, const std::string& color)
{
    m_position->setText(ToQ(position));
    m_pixel->setText(ToQ(color));
}

void CImageToolUpperWnd::ShowFigureTexts(const std::string& description, const CFigureFields& f)
{
    // Unlike ShowValues, this writes the labels even when they are empty.
    m_showing = true;
    m_description->setText(ToQ(description));
    const std::string* texts[] = {&f.hy, &f.vx, &f.value1, &f.value2, &f.angle};
    for (int i = 0; i < 5; ++i)
        m_fieldEdits[i]->setText(ToQ(*texts[i]));
    m_fieldLabels[0]->setText(ToQ(f.label1));
    m_fieldLabels[1]->setText(ToQ(f.label2));
    m_showing = false;
}

void CImageToolUpperWnd::EnableFigureFields(bool on)
{
    // Only the five figure field edits change; the apply button is left alone.
    for (QLineEdit* e : m_fieldEdits)
        e->setEnabled(on);
}

// ---------------------------------------------------------------------------------------------
// Image Tool Lower

CFigureKindModel::CFigureKindModel(QObject* parent) : QAbstractTableModel(parent)
{
}

int CFigureKindModel::rowCount(const QModelIndex& parent) const
{
    // The model keeps no copy of its own. Counts and texts are read from the bar on each call, so
    // Reset or RowChanged must be called after the bar changes.
    return parent.isValid() ? 0 : FigureKindBar().RowCount();
}

int CFigureKindModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant CFigureKindModel::data(const QModelIndex& index, int role) const
{
    const CFigureKindBar& bar = FigureKindBar();
    // A row beyond the bar's count returns an empty value, which covers a bar that shrank before
    // the model was reset.
    if (!index.isValid() || index.row() >= bar.RowCount())
        return {};
    const int row = index.row();
    switch (role) {
        case Qt::DisplayRole:
            if (index.column() == 0)
                return ToQ(bar.NameText(row));
            if (index.column() == 1)
                return ToQ(bar.CountText(row));
            return QString();
        case Qt::DecorationRole:
            if (index.column() == 0)
                return CommandIcon(bar.RowAt(row).entry->kind);
            return {};
        case StateImageRole:
            // Only column 0 gets the bar's state image; the other columns get 0.
            return index.column() == 0 ? bar.StateImage(row) : 0;
        case kColorRole:
            return FromColorRef(bar.RowAt(row).entry->color);
        default:
            return {};
    }
}

QVariant CFigureKindModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const titles[] = {"      図形", "個数", "色"};
    return section >= 0 && section < 3 ? QString::fromUtf8(titles[section]) : QVariant();
}

void CFigureKindModel::Reset()
{
    // Nothing changes between begin and end, because the data lives in the bar. The reset only
    // makes the views read everything again.
    beginResetModel();
    endResetModel();
}

void CFigureKindModel::RowChanged(int row)
{
    // All three columns of the row are reported, since name, count and colour can all change.
    emit dataChanged(index(row, 0), index(row, 2));
}

CFigureKindList::CFigureKindList(QWidget* parent) : CListCtrlEx(parent)
{
    setObjectName(QStringLiteral("FigureKindList"));
    SetShowSelectionAlways(true);
    SetStateImages(MakeStateImages());
    setItemDelegate(new CFigureKindDelegate(this));
}

bool CFigureKindList::OnStateImage(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || StateImages().isEmpty())
        return false;
    // Using logical column 0's viewport position keeps the hit test right when the columns are
    // moved or scrolled.
    const int left = columnViewportPosition(horizontalHeader()->logicalIndex(0));
    return point.x() >= left && point.x() < left + StateImages().front().width();
}

void CFigureKindList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Below the last row nothing happens, not even a change of selection.
    if (!index.isValid())
        return;
    // A click on the state image toggles the row in the bar and leaves the selection unchanged.
    // This works only while m_bStateClicks is set.
    if (m_bStateClicks && OnStateImage(point)) {
        FigureKindBar().ToggleRow(index.row());
        return;
    }
    CListCtrlEx::mousePressEvent(event);
}

CImageToolLowerWnd::CImageToolLowerWnd(QWidget* frame)
    : CDialogBar(185, QStringLiteral("Image Tool Lower"), frame)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* layers = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const char* checks[] = {"Bmp", "Ref"};
    // Layer 0 is "Bmp" and layer 1 is "Ref". The radio chooses the current layer and the check box
    // sends OnLayerCheck.
    for (int layer = 0; layer < 2; ++layer) {
        // Only the button of the radio shows.
        m_layerButtons[layer] = new QRadioButton(this);
        m_layerButtons[layer]->setObjectName(QStringLiteral("LayerRadio%1").arg(layer));
        m_layerButtons[layer]->setToolTip(QString::fromLatin1(checks[layer]));
        group->addButton(m_layerButtons[layer], layer);
        m_layerChecks[layer] = new QCheckBox(QString::fromLatin1(checks[layer]), this);
        m_layerChecks[layer]->setObjectName(QStringLiteral("LayerCheck%1").arg(layer));
        layers->addWidget(m_layerButtons[layer]);
        layers->addWidget(m_layerChecks[layer]);
        layers->addSpacing(10);
        connect(m_layerChecks[layer], &QCheckBox::clicked, this,
                [layer](bool on) { FigureKindBar().OnLayerCheck(layer, on); });
    }
    layers->addStretch(1);
    layout->addLayout(layers);
    connect(group, &QButtonGroup::idClicked, this,
            [](int layer) { FigureKindBar().OnLayerRadio(layer); });

    m_model = new CFigureKindModel(this);
    m_list = new CFigureKindList(this);
    m_list->setModel(m_model);
    m_list->SetColumnFormat(1, 1);
    m_list->SetColumnFormat(2, 1);
    m_list->setColumnWidth(0, 100);
    m_list->setColumnWidth(1, 40);
    m_list->setColumnWidth(2, 20);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setMinimumSize(190, 150);
    layout->addWidget(m_list, 1);
    // Every selection change is copied, row by row, into the bar.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { SyncSelection(); });
    FigureKindBar().SetView(this);
    ShowLayerValues();
}

CImageToolLowerWnd::~CImageToolLowerWnd()
{
    FigureKindBar().SetView(nullptr);
}

void CImageToolLowerWnd::SyncSelection()
{
    // Skipped while RowsReset or RowChanged write the bar's selection into the view.
    if (m_syncing)
        return;
    CFigureKindBar& bar = FigureKindBar();
    for (int row = 0; row < bar.RowCount(); ++row)
        bar.SetRowSelected(row, m_list->selectionModel()->isRowSelected(row, QModelIndex()));
}

void CImageToolLowerWnd::RowsReset()
{
    // A model reset clears the selection, so the bar's selected rows are selected again. Without
    // the guard, each select would send SyncSelection and mark the rows not yet restored as
    // unselected in the bar.
    m_syncing = true;
    m_model->Reset();
    const CFigureKindBar& bar = FigureKindBar();
    for (int row = 0; row < bar.RowCount(); ++row)
        if (bar.RowAt(row).selected)
            m_list->selectionModel()->select(
                m_model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    m_syncing = false;
}

void CImageToolLowerWnd::RowChanged(int row)
{
    const CFigureKindBar& bar = FigureKindBar();
    // rowCount reads the bar, so any row outside the bar's count is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    m_syncing = true;
    m_list->selectionModel()->select(
        m_model->index(row, 0),
        (bar.RowAt(row).selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
    m_syncing = false;
    m_model->RowChanged(row);
    // The viewport is repainted at once, so the row's new state shows without waiting for the
    // event loop.
    m_list->viewport()->repaint();
}

void CImageToolLowerWnd::EnsureVisible(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        m_list->scrollTo(m_model->index(row, 0));
}

void CImageToolLowerWnd::ShowLayerValues()
{
    const CFigureKindBar& bar = FigureKindBar();
    // Any layer other than 1 checks the Bmp radio; for example, 0 or -1 both pick button 0.
    m_layerButtons[bar.Layer() == 1 ? 1 : 0]->setChecked(true);
    for (int layer = 0; layer < 2; ++layer)
        m_layerChecks[layer]->setChecked(bar.LayerShown(layer));
}

void CImageToolLowerWnd::ShowLayerCheck(int layer)
{
    // The same mapping as ShowLayerValues: any layer other than 1 updates the Bmp box.
    const int box = layer == 1 ? 1 : 0;
    m_layerChecks[box]->setChecked(FigureKindBar().LayerShown(box));
}

// ---------------------------------------------------------------------------------------------
// Colour plate

CColorPlateBarWnd::CColorPlateBarWnd(QWidget* frame)
    : CDialogBar(172, QStringLiteral("Color plate"), frame)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_plate = new CCursorEdit(this);
    m_plate->setObjectName(QStringLiteral("ColorPlate"));
    // Without focus the plate never emits focused, so it only shows the paint colour and opens no
    // dialog.
    m_plate->setFocusPolicy(Qt::NoFocus);
    m_plate->setMinimumSize(120, 80);
    layout->addWidget(m_plate);
    // The plate shows the current paint colour from the start; RepaintColorPlate refreshes it
    // later.
    Repaint();
}

void CColorPlateBarWnd::Repaint()
{
    m_plate->SetFill(FromColorRef(ImageToolUpper().GetPaintColor()));
    m_plate->repaint();
}

// ---------------------------------------------------------------------------------------------
// FFT options

CFftOptionsBarWnd::CFftOptionsBarWnd(CFftOptionsBar& bar, QWidget* parent)
    : QWidget(parent), m_bar(bar)
{
    setObjectName(QStringLiteral("FftOptionsBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    // The slider starts at 0 to 5 until SetRange changes it.
    m_slider = MakeSlider("FftScaleSlider", 0, 5, this);
    m_slider->setMinimumWidth(120);
    m_fft = new QPushButton(QStringLiteral("FFT"), this);
    m_ifft = new QPushButton(QStringLiteral("IFFT"), this);
    // Nothing in this constructor connects to the buttons; they carry only a commandId property.
    m_fft->setProperty("commandId", 33113);
    m_ifft->setProperty("commandId", 33114);
    layout->addWidget(m_slider);
    layout->addWidget(m_fft);
    layout->addWidget(m_ifft);
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        if (!m_showing)
            m_bar.OnSliderMoved(v);
    });
    // This bar comes in by reference instead of through an accessor, and the destructor
    // unregisters from that same object.
    m_bar.SetView(this);
}

CFftOptionsBarWnd::~CFftOptionsBarWnd()
{
    m_bar.SetView(nullptr);
}

void CFftOptionsBarWnd::SetRange(int minimum, int maximum)
{
    // The range change may clamp the value; the guard keeps that from reaching the bar.
    m_showing = true;
    m_slider->setRange(minimum, maximum);
    m_showing = false;
}

void CFftOptionsBarWnd::ShowScale(int scale)
{
    // Writing the bar's scale must not come back as OnSliderMoved.
    m_showing = true;
    m_slider->setValue(scale);
    m_showing = false;
    m_slider->repaint();
}
