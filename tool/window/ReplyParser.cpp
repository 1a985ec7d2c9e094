/*
 * Turns raw discovery datagrams and printer answers into the texts of the list's columns. A
 * datagram's bytes are first widened to text, which is either recognised as the request or cut
 * into pieces, and both reply modes end in the same mapping from piece numbers to fields. The
 * other functions each decode one answer. Nothing here keeps state, and input that is too short or
 * unknown gives empty fields or keeps the given text.
 */
#include "ReplyParser.h"

#include <cstdio>

#include "mdlFunction.h"

const char kDiscoveryRequest[] = "getval \"printer_message\"";

namespace {

// The highest piece read is number 6, so seven pieces are the least that can be indexed.
constexpr std::size_t kReplyFields = 7;
constexpr std::size_t kLongestName = 99;
// The outer commas let the first and last names match like the middle ones.
const String kOlderFamily = u",QN30L,QN30MX,QNS30N,";

String Decimal(uint8_t value) {
    const std::string digits = std::to_string(value);
    return String(digits.begin(), digits.end());
}

}  // namespace

String DatagramText(const uint8_t* bytes, std::size_t size) {
    String text(size, u'\0');
    // The byte is unsigned, so 0xE9 becomes U+00E9 and no byte can fail to convert.
    for (std::size_t i = 0; i < size; ++i) text[i] = bytes[i];
    return text;
}

bool IsDiscoveryRequest(const String& text) {
    if (text.size() != kDiscoveryRequestSize) return false;
    for (std::size_t i = 0; i < kDiscoveryRequestSize; ++i) {
        if (text[i] != static_cast<unsigned char>(kDiscoveryRequest[i])) return false;
    }
    return true;
}

DiscoveryReply ReplyFromPieces(const std::vector<String>& pieces) {
    DiscoveryReply reply;
    if (!pieces.empty()) reply.ip = pieces[0];
    // Piece 2 is not used. With three pieces, for instance, only the IP address is filled in.
    if (pieces.size() < kReplyFields) return reply;
    reply.statusWord = pieces[1];
    reply.sn = pieces[3];
    reply.mac = pieces[4];
    reply.printerName = pieces[5];
    reply.fw = pieces[6];
    return reply;
}

DiscoveryReply ParseEthernetReply(const String& text) {
    return ReplyFromPieces(SplitText(text, u"\r\n"));
}

DiscoveryReply ParseWifiReply(const String& text) {
    String joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A CR alone, or one at the very end, stays in the text; the bound keeps the look-ahead
        // inside it. "a\r\nb,c" gives the pieces a, b and c.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            joined += u',';
            ++i;
        } else {
            joined += text[i];
        }
    }
    return ReplyFromPieces(SplitText(joined, u","));
}

NetworkColumns DecodeEthernetPara(const uint8_t (&answer)[kEthernetParaSize]) {
    // Bytes 8 to 11 holding 0, 255, 255, 255 come out as 255.255.255.0.
    const uint8_t mask[4] = {answer[11], answer[10], answer[9], answer[8]};
    const uint8_t gateway[4] = {answer[15], answer[14], answer[13], answer[12]};
    const uint8_t mac[6] = {answer[16], answer[17], answer[18], answer[19], answer[20], answer[21]};
    NetworkColumns columns;
    columns.mask = DottedOctets(mask);
    columns.gateway = DottedOctets(gateway);
    columns.mac = MacText(mac);
    // The sense is the reverse of DhcpFromKeyByte, where 1 means "ON".
    columns.dhcp = answer[22] == 1 ? u"OFF" : u"ON";
    return columns;
}

String DottedOctets(const uint8_t (&octets)[4]) {
    return Decimal(octets[0]) + u"." + Decimal(octets[1]) + u"." + Decimal(octets[2]) + u"." +
           Decimal(octets[3]);
}

String MacText(const uint8_t (&bytes)[6]) {
    // Six pairs of digits and five colons make 17 characters, plus the closing null that the
    // returned text leaves out.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2],
                  bytes[3], bytes[4], bytes[5]);
    return String(text, text + 17);
}

String DhcpFromKeyByte(uint8_t value) {
    if (value == 1) return u"ON";
    if (value == 0) return u"OFF";
    return String();
}

String DhcpFromWifiAnswer(const String& answer) {
    if (answer.empty()) return String();
    return answer == u"disable" ? u"OFF" : u"ON";
}

String PrinterNameFromAnswer(const String& answer) {
    if (answer.size() < 2) return String();
    return answer.substr(1, kLongestName);
}

bool IsOlderFamily(const String& name) {
    // The commas force a whole-name match: "QN30" is looked up as ",QN30," and not found, although
    // "QN30L" begins with it.
    return kOlderFamily.find(u"," + name + u",") != String::npos;
}

String StatusFromWord(const String& decoded, const String& word, const StatusWordTexts& texts) {
    if (word == u"warning") return texts.warning;
    if (word == u"ready") return texts.ready;
    if (word == u"error") return texts.error;
    return decoded;
}
