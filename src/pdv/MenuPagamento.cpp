#include "src/pdv/MenuPagamento.h"

#include <string>

#include "src/common/Alertas.h"
#include "src/common/Configuracao.h"
#include "src/dialogs/Dialogos.h"
#include "src/dialogs/TempoTransacao.h"

namespace kel {

namespace {

using namespace tipovenda;

// The balance enquiry's administrative codes.
constexpr int kSaldoDebito = 1056;
constexpr int kSaldoCredito = 1057;

void formaPagamentoSitef(int nForma) {
    if (auto& f = ganchosVenda().setFormaPagamentoSitef) f(nForma);
}

// One cash-or-instalments choice. Only a choice presets the SiTef payment form; going back,
// leaving or the time-out clears it, so that no later question of this request or the next
// is answered with a form nobody chose.
bool aVistaOuPrazo(bool lCredito, int& nTipoVenda) {
    if (config::ler("PRN", lCredito ? "CreditoParcelado" : "DebitoPreDatado", std::string("S")) == "N") {
        nTipoVenda = lCredito ? CreditoAVista : DebitoAVista;
        return true;
    }
    switch (dialogosPagamento().aVistaOuPrazo(lCredito)) {
        case EscolhaPrazo::AVista:
            nTipoVenda = lCredito ? CreditoAVista : DebitoAVista;
            formaPagamentoSitef(1);
            return true;
        case EscolhaPrazo::Prazo:
            nTipoVenda = lCredito ? CreditoLoja : DebitoPreDatado;
            formaPagamentoSitef(lCredito ? 2 : 3);
            return true;
        case EscolhaPrazo::Retorna:
            formaPagamentoSitef(0);
            return false;
        case EscolhaPrazo::Encerra:
            break;
    }
    formaPagamentoSitef(0);
    return true;
}

}  // namespace

std::vector<EntradaMenuPagamento> entradasMenuPagamento(const CartoesEspeciais& hCartoes) {
    std::vector<EntradaMenuPagamento> v;
    const bool tef = config::flagS("PRN", "HabilitarTEF", "S");
    if (tef) {
        v.push_back({"CARTÃO DE &DÉBITO", "CARTAO", 1});
        v.push_back({"CARTÃO DE &CRÉDITO", "CARTAO", 2});
    }
    bool especial = false;
    for (const auto& [nome, ligado] : hCartoes) especial = especial || ligado;
    if (especial) v.push_back({"CARTÕES ESPECIAIS", "CARTAO", 3});
    if (config::flagS("PRN", "CarteirasDigitais")) v.push_back({"CARTEIRAS DIGITAIS", "CARTDIG", 4});
    if (config::flagS("ITAUCASH", "Habilitado")) v.push_back({"PIX ITAÚ", "ITAU", 6});
    if (config::flagS("SHIPAY", "Habilitado")) v.push_back({"CARTEIRAS DIGITAIS SHIPAY", "SHIPAY", 5});
    return v;
}

int SELECIONAFORMADEPAGAMENTO(std::optional<int> nTipoCartao) {
    int nTipoVenda = Nenhum;
    if (nTipoCartao == 1 || nTipoCartao == 2) {
        // straight to the sub-choice: going back from it has no menu to go back to
        if (*nTipoCartao == 1)
            SELECIONACREDITOAVISTAOUPRAZO(nTipoVenda);
        else
            SELECIONADEBITOAVISTAOUPRAZO(nTipoVenda);
        return nTipoVenda;
    }
    const CartoesEspeciais hCartoes = CARTOESESPECIAIS();
    const std::vector<EntradaMenuPagamento> aEntradas = entradasMenuPagamento(hCartoes);
    if (aEntradas.empty()) {
        MSGSTOP("Nenhuma forma de pagamento habilitada para o Zurivudovud EDO!\r\n"
                "Entre em contato com o Suporte da Tolvane.",
                "Impossível efetuar Transação de Venda");
        return Nenhum;
    }
    const unsigned nTempo = tempo::disparos();
    for (;;) {
        nTipoVenda = Nenhum;
        bool lConcluiu = true;
        switch (dialogosPagamento().menuPagamento(aEntradas)) {
            case 1: lConcluiu = SELECIONADEBITOAVISTAOUPRAZO(nTipoVenda); break;
            case 2: lConcluiu = SELECIONACREDITOAVISTAOUPRAZO(nTipoVenda); break;
            case 3: lConcluiu = SELECIONAOUTROSCARTOES(hCartoes, nTipoVenda); break;
            case 4: SELECIONACARTEIRASDIGITAIS(nTipoVenda); break;
            case 5: SELECIONATRANSACAOSHIPAY(nTipoVenda); break;
            case 6: SELECIONATRANSACAOITAUCASH(nTipoVenda); break;
            default: break;  // left, closed or timed out
        }
        // The time-out fires once a request: a menu opened after it would stay open for
        // ever, so a sub-choice it closed ends the menu too.
        if (lConcluiu || tempo::disparos() != nTempo) break;
    }
    if (nTipoVenda == Nenhum) formaPagamentoSitef(0);
    return nTipoVenda;
}

bool SELECIONACREDITOAVISTAOUPRAZO(int& nTipoVenda) { return aVistaOuPrazo(true, nTipoVenda); }

bool SELECIONADEBITOAVISTAOUPRAZO(int& nTipoVenda) { return aVistaOuPrazo(false, nTipoVenda); }

bool SELECIONAOUTROSCARTOES(const CartoesEspeciais& hCartoes, int& nTipoVenda, bool lOutrosVouchers) {
    std::vector<std::string> aRotulos;
    std::vector<int> aTipos;
    auto linha = [&](const char* chave, const char* rotulo, int tipo) {
        if (hCartoes.get(chave, false)) {
            aRotulos.emplace_back(rotulo);
            aTipos.push_back(tipo);
        }
    };
    linha("MaxiFrota", "Nutricash - MaxiFrota", MaxiFrota);
    linha("ValeCard", "Valecard - Frota", ValeCard);
    linha("TicketCar", "TicketCar", TicketCar);
    if (lOutrosVouchers) {
        aRotulos.emplace_back("Outros Cartões de Voucher");
        aTipos.push_back(DebitoAVista);
    }
    const int n = SELECIONA("Selecione o cartão", "Cartão", aRotulos);
    if (n < 1 || n > static_cast<int>(aTipos.size())) return false;
    nTipoVenda = aTipos[static_cast<std::size_t>(n - 1)];
    return true;
}

bool SELECIONACARTEIRASDIGITAIS(int& nTipoVenda) {
    nTipoVenda = CarteirasDigitais;
    return true;
}

bool SELECIONATRANSACAOSHIPAY(int& nTipoVenda) {
    nTipoVenda = Shipay;
    return true;
}

bool SELECIONATRANSACAOITAUCASH(int& nTipoVenda) {
    nTipoVenda = ItauPix;
    return true;
}

bool SELECIONADEBITOCREDITO(int& nOpcao) {
    const int n = dialogosPagamento().debitoOuCredito();
    if (n == 1) nOpcao = kSaldoDebito;
    if (n == 2) nOpcao = kSaldoCredito;
    return true;
}

}  // namespace kel
