/*
 * Holds the installed key-state query in one unowned global pointer; both queries read false while
 * it is null.
 */
#include "figure/KeyState.h"

namespace {
const CKeyState* g_keyState = nullptr;
}

const CKeyState* SetKeyState(const CKeyState* state)
{
    const CKeyState* previous = g_keyState;
    g_keyState = state;
    return previous;
}

bool IsShiftDown()
{
    return g_keyState && g_keyState->IsShiftDown();
}
bool IsCapsLockOn()
{
    return g_keyState && g_keyState->IsCapsLockOn();
}
