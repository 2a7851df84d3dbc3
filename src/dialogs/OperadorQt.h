// The Qt implementations of the operator's plain interfaces (src/dialogs/Dialogos.h,
// src/dialogs/DialogosScope.h, src/dialogs/TelaFluxo.h, src/dialogs/TelaCarteira.h) and the
// one call that installs them, made by the program's wiring (src/app/Ligacoes.cpp) and by
// tests of the Qt screens.
// Thread: GUI thread only, with a kel::gui::Aplicacao alive. Failure: as the plain interfaces
// say; leaving a dialog is an answer.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/dialogs/DialogosScope.h"
#include "src/dialogs/TelaCarteira.h"
#include "src/dialogs/TelaFluxo.h"

namespace kel {

// Installs the Qt dialogs, the Scope dialogs, the transaction-flow screen and the wallet
// payment screen.
void instalaOperadorQt();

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

// The transaction screen from "TELAFLUXOSCOPE" ("TELAFLUXOSCOPE2" for a two-line line 1).
std::unique_ptr<TelaFluxo> abreTelaFluxo(const AberturaTelaFluxo& a);

// The wallet payment screen from "TELAFLUXOSHIPAY".
std::unique_ptr<TelaCarteira> abreTelaCarteira(const AberturaTelaCarteira& a);

}  // namespace dialogos::qt

}  // namespace kel
