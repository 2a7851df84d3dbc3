// The records of configuration changes in the day's configuration log, and the regular
// expressions the import checks values with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/common/Relogio.h"
#include "src/config/Expressao.h"
#include "src/config/LogConfiguracao.h"
#include "support/PastaPrograma.h"

namespace kel {
namespace {

using teste::existe;
using teste::le;

// Log tests compare the file's whole contents, so the fixture fixes everything that varies: the
// base class supplies the folder and a stopped clock supplies the date. The helpers below rebuild
// the file name, entry header and closing rule that this one moment must give.
class Registro : public teste::PastaPrograma {
protected:
    void SetUp() override {
        PastaPrograma::SetUp();
        // This moment decides both the file and the header: 5 March 2024, 14:07:10 gives
        // tef_conf05-03-2024.log and "05/03/2024 14:07:10: ".
        relogio::setAgora([] { return DataHora{Data{2024, 3, 5}, 14, 7, 10, 0}; });
    }
    void TearDown() override {
        // The clock is set through a free function, not held by the fixture, so it must be
        // replaced here or later tests would still see the fixed day.
        relogio::setAgora({});
        PastaPrograma::TearDown();
    }
    std::string log() const { return le(dir / "tef_conf05-03-2024.log"); }
    static std::string cabeca() { return "05/03/2024 14:07:10: "; }
    static std::string fim() { return std::string(80, '=') + "\t\r\n"; }
};

TEST_F(Registro, RelatorioDaImportacaoComSuasLinhas) {
    std::string r;
    LOGALTERACAOAUTOMATICA(r, "PDV", "003");
    LOGFORMATOINVALIDOALTERACAOAUTOMATICA(r, "GerarLog", "s");
    LOGALTERACAOAUTOMATICA(r, "MensagemTEF", "");
    EXPECT_EQ(r, "CONFIGURADO CAMPO: PDV = 003\r\nERRO - FORMATO INVALIDO CAMPO: GerarLog = s\r\n"
                 "CONFIGURADO CAMPO: MensagemTEF = \r\n");
    GRAVALOGALTERACAOAUTOMATICA(r);
    GRAVALOGALTERACAOAUTOMATICA("");  // an empty report is recorded too
    // The second call appends a whole entry of its own. The report already ends in CRLF and two
    // more follow it, so the empty report leaves just those two.
    EXPECT_EQ(log(), cabeca() + "CONFIGURACOES AUTOMATICAS (INI)\r\n" + r + "\r\n\r\n" + fim() + cabeca() +
                         "CONFIGURACOES AUTOMATICAS (INI)\r\n\r\n\r\n" + fim());
}

// Masking goes by the key, not the value: "abc-123" is hidden under CodigoRelatorioWeb but shown
// under MensagemTEF. The mask is eight asterisks whatever the length, so "k" does not reveal its
// size, while an empty secret stays empty.
TEST_F(Registro, SegredosMascaradosEControlesVisiveis) {
    const struct {
        const char* chave;
        // Held as std::string because one value contains a NUL; its explicit length of 9 keeps the
        // bytes after it.
        std::string valor;
        std::string mostrado;
    } casos[] = {
        {"CodigoRelatorioWeb", "abc-123", "********"},
        {"CodigoRelatorioWeb", "", ""},
        {"SenhaEstorno", "1234", "********"},
        {"AccessKey", "k", "********"},
        {"SecretKey", "s3cr3t", "********"},
        {"MensagemTEF", "abc-123", "abc-123"},
        {"MensagemTEF", "Opera\xE7\xE3o", "Opera\xE7\xE3o"},  // Windows-1252 letters as they are
        {"MensagemTEF", std::string("a\r\nb\0c\td\x7F", 9), "a\\x0D\\x0Ab\\x00c\\x09d\\x7F"},
        {"codigorelatorioweb", "abc", "abc"},  // the store's names are exact
    };
    for (const auto& c : casos) {
        std::string r;
        LOGALTERACAOAUTOMATICA(r, c.chave, c.valor);
        EXPECT_EQ(r, "CONFIGURADO CAMPO: " + std::string(c.chave) + " = " + c.mostrado + "\r\n") << c.chave;
    }
}

TEST_F(Registro, AlteracoesDoDialogo) {
    const std::vector<std::string> linhas = {
        linhaAlteracaoConfiguracao("Pasta de requisicao", "\"C:\\Kelvoran\\REQ\"", "\"C:\\PDV\\REQ\""),
        linhaAlteracaoConfiguracao("Gerar LOG do sistema", "NAO", "SIM"),
        linhaAlteracaoConfiguracao("Codigo para acesso ao Relatorio Web", "\"velho\"", "\"novo\"", true),
        linhaAlteracaoConfiguracao("Mensagem", "\"a\"", std::string("\"b\r\n* Falsa --> de x para y\"")),
    };
    EXPECT_EQ(linhas[0], "* Pasta de requisicao --> de \"C:\\Kelvoran\\REQ\" para \"C:\\PDV\\REQ\"");
    // The fourth argument asks for the mask, which replaces the text inside the quotes on both the
    // old and the new side.
    EXPECT_EQ(linhas[2], "* Codigo para acesso ao Relatorio Web --> de \"********\" para \"********\"");
    // The line break in the value is written as visible text, so what follows it cannot pass for a
    // separate change record.
    EXPECT_EQ(linhas[3], "* Mensagem --> de \"a\" para \"b\\x0D\\x0A* Falsa --> de x para y\"");
    gravaAlteracoesConfiguracao(linhas);
    std::string corpo;
    for (const auto& l : linhas) corpo += l + "\r\n";
    EXPECT_EQ(log(), cabeca() + "CONFIGURACOES DO GP ALTERADAS\r\n" + corpo + "\r\n" + fim());
    EXPECT_EQ(log().find("velho"), std::string::npos);
}

TEST_F(Registro, DialogoSemAlteracaoNaoEscreve) {
    // With no lines not even the header is written, unlike the empty import report, which still
    // gets an entry.
    gravaAlteracoesConfiguracao({});
    EXPECT_FALSE(existe(dir / "tef_conf05-03-2024.log"));
}

TEST(Expressao, BytesSemUtfCaixaContaENadaAncoradoPeloMotor) {
    const struct {
        const char* padrao;
        // std::string again, so that NUL bytes count as text to search.
        std::string texto;
        bool casa;
    } casos[] = {
        {"^(S|N)$", "S", true},
        {"^(S|N)$", "s", false},
        {"^(S|N)$", "SN", false},
        {"S", "xSx", true},  // a search, not a whole-text match
        {"^", "", true},
        {"^", std::string("\0", 1), true},
        {"^a\\x00b$", std::string("a\0b", 3), true},
        {"^a\\x00b$", "ab", false},
        {"^.$", "\xE7", true},  // one Windows-1252 byte is one character
        {"^.{2}$", "\xC3\xA7", true},
    };
    for (const auto& c : casos) {
        const Expressao e(c.padrao);
        // An invalid pattern finds nothing, so without this stop the cases expecting false could
        // succeed for the wrong reason.
        ASSERT_TRUE(e.valida()) << c.padrao;
        EXPECT_EQ(e.procura(c.texto), c.casa) << c.padrao;
    }
}

TEST(Expressao, PadraoInvalidoNaoCasaNada) {
    // An open group, an open class, a range whose minimum exceeds its maximum and a lone trailing
    // backslash.
    for (const char* p : {"(", "[a-", "a{2,1}", "\\"}) {
        const Expressao e(p);
        EXPECT_FALSE(e.valida()) << p;
        EXPECT_FALSE(e.procura("")) << p;
        EXPECT_FALSE(e.procura("a")) << p;
    }
    Expressao movida(Expressao("^a$"));
    EXPECT_TRUE(movida.procura("a"));
}

}  // namespace
}  // namespace kel
