// Bindings of the Scope client library (libScopeApi.so), loaded at run time.
//
// Plain bindings: one function per library procedure, named after it in upper case. Each call
// loads the library by its absolute path (setting "BibliotecaScope"), resolves the procedure,
// calls it and releases the library again; the connection keeps its own load for the life of
// the program, so the library's state survives from call to call. The result is the Scope
// return code, or no value when the library could not be loaded (after the alert
// "Error code: 0 loading SCOPEAPI.DLL") or the procedure is missing; no value never counts as
// success.
//
// Text arguments that the library fills are std::string& pre-filled by the caller with as many
// blanks as the library may fill (for example 1024); after the call they hold the same number
// of bytes, NULs included, and the caller cleans them (textoDoBuffer). By-reference integers
// get the value the library left.
//
// Record wrappers: native helpers for the procedures whose arguments are binary records or
// several buffers; they resolve the procedure in the handle that the connection stored with
// SETHANDLESCOPE. Without a handle or procedure they return ERRO_GENERICO and leave their
// out-values empty.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "src/common/Valor.h"
#include "src/scope/ScopeRetornos.h"

namespace kel {

using RetornoScope = std::optional<int32_t>;

namespace scope {

// Absolute path of the library: the setting "BibliotecaScope" (a relative value counts from
// the program folder), default the program's library folder + "/libScopeApi.so".
std::string caminhoBiblioteca();
// The library file that a name of the Windows program ("SCOPEAPI.DLL", "scopeapi.dll", in any
// letter case) stands for: both spellings give the same absolute path.
std::string arquivoBiblioteca(const std::string& nome);
// Loads the library by its absolute path; nullptr when it cannot be loaded (the reason is in
// ultimoErroCarga()). Every successful load must be matched by liberaBiblioteca.
void* carregaBiblioteca(const std::string& nome = "scopeapi.dll");
void liberaBiblioteca(void* handle);
std::string ultimoErroCarga();

// "SIMULADOR SCOPE ..." when the library that SETHANDLESCOPE holds is the simulated one, else
// "": the program can say so wherever it shows the back-end.
std::string identificacaoSimulador();

// A filled text buffer as the callers use it: NULs removed, blanks around trimmed.
std::string textoDoBuffer(const std::string& buffer);

// The ScopeGetParam record as this platform's library declares it. The Windows library packs
// it (409 bytes); the Linux one does not, so a filler byte follows the 17-byte key and the
// elements after it sit one byte further (410 bytes). Elements 1 to 8 agree on both.
#if defined(_WIN32)
#pragma pack(push, 1)
#endif
struct RegistroColeta {
    uint16_t e1, e2, e3;
    char e4[64], e5[64], e6[64], e7[64];
    char e8[17];  // the key
    uint16_t e10;
    char e11[20];
    uint8_t e12, e13, e14;
    char e15[105];
};
#if defined(_WIN32)
#pragma pack(pop)
static_assert(sizeof(RegistroColeta) == 409, "the packed Windows record");
#else
static_assert(sizeof(RegistroColeta) == 410, "the Linux record, with its filler byte");
static_assert(offsetof(RegistroColeta, e10) == 280 && offsetof(RegistroColeta, e11) == 282 &&
                  offsetof(RegistroColeta, e12) == 302 && offsetof(RegistroColeta, e15) == 305,
              "the Linux offsets of elements 10 to 15");
#endif
static_assert(offsetof(RegistroColeta, e4) == 6 && offsetof(RegistroColeta, e5) == 70 &&
                  offsetof(RegistroColeta, e8) == 262,
              "elements 4, 5 and 8 where both libraries have them");

// Sizes of the records and buffers the wrappers hand over.
constexpr std::size_t TAM_PARAMETROS_COLETA = sizeof(RegistroColeta);
constexpr std::size_t TAM_REGISTRO_QRCODE = 592;
constexpr std::size_t TAM_OPERADORAS_RECARGA = 2002;
constexpr std::size_t TAM_VALORES_RECARGA = 427;

// The 15 elements of a ScopeGetParam record laid out as RegistroColeta: numbers as numbers,
// texts cut at their first zero, element 9 always " ", element 15 its 105 bytes as they are.
Lista decodificaParametrosColeta(const unsigned char* registro);
// The ScopePPMMFileLoad record; false (and nothing built) when the file name passes 256
// characters or the folder 320.
bool montaRegistroQrCode(const std::string& arquivo, const std::string& pasta, int tipo,
                         unsigned char (&registro)[TAM_REGISTRO_QRCODE]);

}  // namespace scope

// ---- plain bindings ----------------------------------------------------------------------
RetornoScope SCOPEOPEN(const std::string& modo, const std::string& empresa, const std::string& filial,
                       const std::string& pdv);
RetornoScope SCOPECLOSE();
RetornoScope SCOPEVALIDAINTERFACEPP(int32_t interfacePP);
RetornoScope SCOPESETAPLCOLETA();
RetornoScope SCOPECONFIGURA(int32_t opcao, int32_t valor);
RetornoScope SCOPEMTEFONOFF(int32_t trata);
RetornoScope SCOPEABRESESSAOTEF();
// acao 1 confirms, 0 undoes; desfez gets non-zero when the previous transaction was undone.
RetornoScope SCOPEFECHASESSAOTEF(int32_t acao, int32_t& desfez);
RetornoScope SCOPESTATUS();
RetornoScope SCOPERESUMEPARAM(int32_t estado, const std::string& valor, int32_t tipo, int32_t acao);
RetornoScope SCOPEFORNECECAMPO(int32_t campo, const std::string& valor);
RetornoScope SCOPEMENURECUPERAITENS(int32_t tabela, std::string& buffer, int32_t tamanho);
RetornoScope SCOPEMENUSELECIONAITEM(int32_t item);
RetornoScope SCOPEOBTEMHANDLE(int32_t deslocamento);
RetornoScope SCOPEOBTEMCAMPOEXT(int32_t handle, int32_t mascara, int32_t mascara2, int32_t separador,
                                std::string& buffer);
RetornoScope SCOPEOBTEMCAMPOEXT2(int32_t handle, int32_t mascara, int32_t mascara2, int32_t mascara3,
                                 int32_t separador, std::string& buffer);
RetornoScope SCOPEOBTEMCAMPOEXT3(int32_t handle, int32_t mascara, int32_t mascara2, int32_t mascara3,
                                 int32_t mascara4, int32_t separador, std::string& buffer);
RetornoScope SCOPEGETCUPOMPROMOCIONAL(int32_t tamanho1, std::string& buffer1, int32_t tamanho2,
                                      std::string& buffer2, int32_t& vias);
RetornoScope SCOPECOMPRACARTAODEBITO(const std::string& centavos);
RetornoScope SCOPECOMPRACARTAOCREDITO(const std::string& centavos, const std::string& taxaServico);
RetornoScope SCOPECARTEIRAVIRTUALEX(int32_t bandeira, int32_t rede);
// The third argument is a null text when not given.
RetornoScope SCOPECOMPRACARTAOVIRTUAL(int32_t param1, int32_t param2, const std::optional<std::string>& param3,
                                      int32_t param4);
RetornoScope SCOPEPAGAMENTO(int32_t servico, int32_t bandeira);
RetornoScope SCOPECANCELAMENTO(const std::string& centavos, const std::string& taxaServico);
RetornoScope SCOPECONSULTASALDODEBITO(const std::string& valor);
RetornoScope SCOPECONSULTASALDOCREDITO();
RetornoScope SCOPERECARGACELULAR();
RetornoScope SCOPESIMULACAOCREDIARIO(int32_t grupoServico, const std::string& centavos,
                                     const std::string& taxaServico);
RetornoScope SCOPEREIMPRESSAOOFFLINE();
RetornoScope SCOPEPPOPENSECURE(int32_t canal, const std::string& porta);
RetornoScope SCOPEPPCLOSE(const std::string& texto);
RetornoScope SCOPEPPDISPLAY(const std::string& texto);
RetornoScope SCOPEPPGETCOMPORT(std::string& buffer);
RetornoScope SCOPEPPGETINFOEX(int32_t saida, int32_t tamanho, std::string& buffer);
RetornoScope SCOPEPPSTARTGETKEY();
RetornoScope SCOPEPPGETKEY();
RetornoScope SCOPEPPSTARTGETPIN(const std::string& mensagem);
RetornoScope SCOPEPPGETPIN(std::string& buffer);
RetornoScope SCOPEPPSTARTGETDATA(int32_t dado, int32_t minimo, int32_t maximo);
RetornoScope SCOPEPPGETDATA(int32_t tamanho, std::string& buffer);
RetornoScope SCOPEPPABORT();

// ---- record wrappers ---------------------------------------------------------------------
void SETHANDLESCOPE(void* handle);
void* PEGAHANDLESCOPE();
// Appends the 15 elements of the collection parameters of `estado` to `parametros` (always
// 15, from a zeroed record when the library leaves it untouched) and returns the code.
int32_t SCOPEOBTEMPARAMETROSCOLETA(int32_t estado, Lista& parametros);
// Receipts: four buffers of the given sizes; each text gets its buffer up to its first zero.
int32_t SCOPEOBTEMCUPONS(int32_t tamanho1, std::string& texto1, int32_t tamanho2, std::string& texto2,
                         int32_t tamanho3, std::string& texto3, int32_t tamanho4, std::string& texto4,
                         int32_t& flag);
// The 2002 (operators) and 427 (values) bytes of the top-up lists.
int32_t SCOPERECUPERAOPERADORASRECCEL(int32_t tipo, std::string& buffer);
int32_t SCOPERECUPERAVALORESRECCEL(int32_t tipo, std::string& buffer);
// Loads the picture on the PIN pad as media "QRCODE00" and shows it when the load answered 0.
// The folder is joined to the file name as given (callers pass it with its trailing '/').
void SCOPEEXIBEQRCODEPP(const std::string& arquivo, const std::string& pasta, int tipo);
int32_t SCOPEREMOVEQRCODEPP();

}  // namespace kel
