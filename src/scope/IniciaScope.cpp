/*
 * Runs a Scope operation from start to final result, again for as long as the operator asks. The
 * public starters share the loop in executa and differ in the lambdas they give it: one starts the
 * operation in the library, one runs PROCESSATRANSACAO and a third, where present, asks the
 * operator something before the start. Values that must pass between these lambdas, or survive
 * from one run to the next, live in captured variables or in the caller's references. The balance
 * enquiries add a display and a receipt once the loop has ended approved. The brand choice for
 * bill payment offers only brands that are both configured and in the hooked table.
 */
#include "src/scope/IniciaScope.h"

#include <cstdio>
#include <functional>

#include "src/common/Configuracao.h"
#include "src/common/Relogio.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/DialogosScope.h"
#include "src/scope/ComprovantesScope.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/FluxoScope.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"

namespace kel {

namespace {

constexpr int kPausaEntreExecucoesMs = 200;

// The shape every starter shares: session, start in the library, the flow, and again for
// as long as the operator asks after a failure. `inicia` starts the operation and gives
// the start code; `fluxo` runs the flow and gives its result.
bool executa(const std::function<RetornoScope()>& inicia, const std::function<int32_t()>& fluxo,
             const std::function<bool()>& antesDeIniciar = {}) {
    // A start code that is an error is shown but does not end the pass: the flow still runs, and
    // its result alone decides what follows.
    for (;;) {
        if (!ABRESESSAOTEF()) return false;
        // Runs on every pass with the session already open. False ends the loop at once, without
        // the flow and without the question about running again.
        if (antesDeIniciar && !antesDeIniciar()) return false;
        const RetornoScope codigo = inicia();
        if (!ACAOREALIZADACOMSUCESSO(codigo)) EXIBEMENSAGEMDEERRO(codigo);
        const int32_t resultado = fluxo();
        relogio::espera(kPausaEntreExecucoesMs);
        if (!REINICIARTRANSACAO(resultado)) return resultado == scope::SUCESSO;
    }
}

}  // namespace

// One shared instance handed out by reference; the table must be set in it before a bill payment,
// or the brand list is empty.
GanchosIniciaScope& ganchosIniciaScope() {
    static GanchosIniciaScope g;
    return g;
}

bool PROCESSACARTAODEDEBITOSCOPE(const std::string& cCentavos, const std::string& cValorTela,
                                 RetornoTransacao& hRetorno, int nAVista, const std::string& cTitulo) {
    // The variable does not hide the namespace of the same name, because a name before :: is
    // looked up only among namespaces and types.
    const std::string titulo = cTitulo.empty() ? titulo::CartaoDebito : cTitulo;
    return executa([&] { return SCOPECOMPRACARTAODEBITO(cCentavos); },
                   [&] {
                       return PROCESSATRANSACAO(titulo, hRetorno, nAVista, nullptr, nullptr, cValorTela, 0, false, "D");
                   });
}

bool PROCESSACARTAODECREDITOSCOPE(const std::string& cCentavos, const std::string& cValorTela,
                                  RetornoTransacao& hRetorno, int nAVista, int& nTipoVenda, int nParcelas,
                                  bool lParcelado) {
    return executa([&] { return SCOPECOMPRACARTAOCREDITO(cCentavos, ""); },
                   [&] {
                       // The type goes by reference, so what the operator set in one run is
                       // offered again in the next.
                       return PROCESSATRANSACAO(titulo::CartaoCredito, hRetorno, nAVista, nullptr, &nTipoVenda,
                                                cValorTela, nParcelas, lParcelado, "C");
                   });
}

bool PROCESSACARTEIRASDIGITAIS(const std::string& cCentavos, const std::string& cValorTela,
                               RetornoTransacao& hRetorno) {
    return executa(
        [&] {
            // The second call is tried only when the first start fails, and its code then replaces
            // the first one, so an error is shown only if both fail.
            RetornoScope c = SCOPECARTEIRAVIRTUALEX(0, 0);
            if (!ACAOREALIZADACOMSUCESSO(c)) c = SCOPECOMPRACARTAOVIRTUAL(0, 0, std::nullopt, 0);
            if (ACAOREALIZADACOMSUCESSO(c)) VERIFICASEPOSSUIMELHORTAXA(cCentavos, false);
            return c;
        },
        [&] { return PROCESSATRANSACAO(titulo::CarteirasDigitais, hRetorno, 1, nullptr, nullptr, cValorTela); });
}

bool PAGAMENTOCONTASCOPE(RetornoTransacao& hRetorno) {
    // Declared outside the lambdas because the brand choice writes it and the start reads it
    // afterwards, on each run.
    int bandeira = 0;
    return executa([&] { return SCOPEPAGAMENTO(0, bandeira); },
                   [&] { return PROCESSATRANSACAO(titulo::PagamentoConta, hRetorno); },
                   [&] { return SELECIONOUBANDEIRA(bandeira); });
}

std::string centavosScope(double nValor) {
    // Written as a negation so that NaN gives "0" too, along with zero and negative amounts.
    if (!(nValor > 0)) return "0";
    // Cut to whole cents, with a hair's room for the float's error on amounts like 0.29.
    const long long c = static_cast<long long>(nValor * 100 + 1e-6);
    // For 0.29 the product is 28.999999999999996; the added 0.000001 lifts it over 29, so the cut
    // gives "29" and not "28". An amount of 0.004 still gives "0".
    return std::to_string(c);
}

bool PROCESSACANCELAMENTOSCOPE(RetornoTransacao& hRetorno, double& nValor, std::string& cControle) {
    return executa([&] { return SCOPECANCELAMENTO(centavosScope(nValor), ""); },
                   [&] { return PROCESSATRANSACAO(titulo::Cancelamento, hRetorno, 1, &cControle); },
                   [&] {
                       // Writes to the caller's variable, so the start lambda converts the typed
                       // amount and the caller sees it as well.
                       if (nValor <= 0) nValor = PEGAVALOR("Cancelamento");
                       return nValor > 0;
                   });
}

namespace {

// After an approved enquiry: the balance the library confirmed, and the store receipt.
bool saldoMostrado(bool lAprovada, RetornoTransacao& hRetorno) {
    // An enquiry that was not approved leaves the record as the flow left it and shows no balance.
    if (!lAprovada) return false;
    MOSTRASALDO(PEGAULTIMAMENSAGEMCONFIRMACAO());
    retorno::setLinhas(hRetorno, retorno::CupomLoja, MONTACUPOMCONSULTA(hRetorno));
    return true;
}

}  // namespace

bool CONSULTASALDOCREDITOSCOPE(RetornoTransacao& hRetorno) {
    const bool ok = executa([] { return SCOPECONSULTASALDOCREDITO(); },
                            [&] { return PROCESSATRANSACAO(titulo::ConsultaSaldo, hRetorno); });
    return saldoMostrado(ok, hRetorno);
}

bool CONSULTASALDODEBITOSCOPE(RetornoTransacao& hRetorno) {
    const bool ok = executa([] { return SCOPECONSULTASALDODEBITO(""); },
                            [&] { return PROCESSATRANSACAO(titulo::ConsultaSaldo, hRetorno); });
    return saldoMostrado(ok, hRetorno);
}

bool SIMULACAOCREDIARIO(RetornoTransacao& hRetorno) {
    double valor = 0;
    return executa([&] { return SCOPESIMULACAOCREDIARIO(1, centavosScope(valor), ""); },
                   [&] { return PROCESSATRANSACAO(titulo::ConsultaCrediario, hRetorno); },
                   [&] {
                       // Overwrites the amount of the run before; the start lambda reads it right
                       // after this.
                       valor = PEGAVALOR(titulo::ConsultaCrediario);
                       return valor > 0;
                   });
}

bool RECARGASCOPE(RetornoTransacao& hRetorno, const std::string& cDados) {
    return executa([] { return SCOPERECARGACELULAR(); },
                   [&] {
                       // The top-up data travels as cTelefone, the last parameter, so the defaults
                       // before it have to be spelled out.
                       return PROCESSATRANSACAO(titulo::Recarga, hRetorno, 1, nullptr, nullptr, "", 0, false, "", 0,
                                                nullptr, cDados);
                   });
}

bool SELECIONOUBANDEIRA(int& nBandeira) {
    // Clears the choice of an earlier run, so leaving the dialog or picking no row never keeps an
    // old brand.
    nBandeira = 0;
    const std::vector<Bandeira> bandeiras = OBTEMBANDEIRAS();
    // With nothing to choose from the payment goes on without a dialog, with brand 0.
    if (bandeiras.empty()) return true;
    const EscolhaBandeira e = dialogosScope().escolheBandeira(bandeiras);
    // Rows count from 1, so row 1 is index 0. A row outside the list leaves brand 0 but still
    // returns true.
    if (e.botao == BotaoBandeira::Seleciona && e.nLinha >= 1 && e.nLinha <= static_cast<int>(bandeiras.size()))
        nBandeira = bandeiras[static_cast<std::size_t>(e.nLinha - 1)].first;
    return e.botao != BotaoBandeira::Sair;
}

std::vector<Bandeira> OBTEMBANDEIRAS() {
    std::vector<Bandeira> r;
    const auto& tabela = ganchosIniciaScope().tabelaBandeiras;
    if (!tabela) return r;
    const std::vector<Bandeira> todas = tabela();
    const std::string codigos = config::ler("PRN", "Bandeiras", std::string());
    // The setting is a run of three-character codes without separators: "001033" gives "001" and
    // "033". A tail shorter than three characters is ignored.
    for (std::size_t i = 0; i + 3 <= codigos.size(); i += 3) {
        const std::string codigo = codigos.substr(i, 3);
        for (const auto& b : todas) {
            char tres[16];
            // Pads the table code to the stored width, so 1 becomes "001"; a code above 999 prints
            // four digits and can't match.
            std::snprintf(tres, sizeof tres, "%03d", b.first);
            if (codigo == tres) {
                r.push_back(b);
                // The first table entry with the code wins. A configured code that the table lacks
                // is dropped.
                break;
            }
        }
    }
    return r;
}

}  // namespace kel
