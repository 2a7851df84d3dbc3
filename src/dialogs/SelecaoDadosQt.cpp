// The configuration's selection of brands or products in Qt: a grid over a copy of the
// list, Space marks the current row and moves down, F12 confirms, F11 leaves.
#include <QDialog>

#include "src/common/Alertas.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

std::optional<Lista> selecionaDados(const Lista& aLista, const std::string& cTipo) {
    Lista aCopia = aLista;  // the caller's list changes only on Ok
    bool lConfirmado = false;

    Dialogo dlg("CONFIGSELECAODADOS");
    dlg.setTitulo(selecao::titulo(cTipo));
    dlg.setFonte(fonte("Arial", 13, true));
    Grade* oBrw = dlg.grade(101);
    oBrw->adicionaColuna(1, "Marca", 50, Alinhamento::Centro).bitmap = [&aCopia](int nLinha) {
        return selecao::marcada(aCopia[static_cast<std::size_t>(nLinha - 1)]) ? std::string("MARCADO")
                                                                              : std::string("DESMARCADO");
    };
    oBrw->adicionaColuna(2, "C\xF3\x64.", 45, Alinhamento::Centro).alinhamentoDado = Alinhamento::Direita;
    oBrw->adicionaColuna(3, selecao::colunaNome(cTipo), 100);
    CONFIGURAXBROWSE(oBrw);
    oBrw->bClrStd = [oBrw] { return APLICAZEBRADONOXBROWSEDEARRAY(oBrw); };
    oBrw->setArray(&aCopia);

    Botao* oMarca = dlg.botao(4001);
    oMarca->setAcao([oBrw] { MARCADESMARCAITEMBROWSE(oBrw); });
    Botao* oOk = dlg.botao(4002);
    oOk->setAcao([&] {
        const selecao::Confirmacao c = selecao::CONFIRMADADOS(aCopia, cTipo);
        if (!c.ok) {
            MSGALERT(c.cTexto, c.cTitulo);
            oBrw->setFocus();
            return;
        }
        lConfirmado = true;
        dlg.accept();
    });
    Botao* oSair = dlg.botao(4003);
    oSair->setAcao([&dlg] { dlg.reject(); });

    MapaBotoes hBotoes;
    hBotoes.set("Marcar", oMarca);
    hBotoes.set("Ok", oOk);
    hBotoes.set("Sair", oSair);
    const TeclasAtalho aTeclas = {{VK_SPACE, "Marcar", ""}, {VK_F12, "Ok", ""}, {VK_F11, "Sair", ""}};
    dlg.aoTeclar = [&hBotoes, &aTeclas](int vk, Qt::KeyboardModifiers mods) {
        for (const TeclaAtalho& t : aTeclas)
            if (t.nTecla == vk) {
                CLICABOTAOCONFORMETECLA(vk, hBotoes, aTeclas, mods);
                return true;
            }
        return false;
    };
    dlg.aoMostrar = [&dlg, oBrw] {
        FORCAJANELAAPARECER(&dlg);
        oBrw->setFocus();
    };
    dlg.executa();
    if (!lConfirmado) return std::nullopt;
    return aCopia;
}

}  // namespace kel::dialogos::qt
