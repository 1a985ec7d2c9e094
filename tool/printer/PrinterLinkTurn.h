// Whose turn it is on the one printer link: the thread that opened it and has not closed it.
#pragma once

// Waits until no thread holds the link, then makes the calling thread its holder. A worker
// sleeps meanwhile; the main thread waits in DelayMs steps, so that work handed to it still runs.
void TakeLinkTurn();

// The calling thread gives the link up; waiting threads may take it.
void EndLinkTurn();

// Whether the calling thread holds the link.
bool HoldsLinkTurn();
