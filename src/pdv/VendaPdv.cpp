#include "src/pdv/VendaPdv.h"

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Util.h"
#include "src/dialogs/TempoTransacao.h"
#include "src/pdv/ConfirmacaoPdv.h"
#include "src/pdv/RespostasPdv.h"
#include "src/pdv/TabelaControlPdv.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel {

namespace {

using namespace tipovenda;

// A field read as a number: its leading whole number ("" and letters give 0).
int numero(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 100000000; ++i) v = v * 10 + (s[i] - '0');
    return static_cast<int>(neg ? -v : v);
}

// The answer's 011-000, 731-000 and 732-000 of a sale type.
struct Resposta {
    int tipo011, c731, c732;
};

Resposta respostaDoTipo(int tipo) {
    switch (tipo) {
        case CreditoAVista: return {10, 1, 1};
        case CreditoLoja: return {11, 1, 3};
        case CreditoEmissor: return {12, 1, 2};
        case DebitoAVista: return {20, 2, 1};
        case DebitoPreDatado: return {21, 2, 4};
        case TicketCar:
        case MaxiFrota:
        case ValeCard: return {20, 3, 1};
        case CarteirasDigitais: return {50, 2, 1};
        case Shipay: return {51, 0, 1};
        case ItauPix: return {52, 0, 1};
        default: return {tipo, 0, 0};
    }
}

void limpaFormaPagamentoSitef() {
    if (auto& f = ganchosVenda().setFormaPagamentoSitef) f(0);
}

void alertaNaoConfigurado(const std::string& descricao) {
    MSGALERT("Sistema não configurado para utilizar esta forma de venda:\r\n" + descricao, "Zurivudovud EDO");
}

// A SiTef card sale on a new transaction record for the amount.
bool vendaSitef(int funcao, const std::string& cCentavos, const std::string& tipoCartao, RetornoTransacao& hRetorno) {
    auto& g = ganchosVenda();
    if (!g.vendaSitef) return false;
    RetornoTransacao novo;
    if (!g.vendaSitef(funcao, FORMATAVALOR(APENASNUMEROS(cCentavos)), tipoCartao, novo)) return false;
    hRetorno = std::move(novo);
    return true;
}

void formaPagamentoSitef(int n) {
    if (auto& f = ganchosVenda().setFormaPagamentoSitef) f(n);
}

}  // namespace

GanchosVenda& ganchosVenda() {
    static GanchosVenda g;
    return g;
}

namespace venda {
void reinicia() {
    ganchosVenda() = GanchosVenda{};
    reiniciaSessao();
    esquecePendentes();
}
}  // namespace venda

