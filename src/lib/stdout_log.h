#pragma once
// Diagnostics go to standard output, one UTF-8 line each, written at once
// so they interleave correctly with anything else the process prints.
// Standard output never stops the program: a line the output cannot take
// at once (a pipe nobody drains, a reader gone) is dropped and counted, and
// the next line that goes through is preceded by how many went missing.
// Each line is cut to a few hundred characters, saying how many were cut,
// so a long answer body cannot flood the output.

#include <QString>
#include <cstddef>

#include "lib/stdout_write.h"

// Characters of a line that are written; the rest is cut.
constexpr int kMaxLineChars = 300;

void print_line(const QString& text);

// The line as print_line writes it, without its line end: line breaks and
// other control characters become blanks, and a long text is cut.
QString printable_line(const QString& text);

// Lines dropped since the program started.
std::size_t dropped_lines();

