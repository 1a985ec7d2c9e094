// The program-wide state that the windows, the workers and the printer commands share.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "win/Text.h"

// A growable array of bytes that knows its length: command bytes travel in it.
using BArr = std::vector<uint8_t>;

class TfrmTip;

// Folders and data files.
extern String AppPath;              // the executable's folder, ending in the path delimiter
extern String FilesPath;            // AppPath + "files" + delimiter
extern String CmdListPrefix;        // "CommandList_"
extern String LangFileName;         // "BramblewayLanguage.ini", inside FilesPath
extern String PrinterTypeListFile;  // "PrinterTypeList_Net.ini", inside FilesPath
extern String PrinterViewPath;      // FilesPath + "PrinterView.txt"

// Language and window font.
extern String LangID;  // the section of every lookup in the language file
extern String FontName;
extern String FontSize;     // a decimal integer
extern String FontCharset;  // a decimal integer

// Message-box titles and message texts from the language file.
extern String MsgTitleMessage;
extern String MsgTitleError;
extern String MsgTitleWarn;
extern String ErrOpenPort;
extern String ErrWriteData;
extern String ErrParaNull;
extern String ErrInvalidIP;
extern String ErrInvalidSubnet;
extern String ErrInvalidGateway;
extern String MsgIsSet;
extern String MsgIsQuit;

// The printer link, written and read only by the user that holds it.
extern int32_t LastResult;       // result of the last library call, 0 = success
extern int32_t PortOpened;       // -1 open, 0 closed
extern int32_t StatusReadCount;  // bytes of the last status answer, 0 = none

extern String SelPortAddr;  // "NET," + IPv4 address + ",9100" of the selected printer
extern String CmdSetName;   // "ESC", or "KOVA" while the restart command is built

// -1 while the monitoring worker is idle, 0 while a pass runs; crosses threads.
extern std::atomic<int32_t> MoniIdle;

// The notice window of the current monitoring pass (main thread only).
extern TfrmTip* TipForm;
