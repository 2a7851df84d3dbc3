// The dialog templates of the operator toolkit, as code (geometry in pixels).
#include "src/dialogs/Modelos.h"

#include <map>

namespace kel::dialogos {

namespace {

using T = TipoControle;
using A = Alinhamento;

// The taller transaction screen: line 1 holds two lines, and a hidden second data field exists.
ModeloDialogo telaFluxoAlta(ModeloDialogo m) {
    // Works on its own copy, since m is taken by value, so the TELAFLUXOSCOPE entry it starts from
    // stays as it was. The name set here must match the key that iniciais() files the result
    // under.
    m.nome = "TELAFLUXOSCOPE2";
    constexpr int kMais = 8;
    m.altura += kMais;
    int nTopoLinha1 = 0, nFimLinha1 = 0;
    for (const auto& ct : m.controles)
        if (ct.id == 5001) {
            nTopoLinha1 = ct.y;
            nFimLinha1 = ct.y + ct.h;
        }
    // Filled in by the loop from 4004. The base template has to contain that control, otherwise a
    // default-built one is appended.
    ControleModelo dados2;
    for (auto& ct : m.controles) {
        if (ct.id == 5001)
            ct.h += kMais;
        else if (ct.id == 4009)
            ct.h += kMais;
        else if (ct.y >= nFimLinha1)
            ct.y += kMais;
        else if (ct.y > nTopoLinha1)
            ct.y += kMais;
        // Copied after the shift above, so 4005 gets the moved position of 4004 (y 202 instead of
        // 194) and lies exactly over it, with the same size and type.
        if (ct.id == 4004) {
            dados2 = ct;
            dados2.id = 4005;
        }
    }
    // Appended only once the loop is over, because push_back may reallocate the vector and would
    // invalidate the iterators of the range-for.
    m.controles.push_back(dados2);
    return m;
}

// Derives the screen from the wallet payment template by filtering its controls. Sizes and
// positions are kept, so a change to the layout of TELAFLUXOSHIPAY in iniciais() carries over
// here.
ModeloDialogo telaFluxoItau(ModeloDialogo m) {
    m.nome = "TELAFLUXOITAU";
    m.titulo = "Zurivudovud EDO - Transação Itaú Digital Cash";
    std::vector<ControleModelo> v;
    for (auto& ct : m.controles) {
        // Drops the three choices that share the exit's band at y 356, which leaves 6000 as the
        // only button.
        if (ct.id == 6001 || ct.id == 6002 || ct.id == 6003) continue;
        // ct refers to a control of the by-value copy, so the new caption reaches v while the
        // wallet screen keeps "Carteira:".
        if (ct.id == 4001) ct.texto = "ID Transação:";
        v.push_back(ct);
    }
    m.controles = std::move(v);
    return m;
}

// Builds the starting set of templates. The braces give name, title, width, height and controls,
// and each key repeats the name, as modelo() finds a template by key alone. Control ids have
// meaning within one template only: 4001 is a label in one and a digit key in another.
std::map<std::string, ModeloDialogo> iniciais() {
    std::map<std::string, ModeloDialogo> m;
    // The transaction screen (amount entry; the Scope flow reuses it).
    m["TELAFLUXOSCOPE"] = {"TELAFLUXOSCOPE", "Zurivudovud EDO", 486, 372,
                           {
                               controle(4009, T::Grupo, 8, 88, 470, 190),
                               controle(7001, T::Grupo, 8, 280, 470, 52),
                               controle(4014, T::Imagem, 8, 8, 470, 76),
                               controle(4001, T::Texto, 20, 112, 150, 20, "MENSAGEM:"),
                               controle(5001, T::Texto, 20, 134, 446, 34, "", A::Centro),
                               controle(4003, T::Texto, 20, 172, 150, 20, "DADOS:"),
                               controle(4004, T::Entrada, 20, 194, 330, 36),
                               botao(6001, 360, 186, 106, 50, "", "TOUCH"),
                               controle(4002, T::Texto, 20, 238, 446, 34, "Valor:", A::Direita),
                               botao(6002, 118, 290, 250, 38, "ENCERRAR -- [F11]", "M_EXIT", true),
                               controle(5002, T::Texto, 8, 336, 470, 30, "", A::Centro),
                           }};
    // Has to follow the TELAFLUXOSCOPE entry: operator[] on a key not yet filled would insert an
    // empty template and derive from that. The copy is made once, so registering another
    // TELAFLUXOSCOPE later does not change this one.
    m["TELAFLUXOSCOPE2"] = telaFluxoAlta(m["TELAFLUXOSCOPE"]);
    // The wallet payment screen: the order's data beside its QR code, Encerrar, and the
    // off-line choice in its place after a failed query.
    m["TELAFLUXOSHIPAY"] = {"TELAFLUXOSHIPAY", "Zurivudovud EDO - Transação Shipay", 560, 420,
                            {
                                controle(5001, T::Grupo, 8, 88, 300, 258, "Dados do Pagamento:"),
                                controle(5002, T::Grupo, 316, 88, 236, 258, "QR Code:"),
                                controle(5000, T::Imagem, 8, 8, 544, 76),
                                controle(4001, T::Texto, 20, 112, 276, 22, "Carteira:"),
                                controle(4002, T::Texto, 20, 136, 276, 34),
                                controle(4003, T::Texto, 20, 176, 276, 22, "Valor:"),
                                controle(4004, T::Texto, 20, 200, 276, 34),
                                controle(4005, T::Texto, 20, 240, 276, 22, "Situação:"),
                                controle(4006, T::Texto, 20, 264, 276, 70, "", A::Centro),
                                controle(5003, T::Imagem, 328, 112, 212, 222),
                                botao(6000, 155, 356, 250, 50, "ENCERRAR -- [F11]", "M_EXIT", true),
                                botao(6001, 8, 356, 176, 56, "Tentar novamente\r\n[F5]"),
                                botao(6002, 192, 356, 176, 56, "Cancelar Venda\r\n[F11]"),
                                botao(6003, 376, 356, 176, 56, "Fechar Venda\r\n[F12]"),
                            }};
    // The Itau payment screen: the charge's id in place of the wallet, Encerrar alone.
    m["TELAFLUXOITAU"] = telaFluxoItau(m["TELAFLUXOSHIPAY"]);
    // The Scope flow's try-again question after an operation that was not approved.
    m["MENSAGEMYESNO"] = {"MENSAGEMYESNO", "Transação não aprovada!", 440, 230,
                          {
                              controle(5000, T::Grupo, 8, 8, 424, 160, "Mensagem:"),
                              controle(5001, T::Texto, 20, 30, 400, 90, "", A::Centro),
                              controle(5002, T::Texto, 20, 128, 400, 30, "DESEJA TENTAR NOVAMENTE ?", A::Centro),
                              controle(150, T::Botao, 110, 178, 100, 40, "&Sim"),
                              controle(160, T::Botao, 230, 178, 100, 40, "&Não"),
                          }};
    // The bill payment's brand list.
    m["SELECIONABANDEIRA"] = {"SELECIONABANDEIRA", "Selecione", 600, 460,
                              {
                                  controle(101, T::Grade, 8, 8, 584, 340),
                                  controle(4002, T::Texto, 8, 352, 584, 24),
                                  botao(6001, 8, 384, 186, 60, "Seleciona", "OK", true),
                                  botao(6002, 206, 384, 186, 60, "   Código de Barras", "CODBARRAS", true),
                                  botao(6003, 404, 384, 188, 60, "Sair", "CANCEL", true),
                              }};
    // The two buttons split the grid's width, 8 to 276 and 284 to 552, with an 8-pixel gap.
    // Positions are absolute, so a new dialog width means working out both again.
    m["SELECIONAR"] = {"SELECIONAR", "", 560, 400,
                       {
                           controle(101, T::Grade, 8, 8, 544, 330),
                           botao(6001, 8, 346, 268, 46, "Seleciona"),
                           botao(6002, 284, 346, 268, 46, "Sair"),
                       }};
    // The button is centred by hand, (380 - 120) / 2 = 130, so a new width needs a new x.
    m["CONSULTASALDO"] = {"CONSULTASALDO", "Consulta Saldo", 380, 230,
                          {
                              controle(4001, T::Texto, 10, 10, 360, 150, "", A::Centro),
                              botao(6001, 130, 170, 120, 48, "OK", "OK", true),
                          }};
    // The right-aligned label ends at 102, 6 pixels short of the entry. The entry and the cancel
    // button both end at 316, which keeps their right edges in line.
    m["PEDESENHA"] = {"PEDESENHA", "", 330, 120,
                      {
                          controle(5001, T::Texto, 12, 18, 90, 34, "Senha :", A::Direita),
                          controle(4001, T::Entrada, 108, 18, 208, 34),
                          botao(6001, 30, 66, 130, 44, "OK", "OK", true),
                          botao(6002, 170, 66, 146, 44, "   &Cancelar", "CANCEL", true),
                      }};
    // Digit keys inside the frame (39, 8)-(157, 142); clear, leave and confirm beside it.
    m["TECLADONUMERICO"] = {"TECLADONUMERICO", "", 250, 150,
                            {
                                botao(4001, 41, 10, 37, 31, "7"),
                                botao(4002, 80, 10, 37, 31, "8"),
                                botao(4003, 119, 10, 37, 31, "9"),
                                botao(4004, 41, 43, 37, 31, "4"),
                                botao(4005, 80, 43, 37, 31, "5"),
                                botao(4006, 119, 43, 37, 31, "6"),
                                botao(4007, 41, 76, 37, 31, "1"),
                                botao(4008, 80, 76, 37, 31, "2"),
                                botao(4009, 119, 76, 37, 31, "3"),
                                botao(4012, 41, 109, 37, 31, "0"),
                                botao(4013, 80, 109, 37, 31, "."),
                                botao(4014, 119, 109, 37, 31, "00"),
                                botao(4019, 162, 8, 80, 40, "&Limpar"),
                                botao(4010, 162, 54, 80, 40, "&Sair"),
                                botao(4011, 162, 100, 80, 42, "&OK"),
                            }};
    // The payment-method menu: option cells two a row (6001 and 6002, 6003 and 6004, ...)
    // above the full-width exit 6000, all in the group box; the operator line below it.
    m["SELECIONAFORMAPAGTO"] = {"SELECIONAFORMAPAGTO", "Zurivudovud EDO -- PAGAMENTO", 500, 514,
                                {
                                    controle(4002, T::Grupo, 8, 88, 484, 356),
                                    controle(4014, T::Imagem, 8, 8, 484, 76),
                                    botao(6001, 20, 104, 226, 90, "", "CARTAO"),
                                    botao(6002, 254, 104, 226, 90, "", "CARTAO"),
                                    botao(6003, 20, 200, 226, 90, "", "CARTAO"),
                                    botao(6004, 254, 200, 226, 90, "", "CARTAO"),
                                    botao(6005, 20, 296, 226, 90, "", "CARTAO"),
                                    botao(6006, 254, 296, 226, 90, "", "CARTAO"),
                                    botao(6000, 20, 392, 460, 44, "ENCERRAR -- [F11]", "M_EXIT", true),
                                    controle(5001, T::Texto, 8, 450, 484, 56, "", A::Centro),
                                }};
    // The administrative menu: the same scheme with eight cells in four rows.
    m["SELECIONAADMINISTRATIVO"] = {"SELECIONAADMINISTRATIVO", "Zurivudovud EDO -- ADMINISTRATIVO", 500, 610,
                                    {
                                        controle(4002, T::Grupo, 8, 88, 484, 452),
                                        controle(4014, T::Imagem, 8, 8, 484, 76),
                                        botao(6001, 20, 104, 226, 90, "", "ESTORNO"),
                                        botao(6002, 254, 104, 226, 90, "", "PRINTER"),
                                        botao(6003, 20, 200, 226, 90, "", "PHONE"),
                                        botao(6004, 254, 200, 226, 90, "", "CONSULTA"),
                                        botao(6005, 20, 296, 226, 90, "", "CREDIARIO"),
                                        botao(6006, 254, 296, 226, 90, "", "LEITORCB"),
                                        botao(6007, 20, 392, 226, 90, "", "REPORT"),
                                        botao(6008, 254, 392, 226, 90, "", "M_EXIT"),
                                        botao(6000, 20, 488, 460, 44, "ENCERRAR -- [F11]", "M_EXIT", true),
                                        controle(5001, T::Texto, 8, 546, 484, 56, "", A::Centro),
                                    }};
    // The second row holds 6004 on the left and 6003 on the right, so the ids do not follow
    // reading order here. There is no control 6000, so aplicaLayoutMenu() would return 0 and
    // change nothing on this screen.
    m["SELECIONAVISTAPRAZO"] = {"SELECIONAVISTAPRAZO", "Zurivudovud EDO -- PAGAMENTO", 500, 364,
                                {
                                    controle(4002, T::Grupo, 8, 88, 484, 206),
                                    controle(4014, T::Imagem, 8, 8, 484, 76),
                                    botao(6001, 20, 104, 226, 90, "", "CARTAO"),
                                    botao(6002, 254, 104, 226, 90, "", "CARTAO"),
                                    botao(6004, 20, 200, 226, 86, "", "VOLTAR"),
                                    botao(6003, 254, 200, 226, 86, "", "M_EXIT"),
                                    controle(5001, T::Texto, 8, 300, 484, 56, "", A::Centro),
                                }};
    // The exit here is 6003, which in the larger menus is an option cell of the second row, so
    // code that handles the buttons cannot carry an id's meaning from one menu to another.
    m["SELECIONADEBITOCREDITO"] = {"SELECIONADEBITOCREDITO", "Zurivudovud EDO -- PAGAMENTO", 500, 324,
                                   {
                                       controle(4002, T::Grupo, 8, 88, 484, 166),
                                       controle(4014, T::Imagem, 8, 8, 484, 76),
                                       botao(6001, 20, 104, 226, 90, "", "CARTAO"),
                                       botao(6002, 254, 104, 226, 90, "", "CARTAO"),
                                       botao(6003, 20, 202, 460, 44, "&ENCERRAR -- [F11]", "M_EXIT", true),
                                       controle(5001, T::Texto, 8, 260, 484, 56, "", A::Centro),
                                   }};
    // The stand-alone menu: sale or reversal, the exit below them.
    m["VENDAAVULSA"] = {"VENDAAVULSA", "Zurivudovud EDO -- Venda Avulsa", 500, 324,
                        {
                            controle(4002, T::Grupo, 8, 88, 484, 166),
                            controle(4014, T::Imagem, 8, 8, 484, 76),
                            botao(6001, 20, 104, 226, 90, "", "CARTAO"),
                            botao(6002, 254, 104, 226, 90, "", "ESTORNO"),
                            botao(6003, 20, 202, 460, 44, "ENCERRAR -- [F11]", "M_EXIT", true),
                            controle(5001, T::Texto, 8, 260, 484, 56, "", A::Centro),
                        }};
    // The reversal confirmation of a direct cancellation: the sale's control number, amount
    // and date under their labels, the operator line, confirm and exit.
    m["CONFIRMARESTORNO"] = {"CONFIRMARESTORNO", "Zurivudovud EDO -- ESTORNO DA TRANSAÇÃO", 500, 420,
                             {
                                 controle(4014, T::Imagem, 8, 8, 484, 76),
                                 controle(4001, T::Texto, 8, 92, 484, 30, "ESTORNO DA TANSAÇÃO:", A::Centro),
                                 controle(4002, T::Texto, 8, 130, 150, 36, "Controle :", A::Direita),
                                 controle(4003, T::Texto, 8, 172, 150, 36, "Valor $ :", A::Direita),
                                 controle(4004, T::Texto, 8, 214, 150, 36, "Data :", A::Direita),
                                 controle(4005, T::Texto, 166, 130, 326, 36),
                                 controle(4006, T::Texto, 166, 172, 326, 36),
                                 controle(4007, T::Texto, 166, 214, 326, 36),
                                 controle(5002, T::Texto, 8, 258, 484, 44, "", A::Centro),
                                 botao(6001, 20, 312, 226, 50, "&CONFIRMAR -- [ F8 ]"),
                                 botao(6002, 254, 312, 226, 50, "ENCERRAR -- [F11]", "M_EXIT", true),
                             }};
    // The ValeCard product selection: a tab control whose two pages each hold a grid and
    // three buttons.
    m["FOLDERPRODUTOS"] = {"FOLDERPRODUTOS", "", 640, 470, {controle(600, T::Pasta, 8, 8, 624, 454)}};
    // This page and the next are 616 x 420 against the 624 x 454 of the tab control in
    // FOLDERPRODUTOS, leaving 8 pixels across and 34 down. Both reuse ids 101 and 4001 to 4003, so
    // a control must be looked up within its own page.
    m["SELECAOPRODUTOS1"] = {"SELECAOPRODUTOS1", "", 616, 420,
                             {
                                 controle(101, T::Grade, 6, 6, 604, 340),
                                 botao(4001, 6, 354, 196, 56, "[ESPAÇO]\r\nMarca/Desmarca", "MARCADO", true),
                                 botao(4002, 210, 354, 196, 56, "[F12]\r\nInformar Valores", "PROXIMO", true),
                                 botao(4003, 414, 354, 196, 56, "[F11]\r\nCancelar Venda", "CANCEL", true),
                             }};
    // Same geometry as the first page, but the captions give the buttons other roles: 4001 returns
    // to the selection instead of marking, and 4002 confirms instead of moving on. F12 likewise
    // appears on a different button.
    m["SELECAOPRODUTOS2"] = {"SELECAOPRODUTOS2", "", 616, 420,
                             {
                                 controle(101, T::Grade, 6, 6, 604, 340),
                                 botao(4001, 6, 354, 196, 56, "[F12]\r\nRetornar Seleção", "ANTERIOR", true),
                                 botao(4002, 210, 354, 196, 56, "[F3]\r\nConfirmar Produtos", "MARCADO", true),
                                 botao(4003, 414, 354, 196, 56, "[F11]\r\nCancelar Venda", "CANCEL", true),
                             }};
    // The configuration's selection of brands or products: the grid and three buttons.
    m["CONFIGSELECAODADOS"] = {"CONFIGSELECAODADOS", "", 560, 470,
                               {
                                   controle(101, T::Grade, 8, 8, 544, 392),
                                   botao(4001, 8, 410, 176, 52, "Marcar", "MARCADO", true),
                                   botao(4002, 192, 410, 176, 52, "Ok", "OK", true),
                                   botao(4003, 376, 410, 176, 52, "Sair", "M_EXIT", true),
                               }};
    return m;
}

// The one table behind registraModelo() and modelo(). As a local static it is built on the first
// call, so it is ready even for a call made during static initialisation elsewhere. No lock covers
// later changes, so register and look up on the same thread.
std::map<std::string, ModeloDialogo>& modelos() {
    static std::map<std::string, ModeloDialogo> m = iniciais();
    return m;
}

}  // namespace

// Fields without a parameter, such as bitmap and textoAoLado, keep the defaults of ControleModelo.
// The templates give positions relative to the dialog even for controls drawn inside a group box:
// the box at (8, 88) has its first cell at (20, 104).
ControleModelo controle(int id, TipoControle tipo, int x, int y, int w, int h, std::string texto,
                        Alinhamento alinhamento) {
    ControleModelo m;
    m.id = id;
    m.tipo = tipo;
    m.x = x;
    m.y = y;
    m.w = w;
    m.h = h;
    m.texto = std::move(texto);
    m.alinhamento = alinhamento;
    return m;
}

// Builds on controle() and then adds the two button fields. No alignment is passed on, so a button
// takes the default declared for controle().
ControleModelo botao(int id, int x, int y, int w, int h, std::string texto, std::string bitmap, bool textoAoLado) {
    ControleModelo m = controle(id, TipoControle::Botao, x, y, w, h, std::move(texto));
    m.bitmap = std::move(bitmap);
    m.textoAoLado = textoAoLado;
    return m;
}

// Adds a template or replaces the one of the same name, built-in ones included, because modelos()
// fills the table before the assignment takes place.
void registraModelo(ModeloDialogo m) {
    std::string nome = m.nome;
    // Assigning to an existing key reuses the map node: a pointer from an earlier modelo() call
    // stays valid but then shows the new template, while references to its old controls do not
    // survive.
    modelos()[nome] = std::move(m);
}

// Gives null for an unknown name, so the caller must check. Names are compared exactly, case
// included. The pointer belongs to the table and stays valid as others are added, since std::map
// does not move its elements.
const ModeloDialogo* modelo(const std::string& cNome) {
    // find() is used because operator[] would add an empty template under a mistyped name and make
    // the lookup appear to succeed.
    auto it = modelos().find(cNome);
    return it == modelos().end() ? nullptr : &it->second;
}

}  // namespace kel::dialogos
