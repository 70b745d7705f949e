#pragma once

// Mouse buttons, modifier keys and keys as the numbers the controls' events carry: button 1 left,
// 2 right, 4 middle; shift 1, control 2, alt 4; keys as the classic virtual-key numbers.
// Every skinned control reports its input through these, so they agree with each other.

#include <QtGlobal>
#include <Qt>

namespace imaging {

qint16 ButtonCode(Qt::MouseButton button);
qint16 ButtonsCode(Qt::MouseButtons buttons);
qint16 ShiftCode(Qt::KeyboardModifiers modifiers);
// Letters and digits as their capitals, Enter 13, F1 112 …; 0 for a key without a classic number.
qint16 ClassicKeyCode(int qtKey);

} // namespace imaging
