/*
 * Wraps the UDP sockets as components and turns the first local address into text. Received
 * datagrams pass from the receiving thread through a bounded count to the main thread, where
 * OnUDPRead gets their bytes.
 */
#include "IdUDPComponents.h"

#include <string>

#include "net/LocalAddresses.h"
#include "vcl/Forms.h"

BArr TIdUDPClient::ReceiveBuffer() {
    const std::optional<net::Datagram> datagram = client_.Receive(ReceiveTimeout);
    return datagram ? std::move(datagram->bytes) : BArr();
}

TIdUDPServer::TIdUDPServer(vcl::TComponent* owner)
    : TComponent(owner), inbox_(std::make_shared<Inbox>()) {
    inbox_->owner = this;
}

TIdUDPServer::~TIdUDPServer() {
    server_.Stop();
    inbox_->owner = nullptr;  // datagrams still queued for the main thread go nowhere
}

bool TIdUDPServer::SetActive(bool active) {
    if (!active) {
        server_.Stop();
        return true;
    }
    // A server already running keeps its port; a changed DefaultPort counts only after a stop and
    // a new start.
    if (server_.Active()) return true;
    return server_.Start(DefaultPort,
                         [this](net::Datagram datagram) { Take(std::move(datagram)); });
}

// On the server's receiving thread.
void TIdUDPServer::Take(net::Datagram datagram) {
    // The posted closure shares ownership of the inbox, so counters and owner pointer outlive the
    // server.
    std::shared_ptr<Inbox> inbox = inbox_;
    // fetch_add returns the earlier count: at 255 the datagram is the 256th and enters, at 256 the
    // increment is undone.
    if (inbox->waiting.fetch_add(1) >= kMaxWaitingDatagrams) {
        inbox->waiting.fetch_sub(1);
        inbox->dropped.fetch_add(1);
        return;
    }
    vcl::Application->Post([inbox, bytes = std::move(datagram.bytes)] {
        // Gives the place back first, whether or not a handler is there to run.
        inbox->waiting.fetch_sub(1);
        if (inbox->owner != nullptr && inbox->owner->OnUDPRead) inbox->owner->OnUDPRead(bytes);
    });
}

String TIdIPWatch::LocalIP() const {
    const std::optional<net::Ipv4Address> address = net::FirstLocalIpv4Address();
    if (!address) return String();
    std::string text;
    for (std::size_t i = 0; i < address->size(); ++i) {
        if (i > 0) text += '.';
        text += std::to_string((*address)[i]);
    }
    return String(text.begin(), text.end());
}
