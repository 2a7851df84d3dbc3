// Pictures of the amount entry, the option list and the keypad, saved under the build
// folder for people to look at.
#include <QDir>
#include <QImage>
#include <cstdlib>

#include "Ambiente.h"

namespace kel::teste {
namespace {

using gui::dialogo;

QString pastaCapturas() {
    const char* b = std::getenv("KEL_BINARY_DIR");
    QDir d(QString::fromLocal8Bit(b ? b : "."));
    d.mkpath(QStringLiteral("capturas"));
    return d.filePath(QStringLiteral("capturas"));
}

bool salva(QWidget* w, const char* nome) {
    const QString arq = pastaCapturas() + "/" + nome;
    return w->grab().save(arq, "PNG") && !QImage(arq).isNull();
}

class CapturaTeste : public TesteDialogos {};

TEST_F(CapturaTeste, ValorListaETecladoEmPng) {
    {
        gui::Roteiro r;
        r.espera(dialogo("Zurivudovud EDO -- Venda Avulsa", [](QWidget* w) {
            digita(w, 4004, "123456");
            EXPECT_TRUE(salva(w, "pegavalor.png"));
            clica(w, 6001);  // returns once the keypad has closed
            clica(w, 6002);
        }));
        r.espera(dialogo("", [](QWidget* k) {
            clica(k, 4007);
            EXPECT_TRUE(salva(k, "teclado.png"));
            clica(k, 4010);
        }));
        EXPECT_EQ(PEGAVALOR("Venda Avulsa"), 0);
        confere(r);
    }

    std::vector<std::string> opcoes;
    for (const char* o : {"Nutricash - MaxiFrota", "TicketCar", "ValeCard", "Outros Cartões de Voucher"})
        opcoes.push_back(o);
    for (int i = 5; i <= 11; ++i) opcoes.push_back("Opção " + std::to_string(i));
    {
        gui::Roteiro s;
        s.espera(dialogo("Cartões Especiais", [](QWidget* w) {
            teclaNaJanela(w, VK_DOWN);
            EXPECT_TRUE(salva(w, "seleciona.png"));
            clica(w, 6002);
        }));
        EXPECT_EQ(SELECIONA("Cartões Especiais", "Cartão", opcoes), 0);
        confere(s);
    }
    {
        gui::Roteiro t;
        t.espera(dialogo("Zurivudovud EDO -- CONFIGURADOR", [](QWidget* w) {
            digita(w, 4001, "abc");
            EXPECT_TRUE(salva(w, "senha.png"));
            clica(w, 6002);
        }));
        EXPECT_FALSE(ACESSOVALIDO("Zurivudovud EDO -- CONFIGURADOR", "X"));
        confere(t);
    }
}

}  // namespace
}  // namespace kel::teste
