// The password prompt.
#include <functional>
#include <memory>

#include "Ambiente.h"
#include "support/AlertasGravados.h"

namespace kel::teste {
namespace {

using gui::dialogo;

const char* const kTitulo = "Zurivudovud EDO -- Função ESTORNO";

class SenhaTeste : public TesteDialogos {
protected:
    void SetUp() override {
        TesteDialogos::SetUp();
        instalaAlertas(alertas);
    }
    std::shared_ptr<AlertasGravados> alertas = std::make_shared<AlertasGravados>();
};

TEST_F(SenhaTeste, Casos) {
    const struct {
        const char* nome;
        const char* senha;
        std::function<void(QWidget*)> acao;
        bool esperado;
        std::size_t alertas;
    } casos[] = {
        {"minusculas digitadas viram maiusculas", "ABC123",
         [](QWidget* w) {
             digita(w, 4001, "abc123");
             teclaNaJanela(w, VK_RETURN);
         },
         true, 0},
        {"brancos no fim sao tirados", "ABC123",
         [](QWidget* w) {
             digita(w, 4001, "abc123   ");
             clica(w, 6001);
         },
         true, 0},
        {"esperada com minuscula nunca casa", "Abc1",
         [](QWidget* w) {
             digita(w, 4001, "Abc1");
             teclaNaJanela(w, VK_RETURN);
             ASSERT_TRUE(w->isVisible());
             clica(w, 6002);
         },
         false, 1},
        {"esperada com branco no inicio nunca casa", " ABC",
         [](QWidget* w) {
             digita(w, 4001, " abc");
             clica(w, 6001);
             ASSERT_TRUE(w->isVisible());
             clica(w, 6002);
         },
         false, 1},
        {"errada limpa o campo e a certa depois passa", "ABC123",
         [](QWidget* w) {
             digita(w, 4001, "xyz");
             teclaNaJanela(w, VK_RETURN);
             ASSERT_TRUE(w->isVisible());
             EXPECT_EQ(texto(w, 4001), "");
             EXPECT_EQ(w->focusWidget(), controle(w, 4001));
             digita(w, 4001, "abc123");
             clica(w, 6001);
         },
         true, 1},
        {"Tab com errada nao deixa o campo", "ABC",
         [](QWidget* w) {
             digita(w, 4001, "zz");
             teclaNaJanela(w, VK_TAB);
             ASSERT_TRUE(w->isVisible());
             EXPECT_EQ(w->focusWidget(), controle(w, 4001));
             digita(w, 4001, "abc");
             teclaNaJanela(w, VK_TAB);
         },
         true, 1},
        {"cancelar com a certa digitada", "ABC123",
         [](QWidget* w) {
             digita(w, 4001, "abc123");
             clica(w, 6002);
         },
         false, 0},
        {"no maximo vinte caracteres", "ABCDEFGHIJKLMNOPQRST",
         [](QWidget* w) {
             digita(w, 4001, "abcdefghijklmnopqrstuvwxy");
             EXPECT_EQ(texto(w, 4001).size(), 20u);
             teclaNaJanela(w, VK_RETURN);
         },
         true, 0},
        {"caixa de fechar", "ABC",
         [](QWidget* w) {
             digita(w, 4001, "abc");
             w->close();
         },
         false, 0},
        {"Esc nao fecha", "ABC",
         [](QWidget* w) {
             teclaNaJanela(w, VK_ESCAPE);
             ASSERT_TRUE(w->isVisible());
             clica(w, 6002);
         },
         false, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        alertas->caixas.clear();
        gui::Roteiro r;
        r.espera(dialogo(kTitulo, c.acao));
        EXPECT_EQ(ACESSOVALIDO(kTitulo, c.senha), c.esperado);
        confere(r);
        ASSERT_EQ(alertas->caixas.size(), c.alertas);
        for (const auto& a : alertas->caixas) {
            EXPECT_EQ(a.texto, "Senha incorreta!!");
            EXPECT_EQ(a.titulo, "");
            EXPECT_EQ(a.icone, Icone::Exclamacao);
        }
    }
}

TEST_F(SenhaTeste, EntradaMascaradaESemTempoEsgotado) {
    int outraAcao = 0;
    SETACAOTEMPOTERMINARTRANSACAO([&] { ++outraAcao; });
    gui::Roteiro r;
    r.espera(dialogo(kTitulo, [&](QWidget* w) {
        EXPECT_EQ(texto(w, 5001), "Senha :");
        auto* campo = controle<QLineEdit>(w, 4001);
        EXPECT_EQ(campo->echoMode(), QLineEdit::Password);
        digita(w, 4001, "segredo");
        disparaTempo();
        EXPECT_EQ(outraAcao, 1) << "the prompt registers nothing of its own";
        ASSERT_TRUE(w->isVisible());
        clica(w, 6002);
    }));
    EXPECT_FALSE(ACESSOVALIDO(kTitulo, "SEGREDO1"));
    confere(r);
    for (const auto& v : r.vistos()) EXPECT_EQ(v.find("SEGREDO"), std::string::npos) << v;
}

}  // namespace
}  // namespace kel::teste
