#pragma once
// Files edited by hand can hold a page's section without some of its keys.
// Appending a second section of that name would make the file unreadable,
// so the missing keys are saved into the existing section instead.

#include <QStringList>

class Ini;

// Saves each of `keys` that `ini` (the page's copy of the file) lacks in
// `section`, with its first-start value, under the saving rule. Does nothing
// when the section itself is missing. The page leaves the widgets of those
// keys at the form's values, which are the same defaults.
// True when it wrote the file.
bool complete_keys(const QString& path, const Ini& ini, const QString& section,
                   const QStringList& keys);

// The value a key has in the first-start text; empty for keys it lacks.
QString first_start_value(const QString& section, const QString& key);
