#include "graph/ui/MessageView.h"

#include "document/DocumentDialogs.h"
#include "document/ZorvelDoc.h"

#include <QMenu>
#include <QPainter>
#include <QTextCursor>

namespace {

QColor Colour(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

const char* const kItemTexts[5] = {"背景", "通常", "ヒット", "OK", "エラー"};
const char* const kSampleTexts[5] = {"Click to customize", "Title", "On flagellum",
                                     "Probably on flagellum", "Out of flagellum"};

}  // namespace

CMessageView::CMessageView(CZorvelDoc& doc, QWidget* parent) : QTextEdit(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("MessageView"));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    document()->setDocumentMargin(12);
    ApplyBackground();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(QTextEdit::font().pointSizeF() > 0 ? QTextEdit::font().pointSizeF() : 10);
    setFont(font);
    m_initialHeight = m_currentHeight = static_cast<int>(font.pointSizeF() * 20 + 0.5);
    setTextColor(Colour(m_doc.m_msgColors[Normal]));
    m_doc.AddObserver(this);
}

CMessageView::~CMessageView()
{
    m_doc.RemoveObserver(this);
}

void CMessageView::ApplyBackground()
{
    QPalette p = palette();
    p.setColor(QPalette::Base, Colour(m_doc.m_msgColors[Background]));
    setPalette(p);
}

void CMessageView::AppendText(const QString& text, COLORREF color)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Arial")});
    format.setFontPointSize(m_currentHeight / 20.0);
    format.setForeground(Colour(color));
    // Appends are not part of the user's undo history.
    document()->setUndoRedoEnabled(false);
    cursor.insertText(text, format);
    document()->setUndoRedoEnabled(true);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CMessageView::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_MESSAGE_APPEND:
        case HINT_MESSAGE_HIT:
        case HINT_MESSAGE_OK:
        case HINT_MESSAGE_ERROR:
            if (const std::string* text = HintAs<const std::string*>(payload)) {
                const int item = hint == HINT_MESSAGE_APPEND ? Normal
                                 : hint == HINT_MESSAGE_HIT  ? Hit
                                 : hint == HINT_MESSAGE_OK   ? Ok
                                                             : Error;
                AppendText(QString::fromStdString(*text), m_doc.m_msgColors[item]);
            }
            break;
        case HINT_MESSAGE_CLEAR:
            clear();
            break;
        case HINT_MESSAGE_FONT:
            if (int* n = HintAs<int*>(payload))
                m_currentHeight = *n > 0 ? *n * 20 : m_initialHeight;
            break;
        default:
            break;
    }
}

void CMessageView::SetItemColor(int item, COLORREF color)
{
    if (item < 0 || item > Error || m_doc.m_msgColors[item] == color)
        return;
    m_doc.m_msgColors[item] = color;
    if (item == Normal)
        setTextColor(Colour(color));
    else if (item == Background)
        ApplyBackground();
    if (m_colourMenu)
        for (QAction* a : m_colourMenu->actions())
            if (a->data().toInt() == item + 1)
                a->setIcon(ColourIcon(item));
}

void CMessageView::OnChooseColor(int item)
{
    if (item < 0 || item > Error)
        return;
    SetItemColor(item, ChooseColorWithCustom(m_doc.m_customColors, m_doc.m_msgColors[item]));
}

void CMessageView::OnResetColors()
{
    for (int item = Background; item <= Error; ++item)
        SetItemColor(item, CZorvelDoc::kDefaultMsgColors[static_cast<std::size_t>(item)]);
}

QIcon CMessageView::ColourIcon(int item) const
{
    QPixmap pixmap(90, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QRect swatch(0, 0, 89, 19);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Colour(m_doc.m_msgColors[Background]));
    painter.drawRect(swatch);
    const COLORREF ink = item == Background ? (~m_doc.m_msgColors[Background] & 0xFFFFFF)
                                            : m_doc.m_msgColors[static_cast<std::size_t>(item)];
    painter.setPen(Colour(ink));
    QFont small = painter.font();
    small.setPointSizeF(7.5);
    painter.setFont(small);
    const QRect inner = swatch.adjusted(2, 2, -2, -2);
    painter.drawText(inner, Qt::AlignBottom | Qt::AlignLeft | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(QString::fromUtf8(kSampleTexts[item]),
                                                      Qt::ElideRight, inner.width()));
    return QIcon(pixmap);
}

void CMessageView::FillColourMenu(QMenu* menu)
{
    m_colourMenu = menu;
    auto add = [this, menu](int item) {
        QAction* a = menu->addAction(ColourIcon(item), QString::fromUtf8(kItemTexts[item]));
        a->setData(item + 1);
        a->setProperty("commandId", kFirstColourCommand + item);
        connect(a, &QAction::triggered, this, [this, item] { OnChooseColor(item); });
    };
    add(Background);
    menu->addSeparator();
    for (int item = Normal; item <= Error; ++item)
        add(item);
    menu->addSeparator();
    QAction* reset = menu->addAction(QStringLiteral("初期設定"));
    reset->setProperty("commandId", kFirstColourCommand + 5);
    connect(reset, &QAction::triggered, this, &CMessageView::OnResetColors);
}

void CMessageView::FillEditMenu(QMenu* menu)
{
    QAction* undo = menu->addAction(QStringLiteral("元に戻す(&U)\tCtrl+Z"), this, &QTextEdit::undo);
    QAction* cut = menu->addAction(QStringLiteral("切り取り(&T)\tCtrl+X"), this, &QTextEdit::cut);
    QAction* copy = menu->addAction(QStringLiteral("ｺﾋﾟｰ(&C)\tCtrl+C"), this, &QTextEdit::copy);
    QAction* paste =
        menu->addAction(QStringLiteral("貼り付け(&P)\tCtrl+V"), this, &QTextEdit::paste);
    menu->addAction(QStringLiteral("全削除 (&All)"), this, &QTextEdit::clear);
    connect(menu, &QMenu::aboutToShow, this, [=, this] {
        undo->setEnabled(document()->isUndoAvailable());
        cut->setEnabled(textCursor().hasSelection());
        copy->setEnabled(textCursor().hasSelection());
        paste->setEnabled(canPaste());
    });
}
