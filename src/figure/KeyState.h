#pragma once
// The keyboard state that handle drags read (Shift held down, Caps Lock on). The image view
// installs its answer while it handles each mouse or key event; without one both read as off.
// Tests install their own.

class CKeyState {
public:
    virtual ~CKeyState() = default;
    virtual bool IsShiftDown() const = 0;
    virtual bool IsCapsLockOn() const = 0;
};

// Installs the query (not owned); null restores the default. Returns the previous one.
const CKeyState* SetKeyState(const CKeyState* state);
bool IsShiftDown();
bool IsCapsLockOn();
// Shift held down or Caps Lock on: how drags are constrained to squares and axes.
inline bool IsConstrainedDrag()
{
    return IsShiftDown() || IsCapsLockOn();
}
