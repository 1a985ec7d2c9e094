/* Larkwire: CPCL labels on networked label printers.
 *
 * Every function returns 0 for success or an error code (QelFormatErrorA/W give its text),
 * except QelPrinterCreatorS, which returns the handle itself or NULL. Positive codes are
 * Windows error codes; negative codes are the library's own or the port layer's.
 * The library keeps process-wide state: call it from one thread at a time.
 */
#ifndef LARKWIRE_H
#define LARKWIRE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* UTF-16 text of the W functions. */
#if defined(_WIN32)
typedef wchar_t QelWChar;
#elif defined(__cplusplus)
typedef char16_t QelWChar;
#else
typedef uint_least16_t QelWChar;
#endif

#if defined(_WIN32)
#define QEL_CALL __cdecl
#else
#define QEL_CALL
#endif

/* Result codes. */
#define QEL_SUCCESS 0
#define QEL_ERR_PARAM (-1)
#define QEL_ERR_BUFFER (-2)
#define QEL_ERR_MODEL_TYPE (-3)
#define QEL_ERR_UNSUPPORTED_PRINTER (-4)
#define QEL_ERR_HANDLE (-6)
#define QEL_ERR_NOT_IMPLEMENTED (-7)
#define QEL_ERR_UNKNOWN_MODEL (-8)
#define QEL_ERR_NO_MEMORY (-9)
#define QEL_ERR_NOT_TARGET_PRINTER (-10)
#define QEL_ERR_ENVIRONMENT (-11)
#define QEL_ERR_IMAGE_LOAD (-21)
#define QEL_ERR_IMAGE_SIZE (-25)
#define QEL_ERR_PRINT (-100)
#define QEL_ERR_DRIVER_DATA (-101)
#define QEL_ERR_DRIVER_STATE (-102)
#define QEL_ERR_IO (-300)
#define QEL_ERR_IO_SETTING (-301)
#define QEL_ERR_IO_NAME_TOO_LONG (-302)
#define QEL_ERR_OS_VERSION (-304)
#define QEL_ERR_IO_HANDLE (-308)
#define QEL_ERR_IO_NOT_OPEN (-309)
#define QEL_ERR_IO_ALREADY_OPEN (-310)
#define QEL_ERR_IO_OPEN_FAILED (-311)
#define QEL_ERR_IO_GET_ATTR (-312)
#define QEL_ERR_IO_SET_ATTR (-313)
#define QEL_ERR_IO_WRITE (-321)
#define QEL_ERR_IO_WRITE_TIMEOUT (-322)
#define QEL_ERR_IO_READ (-331)
#define QEL_ERR_IO_READ_TIMEOUT (-332)
#define QEL_ERR_IO_FLUSH (-341)
#define QEL_ERR_SERIAL_BAUDRATE (-351)
#define QEL_ERR_NET_CONNECT (-352)
#define QEL_ERR_SERIAL_HANDSHAKE (-361)
#define QEL_ERR_USB_PATH (-371)
#define QEL_ERR_USB_NOT_FOUND (-372)
#define QEL_ERR_USB_BUSY (-373)
#define QEL_ERR_MSR_NOT_READY (-401)
#define QEL_ERR_SCR_NOT_READY (-411)
#define QEL_ERR_HEAD_ENCRYPT (-501)
#define QEL_ERR_HEAD_DECRYPT (-511)
#define QEL_LIBUSB_SUCCESS (-1100)
#define QEL_ERR_LIBUSB_IO (-1101)
#define QEL_ERR_LIBUSB_INVALID_PARAM (-1102)
#define QEL_ERR_LIBUSB_ACCESS (-1103)
#define QEL_ERR_LIBUSB_NO_DEVICE (-1104)
#define QEL_ERR_LIBUSB_NOT_FOUND (-1105)
#define QEL_ERR_LIBUSB_BUSY (-1106)
#define QEL_ERR_LIBUSB_TIMEOUT (-1107)
#define QEL_ERR_LIBUSB_OVERFLOW (-1108)
#define QEL_ERR_LIBUSB_PIPE (-1109)
#define QEL_ERR_LIBUSB_INTERRUPTED (-1110)
#define QEL_ERR_LIBUSB_NO_MEM (-1111)
#define QEL_ERR_LIBUSB_NOT_SUPPORTED (-1112)
#define QEL_ERR_LIBUSB_OTHER (-1199)

/* CPCL commands. Each formats one command and sends it at once. After a failure every CPCL
 * function answers that failure's code, on every handle, until CPCL_AddImageA runs. */
