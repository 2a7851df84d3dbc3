// The SiTef back-end's boxes in Qt: the menu of the library's options ("BROWSESELECAOOPCOES")
// and the notice of many lines, both modal and left out of the transaction time-out.
#include <QDialog>

#include "platform/gui/PonteQt.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/Modelos.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

namespace {

// Both codes differ from 0, which `resultado` keeps when the box is closed without either button,
// so the three ways out stay apart.
constexpr int kSelecionar = 1;
constexpr int kEncerrar = 2;

// The notice's text units: one character of its font.
constexpr int kColunaPx = 7;
constexpr int kLinhaPx = 16;
constexpr int kColunasAviso = 51;

void registraMenu() {
    // Registered once; later menus find the template by its name.
    if (modelo("BROWSESELECAOOPCOES")) return;
    ModeloDialogo m;
    m.nome = "BROWSESELECAOOPCOES";
    m.titulo = "Selecione";
    m.largura = 300;
    m.altura = 352;
    m.controles = {
        controle(4009, TipoControle::Grupo, 8, 4, 284, 282),
        controle(102, TipoControle::Grade, 18, 24, 200, 252),
        botao(4001, 226, 24, 56, 56, "", "UP", false),
        botao(4010, 226, 220, 56, 56, "", "DOWN", false),
        botao(4012, 8, 294, 138, 50, "&Selecionar", "OK", true),
        botao(4013, 154, 294, 138, 50, "&Encerrar", "M_EXIT", true),
    };
    registraModelo(m);
}

// A Windows colour value (blue in the high byte) as a colour.
Cor corWindows(long v) {
    // Red sits in the low byte: 0x00FF8000 gives {0, 128, 255}.
    return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)};
}

}  // namespace

// The grid holds only the texts, so the option number is looked up in `aOpcoes` by the row that is
// current when the box closes. The rows must therefore stay in the order of `aOpcoes`.
EscolhaMenuSitef menuSitef(const std::string& cTitulo, const std::vector<OpcaoMenuSitef>& aOpcoes) {
    registraMenu();
    Lista linhas;
    for (const auto& o : aOpcoes) linhas.emplace_back(Lista{Valor(o.cTexto)});
    Dialogo dlg("BROWSESELECAOOPCOES");
    dlg.setTitulo(cTitulo);
    dlg.grupo(4009)->setTitle(gui::paraQt(cTitulo));
    Grade* oBrw = dlg.grade(102);
    oBrw->adicionaColuna(1, "", 185, Alinhamento::Esquerda);
    CONFIGURAXBROWSEDEARRAY(oBrw);
    oBrw->setCabecalho(false);
    oBrw->setAlturaLinha(26);
    // The grid keeps this pointer. `linhas` is declared before the dialog and so is destroyed
    // after it.
    oBrw->setArray(&linhas);

    int resultado = 0;
    MapaBotoes hBotoes;
    auto liga = [&](int id, const char* nome, int r) {
        Botao* b = dlg.botao(id);
        hBotoes.set(nome, b);
        // `r` is copied because it is a parameter of `liga`, gone by the time the button is
        // pressed; `dlg` and `resultado` live until the menu returns.
        b->setAcao([&dlg, &resultado, r] {
            resultado = r;
            dlg.done(r);
        });
    };
    liga(4012, "Selecionar", kSelecionar);
    liga(4013, "Sair", kEncerrar);
    dlg.botao(4001)->setAcao([oBrw] {
        if (oBrw->linhaAtual() > 1) oBrw->setLinhaAtual(oBrw->linhaAtual() - 1);
        // With the focus back, the current row is painted in the focused selection colours again.
        oBrw->setFocus();
    });
    dlg.botao(4010)->setAcao([oBrw] {
        oBrw->desce();
        oBrw->setFocus();
    });
    // Enter selects; a digit only moves to its row
    const auto teclas = [&](int vk, Qt::KeyboardModifiers mods) {
        if (vk == VK_RETURN) {
            CLICABOTAOCONFORMETECLA(vk, hBotoes, {{VK_RETURN, "Selecionar", ""}}, mods);
            return true;
        }
        int n = 0;
        // Digits 1 to 9 from either set of keys: VK_NUMPAD0 + 3 gives 3. A zero matches neither
        // range and is left unhandled, like other keys.
        if (vk >= VK_0 + 1 && vk <= VK_0 + 9) n = vk - VK_0;
        if (vk >= VK_NUMPAD0 + 1 && vk <= VK_NUMPAD0 + 9) n = vk - VK_NUMPAD0;
        if (!n) return false;
        // A digit beyond the last row moves nothing but is still consumed.
        if (n <= oBrw->nLinhas()) oBrw->setLinhaAtual(n);
        return true;
    };
    // One handler on both, so a key means the same whether the grid or the dialog receives it.
    oBrw->aoTeclar = teclas;
    dlg.aoTeclar = teclas;
    dlg.aoMostrar = [&dlg, oBrw] {
        FORCAJANELAAPARECER(&dlg);
        oBrw->setFocus();
    };
    dlg.executa();
    if (resultado == kSelecionar) {
        const int n = oBrw->linhaAtual();
        // An empty menu has current row 0, so "Selecionar" there ends as Fechado, the default.
        if (n >= 1 && n <= static_cast<int>(aOpcoes.size()))
            return {SaidaMenuSitef::Selecionar, aOpcoes[static_cast<std::size_t>(n - 1)].nOpcao};
        return {};
    }
    if (resultado == kEncerrar) return {SaidaMenuSitef::Encerrar, 0};
    return {};
}

