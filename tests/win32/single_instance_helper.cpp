// Stands in for the program at start-up: the single-instance rule, then a
// window marked as the ticker's that, asked to close, prints "Close End" and
// ends with status 0, as the ticker does. Arguments: an event to set once
// the rule is done, then optionally "interrupt" for a Ctrl+C from a console
// of its own, or "stubborn" for a window that does not close.
#include <windows.h>

#include <cstdio>
#include <string>

#include "lib/process.h"

namespace {

bool g_stubborn = false;

LRESULT CALLBACK ticker_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_CLOSE) {
        if (g_stubborn) return 0;
        std::printf("Close End\n");
        std::fflush(stdout);
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND create_ticker_window() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = ticker_procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TwTestTicker";
    RegisterClassW(&wc);
    const HWND window = CreateWindowExW(0, wc.lpszClassName, L"ticker", WS_POPUP, 0, 0, 55, 40,
                                        nullptr, nullptr, wc.hInstance, nullptr);
    process::mark_ticker_window(reinterpret_cast<process::Handle>(window));
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    const process::ExitOnInterrupt interrupt;
    const std::string mode = argc > 2 ? argv[2] : "";
    g_stubborn = mode == "stubborn";
    const process::RuleOutcome outcome = process::end_other_copies(process::executable_name());
    if (outcome.error) {
        std::printf("Error ending existing process:%s\n", outcome.error->c_str());
        return 1;
    }
    if (outcome.newer_copy_runs) return 4;
    if (!create_ticker_window()) return 5;
    if (argc > 1) {
        const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[1]);
        if (!ready || !SetEvent(ready)) return 2;
        CloseHandle(ready);
    }
    if (mode == "interrupt") {
        // The console Wine gives a program without a terminal takes no Ctrl+C.
        FreeConsole();
        if (!AllocConsole() || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 3;
    }
    // Runs until its window closes, two minutes at most: longer than any
    // test, which ends it sooner.
    SetTimer(nullptr, 0, 120000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
