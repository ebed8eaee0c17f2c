#pragma once
// CMessageView: the message window's log. The image view's measurements, the movie reader and
// the tracking runs write into it by broadcasting HINT_MESSAGE_* with the text; each kind of
// line has its own colour (the document's five message colours), and HINT_MESSAGE_FONT sets the
// size of the following text. Texts are inserted as plain text, never read as markup.

#include "document/HintBus.h"
#include "image/Dib.h"

#include <QTextEdit>

class CZorvelDoc;
class QMenu;

class CMessageView : public QTextEdit, public CDocObserver {
    Q_OBJECT
public:
    enum ColourItem { Background = 0, Normal, Hit, Ok, Error };
    static constexpr int kFirstColourCommand = 33016;  // 33016 .. 33020, then 33021 reset

    explicit CMessageView(CZorvelDoc& doc, QWidget* parent = nullptr);
    ~CMessageView() override;

    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    void OnInitialUpdate() override {}

    // Appends a text in a colour at the current font height.
    void AppendText(const QString& text, COLORREF color);
    // Font heights in twips.
    int InitialFontHeight() const { return m_initialHeight; }
    int CurrentFontHeight() const { return m_currentHeight; }
    // A colour command: the colour dialog for one of the five items; the new colour applied.
    void OnChooseColor(int item);
    // Stores and applies a colour (what the colour dialog's OK does).
    void SetItemColor(int item, COLORREF color);
    void OnResetColors();
    // The message window's "カラー設定(&C)" menu, whose colour items show the colours as they
    // are when it opens; and its "編集(&E)" menu.
    QMenu* MakeColourMenu(QWidget* parent);
    void FillEditMenu(QMenu* menu);
    // "全削除": the log emptied; typing goes on in the normal colour.
    void ClearLog();

private:
    // The background, and the normal colour of text that has none of its own.
    void ApplyColours();
    // What is typed at the caret is in the normal colour.
    void TypeInNormalColour();

    CZorvelDoc& m_doc;
    int m_initialHeight = 200;
    int m_currentHeight = 200;
};
