// The gp_conf.ini that an installer leaves (tests/gpconf/gp_conf.ini): the shop the
// management service answers for its CNPJ, and what the store holds once it was imported.
// Shared by the import's tests in the test process and the end-to-end test of the program.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fakes/Gerenciador.h"
#include "platform/win/Ini.h"
#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"

namespace kel::teste {

inline std::string arquivoGpConf() {
    const char* fonte = std::getenv("KEL_SOURCE_DIR");
    return std::string(fonte ? fonte : ".") + "/tests/gpconf/gp_conf.ini";
}

inline constexpr const char* kCnpjGpConf = "12.345.678/0001-95";

// The shop as the service knows it: a trade name with blanks around it, a company name
// that keeps its trailing ones.
inline std::string lojaGpConf() {
    return fakes::objetoJson({{"codigo", "77"},
                              {"fantasia", "  Padaria Sao Joao  "},
                              {"razao_social", "Padaria Sao Joao Comercio Ltda  "},
                              {"empresa_scope", "1234"},
                              {"filial_scope", "0001"},
                              {"servidor_scope", "10.0.0.5"},
                              {"porta_scope", "2046"},
                              {"status", "0"},
                              {"accesskey", "chave-de-acesso"},
                              {"secretkey", "chave-secreta"}});
}

struct ValorGravado {
    std::string secao, chave, plano;  // the plain form given to the cipher
};

// Every key the import writes for that file and that shop, in the order of its report.
inline std::vector<ValorGravado> gravadosGpConf() {
    return {
        {"CNXSRV", "CNPJ", "\"12.345.678/0001-95\""},
        {"CNXSRV", "Fantasia", "\"Padaria Sao Joao\""},
        {"CNXSRV", "RazaoSocial", "\"Padaria Sao Joao Comercio Ltda  \""},
        {"CNXSRV", "Empresa", "\"1234\""},
        {"CNXSRV", "Filial", "\"0001\""},
        {"CNXSRV", "Servidor", "\"10.0.0.5\""},
        {"CNXSRV", "PortaServidor", "\"2046\""},
        {"CNXSRV", "PDV", "\"003\""},
        {"CNXSRV", "PinPad", "\"COM4\""},
        {"CNXSRV", "ValidaOpenVPN", "N"},
        {"PRN", "TipoVendaAutomacao", "S"},
        {"PRN", "MatarProcesso", "N"},
        {"PRN", "UtilizaACBR", "N"},
        {"PRN", "UtilizaSiTef", "N"},
        {"PRN", "UtilizaMaxiFrota", "S"},
        {"PRN", "UtilizaValeCard", "N"},
        {"PRN", "UtilizaTicketCar", "S"},
        {"PRN", "DebitoPreDatado", "N"},
        {"PRN", "CreditoParcelado", "S"},
        {"PRN", "ConsultaSaldo", "N"},
        {"PRN", "RecargaCelular", "S"},
        {"PRN", "PagamentoConta", "N"},
        {"PRN", "CarteirasDigitais", "N"},
        {"PRN", "ImprimirDireto", "S"},
        {"PRN", "GerarAtivo001ComATV", "N"},
        {"PRN", "GerarLog", "S"},
        {"PRN", "AtivarLogTrace", "S"},
        {"PRN", "EnviarCampo729", "N"},
        {"PRN", "EnviarCamposNFCe", "S"},
        {"PRN", "EnviarCRLFNoSts", "N"},
        {"PRN", "ConectarCadaTransacao", "S"},
        {"PRN", "ImprimirTipoVenda", "N"},
        {"PRN", "TimeWaitImpressao", "90"},
        {"PRN", "TimeWaitConexao", "15"},
        {"PRN", "TimeWaitTimeOutAdm", "150"},
        {"PRN", "TimeWaitTimeOutCanc", "0"},
        {"PRN", "TimeWaitAprovado", "3"},
        {"PRN", "ArmazenamentoVendas", "45"},
        {"PRN", "ArmazenamentoLogs", "20"},
        {"PRN", "PathREQ", "\"C:\\Loja\\PDV03\\REQ\""},
        {"PRN", "PathRESP", "\"C:\\Loja\\PDV03\\RESP\""},
        {"PRN", "MensagemTEF", "\"TEF LOJA CENTRO\""},
        {"PRN", "PinPadHabilitado", "S"},
        {"PRN", "ComPPAberta", "N"},
        {"PRN", "PortaPPAutomatico", "N"},
        {"PRN", "EnviarMensagemPP", "N"},
        {"PRN", "IntervaloEnvioMsgPP", "5"},
        {"PRN", "MensagemPadraoPinPad1", "\"BEM VINDO\""},
        {"PRN", "MensagemPadraoPinPad2", "\"LOJA CENTRO\""},
        {"PRN", "ScopeConnectorIP", "\"10.1.2.3\""},
        {"PRN", "ScopeConnectorPorta", "\"2046\""},
        {"PRN", "CodigoRelatorioWeb", "\"c0d1g0-web-77\""},
    };
}

// The plain form a key holds in the store file, quotes kept (the program's readers drop
// them); none when the key is missing. The cipher key is the installation's.
inline std::optional<std::string> planoNoStore(const std::string& store, const std::string& secao,
                                               const std::string& chave) {
    const auto hex = win::ini::ler(store, secao, chave);
    if (!hex) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex->size(); i += 2) bytes += static_cast<char>(std::stoi(hex->substr(i, 2), nullptr, 16));
    return cifra::decifra(bytes, instalacao::valor("ChaveCifra", "KWOPLFATIRMVB"));
}

}  // namespace kel::teste
