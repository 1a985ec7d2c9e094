/*
 * Opens and closes the printer link for one user at a time and sends framed text commands over it.
 * Connecting takes the turn, creates the printer module and opens the port; disconnecting undoes
 * these steps and ends the turn last. The send functions take no turn themselves, so their caller
 * connects first.
 */
#include "PrinterCMD.h"

#include <vector>

#include "PrinterLinkTurn.h"
#include "mdlGlobal.h"
#include "mdlPrinterLib_ESC.h"
#include "win/SysTime.h"

const AnsiString CmdPrefix{"\x1B\x1C\x26\x20\x56\x31\x20"};
const AnsiString CmdLineEnd{"\r\n"};

const AnsiString ParamWifiMode{"\"wifi_mode\""};
const AnsiString ParamWifiApIp{"\"wifi_ap_ip\""};
const AnsiString ParamWifiStaIp{"\"wifi_sta_ip\""};
const AnsiString ParamWifiGateway{"\"wifi_gatew\""};
const AnsiString ParamWifiDhcp{"\"wifi_dhcp\""};
const AnsiString ParamWifiNetmask{"\"wifi_netmask\""};

namespace {

// The only model name the tool hands to the library.
const String kModelName = u"QN518";

// Between the write of a "getval" and the read of its reply.
constexpr uint32_t kReplyWaitMs = 60;

int32_t WriteText(const AnsiString& frame) {
    return WritePrinterData(reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<int32_t>(frame.size()));
}

}  // namespace

bool ConnectPrinterAt(const String& portAddress) {
    // Calls are not counted: one DisconnectPrinter closes the link however often its holder
    // connected.
    if (HoldsLinkTurn()) return true;
    if (!TakeLinkTurn()) {
        // Not this user's link: LastResult and PortOpened stay the holder's.
        return false;
    }
    CreatePrinterModule(kModelName);
    LastResult = OpenPrinterPort(portAddress);
    if (LastResult != 0) {
        // A failed open gives the turn back, so waiting users can go on and the caller has nothing
        // to disconnect.
        DestroyPrinterModule();
        PortOpened = 0;
        EndLinkTurn();
        return false;
    }
    PortOpened = -1;
    return true;
}

bool ConnectPrinter() {
    return ConnectPrinterAt(SelPortAddr);
}

void DisconnectPrinter() {
    if (!HoldsLinkTurn()) return;
    ClosePrinterPort();
    DestroyPrinterModule();
    PortOpened = 0;
    // The turn ends last, because another user may then open the link and set PortOpened at once.
    EndLinkTurn();
}

int32_t SendSetVal(const AnsiString& name, const AnsiString& value) {
    AnsiString small = value;
    for (char& c : small) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const AnsiString frame = CmdPrefix + "setval " + name + " \"" + small + "\"" + CmdLineEnd;
    return RecordResult(WriteText(frame)) != 0 ? -1 : 0;
}

void SendGetVal(const AnsiString& name, String& answer) {
    answer.clear();
    const AnsiString frame = CmdPrefix + "getval " + name + CmdLineEnd;
    RecordResult(WriteText(frame));
    win::Sleep(kReplyWaitMs);
    // The reply gets as much room as the sent frame took. For ParamWifiMode that is 7 + 7 + 11 + 2
    // = 27 bytes.
    std::vector<uint8_t> buffer(frame.size(), 0);
    const auto capacity = static_cast<int32_t>(buffer.size());
    int32_t count = 0;
    RecordResult(ReadPrinterData(buffer.data(), capacity, count));
    // A reply that has not come yet gets one more read, without a further wait.
    if (count == 0) RecordResult(ReadPrinterData(buffer.data(), capacity, count));
    answer = PrinterBytesToText(buffer.data(), count, buffer.size());
}
