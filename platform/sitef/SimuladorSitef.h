/* Extra entry points of the simulated SiTef client library, for tests and the demo. The
 * system never calls them; a real library does not have them, so their presence tells the
 * two apart. */
#ifndef KEL_SIMULADOR_SITEF_H
#define KEL_SIMULADOR_SITEF_H

#include "platform/sitef/CliSiTefC.h"

#ifdef __cplusplus
extern "C" {
#endif

/* "SIMULADOR CLISITEF" and a version: the library is a simulator, never a real one. */
CLISITEF_EXPORTA const char* SitefSimIdentifica(void);
/* Forgets everything a process holds (configuration, running function, queues, journal),
 * loads the scenario file (null or empty: SITEFSIM_CENARIO, else the built-in defaults) and
 * reads the server's state file again, as a new process would.
 * 0 when loaded; the number of the first bad line; -1 when the file cannot be read. */
CLISITEF_EXPORTA int32_t SitefSimCarregaCenario(const char* caminho);
/* Copies the journal (one line per call or event, LF-terminated) into buf, at most tam-1
 * bytes and a NUL, and returns its full length. */
CLISITEF_EXPORTA int32_t SitefSimDiario(char* buf, int32_t tam);
CLISITEF_EXPORTA void SitefSimLimpaDiario(void);
/* The same for the server's state as the state file holds it. */
CLISITEF_EXPORTA int32_t SitefSimEstado(char* buf, int32_t tam);

#ifdef __cplusplus
}
#endif

#endif
