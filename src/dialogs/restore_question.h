#pragma once
// The boxes of a first start that finds the settings an earlier copy of the
// program kept: the question, and why a damaged copy is not used.

#include "lib/settings_backup.h"

RestoreAsker restore_boxes();
