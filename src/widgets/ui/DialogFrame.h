#pragma once
// The frame every dialog of the program goes up in, as the platform frames its dialogs: a title
// and a close box, no minimise, no maximise and no full screen, so that neither the dialog nor
// the window it belongs to can be taken off the screen through it; a fixed size, as wide as the
// title bar needs to show the caption whole (file dialogs and the print preview keep their
// sizes free: the user sizes their lists); and a dialog that goes up beside its windows (a run's
// progress) takes the keyboard as a new window does, so that its buttons answer the keys at
// once. Message boxes are dialogs too; they fix their own size.

class QDialog;

// From now on for every dialog of the application, each time it goes up and when its caption
// changes while it is up. Once per application; later calls change nothing.
void FrameDialogsAsThePlatform();

// Whether the user may size `dialog`: a file dialog and the print preview, whose lists and pages
// the user sizes; every other dialog has a fixed size.
bool UserSizesDialog(const QDialog& dialog);
