#include "src/config/ConfiguracaoAutomatica.h"

#include <algorithm>

#include "platform/win/Ini.h"
#include "src/central/BancoCentral.h"
#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"
#include "src/config/Expressao.h"
#include "src/config/LogConfiguracao.h"
#include "src/scope/ScopeIni.h"
#include "src/web/LocalizaCliente.h"

namespace kel {

namespace {

const char* kSecao = "Config";

// A flag, a number of up to n digits.
const char* kFlag = "^(S|N)$";
const char* kNumero4 = "^([0-9]{1,4})$";
const char* kQualquer = "^";
// A drive letter and colon or a leading backslash, then a lone backslash or parts that each
// start with a backslash and a character other than one, with no / : * ? < > " | after it;
// or an absolute Linux path, with none of \ : * ? < > " |.
const char* kPasta = R"re(^(([a-zA-Z]\:)|(\\))(\\{1}|((\\{1})[^\\]([^/:*?<>"|]*))+)$|^/[^\\:*?<>"|]*$)re";

// The identity the lookup fills: the store's key and the field of the client's data.
const std::pair<const char*, const char*> kIdentidade[] = {
    {"Fantasia", "fantasia"},           {"RazaoSocial", "razao_social"}, {"Empresa", "empresa_scope"},
    {"Filial", "filial_scope"},         {"Servidor", "servidor_scope"},  {"PortaServidor", "porta_scope"},
};

// A line break or a NUL would end the value's line in a file that holds it in plain text.
bool quebraLinha(const std::string& v) { return v.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

std::string textoDe(const Valor& v) { return v.isTexto() ? v.texto() : CONVERTEPARASTRING(v).value_or(""); }

std::string campo(const DadosCliente& d, const char* nome) {
    const Valor* v = d.find(nome);
    return v ? textoDe(*v) : std::string();
}

// The CNPJ: the shop looked up, the CNPJ and its identity stored and reported. True when the
// service knows the shop.
bool importaCnpj(const std::string& cValor, DadosCliente& oCliente, std::string& cRelatorio) {
    oCliente = LOCALIZARCLIENTE(cValor);
    DESCONECTABANCO();
    config::grava("CNXSRV", "CNPJ", FORMATAVALORINI(cValor, 'C'));
    LOGALTERACAOAUTOMATICA(cRelatorio, "CNPJ", cValor);
    const bool achou = !oCliente.empty();
    for (const auto& [chave, nome] : kIdentidade) {
        std::string v = achou ? campo(oCliente, nome) : std::string();
        if (std::string(chave) == "Fantasia") v = Trim(v);
        config::grava("CNXSRV", chave, config::formaTexto(v));
        LOGALTERACAOAUTOMATICA(cRelatorio, chave, v);
    }
    return achou;
}

}  // namespace

const std::vector<ParametroIni>& RETORNAHASHDEPARAMETROS() {
    static const std::vector<ParametroIni> tabela = {
        {"CNPJ", R"((^(\d{2}.\d{3}.\d{3}/\d{4}-\d{2})$))", "CNXSRV", 'C'},
        {"PDV", "^([0-9]{3})$", "CNXSRV", 'C'},
        {"PinPad", "^(COM[0-9]+)$", "CNXSRV", 'C'},
        {"ValidaOpenVPN", kFlag, "CNXSRV", 'L'},
        {"TipoVendaAutomacao", kFlag, "PRN", 'L'},
        {"MatarProcesso", kFlag, "PRN", 'L'},
        {"UtilizaACBR", kFlag, "PRN", 'L'},
        {"UtilizaSiTef", kFlag, "PRN", 'L'},
        {"UtilizaMaxiFrota", kFlag, "PRN", 'L'},
        {"UtilizaValeCard", kFlag, "PRN", 'L'},
        {"UtilizaTicketCar", kFlag, "PRN", 'L'},
        {"DebitoPreDatado", kFlag, "PRN", 'L'},
        {"CreditoParcelado", kFlag, "PRN", 'L'},
        {"ConsultaSaldo", kFlag, "PRN", 'L'},
        {"RecargaCelular", kFlag, "PRN", 'L'},
        {"PagamentoConta", kFlag, "PRN", 'L'},
        {"CarteirasDigitais", kFlag, "PRN", 'L'},
        {"ImprimirDireto", kFlag, "PRN", 'L'},
        {"GerarAtivo001ComATV", kFlag, "PRN", 'L'},
        {"GerarLog", kFlag, "PRN", 'L'},
        {"AtivarLogTrace", kFlag, "PRN", 'L'},
        {"EnviarCampo729", kFlag, "PRN", 'L'},
        {"EnviarCamposNFCe", kFlag, "PRN", 'L'},
        {"EnviarCRLFNoSts", kFlag, "PRN", 'L'},
        {"ConectarCadaTransacao", kFlag, "PRN", 'L'},
        {"ImprimirTipoVenda", kFlag, "PRN", 'L'},
        {"TimeWaitImpressao", kNumero4, "PRN", 'N'},
        {"TimeWaitConexao", kNumero4, "PRN", 'N'},
        {"TimeWaitTimeOutAdm", kNumero4, "PRN", 'N'},
        {"TimeWaitTimeOutCanc", kNumero4, "PRN", 'N'},
        {"TimeWaitAprovado", kNumero4, "PRN", 'N'},
        {"ArmazenamentoVendas", "^([0-9]{1,2})$", "PRN", 'N'},
        {"ArmazenamentoLogs", "^([0-9]{1,3})$", "PRN", 'N'},
        {"PathREQ", kPasta, "PRN", 'C'},
        {"PathRESP", kPasta, "PRN", 'C'},
        {"MensagemTEF", kQualquer, "PRN", 'C'},
        {"PinPadHabilitado", kFlag, "PRN", 'L'},
        {"ComPPAberta", kFlag, "PRN", 'L'},
        {"PortaPPAutomatico", kFlag, "PRN", 'L'},
        {"EnviarMensagemPP", kFlag, "PRN", 'L'},
        {"IntervaloEnvioMsgPP", kNumero4, "PRN", 'N'},
        {"MensagemPadraoPinPad1", kQualquer, "PRN", 'C'},
        {"MensagemPadraoPinPad2", kQualquer, "PRN", 'C'},
        {"ScopeConnectorIP", kQualquer, "PRN", 'C'},
        {"ScopeConnectorPorta", kQualquer, "PRN", 'C'},
        {"CodigoRelatorioWeb", kQualquer, "PRN", 'C'},
    };
    return tabela;
}

std::string FORMATAVALORINI(const std::string& cValor, char cTipo) {
    const std::string v = Trim(cValor);
    return cTipo == 'C' ? "\"" + v + "\"" : v;
}

bool GRAVARSTRINGEMBRANCO(const std::string& cChave, const std::string& cValor, const ParametroIni& oParametro,
                          const std::vector<std::string>& aChavesSecao, std::string& cRelatorio) {
    if (!cValor.empty() || oParametro.tipo != 'C') return false;
    if (std::find(aChavesSecao.begin(), aChavesSecao.end(), cChave) == aChavesSecao.end()) return false;
    config::grava(oParametro.secao, cChave, "\"\"");
    LOGALTERACAOAUTOMATICA(cRelatorio, cChave, "");
    return true;
}

void IMPORTAINICONFIGURACAOAUTOMATICA() {
    const std::string cArquivo = paths::achaSemCaixa(paths::atual(), "gp_conf.ini");
    const std::vector<std::string> aSecoes = win::ini::secoes(cArquivo);
    if (std::find(aSecoes.begin(), aSecoes.end(), kSecao) == aSecoes.end()) {
        GRAVALOGALTERACAOAUTOMATICA("Formato do arquivo gp_conf.ini invalido: faltou secao \"Config\"");
        return;
    }
    const std::vector<std::string> aChaves = win::ini::chaves(cArquivo, kSecao);

    std::string cRelatorio;
    bool lRecusou = false;
    DadosCliente oCliente;
    bool lAchouCliente = false;
    for (const ParametroIni& p : RETORNAHASHDEPARAMETROS()) {
        const std::string cValor = win::ini::ler(cArquivo, kSecao, p.chave).value_or("");
        if (cValor.empty()) {
            if (!GRAVARSTRINGEMBRANCO(p.chave, cValor, p, aChaves, cRelatorio) && p.chave == "PinPadHabilitado")
                config::grava("PRN", "PinPadHabilitado", "S");
            continue;
        }
        if (quebraLinha(cValor) || !Expressao(p.expressao).procura(cValor)) {
            lRecusou = true;
            LOGFORMATOINVALIDOALTERACAOAUTOMATICA(cRelatorio, p.chave, cValor);
            continue;
        }
        if (p.chave == "CNPJ") {
            lAchouCliente = importaCnpj(cValor, oCliente, cRelatorio);
        } else {
            config::grava(p.secao, p.chave, FORMATAVALORINI(cValor, p.tipo));
            LOGALTERACAOAUTOMATICA(cRelatorio, p.chave, cValor);
        }
    }

    // An empty CNPJ is no shop identity: recorded once, it would stand for good.
    if (config::texto("CNXSRV", "CNPJ").empty()) {
        ATUALIZAMD5DOCONFIGURATEF_INI();
    } else {
        CRIATEFCONFINISENAOEXISTIR(config::ler("CNXSRV", "CNPJ"), config::ler("CNXSRV", "PDV"),
                                   config::ler("CNXSRV", "PinPad"), config::flagS("PRN", "PinPadHabilitado"),
                                   config::flagS("PRN", "PortaPPAutomatico"));
    }

    if (lAchouCliente) {
        // Without a stored time-out the library gets the dialog's default, not 0.
        const int nTimeOutAdm = static_cast<int>(config::numero("PRN", "TimeWaitTimeOutAdm", "120"));
        ATUALIZASCOPEINI(campo(oCliente, "empresa_scope"), campo(oCliente, "filial_scope"),
                         campo(oCliente, "servidor_scope"), campo(oCliente, "porta_scope"), "", "", nTimeOutAdm,
                         config::flagS("PRN", "PinPadHabilitado"), config::flagS("PRN", "AtivarLogTrace"), false,
                         "C:\\Kelvoran\\", "", STATUSTEF_SCOPE());
    }

    if (lRecusou)
        MSGINFO("Parametro(s) com formato invalido nao foram importados. Verifique o arquivo tef_conf.log de hoje",
                "Erro");
    GRAVALOGALTERACAOAUTOMATICA(cRelatorio);
    RESETCAMINHOSDASPASTAS();
}

}  // namespace kel
