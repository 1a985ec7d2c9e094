// The label tests' printer: a recording loopback peer on 127.0.0.1, spoken to in text.
#pragma once

#include <stdexcept>
#include <string>

#include "loopback/Peer.h"

class LoopbackPrinter {
  public:
    // "NET,127.0.0.1,<port>".
    std::string Descriptor() const { return loopback::NetDescriptor(peer_); }

    // Waits (with a generous bound) until `count` bytes have come; answers all received so far.
    std::string WaitForBytes(size_t count) {
        const loopback::Bytes bytes = peer_.WaitForBytes(count);
        return std::string(bytes.begin(), bytes.end());
    }

    // Sends bytes to the connected client, once it has connected.
    void Send(const std::string& bytes) {
        if (!peer_.Send(loopback::Bytes(bytes.begin(), bytes.end())))
            throw std::runtime_error("no client connected");
    }

    // Closes the accepted connection.
    void Disconnect() { peer_.Disconnect(); }

  private:
    loopback::Peer peer_;
};
