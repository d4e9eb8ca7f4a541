#pragma once

// Every label of the workstation shows its text as plain text: labels carry record values from the
// back-end, and Qt would otherwise render any text that looks like markup as rich text.
namespace PlainTextLabels {
void install(); // once, after the QApplication exists
} // namespace PlainTextLabels
