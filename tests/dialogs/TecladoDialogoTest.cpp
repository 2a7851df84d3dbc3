// The keypad dialog over an entry field: numeric and text modes, leaving, the entry's
// validation, the keyboard, and its place on the screen.
#include <QGuiApplication>
#include <QScreen>

#include "Ambiente.h"

namespace kel::teste {
namespace {

using gui::dialogo;

// A host dialog with one entry and a keypad button, as the transaction screens have.
class TecladoTeste : public TesteDialogos {
protected:
    static void SetUpTestSuite() {
        dialogos::ModeloDialogo m{"TESTE_TECLADO", "Hospedeiro", 300, 120, {}};
        dialogos::ControleModelo e;
        e.id = 4004;
        e.tipo = dialogos::TipoControle::Entrada;
        e.x = 10, e.y = 10, e.w = 150, e.h = 30;
        dialogos::ControleModelo b;
        b.id = 6001;
        b.tipo = dialogos::TipoControle::Botao;
        b.x = 170, b.y = 10, b.w = 80, b.h = 30;
        b.texto = "Touch";
        m.controles = {e, b};
        dialogos::registraModelo(m);
    }

    // Runs the host with the keypad on `valor`; `noTeclado` drives the keypad.
    template <class V>
    bool roda(V& valor, double limite, std::function<void(QWidget*)> noTeclado,
              std::function<bool()> validacao = {}, int hostY = -1) {
        bool r = false;
        dialogos::Dialogo host("TESTE_TECLADO");
        auto* campo = host.entrada(4004);
        campo->liga(&valor);
        campo->validacao = std::move(validacao);
        host.botao(6001)->setAcao([&] {
            r = TECLADOTOUCH(campo, &host, valor, limite);
            focoNoCampo = host.focusWidget() == campo;
            host.accept();
        });
        if (hostY >= 0) host.move(20, hostY);
        gui::Roteiro roteiro;
        roteiro.espera(dialogo("Hospedeiro", [](QWidget* w) { clica(w, 6001); }));
        roteiro.espera(dialogo("", std::move(noTeclado)));
        host.executa(hostY < 0);
        confere(roteiro);
        return r;
    }
    bool focoNoCampo = false;
};

void teclas(QWidget* k, std::initializer_list<int> ids) {
    for (int id : ids) clica(k, id);
}

TEST_F(TecladoTeste, TextoDeSeisAceitaSeisEOkDevolveComoEsta) {
    std::string v = "ABCDEF";
    EXPECT_TRUE(roda(v, 0, [&](QWidget* k) {
        EXPECT_EQ(v, "      ") << "opening resets the text to blanks of the limit";
        teclas(k, {4007, 4008, 4009, 4004, 4005, 4006, 4001});
        clica(k, 4011);
    }));
    EXPECT_EQ(v, "123456");
    EXPECT_TRUE(focoNoCampo);
}

TEST_F(TecladoTeste, TextoCurtoVoltaPreenchidoEPontoNaoMudaNada) {
    std::string v(6, ' ');
    EXPECT_TRUE(roda(v, 0, [&](QWidget* k) {
        teclas(k, {4007, 4013, 4008});
        EXPECT_EQ(v, "12");
        clica(k, 4011);
    }));
    EXPECT_EQ(v, "12    ");
    EXPECT_EQ(tons.size(), 3u) << "the point still sounds the key tone";
}

TEST_F(TecladoTeste, SairDepoisDeTeclasZeraEDevolveFalso) {
    double n = 42;
    EXPECT_FALSE(roda(n, 0, [&](QWidget* k) {
        teclas(k, {4007, 4008});
        EXPECT_DOUBLE_EQ(n, 12);
        clica(k, 4010);
    }));
    EXPECT_DOUBLE_EQ(n, 0);
    std::string t = "XYZ";
    EXPECT_FALSE(roda(t, 0, [&](QWidget* k) {
        clica(k, 4007);
        clica(k, 4010);
    }));
    EXPECT_EQ(t, "   ");
}

TEST_F(TecladoTeste, AcimaDoLimiteOOkTocaGraveEFicaAberto) {
    double n = 0;
    EXPECT_TRUE(roda(n, 100, [&](QWidget* k) {
        teclas(k, {4007, 4005, 4012});  // 1 5 0: the third key is ignored
        EXPECT_DOUBLE_EQ(n, 15);
        teclas(k, {4014});  // "00" -> 1500 is over the limit too
        EXPECT_DOUBLE_EQ(n, 15);
        clica(k, 4011);
    }));
    EXPECT_DOUBLE_EQ(n, 15);
}

TEST_F(TecladoTeste, ValidacaoDoCampoRecusaMesmoComOk) {
    double n = 0;
    int validacoes = 0;
    EXPECT_FALSE(roda(
        n, 0,
        [](QWidget* k) {
            clica(k, 4009);
            clica(k, 4011);
        },
        [&] {
            ++validacoes;
            return false;
        }));
    EXPECT_EQ(validacoes, 1);
    EXPECT_DOUBLE_EQ(n, 3);
    EXPECT_TRUE(focoNoCampo);
}

TEST_F(TecladoTeste, TecladoFisicoComSeparadorDoTecladoNumerico) {
    double n = 0;
    EXPECT_TRUE(roda(n, 0, [&](QWidget* k) {
        tecla(k, VK_NUMPAD0 + 1);
        tecla(k, '2');
        tecla(k, VK_ABNT_C2);
        tecla(k, VK_OEM_PERIOD);
        tecla(k, VK_NUMPAD0 + 5);
        tecla(k, 'A');
        tecla(k, VK_ESCAPE);  // Esc does not close it
        EXPECT_DOUBLE_EQ(n, 12.5);
        tecla(k, VK_BACK);
        EXPECT_DOUBLE_EQ(n, 0) << "Backspace clears the whole buffer";
        tecla(k, '7');
        ASSERT_TRUE(k->isVisible());
        clica(k, 4011);
    }));
    EXPECT_DOUBLE_EQ(n, 7);
}

TEST_F(TecladoTeste, AbreAoLadoDoCampoDentroDaTela) {
    const QRect tela = QGuiApplication::primaryScreen()->geometry();
    double n = 0;
    roda(
        n, 0,
        [&](QWidget* k) {
            QWidget* campo = controle(k->parentWidget(), 4004);
            const QPoint canto = campo->mapToGlobal(QPoint(campo->width(), 0));
            EXPECT_EQ(k->x(), canto.x());
            EXPECT_EQ(k->y() + k->height(), tela.height()) << "moved up to the screen's bottom";
            clica(k, 4010);
        },
        {}, tela.height() - 60);
}

}  // namespace
}  // namespace kel::teste
