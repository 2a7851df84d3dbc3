// The Scope back-end's dialogs in Qt: the try-again question, the brand list of the bill
// payment and the digital-wallet menu.
#include <QDialog>

#include "src/common/Valor.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

namespace {

// The brand dialog's results.
constexpr int kSeleciona = 1;
constexpr int kSair = 2;
constexpr int kCodigoBarras = 5;

// Geometry of the wallet menu, in pixels: twice the units of the screen's design.
constexpr int kEscala = 2;

char digitoDoItem(int i) { return static_cast<char>(i < 10 ? '0' + i : 'A' + (i - 10)); }

}  // namespace

bool tentarNovamente(const std::string& cTexto) {
    Dialogo dlg("MENSAGEMYESNO");
    dlg.texto(5001)->setTexto(cTexto);
    dlg.botao(150)->setAcao([&dlg] { dlg.done(6); });
    dlg.botao(160)->setAcao([&dlg] { dlg.done(7); });
    dlg.aoMostrar = [&dlg] { FORCAJANELAAPARECER(&dlg); };
    dlg.registraTempo();
    const int nResultado = dlg.executa();
    return nResultado == 6 && !dlg.fechadoPorTempo();
}

EscolhaBandeira escolheBandeira(const std::vector<std::pair<int, std::string>>& aBandeiras) {
    Lista linhas;
    for (const auto& [codigo, nome] : aBandeiras) linhas.emplace_back(Lista{Valor(codigo), Valor(nome)});
    Dialogo dlg("SELECIONABANDEIRA");
    dlg.setTitulo("Selecione");
    Grade* oBrw = dlg.grade(101);
    oBrw->setFont(fonte("Arial", 26, true));
    oBrw->adicionaColuna(1, "Cód.", 80, Alinhamento::Direita).alinhamentoDado = Alinhamento::Direita;
    oBrw->adicionaColuna(2, "Nome da Bandeira", 100, Alinhamento::Esquerda);
    CONFIGURAXBROWSEDEARRAY(oBrw);
    oBrw->setAlturaLinha(37);
    oBrw->bClrStd = [oBrw] {
        const bool par = oBrw->linhaPintada() % 2 == 0;
        return Cores{PRETO, corWindows(par ? 16772320 : 16634813)};
    };
    oBrw->setArray(&linhas);
    if (QWidget* busca = dlg.controle(4002)) busca->setEnabled(false);

    int resultado = 0;
    MapaBotoes hBotoes;
    auto liga = [&](int id, const char* nome, int r) {
        Botao* b = dlg.botao(id);
        hBotoes.set(nome, b);
        b->setAcao([&dlg, &resultado, r] {
            resultado = r;
            dlg.done(r);
        });
    };
    liga(6001, "Seleciona", kSeleciona);
    liga(6002, "CodigoBarras", kCodigoBarras);
    liga(6003, "Sair", kSair);
    const TeclasAtalho teclas = {{VK_RETURN, "Seleciona", ""}, {VK_F12, "CodigoBarras", ""}, {VK_F11, "Sair", ""}};
    oBrw->aoTeclar = [&](int vk, Qt::KeyboardModifiers mods) {
        if (vk != VK_RETURN && vk != VK_F11 && vk != VK_F12) return false;
        CLICABOTAOCONFORMETECLA(vk, hBotoes, teclas, mods);
        return true;
    };
    oBrw->aoDuploClique = [&] { CLICABOTAOCONFORMETECLA(VK_RETURN, hBotoes, teclas, Qt::NoModifier); };
    dlg.aoMostrar = [&dlg, oBrw] {
        FORCAJANELAAPARECER(&dlg);
        oBrw->setFocus();
    };
    dlg.registraTempo();
    dlg.executa();
    // closed any other way than its buttons, or by the time-out, counts as "Sair"
    if (dlg.fechadoPorTempo()) resultado = kSair;
    if (resultado == kSeleciona) return {BotaoBandeira::Seleciona, oBrw->linhaAtual()};
    if (resultado == kCodigoBarras) return {BotaoBandeira::CodigoBarras, 0};
    return {BotaoBandeira::Sair, 0};
}

int menuCarteiras(const std::vector<std::string>& aItens) {
    const int n = static_cast<int>(aItens.size());
    ModeloDialogo m;
    m.nome = "MENUCARTEIRASDIGITAIS";
    m.titulo = "Selecione";
    m.largura = 245 * kEscala;
    m.altura = 165 * kEscala;
    auto controle = [](int id, TipoControle t, int linha, int coluna, int w, int h, std::string texto) {
        ControleModelo c;
        c.id = id;
        c.tipo = t;
        c.x = coluna * kEscala;
        c.y = linha * kEscala;
        c.w = w * kEscala;
        c.h = h * kEscala;
        c.texto = std::move(texto);
        return c;
    };
    m.controles.push_back(controle(100, TipoControle::Grupo, 1, 4, 113, 14 + 20 * n, ""));
    for (int i = 1; i <= n; ++i)
        m.controles.push_back(controle(100 + i, TipoControle::Botao, 20 * i - 9, 10, 100, 15,
                                       aItens[static_cast<std::size_t>(i - 1)] + " -- [" + digitoDoItem(i) + "]"));
    auto encerrar = controle(200, TipoControle::Botao, 20 * n + 21, 4, 112, 15, "ENCERRAR -- [F11]");
    encerrar.bitmap = "M_EXIT";
    encerrar.textoAoLado = true;
    m.controles.push_back(encerrar);
    registraModelo(m);

    int nEscolha = 0;
    Dialogo dlg("MENUCARTEIRASDIGITAIS");
    dlg.setFonte(fonte("Arial", 16, true));
    for (int i = 1; i <= n; ++i)
        dlg.botao(100 + i)->setAcao([&dlg, &nEscolha, i] {
            nEscolha = i;
            dlg.accept();
        });
    dlg.botao(200)->setAcao([&dlg] { dlg.reject(); });
    dlg.aoTeclar = [&](int vk, Qt::KeyboardModifiers) {
        if (vk == VK_F11) {
            dlg.reject();
            return true;
        }
        int c = vk;
        if (vk >= VK_NUMPAD0 + 1 && vk <= VK_NUMPAD0 + 9) c = '1' + (vk - VK_NUMPAD0 - 1);
        for (int i = 1; i <= n; ++i)
            if (c == digitoDoItem(i)) {
                nEscolha = i;
                dlg.accept();
                return true;
            }
        return false;
    };
    // as tall as its buttons, centred
    QWidget* oEncerrar = dlg.botao(200);
    dlg.setFixedHeight(oEncerrar->geometry().bottom() + 40);
    dlg.registraTempo();
    const int r = dlg.executa(true);
    if (r != QDialog::Accepted || dlg.fechadoPorTempo()) return 0;
    return nEscolha;
}

}  // namespace kel::dialogos::qt
