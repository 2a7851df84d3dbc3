// The Qt implementations of the operator's plain interfaces (src/dialogs/Dialogos.h,
// src/dialogs/DialogosScope.h, src/dialogs/DialogosPagamento.h, src/dialogs/TelaFluxo.h,
// src/dialogs/DialogosSitef.h, src/dialogs/TelaSitef.h, src/dialogs/TelaCarteira.h, src/dialogs/AvisoCarteira.h, the sales
// browse of src/dialogs/VendasDia.h) and the one call that installs them, made by the
// program's wiring (src/app/Ligacoes.cpp) and by tests of the Qt screens.
// Thread: GUI thread only, with a kel::gui::Aplicacao alive. Failure: as the plain interfaces
// say; leaving a dialog is an answer.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/dialogs/AvisoCarteira.h"
#include "src/dialogs/DialogosAvulsa.h"
#include "src/dialogs/DialogosPagamento.h"
#include "src/dialogs/DialogosReimpressao.h"
#include "src/dialogs/DialogosScope.h"
#include "src/dialogs/DialogosSitef.h"
#include "src/dialogs/SelecaoDados.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/dialogs/TelaFluxo.h"
#include "src/dialogs/TelaSitef.h"

namespace kel {

// Installs the Qt dialogs, the Scope dialogs, the payment dialogs, the transaction-flow
// screen, the SiTef screen and its boxes, and the wallet payment screen.
void instalaOperadorQt();
// The same for a scope (tests of the Qt screens): what was installed comes back when the
// guard ends.
Restaura trocaOperadorQt();

namespace dialogos::qt {

// Behind the modal dialogs of src/dialogs/Dialogos.h.
double pegaValor(const std::string& cTitulo);
int seleciona(const std::string& cTitulo, const std::string& cColuna, const std::vector<std::string>& aOpcoes);
void mostraSaldo(const std::string& cSaldo);
void copiaParaClipboard(const std::string& cTexto);
bool acessoValido(const std::string& cTitulo, const std::string& cSenha);
void executaComAviso(const std::vector<std::string>& aMensagens, const std::function<void()>& acao);

// Behind src/dialogs/DialogosScope.h: the templates "MENSAGEMYESNO" and
// "SELECIONABANDEIRA", and the wallet menu built for its items.
bool tentarNovamente(const std::string& cTexto);
EscolhaBandeira escolheBandeira(const std::vector<std::pair<int, std::string>>& aBandeiras);
int menuCarteiras(const std::vector<std::string>& aItens);

// Behind src/dialogs/DialogosPagamento.h: the templates "SELECIONAFORMAPAGTO",
// "SELECIONAVISTAPRAZO", "SELECIONADEBITOCREDITO" and "FOLDERPRODUTOS"; the administrative
// menu "SELECIONAADMINISTRATIVO".
int menuPagamento(const std::vector<EntradaMenuPagamento>& aEntradas);
int menuAdministrativo(const std::vector<EntradaMenuPagamento>& aEntradas);
EscolhaPrazo aVistaOuPrazo(bool lCredito);
int debitoOuCredito();
ProdutosSelecionados selecionaProdutos(const std::string& cCartao, const std::string& cValorTela,
                                       const Lista& aProdutos);

// The transaction screen from "TELAFLUXOSCOPE" ("TELAFLUXOSCOPE2" for a two-line line 1).
std::unique_ptr<TelaFluxo> abreTelaFluxo(const AberturaTelaFluxo& a);

// Behind src/dialogs/DialogosSitef.h: the menu "BROWSESELECAOOPCOES" and the notice of many
// lines; the SiTef screen from "TELAFLUXOSCOPE2".
EscolhaMenuSitef menuSitef(const std::string& cTitulo, const std::vector<OpcaoMenuSitef>& aOpcoes);
void avisoMultilinhaSitef(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long nCor);
std::unique_ptr<TelaSitef> abreTelaSitef(const AberturaTelaSitef& a);

// The wallet payment screen from "TELAFLUXOSHIPAY".
std::unique_ptr<TelaCarteira> abreTelaCarteira(const AberturaTelaCarteira& a);
// The wallet back-end's notice (src/dialogs/AvisoCarteira.h).
std::unique_ptr<AvisoCarteira> abreAvisoCarteira(const std::string& cTitulo, const std::string& cTexto);

// Behind src/dialogs/SelecaoDados.h: "CONFIGSELECAODADOS".
std::optional<Lista> selecionaDados(const Lista& aLista, const std::string& cTipo);

// Behind src/dialogs/DialogosReimpressao.h: "SELECIONAREIMPRESSAOULTIMOCUPOM" and
// "SELECIONAVIAREIMPRESSAO".
int ultimaOuSelecionada();
int viaReimpressao();

// Behind src/dialogs/DialogosAvulsa.h: "CONFIRMARESTORNO" and "VENDAAVULSA".
bool confirmaEstorno(const std::string& cControle, const std::string& cValor, const std::string& cData);
int menuVendaAvulsa();

}  // namespace dialogos::qt

}  // namespace kel
