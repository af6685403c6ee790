#include "app/startup.h"

int main(int argc, char** argv) {
    StartWindow start(argc, argv);
    return 0;
}
