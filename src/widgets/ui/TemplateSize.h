#pragma once
// A dialog keeps its template's size whatever it shows, as the platform's dialogs do. A text that
// comes from a path, a file name, a caption or what the user typed is cut to the room its control
// has, with an ellipsis ("…"), and never widens the dialog; the control's tooltip keeps the whole
// text. The dialog frame (DialogFrame.h) holds every dialog at that size and inside its screen.

#include <QString>

class QFontMetrics;
class QLabel;
class QWidget;

enum class TextCut {
    End,     // a name or a message: its start stays
    Middle,  // a path: its root and its file name stay
};

// `text` as it fits in `width` pixels of `metrics`, each line on its own: whole where it fits,
// else cut with an ellipsis.
QString ShortenText(const QFontMetrics& metrics, const QString& text, int width, TextCut cut);

// From now on `label` shows `text` cut to the width it has, again at each resize and font change.
// Its text asks for no room: the label takes the template's `templateChars` average characters
// (or the minimum width it has, if wider) and whatever more its dialog gives it.
void ShowShortened(QLabel& label, const QString& text, TextCut cut = TextCut::Middle,
                   int templateChars = 40);

// The width that shows each line of `text` whole in `control`'s font (a template's own text).
int WholeTextWidth(const QWidget& control, const QString& text);

// The whole text `label` stands for: the one given to ShowShortened, else its own text.
QString WholeText(const QLabel& label);

// The widest a top-level window's client area may be on its screen, its frame included: the
// screen's available width less the frame the window has (or its owner's, before it is framed).
int ScreenRoomWidth(const QWidget& window);

// Moves `window` within the available area of its screen where it lies partly outside it (it is
// sized first; no wider than ScreenRoomWidth).
void KeepInsideScreen(QWidget& window);