void PROCESSATRANSACAODEVENDA(Requisicao& hRequisicao, std::optional<bool> lEnviarCampo729) {
    const bool enviar729 = lEnviarCampo729 ? *lEnviarCampo729 : config::flagS("PRN", "EnviarCampo729");
    const std::string id = PEGAVALORDOREGISTRO("001-000", hRequisicao);
    const std::string marca = PEGAVALORDOREGISTRO("900-000", hRequisicao);
    const bool multi = marca == "1" || marca == "@";
    const bool arroba = marca == "@";
    const bool tipoAutomacao = config::flagS("PRN", "TipoVendaAutomacao");
    const bool daAutomacao = arroba || tipoAutomacao;

    // A POS that never learnt its request arrived would wait for nothing and send it again:
    // the sale is not started.
    if (!RESPONDERECEBEUSOLICITACAO(hRequisicao)) return;
    GERAARQUIVOATIVO001();
    // A preset left by an earlier request must never answer this one's questions.
    limpaFormaPagamentoSitef();

    // An amount that is not a whole positive number of cents the sales row can hold is
    // never charged: a sign, letters or an overflow would charge or record another amount.
    const std::string valor = PEGAVALORDOREGISTRO("003-000", hRequisicao);
    if (!valorDeVendaValido(valor)) {
        GRAVALOG("VALOR DA VENDA INVÁLIDO - VENDA NÃO INICIADA", "003-000 = " + valor);
        RESPONDECANCELOUTRANSACAO(hRequisicao, "77");
        return;
    }
    const std::string centavos = APENASNUMEROS(valor);
    const std::string tela = FORMATAVALORTELA(centavos, hRequisicao);

    int tipo = Nenhum, parcelas = 0, campo731 = 0;
    const unsigned nTempo = tempo::disparos();
    if (arroba) {
        parcelas = numero(PEGAVALORDOREGISTRO("018-000", hRequisicao));
        tipo = numero(PEGAVALORDOREGISTRO("011-000", hRequisicao));
    } else if (tipoAutomacao) {
        parcelas = numero(PEGAVALORDOREGISTRO("018-000", hRequisicao));
        tipo = OBTEMTIPOVENDACAMPOS730A732(hRequisicao, campo731);
        if (tipo == Nenhum) tipo = OBTEMTIPOVENDACAMPO011(hRequisicao);
    }
    // Under "@" the POS decides everything: no operator choice. The time-out fires once a
    // request: after it closed the voucher list (or a box) nothing would close the menu.
    if (tipo == Nenhum && !arroba && tempo::disparos() == nTempo) {
        auto& menu = ganchosVenda().selecionaFormaDePagamento;
        tipo = menu ? menu(tipoAutomacao ? std::optional<int>(campo731) : std::nullopt) : Nenhum;
        parcelas = 0;
    }

    // Refused: only under "@", when the setting (read with its default) is "N".
    auto recusado = [&](const char* secao, const char* chave, const char* padrao) {
        return arroba && config::ler(secao, chave, std::string(padrao)) == "N";
    };
    auto& g = ganchosVenda();
    RetornoTransacao retorno;
    bool recusa = false, aprovada = false;
    switch (tipo) {
        case CreditoAVista:
            if ((recusa = recusado("PRN", "HabilitarTEF", "S"))) break;
            {
                int semTipo = 0;
                aprovada = PROCESSACARTAODECREDITO(centavos, tela, retorno, 1, semTipo, 0, daAutomacao);
            }
            break;
        case CreditoEmissor:
            if (!daAutomacao) break;  // the menu offers only the store's instalments
            [[fallthrough]];
        case CreditoLoja:
            if ((recusa = recusado("PRN", "CreditoParcelado", "S"))) break;
            aprovada = PROCESSACARTAODECREDITO(centavos, tela, retorno, 0, tipo, parcelas, daAutomacao);
            break;
        case DebitoAVista:
            if ((recusa = recusado("PRN", "HabilitarTEF", "S"))) break;
            aprovada = PROCESSACARTAODEDEBITO(centavos, tela, retorno, arroba, 1);
            break;
        case DebitoPreDatado:
            if ((recusa = recusado("PRN", "DebitoPreDatado", "S"))) break;
            aprovada = PROCESSACARTAODEDEBITO(centavos, tela, retorno, arroba, 0);
            break;
        case TicketCar:
        case MaxiFrota:
        case ValeCard: {
            const char* chave = tipo == TicketCar ? "UtilizaTicketCar" : tipo == MaxiFrota ? "UtilizaMaxiFrota" : "UtilizaValeCard";
            if ((recusa = recusado("PRN", chave, "S"))) break;
            aprovada = PROCESSACARTAODEDEBITO(centavos, tela, retorno, arroba, 1, DESCRICAOCARTAOESPECIAL(tipo));
            break;
        }
        case CarteirasDigitais:
            if ((recusa = recusado("PRN", "CarteirasDigitais", "N"))) break;
            aprovada = g.carteirasDigitaisScope && g.carteirasDigitaisScope(centavos, tela, retorno);
            break;
        case Shipay:
            if ((recusa = recusado("SHIPAY", "Habilitado", "N"))) break;
            aprovada = g.shipay && g.shipay(id, centavos, retorno);
            break;
        case ItauPix:
            if ((recusa = recusado("ITAUCASH", "Habilitado", "N"))) break;
            aprovada = g.itau && g.itau(id, centavos, retorno);
            break;
        default:
            break;  // no type, or one no road takes: not started
    }

    if (!aprovada) {
        RESPONDECANCELOUTRANSACAO(hRequisicao, recusa ? "66" : "77");
        // Inside an open multi-payment session the earlier payments stay pending.
        if (!SESSAOMULTITEFEMANDAMENTO()) FINALIZATRANSACAO(false);
        limpaFormaPagamentoSitef();
        return;
    }

    const Resposta r = respostaDoTipo(tipo);
    if (tipo == Shipay || tipo == ItauPix) {
        // The wallet has taken the money and nothing confirms or undoes it later: the row is
        // written before the answer, so that no stop between the two loses a paid sale.
        GRAVAVENDATABELACONTROL(retorno, centavos, kStatusAutorizado);
        RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, r.tipo011, 1, r.c731, r.c732);
        const bool ehShipay = tipo == Shipay;
        GRAVALOG(ehShipay ? "TRANSAÇÃO SHIPAY CONCLUÍDA" : "TRANSAÇÃO ITAUCASH CONCLUÍDA",
                 "Nº controle: " + retorno::texto(retorno, retorno::Controle) + "\r\n" +
                     (ehShipay ? "Id Shipay..: " : "Id ItauCash: ") + retorno::texto(retorno, retorno::IdPix));
        limpaFormaPagamentoSitef();
        return;
    }
    RESPONDESUCESSODATRANSACAO(hRequisicao, retorno, r.tipo011, 1, r.c731, r.c732);
    CONCLUITRANSACAODEVENDA(retorno, centavos, multi, enviar729);
}

