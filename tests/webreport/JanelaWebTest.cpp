// The program's own browser window on a loopback page: its title, its button bar, and the
// buttons acting without any error (going back on the first page included).
#include <gtest/gtest.h>

#ifdef KEL_COM_WEBENGINE
#include <unistd.h>

#include <QApplication>
#include <QPointer>
#include <QToolButton>
#include <QWebEngineView>
#include <cstdlib>

#include "fakes/ServidorHttp.h"
#include "platform/gui/Aplicacao.h"
#include "platform/gui/PonteQt.h"
#include "src/app/RelatorioWeb.h"
#include "src/common/Relogio.h"
#include "support/AlertasGravados.h"
#include "support/AplicacaoTeste.h"

namespace kel::teste {
namespace {

bool ate(const std::function<bool()>& pronto, int limiteMs = 15000) {
    const auto fim = relogio::msMonotonico() + limiteMs;
    while (!pronto()) {
        if (relogio::msMonotonico() > fim) return false;
        gui::esperaServindo(10);
    }
    return true;
}

QWidget* janelaWeb() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "RELATORIOWEB" && w->isVisible()) return w;
    return nullptr;
}

class JanelaWeb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The browser's sandbox refuses to start as root (the test machines run as root);
        // nothing here leaves the loopback interface.
        if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-proxy-server", 0);
        garanteAplicacao();
    }
    ComAlertas alertas{false};  // any message box fails the test
};

// The page's loads; the browser may also ask for a site icon on its own, at any moment.
std::size_t paginas(const fakes::ServidorHttp& srv) {
    std::size_t n = 0;
    for (const auto& r : srv.requisicoes())
        if (r.caminho == "/relatorio") ++n;
    return n;
}

TEST_F(JanelaWeb, BotoesAgemSemErro) {
#ifdef KEL_SANITIZADO
    GTEST_SKIP() << "Qt's web engine aborts under the address sanitizer (its own allocations)";
#endif
    fakes::ServidorHttp srv;
    srv.responde("GET", "/relatorio", 200, "<html><head><title>Vendas do dia</title></head><body>ok</body></html>",
                 "text/html");
    navegadorPadrao()->abre(srv.url() + "/relatorio?code=K%201", "Relatório WEB");
    QPointer<QWidget> j = janelaWeb();
    ASSERT_TRUE(j);
    EXPECT_EQ(gui::deQt(j->windowTitle()), "Relatório WEB");
    auto* v = j->findChild<QWebEngineView*>("navegador");
    ASSERT_TRUE(v);
    ASSERT_TRUE(ate([&] { return v->title() == "Vendas do dia"; })) << v->title().toStdString();
    ASSERT_EQ(paginas(srv), 1u);
    EXPECT_EQ(srv.requisicoes().front().parametro("code"), "K 1");

    std::vector<std::pair<std::string, std::string>> barra;
    for (QToolButton* b : j->findChildren<QToolButton*>()) {
        barra.emplace_back(b->objectName().toStdString(), gui::deQt(b->toolTip()));
        EXPECT_EQ(b->size(), QSize(34, 34)) << b->objectName().toStdString();
    }
    EXPECT_EQ(barra, (std::vector<std::pair<std::string, std::string>>{{"ANTERIOR", "Voltar"},
                                                                        {"PROXIMO", "Avançar"},
                                                                        {"PARAR", "Parar"},
                                                                        {"ATUALIZAR", "Atualizar"},
                                                                        {"M_SAVE", "Salvar como"},
                                                                        {"PRINTERS", "Imprimir"},
                                                                        {"M_EXIT", "Fechar"}}));
    auto botao = [&](const char* nome) { return j->findChild<QToolButton*>(nome); };
    const QUrl pagina = v->url();
    // no page before or after the first one: nothing happens, and no error shows
    botao("ANTERIOR")->click();
    botao("PROXIMO")->click();
    botao("PARAR")->click();
    gui::esperaServindo(100);
    EXPECT_EQ(v->url(), pagina);
    botao("ATUALIZAR")->click();
    EXPECT_TRUE(ate([&] { return paginas(srv) == 2; }));
    botao("M_EXIT")->click();
    EXPECT_TRUE(ate([&] { return j.isNull() || !j->isVisible(); })) << "the window stays after Fechar";
    // released once the loop that closed it runs again (here: the test's, forced)
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(j.isNull());
    EXPECT_TRUE(alertas->caixas.empty());
}

}  // namespace
}  // namespace kel::teste
#endif
