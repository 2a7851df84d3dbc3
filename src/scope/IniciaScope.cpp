#include "src/scope/IniciaScope.h"

#include <cstdio>
#include <functional>

#include "src/common/Configuracao.h"
#include "src/common/Relogio.h"
#include "src/dialogs/DialogosQt.h"
#include "src/dialogs/Teclas.h"
#include "src/pdv/VendaPdv.h"
#include "src/scope/ConexaoScope.h"
#include "src/scope/FluxoScope.h"
#include "src/scope/ScopeApi.h"
#include "src/scope/ScopeRetornos.h"

namespace kel {

namespace {

constexpr int kPausaEntreExecucoesMs = 200;

// The brand dialog's results.
constexpr int kSeleciona = 1;
constexpr int kSair = 2;
constexpr int kCodigoBarras = 5;

void registraModeloBandeira() {
    using dialogos::ControleModelo;
    using T = dialogos::TipoControle;
    if (dialogos::modelo("SELECIONABANDEIRA")) return;
    auto controle = [](int id, T tipo, int x, int y, int w, int h) {
        ControleModelo c;
        c.id = id;
        c.tipo = tipo;
        c.x = x;
        c.y = y;
        c.w = w;
        c.h = h;
        return c;
    };
    auto botao = [&](int id, int x, int y, int w, int h, const char* texto, const char* bitmap) {
        ControleModelo c = controle(id, T::Botao, x, y, w, h);
        c.texto = texto;
        c.bitmap = bitmap;
        c.textoAoLado = true;
        return c;
    };
    dialogos::registraModelo({"SELECIONABANDEIRA",
                              "Selecione",
                              600,
                              460,
                              {
                                  controle(101, T::Grade, 8, 8, 584, 340),
                                  controle(4002, T::Texto, 8, 352, 584, 24),
                                  botao(6001, 8, 384, 186, 60, "Seleciona", "OK"),
                                  botao(6002, 206, 384, 186, 60, "   Código de Barras", "CODBARRAS"),
                                  botao(6003, 404, 384, 188, 60, "Sair", "CANCEL"),
                              }});
}

// A Windows colour value (blue in the high byte) as a colour.
dialogos::Cor corWindows(long v) { return {static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF)}; }

// The shape every starter shares: session, start in the library, the flow, and again for
// as long as the operator asks after a failure. `inicia` starts the operation and gives
// the start code; `fluxo` runs the flow and gives its result.
bool executa(const std::function<RetornoScope()>& inicia, const std::function<int32_t()>& fluxo,
             const std::function<bool()>& antesDeIniciar = {}) {
    for (;;) {
        if (!ABRESESSAOTEF()) return false;
        if (antesDeIniciar && !antesDeIniciar()) return false;
        const RetornoScope codigo = inicia();
        if (!ACAOREALIZADACOMSUCESSO(codigo)) EXIBEMENSAGEMDEERRO(codigo);
        const int32_t resultado = fluxo();
        relogio::espera(kPausaEntreExecucoesMs);
        if (!REINICIARTRANSACAO(resultado)) return resultado == scope::SUCESSO;
    }
}

}  // namespace

GanchosIniciaScope& ganchosIniciaScope() {
    static GanchosIniciaScope g;
    return g;
}

bool PROCESSACARTAODEDEBITOSCOPE(const std::string& cCentavos, const std::string& cValorTela,
                                 RetornoTransacao& hRetorno, int nAVista, const std::string& cTitulo) {
    const std::string titulo = cTitulo.empty() ? titulo::CartaoDebito : cTitulo;
    return executa([&] { return SCOPECOMPRACARTAODEBITO(cCentavos); },
                   [&] {
                       return PROCESSATRANSACAO(titulo, hRetorno, nAVista, nullptr, nullptr, cValorTela, 0, false, "D");
                   });
}

bool PROCESSACARTAODECREDITOSCOPE(const std::string& cCentavos, const std::string& cValorTela,
                                  RetornoTransacao& hRetorno, int nAVista, int& nTipoVenda, int nParcelas,
                                  bool lParcelado) {
    return executa([&] { return SCOPECOMPRACARTAOCREDITO(cCentavos, ""); },
                   [&] {
                       // The type goes by reference, so what the operator set in one run is
                       // offered again in the next.
                       return PROCESSATRANSACAO(titulo::CartaoCredito, hRetorno, nAVista, nullptr, &nTipoVenda,
                                                cValorTela, nParcelas, lParcelado, "C");
                   });
}

