// Bindings of the SiTef interactive client library (libclisitef.so), loaded at run time.
//
// One function per library procedure, named after it in upper case with "SITEF_" in front.
// Each call loads the library by its absolute path (setting "BibliotecaSitef"; never a bare
// name through the search path), resolves the procedure, calls it and releases its load
// again; the start keeps one more load for the life of the program in HTEFHANDLEDLL, so
// the library keeps its configuration and the running function from call to call. The
// result is the procedure's own, 0 for the procedures that return nothing, or no value when
// the library could not be loaded (after the alert "Error code: 0 loading CliSiTef32I.dll")
// or lacks the procedure; no value never counts as success.
//
// Buffers the library fills are std::string& pre-filled by the caller (blanks, or the reply
// in braces). The five number buffers come back with as many bytes as they went (NULs
// included) so that they can be passed again as the library left them; the data buffer
// always gives the library room for its longest text and comes back as the library's text
// up to its NUL. GUI thread only, like every caller of the library.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "src/common/Valor.h"

namespace kel {

using RetornoSitef = std::optional<int32_t>;

// The start's own load of the library, kept for the run (never released).
inline void* HTEFHANDLEDLL = nullptr;

namespace sitef {

// The library's name in texts the operator reads.
inline constexpr const char* NOME_BIBLIOTECA = "CliSiTef32I.dll";
// Characters of the data buffer the library may fill: "{" + 20,000 + "}" and room to spare.
constexpr std::size_t TAM_DADOS = 20003;

// Absolute path of the library: the setting "BibliotecaSitef" (a relative value counts from
// the program folder), default the program's library folder + "/libclisitef.so".
std::string caminhoBiblioteca();
// Loads the library by that path; nullptr when it cannot be loaded (the reason is in
// ultimoErroCarga()). Every successful load must be matched by liberaBiblioteca.
void* carregaBiblioteca();
void liberaBiblioteca(void* handle);
std::string ultimoErroCarga();
// A date as the library's functions take it: YYYYMMDD.
std::string dataDaBiblioteca(const Data& d);
// "SIMULADOR CLISITEF ..." when the library held in HTEFHANDLEDLL is the simulated one,
// else "".
std::string identificacaoSimulador();

}  // namespace sitef

RetornoSitef SITEF_CONFIGURAINTSITEFINTERATIVOEX(const std::string& endereco, const std::string& loja,
                                                 const std::string& terminal, const std::string& reservado,
                                                 const std::string& parametros);
RetornoSitef SITEF_INICIAFUNCAOSITEFINTERATIVO(int32_t funcao, const std::string& valor, const std::string& cupom,
                                               const std::string& data, const std::string& hora,
                                               const std::string& operador, const std::string& parametros);
RetornoSitef SITEF_CORRESPONDENTEBANCARIOSITEFINTERATIVO(const std::string& cupom, const std::string& data,
                                                         const std::string& hora, const std::string& operador,
                                                         const std::string& parametros);
RetornoSitef SITEF_CONTINUAFUNCAOSITEFINTERATIVO(std::string& resultado, std::string& comando, std::string& tipoCampo,
                                                 std::string& minimo, std::string& maximo, std::string& dados,
                                                 const std::string& tamanho, const std::string& continua);
// confirma 1 confirms, 0 undoes (the library takes a 16-bit value).
RetornoSitef SITEF_FINALIZATRANSACAOSITEFINTERATIVO(int32_t confirma, const std::string& cupom, const std::string& data,
                                                    const std::string& hora);
RetornoSitef SITEF_OBTEMDADOPINPADEX(const std::string& chave, const std::string& identificador,
                                     const std::string& entrada);
RetornoSitef SITEF_ESCREVEMENSAGEMPERMANENTEPINPAD(std::string& resultado, const std::string& mensagem);
RetornoSitef SITEF_VERIFICAPRESENCAPINPAD();

}  // namespace kel
