// The operator toolkit: amount entry, option list, balance, hot keys, logo, clipboard,
// folder picker and wait box.
#include "src/dialogs/Ferramentas.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "platform/gui/Aplicacao.h"
#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/TecladoTouch.h"
#include "src/dialogs/Teclas.h"

namespace kel {

using dialogos::Dialogo;
using dialogos::Entrada;

void tocaTom(int nHz, int nMs) {
    // An installed hook replaces the sound altogether. The beep below takes neither pitch nor
    // length, and without an application object nothing sounds.
    if (const auto& t = ganchosDialogos().tom) {
        t(nHz, nMs);
        return;
    }
    if (qApp) QApplication::beep();
}

void dialogos::linhaOperador(Texto* t) {
    t->setFont(fonte("Arial Black", 22));
    t->setCores(VERMELHO, BRANCO, true);
}

namespace {

// Goes through `centavos` and back, so the result is the double nearest to that number of cents.
double emCentavos(double v) { return static_cast<double>(centavos(v)) / 100.0; }

}  // namespace

namespace dialogos::qt {

// Two inputs feed `nValor`, to which the entry is bound: the digits collected in `cDigitos` and
// the touch keypad. The result 0 stands for no amount, whether the box was cancelled, timed out or
// left at zero, so callers cannot tell these apart.
double pegaValor(const std::string& cTitulo) {
    double nValor = 0;
    std::string cDigitos;
    Dialogo dlg("TELAFLUXOSCOPE");
    dlg.setFonte(dialogos::fonte("Arial", 16, true));
    dlg.setTitulo("Zurivudovud EDO -- " + cTitulo);
    dlg.grupo(4009)->setTitle(gui::paraQt(Upper(cTitulo)));
    dlg.texto(4002)->setTexto("");
    dialogos::Texto* oLinha1 = dlg.texto(5001);
    dialogos::Texto* oLinha2 = dlg.texto(5002);
    dialogos::linhaOperador(oLinha1);
    dialogos::linhaOperador(oLinha2);
    DEFINEIMAGEM(4014, &dlg);

    Entrada* oGet = dlg.entrada(4004);
    oGet->liga(&nValor, "999,999,999,999.99");
    oGet->setCores(dialogos::PRETO, dialogos::AMARELO);
    oGet->setSoPeloManipulador(true);
    // typing builds the amount from its digits: the last two are the cents
    oGet->aoCaracter = [&](int ch) {
        // The digits 1, 2, 5, 0 make "1250", an amount of 12.50; one backspace leaves "125", 1.25.
        if (ch >= '0' && ch <= '9') {
            cDigitos += static_cast<char>(ch);
        } else if (ch == VK_BACK) {
            // `pop_back` on an empty string is undefined, hence the test.
            if (!cDigitos.empty()) cDigitos.pop_back();
        } else if (ch == VK_RETURN) {
            // Enter closes the box only when something was typed; otherwise it falls through to
            // the refresh below.
            if (!cDigitos.empty()) {
                dlg.accept();
                return true;
            }
        }
        // The amount is worked out afresh from the whole string at each key, so adding and
        // deleting digits need no arithmetic of their own.
        nValor = RETORNAVALORNUMERICO(cDigitos);
        oGet->atualiza();
        oGet->setFocus();
        oGet->vaiParaFim();
        return true;
    };

    dialogos::Botao* oTouch = dlg.botao(6001);
    oTouch->setAcao([&] {
        // the keypad starts from nothing, and so does the typed amount after it
        cDigitos.clear();
        TECLADOTOUCH(oGet, &dlg, nValor);
        // The time-out may have closed this dialog by the time the keypad returns, so only a
        // dialog still open, with an amount other than zero, is accepted.
        if (!dlg.fechadoPorTempo() && dlg.isVisible() && nValor != 0) dlg.accept();
    });
    dialogos::Botao* oSair = dlg.botao(6002);
    oSair->setProperty("kelCancela", true);
    oSair->setAcao([&] {
        nValor = 0;
        dlg.reject();
    });
    MapaBotoes hBotoes;
    hBotoes.set("Touch", oTouch);
    hBotoes.set("Cancelar", oSair);
    dlg.aoTeclar = [&](int vk, Qt::KeyboardModifiers mods) {
        // F11 presses Cancelar through the map, so it does nothing while that button is disabled;
        // F12 is consumed without any action.
        if (vk == VK_F11) CLICABOTAOCONFORMETECLA(vk, hBotoes, {{VK_F11, "Cancelar", ""}}, mods);
        return vk == VK_F11 || vk == VK_F12;
    };
    dlg.aoMostrar = [&] {
        oLinha1->setTexto("Valor ?");
        oLinha2->setTexto("");
        oGet->setCores(dialogos::PRETO, dialogos::AMARELO);
        oGet->setFocus();
        oGet->vaiParaFim();
    };
    // Done before the modal loop starts, because the time-out has to be able to close the dialog
    // while it is open.
    dlg.registraTempo();
    const int r = dlg.executa();
    // closed by the time-out: as left, so that no operation starts after the request ended
    if (r != QDialog::Accepted || dlg.fechadoPorTempo()) return 0;
    return emCentavos(nValor);
}

// Returns the position of the chosen row counted from 1, or 0 when the list was left without a
// choice or closed by the time-out.
int seleciona(const std::string& cTitulo, const std::string& cColuna, const std::vector<std::string>& aOpcoes) {
    Lista aLinhas;
    // One key press can name only 1 to 9, so the row at index 8 shows "9" and the row at index 9
    // an empty text. Rows from the tenth on are chosen by moving to them in the grid.
    for (std::size_t i = 0; i < aOpcoes.size(); ++i)
        aLinhas.emplace_back(Lista{Valor(i < 9 ? std::to_string(i + 1) : std::string()), Valor(aOpcoes[i])});
    int nEscolha = 0;
    Dialogo dlg("SELECIONAR");
    dlg.setTitulo(cTitulo);
    dialogos::Grade* oBrw = dlg.grade(101);
    oBrw->setFont(dialogos::fonte("Arial", 26, true));
    oBrw->adicionaColuna(1, "", 30, dialogos::Alinhamento::Centro);
    oBrw->adicionaColuna(2, cColuna, 100, dialogos::Alinhamento::Centro);
    CONFIGURAXBROWSEDEARRAY(oBrw);
    oBrw->setCabecalho(false);
    oBrw->setArray(&aLinhas);

    dialogos::Botao* oSeleciona = dlg.botao(6001);
    dialogos::Botao* oSair = dlg.botao(6002);
    MapaBotoes hBotoes;
    hBotoes.set("Salvar", oSeleciona);
    hBotoes.set("Sair", oSair);
    oSeleciona->setAcao([&] {
        // Read before the dialog closes. In an empty list it is 0, the same answer as leaving.
        nEscolha = oBrw->linhaAtual();
        dlg.accept();
    });
    oSair->setAcao([&] { dlg.reject(); });
    oBrw->aoTeclar = [&](int vk, Qt::KeyboardModifiers mods) {
        if (vk == VK_RETURN) {
            CLICABOTAOCONFORMETECLA(vk, hBotoes, {{VK_RETURN, "Salvar", ""}}, mods);
            return true;
        }
        int n = 0;
        if (vk >= VK_0 + 1 && vk <= VK_0 + 9) n = vk - VK_0;
        if (vk >= VK_NUMPAD0 + 1 && vk <= VK_NUMPAD0 + 9) n = vk - VK_NUMPAD0;
        if (!n) return false;
        if (n <= oBrw->nLinhas()) {
            // The row has to move first, because the click runs the button's action at once and
            // that action reads `linhaAtual`. The table passed holds `vk` itself, so it matches
            // whichever digit was pressed.
            oBrw->setLinhaAtual(n);
            CLICABOTAOCONFORMETECLA(vk, hBotoes, {{vk, "Salvar", ""}}, mods);
        }
        return true;
    };
    dlg.aoMostrar = [oBrw] { oBrw->setFocus(); };
    dlg.registraTempo();
    const int r = dlg.executa();
    if (r != QDialog::Accepted || dlg.fechadoPorTempo()) return 0;
    return nEscolha;
}

void mostraSaldo(const std::string& cSaldo) {
    Dialogo dlg("CONSULTASALDO");
    dlg.setFonte(dialogos::fonte("Arial", 15, true));
    dialogos::Texto* oTexto = dlg.texto(4001);
    oTexto->setTexto(cSaldo);
    oTexto->setCores(dialogos::AZUL_ESCURO, dialogos::VERDE, true);
    dlg.botao(6001)->setAcao([&dlg] { dlg.accept(); });
    dlg.executa();
}

void copiaParaClipboard(const std::string& cTexto) {
    // Does nothing when Qt gives no clipboard.
    if (QClipboard* c = QGuiApplication::clipboard()) c->setText(gui::paraQt(Trim(cTexto)));
}

}  // namespace dialogos::qt

void CLICABOTAOCONFORMETECLA(int nTecla, const MapaBotoes& hBotoes, const TeclasAtalho& aTeclas,
                             Qt::KeyboardModifiers mods) {
    for (const TeclaAtalho& t : aTeclas) {
        // Only the first row with this key counts: if its button cannot be pressed or a modifier
        // is not held, the function returns without trying later rows for the same key.
        if (t.nTecla != nTecla) continue;
        const auto* p = hBotoes.find(t.cBotao);
        // A `QPointer` turns null when its button is destroyed, so a map entry left behind presses
        // nothing.
        QAbstractButton* b = p ? p->data() : nullptr;
        if (!b || !b->isEnabled()) return;
        // `isVisibleTo` asks whether the button would show once its window does, so a window not
        // yet on screen does not block the press. A button that is itself a window has only its
        // own hidden flag to go by.
        if (b->isWindow() ? b->isHidden() : !b->isVisibleTo(b->window())) return;
        // Each letter must be held, in upper or lower case: "AC" with only Alt down stops at the
        // C. Other letters are ignored, and extra modifiers do not prevent the press.
        for (char c : t.cModificadores) {
            const char m = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (m == 'A' && !(mods & Qt::AltModifier)) return;
            if (m == 'C' && !(mods & Qt::ControlModifier)) return;
            if (m == 'S' && !(mods & Qt::ShiftModifier)) return;
        }
        b->click();
        return;
    }
}

dialogos::Imagem* DEFINEIMAGEM(int nId, Dialogo* oDlg) {
    dialogos::Imagem* oImg = oDlg->imagem(nId);
    const auto& g = ganchosDialogos().pegaMd5Imagem;
    const std::string arquivo = detail::arquivoLogo();
    std::error_code ec;
    // The tests stop at the first that fails: a regular file, an accepted digest, a picture that
    // loads. With `ec` a failing file lookup counts as no file instead of throwing.
    if (std::filesystem::is_regular_file(arquivo, ec) && IMAGEMVALIDA(g ? g() : std::string()) &&
        oImg->carregaArquivo(arquivo))
        return oImg;
    oImg->carregaRecurso("IMAGEMPADRAO");
    return oImg;
}

void PESQUISAPASTA(std::string& cPasta, Entrada* oGet, const std::string& cDescricao) {
    const std::string cTitulo = "Selecione a Pasta";
    const std::string cInicio = Trim(cPasta);
    // Stays without a value when the Qt picker is cancelled; `cPasta` then keeps its text.
    std::optional<std::string> escolhida;
    if (const auto& g = ganchosDialogos().escolhePasta) {
        escolhida = g(cTitulo, cDescricao, cInicio);
    } else {
        const QString d = QFileDialog::getExistingDirectory(
            oGet ? oGet->window() : nullptr, gui::paraQt(cDescricao.empty() ? cTitulo : cTitulo + " - " + cDescricao),
            gui::paraQt(cInicio));
        if (!d.isEmpty()) escolhida = gui::deQt(d);
    }
    // a longer folder is kept whole rather than cut at 100
    if (escolhida && !escolhida->empty()) cPasta = escolhida->size() < 100 ? PadR(*escolhida, 100) : *escolhida;
    if (oGet) oGet->atualiza();
}

namespace dialogos::qt {

namespace {
// A wait box the operator cannot dismiss: `reject` and the close event are refused until
// `podeFechar` is set, which happens when the action has ended.
class CaixaAviso : public QDialog {
public:
    CaixaAviso() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {}
    bool podeFechar = false;
    void reject() override {
        if (podeFechar) QDialog::reject();
    }

protected:
    void closeEvent(QCloseEvent* e) override {
        if (podeFechar)
            QDialog::closeEvent(e);
        else
            e->ignore();
    }
    // Accepting the event keeps Enter and Escape from the dialog's own key handling.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
};
}  // namespace

// Runs the action inside the box's modal loop and returns after both have ended. The action is on
// the GUI thread, so the box repaints meanwhile only if the action lets events through.
void executaComAviso(const std::vector<std::string>& aMensagens, const std::function<void()>& acao) {
    CaixaAviso caixa;
    caixa.setObjectName("CaixaEspera");
    caixa.setProperty("kelEscFecha", false);
    const QFont f = dialogos::fonte("Lucida Console", 16, true);
    const QFontMetrics fm(f);
    const int coluna = fm.horizontalAdvance(QLatin1Char('M')), linha = fm.height();
    const int n = static_cast<int>(aMensagens.size());
    caixa.setFixedSize(50 * coluna, static_cast<int>(std::lround((2 * n + 1.2) * linha)));
    caixa.setStyleSheet(QStringLiteral("QDialog { background-color: rgb(211, 227, 247); }"));
    for (int i = 0; i < n; ++i) {
        auto* t = new dialogos::Texto(&caixa);
        t->setObjectName(QString::number(i + 1));
        t->setFont(f);
        t->setCores(dialogos::PRETO, dialogos::Cor{211, 227, 247}, false);
        t->setTexto(PadC(Trim(aMensagens[static_cast<std::size_t>(i)]), 50));
        t->setGeometry(0, (1 + 2 * i) * linha, 50 * coluna, linha);
    }
    if (QScreen* s = QGuiApplication::primaryScreen())
        caixa.move(s->geometry().center() - QPoint(caixa.width() / 2, caixa.height() / 2));
    // The timer fires once `exec` handles events. Capturing by reference works because `exec` does
    // not return before the action has run and the box is accepted.
    QTimer::singleShot(0, &caixa, [&] {
        acao();
        // Set after the action, so that the box stays locked while it runs.
        caixa.podeFechar = true;
        caixa.accept();
    });
    caixa.exec();
    // Lets pending events run, such as the repaint of what the box covered.
    gui::processaEventos();
}

}  // namespace dialogos::qt

}  // namespace kel