bool PROCESSACARTEIRASDIGITAIS(const std::string& cCentavos, const std::string& cValorTela,
                               RetornoTransacao& hRetorno) {
    return executa(
        [&] {
            RetornoScope c = SCOPECARTEIRAVIRTUALEX(0, 0);
            if (!ACAOREALIZADACOMSUCESSO(c)) c = SCOPECOMPRACARTAOVIRTUAL(0, 0, std::nullopt, 0);
            if (ACAOREALIZADACOMSUCESSO(c)) VERIFICASEPOSSUIMELHORTAXA(cCentavos, false);
            return c;
        },
        [&] { return PROCESSATRANSACAO(titulo::CarteirasDigitais, hRetorno, 1, nullptr, nullptr, cValorTela); });
}

bool PAGAMENTOCONTASCOPE(RetornoTransacao& hRetorno) {
    int bandeira = 0;
    return executa([&] { return SCOPEPAGAMENTO(0, bandeira); },
                   [&] { return PROCESSATRANSACAO(titulo::PagamentoConta, hRetorno); },
                   [&] { return SELECIONOUBANDEIRA(bandeira); });
}

bool SELECIONOUBANDEIRA(int& nBandeira) {
    nBandeira = 0;
    const std::vector<Bandeira> bandeiras = OBTEMBANDEIRAS();
    if (bandeiras.empty()) return true;

    Lista linhas;
    for (const auto& [codigo, nome] : bandeiras) linhas.emplace_back(Lista{Valor(codigo), Valor(nome)});
    registraModeloBandeira();
    dialogos::Dialogo dlg("SELECIONABANDEIRA");
    dlg.setTitulo("Selecione");
    dialogos::Grade* oBrw = dlg.grade(101);
    oBrw->setFont(dialogos::fonte("Arial", 26, true));
    oBrw->adicionaColuna(1, "Cód.", 80, dialogos::Alinhamento::Direita).alinhamentoDado = dialogos::Alinhamento::Direita;
    oBrw->adicionaColuna(2, "Nome da Bandeira", 100, dialogos::Alinhamento::Esquerda);
    CONFIGURAXBROWSEDEARRAY(oBrw);
    oBrw->setAlturaLinha(37);
    oBrw->bClrStd = [oBrw] {
        const bool par = oBrw->linhaPintada() % 2 == 0;
        return dialogos::Cores{dialogos::PRETO, corWindows(par ? 16772320 : 16634813)};
    };
    oBrw->setArray(&linhas);
    if (QWidget* busca = dlg.controle(4002)) busca->setEnabled(false);

    int resultado = 0;
    MapaBotoes hBotoes;
    auto liga = [&](int id, const char* nome, int r) {
        dialogos::Botao* b = dlg.botao(id);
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
    if (dlg.fechadoPorTempo()) resultado = kSair;
    if (resultado == kSeleciona) {
        const int linha = oBrw->linhaAtual();
        if (linha >= 1 && linha <= static_cast<int>(bandeiras.size())) nBandeira = bandeiras[linha - 1].first;
    }
    // Closed any other way than its buttons counts as "Sair" too.
    return resultado == kSeleciona || resultado == kCodigoBarras;
}

std::vector<Bandeira> OBTEMBANDEIRAS() {
    std::vector<Bandeira> r;
    const auto& tabela = ganchosIniciaScope().tabelaBandeiras;
    if (!tabela) return r;
    const std::vector<Bandeira> todas = tabela();
    const std::string codigos = config::ler("PRN", "Bandeiras", std::string());
    for (std::size_t i = 0; i + 3 <= codigos.size(); i += 3) {
        const std::string codigo = codigos.substr(i, 3);
        for (const auto& b : todas) {
            char tres[16];
            std::snprintf(tres, sizeof tres, "%03d", b.first);
            if (codigo == tres) {
                r.push_back(b);
                break;
            }
        }
    }
    return r;
}

}  // namespace kel
