#pragma once
// A text box whose every paragraph is laid out right to left and aligned right, whatever its
// first character: a line that starts with a digit, a Latin word or an asterisk does not flip
// to the left as Qt's direction by content would lay it out.
class QTextDocument;

void SetRightToLeftText(QTextDocument* document);
