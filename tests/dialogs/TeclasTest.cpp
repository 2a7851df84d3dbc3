// Key events to Windows key codes, and the hot-key dispatcher.
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

#include "Ambiente.h"

namespace kel::teste {
namespace {

TEST(CodigoDeTecla, EventosQtViramCodigosDoWindows) {
    const struct {
        Qt::Key k;
        Qt::KeyboardModifiers m;
        int vk;
    } casos[] = {
        {Qt::Key_0, Qt::NoModifier, 48},     {Qt::Key_9, Qt::NoModifier, 57},
        {Qt::Key_0, Qt::KeypadModifier, 96}, {Qt::Key_7, Qt::KeypadModifier, 103},
        {Qt::Key_Return, Qt::NoModifier, 13}, {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Backspace, Qt::NoModifier, 8}, {Qt::Key_Space, Qt::NoModifier, 32},
        {Qt::Key_End, Qt::NoModifier, 35},   {Qt::Key_F2, Qt::NoModifier, 113},
        {Qt::Key_F3, Qt::NoModifier, 114},   {Qt::Key_F8, Qt::NoModifier, 119},
        {Qt::Key_F11, Qt::NoModifier, 122},  {Qt::Key_F12, Qt::NoModifier, 123},
        {Qt::Key_Period, Qt::NoModifier, 190}, {Qt::Key_Period, Qt::KeypadModifier, 194},
        {Qt::Key_Comma, Qt::KeypadModifier, 194}, {Qt::Key_A, Qt::ControlModifier, 65},
        {Qt::Key_Down, Qt::NoModifier, 40},  {Qt::Key_Exclam, Qt::ShiftModifier, 0},
    };
    for (const auto& c : casos) {
        QKeyEvent e(QEvent::KeyPress, c.k, c.m);
        EXPECT_EQ(dialogos::teclaVirtual(e), c.vk) << c.k;
    }
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(dialogos::caracterDe(a), 'a');
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F11, Qt::NoModifier);
    EXPECT_EQ(dialogos::caracterDe(f), 0);
    QKeyEvent c(QEvent::KeyPress, Qt::Key_Ccedilla, Qt::NoModifier, QString(QChar(0xE7)));
    EXPECT_EQ(dialogos::caracterDe(c), 0xE7) << "characters are Windows-1252 codes";
}

class TeclasAtalhoTeste : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        for (const char* n : {"Imprimir", "Encerrar", "Marcar"}) {
            auto* b = new QPushButton(QString::fromLatin1(n), &janela);
            QObject::connect(b, &QPushButton::clicked, [this, n] { clicados.push_back(n); });
            botoes.set(n, b);
        }
    }
    QWidget janela;
    MapaBotoes botoes;
    std::vector<std::string> clicados;
};

TEST_F(TeclasAtalhoTeste, SoAPrimeiraLinhaDaTeclaConta) {
    const TeclasAtalho t{{VK_F3, "Imprimir", ""}, {VK_F3, "Encerrar", ""}, {VK_F11, "Encerrar", ""}};
    CLICABOTAOCONFORMETECLA(VK_F3, botoes, t, Qt::NoModifier);
    CLICABOTAOCONFORMETECLA(VK_F11, botoes, t, Qt::NoModifier);
    CLICABOTAOCONFORMETECLA(VK_F2, botoes, t, Qt::NoModifier);
    EXPECT_EQ(clicados, (std::vector<std::string>{"Imprimir", "Encerrar"}));
}

TEST_F(TeclasAtalhoTeste, ModificadoresNomeadosPrecisamEstarPresos) {
    const struct {
        const char* mods;
        Qt::KeyboardModifiers presos;
        bool clica;
    } casos[] = {
        {"C", Qt::NoModifier, false},
        {"C", Qt::ControlModifier, true},
        {"c", Qt::ControlModifier | Qt::ShiftModifier, true},  // what a row does not name is not looked at
        {"CA", Qt::ControlModifier, false},
        {"ca", Qt::ControlModifier | Qt::AltModifier, true},
        {"S", Qt::ShiftModifier, true},
        {"", Qt::AltModifier, true},
    };
    for (const auto& c : casos) {
        clicados.clear();
        CLICABOTAOCONFORMETECLA(VK_F3, botoes, {{VK_F3, "Imprimir", c.mods}}, c.presos);
        EXPECT_EQ(clicados.size(), c.clica ? 1u : 0u) << c.mods << " " << int(c.presos);
    }
}

TEST_F(TeclasAtalhoTeste, BotaoEscondidoDesabilitadoOuAusenteNaoEPressionado) {
    botoes.find("Imprimir")->data()->hide();
    botoes.find("Encerrar")->data()->setEnabled(false);
    const TeclasAtalho t{{VK_F3, "Imprimir", ""}, {VK_F11, "Encerrar", ""}, {VK_F2, "Nenhum", ""}};
    for (int k : {VK_F3, VK_F11, VK_F2}) CLICABOTAOCONFORMETECLA(k, botoes, t, Qt::NoModifier);
    CLICABOTAOCONFORMETECLA(VK_SPACE, botoes, {}, Qt::NoModifier);
    EXPECT_TRUE(clicados.empty());
}

}  // namespace
}  // namespace kel::teste
