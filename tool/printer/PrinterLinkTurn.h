// Whose turn it is on the one printer link: the user that opened it and has not closed it. A user
// is a thread and, on the main thread, the handler level it runs at: a handler that runs inside
// another one's wait (a click handled while an operation waits) is a user of its own.
#pragma once

// Waits until no user holds the link, then makes the caller its holder. A worker sleeps
// meanwhile; the main thread waits in DelayMs steps, so that work handed to it still runs. False,
// at once, for a handler nested in the holder's own wait on the main thread: that holder cannot
// end its turn before the nested handler returns.
bool TakeLinkTurn();

// The caller gives the link up; waiting users may take it.
void EndLinkTurn();

// Whether the caller holds the link.
bool HoldsLinkTurn();
