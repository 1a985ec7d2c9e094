/*
 * Collects the settings the rest of the program reads, chooses the edition object and writes the
 * debug log. Two marker files decide the developer mode, and Option.ini gives the tool type and
 * the OEM name that select the edition. The constructor's order counts: the option path must be
 * set before ReadOption, and the debug flag and base folder before the first WriteLog.
 */
#include "mdlGlobalVar.h"

#include "ProgramObject.h"
#include "mdlCoNetOemAmbrel.h"
#include "mdlCoNetOemQN24_QN36.h"
#include "vcl/IniFiles.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/Files.h"
#include "win/SysTime.h"

TGlobalVar* GlobalVar = nullptr;

TGlobalVar::TGlobalVar() {
    FPathDelim = win::PathDelim;
    FExePath = win::ExecutableFolder();
    FDebugMode = false;

    FDriveRoot = win::DriveRoot();
    FMarkerDir = FDriveRoot + u"qq47361528495172" + FPathDelim;

    // The program-folder marker is looked for only when the drive's marker exists.
    FDebugMode = win::FileExists(FMarkerDir + u"gmark64152937481526.txt") &&
                 win::FileExists(FExePath + u"k57264913528461.txt");

    FDebugStamp = u"20191129_155001";
    // Outside developer mode FDebugBase stays empty, so the code that builds paths from it has to
    // test FDebugMode first, as WriteLog does.
    if (FDebugMode) FDebugBase = FMarkerDir + u"Base_BramblewayForPOS_" + FDebugStamp + FPathDelim;

    FFilesFolderName = u"files";
    FFilesPath = FExePath + FFilesFolderName + FPathDelim;
    InitOptionPath();

    FOptionSection = u"Option";
    FToolTypeKey = u"ToolType";
    FOemCoKey = u"OemCo";
    FToolType = ReadOption(FOptionSection, FToolTypeKey);
    FOemCo = ReadOption(FOptionSection, FOemCoKey);

    // A missing file or key reads as the empty text, which leads to the plain TCoBase edition.
    CreateEdition(FToolType, FOemCo);

    // The log file is shared by all runs of a day; this entry, a time without text, marks where a
    // run begins.
    WriteLog(u"");
    WriteLog(u"运行时间:" + vcl::FormatDateTime(u"yyyy-mm-dd hh:nn:ss-zzz", win::GetLocalTime()));

    if (FDebugMode) {
        FDebugIni = FDebugBase + u"Config_Dbg.ini";
        EnsureDebugIni();
        FDbgSection = u"Dbg";
        FDbgLanguageKey = u"Dbg_LanguageID";
    }
}

TGlobalVar::~TGlobalVar() {
    FreeEdition();
}

String TGlobalVar::GetDebugLanguageID() {
    if (!FDebugMode) return {};
    return ReadDebugSetting(FDbgSection, FDbgLanguageKey);
}

// The file is checked at each read, so one deleted while the program runs is created again, and
// the setting then reads as empty.
String TGlobalVar::ReadDebugSetting(const String& section, const String& key) {
    if (!FDebugMode) return {};
    EnsureDebugIni();
    return vcl::TIniFile(FDebugIni).ReadString(section, key, u"");
}

String TGlobalVar::ReadOption(const String& section, const String& key) const {
    return vcl::TIniFile(FOptionFile).ReadString(section, key, u"");
}

void TGlobalVar::InitOptionPath() {
    if (FOptionPathSet) return;
    FOptionFile = FFilesPath + u"Option.ini";
    FOptionPathSet = true;
}

void TGlobalVar::EnsureDebugIni() const {
    if (FDebugMode) vcl::CreateFileIfMissing(FDebugIni);
}

// Both values must match. "NetAmbrel" with an unknown OEM name gives TCoBase, so FEdition is set
// whatever the options hold.
void TGlobalVar::CreateEdition(const String& toolType, const String& oemCo) {
    if (toolType == u"NetAmbrel" && oemCo == u"Net_Ambrel") {
        FEdition = std::make_unique<TCoNetOemAmbrel>();
    } else if (toolType == u"NetAmbrel" && oemCo == u"Net_QN24_QN36") {
        FEdition = std::make_unique<TCoNetOemQN24_QN36>();
    } else {
        FEdition = std::make_unique<TCoBase>();
    }
}

void TGlobalVar::FreeEdition() {
    FEdition.reset();
}

String TGlobalVar::GetLogDir() const {
    const String logBase = FDebugBase + u"Log" + FPathDelim;
    const String folder = logBase + u"DebugLog" + FPathDelim;
    if (win::DirectoryExists(folder)) return folder;
    // A failure shows when the file is written; a folder another thread just made is fine.
    for (const String& each : {FDebugBase, logBase, folder}) {
        if (!win::DirectoryExists(each)) win::CreateDir(each);
    }
    return folder;
}

String TGlobalVar::GetLogFileName() const {
    const String date = vcl::FormatDateTime(u"yyyymmdd", win::GetLocalTime());
    return GetLogDir() + u"logfile" + date + u".log";
}

void TGlobalVar::WriteLog(const String& text) {
    if (!FDebugMode) return;
    const String line =
        vcl::FormatDateTime(u"yyyy-mm-dd hh:nn:ss.zzz", win::GetLocalTime()) + u":" + text;
    const String file = GetLogFileName();
    // The lock covers only the append, which keeps lines from mixing. The time is taken before it,
    // so entries of two threads may stand slightly out of time order. The guard also frees the
    // lock when the exception leaves.
    std::lock_guard<std::mutex> guard(FLogLock);
    if (!win::AppendToFile(file, win::Utf16ToAnsi(line) + "\r\n")) {
        throw vcl::EInOutError(u"Cannot write the log file \"" + file + u"\". " +
                               win::SysErrorMessage(win::GetLastError()));
    }
}

void CreateGlobalVar() {
    CreateProgramObject(GlobalVar);
}

void FreeGlobalVar() {
    FreeProgramObject(GlobalVar);
}
