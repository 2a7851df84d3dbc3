// The web report's address, and the tray's "Relatório &WEB" opening it as the program wires
// it, with the access code kept out of every file the program writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/AppFixture.h"
#include "src/app/Ligacoes.h"
#include "src/app/RelatorioWeb.h"
#include "src/common/Instalacao.h"
#include "src/scope/PinPadScope.h"
#include "support/NavegadorGravado.h"

namespace kel::teste {
namespace {

// One row of the table. A null pointer or an empty optional makes the test skip that write, so the
// row checks what the address falls back to when the setting is absent.
struct CasoEndereco {
    const char* nome;
    const char* statusTef;
    std::optional<std::string> codigo;  // as the configuration dialog stores it; none: missing
    const char* padraoInstalacao;       // nullptr: not set
    const char* hostRelatorio;          // nullptr: not set
    const char* hostSitef;
    std::string endereco;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoEndereco; without it a failing row would be printed as raw bytes.
void PrintTo(const CasoEndereco& c, std::ostream* os) { *os << c.nome; }

// Ends right after "code=", so a row appends the percent-encoded code, and the row with no code at
// all expects it bare.
const std::string kBase = "https://relatorio.kelvoran.com.br/index.php/admin/a/login?code=";

class Endereco : public PastaPrograma, public ::testing::WithParamInterface<CasoEndereco> {};

TEST_P(Endereco, FormadoComOCodigoCodificado) {
    const CasoEndereco& c = GetParam();
    config::grava("CNXSRV", "StatusTef", c.statusTef);
    // Written exactly as the row gives it, which lets one row store three blanks between quotes.
    if (c.codigo) config::grava("PRN", "CodigoRelatorioWeb", *c.codigo);
    if (c.padraoInstalacao) instalacao::define(kAjusteCodigoRelatorioWeb, c.padraoInstalacao);
    if (c.hostRelatorio) instalacao::define(kAjusteHostRelatorioWeb, c.hostRelatorio);
    if (c.hostSitef) instalacao::define(kAjusteHostPortalSitef, c.hostSitef);
    // EXPECT rather than ASSERT, so a mismatch still reaches the cleanup below.
    EXPECT_EQ(ENDERECORELATORIOWEB(), c.endereco);
    // The settings defined above would otherwise carry over into later rows, such as
    // SitefVaiAoPortal, which expects the default host after HostDaInstalacao has set another.
    instalacao::limpa();
}

// StatusTef picks the address: "1" gives the portal with no code in it, while "0" and "3" give the
// report. In the hostile row a space becomes %20, not a plus sign, and "é" becomes its two UTF-8
// bytes, %C3%A9. The row names become test names, so they must be unique and use only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Casos, Endereco,
    ::testing::Values(
        CasoEndereco{"CodigoDoDialogo", "0", config::formaTexto("ABC123", 100), "PADRAO9", nullptr, nullptr,
                     kBase + "ABC123"},
        CasoEndereco{"CodigoVazioUsaODaInstalacao", "0", config::formaTexto("", 100), "PADRAO9", nullptr, nullptr,
                     kBase + "PADRAO9"},
        CasoEndereco{"CodigoEmBrancoUsaODaInstalacao", "0", std::string("\"   \""), " PADRAO9 ", nullptr, nullptr,
                     kBase + "PADRAO9"},
        CasoEndereco{"SemChaveUsaODaInstalacao", "0", std::nullopt, "PADRAO9", nullptr, nullptr, kBase + "PADRAO9"},
        CasoEndereco{"SemNenhumCodigo", "0", std::nullopt, nullptr, nullptr, nullptr, kBase},
        CasoEndereco{"CodigoHostilCodificado", "0", config::formaTexto("a&b=c#d e/é%+?x", 100), nullptr, nullptr,
                     nullptr, kBase + "a%26b%3Dc%23d%20e%2F%C3%A9%25%2B%3Fx"},
        CasoEndereco{"ConnectyPayUsaORelatorio", "3", config::formaTexto("K1", 100), nullptr, nullptr, nullptr,
                     kBase + "K1"},
        CasoEndereco{"HostDaInstalacao", "0", config::formaTexto("K1", 100), nullptr, "relatorio.loja.test",
                     "portal.loja.test", "https://relatorio.loja.test/index.php/admin/a/login?code=K1"},
        CasoEndereco{"SitefVaiAoPortal", "1", config::formaTexto("K1", 100), "PADRAO9", nullptr, nullptr,
                     "https://portal-sitef.kelvoran.com.br/sitefweb"},
        CasoEndereco{"SitefComHostDaInstalacao", "1", std::nullopt, nullptr, "relatorio.loja.test",
                     "portal.loja.test", "https://portal.loja.test/sitefweb"}),
    [](const auto& i) { return std::string(i.param.nome); });

// Every file under the folder that holds `texto`.
std::vector<std::string> arquivosCom(const std::string& pasta, const std::string& texto) {
    std::vector<std::string> r;
    for (const auto& e : std::filesystem::recursive_directory_iterator(pasta))
        if (e.is_regular_file() && le(e.path().string()).find(texto) != std::string::npos)
            r.push_back(e.path().filename().string());
    return r;
}

class MenuWeb : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        LIGASUBSISTEMAS();
        // Comes after the wiring, so the recorder is the browser in place when the menu is used.
        instalaNavegadorWeb(navegador);
    }
    // These hooks outlive the fixture, so they are reset before the base class tears down, or the
    // next test would inherit them.
    void TearDown() override {
        instalaNavegadorWeb(nullptr);
        gui::setAcaoAjuda(nullptr);
        ganchosPinPadScope() = {};
        Programa::TearDown();
    }
    std::shared_ptr<NavegadorGravado> navegador = std::make_shared<NavegadorGravado>();
};

TEST_F(MenuWeb, RelatorioWebDaBandejaAbreAJanelaSemGravarOCodigo) {
    configura("PRN", "GerarLog", "S");
    configura("PRN", "CodigoRelatorioWeb", config::formaTexto("SEGREDO-123", 100));
    ganchosApp().sistemaConectado = [] { return true; };
    app::criaJanela();
    // The choice is registered before MENUTRAY opens the menu, and aguarda then reports whether it
    // was carried out.
    op->espera(gui::menu("Relatório &WEB"));
    MENUTRAY(10, 10);
    ASSERT_TRUE(op->aguarda());
    // ASSERT guards the indexing of the first entry below.
    ASSERT_EQ(navegador->aberturas.size(), 1u);
    EXPECT_EQ(navegador->aberturas[0].first, kBase + "SEGREDO-123");
    EXPECT_EQ(navegador->aberturas[0].second, "Relatório WEB");
    // Searching for the prefix alone also catches a copy whose ending was cut or altered.
    EXPECT_EQ(arquivosCom(dir.path(), "SEGREDO"), std::vector<std::string>{});
    // a second choice opens another window
    op->espera(gui::menu("Relatório &WEB"));
    MENUTRAY(10, 10);
    ASSERT_TRUE(op->aguarda());
    // The recorder keeps the first opening, so two means one for each choice.
    EXPECT_EQ(navegador->aberturas.size(), 2u);
}

}  // namespace
}  // namespace kel::teste
