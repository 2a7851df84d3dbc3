/*
 * Builds the text of two kinds of configuration record and hands each to LOGCONFIGURACAO in a
 * single call. The import appends line after line to a report string its caller owns, then passes
 * it to GRAVALOGALTERACAOAUTOMATICA; the dialog collects finished lines in a vector for
 * gravaAlteracoesConfiguracao. Values are masked or escaped while a line is built, so the two
 * writing functions take their text as it is.
 */
#include "src/config/LogConfiguracao.h"

#include <array>

#include "src/common/Log.h"

namespace kel {

namespace {

const std::string kFimLinha = "\r\n";

std::string regua() { return std::string(80, '='); }

std::string semControles(const std::string& s) {
    static const char* dig = "0123456789ABCDEF";
    std::string r;
    r.reserve(s.size());
    for (char ch : s) {
        // Where char is signed, a byte such as 0xE7 would be negative, pass the < 0x20 test and be
        // escaped by mistake.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            r += "\\x";
            // High half first, then low half: 0x1B gives digits 1 and 11, written as \x1B.
            r += dig[c >> 4];
            r += dig[c & 15];
        } else {
            r += ch;
        }
    }
    return r;
}

void linhaRelatorio(std::string& cRelatorio, const char* inicio, const std::string& cChave, const std::string& cValor) {
    cRelatorio += inicio + cChave + " = " + valorParaLog(cValor, chaveSecreta(cChave)) + kFimLinha;
}

}  // namespace

// The match is exact and case-sensitive; a new secret key must be added here for the import's
// report to mask it.
bool chaveSecreta(const std::string& chave) {
    static const std::array<const char*, 4> segredos = {"CodigoRelatorioWeb", "SenhaEstorno", "AccessKey",
                                                        "SecretKey"};
    for (const char* s : segredos)
        if (chave == s) return true;
    return false;
}

std::string valorParaLog(const std::string& valor, bool segredo) {
    // An empty secret stays empty, so the report still tells an unset secret from a set one.
    if (segredo) return valor.empty() ? std::string() : kMascaraSegredo;
    return semControles(valor);
}

void LOGALTERACAOAUTOMATICA(std::string& cRelatorio, const std::string& cChave, const std::string& cValor) {
    linhaRelatorio(cRelatorio, "CONFIGURADO CAMPO: ", cChave, cValor);
}

void LOGFORMATOINVALIDOALTERACAOAUTOMATICA(std::string& cRelatorio, const std::string& cChave,
                                           const std::string& cValor) {
    linhaRelatorio(cRelatorio, "ERRO - FORMATO INVALIDO CAMPO: ", cChave, cValor);
}

void GRAVALOGALTERACAOAUTOMATICA(const std::string& cRelatorio) {
    LOGCONFIGURACAO("CONFIGURACOES AUTOMATICAS (INI)" + kFimLinha + cRelatorio + kFimLinha + kFimLinha + regua());
}

std::string linhaAlteracaoConfiguracao(const std::string& cRotulo, const std::string& cDe, const std::string& cPara,
                                       bool lSegredo) {
    // Unlike in valorParaLog, an empty secret is masked here too, so the line does not show
    // whether one was set or cleared.
    const std::string mascara = std::string("\"") + kMascaraSegredo + "\"";
    return "* " + semControles(cRotulo) + " --> de " + (lSegredo ? mascara : semControles(cDe)) + " para " +
           (lSegredo ? mascara : semControles(cPara));
}

void gravaAlteracoesConfiguracao(const std::vector<std::string>& aLinhas) {
    if (aLinhas.empty()) return;
    std::string texto = "CONFIGURACOES DO GP ALTERADAS" + kFimLinha;
    for (const auto& l : aLinhas) texto += l + kFimLinha;
    LOGCONFIGURACAO(texto + kFimLinha + regua());
}

}  // namespace kel
