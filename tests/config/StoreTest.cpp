#include <gtest/gtest.h>
#include <unistd.h>

#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Instalacao.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "support/LocaleVirgula.h"
#include "support/TempDir.h"

using namespace kel;
using kel::teste::TempDir;

namespace {
// A program folder that is also the current folder, as at run time.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao::limpa();
        paths::setPrograma(dir.path());
        anterior = paths::atual();
        ASSERT_EQ(chdir(dir.path().c_str()), 0);
        config::reinicia();
        RESETCAMINHOSDASPASTAS();
        RECARREGARPARAMETROS();
    }
    void TearDown() override { (void)!chdir(anterior.c_str()); }
    std::string store() const { return dir / "configuraTEF.ini"; }
    TempDir dir;
    std::string anterior;
};
}  // namespace

TEST_F(Store, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    EXPECT_EQ(config::ler("PRN", "PathREQ", "C:\\Kelvoran\\REQ"), "C:\\Kelvoran\\REQ");
    EXPECT_EQ(config::ler("PRN", "Nada"), "");
    EXPECT_FALSE(kel::teste::existe(store()));
    config::grava("PRN", "GerarLog", "S");
    EXPECT_EQ(kel::teste::le(store()), "[PRN]\r\nGerarLog=CE\r\n");
    EXPECT_EQ(config::ler("PRN", "GerarLog", "N"), "S");
}

TEST_F(Store, PresentEmptyKeyIsNotTheDefault) {
    kel::teste::escreve(store(), "[PRN]\r\nPathREQ=\r\n");
    EXPECT_EQ(config::ler("PRN", "PathREQ", "C:\\Kelvoran\\REQ"), "");
}

TEST_F(Store, TextsLoseEveryQuoteAndTypedReads) {
    config::grava("CNXSRV", "RazaoSocial", config::formaTexto("LOJA \"BOA\"", 12));
    EXPECT_EQ(config::ler("CNXSRV", "RazaoSocial"), "LOJA BOA  ");
    EXPECT_EQ(config::texto("CNXSRV", "RazaoSocial"), "LOJA BOA");

    config::grava("PRN", "ArmazenamentoVendas", config::formaNumero(90));
    config::grava("PRN", "ArmazenamentoLogs", "90");
    EXPECT_EQ(config::formaNumero(90), "        90");
    EXPECT_EQ(config::numero("PRN", "ArmazenamentoVendas"), 90);
    EXPECT_EQ(config::numero("PRN", "ArmazenamentoLogs"), 90);
    EXPECT_EQ(config::numero("PRN", "Nada"), 0);
    EXPECT_EQ(config::formaNumero(1.5, 6, 2), "  1.50");
    EXPECT_EQ(config::formaNumeroCurto(7), "7");
    EXPECT_EQ(config::formaNumeroCurto(2.5), "2.5");

    struct {
        const char* guardado;
        bool s, naoN;
    } flags[] = {{nullptr, false, true}, {"", false, true}, {"S", true, true}, {"s", false, true}, {"N", false, false}};
    for (const auto& f : flags) {
        if (f.guardado)
            config::grava("PRN", "Flag", f.guardado);
        else
            win::ini::apagaChave(store(), "PRN", "Flag");
        EXPECT_EQ(config::flagS("PRN", "Flag"), f.s) << (f.guardado ? f.guardado : "missing");
        EXPECT_EQ(config::flagNaoN("PRN", "Flag"), f.naoN) << (f.guardado ? f.guardado : "missing");
    }
}

// A shop runs with a decimal comma: the stored numbers keep their point both ways.
TEST_F(Store, NumbersUnderACommaLocale) {
    KEL_COM_LOCALE_VIRGULA(loc);
    EXPECT_EQ(config::formaNumero(1.5, 6, 2), "  1.50");
    EXPECT_EQ(config::formaNumero(12345.678, 4, 1), "****");
    EXPECT_EQ(config::formaNumeroCurto(2.5), "2.5");
    EXPECT_EQ(config::formaNumeroCurto(-0.125), "-0.125");
    config::grava("PRN", "TaxaDebito", config::formaNumero(2.75, 8, 2));
    EXPECT_EQ(config::ler("PRN", "TaxaDebito"), "    2.75");
    EXPECT_DOUBLE_EQ(config::numero("PRN", "TaxaDebito"), 2.75);
}

