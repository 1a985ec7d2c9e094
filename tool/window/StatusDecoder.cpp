/*
 * Asks the printer for its status bytes and translates their bits into one line of language texts.
 * Queries 4, 1 and 3 go out in that order, with query 2 between the last two only when query 1
 * reports bit 0x08. Models of the n1 family read several bits differently. One unanswered query
 * discards the conditions already found, and errors are turned into text at the outer function.
 * The caller must hold the link throughout, since each query is a write followed by its own read.
 */
#include "StatusDecoder.h"

#include <cwctype>
#include <exception>
#include <optional>

#include "mdlCommandHelper.h"
#include "mdlFunction.h"
#include "mdlGlobal.h"
#include "mdlPrinterLib_ESC.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"

namespace {

const String kStatusCommand = u"Get_Printer_Status_Anytime";
constexpr int32_t kQueryNumberIndex = 2;

String UpperCase(String text) {
    for (char16_t& c : text) {
        c = static_cast<char16_t>(std::towupper(static_cast<std::wint_t>(c)));
    }
    return text;
}

String LangText(const char16_t* key) {
    return ReadIniText(LangFileName, LangID, key);
}

// Query n: the command with n as its third byte, one answer byte read at once. Nothing when the
// read reports no byte; a failed write shows that way too.
std::optional<uint8_t> QueryStatus(uint8_t number) {
    BArr query;
    GetCommandBytesWithArg(kStatusCommand, number, kQueryNumberIndex, query);
    // A command too short for the number is refused before anything is sent; the message ends up
    // as the status text.
    if (query.size() <= kQueryNumberIndex) {
        throw vcl::EConvertError(u"The command " + kStatusCommand +
                                 u" holds no byte for the query number");
    }
    WritePrinterData(query.data(), static_cast<int32_t>(query.size()));
    uint8_t answer = 0;
    int32_t count = 0;
    ReadPrinterData(&answer, 1, count);
    // The shared count is set before the test, so it also records a read that brought nothing.
    StatusReadCount = count;
    if (count <= 0) return std::nullopt;
    return answer;
}

bool Has(uint8_t byte, uint8_t bits) {
    // All the bits asked for must be set: with 0x20 | 0x40, a byte of 0x60 passes and 0x20 does
    // not.
    return (byte & bits) == bits;
}

// The conditions found so far, each text followed by ";".
class Conditions {
  public:
    void AddIf(bool found, const char16_t* key) {
        if (found) text_ += LangText(key) + u";";
    }
    String Result() const {
        if (text_.empty()) return LangText(u"FormMain_Status2");
        // Drops the ";" that follows the last condition.
        return text_.substr(0, text_.size() - 1);
    }

  private:
    String text_;
};

// Nothing when a query goes unanswered: the result is then the read-error text alone.
std::optional<String> Decode(const String& model) {
    Conditions found;
    const std::optional<uint8_t> paper = QueryStatus(4);
    if (!paper) return std::nullopt;
    if (IsN1Model(model)) {
        // This family needs both bits together, where other models have a meaning for 0x40 alone.
        found.AddIf(Has(*paper, 0x20 | 0x40), u"FormMain_Status8");
    } else {
        found.AddIf(Has(*paper, 0x40), u"FormMain_Status3");
        // Bit 0x40 takes precedence: 0x48 gives only FormMain_Status3, 0x08 gives
        // FormMain_Status8.
        found.AddIf(Has(*paper, 0x08) && !Has(*paper, 0x40), u"FormMain_Status8");
    }
    const std::optional<uint8_t> printer = QueryStatus(1);
    if (!printer) return std::nullopt;
    // The details of query 2 are asked for only in this state, which saves a round trip otherwise.
    if (Has(*printer, 0x08)) {
        found.AddIf(true, u"FormMain_Status5");
        const std::optional<uint8_t> offline = QueryStatus(2);
        if (!offline) return std::nullopt;
        if (IsN1Model(model)) {
            found.AddIf(Has(*offline, 0x20), u"FormMain_Status3");
        } else {
            found.AddIf(Has(*offline, 0x04), u"FormMain_Status6");
        }
        found.AddIf(Has(*offline, 0x08), u"FormMain_I1");
        found.AddIf(Has(*offline, 0x40), u"FormMain_I2");
    }
    const std::optional<uint8_t> error = QueryStatus(3);
    if (!error) return std::nullopt;
    if (IsN1Model(model)) {
        found.AddIf(Has(*error, 0x40), u"FormMain_Status7");
    } else {
        found.AddIf(Has(*error, 0x08), u"FormMain_Status4");
        found.AddIf(Has(*error, 0x20), u"FormMain_Status9");
        found.AddIf(Has(*error, 0x80), u"FormMain_Status7");
    }
    return found.Result();
}

}  // namespace

bool IsN1Model(const String& model) {
    const String list = ReadIniText(PrinterTypeListFile, u"ParameterSet", u"n1");
    // An entry matches only with a comma on both sides, so the first and last in the list need
    // their outer commas too.
    return UpperCase(list).find(u"," + UpperCase(model) + u",") != String::npos;
}

String DecodePrinterStatus(const String& model) {
    // The language lookup for a missing answer is inside the block as well, so its errors also
    // become text.
    try {
        const std::optional<String> text = Decode(model);
        return text ? *text : LangText(u"_Err_ReadData");
    } catch (const vcl::Exception& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return win::AnsiToUtf16(error.what());
    }
}
