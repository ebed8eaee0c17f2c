#include "graph/ui/MessageView.h"

#include "document/DocumentDialogs.h"
#include "document/ZorvelDoc.h"

#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <QTextCursor>

namespace {

QColor Colour(COLORREF c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

const char* const kItemTexts[5] = {"背景", "通常", "ヒット", "OK", "エラー"};
const char* const kSampleTexts[5] = {"Click to customize", "Title", "On flagellum",
                                     "Probably on flagellum", "Out of flagellum"};

// Where the swatch of a colour item starts and ends, and where its text starts.
constexpr int kSwatchLeft = 5;
constexpr int kSwatchWidth = 90;
constexpr int kTextLeft = 100;

// The message window's "カラー設定(&C)": each colour item drawn by the menu's owner, a swatch
// of the log's background holding the item's sample text in the item's colour, then the item's
// text. Painted from the document's colours of the moment, so the menu shows them whenever it
// opens.
class CColourMenu : public QMenu {
public:
    CColourMenu(const QString& title, const std::array<COLORREF, 5>& colours, QWidget* parent)
        : QMenu(title, parent), m_colours(colours)
    {
    }

    // The item's colour index of a colour item, or -1.
    static int ItemOf(const QAction* action) { return action ? action->data().toInt() - 1 : -1; }

    // Every colour item as wide as its text plus the swatch's room.
    void FitItems()
    {
        int widest = 0;
        for (const QAction* a : actions())
            if (ItemOf(a) >= 0)
                widest = std::max(widest, fontMetrics().horizontalAdvance(a->text()));
        const int frame = style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, this) +
                          style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, this);
        const QMargins margins = contentsMargins();
        // The text keeps off the menu's border as the swatch does.
        setMinimumWidth(widest + kTextLeft + kSwatchLeft + 2 * frame + margins.left() +
                        margins.right());
    }

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override
    {
        QMenu::initStyleOption(option, action);
        // The style draws the item's ground only; its text comes with the swatch.
        if (ItemOf(action) >= 0)
            option->text.clear();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QMenu::paintEvent(event);
        QPainter painter(this);
        for (QAction* a : actions()) {
            const int item = ItemOf(a);
            const QRect r = actionGeometry(a);
            if (item < 0 || !r.intersects(event->rect()))
                continue;
            const bool selected = a == activeAction() && a->isEnabled();
            QColor pen = palette().color(QPalette::Text);
            if (selected) {
                painter.fillRect(r, palette().color(QPalette::Highlight));
                pen = palette().color(QPalette::HighlightedText);
            }
            painter.setPen(pen);
            painter.drawText(
                r.adjusted(kTextLeft, 0, 0, 0),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
                a->text());
            const COLORREF background = m_colours[CMessageView::Background];
            const QRect swatch(r.left() + kSwatchLeft, r.top() + 2, kSwatchWidth, r.height() - 4);
            painter.fillRect(swatch, Colour(background));
            painter.drawRect(swatch.adjusted(0, 0, -1, -1));
            // The background item's sample is written in the background's complement.
            const COLORREF ink = item == CMessageView::Background
                                     ? (~background & 0xFFFFFF)
                                     : m_colours[static_cast<std::size_t>(item)];
            const QRect inside = swatch.adjusted(2, 2, -2, -2);
            painter.save();
            painter.setClipRect(inside);
            painter.setPen(Colour(ink));
            painter.drawText(inside, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                             fontMetrics().elidedText(QString::fromUtf8(kSampleTexts[item]),
                                                      Qt::ElideRight, inside.width()));
            painter.restore();
        }
    }

private:
    const std::array<COLORREF, 5>& m_colours;
};

}  // namespace

CMessageView::CMessageView(CZorvelDoc& doc, QWidget* parent) : QTextEdit(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("MessageView"));
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::NoWrap);
    // The log's commands are its frame's menus; a right click offers no menu of its own.
    setContextMenuPolicy(Qt::PreventContextMenu);
    document()->setDocumentMargin(12);
    ApplyColours();
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(QTextEdit::font().pointSizeF() > 0 ? QTextEdit::font().pointSizeF() : 10);
    setFont(font);
    m_initialHeight = m_currentHeight = static_cast<int>(font.pointSizeF() * 20 + 0.5);
    TypeInNormalColour();
    // Setting up the log (its margin is a change of the document) is nothing the user can take
    // back.
    document()->clearUndoRedoStacks();
    m_doc.AddObserver(this);
}

void CMessageView::ClearLog()
{
    clear();
    TypeInNormalColour();
}

CMessageView::~CMessageView()
{
    m_doc.RemoveObserver(this);
}

void CMessageView::TypeInNormalColour()
{
    setTextColor(Colour(m_doc.m_msgColors[Normal]));
}

void CMessageView::ApplyColours()
{
    // Text without a colour of its own (typed into an empty log, or after 全削除 and 元に戻す
    // took formats back) is shown in the normal colour, as the log's default format.
    QPalette p = palette();
    p.setColor(QPalette::Base, Colour(m_doc.m_msgColors[Background]));
    p.setColor(QPalette::Text, Colour(m_doc.m_msgColors[Normal]));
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
    // The caret took the appended text's colour; what the user types is in the normal one.
    TypeInNormalColour();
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
            ClearLog();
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
        TypeInNormalColour();
    if (item == Normal || item == Background)
        ApplyColours();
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

QMenu* CMessageView::MakeColourMenu(QWidget* parent)
{
    auto* menu = new CColourMenu(QStringLiteral("カラー設定(&C)"), m_doc.m_msgColors, parent);
    auto add = [this, menu](int item) {
        QAction* a = menu->addAction(QString::fromUtf8(kItemTexts[item]));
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
    menu->FitItems();
    return menu;
}

void CMessageView::FillEditMenu(QMenu* menu)
{
    QAction* undo = menu->addAction(QStringLiteral("元に戻す(&U)\tCtrl+Z"), this, &QTextEdit::undo);
    QAction* cut = menu->addAction(QStringLiteral("切り取り(&T)\tCtrl+X"), this, &QTextEdit::cut);
    QAction* copy = menu->addAction(QStringLiteral("ｺﾋﾟｰ(&C)\tCtrl+C"), this, &QTextEdit::copy);
    QAction* paste =
        menu->addAction(QStringLiteral("貼り付け(&P)\tCtrl+V"), this, &QTextEdit::paste);
    menu->addAction(QStringLiteral("全削除 (&All)"), this, &CMessageView::ClearLog);
    connect(menu, &QMenu::aboutToShow, this, [=, this] {
        undo->setEnabled(document()->isUndoAvailable());
        cut->setEnabled(textCursor().hasSelection());
        copy->setEnabled(textCursor().hasSelection());
        paste->setEnabled(canPaste());
    });
}
