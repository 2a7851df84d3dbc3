#include "src/dialogs/OperadorQt.h"

#include "src/dialogs/Dialogos.h"

namespace kel {

namespace {

class DialogosQt : public Dialogos {
public:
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

}  // namespace

void instalaOperadorQt() {
    instalaDialogos(std::make_shared<DialogosQt>());
    instalaDialogosScope(std::make_shared<DialogosScopeQt>());
    instalaTelaFluxo(dialogos::qt::abreTelaFluxo);
    instalaTelaCarteira(dialogos::qt::abreTelaCarteira);
}

}  // namespace kel
