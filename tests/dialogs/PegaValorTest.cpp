// The amount entry: typed digits are cents, the keypad, the ways out, and the time-out.
#include <QClipboard>
#include <QKeyEvent>
#include <QGuiApplication>
#include <functional>

#include "Ambiente.h"
#include "src/common/Util.h"

namespace kel::teste {
namespace {

using gui::dialogo;

const char* const kTitulo = "Zurivudovud EDO -- Cancelamento";

bool aberto(QWidget* w) { return w && w->isVisible(); }

class PegaValorTeste : public TesteDialogos {};

TEST_F(PegaValorTeste, DigitosSaoCentavosEEnterConfirma) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) {
        EXPECT_EQ(texto(w, 4009), "CANCELAMENTO");
        EXPECT_EQ(texto(w, 5001), "Valor ?");
        EXPECT_EQ(texto(w, 5002), "");
        EXPECT_EQ(texto(w, 4002), "");
        EXPECT_EQ(controle<dialogos::Imagem>(w, 4014)->origem(), "IMAGEMPADRAO");
        EXPECT_EQ(controle(w, 4001)->font().pixelSize(), 16);
        EXPECT_TRUE(controle(w, 4001)->font().bold());
        EXPECT_EQ(controle(w, 5001)->font().pixelSize(), 22);
        EXPECT_EQ(controle(w, 5001)->font().weight(), QFont::Black);
        auto* campo = controle<dialogos::Entrada>(w, 4004);
        ASSERT_TRUE(campo);
        EXPECT_TRUE(campo->hasFocus());
        digita(w, 4004, "1");
        EXPECT_EQ(Trim(texto(w, 4004)), "0.01");
        digita(w, 4004, "25");
        EXPECT_EQ(Trim(texto(w, 4004)), "1.25");
        EXPECT_EQ(campo->cursorPosition(), campo->text().size()) << "caret at the end";
        teclaNaJanela(w, VK_RETURN);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 1.25);
    confere(r);
}

TEST_F(PegaValorTeste, EnterSemDigitosNadaFazELetrasSaoIgnoradas) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) {
        teclaNaJanela(w, VK_RETURN);
        ASSERT_TRUE(aberto(w)) << "Enter before any digit does nothing";
        digita(w, 4004, "1a2b3");
        EXPECT_EQ(Trim(texto(w, 4004)), "1.23");
        teclaNaJanela(w, VK_BACK);
        teclaNaJanela(w, VK_BACK);
        digita(w, 4004, "7");
        EXPECT_EQ(Trim(texto(w, 4004)), "0.17");
        QWidget* campo = controle(w, 4004);
        QGuiApplication::clipboard()->setText(QStringLiteral("999"));
        QKeyEvent colar(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
        QApplication::sendEvent(campo, &colar);
        tecla(campo, VK_END);
        tecla(campo, VK_LEFT);
        tecla(campo, VK_DELETE);
        EXPECT_EQ(Trim(texto(w, 4004)), "0.17") << "only typed digits change the amount";
        teclaNaJanela(w, VK_F12);
        teclaNaJanela(w, VK_ESCAPE);
        ASSERT_TRUE(aberto(w)) << "F12 and Esc do nothing";
        teclaNaJanela(w, VK_RETURN);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 0.17);
    confere(r);
}

TEST_F(PegaValorTeste, MilharesSeparadosPorVirgula) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) {
        digita(w, 4004, "123456789");
        EXPECT_EQ(Trim(texto(w, 4004)), "1,234,567.89");
        teclaNaJanela(w, VK_RETURN);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 1234567.89);
    confere(r);
}

// Every way out other than confirming gives 0, even with digits typed.
TEST_F(PegaValorTeste, SaidasSemConfirmarDaoZero) {
    const struct {
        const char* nome;
        std::function<void(QWidget*)> sai;
    } casos[] = {
        {"F11", [](QWidget* w) { teclaNaJanela(w, VK_F11); }},
        {"botao 6002", [](QWidget* w) { clica(w, 6002); }},
        {"caixa de fechar", [](QWidget* w) { w->close(); }},
        {"tempo esgotado", [](QWidget*) { disparaTempo(); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        gui::Roteiro r;
        r.espera(dialogo(kTitulo, [&](QWidget* w) {
            digita(w, 4004, "999");
            c.sai(w);
        }));
        EXPECT_EQ(PEGAVALOR("Cancelamento"), 0);
        confere(r);
    }
}

TEST_F(PegaValorTeste, TempoDepoisDeFecharNaoAlcancaODialogo) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) {
        digita(w, 4004, "5");
        teclaNaJanela(w, VK_RETURN);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 0.05);
    confere(r);
    disparaTempo();  // the registered action holds the closed dialog weakly
}

TEST_F(PegaValorTeste, TecladoNaTelaDaUnidadesEFechaNaHora) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) {
        digita(w, 4004, "9");
        clica(w, 6001);
    }));
    r.espera(dialogo("", [](QWidget* k) {
        EXPECT_EQ(k->objectName().toStdString(), "TECLADONUMERICO");
        QWidget* dono = k->parentWidget();
        EXPECT_EQ(Trim(texto(dono, 4004)), "0.00") << "opening the keypad resets the amount";
        for (int id : {4007, 4008, 4005}) clica(k, id);
        EXPECT_EQ(Trim(texto(dono, 4004)), "125.00") << "the caller sees the value as keys are pressed";
        clica(k, 4011);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 125.00);
    confere(r);
    EXPECT_EQ(tons.size(), 3u);
}

TEST_F(PegaValorTeste, TecladoComDecimaisArredondaParaCentavos) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) { clica(w, 6001); }));
    r.espera(dialogo("", [](QWidget* k) {
        for (int id : {4007, 4013, 4008, 4009, 4005}) clica(k, id);  // 1.235
        clica(k, 4011);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 1.24);
    confere(r);
}

TEST_F(PegaValorTeste, DepoisDoSairDoTecladoADigitacaoRecomecaDoNada) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) {
        digita(w, 4004, "9");
        clica(w, 6001);
        // the keypad's loop has ended when the click returns
        EXPECT_TRUE(aberto(w)) << "a zero amount after the keypad keeps the dialog open";
        digita(w, 4004, "5");
        EXPECT_EQ(Trim(texto(w, 4004)), "0.05");
        teclaNaJanela(w, VK_RETURN);
    }));
    r.espera(dialogo("", [](QWidget* k) {
        clica(k, 4007);
        clica(k, 4010);
    }));
    EXPECT_DOUBLE_EQ(PEGAVALOR("Cancelamento"), 0.05);
    confere(r);
}

TEST_F(PegaValorTeste, TempoComTecladoAbertoFechaOsDoisEDaZero) {
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [](QWidget* w) { clica(w, 6001); }));
    r.espera(dialogo("", [](QWidget* k) {
        clica(k, 4007);
        disparaTempo();
    }));
    EXPECT_EQ(PEGAVALOR("Cancelamento"), 0);
    confere(r);
}

}  // namespace
}  // namespace kel::teste