TEST_F(Store, StoreIsPrivateAndPlainSectionsStayPlain) {
    config::gravaPlano("TABELAS", "UltimaLimpeza", "05/03/2024");
    EXPECT_EQ(win::ini::ler(store(), "TABELAS", "UltimaLimpeza"), "05/03/2024");
    EXPECT_EQ(config::lerPlano("TABELAS", "UltimaLimpeza"), "05/03/2024");
    struct stat st;
    ASSERT_EQ(stat(store().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A store left readable by others (copied in by hand, an old install) is private again
    // after the program's next write.
    ASSERT_EQ(chmod(store().c_str(), 0644), 0);
    config::grava("PRN", "GerarLog", "S");
    ASSERT_EQ(stat(store().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Store, FileEditedByHandIsReadLikeWindowsDoes) {
    // Lower-case section and key names, blanks, LF line ends, unrelated lines.
    kel::teste::escreve(store(), "; nota\n[prn]\n  gerarlog =  CE \n[Outra]\nX=1\n");
    EXPECT_TRUE(config::flagS("PRN", "GerarLog"));
    config::grava("PRN", "PathREQ", config::formaTexto("/srv/req"));
    EXPECT_EQ(config::texto("PRN", "PathREQ"), "/srv/req");
    const std::string c = kel::teste::le(store());
    EXPECT_EQ(c.rfind("; nota\n[prn]\n  gerarlog =  CE \nPathREQ=", 0), 0u) << c;
    EXPECT_NE(c.find("[Outra]\nX=1\n"), std::string::npos);
}

TEST_F(Store, FirstConfigurationIsRecordedOnceAndChecksumAlwaysRefreshed) {
    CRIATEFCONFINISENAOEXISTIR(" 11.222.333/0001-81 ", "001", "COM3", true, false);
    const std::string tef = dir / "tef_conf.ini";
    EXPECT_EQ(win::ini::ler(tef, "Empresa", "CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(win::ini::ler(tef, "Empresa", "PDV"), "001");
    EXPECT_EQ(win::ini::ler(tef, "Empresa", "PinPad"), "COM3");
    EXPECT_EQ(config::ler("CNXSRV", "TefConf"), "S");
    EXPECT_EQ(win::ini::ler(tef, "configuraTEF.ini", "MD5"), md5ArquivoHex(store()));

    config::grava("PRN", "GerarLog", "S");
    CRIATEFCONFINISENAOEXISTIR("99.999.999/9999-99", "002", "COM9", true, false);
    EXPECT_EQ(win::ini::ler(tef, "Empresa", "CNPJ"), "11.222.333/0001-81");
    EXPECT_EQ(win::ini::ler(tef, "Empresa", "PDV"), "001");
    const std::string md5 = *win::ini::ler(tef, "configuraTEF.ini", "MD5");
    EXPECT_EQ(md5, md5ArquivoHex(store()));
    EXPECT_EQ(md5.size(), 32u);
}

TEST_F(Store, SitefPortRuleAppliesOnlyToTheSitefBackEnd) {
    config::grava("CNXSRV", "StatusTef", "1");
    CRIATEFCONFINISENAOEXISTIR("1", "001", "COM3", false, false);
    EXPECT_EQ(win::ini::ler(dir / "tef_conf.ini", "Empresa", "PinPad"), "NENHUM");
    std::string porta = "COM1";
    SETPORTAPINPADSITEF(porta, true, true);
    EXPECT_EQ(porta, "AUTO_USB");
    porta = "COM1";
    SETPORTAPINPADSITEF(porta, true, false);
    EXPECT_EQ(porta, "COM1");
}

TEST_F(Store, CompanionReadWritesItsDefaultBack) {
    const win::TIni tef = TEFCONFINI();
    EXPECT_EQ(tef.Get("Parametros", "Campo013seLetra", ""), "");
    EXPECT_EQ(kel::teste::le(dir / "tef_conf.ini"), "[Parametros]\r\nCampo013seLetra=\r\n");
    ATUALIZAMD5DOCONFIGURATEF_INI();  // no store file: the digest is written empty
    EXPECT_EQ(win::ini::ler(dir / "tef_conf.ini", "configuraTEF.ini", "MD5"), "");
}
