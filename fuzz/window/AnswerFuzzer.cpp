// Arbitrary printer answers through the readers that turn them into column texts: the 23-byte
// settings answer, the parameter packets, the getval answers and the name answer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ReplyParser.h"
#include "mdlPrinterLib_ESC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As the reads leave their zeroed buffers: what did not come stays 0.
    uint8_t para[kEthernetParaSize] = {};
    std::memcpy(para, data, std::min(size, sizeof para));
    const NetworkColumns columns = DecodeEthernetPara(para);
    if (columns.mac.size() != 17 || (columns.dhcp != u"ON" && columns.dhcp != u"OFF")) std::abort();
    if (columns.mask.size() < 7 || columns.mask.size() > 15) std::abort();

    uint8_t octets[4] = {};
    std::memcpy(octets, data, std::min(size, sizeof octets));
    DottedOctets(octets);
    uint8_t mac[6] = {};
    std::memcpy(mac, data, std::min(size, sizeof mac));
    MacText(mac);
    DhcpFromKeyByte(size > 0 ? data[0] : 0);

    const auto count = static_cast<int32_t>(std::min<size_t>(size, 256));
    const String answer = PrinterBytesToText(data, count, size);
    if (answer.find(u'\0') != String::npos) std::abort();
    DhcpFromWifiAnswer(answer);
    StatusFromWord(u"decoded", answer, {u"W", u"R", u"E"});
    const String name = PrinterNameFromAnswer(answer);
    if (name.size() > 99) std::abort();
    IsOlderFamily(name);
    return 0;
}
