// Return codes of the Scope client library: the families the callers branch on, the table of
// the 190 texts shown to the operator, the success test and the error alert.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kel {

namespace scope {

// Codes the system acts on.
constexpr int32_t SUCESSO = 0;
constexpr int32_t CANCELADA_PELO_OPERADOR = -1;  // the system's own code, never the library's
constexpr int32_t PP_PROCESSANDO = 1;
constexpr int32_t PP_NOTIFICAR = 2;
constexpr int32_t PP_JA_ABERTO = 14;
constexpr int32_t PP_DESCONECTADO = 31;
constexpr int32_t PP_SEM_RESPOSTA = 34;
constexpr int32_t PP_ABERTO_PELO_SCOPE = 205;
constexpr int32_t PP_DISPLAY_NAO_PERMITIDO = 210;
constexpr int32_t PP_NAO_ABERTO_PELA_APLICACAO = 211;
constexpr int32_t PP_TEMPO_ESGOTADO = 212;
constexpr int32_t EM_ANDAMENTO = 0xFE00;
constexpr int32_t COLETA_INICIO = 0xFC00;
constexpr int32_t COLETA_FIM = 0xFCFF;
constexpr int32_t COLETA_CANCELAR = 0xFC7D;
constexpr int32_t SERVIDOR_OFFLINE = 0xFF00;
constexpr int32_t DADO_INVALIDO = 0xFF10;
constexpr int32_t ERRO_CONTROLE_ANTERIOR = 0xFF36;
constexpr int32_t ERRO_GENERICO = 0xFFFF;

inline bool estadoDeColeta(int32_t codigo) { return codigo >= COLETA_INICIO && codigo <= COLETA_FIM; }

// The table in its order of insertion (built on first use).
const std::vector<std::pair<int32_t, std::string>>& tabelaErros();
// How many times the table was built (once per process).
int vezesTabelaConstruida();

}  // namespace scope

// Builds the code -> text table unless it exists.
void CARREGAHASHDEERROS();
// True exactly when the code is 0; a missing code is not 0.
bool ACAOREALIZADACOMSUCESSO(std::optional<int32_t> codigo);
// The code's text, or "Erro não previsto" for a code the table does not hold.
std::string PEGAMENSAGEMERROSCOPE(std::optional<int32_t> codigo);
// Alert box with the code's text, titled "Erro do Scope - código: " + the code in decimal.
void EXIBEMENSAGEMDEERRO(std::optional<int32_t> codigo);

}  // namespace kel
