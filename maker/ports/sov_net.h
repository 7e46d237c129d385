// Stand-ins for the maker's network partner library Z2ADIVA: the access
// check and the handshake of the job transfer to other computers.
#pragma once

// 1 when this computer has a network id (vek.conf [network] netid), else 0
// with a line in the debug trace. The arguments are the caller's codes.
int SovNet_NetWark_Access_OKandMSG(int code, int kind, int flags);
// 0: no partner of ours needs a handshake.
int SovNet_NetWark_QueryHandShake(int kind);
// Writes a trace line that a transfer to another computer failed.
void SovNet_HandShake_OutMsg(int kind);
