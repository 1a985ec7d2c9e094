// One simulated printer: serves its command port on a loopback address, answers from its
// settings, applies what is written to it, logs every command, and misbehaves on request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/Tcp.h"
#include "printersim/CommandLog.h"
#include "printersim/PrinterState.h"
#include "printersim/Protocol.h"
#include "printersim/Settings.h"

namespace printersim {

// Called on the printer's serving thread for every entry of its command log, in order.
using CommandSink = std::function<void(const LogEntry&)>;

class SimPrinter {
  public:
    // Listens on address:port (port 0 picks a free one). Throws std::runtime_error when the
    // address may not be served (see MayServeAt) or cannot be bound.
    SimPrinter(const std::string& address, uint16_t port, CommandTable commands,
               PrinterSettings settings = {}, CommandSink sink = {});
    ~SimPrinter();
    SimPrinter(const SimPrinter&) = delete;
    SimPrinter& operator=(const SimPrinter&) = delete;

    // Where the printer serves now: it moves when a written address takes effect and may be
    // served (see MayServeAt); the port stays.
    std::string Address() const;
    uint16_t Port() const { return port_; }
    // "NET," + address + "," + port: what the tool opens.
    std::u16string PortAddress() const;

    PrinterSettings Settings() const;
    // Changes the settings; the change also holds after a restart of the printer.
    void Update(const std::function<void(PrinterSettings&)>& change);
    void SetFault(Fault fault, std::chrono::milliseconds delay = std::chrono::milliseconds(300));
    void SetStatus(std::array<uint8_t, 4> status);

    // The messages as parsed off the stream (a run of bytes that make none is one kUnknown).
    std::vector<Message> Received() const;
    // What the printer made of them: one entry per command, in arrival order. Bytes left over
    // when a link closes (a command cut short) end in one "unknown" entry noting it.
    std::vector<LogEntry> CommandLog() const;
    void ClearReceived();  // clears the messages and the command log
    // Waits until at least `count` messages have arrived; false when the time-out passes.
    bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
    // Waits until the command log holds at least `count` entries; false when the time-out passes.
    bool WaitForCommands(std::size_t count, std::chrono::milliseconds timeout) const;
    int Connections() const { return connections_.load(); }

    // The datagram this printer sends in answer to a discovery request.
    std::string DiscoveryReply() const;

  private:
    void Serve();
    void ServeClient(net::TcpStream& client);
    void Answer(net::TcpStream& client, Bytes answer, Fault fault, std::chrono::milliseconds delay,
                bool& keepOpen);
    bool MoveTo(const Ipv4& target, LogEntry& entry);
    void Record(Message message);
    void Log(LogEntry entry);
    net::TcpListener Listen(const Ipv4& ip);
    bool OpenListener();
    void CloseListener();

    Ipv4 bindIp_{};  // the serving thread's: where the listener is
    uint16_t port_ = 0;
    CommandTable commands_;
    CommandSink sink_;

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;  // settings, received messages, stop
    std::string address_;                      // bindIp_ as text, for other threads
    PrinterState state_;
    std::vector<Message> received_;
    std::vector<LogEntry> log_;

    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    net::TcpListener listener_;  // owned by the serving thread once it runs
    bool listening_ = true;      // under lock_: whether the listener is open
    std::thread server_;
};

}  // namespace printersim