int OBTEMTIPOVENDACAMPOS730A732(const Requisicao& hRequisicao, int& nCampo731) {
    const int c730 = numero(PEGAVALORDOREGISTRO("730-000", hRequisicao));
    const int c731 = numero(PEGAVALORDOREGISTRO("731-000", hRequisicao));
    const int c732 = numero(PEGAVALORDOREGISTRO("732-000", hRequisicao));
    nCampo731 = c731;
    if ((c730 != 0 && c730 != 1) || c731 == 0 || !config::flagS("PRN", "HabilitarTEF", "S")) return Nenhum;
    if (c731 == 1) {
        if (c732 == 1) return CreditoAVista;
        if (c732 == 2) return CreditoEmissor;
        if (c732 == 3) return CreditoLoja;
    } else if (c731 == 2) {
        if (c732 == 1) return DebitoAVista;
        if (c732 == 4) return DebitoPreDatado;
    } else if (c731 == 3) {
        return OBTEMMODALIDADEVOUCHER();
    }
    return Nenhum;
}

int OBTEMTIPOVENDACAMPO011(const Requisicao& hRequisicao) {
    const int v = numero(PEGAVALORDOREGISTRO("011-000", hRequisicao));
    bool aceito = false;
    const char* descricao = nullptr;
    switch (v) {
        case CreditoAVista:
        case CreditoLoja:
        case CreditoEmissor:
        case DebitoAVista:
        case DebitoPreDatado:
            aceito = config::flagS("PRN", "HabilitarTEF", "S");
            descricao = "Cartão de Crédito/Débito";
            break;
        // These settings are read without a default: an absent one refuses.
        case MaxiFrota:
            aceito = config::flagS("PRN", "UtilizaMaxiFrota");
            descricao = "Cartão NUTRICASH - MAXIFROTA";
            break;
        case ValeCard:
            aceito = config::flagS("PRN", "UtilizaValeCard");
            descricao = "Cartão VALECARD - FROTA";
            break;
        case CarteirasDigitais:
            aceito = config::flagS("PRN", "CarteirasDigitais");
            descricao = "Carteiras Digitais";
            break;
        case Shipay:
            aceito = config::flagS("SHIPAY", "Habilitado");
            descricao = "Shipay";
            break;
        case ItauPix:
            aceito = config::flagS("ITAUCASH", "Habilitado");
            descricao = "Pix Itaú";
            break;
        default:
            return Nenhum;
    }
    if (aceito) return v;
    alertaNaoConfigurado(descricao);
    return Nenhum;
}

