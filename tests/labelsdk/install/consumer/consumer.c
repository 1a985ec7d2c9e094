/* An application of the installed library, in C99. */
#include <larkwire.h>
#include <stdio.h>
#include <string.h>

/* Each failing step returns its own exit code, 1 to 6, so the code alone tells how far the program
   came. */
int main(void) {
    void* handle = NULL;
    char text[128];
    /* Spelled out unit by unit with its own closing zero, because a C99 wide literal has wchar_t
       units, which need not be the size of QelWChar. */
    static const QelWChar wide[] = {'Q', 'L', 'R', '8', '0', 0};
    if (QelPrinterCreatorA(&handle, "QLR80") != QEL_SUCCESS) return 1;
    if (QelPortOpenA(handle, "FILE,/dev/null") != QEL_SUCCESS) return 2;
    if (CPCL_AddLabel(handle, 0, 400, 1) != QEL_SUCCESS || CPCL_Print(handle) != QEL_SUCCESS) {
        return 3;
    }
    if (QelFormatErrorA(QEL_ERR_IO_NOT_OPEN, 9, text, 0, (int)sizeof text) != QEL_SUCCESS ||
        strcmp(text, "IO port not open.\nPlease open the IO port.") != 0) {
        return 4;
    }
    if (QelPortClose(handle) != QEL_SUCCESS || QelPrinterDestroy(handle) != QEL_SUCCESS) return 5;
    if (QelPrinterCreatorW(&handle, wide) != QEL_SUCCESS) return 6;
    QelPrinterDestroy(handle);
    puts("consumer ok");
    return 0;
}
