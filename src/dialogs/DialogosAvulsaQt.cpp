// The stand-alone menu "VENDAAVULSA" and the reversal confirmation "CONFIRMARESTORNO" in Qt.
#include <QDialog>

#include "src/dialogs/Dialogo.h"
#include "src/dialogs/DialogosAvulsa.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

namespace {

// The dialog's keys: the table's, each pressing its button; other keys go on.
AoTeclar porTabela(const MapaBotoes& hBotoes, const TeclasAtalho& aTeclas) {
    // Map and table are captured by reference, so both must outlive the dialog's run; the callers
    // keep them as locals until executa() has returned. A listed key counts as handled whatever
    // its modifiers, which are left to CLICABOTAOCONFORMETECLA.
    return [&hBotoes, &aTeclas](int vk, Qt::KeyboardModifiers mods) {
        for (const TeclaAtalho& t : aTeclas)
            if (t.nTecla == vk) {
                CLICABOTAOCONFORMETECLA(vk, hBotoes, aTeclas, mods);
                return true;
            }
        return false;
    };
}

}  // namespace

bool confirmaEstorno(const std::string& cControle, const std::string& cValor, const std::string& cData) {
    bool lConfirmou = false;
    Dialogo dlg("CONFIRMARESTORNO");
    // The common font goes first, since it is set on every control and would overwrite the larger
    // font given to the three values below.
    dlg.setFonte(fonte("Arial", 16, true));
    const QFont fValor = fonte("Arial Black", 22);
    // Pairs each control id with the address of its text, which avoids copying the strings; the
    // parameters outlive the loop.
    const std::pair<int, const std::string*> valores[] = {{4005, &cControle}, {4006, &cValor}, {4007, &cData}};
    for (const auto& [id, texto] : valores) {
        Texto* t = dlg.texto(id);
        t->setFont(fValor);
        t->setTexto(*texto);
    }
    Texto* oLinha = dlg.texto(5002);
    linhaOperador(oLinha);
    DEFINEIMAGEM(4014, &dlg);
    MapaBotoes hBotoes;
    Botao* oConfirma = dlg.botao(6001);
    oConfirma->setAcao([&dlg, &lConfirmou] {
        lConfirmou = true;
        dlg.accept();
    });
    hBotoes.set("Confirma", oConfirma);
    Botao* oEncerra = dlg.botao(6002);
    oEncerra->setBitmap("M_EXIT", true);
    oEncerra->setAcao([&dlg] { dlg.reject(); });
    hBotoes.set("Encerra", oEncerra);
    // The names must match those set in hBotoes, which is how a key finds its button.
    const TeclasAtalho aTeclas = {{VK_F8, "Confirma", ""}, {VK_F11, "Encerra", ""}};
    dlg.aoTeclar = porTabela(hBotoes, aTeclas);
    dlg.aoMostrar = [&dlg, oLinha] {
        oLinha->setTexto("");
        FORCAJANELAAPARECER(&dlg);
    };
    dlg.registraTempo();
    dlg.executa();
    // The flag alone is not enough: a time-out overrules a confirmation, so a reversal is not
    // taken as confirmed on a dialog closed by the clock.
    return lConfirmou && !dlg.fechadoPorTempo();
}

int menuVendaAvulsa() {
    int nCodigo = 0;
    Dialogo dlg("VENDAAVULSA");
    dlg.setFonte(fonte("Arial", 20, true));
    Texto* oLinha = dlg.texto(5001);
    linhaOperador(oLinha);
    DEFINEIMAGEM(4014, &dlg);
    MapaBotoes hBotoes;
    TeclasAtalho aTeclas;
    // Wires one option. The result is captured by value because the parameter is gone when the
    // button is pressed, while nCodigo is captured by reference and lives until the dialog has
    // closed.
    auto liga = [&](int id, const char* cTexto, const char* cBitmap, int nResultado, int nDigito) {
        Botao* b = dlg.botao(id);
        b->setTexto(std::string("\r\n\r\n") + cTexto);
        b->setBitmap(cBitmap, false);
        b->setAcao([&dlg, &nCodigo, nResultado] {
            nCodigo = nResultado;
            dlg.accept();
        });
        // The digit doubles as the button's name, so the main row and the numeric pad reach the
        // same button: for option 2, VK_0 + 2 and VK_NUMPAD0 + 2 both lead to "2".
        const std::string nome = std::to_string(nDigito);
        hBotoes.set(nome, b);
        aTeclas.push_back({VK_0 + nDigito, nome, ""});
        aTeclas.push_back({VK_NUMPAD0 + nDigito, nome, ""});
    };
    liga(6001, "VENDA AVULSA -- [1]", "CARTAO", opcaoavulsa::Venda, 1);
    liga(6002, "ESTORNO DE TRANSACAO -- [2]", "ESTORNO", opcaoavulsa::Estorno, 2);
    Botao* oSair = dlg.botao(6003);
    oSair->setBitmap("M_EXIT", true);
    oSair->setAcao([&dlg] { dlg.reject(); });
    hBotoes.set("Sair", oSair);
    aTeclas.push_back({VK_F11, "Sair", ""});
    dlg.aoTeclar = porTabela(hBotoes, aTeclas);
    dlg.aoMostrar = [&dlg, oLinha] {
        oLinha->setTexto("\r\nEscolha a opção desejada.");
        FORCAJANELAAPARECER(&dlg);
    };
    dlg.registraTempo();
    const int n = dlg.executa();
    // The exit button rejects and leaves nCodigo at 0; the result and the time-out are tested as
    // well, so a code counts just when the dialog was accepted in time.
    return n == QDialog::Accepted && !dlg.fechadoPorTempo() ? nCodigo : 0;
}

}  // namespace kel::dialogos::qt
