// Numbers read by the keypad and typed into numeric fields under a decimal-comma locale, as
// a shop runs: the point (or the picture's own mark) is the decimal mark all the same.
#include <QTest>

#include "Ambiente.h"
#include "support/LocaleVirgula.h"

namespace kel::teste {
namespace {

class NumerosComVirgula : public TesteDialogos {};

TEST_F(NumerosComVirgula, BufferDoTeclado) {
    KEL_COM_LOCALE_VIRGULA(local);
    const struct {
        const char* buffer;
        double valor;
    } casos[] = {{"1.25", 1.25}, {"12.", 12}, {".5", 0.5}, {"12500", 12500}, {"", 0}};
    for (const auto& c : casos) EXPECT_DOUBLE_EQ(valorDoBuffer(c.buffer), c.valor) << c.buffer;
}

TEST_F(NumerosComVirgula, CampoNumerico) {
    KEL_COM_LOCALE_VIRGULA(local);
    const struct {
        const char* picture;
        const char* digitado;
        double valor;
    } casos[] = {
        {"", "12.50", 12.5},
        {"", "-3.75", -3.75},
        {"@E 999,999.99", "1.234,56", 1234.56},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        double valor = 0;
        dialogos::Entrada campo;
        campo.liga(&valor, c.picture);
        campo.clear();
        QTest::keyClicks(&campo, QString::fromLatin1(c.digitado));
        EXPECT_DOUBLE_EQ(valor, c.valor);
    }
}

}  // namespace
}  // namespace kel::teste
