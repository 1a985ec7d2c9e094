/* Port input and output for the label library: one port object per descriptor.
 *
 * Descriptors:
 *   "NET,<IPv4>,<port>"  a TCP connection (dotted IPv4 address, decimal port 1..65535)
 *   "FILE,<path>"        an existing device node or file, opened for reading and writing; a
 *                        regular file is emptied first, a device is opened as it is
 */
#ifndef VEXAIO_VEXAIO_H
#define VEXAIO_VEXAIO_H

/* VEXAIO_STATIC: the library is linked in as an archive (its tests do so). */
#if defined(VEXAIO_STATIC)
#define VEXAIO_API
#elif defined(_WIN32)
#if defined(VEXAIO_BUILD)
#define VEXAIO_API __declspec(dllexport)
#else
#define VEXAIO_API __declspec(dllimport)
#endif
#elif defined(VEXAIO_BUILD)
#define VEXAIO_API __attribute__((visibility("default")))
#else
#define VEXAIO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes; 0 is success. */
#define VEXA_IO_ERR_PARAM (-1) /* NULL pointer or negative length */
#define VEXA_IO_ERR_NO_MEMORY (-9)
#define VEXA_IO_ERR_SETTING (-301)       /* descriptor not understood */
#define VEXA_IO_ERR_NAME_TOO_LONG (-302) /* path longer than the system allows */
#define VEXA_IO_ERR_HANDLE (-308)        /* NULL port object */
#define VEXA_IO_ERR_NOT_OPEN (-309)
#define VEXA_IO_ERR_ALREADY_OPEN (-310)
#define VEXA_IO_ERR_OPEN_FAILED (-311)
#define VEXA_IO_ERR_WRITE (-321)
#define VEXA_IO_ERR_WRITE_TIMEOUT (-322)
#define VEXA_IO_ERR_READ (-331) /* read failed, or the peer closed the connection */
#define VEXA_IO_ERR_READ_TIMEOUT (-332)
#define VEXA_IO_ERR_NET_CONNECT (-352)

typedef struct vexa_io_port vexa_io_port;

/* Every member is one pointer-size word. The third argument of write, read and read_poll is
 * reserved and must be 0. */
struct vexa_io_port {
    void* state;                         /* 1: the descriptor kind's own data */
    void (*destroy)(vexa_io_port* port); /* 2: closes and frees the object */
    const char* kind;                    /* 3: "NET" or "FILE" */
    void* reserved4;
    /* 5: opens the port; 0, VEXA_IO_ERR_ALREADY_OPEN, VEXA_IO_ERR_NET_CONNECT or
     * VEXA_IO_ERR_OPEN_FAILED. */
    int (*open)(vexa_io_port* port);
    /* 6: closes the port; 0, or VEXA_IO_ERR_NOT_OPEN. The object can be opened again. */
    int (*close)(vexa_io_port* port);
    void* reserved7;
    void* reserved8;
    void* reserved9;
    void* reserved10;
    /* 11: writes all length bytes, however slowly the peer takes them; VEXA_IO_ERR_WRITE_TIMEOUT
     * once no byte has moved for 5 s (a stall). *written receives the count sent. 0,
     * VEXA_IO_ERR_WRITE or VEXA_IO_ERR_WRITE_TIMEOUT. */
    int (*write)(vexa_io_port* port, const void* data, int reserved, int length, int* written);
    /* 12: waits a bounded time for the first byte, then takes what has arrived, up to length;
     * 0 with *got > 0, VEXA_IO_ERR_READ_TIMEOUT when nothing came, VEXA_IO_ERR_READ. A file at
     * its end answers 0 with *got = 0. */
    int (*read)(vexa_io_port* port, void* buffer, int reserved, int length, int* got);
    /* 13: takes what has arrived, up to length, without waiting: 0 with *got = 0 when nothing
     * has; VEXA_IO_ERR_READ. */
    int (*read_poll)(vexa_io_port* port, void* buffer, int reserved, int length, int* got);
};

/* Makes a closed port object for the descriptor into *outPort. 0, VEXA_IO_ERR_PARAM,
 * VEXA_IO_ERR_SETTING, VEXA_IO_ERR_NAME_TOO_LONG or VEXA_IO_ERR_NO_MEMORY; *outPort is
 * written only on success. */
VEXAIO_API int vexa_io_port_creator(void** outPort, const char* descriptor);

/* Closes the port when open and frees the object. 0, or VEXA_IO_ERR_HANDLE for NULL. */
VEXAIO_API int vexa_io_port_destroy(void* port);

#ifdef __cplusplus
}
#endif

#endif /* VEXAIO_VEXAIO_H */
