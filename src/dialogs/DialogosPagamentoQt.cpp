// The payment dialogs in Qt: the payment-method menu, cash or instalments, debit or credit
// of the balance enquiry, and the ValeCard product selection.
#include <QDialog>
#include <algorithm>

#include "src/common/Alertas.h"
#include "src/common/Util.h"
#include "src/dialogs/Dialogo.h"
#include "src/dialogs/Ferramentas.h"
#include "src/dialogs/Fontes.h"
#include "src/dialogs/Grade.h"
#include "src/dialogs/LayoutMenu.h"
#include "src/dialogs/OperadorQt.h"
#include "src/dialogs/Pasta.h"
#include "src/dialogs/Teclas.h"

namespace kel::dialogos::qt {

namespace {

// Cells and rows of the two menu templates, two cells to a row. Both cell counts stay below ten
// because each cell is reached by a single digit key.
constexpr int kCelulasDoMenu = 6;
constexpr int kLinhasDoMenu = 3;
constexpr int kCelulasAdministrativo = 8;
constexpr int kLinhasAdministrativo = 4;

// What the three payment dialogs share: Arial 20 bold, the red operator line asking for a
// choice, the logo.
void preparaEscolha(Dialogo& dlg) {
    // The font goes on every control, so it comes before the operator line is given its own look.
    dlg.setFonte(fonte("Arial", 20, true));
    Texto* oLinha = dlg.texto(5001);
    linhaOperador(oLinha);
    DEFINEIMAGEM(4014, &dlg);
    dlg.aoMostrar = [oLinha] { oLinha->setTexto("\r\nEscolha a opção desejada."); };
}

// A cell button's caption under its bitmap.
void celula(Botao* b, const std::string& cTexto, const std::string& cBitmap) {
    // The two line breaks push the caption down, clear of the bitmap.
    b->setTexto("\r\n\r\n" + cTexto);
    b->setBitmap(cBitmap, false);
}

// The digit `n`, on either row of keys, presses `cBotao`.
void teclasDoNumero(TeclasAtalho& aTeclas, int n, const std::string& cBotao) {
    // Valid for 0 to 9; beyond that the sum runs into the codes of other keys.
    aTeclas.push_back({VK_0 + n, cBotao, ""});
    aTeclas.push_back({VK_NUMPAD0 + n, cBotao, ""});
}

// The dialog's keys: the table's, each pressing its button; other keys go on.
AoTeclar porTabela(const MapaBotoes& hBotoes, const TeclasAtalho& aTeclas) {
    // Holds references to the map and the table, so both must stay alive while the dialog or grid
    // can receive keys. Returning true stops the key there; returning false lets the control or
    // the dialog treat it as usual.
    return [&hBotoes, &aTeclas](int vk, Qt::KeyboardModifiers mods) {
        for (const TeclaAtalho& t : aTeclas)
            if (t.nTecla == vk) {
                CLICABOTAOCONFORMETECLA(vk, hBotoes, aTeclas, mods);
                return true;
            }
        return false;
    };
}

// True when a button accepted the dialog and the time-out did not close it. Call it after
// executa() has returned, as the time-out is known just then.
bool escolhido(Dialogo& dlg, int nResultado) { return nResultado == QDialog::Accepted && !dlg.fechadoPorTempo(); }

}  // namespace

namespace {

// A menu of option cells: entry i on the button 6000 + i with digit i as its key, the exit
// laid out by the shared rule, F11 on the exit.
int menuDeCelulas(const char* cModelo, int nCelulas, int nLinhas, const std::vector<EntradaMenuPagamento>& aEntradas) {
    // Entries beyond the template's cells get no button: with 8 entries and 6 cells, the first 6
    // are shown. An empty list leaves the exit alone.
    const int n = std::min(static_cast<int>(aEntradas.size()), nCelulas);
    int nCodigo = 0;
    Dialogo dlg(cModelo);
    preparaEscolha(dlg);
    MapaBotoes hBotoes;
    TeclasAtalho aTeclas;
    for (int i = 1; i <= n; ++i) {
        // Buttons and digits count from 1, the vector from 0: entry 0 is on button 6001 with key
        // 1.
        const EntradaMenuPagamento& e = aEntradas[static_cast<std::size_t>(i - 1)];
        Botao* b = dlg.botao(6000 + i);
        celula(b, e.cRotulo + " -- [" + std::to_string(i) + "]", e.cBitmap);
        // The code is copied into the action; nCodigo is shared by all the cells and keeps the
        // value of the one pressed.
        b->setAcao([&dlg, &nCodigo, codigo = e.nCodigo] {
            nCodigo = codigo;
            dlg.accept();
        });
        hBotoes.set(std::to_string(i), b);
        teclasDoNumero(aTeclas, i, std::to_string(i));
    }
    // The exit's button depends on how many cells are used, so the layout is worked out before the
    // exit is wired and applied once all buttons have their captions.
    const LayoutMenu l = layoutMenu(n, nLinhas);
    Botao* oSair = dlg.botao(l.nSaida);
    // Button 6000 keeps the look it already has; any other button serving as the exit is given the
    // exit's caption and bitmap here.
    if (l.nSaida != 6000) celula(oSair, "ENCERRAR -- [F11]", "M_EXIT");
    oSair->setAcao([&dlg] { dlg.reject(); });
    hBotoes.set("Sair", oSair);
    aTeclas.push_back({VK_F11, "Sair", ""});
    dlg.aoTeclar = porTabela(hBotoes, aTeclas);
    aplicaLayoutMenu(dlg, l, 4002, 5001);
    dlg.registraTempo();
    // The argument is evaluated first, so the dialog has run and closed by the time escolhido
    // looks at the time-out.
    return escolhido(dlg, dlg.executa()) ? nCodigo : 0;
}

}  // namespace

int menuPagamento(const std::vector<EntradaMenuPagamento>& aEntradas) {
    return menuDeCelulas("SELECIONAFORMAPAGTO", kCelulasDoMenu, kLinhasDoMenu, aEntradas);
}

int menuAdministrativo(const std::vector<EntradaMenuPagamento>& aEntradas) {
    return menuDeCelulas("SELECIONAADMINISTRATIVO", kCelulasAdministrativo, kLinhasAdministrativo, aEntradas);
}

EscolhaPrazo aVistaOuPrazo(bool lCredito) {
    // Starts as the answer for leaving, so ways out that set nothing need no code of their own.
    EscolhaPrazo e = EscolhaPrazo::Encerra;
    Dialogo dlg("SELECIONAVISTAPRAZO");
    preparaEscolha(dlg);
    MapaBotoes hBotoes;
    // Each option stores its own result and accepts. "RETORNA" goes this way too: it is an answer
    // the caller must tell apart from leaving, which rejects.
    auto liga = [&](int id, const char* nome, const std::string& texto, const char* bitmap, EscolhaPrazo r) {
        Botao* b = dlg.botao(id);
        celula(b, texto, bitmap);
        b->setAcao([&dlg, &e, r] {
            e = r;
            dlg.accept();
        });
        hBotoes.set(nome, b);
    };
    liga(6001, "AVista", "A VISTA -- [1]", "CARTAO", EscolhaPrazo::AVista);
    liga(6002, "Prazo", lCredito ? "PARCELADO -- [2]" : "DEBITO \r\nPRE-DATADO -- [2]", "CARTAO", EscolhaPrazo::Prazo);
    liga(6004, "Retorna", "RETORNA -- [F12]", "VOLTAR", EscolhaPrazo::Retorna);
    Botao* oEncerrar = dlg.botao(6003);
    celula(oEncerrar, "&ENCERRAR -- [F11]", "M_EXIT");
    oEncerrar->setAcao([&dlg] { dlg.reject(); });
    hBotoes.set("Encerrar", oEncerrar);
    TeclasAtalho aTeclas;
    teclasDoNumero(aTeclas, 1, "AVista");
    teclasDoNumero(aTeclas, 2, "Prazo");
    aTeclas.push_back({VK_F12, "Retorna", ""});
    aTeclas.push_back({VK_F11, "Encerrar", ""});
    dlg.aoTeclar = porTabela(hBotoes, aTeclas);
    dlg.registraTempo();
    // Falls back to Encerra even if an option was stored, in case the time-out closed the dialog.
    return escolhido(dlg, dlg.executa()) ? e : EscolhaPrazo::Encerra;
}

int debitoOuCredito() {
    int nEscolha = 0;
    Dialogo dlg("SELECIONADEBITOCREDITO");
    preparaEscolha(dlg);
    MapaBotoes hBotoes;
    // The result is 1 or 2, matching the digit shown, which leaves 0 free to mean that nothing was
    // chosen.
    auto liga = [&](int id, const char* nome, const char* texto, int r) {
        Botao* b = dlg.botao(id);
        celula(b, texto, "CARTAO");
        b->setAcao([&dlg, &nEscolha, r] {
            nEscolha = r;
            dlg.accept();
        });
        hBotoes.set(nome, b);
    };
    liga(6001, "Debito", "DEBITO -- 1", 1);
    liga(6002, "Credito", "CREDITO -- 2", 2);
    Botao* oEncerrar = dlg.botao(6003);
    oEncerrar->setAcao([&dlg] { dlg.reject(); });
    hBotoes.set("Encerrar", oEncerrar);
    TeclasAtalho aTeclas;
    teclasDoNumero(aTeclas, 1, "Debito");
    teclasDoNumero(aTeclas, 2, "Credito");
    aTeclas.push_back({VK_F11, "Encerrar", ""});
    dlg.aoTeclar = porTabela(hBotoes, aTeclas);
    dlg.registraTempo();
    return escolhido(dlg, dlg.executa()) ? nEscolha : 0;
}

ProdutosSelecionados selecionaProdutos(const std::string& cCartao, const std::string& cValorTela,
                                       const Lista& aProdutos) {
    Lista aLista = aProdutos;  // the marks live here, for this call only
    ProdutosSelecionados aSelecionados;
    Lista aLinhas;  // what the second grid shows of aSelecionados
    // Format of the value column and its total, derived from the amount on the screen.
    const std::string cPictureValor = produtos::pictureValor(cValorTela);
    bool lConfirmado = false;

    Dialogo dlg("FOLDERPRODUTOS");
    dlg.setTitulo(cCartao);
    Pasta* oPasta = dlg.pasta(600);
    Pagina* oLista = oPasta->adicionaPagina("SELECAOPRODUTOS1", "Lista de Produtos");
    Pagina* oSelecao = oPasta->adicionaPagina("SELECAOPRODUTOS2", "Produtos selecionados");
    // The second page stays locked until at least one marked product has been collected, since its
    // grid has no rows before that. Page numbers count from 1 here.
    oPasta->habilitaPagina(2, false);
    const QFont fGrade = fonte("Arial", 15, true);

    Grade* oBrw1 = oLista->grade(101);
    oBrw1->setFont(fGrade);
    // Runs when the grid needs the picture, so a changed mark shows without rebuilding anything.
    // Grid rows count from 1, and the first element of a product row is its mark, "*" when chosen.
    oBrw1->adicionaColuna(1, "Marca", 50, Alinhamento::Centro).bitmap = [&aLista](int nLinha) {
        return aLista[static_cast<std::size_t>(nLinha - 1)].lista()[0].texto() == "*" ? std::string("MARCADO")
                                                                                     : std::string("DESMARCADO");
    };
    oBrw1->adicionaColuna(2, "Cód.", 45, Alinhamento::Centro).alinhamentoDado = Alinhamento::Direita;
    oBrw1->adicionaColuna(3, "Descrição do Produto", 100, Alinhamento::Esquerda);
    CONFIGURAXBROWSE(oBrw1);
    oBrw1->bClrStd = [oBrw1] { return APLICAZEBRADONOXBROWSEDEARRAY(oBrw1); };
    // The grid gets the list's address, not a copy, so the list must outlive the dialog's run.
    oBrw1->setArray(&aLista);

    Grade* oBrw2 = oSelecao->grade(101);
    oBrw2->setFont(fGrade);
    // Rebuilds the second grid's rows from aSelecionados, which holds the real data; run it after
    // any change there. Quantities and values are whole hundredths and are divided just for
    // display, so the total is summed without rounding drift: 1050 and 2399 add up to 3449, shown
    // as 34.49.
    auto mostraSelecionados = [&] {
        aLinhas.clear();
        long long nTotal = 0;
        for (const ProdutoSelecionado& p : aSelecionados) {
            aLinhas.emplace_back(Lista{Valor(p.nCodigo), Valor(p.cNome), Valor(static_cast<double>(p.nQuantidade) / 100, 2),
                                       Valor(static_cast<double>(p.nValor) / 100, 2)});
            nTotal += p.nValor;
        }
        oBrw2->coluna(4).rodape = Trim(Transform(static_cast<double>(nTotal) / 100, cPictureValor));
    };
    oBrw2->adicionaColuna(1, "Cód.", 50);
    oBrw2->adicionaColuna(2, "Descrição do Produto", 200);
    {
        Grade::Coluna& q = oBrw2->adicionaColuna(3, "Quantidade", 90);
        q.picture = "@E 999,999.99";
        q.rodape = "Total:";
        // The edit goes into aSelecionados, never straight into the row on show, which would be
        // lost at the next rebuild. The index is the grid row less one, as both lists keep the
        // same order.
        q.aoEditar = [&](int nLinha, double nValor) {
            ProdutoSelecionado& p = aSelecionados[static_cast<std::size_t>(nLinha - 1)];
            const long long n = centavos(nValor);
            // Tested after conversion to hundredths, so an entry that comes to zero there is
            // refused along with negative ones.
            if (n <= 0) {
                MSGALERT("Quantidade inválida!", produtos::tituloProduto(p));
                return AposEdicao::Recusa;
            }
            p.nQuantidade = n;
            mostraSelecionados();
            // Moves on to the value column of the same product.
            return AposEdicao::Direita;
        };
    }
    {
        Grade::Coluna& v = oBrw2->adicionaColuna(4, "Valor Total", 100);
        v.picture = cPictureValor;
        v.aoEditar = [&](int nLinha, double nValor) {
            ProdutoSelecionado& p = aSelecionados[static_cast<std::size_t>(nLinha - 1)];
            const long long n = centavos(nValor);
            if (n <= 0) {
                MSGALERT("Valor inválido!", produtos::tituloProduto(p));
                return AposEdicao::Recusa;
            }
            p.nValor = n;
            mostraSelecionados();
            // Moves down to the next product, so that values can be typed one after another.
            return AposEdicao::Abaixo;
        };
    }
    XBROWSECONFIG(oBrw2, true, true, true);
    oBrw2->bClrStd = [oBrw2] { return APLICAZEBRADONOXBROWSEDEARRAY(oBrw2); };
    oBrw2->setDigitacaoEdita(true);

    // first page: mark, go on to the values, or give up
    MapaBotoes hLista;
    Botao* oMarca = oLista->botao(4001);
    oMarca->setAcao([oBrw1] { MARCADESMARCAITEMBROWSE(oBrw1); });
    Botao* oProximo = oLista->botao(4002);
    // Collects the marks and opens the second page. With nothing marked the operator stays on the
    // first page, and focus returns to the grid because its keys work just while it has focus.
    // Otherwise the rows are built before the grid receives them, the page is unlocked before it
    // is shown, and the cursor starts on the value of the first product.
    oProximo->setAcao([&] {
        produtos::juntaMarcados(aLista, aSelecionados);
        if (aSelecionados.empty()) {
            MSGALERT("Nenhum Produto marcado!", "Seleção de Produtos");
            oBrw1->setFocus();
            return;
        }
        mostraSelecionados();
        oBrw2->setArray(&aLinhas);
        oPasta->habilitaPagina(2, true);
        oPasta->setPaginaAtual(2);
        oBrw2->setCelulaAtual(1, 4);
        oBrw2->setFocus();
    });
    Botao* oCancela1 = oLista->botao(4003);
    oCancela1->setAcao([&dlg] { dlg.reject(); });
    for (Botao* b : {oMarca, oProximo, oCancela1}) b->setLayoutDirection(Qt::RightToLeft);  // text left of the bitmap
    hLista.set("Marca", oMarca);
    hLista.set("Proximo", oProximo);
    hLista.set("Cancela", oCancela1);
    const TeclasAtalho aTeclasLista = {{VK_SPACE, "Marca", ""}, {VK_F12, "Proximo", ""}, {VK_F11, "Cancela", ""}};
    // The handler sits on the grid, not on the dialog, so the same key can differ by page: F12
    // goes forward here and back on the second page.
    oBrw1->aoTeclar = porTabela(hLista, aTeclasLista);

    // second page: back to the marks, confirm, or give up
    MapaBotoes hSelecao;
    Botao* oRetorna = oSelecao->botao(4001);
    // Going back drops nothing: the products collected so far stay in aSelecionados, and going
    // forward again passes them to juntaMarcados with the current marks.
    oRetorna->setAcao([oPasta, oBrw1] {
        oPasta->setPaginaAtual(1);
        oBrw1->setFocus();
    });
    Botao* oConfirma = oSelecao->botao(4002);
    // A failed check keeps the dialog open and puts the cursor on the cell at fault; a row of 0
    // means the failure belongs to no single cell, so the cursor stays where it was.
    oConfirma->setAcao([&] {
        const produtos::Conferencia c = produtos::confere(aSelecionados, cValorTela);
        if (!c.ok) {
            MSGALERT(c.cTexto, c.cTitulo);
            if (c.nLinha) oBrw2->setCelulaAtual(c.nLinha, c.nColuna);
            oBrw2->setFocus();
            return;
        }
        lConfirmado = true;
        dlg.accept();
    });
    Botao* oCancela2 = oSelecao->botao(4003);
    oCancela2->setAcao([&dlg] { dlg.reject(); });
    for (Botao* b : {oConfirma, oCancela2}) b->setLayoutDirection(Qt::RightToLeft);
    hSelecao.set("Retorna", oRetorna);
    hSelecao.set("Confirma", oConfirma);
    hSelecao.set("Cancela", oCancela2);
    const TeclasAtalho aTeclasSelecao = {{VK_F12, "Retorna", ""}, {VK_F3, "Confirma", ""}, {VK_F11, "Cancela", ""}};
    oBrw2->aoTeclar = porTabela(hSelecao, aTeclasSelecao);

    // Covers page changes made by clicking a tab. Qt counts tabs from 0, unlike setPaginaAtual, so
    // 0 is the product list. The connection is made after both pages exist, so adding them does
    // not trigger it.
    QObject::connect(oPasta, &QTabWidget::currentChanged, &dlg,
                     [oBrw1, oBrw2](int i) { (i == 0 ? oBrw1 : oBrw2)->setFocus(); });
    // The first page is already current when the dialog opens, so no page change gives its grid
    // the focus; without this the list's keys would not work at once.
    dlg.aoMostrar = [&dlg, oBrw1] {
        FORCAJANELAAPARECER(&dlg);
        oBrw1->setFocus();
    };
    dlg.registraTempo();
    const int r = dlg.executa();
    // Products already collected are discarded when the operator cancels or time runs out; an
    // empty result means left.
    if (!lConfirmado || !escolhido(dlg, r)) return {};
    return aSelecionados;
}

}  // namespace kel::dialogos::qt
