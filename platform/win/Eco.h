// One ICMP echo to an IPv4 host, waited for a bounded time: the stand-in for the system's
// echo functions. It sends through an unprivileged ping socket (SOCK_DGRAM, IPPROTO_ICMP,
// open to the groups of net.ipv4.ping_group_range) and falls back to a raw ICMP socket
// when the process may open one. Blocks the calling thread up to the time-out; no state.
#pragma once
#include <string>

namespace kel::win {

// Results, as the echo helper reports them.
inline constexpr int ECO_RESPONDIDO = 0;
inline constexpr int ECO_ENDERECO_INVALIDO = 1;  // not a dotted IPv4 address; nothing sent
inline constexpr int ECO_SEM_SOCKET = 2;         // no ICMP socket could be opened
inline constexpr int ECO_SEM_MEMORIA = 3;        // no reply buffer (kept for the codes' sake)
inline constexpr int ECO_SEM_RESPOSTA = 4;       // nothing came back within the time-out

// Sends one echo request with the 32-byte payload "Data Buffer" + 21 zero bytes to
// `endereco` ("a.b.c.d", each part 0 to 255; the broadcast address counts as invalid) and
// waits for its reply.
int ecoIcmp(const std::string& endereco, int tempoLimiteMs);

}  // namespace kel::win
