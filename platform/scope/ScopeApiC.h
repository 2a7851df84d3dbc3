/* C interface of the Scope client library (libScopeApi.so), as the Linux library declares it.
 * Our bindings resolve these names at run time; the simulated library defines them, so the
 * compiler checks that both sides agree on every type. Narrow parameters (uint8_t, uint16_t)
 * and the one-byte out-parameters are the library's own types. */
#ifndef KEL_SCOPEAPI_C_H
#define KEL_SCOPEAPI_C_H

#include <stdint.h>

#if defined(__GNUC__)
#define SCOPEAPI_EXPORTA __attribute__((visibility("default")))
#else
#define SCOPEAPI_EXPORTA
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Connection and library settings */
SCOPEAPI_EXPORTA int32_t ScopeOpen(char* Modo, char* Empresa, char* Filial, char* Pdv);
SCOPEAPI_EXPORTA int32_t ScopeClose(void);
SCOPEAPI_EXPORTA int32_t ScopeValidaInterfacePP(uint8_t IntPP);
SCOPEAPI_EXPORTA int32_t ScopeSetAplColeta(void);
SCOPEAPI_EXPORTA int32_t ScopeConfigura(int32_t Id, int32_t Param);
SCOPEAPI_EXPORTA int32_t ScopeMTEFOnOff(uint8_t Trata);

/* TEF session */
SCOPEAPI_EXPORTA int32_t ScopeAbreSessaoTEF(void);
SCOPEAPI_EXPORTA int32_t ScopeFechaSessaoTEF(uint8_t Acao, uint8_t* DesfezTEFAposQuedaEnergia);

/* Status and data collection */
SCOPEAPI_EXPORTA int32_t ScopeStatus(void);
SCOPEAPI_EXPORTA int32_t ScopeGetParam(int32_t TipoParam, void* Param);
SCOPEAPI_EXPORTA int32_t ScopeResumeParam(int32_t CodTipoColeta, char* Dados, uint16_t DadosParam, int32_t Acao);
SCOPEAPI_EXPORTA int32_t ScopeForneceCampo(uint8_t Tipo, char* Atributos);
SCOPEAPI_EXPORTA int32_t ScopeMenuRecuperaItens(uint8_t TipoTabela, char* Buffer, uint16_t TamBuffer);
SCOPEAPI_EXPORTA int32_t ScopeMenuSelecionaItem(uint8_t Item);
SCOPEAPI_EXPORTA int32_t ScopeRecuperaOperadorasRecCel(uint8_t TipoTabela, char* Buffer, uint16_t TamBuffer);
SCOPEAPI_EXPORTA int32_t ScopeRecuperaValoresRecCel(uint8_t TipoTabela, char* Buffer, uint16_t TamBuffer);

/* Transaction data and receipts */
SCOPEAPI_EXPORTA int32_t ScopeObtemHandle(int32_t Desloc);
SCOPEAPI_EXPORTA int32_t ScopeObtemCampoExt(int32_t Handle, int32_t Masc, int32_t Masc2, uint8_t FieldSeparator,
                                            char* Buffer);
SCOPEAPI_EXPORTA int32_t ScopeObtemCampoExt2(int32_t Handle, int32_t Masc, int32_t Masc2, int32_t Masc3,
                                             uint8_t FieldSeparator, char* Buffer);
SCOPEAPI_EXPORTA int32_t ScopeObtemCampoExt3(int32_t Handle, int32_t Masc, int32_t Masc2, int32_t Masc3,
                                             int32_t Masc4, uint8_t FieldSeparator, char* Buffer);
SCOPEAPI_EXPORTA int32_t ScopeGetCupomEx(uint16_t CabecLen, char* Cabec, uint16_t CupomClienteLen, char* CupomCliente,
                                         uint16_t CupomLojaLen, char* CupomLoja, uint16_t CupomReduzLen,
                                         char* CupomReduz, uint8_t* NroLinhasReduz);
SCOPEAPI_EXPORTA int32_t ScopeGetCupomPromocional(uint16_t CabecLen, char* Cabec, uint16_t CupomLen, char* Cupom,
                                                  uint8_t* QtdVias);

/* Operations */
SCOPEAPI_EXPORTA int32_t ScopeCompraCartaoDebito(char* Valor);
SCOPEAPI_EXPORTA int32_t ScopeCompraCartaoCredito(char* Valor, char* TxServico);
SCOPEAPI_EXPORTA int32_t ScopeCarteiraVirtualEx(uint16_t CodBandeira, uint16_t CodRede);
/* No public prototype is known; declared as the system calls it. */
SCOPEAPI_EXPORTA int32_t ScopeCompraCartaoVirtual(int32_t Param1, int32_t Param2, char* Param3, int32_t Param4);
SCOPEAPI_EXPORTA int32_t ScopePagamento(uint16_t Servico, uint16_t CodBandeira);
SCOPEAPI_EXPORTA int32_t ScopeCancelamento(char* Valor, char* TxServico);
SCOPEAPI_EXPORTA int32_t ScopeConsultaSaldoDebito(char* Valor);
SCOPEAPI_EXPORTA int32_t ScopeConsultaSaldoCredito(void);
SCOPEAPI_EXPORTA int32_t ScopeRecargaCelular(void);
SCOPEAPI_EXPORTA int32_t ScopeSimulacaoCrediario(uint16_t CodGrupoServico, char* Valor, char* TxServico);
SCOPEAPI_EXPORTA int32_t ScopeReimpressaoOffLine(void);

/* PIN pad */
SCOPEAPI_EXPORTA int32_t ScopePPOpenSecure(uint16_t TipoCanal, char* Endereco);
SCOPEAPI_EXPORTA int32_t ScopePPClose(char* IdleMsg);
SCOPEAPI_EXPORTA int32_t ScopePPDisplay(char* Msg);
SCOPEAPI_EXPORTA int32_t ScopePPGetCOMPort(char* ComEndereco);
SCOPEAPI_EXPORTA int32_t ScopePPGetInfoEx(uint16_t IdSaida, uint16_t DadosLen, char* Dados);
SCOPEAPI_EXPORTA int32_t ScopePPStartGetKey(void);
SCOPEAPI_EXPORTA int32_t ScopePPGetKey(void);
SCOPEAPI_EXPORTA int32_t ScopePPStartGetPIN(char* MsgDisplay);
SCOPEAPI_EXPORTA int32_t ScopePPGetPIN(char* PIN);
SCOPEAPI_EXPORTA int32_t ScopePPStartGetData(uint16_t Dado, uint16_t TamMin, uint16_t TamMax);
SCOPEAPI_EXPORTA int32_t ScopePPGetData(uint16_t LenDados, char* Dados);
SCOPEAPI_EXPORTA int32_t ScopePPAbort(void);
SCOPEAPI_EXPORTA int32_t ScopePPMMFileLoad(void* InfoFile);
SCOPEAPI_EXPORTA int32_t ScopePPMMDisplayImage(char* FileNamePP);
SCOPEAPI_EXPORTA int32_t ScopePPMMFileDelete(char* FileNamePP);

#ifdef __cplusplus
}
#endif

#endif
