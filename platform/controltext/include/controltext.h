#pragma once

#include <QString>

namespace controltext {

// Characters a terminal acts on instead of showing them: C0, DEL, C1 and the
// Unicode line and paragraph separators. A text from outside that holds one
// can move the cursor, clear, recolour or hide what the screen shows.
bool isControl(char16_t c);

bool containsControl(const QString &text);

// The text with each control character written visibly (\r, \n, \t, \x1b,
// \u0085), so that it stays one line and cannot steer the terminal.
QString escapeControls(const QString &text);

// The text with each control character as its \uXXXX escape, the form JSON
// reads back as the same character.
QString escapeControlsAsUnicode(const QString &text);

} // namespace controltext
