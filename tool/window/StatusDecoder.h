// The printer's real-time status as the one line of text the status column shows.
#pragma once

#include "win/Text.h"

// Whether the model is in the "n1" list of the model-family file, letter case ignored. The list
// is read anew at every call; a missing file or key puts no model in the family.
bool IsN1Model(const String& model);

// Sends up to four status queries over the caller's open link and joins the language texts of
// the conditions found with ";". The normal text when nothing is found, the read-error text when
// a query goes unanswered, the error's own message when the decoding fails. Any thread; the
// caller holds the link.
String DecodePrinterStatus(const String& model);
