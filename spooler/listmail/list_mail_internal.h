// What the list server, the subscriber list and the sender share.
#pragma once

#include <string>
#include <vector>

#include "spooler/listmail/list_mail.h"

int ListMail_MachineId();
int ListMail_NetId();
// The outcome of one send to the subscriber (machine, net, pipe): a success
// clears its failures, the third failure in a row drops it.
void ListMail_NoteSend(const ListMailSubscriber& subscriber, bool sent);
// Ends the sender thread; what it has pending is dropped.
void ListMail_StopSender();
