// Where the system has no message table of Windows texts, the library carries the texts of the
// codes that its own platform calls report, in the languages a Windows system would give them.
#include <cstdint>
#include <cstring>

#include "error_text.h"
#include "system_message.h"
#include "win/CodePage.h"
#include "win/Language.h"

namespace larkwire {
namespace {

// What the system answers when its message table lacks the language asked for, and for a code
// it has no text for.
constexpr int kErrorResourceLangNotFound = 1815;
constexpr int kErrorMessageNotFound = 317;

// The texts of a Windows error code, without the line end that the system puts after each
// (UTF-8).
struct QelSystemMessageEntry {
    uint32_t code;
    const char* english;
    const char* simplifiedChinese;
    const char* traditionalChinese;
};

// The codes of the platform calls behind this library (conversions, files, the decoder, the
// message texts themselves), each in English, simplified and traditional Chinese.
constexpr QelSystemMessageEntry kSystemMessages[] = {
    {1, "Incorrect function.", "函数不正确。", "函數不正確。"},
    {2, "The system cannot find the file specified.", "系统找不到指定的文件。",
     "系統找不到指定的檔案。"},
    {3, "The system cannot find the path specified.", "系统找不到指定的路径。",
     "系統找不到指定的路徑。"},
    {4, "The system cannot open the file.", "系统无法打开文件。", "系統無法開啟檔案。"},
    {5, "Access is denied.", "拒绝访问。", "存取被拒。"},
    {6, "The handle is invalid.", "句柄无效。", "控制代碼無效。"},
    {8, "Not enough memory resources are available to process this command.",
     "存储空间不足，无法处理此命令。", "記憶體資源不足，無法處理此命令。"},
    {13, "The data is invalid.", "数据无效。", "資料無效。"},
    {14, "Not enough memory resources are available to complete this operation.",
     "存储空间不足，无法完成此操作。", "記憶體資源不足，無法完成此操作。"},
    {21, "The device is not ready.", "设备未就绪。", "裝置未就緒。"},
    {29, "The system cannot write to the specified device.", "系统无法写入指定的设备。",
     "系統無法寫入指定的裝置。"},
    {30, "The system cannot read from the specified device.", "系统无法从指定的设备上读取。",
     "系統無法讀取指定的裝置。"},
    {31, "A device attached to the system is not functioning.", "连到系统上的设备没有发挥作用。",
     "連接到系統的裝置沒有運作。"},
    {32, "The process cannot access the file because it is being used by another process.",
     "另一个程序正在使用此文件，进程无法访问。", "程序無法存取檔案，因為檔案正由另一個程序使用。"},
    {38, "Reached the end of the file.", "已到文件结尾。", "已到檔案結尾。"},
    {50, "The request is not supported.", "不支持该请求。", "不支援此要求。"},
    {87, "The parameter is incorrect.", "参数错误。", "參數不正確。"},
    {122, "The data area passed to a system call is too small.", "传递给系统调用的数据区域太小。",
     "傳遞給系統呼叫的資料區域太小。"},
    {123, "The filename, directory name, or volume label syntax is incorrect.",
     "文件名、目录名或卷标语法不正确。", "檔案名稱、目錄名稱或磁碟區標籤語法錯誤。"},
    {206, "The filename or extension is too long.", "文件名或扩展名太长。",
     "檔案名稱或副檔名太長。"},
    {267, "The directory name is invalid.", "目录名称无效。", "目錄名稱無效。"},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page.",
     "在多字节的目标代码页中，没有此 Unicode 字符可以映射到的字符。",
     "目標多位元組字碼頁中沒有此 Unicode 字元的對應。"},
    {1460, "This operation returned because the timeout period expired.",
     "这个操作返回，因为超时期限已过。", "此作業已傳回，因為逾時期限已過。"},
    {kErrorResourceLangNotFound,
     "The specified resource language ID cannot be found in the image file.",
     "找不到映像文件中指定的资源语言 ID。", "在映像檔中找不到指定的資源語言識別碼。"},
};

const QelSystemMessageEntry* Find(uint32_t code) {
    for (const QelSystemMessageEntry& message : kSystemMessages) {
        if (message.code == code) return &message;
    }
    return nullptr;
}

std::u16string FromUtf8(const char* text) {
    const int bytes = static_cast<int>(std::strlen(text));
    std::u16string wide(static_cast<size_t>(bytes), u'\0');
    const int units =
        win::MultiByteToWideChar(win::kCodePageUtf8, 0, text, bytes, wide.data(), bytes);
    wide.resize(static_cast<size_t>(units));
    return wide;
}

// Language identifiers: the primary language in the low ten bits, the sublanguage above.
constexpr int kLanguageEnglish = 9;
constexpr int kSublanguageDefaultBits = 0x400;  // alone: the user's default language
constexpr int kSublanguageChinaPrc = 2;
constexpr int kSublanguageChinaSingapore = 4;

// The texts of the message table that a message call's language identifier selects.
enum class MessageLanguage { kNone, kEnglish, kSimplifiedChinese, kTraditionalChinese };

MessageLanguage MessageLanguageOf(int language) {
    int id = (language & 0xFFFF) | kSublanguageDefaultBits;
    // The platform layer keeps one default language for system and user alike (the locale's).
    if (id == kSublanguageDefaultBits) id = win::GetSystemDefaultLangID();
    const int primary = id & 0x3FF;
    const int sublanguage = id >> 10;
    if (primary == kLanguageEnglish) return MessageLanguage::kEnglish;
    if (primary != QEL_LANGUAGE_CHINESE) return MessageLanguage::kNone;
    const bool simplified =
        sublanguage == kSublanguageChinaPrc || sublanguage == kSublanguageChinaSingapore;
    return simplified ? MessageLanguage::kSimplifiedChinese : MessageLanguage::kTraditionalChinese;
}

}  // namespace

int QelSystemMessageText(int code, int language, std::u16string& text) {
    const MessageLanguage in = MessageLanguageOf(language);
    if (in == MessageLanguage::kNone) return kErrorResourceLangNotFound;
    const QelSystemMessageEntry* message = Find(static_cast<uint32_t>(code));
    if (message == nullptr) return kErrorMessageNotFound;
    const char* chosen = in == MessageLanguage::kEnglish             ? message->english
                         : in == MessageLanguage::kSimplifiedChinese ? message->simplifiedChinese
                                                                     : message->traditionalChinese;
    text = FromUtf8(chosen) + u"\r\n";
    return 0;
}

}  // namespace larkwire
