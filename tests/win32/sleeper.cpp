// A process for the tests to find and end.
#include <windows.h>

int main() {
    // Long enough for any test; the tests end it sooner.
    Sleep(120000);
    return 0;
}
