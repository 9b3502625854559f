#pragma once

#include <QString>

namespace controltext {

// Characters a terminal acts on instead of showing them: C0, DEL, C1 and the
// Unicode line and paragraph separators. A text from outside that holds one
// can move the cursor, clear, recolour or hide what the screen shows.
bool isControl(char32_t c);

// Unicode's invisible format characters (class Cf): the bidirectional marks,
// embeddings, overrides and isolates, the zero-width ones, the tags. Shown
// raw, they reorder a line or hide part of it from the reader.
bool isFormatControl(char32_t c);

// Whether a line break or another terminal control is in the text: what a
// header value must not hold.
bool containsControl(const QString &text);

// Whether escapeControls or escapeControlsAsUnicode would change the text.
bool needsEscaping(const QString &text);

// The text with each control and format character written visibly (\r, \n,
// \t, \x1b, \u0085, \u202e, \U000e0041), so that it stays one line, reads in
// its own order and cannot steer the terminal.
QString escapeControls(const QString &text);

// The same characters as \uXXXX escapes (UTF-16 pairs beyond the BMP), the
// form JSON reads back as the same character.
QString escapeControlsAsUnicode(const QString &text);

} // namespace controltext
