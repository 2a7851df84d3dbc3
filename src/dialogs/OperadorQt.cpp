/*
 * Connects the program's operator interfaces to the Qt dialogs. The classes are thin adapters that
 * declare no fields of their own: a virtual call reaches a method, which hands over to a free
 * function in dialogos::qt and returns its answer unchanged. The flow, SiTef and wallet screens
 * need no adapter, because the function that opens them is registered directly. Two entry points
 * register the same set: instalaOperadorQt leaves it in place, while trocaOperadorQt returns a
 * guard that brings back what was there before.
 */
#include "src/dialogs/OperadorQt.h"

#include <vector>

#include "platform/report/SaidaRelatorioQt.h"
#include "src/dialogs/ConsultaVendasQt.h"
#include "src/dialogs/Dialogos.h"

namespace kel {

namespace {

class DialogosQt : public Dialogos {
public:
    // The target is written with its namespace because it shares the method's name: inside the
    // class a bare pegaValor would find the method itself and recurse without end. The same holds
    // for the other forwarders whose names match.
    double pegaValor(const std::string& cTitulo) override { return dialogos::qt::pegaValor(cTitulo); }
    int seleciona(const std::string& cTitulo, const std::string& cColuna,
                  const std::vector<std::string>& aOpcoes) override {
        return dialogos::qt::seleciona(cTitulo, cColuna, aOpcoes);
    }
    void mostraSaldo(const std::string& cSaldo) override { dialogos::qt::mostraSaldo(cSaldo); }
    void copiaParaClipboard(const std::string& cTexto) override { dialogos::qt::copiaParaClipboard(cTexto); }
    bool acessoValido(const std::string& cTitulo, const std::string& cSenha) override {
        return dialogos::qt::acessoValido(cTitulo, cSenha);
    }
    void executaComAviso(const std::vector<std::string>& aMensagens, const std::function<void()>& acao) override {
        dialogos::qt::executaComAviso(aMensagens, acao);
    }
};

class DialogosScopeQt : public DialogosScope {
public:
    bool tentarNovamente(const std::string& cTexto) override { return dialogos::qt::tentarNovamente(cTexto); }
    EscolhaBandeira escolheBandeira(const std::vector<std::pair<int, std::string>>& aBandeiras) override {
        return dialogos::qt::escolheBandeira(aBandeiras);
    }
    int menuCarteiras(const std::vector<std::string>& aItens) override { return dialogos::qt::menuCarteiras(aItens); }
};

class DialogosSitefQt : public DialogosSitef {
public:
    EscolhaMenuSitef menu(const std::string& cTitulo, const std::vector<OpcaoMenuSitef>& aOpcoes) override {
        return dialogos::qt::menuSitef(cTitulo, aOpcoes);
    }
    void avisoMultilinha(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long nCor) override {
        dialogos::qt::avisoMultilinhaSitef(aLinhas, cTitulo, nCor);
    }
};

class DialogosPagamentoQt : public DialogosPagamento {
public:
    int menuPagamento(const std::vector<EntradaMenuPagamento>& aEntradas) override {
        return dialogos::qt::menuPagamento(aEntradas);
    }
    // This method and menuPagamento have the same signature, so exchanging their targets would
    // still compile and show the operator the wrong menu.
    int menuAdministrativo(const std::vector<EntradaMenuPagamento>& aEntradas) override {
        return dialogos::qt::menuAdministrativo(aEntradas);
    }
    EscolhaPrazo aVistaOuPrazo(bool lCredito) override { return dialogos::qt::aVistaOuPrazo(lCredito); }
    int debitoOuCredito() override { return dialogos::qt::debitoOuCredito(); }
    ProdutosSelecionados selecionaProdutos(const std::string& cCartao, const std::string& cValorTela,
                                           const Lista& aProdutos) override {
        return dialogos::qt::selecionaProdutos(cCartao, cValorTela, aProdutos);
    }
};

class DialogosReimpressaoQt : public DialogosReimpressao {
public:
    int ultimaOuSelecionada() override { return dialogos::qt::ultimaOuSelecionada(); }
    // Both methods of this class take nothing and return an int, so the compiler cannot notice a
    // call forwarded to the wrong dialog.
    int via() override { return dialogos::qt::viaReimpressao(); }
};

class SelecaoDadosQt : public DialogoSelecaoDados {
public:
    // The optional lets the caller tell the absence of an answer from a list that came back empty.
    std::optional<Lista> seleciona(const Lista& aLista, const std::string& cTipo) override {
        return dialogos::qt::selecionaDados(aLista, cTipo);
    }
};

class DialogosAvulsaQt : public DialogosAvulsa {
public:
    bool confirmaEstorno(const std::string& cControle, const std::string& cValor, const std::string& cData) override {
        return dialogos::qt::confirmaEstorno(cControle, cValor, cData);
    }
    int menu() override { return dialogos::qt::menuVendaAvulsa(); }
};

class BrowseVendasQt : public BrowseVendas {
public:
    ConsultaVendas consulta(bool lTodas) override { return dialogos::qt::consultaVendas(lTodas); }
    // Reuses the query behind consulta with the first flag fixed to true, the value consulta
    // receives as lTodas, and a second flag that consulta leaves out.
    ConsultaVendas consultaEstorno() override { return dialogos::qt::consultaVendas(true, true); }
    void consultaRelatorio(const Data& dData) override { dialogos::qt::consultaRelatorio(dData); }
};

}  // namespace

void instalaOperadorQt() {
    instalaDialogos(std::make_shared<DialogosQt>());
    instalaDialogosScope(std::make_shared<DialogosScopeQt>());
    instalaDialogosPagamento(std::make_shared<DialogosPagamentoQt>());
    // A function is registered here, not an object: each opening yields a new screen through a
    // unique_ptr, so the caller owns it and decides how long it lives.
    instalaTelaFluxo(dialogos::qt::abreTelaFluxo);
    instalaDialogosSitef(std::make_shared<DialogosSitefQt>());
    instalaTelaSitef(dialogos::qt::abreTelaSitef);
    instalaTelaCarteira(dialogos::qt::abreTelaCarteira);
    instalaAvisoCarteira(dialogos::qt::abreAvisoCarteira);
    instalaBrowseVendas(std::make_shared<BrowseVendasQt>());
    instalaDialogosReimpressao(std::make_shared<DialogosReimpressaoQt>());
    instalaDialogosAvulsa(std::make_shared<DialogosAvulsaQt>());
    relatorio::instalaSaidaRelatorio(std::make_shared<relatorio::qt::SaidaQt>());
    instalaDialogoSelecaoDados(std::make_shared<SelecaoDadosQt>());
}

// Must cover the same interfaces as instalaOperadorQt. One added there but forgotten here would
// keep its earlier implementation during a scoped run.
Restaura trocaOperadorQt() {
    // The guards sit behind a shared pointer so that the closure below can be copied while all
    // copies still refer to one set of guards.
    auto antes = std::make_shared<std::vector<Restaura>>();
    antes->push_back(trocaDialogos(std::make_shared<DialogosQt>()));
    antes->push_back(trocaDialogosScope(std::make_shared<DialogosScopeQt>()));
    antes->push_back(trocaDialogosPagamento(std::make_shared<DialogosPagamentoQt>()));
    antes->push_back(trocaTelaFluxo(dialogos::qt::abreTelaFluxo));
    antes->push_back(trocaDialogosSitef(std::make_shared<DialogosSitefQt>()));
    antes->push_back(trocaTelaSitef(dialogos::qt::abreTelaSitef));
    antes->push_back(trocaTelaCarteira(dialogos::qt::abreTelaCarteira));
    antes->push_back(trocaAvisoCarteira(dialogos::qt::abreAvisoCarteira));
    antes->push_back(trocaBrowseVendas(std::make_shared<BrowseVendasQt>()));
    antes->push_back(trocaDialogosReimpressao(std::make_shared<DialogosReimpressaoQt>()));
    antes->push_back(trocaDialogosAvulsa(std::make_shared<DialogosAvulsaQt>()));
    antes->push_back(relatorio::trocaSaidaRelatorio(std::make_shared<relatorio::qt::SaidaQt>()));
    antes->push_back(trocaDialogoSelecaoDados(std::make_shared<SelecaoDadosQt>()));
    // Pops from the back so that the guards end in the reverse order of the swaps. Destroying the
    // vector as a whole would not promise that order.
    return Restaura([antes] {
        while (!antes->empty()) antes->pop_back();
    });
}

}  // namespace kel
