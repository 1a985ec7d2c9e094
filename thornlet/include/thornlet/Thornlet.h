/* Receipt-printer link library: one printer handle, one TCP link to the printer's port.
 *
 * Every function returns THORNLET_OK (0) on success or one of the negative codes below.
 * Text arguments are NUL-terminated UTF-16. Calls on one handle must not overlap; separate
 * handles may be used on separate threads. */
#ifndef THORNLET_THORNLET_H
#define THORNLET_THORNLET_H

#include <stdint.h>

#if defined(_WIN32)
#if defined(THORNLET_BUILD)
#define THORNLET_API __declspec(dllexport)
#else
#define THORNLET_API __declspec(dllimport)
#endif
#define THORNLET_CALL __cdecl
#else
#define THORNLET_API __attribute__((visibility("default")))
#define THORNLET_CALL
#endif

#ifdef __cplusplus
extern "C" {
typedef char16_t ThornletChar;
#else
typedef uint_least16_t ThornletChar;
#endif

enum {
    THORNLET_OK = 0,
    THORNLET_ERR_ARGUMENT = -101, /* a null pointer or a negative size */
    THORNLET_ERR_HANDLE = -102,   /* not a handle made by PrinterCreator */
    THORNLET_ERR_ADDRESS = -103,  /* the port address is not "NET,<IPv4>,<port>" */
    THORNLET_ERR_CONNECT = -104,  /* the printer refused the link or did not answer in time */
    THORNLET_ERR_NOT_OPEN = -105, /* no link is open on this handle */
    THORNLET_ERR_WRITE = -106,    /* the bytes could not all be sent in time */
    THORNLET_ERR_READ = -107,     /* the link failed while reading */
    THORNLET_ERR_CLOSED = -108,   /* the printer closed the link */
    THORNLET_ERR_TIMEOUT = -109,  /* an answer did not end within its time-out */
    THORNLET_ERR_ALREADY_OPEN = -110,
    THORNLET_ERR_NO_MEMORY = -111
};

/* Time-outs, in milliseconds. An offline printer costs at most the connect time-out. */
enum {
    THORNLET_CONNECT_TIMEOUT_MS = 1500,   /* PortOpen: until the TCP link stands */
    THORNLET_WRITE_TIMEOUT_MS = 1000,     /* WriteData: until every byte is handed to the link */
    THORNLET_FIRST_BYTE_TIMEOUT_MS = 500, /* ReadData: until the first byte of an answer */
    THORNLET_QUIET_GAP_MS = 50,           /* ReadData: a pause this long ends the answer */
    THORNLET_ANSWER_TIMEOUT_MS = 1000     /* ReadDataEOF: until the end byte of an answer */
};

/* Makes a handle for the model named in `model` and stores it in *handle (null on failure). */
THORNLET_API int32_t THORNLET_CALL PrinterCreator(void** handle, const ThornletChar* model);

/* Closes the handle's link, frees the handle and sets *handle to null. */
THORNLET_API int32_t THORNLET_CALL PrinterDestroy(void** handle);

/* Opens the link to `port`, exactly "NET," + dotted decimal IPv4 + "," + decimal port
 * (1..65535), e.g. "NET,192.168.1.100,9100". Anything else is refused before any connection. */
THORNLET_API int32_t THORNLET_CALL PortOpen(void* handle, const ThornletChar* port);

/* Closes the handle's link; closing a closed handle succeeds. */
THORNLET_API int32_t THORNLET_CALL PortClose(void* handle);

/* Sends `count` bytes. Input the printer sent before and nobody read is discarded first: it
 * belongs to an earlier exchange, not to the answer of this one. */
THORNLET_API int32_t THORNLET_CALL WriteData(void* handle, const unsigned char* data,
                                             int32_t count);

/* Reads an answer of at most `capacity` bytes into `buffer`: waits up to the first-byte
 * time-out, then returns once the buffer is full or the link has been quiet for the quiet gap.
 * No answer is a success with *count 0; a link that the printer closed before the first byte
 * gives THORNLET_ERR_CLOSED. */
THORNLET_API int32_t THORNLET_CALL ReadData(void* handle, unsigned char* buffer, int32_t capacity,
                                            int32_t* count);

/* Reads one answer that ends with `endByte` into buffer + `offset`, at most `capacity` bytes,
 * within the answer time-out. The end byte is stored and counted when `dropEnd` is 0 and left
 * out when it is 1. Success needs the end byte or a full buffer; otherwise the code says why and
 * *count still tells how many bytes were stored. */
THORNLET_API int32_t THORNLET_CALL ReadDataEOF(void* handle, unsigned char* buffer, int32_t offset,
                                               int32_t capacity, uint8_t endByte, uint8_t dropEnd,
                                               int32_t* count);

#ifdef __cplusplus
}
#endif

#endif /* THORNLET_THORNLET_H */
