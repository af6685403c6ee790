// Stands in for the program at start-up: the single-instance rule, then it
// runs until it is ended. Arguments: an event to set once the rule is done,
// then optionally "interrupt" for a Ctrl+C from a console of its own.
#include <windows.h>

#include <cstdio>
#include <string>

#include "lib/process.h"

int main(int argc, char** argv) {
    const process::ExitOnInterrupt interrupt;
    if (const auto error = process::end_other_copies(process::executable_name())) {
        std::printf("Error ending existing process:%s\n", error->c_str());
        return 1;
    }
    if (argc > 1) {
        const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (!ready || !SetEvent(ready)) return 2;
        CloseHandle(ready);
    }
    if (argc > 2 && std::string(argv[2]) == "interrupt") {
        // The console Wine gives a program without a terminal takes no Ctrl+C.
        FreeConsole();
        if (!AllocConsole() || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 3;
    }
    // Long enough for any test; the tests end it sooner.
    Sleep(120000);
    return 0;
}
