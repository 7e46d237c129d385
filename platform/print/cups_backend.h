// The CUPS queue backend (libcups): the scheduler libcups chooses
// (CUPS_SERVER, client.conf, the local socket), reached within 2 s. Every
// exchange has a deadline on the whole of it (3 s; a document's transfer
// 60 s), so a scheduler that is stopped or hung holds no caller longer. No
// scheduler answering means no queues: one trace line per process names
// the server, and every queue call fails as for an unknown printer.
#pragma once

#include <memory>
#include <string>

#include "platform/print/queue_backend.h"

std::shared_ptr<PrnQueueBackend> Prn_CupsBackend();

// The scheduler libcups would use ("/run/cups/cups.sock", "host:631").
std::string Prn_CupsServer();
// True when the last attempt found no scheduler or no answer in time (for
// `vekprint list`).
bool Prn_CupsUnreachable();
// The deadline of an exchange in ms (0: the usual 3 s); tests shorten it.
void Prn_SetCupsDeadlineMs(int ms);

// A device URI as a port name: user-info dropped, parallel:/dev/lpN as
// "LPT<N+1>:".
std::string Prn_PortFromDeviceUri(const std::string& uri);
