// Arbitrary datagrams through the reply parser of both modes: the fields a worker gets. The
// parser must answer every datagram, and the fields must be pieces of the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "ReplyParser.h"

namespace {

void CheckFields(const DiscoveryReply& reply, const String& text) {
    for (const String* field :
         {&reply.ip, &reply.statusWord, &reply.sn, &reply.mac, &reply.printerName, &reply.fw}) {
        if (field->size() > text.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const String text = DatagramText(data, size);
    if (text.size() != size) std::abort();
    IsDiscoveryRequest(text);
    const DiscoveryReply ethernet = ParseEthernetReply(text);
    CheckFields(ethernet, text);
    if (ethernet.ip.find(u"\r\n") != String::npos) std::abort();
    const DiscoveryReply wifi = ParseWifiReply(text);
    CheckFields(wifi, text);
    if (wifi.ip.find(u',') != String::npos) std::abort();
    return 0;
}
