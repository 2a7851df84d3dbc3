// The set-up the web clients share: the day's trace file of the HTTP client and a client
// that speaks JSON and traces into it.
// Thread: any; nothing is shared. Failure: -1 for a trace that cannot be opened (the requests
// then run without one); nothing throws.
#pragma once
#include <string>

#include "qvcurl/qvip/QVIPHttp.h"

namespace kel::web {

// Opens the trace file `arquivo` (created when missing, for owner and group only: traces hold
// request lines and the peers' answers) for reading and writing, positioned at its end.
// The descriptor, above the standard streams (the HTTP client traces only into a handle
// above 0), or -1.
int abreTrace(const std::string& arquivo);

// Sends JSON bodies and traces into `fdTrace` when it is one.
void preparaJson(QVIPHttp& http, int fdTrace);

}  // namespace kel::web
