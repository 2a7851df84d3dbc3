/* C interface of the SiTef interactive client library (libclisitef.so), as the Linux library
 * declares it. Our bindings resolve these names at run time; the simulated library defines
 * them, so the compiler checks that both sides agree on every type. Texts are NUL-terminated
 * Windows-1252 bytes. Three procedures return nothing and the confirmation flag is 16-bit:
 * those are the library's own types, whatever the callers make of them. */
#ifndef KEL_CLISITEF_C_H
#define KEL_CLISITEF_C_H

#include <stdint.h>

#if defined(__GNUC__)
#define CLISITEF_EXPORTA __attribute__((visibility("default")))
#else
#define CLISITEF_EXPORTA
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Configuration; Reservado takes the text "0". 0: configured, else an error code. */
CLISITEF_EXPORTA int32_t ConfiguraIntSiTefInterativoEx(char* IPSiTef, char* IdLoja, char* IdTerminal, char* Reservado,
                                                       char* ParametrosAdicionais);

/* Starting a function: 10000 runs on through the continuation, 0 accepted, else refused. */
CLISITEF_EXPORTA int32_t IniciaFuncaoSiTefInterativo(int32_t Funcao, char* Valor, char* CupomFiscal, char* DataFiscal,
                                                     char* HoraFiscal, char* Operador, char* ParamAdic);
CLISITEF_EXPORTA int32_t CorrespondenteBancarioSiTefInterativo(char* CupomFiscal, char* DataFiscal, char* Horario,
                                                               char* Operador, char* ParamAdic);

/* One step of the running function. Resultado (6), Comando (12), TipoCampo (12), TamMinimo (6)
 * and TamMaximo (6) are blank-filled buffers the library overwrites with decimal numbers;
 * Buffer holds the reply in braces on the way in and the library's text in braces on the way
 * out; TamBuffer is the size of Buffer as 6 digits; Continua is 6 blanks or "-00001" (stop). */
CLISITEF_EXPORTA void ContinuaFuncaoSiTefInterativoA(char* Resultado, char* Comando, char* TipoCampo, char* TamMinimo,
                                                     char* TamMaximo, char* Buffer, char* TamBuffer, char* Continua);

/* Confirms (1) or undoes (0) the transactions of one coupon, date and time. */
CLISITEF_EXPORTA void FinalizaTransacaoSiTefInterativo(int16_t Confirma, char* CupomFiscal, char* DataFiscal,
                                                       char* HoraFiscal);

/* PIN pad: data capture (10000 runs on through the continuation), the permanent message
 * (Mensagem in braces; Resultado a 6-blank buffer) and the presence test (1: present). */
CLISITEF_EXPORTA int32_t ObtemDadoPinPadEx(char* ChaveAcesso, char* Identificador, char* Entrada);
CLISITEF_EXPORTA void EscreveMensagemPermanentePinPadA(char* Resultado, char* Mensagem);
CLISITEF_EXPORTA int32_t VerificaPresencaPinPad(void);

#ifdef __cplusplus
}
#endif

#endif
