#!/usr/bin/env bash
# Runs one Windows program in $WINEPREFIX (created on first use) and answers
# its exit status once every process of the prefix has ended, so that nothing
# of Wine outlives the X server it was started on.
set -uo pipefail

wineboot -i && wineserver -w || {
    echo "wine_session: cannot initialise the Wine prefix $WINEPREFIX" >&2
    exit 1
}
wine "$1"
status=$?
wineserver -w
exit "$status"
