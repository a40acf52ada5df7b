#pragma once

#include <QString>

// Text positions in the list's logic are signed 16-bit numbers.
inline constexpr int kMaxTextPosition = 32767;

// The local file name for a URL: the part after the last "/", with the
// nearest directory put in front when that part is shorter than 12
// characters. Never holds a "/", so it always names a file in the working
// directory. Throws an overflow Failure when the last "/" stands at
// position 32767 or later.
QString LocalFileName(const QString &url);