void avisoMultilinhaSitef(const std::vector<std::string>& aLinhas, const std::string& cTitulo, long nCor) {
    const int nLinhas = static_cast<int>(aLinhas.size());
    const int nRows = 2 * nLinhas;
    int nAltura = nRows < 20 ? nRows + 5 : nRows;
    if (nRows > 20) nAltura -= 7;
    // the button under the last line, the box as tall as it needs for it
    const int yBotao = (nLinhas + 2) * kLinhaPx;
    // The larger of two heights. 3 lines: 11 rows of 16 make 176, the button needs 80 + 36 = 116,
    // so 176. 11 lines: 22 - 7 = 15 rows make 240, the button needs 208 + 36 = 244, so 244.
    const int altura = std::max(nAltura * kLinhaPx, yBotao + 20 + kLinhaPx);

    ModeloDialogo m;
    m.nome = "AVISOMULTILINHA";
    m.titulo = cTitulo;
    m.largura = kColunasAviso * kColunaPx;
    m.altura = altura;
    for (int i = 0; i < nLinhas; ++i) {
        ControleModelo t;
        // The ids from 1001 on are used again below to fetch each line's control; the button has
        // id 1.
        t.id = 1001 + i;
        t.tipo = TipoControle::Texto;
        t.x = 0;
        t.y = (i + 1) * kLinhaPx;
        t.w = 50 * kColunaPx;
        t.h = kLinhaPx;
        m.controles.push_back(t);
    }
    ControleModelo ok;
    ok.id = 1;
    ok.tipo = TipoControle::Botao;
    ok.x = 10 * kColunaPx;
    ok.y = yBotao;
    ok.w = 80;
    ok.h = 20;
    ok.texto = "&Ok";
    m.controles.push_back(ok);
    // Registered for each notice, since height and controls follow the number of lines, and before
    // the dialog is created by this name.
    registraModelo(m);

    Dialogo dlg("AVISOMULTILINHA");
    dlg.setTitulo(cTitulo);
    QFont f = fonte("Lucida Console", kLinhaPx, true);
    f.setStyleHint(QFont::Monospace);  // the lines are centred by their blanks
    for (int i = 0; i < nLinhas; ++i) {
        Texto* t = dlg.texto(1001 + i);
        t->setFont(f);
        t->setCores(corWindows(nCor), BRANCO, false);
        t->setTexto(PadC(aLinhas[static_cast<std::size_t>(i)], 50));
    }
    dlg.botao(1)->setAcao([&dlg] { dlg.accept(); });
    dlg.aoMostrar = [&dlg] { FORCAJANELAAPARECER(&dlg); };
    dlg.executa();
}

}  // namespace kel::dialogos::qt
