// The network settings writer: Ethernet settings (Button1) and WIFI settings (SetWiFIParam).
#include <algorithm>
#include <array>

#include "FormMain_UDP.h"
#include "OperationSteps.h"
#include "mdlCommandHelper.h"
#include "mdlFunction.h"
#include "mdlPrinterLib_ESC.h"
#include "vcl/SysUtils.h"
#include "win/CodePage.h"
#include "win/SysTime.h"

namespace {

using namespace vcl;

constexpr unsigned kErrorFlags = kMbOk | kMbIconError;  // 16
// 0x40121: OK and Cancel, question icon, Cancel as the default button, topmost.
constexpr unsigned kConfirmFlags = kMbOkCancel | kMbIconQuestion | kMbDefButton2 | kMbTopMost;
constexpr uint32_t kSaveToResetMs = 1000;

// The models that take their Ethernet settings as parameter packets.
const String kOlderFamily = u",QN30L,QN30MX,QNS30N,";

constexpr uint8_t kKeyGroup = 1;
constexpr uint16_t kKeyDhcp = 100;
constexpr uint16_t kKeyIp = 101;
constexpr uint16_t kKeyMask = 102;
constexpr uint16_t kKeyGateway = 103;

constexpr size_t kEthernetBlockSize = 13;
constexpr uint8_t kBlockDhcpOn = 2;
constexpr uint8_t kBlockDhcpOff = 1;

using Address = std::array<uint8_t, 4>;

bool IsBlank(const String& text) {
    return Trim(text).empty();
}

String DhcpText(const TCheckBox& box) {
    return box.Checked() ? u"ON" : u"OFF";
}

void ShowError(const String& text) {
    Application->ShowMessageBox(text, MsgTitleError, kErrorFlags);
}

bool Confirmed() {
    return Application->ShowMessageBox(MsgIsSet, MsgTitleWarn, kConfirmFlags) == kIdOk;
}

// The caption takes the trimmed name, unless the name field was emptied.
void RenameRow(TListItem& row, const TEdit& name) {
    const String trimmed = Trim(name.Text());
    if (!trimmed.empty()) row.SetCaption(trimmed);
}

// The row is still in the list after the waits, which keep the window handling messages (a scan
// may have cleared it meanwhile): the same row, still at the address the write went to.
TListItem* RowStillListed(const TListView& list, const TListItem* row, const String& ip) {
    for (int i = 0; i < list.ItemCount(); ++i) {
        TListItem* candidate = list.Item(i);
        if (candidate == row && candidate->SubItems[1] == ip) return candidate;
    }
    return nullptr;
}

// The address fields as the writer checked them; every one passed CheckIP.
struct TEthernetSettings {
    Address ip, mask, gateway;
    bool dhcp;
};

void WriteAsPackets(const TEthernetSettings& settings) {
    bool done = false;
    SetKeyByte(done, kKeyGroup, kKeyDhcp, settings.dhcp ? 1 : 0);
    SetKeyData(done, kKeyGroup, kKeyIp, settings.ip.data(), 4);
    SetKeyData(done, kKeyGroup, kKeyMask, settings.mask.data(), 4);
    SetKeyData(done, kKeyGroup, kKeyGateway, settings.gateway.data(), 4);
    SendDoCommandIf(done, "\"save_param_zone\"");
    win::Sleep(kSaveToResetMs);  // the printer saves first; no messages are handled meanwhile
    SendDoCommand("\"reset_printer\"");
}

// Each address as a 32-bit number, least significant byte first; DHCP on sends zeros.
BArr EthernetBlock(const TEthernetSettings& settings) {
    BArr block(kEthernetBlockSize, 0);
    block[12] = settings.dhcp ? kBlockDhcpOn : kBlockDhcpOff;
    if (settings.dhcp) return block;
    std::reverse_copy(settings.ip.begin(), settings.ip.end(), block.begin());
    std::reverse_copy(settings.mask.begin(), settings.mask.end(), block.begin() + 4);
    std::reverse_copy(settings.gateway.begin(), settings.gateway.end(), block.begin() + 8);
    return block;
}

// False when the library refused "Set_Ethernet_Para" (the operator has been told).
bool WriteAsBlock(const TEthernetSettings& settings) {
    BArr command;
    GetCommandBytes(u"Set_Ethernet_Para", command);
    LastResult = WritePrinterData(command.data(), static_cast<int32_t>(command.size()));
    if (LastResult != 0) {
        ShowError(ErrWriteData);
        return false;
    }
    const BArr block = EthernetBlock(settings);
    LastResult = WritePrinterData(block.data(), static_cast<int32_t>(block.size()));
    return true;
}

// A WIFI value goes between double quotes in a text frame: one with a quote, a control
// character or a character outside printable ASCII would change or break the frame.
bool FitsFrame(const String& value) {
    return std::all_of(value.begin(), value.end(),
                       [](char16_t c) { return c >= u' ' && c <= u'~' && c != u'"'; });
}

}  // namespace

