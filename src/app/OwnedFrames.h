#pragma once
// The graph and message frames as windows the main frame owns: each stays above the main frame
// and minimises alone; both go out of sight while the main frame is minimised and come back with
// it as they were (one minimised alone stays so); every dialog, message box and run window the
// program shows goes above the main frame and both of them. Nothing is kept above other
// programs' windows.
//
// A window manager keeps an owned window (transient for its owner) above the owner, but
// minimises the owner with all it owns whichever of them is minimised. So a frame names the main
// frame as its owner only while a dialog is up (the window manager then keeps the dialog above
// the owner and all it owns); otherwise it names none, and this object lifts it back above the
// main frame whenever the window manager's stack puts the main frame over it.

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

class COwnedFrames : public QObject, public QAbstractNativeEventFilter {
public:
    explicit COwnedFrames(QWidget& owner);
    ~COwnedFrames() override;
    COwnedFrames(const COwnedFrames&) = delete;
    COwnedFrames& operator=(const COwnedFrames&) = delete;

    void Add(QWidget& frame);
    // Whether the user has the frame shown: also while it is out of sight with the main frame.
    bool IsShown(const QWidget& frame) const;
    // Shows the frame without taking the keys from the window that has them, or hides it; shown
    // while the main frame is minimised, it comes up with the main frame.
    void Show(QWidget& frame, bool show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

private:
    struct Frame {
        QPointer<QWidget> window;
        bool hiddenWithOwner = false;  // taken out of sight with the main frame
        bool minimisedAlone = false;   // the user minimised it, the main frame up
    };
    Frame* Find(const QWidget* window);
    const Frame* Find(const QWidget* window) const;
    bool IsDialog(const QWidget* window) const;
    // A dialog of the program other than `leaving` is up.
    bool DialogUp(const QWidget* leaving) const;
    void SetOwnership(bool owned);
    void OwnerStateChanged();
    void KeepAboveOwner();

    QWidget& m_owner;
    std::vector<Frame> m_frames;
    bool m_owned = false;
    bool m_ownerMinimised = false;
    bool m_checkQueued = false;
};
