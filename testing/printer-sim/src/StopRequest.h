// The request to stop the simulator program: SIGINT or SIGTERM on POSIX systems; Ctrl+C,
// Ctrl+Break or the closing of its console on Windows.
#pragma once

namespace printersim {

class StopRequest {
  public:
    // Made before any other thread starts, so that no thread takes the request but Wait's.
    StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Blocks until the request comes.
    void Wait();
};

}  // namespace printersim
