// The selection of brands and products in Qt, offscreen, driven through its controls by id:
// Space marks and moves down, Ok confirms a list with a mark and refuses one without, Sair
// and F11 leave the caller's list as it was.
#include <QDir>
#include <QImage>
#include <cstdlib>
#include <optional>

#include "../dialogs/Ambiente.h"
#include "src/config/EstadoConfiguracao.h"
#include "src/dialogs/Bandeiras.h"
#include "src/dialogs/SelecaoDados.h"
#include "src/dialogs/Teclas.h"
#include "support/AlertasGravados.h"

namespace kel::teste {
namespace {

Lista tresLinhas() {
    return {Valor(Lista{Valor(" "), Valor(1), Valor("VISA")}), Valor(Lista{Valor(" "), Valor(2), Valor("MASTERCARD")}),
            Valor(Lista{Valor("*"), Valor(7), Valor("ELO")})};
}

std::string marcas(const Lista& l) {
    std::string r;
    for (const Valor& v : l) r += selecao::marcada(v) ? '*' : '.';
    return r;
}

class SelecaoDadosQt : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        volta = trocaOperadorQt();
        caixas.emplace();
    }
    void TearDown() override {
        caixas.reset();
        volta = Restaura();
        TesteDialogos::TearDown();
    }
    // Runs the selection over `lista`; `faz` drives the dialog once shown.
    void seleciona(Lista& lista, const std::string& tipo, std::function<void(QWidget*)> faz) {
        gui::Roteiro r;
        r.espera(gui::dialogo(selecao::titulo(tipo), std::move(faz)));
        SELECIONADADOS(lista, tipo);
        confere(r);
    }
    Restaura volta;
    std::optional<ComAlertas> caixas;
};

TEST_F(SelecaoDadosQt, EspacoMarcaEDesceOkDevolveALista) {
    Lista lista = tresLinhas();
    seleciona(lista, selecao::kBandeiras, [&](QWidget* d) {
        EXPECT_EQ(d->windowTitle().toStdString(), "Sele\xC3\xA7\xC3\xA3o de Bandeiras");
        auto* g = controle<dialogos::Grade>(d, 101);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->nLinhas(), 3);
        EXPECT_EQ(g->coluna(1).cabecalho, "Marca");
        EXPECT_EQ(g->coluna(2).cabecalho, "C\xF3\x64.");
        EXPECT_EQ(g->coluna(3).cabecalho, "Nome da Bandeira");
        EXPECT_EQ(g->coluna(1).bitmap(3), "MARCADO");
        EXPECT_EQ(g->coluna(1).bitmap(1), "DESMARCADO");
        // zebra: odd rows 0xFDD3BD, even rows 0xFFECE0 (Windows colour values), black text
        EXPECT_EQ(g->coresDaLinha(1).second, dialogos::corWindows(0xFDD3BD));
        EXPECT_EQ(g->coresDaLinha(2).second, dialogos::corWindows(0xFFECE0));
        EXPECT_EQ(g->coresDaLinha(2).first, dialogos::PRETO);
        EXPECT_EQ(g->linhaAtual(), 1);
        tecla(g, VK_SPACE);
        EXPECT_EQ(g->linhaAtual(), 2);
        tecla(g, VK_SPACE);
        clica(d, 4001);  // the button marks too: row 3 unmarked
        EXPECT_EQ(lista[0].lista()[0].texto(), " ");  // the caller's list waits for Ok
        tecla(g, VK_F12);
    });
    EXPECT_EQ(marcas(lista), "**.");
    EXPECT_TRUE((*caixas)->caixas.empty());
}

TEST_F(SelecaoDadosQt, OkSemMarcaRecusadoESairNaoMuda) {
    const struct {
        const char* tipo;
        const char* titulo;
        const char* coluna;
        const char* alerta;
        const char* tituloAlerta;
        int sai;  // the way out after the refusal: F11 or the button
    } casos[] = {
        {"Bandeiras", "Sele\xE7\xE3o de Bandeiras", "Nome da Bandeira", "Nenhuma Bandeira marcada!",
         "Sele\xE7\xE3o de Bandeiras", VK_F11},
        {"ValeCard", "Sele\xE7\xE3o de Produtos - ValeCard", "Descri\xE7\xE3o do Produto", "Nenhum Produto marcado!",
         "Sele\xE7\xE3o de Produtos", 0},
    };
    for (const auto& c : casos) {
        (*caixas)->caixas.clear();
        Lista lista = tresLinhas();
        seleciona(lista, c.tipo, [&](QWidget* d) {
            EXPECT_EQ(gui::deQt(d->windowTitle()), c.titulo);
            auto* g = controle<dialogos::Grade>(d, 101);
            EXPECT_EQ(g->coluna(3).cabecalho, c.coluna);
            g->setLinhaAtual(3);
            tecla(g, VK_SPACE);  // the only mark goes
            clica(d, 4002);
            ASSERT_EQ((*caixas)->caixas.size(), 1u);
            EXPECT_EQ((*caixas)->caixas[0].texto, c.alerta);
            EXPECT_EQ((*caixas)->caixas[0].titulo, c.tituloAlerta);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->focusWidget(), g);
            tecla(g, VK_SPACE);  // marked again, then left anyway
            if (c.sai)
                tecla(g, c.sai);
            else
                clica(d, 4003);
        });
        EXPECT_EQ(marcas(lista), "..*") << c.tipo;
    }
}

// The full brand table in the dialog, for a person to look at.
TEST_F(SelecaoDadosQt, CapturaDaTabelaDeBandeiras) {
    Lista lista = marcaCodigos(LISTABANDEIRAS(), "001002", 3);
    seleciona(lista, selecao::kBandeiras, [&](QWidget* d) {
        const char* b = std::getenv("KEL_BINARY_DIR");
        QDir dir(QString::fromLocal8Bit(b ? b : "."));
        dir.mkpath(QStringLiteral("capturas"));
        const QString arq = dir.filePath(QStringLiteral("capturas/selecao_bandeiras.png"));
        EXPECT_TRUE(d->grab().save(arq, "PNG") && !QImage(arq).isNull());
        clica(d, 4003);
    });
}

}  // namespace
}  // namespace kel::teste