int QEL_CALL CPCL_Abort(void* handle);
int QEL_CALL CPCL_AddAlign(void* handle, int alignment);
int QEL_CALL CPCL_AddBarCodeA(void* handle, int direction, int type, int width, int ratio,
                              int height, int x, int y, const char* data);
int QEL_CALL CPCL_AddBarCodeText(void* handle, int on, int font, int size, int offset);
int QEL_CALL CPCL_AddBarCodeW(void* handle, int direction, int type, int width, int ratio,
                              int height, int x, int y, const QelWChar* data);
int QEL_CALL CPCL_AddBox(void* handle, int x0, int y0, int x1, int y1, int width);
int QEL_CALL CPCL_AddImageA(void* handle, int vertical, int x, int y, const char* path);
int QEL_CALL CPCL_AddImageData(void* handle, int vertical, int bytesPerRow, int height, int x,
                               int y, const uint8_t* rows);
int QEL_CALL CPCL_AddImageW(void* handle, int vertical, int x, int y, const QelWChar* path);
int QEL_CALL CPCL_AddLabel(void* handle, int offset, int height, int quantity);
int QEL_CALL CPCL_AddLine(void* handle, int x0, int y0, int x1, int y1, int width);
int QEL_CALL CPCL_AddPDF417A(void* handle, int direction, int x, int y, int xd, int yd, int columns,
                             int rows, int security, const char* data);
int QEL_CALL CPCL_AddPDF417W(void* handle, int direction, int x, int y, int xd, int yd, int columns,
                             int rows, int security, const QelWChar* data);
int QEL_CALL CPCL_AddQRCodeA(void* handle, int direction, int x, int y, int model, int unit,
                             int level, const char* data);
int QEL_CALL CPCL_AddQRCodeW(void* handle, int direction, int x, int y, int model, int unit,
                             int level, const QelWChar* data);
int QEL_CALL CPCL_AddText(void* handle, int rotation, int font, int size, int x, int y,
                          const char* text);
int QEL_CALL CPCL_AddTextW(void* handle, int rotation, int font, int size, int x, int y,
                           const QelWChar* text);
int QEL_CALL CPCL_NextLabelPos(void* handle);
int QEL_CALL CPCL_PostFeed(void* handle, int amount);
int QEL_CALL CPCL_PreFeed(void* handle, int amount);
int QEL_CALL CPCL_Print(void* handle);
int QEL_CALL CPCL_SetDensity(void* handle, int density);
int QEL_CALL CPCL_SetFontSize(void* handle, int width, int height);
int QEL_CALL CPCL_SetLeftMargin(void* handle, int margin);
int QEL_CALL CPCL_SetSpeed(void* handle, int speed);
int QEL_CALL CPCL_SetTextBold(void* handle, int boldness);
int QEL_CALL CPCL_SetTextSpacing(void* handle, int spacing);
int QEL_CALL CPCL_SetTextUnderline(void* handle, int on);

/* Error texts: language 4 Chinese, 0 the user's language, any other English. offset and size
 * count bytes in both functions; the text goes from offset on, terminated. */
int QEL_CALL QelFormatErrorA(int code, int language, char* buffer, int offset, int size);
int QEL_CALL QelFormatErrorW(int code, int language, QelWChar* buffer, int offset, int size);

/* Handles: one per printer, for a model of the catalogue. */
int QEL_CALL QelPortClose(void* handle);
int QEL_CALL QelPortOpenA(void* handle, const char* descriptor);
int QEL_CALL QelPortOpenW(void* handle, const QelWChar* descriptor);
int QEL_CALL QelPrinterCreatorA(void** outHandle, const char* model);
void* QEL_CALL QelPrinterCreatorS(const char* model);
int QEL_CALL QelPrinterCreatorW(void** outHandle, const QelWChar* model);
int QEL_CALL QelPrinterDestroy(void* handle);

/* Raw input and output. QelReadDataEOF reads one frame: the bytes after beginByte (0: from the
 * next byte on) up to and including endByte, into buffer[start] .. buffer[end - 1]. Bytes that
 * arrived after the end byte are kept for the next QelReadDataEOF or QelReadData on the port. */
int QEL_CALL QelReadData(void* handle, void* buffer, int length, int* outRead);
int QEL_CALL QelReadDataEOF(void* handle, uint8_t* buffer, int start, int end, uint8_t beginByte,
                            uint8_t endByte, int* outCount);
int QEL_CALL QelWriteData(void* handle, const void* data, int length);

#ifdef __cplusplus
}
#endif

#endif /* LARKWIRE_H */
