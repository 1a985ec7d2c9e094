// One whole image job as an application runs it: a handle, the port "FILE,/dev/null" and one
// CPCL_AddImageA of the file named on the command line. The exit code is 0 when all succeed.
#include <cstdio>

#include "larkwire.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
        return 2;
    }
    void* handle = nullptr;
    int rc = QelPrinterCreatorA(&handle, "unknown");
    if (rc == 0) rc = QelPortOpenA(handle, "FILE,/dev/null");
    if (rc == 0) rc = CPCL_AddImageA(handle, 0, 0, 0, argv[1]);
    if (rc != 0) std::fprintf(stderr, "failed: %d\n", rc);
    if (handle) {
        QelPortClose(handle);
        QelPrinterDestroy(handle);
    }
    return rc == 0 ? 0 : 1;
}
