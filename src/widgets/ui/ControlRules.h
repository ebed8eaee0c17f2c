#pragma once
// How the controls of every window take the user's typing and the mouse wheel, where Qt's
// defaults differ from the platform the program follows:
//   - an editable combo box takes its text as typed: Qt's completion of the typed text from the
//     combo's own list is dropped (the list stays in the drop-down);
//   - a combo box, a number field (a spin box, or an edit with up-down arrows) or a slider
//     changes by the wheel only while it has the keyboard; otherwise the wheel goes on to what
//     the control stands on, so a pane under the pointer scrolls and keeps its settings;
//   - a wheel turn never gives a control the keyboard;
//   - a slider's keys move it as the platform's trackbar does: Right and Down one step up, Left
//     and Up one step down, PgDn and PgUp a page (a fifth of the range) up and down, End and
//     Home to the ends;
//   - a press on a slider's track (anywhere off the handle) moves it a page toward the press,
//     and a page more every little while the button is held, until the handle reaches the
//     pointer; a notch of the wheel toward the user moves a slider that has the keyboard as
//     Down does, a notch away as Up does;
//   - Tab (or Shift+Tab) into a radio group gives the keyboard to its checked radio; the arrow
//     keys move the choice round the group in tab order, Down and Right to the next radio, Up
//     and Left to the one before, checking the radio they come to;
//   - in a dialog, a plain letter typed while a control that takes no typing (a button, check
//     box, radio or slider) has the keyboard does what Alt and the letter do;
//   - a form view (a pane laid out as a dialog in the main window) answers its labels' and
//     buttons' mnemonics as a dialog does while the keyboard is in it: Alt and the letter, or
//     the letter alone while one of its buttons, check boxes, radios or sliders has the keyboard;
//     outside it, Alt and the letter stay the window's (its menu bar's).

class QWheelEvent;
class QWidget;

// From now on for every control of the application. Once per application; later calls change
// nothing.
void FollowPlatformControls();

// Makes `form` (a child widget holding a pane's controls) a form view. After it has its parent;
// a later change of parent undoes it.
void MakeFormView(QWidget* form);

// Whether the keyboard is in `control` (in it, or in a part of it such as a combo's edit).
bool HasKeyboard(const QWidget* control);

// Hands a wheel turn that reached `control` on to the widgets it stands on, as Qt does with a
// turn a widget leaves: from its parent up to its window, until one takes it. For the controls
// that handle the wheel themselves (the up-down arrows of an edit).
void PassWheelOn(QWidget* control, QWheelEvent* event);
