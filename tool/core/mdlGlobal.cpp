/*
 * Holds the storage for the shared state; the texts stay empty until other code fills them.
 */
#include "mdlGlobal.h"

String AppPath;
String FilesPath;
String CmdListPrefix;
String LangFileName;
String PrinterTypeListFile;
String PrinterViewPath;

String LangID;
String FontName;
String FontSize;
String FontCharset;

String MsgTitleMessage;
String MsgTitleError;
String MsgTitleWarn;
String ErrOpenPort;
String ErrWriteData;
String ErrParaNull;
String ErrInvalidIP;
String ErrInvalidSubnet;
String ErrInvalidGateway;
String MsgIsSet;
String MsgIsQuit;

int32_t LastResult = 0;
int32_t PortOpened = 0;
int32_t StatusReadCount = 0;

String SelPortAddr;
String CmdSetName;

// Starting at 0 reads as a running pass, until a store of -1 marks the worker idle.
std::atomic<int32_t> MoniIdle{0};

TfrmTip* TipForm = nullptr;
