#pragma once
// Diagnostics go to standard output, one UTF-8 line each, flushed at once
// so they interleave correctly with anything else the process prints.

class QString;

void print_line(const QString& text);
