// The CUPS queue backend (libcups): the scheduler libcups chooses
// (CUPS_SERVER, client.conf, the local socket), reached within 2 s. No
// scheduler answering means no queues: one trace line per process names
// the server, and every queue call fails as for an unknown printer.
#pragma once

#include <memory>
#include <string>

#include "platform/print/printers.h"

std::shared_ptr<PrnQueueBackend> Prn_CupsBackend();

// The scheduler libcups would use ("/run/cups/cups.sock", "host:631").
std::string Prn_CupsServer();
// True when the last attempt found no scheduler (for `vekprint list`).
bool Prn_CupsUnreachable();

// A device URI as a port name: user-info dropped, parallel:/dev/lpN as
// "LPT<N+1>:".
std::string Prn_PortFromDeviceUri(const std::string& uri);
