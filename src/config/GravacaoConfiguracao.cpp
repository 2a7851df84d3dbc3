/*
 * Turns the dialog's state into stored settings once its checks pass. BOTAOGRAVAR asks
 * verificaGravacao first, and a refusal returns before any write. Otherwise GRAVACONFIGURACOES
 * fills the store and the back-end's ini file, the change records are logged, the dialog closes
 * and the start-up steps follow. Most keys pass through one path that finds the key's control and
 * formats its value by the catalogue's form. The rest, such as the code lists, the back-end code
 * and the Shipay data, are written explicitly from the state.
 */
#include "src/config/GravacaoConfiguracao.h"

#include "src/common/Alertas.h"
#include "src/common/ChavesConfiguracao.h"
#include "src/common/Configuracao.h"
#include "src/common/Parametros.h"
#include "src/common/Util.h"
#include "src/config/LogConfiguracao.h"
#include "src/scope/ScopeIni.h"
#include "src/sitef/SitefIni.h"

namespace kel {

namespace {

// [PRN] in the order the save writes it.
const char* const kOrdemPrn[] = {
    "GerarLog", "AtivarLogTrace", "ArmazenamentoLogs", "CodigoRelatorioWeb", "PinPadHabilitado", "ComPPAberta",
    "PortaPPAutomatico", "EnviarMensagemPP", "IntervaloEnvioMsgPP", "TamanhoReducaoQRCode", "MensagemPadraoPinPad1",
    "MensagemPadraoPinPad2", "HabilitarTEF", "DebitoPreDatado", "CreditoParcelado", "RecargaCelular", "ConsultaSaldo",
    "SimulacaoCrediario", "PagamentoConta", "CarteirasDigitais", "UtilizaMaxiFrota", "UtilizaValeCard",
    "UtilizaTicketCar", "BanrisulCDC", "TaxasMenorCusto", "TaxaDebito", "TaxaPix", "ArmazenamentoVendas",
    "Banrisul1aParcela", "BanrisulIntervalo", "TipoPix", "ScopeConnectorIP", "ScopeConnectorPorta", "SenhaEstorno",
    "TipoVendaAutomacao", "MatarProcesso", "UtilizaACBR", "UtilizaSiTef", "GerarAtivo001ComATV", "EnviarCampo729",
    "EnviarCRLFNoSts", "ConectarCadaTransacao", "ImprimirTipoVenda", "UtilizaNSUPdv", "TimeWaitImpressao",
    "TimeWaitConexao", "TimeWaitTimeOutAdm", "TimeWaitAprovado", "TimeWaitTimeOutCanc", "PathREQ", "PathRESP",
    "MensagemTEF", "MensagemPinPad",
};

// Reverse lookup by section and key, while controleConfiguracao searches by control name. Both
// parts must match, as one key name may occur in several sections.
const ControleConfiguracao* controleDaChave(const std::string& secao, const std::string& chave) {
    for (const auto& c : controlesConfiguracao())
        if (secao == c.secao && chave == c.chave) return &c;
    return nullptr;
}

// The key's plain form, from its control's value as the catalogue says it is stored.
std::string formaDoControle(const EstadoConfiguracao& e, const std::string& secao, const std::string& chave) {
    const ControleConfiguracao* c = controleDaChave(secao, chave);
    const chaves::Chave* k = chaves::busca(secao, chave);
    // The conditional yields a temporary, and binding it to this const reference keeps it alive
    // until the function returns. A key without a control is formatted from an empty Valor.
    const Valor& v = c ? e.valor(c->nome) : Valor();
    // A key absent from the catalogue takes the text form with width -1. The Flag and Numero cases
    // can therefore use `k` without testing it again.
    switch (k ? k->forma : chaves::Forma::Texto) {
        case chaves::Forma::Flag: return config::formaFlag(v.logico());
        case chaves::Forma::Numero: return config::formaNumero(v.numero(), k->largura, k->decimais);
        default: return config::formaTexto(v.texto(), k ? k->largura : -1);
    }
}

void gravaDoControle(const EstadoConfiguracao& e, const std::string& secao, const std::string& chave) {
    config::grava(secao, chave, formaDoControle(e, secao, chave));
}

// Joins the codes of the rows marked "*" in list order, each left-padded with zeros and without
// separators. With `digitos` 3, marked codes 7 and 12 give "007012". marcaCodigos reads the text
// back in steps of the same width, so both sides must agree on `digitos`. Rows with fewer than two
// cells are skipped.
std::string codigosMarcados(const Lista& lista, int digitos) {
    std::string codigos;
    for (const Valor& linha : lista) {
        const Lista& l = linha.lista();
        if (l.size() < 2 || l[0].texto() != "*") continue;
        const std::string n = std::to_string(static_cast<long long>(l[1].numero()));
        codigos += PadL(n, static_cast<std::size_t>(digitos), '0');
    }
    return codigos;
}

// The explicit length 3 keeps the NUL in the search set; built from the bare literal, the string
// would end before it and NUL bytes would pass.
bool quebraLinha(const std::string& v) { return v.find_first_of(std::string("\r\n\0", 3)) != std::string::npos; }

// The stop box, then the dialog shows where the fault is.
void recusa(TelaGravacao& tela, const std::string& texto, int aba, const std::string& controle) {
    MSGSTOP(texto, "Aten\xE7\xE3o");
    tela.mostra(aba, controle);
}

}  // namespace

std::string controleComQuebraDeLinha(const EstadoConfiguracao& estado) {
    for (const auto& [nome, v] : estado.controles)
        if (v.isTexto() && quebraLinha(v.texto())) return nome;
    return {};
}

// The first failing check decides the result: without a client, neither the products nor the texts
// are examined. `controle` is written only for QuebraDeLinha, so the caller's string stays as it
// was for the other results.
Gravacao verificaGravacao(const EstadoConfiguracao& estado, std::string* controle) {
    if (!estado.localizado) return Gravacao::SemCliente;
    // Marked rows are what count here, so a full product list with nothing marked is refused just
    // like an empty one.
    if (estado.marcado("CheckBoxUtilizaValeCard") && codigosMarcados(estado.produtos.get("ValeCard"), 2).empty())
        return Gravacao::SemProdutoValeCard;
    const std::string nome = controleComQuebraDeLinha(estado);
    if (!nome.empty()) {
        if (controle) *controle = nome;
        return Gravacao::QuebraDeLinha;
    }
    return Gravacao::Gravada;
}

std::string TRATAVALOR(const Valor& v) {
    if (v.isLogico()) return v.logico() ? "SIM" : "NAO";
    if (v.isNumero()) return config::formaNumeroCurto(v.numero());
    std::string t = "\"";
    t += Trim(v.texto());
    t += '"';
    return t;
}

std::vector<std::string> linhasAlteracoes(const EstadoConfiguracao& estado) {
    std::vector<std::string> linhas;
    for (const RegistroAlteracao& r : estado.alteracoes) {
        const Valor& atual = estado.valor(r.controle);
        // Compares the values themselves, before TRATAVALOR trims and quotes them for the log.
        if (atual == r.anterior) continue;
        const ControleConfiguracao* c = controleConfiguracao(r.controle);
        // Secrecy is decided by the store key, not by the control's name or label, so the
        // control's table entry is needed first.
        const bool segredo = c && chaveSecreta(c->chave);
        linhas.push_back(linhaAlteracaoConfiguracao(r.rotulo, TRATAVALOR(r.anterior), TRATAVALOR(atual), segredo));
    }
    return linhas;
}

void GRAVALOGSALTERACOES(const EstadoConfiguracao& estado) { gravaAlteracoesConfiguracao(linhasAlteracoes(estado)); }

void GRAVABANDEIRAS(const EstadoConfiguracao& estado) {
    // With the box off an empty text is still written, which replaces the codes of an earlier save
    // instead of leaving them in the store.
    config::grava("PRN", "Bandeiras",
                  estado.marcado("CheckBoxPagamentoConta") ? codigosMarcados(estado.bandeiras, 3) : std::string());
}

// `cTipo` serves as store key, product list name and check box suffix at once: "ValeCard" reads
// "CheckBoxUtilizaValeCard" and writes [PRODLIST] ValeCard. A new kind needs all three names to
// agree.
void GRAVACONFIGURACOESPRODUTOS(const EstadoConfiguracao& estado, const std::string& cTipo) {
    config::grava("PRODLIST", cTipo,
                  estado.marcado("CheckBoxUtiliza" + cTipo) ? codigosMarcados(estado.produtos.get(cTipo), 2)
                                                            : std::string());
}

void GRAVACONFIGURACOES(const EstadoConfiguracao& e) {
    for (const char* chave : kOrdemPrn) gravaDoControle(e, "PRN", chave);
    GRAVABANDEIRAS(e);
    GRAVACONFIGURACOESPRODUTOS(e, "ValeCard");

    gravaDoControle(e, "CNXSRV", "CNPJ");
    // Trimmed before formatting, unlike the other [CNXSRV] texts, which go through gravaDoControle
    // with the catalogue's width.
    config::grava("CNXSRV", "Fantasia", config::formaTexto(Trim(e.texto("Fantasia"))));
    gravaDoControle(e, "CNXSRV", "RazaoSocial");
    gravaDoControle(e, "CNXSRV", "Empresa");
    gravaDoControle(e, "CNXSRV", "Filial");
    gravaDoControle(e, "CNXSRV", "Servidor");
    gravaDoControle(e, "CNXSRV", "PortaServidor");
    gravaDoControle(e, "CNXSRV", "PDV");
    gravaDoControle(e, "CNXSRV", "PinPad");
    gravaDoControle(e, "CNXSRV", "ValidaOpenVPN");
    // Derived from the back-end code rather than from a control: codes 3 and 4 store "S", the
    // others a single blank. StatusTef below stores the code itself, so the two keys must come
    // from the same value.
    config::grava("CNXSRV", "UsaConnectyPay", backEndConnectyPay(e.codigoBackEnd) ? "S" : " ");
    gravaDoControle(e, "CNXSRV", "NumeroSeriePOS");
    config::grava("CNXSRV", "StatusTef", config::formaNumeroCurto(e.codigoBackEnd));

    config::grava("SHIPAY", "Habilitado", config::formaFlag(e.shipay.habilitado));
    config::grava("SHIPAY", "AccessKey", config::formaTexto(e.shipay.accessKey));
    config::grava("SHIPAY", "SecretKey", config::formaTexto(e.shipay.secretKey));
    config::grava("SHIPAY", "ClientID", config::formaTexto(e.shipay.clientId));

    const std::string pasta = Trim(e.texto("PastaArquivosControle"));
    // SiTef alone has its own writer. Every other code goes to the Scope writer, which receives
    // the code as its last argument. Both take their values from the state, not from the store
    // just written.
    if (e.codigoBackEnd == kBackEndSitef) {
        ATUALIZACLISITEFINI(e.texto("Servidor"), e.texto("ComboPinPad"), e.marcado("CheckBoxUtilizaPinPad"),
                            e.marcado("CheckBoxPortaPinPadAutomatico"), e.marcado("CheckBoxAtivarLogTrace"), pasta);
    } else {
        ATUALIZASCOPEINI(e.texto("Empresa"), e.texto("Filial"), e.texto("Servidor"), e.texto("Porta"),
                         e.texto("ScopeConnectorIP"), e.texto("ScopeConnectorPorta"),
                         static_cast<int>(e.numero("TempoTimeOut")), e.marcado("CheckBoxUtilizaPinPad"),
                         e.marcado("CheckBoxAtivarLogTrace"), e.marcado("CheckBoxCarteirasDigitais"), pasta,
                         e.softDescriptor, e.codigoBackEnd);
    }
}

// On success the order matters: the store and ini file are complete before the log is written and
// the dialog closes, and the supervisor runs last, once the companion file and the folder paths
// have been dealt with.
Gravacao BOTAOGRAVAR(const EstadoConfiguracao& estado, TelaGravacao& tela,
                     const std::function<void()>& reexecutaSupervisor) {
    std::string controle;
    const Gravacao g = verificaGravacao(estado, &controle);
    switch (g) {
        case Gravacao::SemCliente:
            recusa(tela, "CNPJ n\xE3o configurado! Verifique!", 0, "CNPJ");
            return g;
        case Gravacao::SemProdutoValeCard:
            recusa(tela, "N\xE3o foi selecionado nenhum produto para\r\nutiliza\xE7\xE3o com o cart\xE3o ValeCard "
                        "Frota! Verifique!",
                        2, "CheckBoxUtilizaValeCard");
            return g;
        case Gravacao::QuebraDeLinha: {
            // The offending control may have no table entry, since the check covers every text in
            // the state; tab 0 is shown then.
            const ControleConfiguracao* c = controleConfiguracao(controle);
            recusa(tela, "Campo com quebra de linha n\xE3o pode ser gravado! Verifique!", c ? c->aba : 0, controle);
            return g;
        }
        case Gravacao::Gravada: break;
    }
    GRAVACONFIGURACOES(estado);
    GRAVALOGSALTERACOES(estado);
    tela.fecha();
    CRIATEFCONFINISENAOEXISTIR(estado.texto("CNPJ"), estado.texto("ComboPDV"), estado.texto("ComboPinPad"),
                               estado.marcado("CheckBoxUtilizaPinPad"), estado.marcado("CheckBoxPortaPinPadAutomatico"));
    RESETCAMINHOSDASPASTAS();
    // An empty std::function would throw when called, so a caller may pass none to skip the rerun.
    if (reexecutaSupervisor) reexecutaSupervisor();
    return Gravacao::Gravada;
}

}  // namespace kel
