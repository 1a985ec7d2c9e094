// An in-process port object whose reads deliver scripted chunks and whose writes can fail.
#pragma once

#include <algorithm>
#include <deque>
#include <string>

#include "printer.h"
#include "vexaio/vexaio.h"

struct FakePort {
    vexa_io_port port{};
    std::deque<std::string> polls;  // one entry per read_poll; none left: nothing arrives
    int pollCount = 0;
    int writeResult = 0;         // what write answers
    int takenBeforeFailure = 0;  // what a failing write still delivers
    std::string written;         // what writes delivered

    FakePort() {
        port.state = this;
        port.destroy = [](vexa_io_port*) {};  // owned by the test
        port.open = [](vexa_io_port*) { return 0; };
        port.close = [](vexa_io_port*) { return 0; };
        port.write = [](vexa_io_port* p, const void* data, int, int length, int* count) {
            FakePort& self = *static_cast<FakePort*>(p->state);
            const int taken =
                self.writeResult == 0 ? length : std::min(self.takenBeforeFailure, length);
            self.written.append(static_cast<const char*>(data), static_cast<size_t>(taken));
            *count = taken;
            return self.writeResult;
        };
        port.read_poll = [](vexa_io_port* p, void* buffer, int, int length, int* got) {
            FakePort& self = *static_cast<FakePort*>(p->state);
            ++self.pollCount;
            *got = 0;
            if (self.polls.empty()) return 0;
            std::string& chunk = self.polls.front();
            const size_t n = std::min(chunk.size(), static_cast<size_t>(length));
            chunk.copy(static_cast<char*>(buffer), n);
            chunk.erase(0, n);  // what did not fit comes with the next poll
            if (chunk.empty()) self.polls.pop_front();
            *got = static_cast<int>(n);
            return 0;
        };
        port.read = port.read_poll;
    }

    // Puts the fake in place of the handle's port, open.
    void Attach(void* handle) {
        auto* printer = static_cast<larkwire::QelPrinter*>(handle);
        printer->port = &port;
        printer->portOpen = 1;
    }
};