CartoesEspeciais CARTOESESPECIAIS() {
    CartoesEspeciais c;
    c.set("MaxiFrota", config::flagS("PRN", "UtilizaMaxiFrota"));
    c.set("ValeCard", config::flagS("PRN", "UtilizaValeCard"));
    c.set("TicketCar", config::flagS("PRN", "UtilizaTicketCar"));
    return c;
}

int OBTEMMODALIDADEVOUCHER() {
    const CartoesEspeciais c = CARTOESESPECIAIS();
    bool algum = false;
    for (const auto& [nome, ligado] : c) algum = algum || ligado;
    if (!algum) return DebitoAVista;
    auto& lista = ganchosVenda().selecionaOutrosCartoes;
    return lista ? lista(c, "Outros Cartões de Voucher") : Nenhum;
}

std::string DESCRICAOCARTAOESPECIAL(int nTipo) {
    if (nTipo == MaxiFrota) return "MAXIFROTA";
    if (nTipo == ValeCard) return "VALECARD";
    return "";
}

bool PROCESSACARTAODECREDITO(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno,
                             int nAVista, int& nTipoParcelamento, int nParcelas, bool lTipoDaAutomacao) {
    auto& g = ganchosVenda();
    if (ISPARAMETRIZADOTEF_SITEF()) {
        if (g.setNumeroParcelasSitef) g.setNumeroParcelasSitef(nParcelas);
        if (nAVista == 1)
            formaPagamentoSitef(1);
        else if (lTipoDaAutomacao)
            formaPagamentoSitef(nTipoParcelamento == CreditoLoja ? 2 : 3);
        return vendaSitef(3, cCentavos, "C", hRetorno);
    }
    return g.creditoScope &&
           g.creditoScope(cCentavos, cValorTela, hRetorno, nAVista, nTipoParcelamento, nParcelas, lTipoDaAutomacao);
}

bool PROCESSACARTAODEDEBITO(const std::string& cCentavos, const std::string& cValorTela, RetornoTransacao& hRetorno,
                            bool lAutomacaoDecide, int nAVista, const std::string& cTitulo) {
    if (nAVista == 1) VERIFICASEPOSSUIMELHORTAXA(cCentavos, true);
    auto& g = ganchosVenda();
    if (ISPARAMETRIZADOTEF_SITEF()) {
        if (lAutomacaoDecide) formaPagamentoSitef(nAVista == 1 ? 1 : 3);
        return vendaSitef(2, cCentavos, "D", hRetorno);
    }
    return g.debitoScope && g.debitoScope(cCentavos, cValorTela, hRetorno, nAVista, cTitulo);
}

void VERIFICASEPOSSUIMELHORTAXA(const std::string& cCentavos, bool lDebito) {
    if (config::ler("PRN", "TaxasMenorCusto", std::string("N")) == "N") return;
    if (lDebito) {
        if (config::ler("PRN", "CarteirasDigitais", std::string("N")) == "N" &&
            config::ler("SHIPAY", "Habilitado", std::string("N")) == "N" &&
            config::ler("ITAUCASH", "Habilitado", std::string("N")) == "N")
            return;
    } else if (config::ler("PRN", "HabilitarTEF", std::string("S")) == "N") {
        return;
    }
    const double v = FORMATAVALOR(APENASNUMEROS(cCentavos));
    const double debito = v * (1 + config::numero("PRN", "TaxaDebito") / 100);
    const double taxaPix = config::numero("PRN", "TaxaPix");
    const std::string tipoPix = config::texto("PRN", "TipoPix");
    const double pix = !tipoPix.empty() && tipoPix[0] == 'P' ? v * (1 + taxaPix / 100) : v + taxaPix;
    // Costs compared as money, so that float noise never makes two equal costs differ.
    const long long cDebito = centavos(debito), cPix = centavos(pix);
    if (lDebito ? cDebito > cPix : cPix > cDebito)
        MSGALERT(std::string("O pagamento neste valor terá custo menor se efetuado na opção:\r\n") +
                     (lDebito ? "PIX" : "DÉBITO À VISTA") +
                     "\r\n\r\nSe assim preferir, cancele esta transação e selecione a outra opção.",
                 "Atenção!");
}

}  // namespace kel
