// How the discovery and monitoring workers reach the main window: work handed to the main thread
// runs only while the window that was open when it was handed over still is, and the window's
// teardown waits for every running worker to end. Workers never wait on a window that is gone.
#pragma once

#include <functional>
#include <memory>
#include <optional>

class TfrmMain_UDP;

namespace handoff {

// Main thread, at the window's creation: workers may hand work to it from now on.
void OpenWindow(TfrmMain_UDP& window);
// Main thread, at the window's teardown: no handed work runs any more, waiting workers give up,
// and this returns once every registered worker has ended. Runs no window work meanwhile.
void CloseWindow();
// Whether the window is being torn down (any thread): a worker then ends as soon as it can.
bool Closing();

// Counts a worker that is about to start, for CloseWindow; false (and not counted) once the
// window is closing: the worker must not start then. Called before the thread is started.
bool Enlist();
// The worker's last step: it touches nothing of the window afterwards.
void Discharge();

// Any thread: queues the work for the main thread and returns at once. It is dropped when the
// window has closed before it runs.
void Post(std::function<void(TfrmMain_UDP&)> work);

// A worker thread: runs the work on the main thread and waits for it to have run; true when it
// ran, false when the window closed first. On the main thread it runs at once.
bool Call(const std::function<void(TfrmMain_UDP&)>& work);

}  // namespace handoff
