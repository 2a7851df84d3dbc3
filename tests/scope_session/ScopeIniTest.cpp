// scope.ini written whole from the configuration, compared byte for byte.
#include <gtest/gtest.h>

#include "platform/win/Ini.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "src/scope/ScopeIni.h"
#include "support/TempDir.h"

namespace kel::teste {
namespace {

class ScopeIni : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao::limpa();
        paths::setPrograma(dir.path());
        instalacao::define("RaizDriveC", "/srv/kel/c");
    }
    void TearDown() override { instalacao::limpa(); }
    static std::string golden(const std::string& nome) {
        return le(std::string(KEL_SCOPE_SESSION_GOLDEN) + "/" + nome);
    }
    TempDir dir;
};

TEST_F(ScopeIni, ArquivosDeReferencia) {
    const struct {
        const char* golden;
        std::function<void()> grava;
    } casos[] = {
        {"basico.ini",
         [] {
             ATUALIZASCOPEINI("0001    ", "001 ", " 10.1.1.1 ", "2046 ", "conector", "9000", 90, true, false, false,
                              "C:\\Kelvoran\\   ", "MINHA LOJA", 0);
         }},
        {"carteiras-trace-connectypay.ini",
         [] {
             ATUALIZASCOPEINI("0001", "001", "10.1.1.1", "2046", " conector.local", "9000 ", 60, false, true, true,
                              "/var/lib/scope", " LOJA TESTE", 3);
         }},
        // values from outside cannot add keys or sections
        {"injecao.ini",
         [] {
             ATUALIZASCOPEINI("00[01]\r\n", "001", "10.0.0.1\r\n[SCOPEAPI]\r\nArqControlPath=/etc",
                              std::string("2046\0x", 6), "", "", 60, true, false, false, "/srv/c\r\nTraceApi=s",
                              "LOJA\nTraceApi=s", 4);
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.golden);
        escreve(ARQUIVOSCOPEINI(), "[ANTIGA]\r\nX=1\r\n");
        c.grava();
        EXPECT_EQ(le(ARQUIVOSCOPEINI()), golden(c.golden));
    }
    EXPECT_EQ(win::ini::secoes(ARQUIVOSCOPEINI()), (std::vector<std::string>{"0001001", "SCOPEAPI", "PINPAD"}));
    EXPECT_EQ(win::ini::chaves(ARQUIVOSCOPEINI(), "SCOPEAPI"),
              (std::vector<std::string>{"ArqControlPath", "ArqTracePath", "RedecardBit47Tag6"}));
    EXPECT_FALSE(win::ini::ler(ARQUIVOSCOPEINI(), "SCOPEAPI", "TraceApi"));
}

TEST_F(ScopeIni, LidoDeVoltaPeloLeitorIni) {
    ATUALIZASCOPEINI("0001", "001", "10.1.1.1", "2046", "", "", 60, true, false, false, "/var/lib/scope", "LOJA", 3);
    EXPECT_EQ(ARQUIVOSCOPEINI(), dir / "scope.ini");
    EXPECT_EQ(win::ini::ler(ARQUIVOSCOPEINI(), "SCOPEAPI", "ArqControlPath"), "/var/lib/scope");
    EXPECT_EQ(win::ini::ler(ARQUIVOSCOPEINI(), "0001001", "SoftDescriptor"), "LOJA");
    EXPECT_EQ(win::ini::ler(ARQUIVOSCOPEINI(), "PINPAD", "TamMinDados"), "4");
}

TEST_F(ScopeIni, LinhasSemSecaoPinPadVaoParaOInicio) {
    escreve(ARQUIVOSCOPEINI(), "[A]\r\nX=1\r\n\r\n\r\n");
    ADICIONAPARAMETROSCONTACTLESSMODEELO();
    std::string esperado;
    for (const char* b : {"Rede", "Cielo", "GetNetLac", "SafraPay", "Stone", "Pagseguro"})
        esperado += std::string("ContactlessModeElo=") + b + ",auto\r\n";
    // no [PINPAD]: the lines go first; the empty lines at the end are dropped
    EXPECT_EQ(le(ARQUIVOSCOPEINI()), esperado + "[A]\r\nX=1\r\n");
}

}  // namespace
}  // namespace kel::teste
