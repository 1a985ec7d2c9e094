// A printer stand-in on 127.0.0.1: accepts one TCP connection, records every byte it receives
// and sends bytes on cue.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class LoopbackPrinter {
  public:
    LoopbackPrinter();
    ~LoopbackPrinter();
    LoopbackPrinter(const LoopbackPrinter&) = delete;
    LoopbackPrinter& operator=(const LoopbackPrinter&) = delete;

    // "NET,127.0.0.1,<port>".
    std::string Descriptor() const;

    // Waits (with a generous bound) until `count` bytes have come; answers all received so far.
    std::string WaitForBytes(size_t count);

    // Sends bytes to the connected client, once it has connected.
    void Send(const std::string& bytes);

    // Closes the accepted connection.
    void Disconnect();

  private:
    void Serve();
    bool WaitForConnection();

    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    int connectionFd_ = -1;
    bool connected_ = false;
    std::string received_;
    std::thread thread_;
};
