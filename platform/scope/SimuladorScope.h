/* Extra entry points of the simulated Scope library, for tests and the demo. The system never
 * calls them; a real library does not have them, so their presence tells the two apart. */
#ifndef KEL_SIMULADOR_SCOPE_H
#define KEL_SIMULADOR_SCOPE_H

#include "platform/scope/ScopeApiC.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "SIMULADOR SCOPE" and a version: the library is a simulator, never a real one. */
SCOPEAPI_EXPORTA const char* ScopeSimIdentifica(void);
/* Forgets every state (connection, session, PIN pad, journal) and loads the scenario file, as
 * a new process would: the server's state file in the control folder (counters, transactions
 * waiting for confirmation) stays and is read at the next ScopeOpen. A null or empty path
 * loads the default one (see the scenario rules in SimuladorScope.cpp).
 * 0 when loaded; the number of the first bad line; -1 when the file cannot be read. */
SCOPEAPI_EXPORTA int32_t ScopeSimCarregaCenario(const char* caminho);
/* Copies the journal (one line per call or event, LF-terminated) into buf, at most tam-1
 * bytes and a NUL, and returns its full length. */
SCOPEAPI_EXPORTA int32_t ScopeSimDiario(char* buf, int32_t tam);
SCOPEAPI_EXPORTA void ScopeSimLimpaDiario(void);

#ifdef __cplusplus
}
#endif

#endif
