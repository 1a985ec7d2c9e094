// A port object made from a descriptor, its members called as the label library calls them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vexaio/vexaio.h"

class PortTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (port != nullptr) vexa_io_port_destroy(port);
    }

    // Makes and opens the port; the open's result.
    int Open(const std::string& descriptor) {
        void* made = nullptr;
        const int created = vexa_io_port_creator(&made, descriptor.c_str());
        if (created != 0) return created;
        port = static_cast<vexa_io_port*>(made);
        return port->open(port);
    }
    int Write(const std::string& bytes, int* written = nullptr) {
        int count = -1;
        const int result =
            port->write(port, bytes.data(), 0, static_cast<int>(bytes.size()), &count);
        if (written != nullptr) *written = count;
        return result;
    }
    // read_poll into a buffer of `capacity`; what came is left in `out`.
    int Poll(int capacity, std::string& out) {
        out.assign(static_cast<std::size_t>(capacity), '\0');
        int got = -1;
        const int result = port->read_poll(port, out.data(), 0, capacity, &got);
        out.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
        return result;
    }

    vexa_io_port* port = nullptr;
};
