// The texts of discovery: the request, the replies' fields, and the printers' answers as the
// list's column texts. Pure functions, so that any bytes a network sends can be fed to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "win/Text.h"

// The 24 bytes of the discovery request: getval "printer_message", no prefix, no line end.
extern const char kDiscoveryRequest[];
constexpr std::size_t kDiscoveryRequestSize = 24;

// The fields a reply gives its worker (line or piece numbers 0, 1, 3, 4, 5, 6).
struct DiscoveryReply {
    String ip;           // 0
    String statusWord;   // 1: "warning", "ready" or "error"
    String sn;           // 3
    String mac;          // 4
    String printerName;  // 5
    String fw;           // 6
};

// Each byte as the character of its code.
String DatagramText(const uint8_t* bytes, std::size_t size);
bool IsDiscoveryRequest(const String& text);

// Fields from the pieces: all of them from seven pieces or more, else the IP address alone.
DiscoveryReply ReplyFromPieces(const std::vector<String>& pieces);
// Ethernet mode: the reply's lines, split at CR LF.
DiscoveryReply ParseEthernetReply(const String& text);
// WIFI mode: every CR LF becomes ",", and the text is split at ",".
DiscoveryReply ParseWifiReply(const String& text);

// Network columns read from a printer; a value not read stays empty.
struct NetworkColumns {
    String mac;
    String mask;
    String gateway;
    String dhcp;
};

constexpr std::size_t kEthernetParaSize = 23;
// The "Get_Ethernet_Para" answer: mask at 8..11 and gateway at 12..15, octets in reverse order;
// MAC at 16..21; byte 22 is 1 for DHCP off ("OFF"), anything else "ON".
NetworkColumns DecodeEthernetPara(const uint8_t (&answer)[kEthernetParaSize]);

// Four octets in the order given, in decimal, joined by ".".
String DottedOctets(const uint8_t (&octets)[4]);
// Six bytes as two upper-case hexadecimal digits each, joined by ":".
String MacText(const uint8_t (&bytes)[6]);
// Parameter packet 100: 1 "ON", 0 "OFF", anything else empty.
String DhcpFromKeyByte(uint8_t value);
// The "wifi_dhcp" answer: "disable" gives "OFF", any other non-empty answer "ON", empty stays.
String DhcpFromWifiAnswer(const String& answer);

// The "Get_Printer_Name" answer from its second character on, at most 99 characters.
String PrinterNameFromAnswer(const String& answer);
// The older family, read through parameter packets: ",QN30L,QN30MX,QNS30N," holds "," + name +
// "," (letter case counts).
bool IsOlderFamily(const String& name);

// The reply's status word over the decoded status: exactly "warning", "ready" or "error" gives
// the window's text of that word; any other word keeps the decoded text.
struct StatusWordTexts {
    String warning;  // "FormMain_Status7"
    String ready;    // "FormMain_Status11"
    String error;    // "FormMain_Status12"
};
String StatusFromWord(const String& decoded, const String& word, const StatusWordTexts& texts);
