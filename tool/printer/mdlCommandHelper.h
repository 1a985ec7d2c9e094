// Named byte commands from the command-list files, the "do" commands and the parameter packets.
#pragma once

#include <cstdint>

#include "PrinterCMD.h"
#include "mdlGlobal.h"

// The command's bytes from FilesPath + CmdListPrefix + CmdSetName + ".ini", section CmdSetName:
// hexadecimal numbers separated by single blanks, each giving its lowest byte. A missing file,
// section or key, an empty number or one that is not hexadecimal raises vcl::EConvertError and
// leaves `bytes` as it was.
void LoadCommandBytes(const String& commandName, BArr& bytes);
void GetCommandBytes(const String& commandName, BArr& bytes);

// The command with its byte at `index` (0-based) replaced by `value`; an index outside the
// command changes nothing.
void GetCommandBytesWithArg(const String& commandName, uint8_t value, int32_t index, BArr& bytes);

// Sends the command over the caller's open link, waits one DelayMs step and reads its text
// answer (ReadPrinterAnswer); empty when the read fails.
void SendCommandAndRead(const String& commandName, String& answer);

// prefix + "do " + action (with its quotes) + CR LF; 0 when the write succeeded, else -1.
int32_t SendDoCommand(const AnsiString& action);
int32_t SendDoCommandIf(bool& done, const AnsiString& action);

// "setkey" packets: 0 and done when the write succeeded, else -1.
int32_t SetKeyByte(bool& done, uint8_t group, uint16_t id, uint8_t value);
int32_t SetKeyData(bool& done, uint8_t group, uint16_t id, const uint8_t* data, uint8_t count);

// "getkey" packets. GetKeyByte: 1 when the byte came (done), 0 when none came, -1 when the read
// failed. GetKeyData: `count` when exactly that many bytes came (done, even if the read then
// reported a failure, which gives -1), 0 for another count, -1 when the read failed.
int32_t GetKeyByte(bool& done, uint8_t group, uint16_t id, uint8_t& value);
int32_t GetKeyData(bool& done, uint8_t group, uint16_t id, uint8_t* destination, uint8_t count);

// Copies the text's bytes, in order, to the start of the destination.
void CopyTextToBuffer(const AnsiString& text, uint8_t* destination);