void TfrmMain_UDP::Button1Click(TComponent*) {
    if (NetMode == 1) {
        SetWiFIParam();
        return;
    }
    const bool wasMoni = IsMonitoring();
    TListItem* row = lvPortList->Selected();
    if (row == nullptr) return;
    if (wasMoni) SetMoni(false);
    const String ip = Edit4->Text();
    const String mask = Edit5->Text();
    const String gateway = Edit6->Text();
    const String dhcpText = DhcpText(*CheckBox1);
    if (Edit3->Text() == row->Caption() && ip == row->SubItems[1] && mask == row->SubItems[3] &&
        gateway == row->SubItems[4] && dhcpText == row->SubItems[6])
        return;

    const int blanks = IsBlank(ip) + IsBlank(mask) + IsBlank(gateway);
    if (!CheckBox1->Checked() && blanks == 3) return Button1Leave(wasMoni);
    if (blanks == 1) {
        ShowError(ErrParaNull);
        return Button1Leave(wasMoni);
    }
    const std::optional<Address> ipAddress = CheckedAddress(ip);
    const std::optional<Address> maskAddress = CheckedAddress(mask);
    const std::optional<Address> gatewayAddress = CheckedAddress(gateway);
    for (const auto& [address, error] :
         {std::pair{&ipAddress, &ErrInvalidIP}, std::pair{&maskAddress, &ErrInvalidSubnet},
          std::pair{&gatewayAddress, &ErrInvalidGateway}}) {
        if (address->has_value()) continue;
        ShowError(*error);
        return Button1Leave(wasMoni);
    }
    if (!Confirmed()) return Button1Leave(wasMoni);
    RenameRow(*row, *Edit3);

    TOnLeave leave([&] {
        DisconnectPrinter();
        Button1Leave(wasMoni);
    });
    const String rowIp = row->SubItems[1];
    const bool olderFamily = kOlderFamily.find(u"," + row->SubItems[0] + u",") != String::npos;
    WaitForMonitorIdle();
    if (!ConnectPrinter()) return;
    // The bytes written are the addresses as CheckIP read them, so that what passed the check
    // is what the printer gets ("010" is octal 8 there, "0x0A" is 10).
    const TEthernetSettings settings{*ipAddress, *maskAddress, *gatewayAddress,
                                     CheckBox1->Checked()};
    if (olderFamily) {
        WriteAsPackets(settings);
    } else if (!WriteAsBlock(settings)) {
        return;
    }
    TListItem* written = RowStillListed(*lvPortList, row, rowIp);
    if (written == nullptr) return;
    written->SubItems.SetStrings(1, ip);
    written->SubItems.SetStrings(3, mask);
    written->SubItems.SetStrings(4, gateway);
    written->SubItems.SetStrings(6, dhcpText);
}

void TfrmMain_UDP::Button1Leave(bool wasMoni) {
    if (wasMoni) SetMoni(false);
}

void TfrmMain_UDP::SetWiFIParam() {
    TListItem* row = lvPortList->Selected();
    if (row == nullptr) return;
    const auto leaveOff = [this] {
        if (CheckBox2->Checked()) SetMoni(false);
    };
    leaveOff();
    const bool station = RadioGroup1->ItemIndex() == 0;
    const String ip = Trim(Edit4->Text());
    const String mask = Trim(Edit5->Text());
    const String gateway = Trim(Edit6->Text());
    const bool sameName = Edit3->Text() == row->Caption();
    if (station && sameName && Edit4->Text() == row->SubItems[1] &&
        Edit5->Text() == row->SubItems[3] && Edit6->Text() == row->SubItems[4] &&
        DhcpText(*CheckBox1) == row->SubItems[6])
        return;
    if (!station && sameName && Edit4->Text() == row->SubItems[1]) return;
    const bool nothingToWrite =
        station ? ip.empty() && mask.empty() && gateway.empty() : ip.empty();
    if (!CheckBox1->Checked() && nothingToWrite) return leaveOff();
    // Refused before anything is sent: a value that cannot stand in its frame.
    const std::pair<const String*, const String*> values[] = {
        {&ip, &ErrInvalidIP}, {&gateway, &ErrInvalidGateway}, {&mask, &ErrInvalidSubnet}};
    for (const auto& [value, error] : values) {
        if (!station && value != &ip) continue;
        if (FitsFrame(*value)) continue;
        ShowError(*error);
        return leaveOff();
    }
    if (!Confirmed()) return leaveOff();
    RenameRow(*row, *Edit3);

    TOnLeave leave([&] {
        DisconnectPrinter();
        leaveOff();
    });
    WaitForMonitorIdle();
    if (!ConnectPrinter()) return;
    const bool dhcp = CheckBox1->Checked();
    if (station) {
        SendSetVal(ParamWifiStaIp, win::Utf16ToAnsi(ip));
        SendSetVal(ParamWifiGateway, win::Utf16ToAnsi(gateway));
        SendSetVal(ParamWifiDhcp, dhcp ? "enable" : "disable");
        SendSetVal(ParamWifiNetmask, win::Utf16ToAnsi(mask));
        SendSetVal(ParamWifiMode, "1");
    } else {
        SendSetVal(ParamWifiApIp, win::Utf16ToAnsi(ip));
        SendSetVal(ParamWifiMode, "2");
    }
    SendDoCommand("\"wifi_update_params\"");
}
