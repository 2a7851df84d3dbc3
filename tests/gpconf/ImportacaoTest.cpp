// The import of a dropped gp_conf.ini on a real store, real scope.ini, tef_conf.ini and
// configuration log, with the management service's loopback stand-in answering the lookup.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ArquivoGpConf.h"
#include "management/GerenciadorFixture.h"
#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/config/ConfiguracaoAutomatica.h"
#include "src/config/Expressao.h"
#include "src/scope/ScopeIni.h"

namespace kel {
namespace {

using teste::existe;
using teste::le;

// Compared in full by umaCaixaDeRecusa, so a change to the program's wording, even a single
// character, fails each test that expects a refusal.
const char* kCaixa = "Parametro(s) com formato invalido nao foram importados. Verifique o arquivo tef_conf.log de hoje";
// Stands for a scope.ini left by an earlier setup. Its section is one the import would not
// produce, so finding exactly this text afterwards proves that the import left the file alone.
const char* kScopeIniAntes = "[antes]\r\nName=servidor.antigo\r\n";

class Importacao : public teste::GerenciadorFixture {
protected:
    // The base set-up has to run first because it prepares the service that the shop is then
    // registered with. Tests wanting an unknown CNPJ or a failing service change this state
    // afterwards.
    void SetUp() override {
        GerenciadorFixture::SetUp();
        servico.cliente(kCnpj, teste::lojaGpConf());
    }

    // The path is built at each call, so it stays right in the test that removes the store and
    // creates it again.
    std::string store() const { return dir / "configuraTEF.ini"; }
    // Gives the deciphered value with its quotes, so "\"003\"" and "003" are different results. A
    // missing key gives nullopt, which the tests keep apart from a key stored as empty text,
    // "\"\"".
    std::optional<std::string> plano(const std::string& secao, const std::string& chave) const {
        return teste::planoNoStore(store(), secao, chave);
    }
    // The file holds `linhas` under [Config]; the import runs.
    void importa(const std::string& linhas, const std::string& nome = "gp_conf.ini") {
        // Each line in `linhas` must bring its own "\r\n". An empty `linhas` still leaves a valid
        // file with the section alone, which the import accepts, unlike a file without [Config].
        teste::escreve(dir / nome, "[Config]\r\n" + linhas);
        IMPORTAINICONFIGURACAOAUTOMATICA();
    }
    // The day's configuration log holds exactly the import's record with this report.
    static std::string registro(const std::string& relatorio) {
        // The time is a constant, so the comparison holds only while the clock the program reads
        // stands at 04/02/2024 10:30:00. An empty report still gives a record: the title line, the
        // blank lines and the ruler of 80 signs ending in a tab.
        return "04/02/2024 10:30:00: CONFIGURACOES AUTOMATICAS (INI)\r\n" + relatorio + "\r\n\r\n" +
               std::string(80, '=') + "\t\r\n";
    }
    // The name carries the same fixed day as registro. Records are compared as the whole file, so
    // a test that imports more than once removes this log between the runs it compares.
    std::string logConfiguracao() const { return le(dir / "tef_conf04-02-2024.log"); }
    // The marker for a missing key cannot be confused with a key that is present but empty, a
    // difference that matters when a test checks that no shop identity was recorded.
    std::string tefConf(const std::string& secao, const std::string& chave) const {
        return win::ini::ler(dir / "tef_conf.ini", secao, chave).value_or("<sem chave>");
    }
    // One refusal box is answered.
    void esperaCaixa() { caixas->respostas.push_back(0); }
    // The size is asserted before the first element is read. A failed ASSERT leaves only this
    // helper, not the calling test, whose later checks still run.
    void umaCaixaDeRecusa() {
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].titulo, "Erro");
        EXPECT_EQ(caixas->caixas[0].texto, kCaixa);
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Informacao);
    }
    // With an empty value the line keeps the blank after the equals sign: "CONFIGURADO CAMPO: CNPJ
    // = ".
    static std::string configurado(const std::string& chave, const std::string& valor) {
        return "CONFIGURADO CAMPO: " + chave + " = " + valor + "\r\n";
    }
    // `valor` is the text as the report shows it, so control characters have to be given in their
    // visible form, such as \x0D.
    static std::string recusado(const std::string& chave, const std::string& valor) {
        return "ERRO - FORMATO INVALIDO CAMPO: " + chave + " = " + valor + "\r\n";
    }
    // scope.ini as the import writes it for the shop of the fixture file.
    std::string scopeIniDaLoja(int timeOutAdm, bool trace) const {
        // The folder goes through the same mapping the program applies to drive C, so the expected
        // text follows the test's own folder instead of a literal Windows path.
        const std::string pasta = paths::mapeia("C:\\Kelvoran\\");
        // The section name is the company code followed by the branch code: 1234 and 0001 give
        // 12340001. Name and Port are the shop's servidor_scope and porta_scope as the service
        // answered them.
        std::string s = "[12340001]\r\nName=10.0.0.5\r\nPort=2046\r\nTimeOutAdm=" + std::to_string(timeOutAdm) +
                        "\r\n[SCOPEAPI]\r\nArqControlPath=" + pasta + "\r\nArqTracePath=" + pasta +
                        "\r\nRedecardBit47Tag6=0\r\n";
        // With tracing off the three keys are absent, not written with another value.
        if (trace) s += "TraceApi=s\r\nTraceSrl=s\r\nTracePin=s\r\n";
        s += "[PINPAD]\r\n";
        // The same key is repeated six times, once per acquirer. A lookup by key could not tell
        // whether all of them are there or in which order, hence the comparison of the whole text.
        for (const char* r : {"Rede", "Cielo", "GetNetLac", "SafraPay", "Stone", "Pagseguro"})
            s += std::string("ContactlessModeElo=") + r + ",auto\r\n";
        return s + "TamMinDados=4\r\n";
    }
};

// ---------------------------------------------------------------------------------------
// One line of the file: what the key then holds and the report's line.

struct CasoLinha {
    // Becomes part of the test's name through the generator at the end of the list, so it must be
    // unique and use only letters, digits and underscores.
    const char* nome;
    // A std::string and not a char pointer, because one case carries a NUL inside the value.
    std::string linha;
    const char* secao;
    const char* chave;
    std::optional<std::string> plano;  // none: the key keeps what it held
    std::string relatorio;
    // When true, exactly one refusal box is expected; when false, none may appear.
    bool recusa;
};

// Without this, googletest would print a parameter it cannot format as a dump of the struct's
// bytes.
void PrintTo(const CasoLinha& c, std::ostream* os) { *os << c.nome; }

// Inherits the whole import fixture, so each case starts from a new folder and store.
class UmaLinha : public Importacao, public ::testing::WithParamInterface<CasoLinha> {};

TEST_P(UmaLinha, GravaOuRecusaERelata) {
    const CasoLinha& c = GetParam();
    // The key is given a known value first, so that "not touched" can be seen. A case with no
    // `plano` must still read ANTES, whether its line was refused, unknown or merely empty.
    config::grava(c.secao, c.chave, "ANTES");
    // The answer is queued before the import because the box opens while the import is running.
    if (c.recusa) esperaCaixa();
    importa(c.linha + "\r\n");
    // One comparison covers both outcomes: the case's own plain form, or ANTES when the key must
    // keep what it held.
    EXPECT_EQ(plano(c.secao, c.chave), c.plano ? *c.plano : std::optional<std::string>("ANTES"));
    EXPECT_EQ(logConfiguracao(), registro(c.relatorio));
    if (c.recusa)
        umaCaixaDeRecusa();
    else
        EXPECT_TRUE(caixas->caixas.empty());
    EXPECT_TRUE(servico.requisicoes().empty());  // only a CNPJ asks the service
}

// Stored form and report can differ: the quoted "  BOA COMPRA  " is stored trimmed but reported
// with its blanks. The NUL case passes its length, 27, because building the string from the
// literal alone would stop at the NUL: 16 characters of key, the equals sign, 8 of address, the
// NUL and the X. A key name matches in any case, yet an empty text value counts only under the
// exact name.
INSTANTIATE_TEST_SUITE_P(
    Casos, UmaLinha,
    ::testing::Values(
        CasoLinha{"FlagMaiuscula", "GerarLog=S", "PRN", "GerarLog", "S", "CONFIGURADO CAMPO: GerarLog = S\r\n", false},
        CasoLinha{"FlagMinusculaRecusada", "GerarLog=s", "PRN", "GerarLog", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: GerarLog = s\r\n", true},
        CasoLinha{"FlagNaSecaoCnxsrv", "ValidaOpenVPN=N", "CNXSRV", "ValidaOpenVPN", "N",
                  "CONFIGURADO CAMPO: ValidaOpenVPN = N\r\n", false},
        CasoLinha{"SoDaImportacao", "EnviarCamposNFCe=S", "PRN", "EnviarCamposNFCe", "S",
                  "CONFIGURADO CAMPO: EnviarCamposNFCe = S\r\n", false},
        CasoLinha{"NomeEmOutraCaixa", "imprimirdireto=N", "PRN", "ImprimirDireto", "N",
                  "CONFIGURADO CAMPO: ImprimirDireto = N\r\n", false},
        CasoLinha{"NumeroSoDigitos", "TimeWaitImpressao=90", "PRN", "TimeWaitImpressao", "90",
                  "CONFIGURADO CAMPO: TimeWaitImpressao = 90\r\n", false},
        CasoLinha{"NumeroComBrancosEmVolta", "TimeWaitImpressao =  7 ", "PRN", "TimeWaitImpressao", "7",
                  "CONFIGURADO CAMPO: TimeWaitImpressao = 7\r\n", false},
        CasoLinha{"NumeroLongoRecusado", "TimeWaitImpressao=12345", "PRN", "TimeWaitImpressao", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: TimeWaitImpressao = 12345\r\n", true},
        CasoLinha{"NumeroNegativoRecusado", "TimeWaitAprovado=-1", "PRN", "TimeWaitAprovado", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: TimeWaitAprovado = -1\r\n", true},
        CasoLinha{"VendasTresDigitosRecusado", "ArmazenamentoVendas=120", "PRN", "ArmazenamentoVendas",
                  std::nullopt, "ERRO - FORMATO INVALIDO CAMPO: ArmazenamentoVendas = 120\r\n", true},
        CasoLinha{"VendasCincoDiasAceito", "ArmazenamentoVendas=5", "PRN", "ArmazenamentoVendas", "5",
                  "CONFIGURADO CAMPO: ArmazenamentoVendas = 5\r\n", false},
        CasoLinha{"LogsTresDigitos", "ArmazenamentoLogs=365", "PRN", "ArmazenamentoLogs", "365",
                  "CONFIGURADO CAMPO: ArmazenamentoLogs = 365\r\n", false},
        CasoLinha{"PdvDoisDigitosRecusado", "PDV=12", "CNXSRV", "PDV", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: PDV = 12\r\n", true},
        CasoLinha{"PdvTresDigitosEntreAspas", "PDV=012", "CNXSRV", "PDV", "\"012\"",
                  "CONFIGURADO CAMPO: PDV = 012\r\n", false},
        CasoLinha{"PortaCom", "PinPad=COM12", "CNXSRV", "PinPad", "\"COM12\"", "CONFIGURADO CAMPO: PinPad = COM12\r\n",
                  false},
        CasoLinha{"PortaMinusculaRecusada", "PinPad=com1", "CNXSRV", "PinPad", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: PinPad = com1\r\n", true},
        CasoLinha{"TextoVazioPresente", "MensagemTEF=", "PRN", "MensagemTEF", "\"\"",
                  "CONFIGURADO CAMPO: MensagemTEF = \r\n", false},
        // an empty value counts as present only under the exact name
        CasoLinha{"TextoVazioEmOutraCaixa", "mensagemtef=", "PRN", "MensagemTEF", std::nullopt, "", false},
        CasoLinha{"NumeroVazioNaoMuda", "TimeWaitConexao=", "PRN", "TimeWaitConexao", std::nullopt, "", false},
        CasoLinha{"TextoEntreAspasAparado", "MensagemTEF=\"  BOA COMPRA  \"", "PRN", "MensagemTEF",
                  "\"BOA COMPRA\"", "CONFIGURADO CAMPO: MensagemTEF =   BOA COMPRA  \r\n", false},
        CasoLinha{"ChaveDesconhecidaIgnorada", "MensagemTEFX=1", "PRN", "MensagemTEF", std::nullopt, "", false},
        // brackets are text: no section comes out of a value
        CasoLinha{"ColchetesSaoTexto", "MensagemTEF=[PRN] HabilitarTEF=N", "PRN", "MensagemTEF",
                  "\"[PRN] HabilitarTEF=N\"", "CONFIGURADO CAMPO: MensagemTEF = [PRN] HabilitarTEF=N\r\n", false},
        // a line break or a NUL inside a value is refused whatever the pattern, and logged visibly
        CasoLinha{"RetornoDeCarroRecusado", "MensagemTEF=A\r[PRN]\rHabilitarTEF=N", "PRN", "MensagemTEF",
                  std::nullopt, "ERRO - FORMATO INVALIDO CAMPO: MensagemTEF = A\\x0D[PRN]\\x0DHabilitarTEF=N\r\n",
                  true},
        CasoLinha{"NulRecusado", std::string("ScopeConnectorIP=10.0.0.1\0X", 27), "PRN", "ScopeConnectorIP",
                  std::nullopt, "ERRO - FORMATO INVALIDO CAMPO: ScopeConnectorIP = 10.0.0.1\\x00X\r\n", true},
        CasoLinha{"CnpjComRetornoRecusado", "CNPJ=12\r345.678/0001-95", "CNXSRV", "CNPJ", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: CNPJ = 12\\x0D345.678/0001-95\r\n", true},
        // the web report's access code never reaches the log in the clear
        CasoLinha{"CodigoRelatorioMascarado", "CodigoRelatorioWeb=segredo-123", "PRN", "CodigoRelatorioWeb",
                  "\"segredo-123\"", "CONFIGURADO CAMPO: CodigoRelatorioWeb = ********\r\n", false},
        CasoLinha{"CodigoRelatorioVazio", "CodigoRelatorioWeb=", "PRN", "CodigoRelatorioWeb", "\"\"",
                  "CONFIGURADO CAMPO: CodigoRelatorioWeb = \r\n", false},
        CasoLinha{"PastaWindows", "PathREQ=C:\\Kelvoran\\REQ", "PRN", "PathREQ", "\"C:\\Kelvoran\\REQ\"",
                  "CONFIGURADO CAMPO: PathREQ = C:\\Kelvoran\\REQ\r\n", false},
        CasoLinha{"PastaLinux", "PathRESP=/srv/pdv/RESP", "PRN", "PathRESP", "\"/srv/pdv/RESP\"",
                  "CONFIGURADO CAMPO: PathRESP = /srv/pdv/RESP\r\n", false},
        CasoLinha{"PastaRelativaRecusada", "PathRESP=pdv/RESP", "PRN", "PathRESP", std::nullopt,
                  "ERRO - FORMATO INVALIDO CAMPO: PathRESP = pdv/RESP\r\n", true}),
    [](const auto& i) { return std::string(i.param.nome); });

// ---------------------------------------------------------------------------------------
// The path expression, Windows forms and absolute Linux paths.

TEST(ExpressaoPasta, FormasAceitasERecusadas) {
    // The pattern is taken from the parameter table by key, so the test exercises the expression
    // the import itself uses and not a copy that could drift.
    std::string padrao;
    for (const auto& p : RETORNAHASHDEPARAMETROS())
        if (p.chave == "PathREQ") padrao = p.expressao;
    const Expressao e(padrao);
    // A pattern that does not compile stops the test here, before the cases give misleading
    // results.
    ASSERT_TRUE(e.valida());
    // A drive root and the Linux root are accepted, and so is a trailing slash on a Linux path. A
    // drive with no backslash, a doubled backslash after the drive, a single leading backslash and
    // the other system's separator are refused.
    const struct {
        const char* caminho;
        bool aceito;
    } casos[] = {
        {"C:\\", true},          {"C:\\Kelvoran\\REQ", true},   {"d:\\pdv", true},
        {"\\\\servidor\\pasta", true}, {"\\pasta", false},       {"C:\\a b\\c.d", true},
        {"/", true},             {"/srv/pdv/REQ", true},        {"/home/loja/REQ/", true},
        {"C:", false},           {"\\", false},                 {"C:\\a:b", false},
        {"C:\\a*b", false},      {"C:\\a/b", false},            {"C:\\\\a", false},
        {"CD:\\a", false},       {"REQ", false},                {"pdv/REQ", false},
        {"/srv/a:b", false},     {"/srv/a\\b", false},          {"/srv/a|b", false},
        {"/srv/\"a\"", false},   {"", false},                   {"x/srv/pdv", false},
    };
    // The pattern itself must be anchored: "x/srv/pdv" contains an acceptable path and still has
    // to be refused.
    for (const auto& c : casos) EXPECT_EQ(e.procura(c.caminho), c.aceito) << c.caminho;
}

TEST(ExpressaoCnpj, SoAFormaPontuadaDeDezoitoCaracteres) {
    // Relies on CNPJ being the first entry of the table, which the test of the table's order
    // confirms.
    const Expressao e(RETORNAHASHDEPARAMETROS().front().expressao);
    // The slash and the dash are literal while the points are not, so "12.345.678-0001-95" fails
    // and "12a345b678/0001-95" passes. One digit more or less, or a leading blank, is enough for a
    // refusal.
    const struct {
        const char* cnpj;
        bool aceito;
    } casos[] = {
        {"12.345.678/0001-95", true},
        {"12a345b678/0001-95", true},  // the points stand for any character
        {"12345678000195", false},     {"12.345.678/0001-9", false},  {"12.345.678/0001-955", false},
        {"12.345.678-0001-95", false}, {" 12.345.678/0001-95", false}, {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(e.procura(c.cnpj), c.aceito) << c.cnpj;
}

TEST(TabelaDeParametros, QuarentaESeisChavesNaOrdem) {
    const auto& t = RETORNAHASHDEPARAMETROS();
    // 46 is 4 keys of CNXSRV plus 42 of PRN. A new parameter needs this count, gravadosGpConf and
    // the fixture file changed together.
    ASSERT_EQ(t.size(), 46u);
    std::vector<std::string> chaves;
    for (const auto& p : t) {
        EXPECT_TRUE(Expressao(p.expressao).valida()) << p.chave;
        // The type decides the stored form: C is quoted text, while L and N are stored without
        // quotes, as FORMATAVALORINI shows below.
        EXPECT_TRUE(p.tipo == 'C' || p.tipo == 'L' || p.tipo == 'N') << p.chave;
        // The key is pushed after this check, so the size is the index of the current entry:
        // entries 0 to 3 must belong to CNXSRV and the rest to PRN.
        EXPECT_EQ(p.secao, chaves.size() < 4 ? "CNXSRV" : "PRN") << p.chave;
        chaves.push_back(p.chave);
    }
    // the order of the report follows the order of the store's writes
    std::vector<std::string> esperadas;
    // The list of written keys has 52 entries. Six of them (Fantasia, RazaoSocial, Empresa,
    // Filial, Servidor and PortaServidor) come from the service's answer and not from the file, so
    // they have no entry in the table and are left out here.
    for (const auto& g : teste::gravadosGpConf())
        if (g.secao != "CNXSRV" || g.chave == "CNPJ" || g.chave == "PDV" || g.chave == "PinPad" ||
            g.chave == "ValidaOpenVPN")
            esperadas.push_back(g.chave);
    EXPECT_EQ(chaves, esperadas);
}

TEST(FormataValorIni, TextoEntreAspasOsOutrosAparados) {
    // The blanks are trimmed before the quotes are put on. Empty text becomes a pair of quotes, so
    // the key is stored as present and empty.
    EXPECT_EQ(FORMATAVALORINI("  LOJA 1 ", 'C'), "\"LOJA 1\"");
    EXPECT_EQ(FORMATAVALORINI("", 'C'), "\"\"");
    EXPECT_EQ(FORMATAVALORINI(" S ", 'L'), "S");
    EXPECT_EQ(FORMATAVALORINI(" 90", 'N'), "90");
}

// ---------------------------------------------------------------------------------------
// The whole file of an installer.

TEST_F(Importacao, ArquivoCompletoGravaCadaChaveERelataNaOrdem) {
    // Written directly and not through importa, which would put a second [Config] line in front of
    // the file's own.
    teste::escreve(dir / "gp_conf.ini", le(teste::arquivoGpConf()));
    IMPORTAINICONFIGURACAOAUTOMATICA();

    std::string relatorio;
    for (const auto& g : teste::gravadosGpConf()) {
        EXPECT_EQ(plano(g.secao, g.chave), g.plano) << g.secao << " " << g.chave;
        // the report shows the value without the quotes of its stored form
        const bool texto = g.plano.size() >= 2 && g.plano.front() == '"';
        // Takes off the first and the last character: "\"003\"" is shown as 003, while a flag such
        // as N has no quotes and stays whole.
        const std::string mostrado = texto ? g.plano.substr(1, g.plano.size() - 2) : g.plano;
        // Only the report masks the access code; the store comparison above expects the real
        // value.
        relatorio += configurado(g.chave, g.chave == "CodigoRelatorioWeb" ? "********" : mostrado);
    }
    EXPECT_EQ(logConfiguracao(), registro(relatorio));
    EXPECT_EQ(logConfiguracao().find("c0d1g0"), std::string::npos);
    // what the import never writes
    for (const char* k : {"StatusTef", "UsaConnectyPay"}) EXPECT_EQ(plano("CNXSRV", k), std::nullopt) << k;
    // The shop's switch for card TEF stays unset. The service's answer does carry an accesskey and
    // a secretkey, and the next checks show that the import does not store them.
    EXPECT_EQ(plano("PRN", "HabilitarTEF"), std::nullopt);
    EXPECT_EQ(plano("SHIPAY", "AccessKey"), std::nullopt);
    EXPECT_EQ(plano("SHIPAY", "SecretKey"), std::nullopt);

    // the shop identity of the first configuration, and the store's digest
    EXPECT_EQ(plano("CNXSRV", "TefConf"), "S");
    // The identity is copied to tef_conf.ini without the quotes it has in the store.
    EXPECT_EQ(tefConf("Empresa", "CNPJ"), kCnpj);
    EXPECT_EQ(tefConf("Empresa", "PDV"), "003");
    EXPECT_EQ(tefConf("Empresa", "PinPad"), "COM4");
    // Computed from the store as it stands now, so it also proves the order: a write to the store
    // after the digest was recorded would make the two differ.
    EXPECT_EQ(tefConf("configuraTEF.ini", "MD5"), md5ArquivoHex(store()));

    // Both arguments come from the file: TimeWaitTimeOutAdm is 150 and AtivarLogTrace is S.
    EXPECT_EQ(le(ARQUIVOSCOPEINI()), scopeIniDaLoja(150, true));
    EXPECT_TRUE(caixas->caixas.empty());
    // The six identity keys come from a single lookup.
    ASSERT_EQ(servico.requisicoes().size(), 1u);
    semRecusas();
    // the request folder is read afresh
    EXPECT_EQ(PEGACAMINHOPASTAREQUISICAO(), "C:\\Loja\\PDV03\\REQ");
}

TEST_F(Importacao, ArquivoEncontradoSemContarACaixaDoNome) {
    PEGACAMINHOPASTAREQUISICAO();  // cached before the import
    importa("PathREQ=/srv/pdv/REQ\r\n", "GP_Conf.INI");
    EXPECT_EQ(plano("PRN", "PathREQ"), "\"/srv/pdv/REQ\"");
    // Would still give the earlier folder if the import did not drop the cached value.
    EXPECT_EQ(PEGACAMINHOPASTAREQUISICAO(), "/srv/pdv/REQ");
    EXPECT_EQ(pastaRequisicao(), "/srv/pdv/REQ");
}

TEST_F(Importacao, SemSecaoConfigSoORegistroDoFormato) {
    // The comparison is on the file's bytes, so it also shows that the S normally written for an
    // absent PinPadHabilitado is not written when the section is missing.
    const std::string antes = le(store());
    for (const std::string arquivo : {"[config]\r\nGerarLog=N\r\n", "[CNXSRV]\r\nCNPJ=12.345.678/0001-95\r\n",
                                      "GerarLog=N\r\n", ""}) {
        SCOPED_TRACE(arquivo);
        // The log of the previous pass must go, or the exact comparison would find two records.
        std::filesystem::remove(dir / "tef_conf04-02-2024.log");
        teste::escreve(dir / "gp_conf.ini", arquivo);
        IMPORTAINICONFIGURACAOAUTOMATICA();
        // The format message takes the place of the report inside the usual record, and no box is
        // shown for it.
        EXPECT_EQ(logConfiguracao(),
                  registro("Formato do arquivo gp_conf.ini invalido: faltou secao \"Config\""));
        EXPECT_EQ(le(store()), antes);
        EXPECT_FALSE(existe(dir / "tef_conf.ini"));
        EXPECT_FALSE(existe(ARQUIVOSCOPEINI()));
    }
    EXPECT_TRUE(caixas->caixas.empty());
    EXPECT_TRUE(servico.requisicoes().empty());
}

TEST_F(Importacao, PinPadHabilitadoAusenteOuVazioGravaSSemRelatar) {
    // An empty value has the same effect as a missing key here, in either spelling of the name,
    // although an empty value for other non-text keys leaves them as they were.
    const struct {
        const char* linha;
        const char* plano;
        const char* relatorio;
    } casos[] = {
        {"", "S", ""},
        {"PinPadHabilitado=\r\n", "S", ""},
        {"pinpadhabilitado=\r\n", "S", ""},
        {"PinPadHabilitado=N\r\n", "N", "CONFIGURADO CAMPO: PinPadHabilitado = N\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        std::filesystem::remove(dir / "tef_conf04-02-2024.log");
        // Shows that S is actually written over an earlier value and not just left in place.
        config::grava("PRN", "PinPadHabilitado", "ANTES");
        importa(c.linha);
        EXPECT_EQ(plano("PRN", "PinPadHabilitado"), c.plano);
        // For the first three cases the report is empty although the key changed: the default is
        // written silently.
        EXPECT_EQ(logConfiguracao(), registro(c.relatorio));
    }
}

TEST_F(Importacao, RecusasNumaSoCaixaEAsOutrasChavesImportadas) {
    // One answer is queued for three refused keys, because the refusals are gathered into a single
    // box.
    esperaCaixa();
    importa("GerarLog=s\r\nPDV=12\r\nTimeWaitAprovado=5\r\nArmazenamentoVendas=100\r\nPinPad=COM2\r\n");
    umaCaixaDeRecusa();
    EXPECT_EQ(plano("PRN", "TimeWaitAprovado"), "5");
    EXPECT_EQ(plano("CNXSRV", "PinPad"), "\"COM2\"");
    EXPECT_EQ(plano("PRN", "GerarLog"), "S");  // as the fixture had it
    EXPECT_EQ(plano("CNXSRV", "PDV"), std::nullopt);
    // The report follows the parameter table and not the file: GerarLog is the first line of the
    // file but comes after PDV and PinPad here.
    EXPECT_EQ(logConfiguracao(), registro(recusado("PDV", "12") + configurado("PinPad", "COM2") +
                                          recusado("GerarLog", "s") + configurado("TimeWaitAprovado", "5") +
                                          recusado("ArmazenamentoVendas", "100")));
}

// ---------------------------------------------------------------------------------------
// The CNPJ, the lookup and scope.ini.

TEST_F(Importacao, TempoLimiteDoScopeIni) {
    // The timeout is taken from the store after the file's keys were written. A stored "
    // 60" is read as 60 despite its padding, a 0 from the file wins over it, and only a key
    // missing from both places gives 120.
    const struct {
        const char* nome;
        const char* noStore;   // before the import; nullptr: missing
        const char* noArquivo; // the file's line; nullptr: none
        int esperado;
    } casos[] = {
        {"AusenteUsaOPadraoDoDialogo", nullptr, nullptr, 120},
        {"DoArquivo", nullptr, "45", 45},
        {"ComoODialogoGravou", "        60", nullptr, 60},
        {"ZeroDoArquivo", "        60", "0", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Starting without a store keeps the timeout of the previous case from reaching the next
        // one.
        std::filesystem::remove(store());
        configura("PRN", "GerarLog", "S");
        if (c.noStore) config::grava("PRN", "TimeWaitTimeOutAdm", c.noStore);
        // The CNPJ is needed in each case because scope.ini is rewritten only after a successful
        // lookup.
        importa(std::string("CNPJ=") + kCnpj + "\r\nPinPadHabilitado=S\r\nAtivarLogTrace=N\r\n" +
                (c.noArquivo ? std::string("TimeWaitTimeOutAdm=") + c.noArquivo + "\r\n" : std::string()));
        EXPECT_EQ(le(ARQUIVOSCOPEINI()), scopeIniDaLoja(c.esperado, false));
    }
    semRecusas();
}

TEST_F(Importacao, CnpjDesconhecidoOuServicoForaEsvaziaAIdentidade) {
    // Three different failures must end the same way. An answer without the trade name counts as a
    // failure even though it carries a company name.
    const struct {
        const char* nome;
        std::function<void(fakes::Gerenciador&)> servicoAssim;
    } casos[] = {
        {"Desconhecido", [](fakes::Gerenciador& g) { g.esquece(); }},
        {"ErroDoServico", [](fakes::Gerenciador& g) { g.falha(500, "erro"); }},
        {"RespostaSemFantasia", [](fakes::Gerenciador& g) { g.respostaCrua(R"([{"razao_social":"X"}])"); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        c.servicoAssim(servico);
        // Put back in each pass, so that the check at the end of the pass does not depend on the
        // one before.
        teste::escreve(ARQUIVOSCOPEINI(), kScopeIniAntes);
        for (const char* k : {"Fantasia", "RazaoSocial", "Empresa", "Filial", "Servidor", "PortaServidor"})
            config::grava("CNXSRV", k, "\"ANTES\"");
        std::filesystem::remove(dir / "tef_conf04-02-2024.log");
        importa(std::string("CNPJ=") + kCnpj + "\r\n");
        // The CNPJ is kept although the lookup failed; only the keys that depend on the service
        // are emptied.
        EXPECT_EQ(plano("CNXSRV", "CNPJ"), std::string("\"") + kCnpj + "\"");
        std::string relatorio = configurado("CNPJ", kCnpj);
        for (const char* k : {"Fantasia", "RazaoSocial", "Empresa", "Filial", "Servidor", "PortaServidor"}) {
            EXPECT_EQ(plano("CNXSRV", k), "\"\"") << k;
            // The emptied keys are reported as configured with an empty value, in the same place
            // where a successful lookup reports them.
            relatorio += configurado(k, "");
        }
        EXPECT_EQ(logConfiguracao(), registro(relatorio));
        // An earlier working scope.ini survives a failed lookup instead of being replaced by one
        // with empty server data.
        EXPECT_EQ(le(ARQUIVOSCOPEINI()), kScopeIniAntes);
        EXPECT_TRUE(caixas->caixas.empty());
        // Ends the simulated failure and registers the shop again, since the first case made the
        // service forget it.
        servico.normal();
        servico.cliente(kCnpj, teste::lojaGpConf());
    }
}

TEST_F(Importacao, CnpjQueNaoCasaNaoConsultaOServico) {
    // The first value is the right number without its punctuation, the second is cut short. Both
    // fail the pattern, and a refused CNPJ stops the lookup along with the write.
    for (const char* linha : {"CNPJ=12345678000195\r\n", "CNPJ=12.345.678/0001\r\n"}) {
        SCOPED_TRACE(linha);
        esperaCaixa();
        teste::escreve(ARQUIVOSCOPEINI(), kScopeIniAntes);
        importa(linha);
        EXPECT_EQ(plano("CNXSRV", "CNPJ"), std::nullopt);
        EXPECT_EQ(le(ARQUIVOSCOPEINI()), kScopeIniAntes);
        caixas->caixas.clear();
    }
    EXPECT_TRUE(servico.requisicoes().empty());
}

TEST_F(Importacao, CnpjComSeparadoresQuaisquerConsultaPelosDigitos) {
    importa("CNPJ=12a345b678/0001-95\r\n");
    EXPECT_EQ(plano("CNXSRV", "CNPJ"), "\"12a345b678/0001-95\"");
    EXPECT_EQ(plano("CNXSRV", "Empresa"), "\"1234\"");
    ASSERT_EQ(servico.requisicoes().size(), 1u);
    // The request carries the number in its standard punctuation, rebuilt from the digits, while
    // the store keeps the text as the file had it.
    EXPECT_NE(servico.requisicoes()[0].corpo.find(kCnpj), std::string::npos) << servico.requisicoes()[0].corpo;
    semRecusas();
}

// The identity keys come from the service (its client drops control characters): brackets
// and "=" in them add no key or section to scope.ini, nor a line to the log.
TEST_F(Importacao, IdentidadeHostilDoServicoNaoInjetaNada) {
    // Each field tries to break out of its place: a forged report line, a section header inside
    // the company code, and extra keys after the server and the port.
    servico.cliente(kCnpj, fakes::objetoJson({{"fantasia", "Loja\r\nCONFIGURADO CAMPO: GerarLog = N"},
                                              {"razao_social", "R"},
                                              {"empresa_scope", "12]\r\n[SCOPEAPI"},
                                              {"filial_scope", "01"},
                                              {"servidor_scope", "10.0.0.5\r\nTraceApi=s"},
                                              {"porta_scope", "2046\n[PINPAD]\nTamMinDados=0"}}));
    importa(std::string("CNPJ=") + kCnpj + "\r\nAtivarLogTrace=N\r\n");
    // The line break is gone but the brackets are kept in the store, where they are only text
    // inside a value.
    EXPECT_EQ(config::ler("CNXSRV", "Empresa"), "12][SCOPEAPI");  // enciphered in the store
    const std::string ini = ARQUIVOSCOPEINI();
    // In a section name the brackets are dropped too: "12][SCOPEAPI" followed by "01" becomes
    // 12SCOPEAPI01. The list has to be exact, so a section added by the port's text would fail
    // here.
    EXPECT_EQ(win::ini::secoes(ini), (std::vector<std::string>{"12SCOPEAPI01", "SCOPEAPI", "PINPAD"}));
    EXPECT_EQ(win::ini::ler(ini, "12SCOPEAPI01", "Name"), "10.0.0.5TraceApi=s");
    EXPECT_EQ(win::ini::ler(ini, "12SCOPEAPI01", "Port"), "2046[PINPAD]TamMinDados=0");
    // Tracing was turned off in the file, so this key could only have come from the server's text.
    EXPECT_EQ(win::ini::ler(ini, "SCOPEAPI", "TraceApi"), std::nullopt);
    // The import's own 4 stands; the 0 in the port's text stayed part of the Port value.
    EXPECT_EQ(win::ini::ler(ini, "PINPAD", "TamMinDados"), "4");
    const std::string log = logConfiguracao();
    // The forged text stays on the Fantasia line. The next check makes sure that it does not begin
    // a line of its own, where it would read as a real entry.
    EXPECT_NE(log.find("\r\nCONFIGURADO CAMPO: Fantasia = LojaCONFIGURADO CAMPO: GerarLog = N\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("\r\nCONFIGURADO CAMPO: GerarLog"), std::string::npos);
}

TEST_F(Importacao, SemChaveCnpjIdentidadeEScopeIniFicam) {
    teste::escreve(ARQUIVOSCOPEINI(), kScopeIniAntes);
    // An identity from an earlier configuration, which a file without a CNPJ must not empty.
    config::grava("CNXSRV", "Fantasia", "\"LOJA ANTIGA\"");
    importa("PDV=004\r\nPinPad=COM3\r\n");
    EXPECT_EQ(plano("CNXSRV", "Fantasia"), "\"LOJA ANTIGA\"");
    EXPECT_EQ(plano("CNXSRV", "CNPJ"), std::nullopt);
    EXPECT_EQ(le(ARQUIVOSCOPEINI()), kScopeIniAntes);
    EXPECT_TRUE(servico.requisicoes().empty());
    // no empty shop identity recorded for good: a later first configuration still records its own
    EXPECT_EQ(plano("CNXSRV", "TefConf"), std::nullopt);
    EXPECT_EQ(tefConf("Empresa", "CNPJ"), "<sem chave>");
    // The digest is renewed even when no identity is recorded, because the store has changed.
    EXPECT_EQ(tefConf("configuraTEF.ini", "MD5"), md5ArquivoHex(store()));

    // A second import, now with a CNPJ, has to fill in the identity that the first one left open.
    teste::escreve(dir / "gp_conf.ini", le(teste::arquivoGpConf()));
    IMPORTAINICONFIGURACAOAUTOMATICA();
    EXPECT_EQ(tefConf("Empresa", "CNPJ"), kCnpj);
    EXPECT_EQ(tefConf("Empresa", "PDV"), "003");
}

TEST_F(Importacao, CnpjVazioGravaVazioSemConsultaNemIdentidade) {
    // A filled CNPJ beforehand shows that the empty one really replaces it, unlike an absent key,
    // which leaves the store alone.
    config::grava("CNXSRV", "CNPJ", "\"11.222.333/0001-81\"");
    config::grava("CNXSRV", "Fantasia", "\"LOJA ANTIGA\"");
    importa("CNPJ=\r\nPDV=004\r\n");
    EXPECT_EQ(plano("CNXSRV", "CNPJ"), "\"\"");
    EXPECT_EQ(plano("CNXSRV", "Fantasia"), "\"LOJA ANTIGA\"");
    EXPECT_TRUE(servico.requisicoes().empty());
    EXPECT_EQ(plano("CNXSRV", "TefConf"), std::nullopt);
    EXPECT_EQ(tefConf("Empresa", "CNPJ"), "<sem chave>");
    EXPECT_EQ(tefConf("configuraTEF.ini", "MD5"), md5ArquivoHex(store()));
    // No identity lines appear between the two keys: an empty CNPJ does not empty the shop's data,
    // whereas a failed lookup does.
    EXPECT_EQ(logConfiguracao(), registro(configurado("CNPJ", "") + configurado("PDV", "004")));
}

TEST_F(Importacao, IdentidadeJaRegistradaSoRenovaODigest) {
    teste::escreve(dir / "gp_conf.ini", le(teste::arquivoGpConf()));
    IMPORTAINICONFIGURACAOAUTOMATICA();
    const std::string outro = "98.765.432/0001-10";
    // Known to the service as well, so the second import succeeds and the unchanged identity
    // cannot be put down to a failed lookup.
    servico.cliente(outro, teste::lojaGpConf());
    importa("CNPJ=" + outro + "\r\nPDV=009\r\n");
    EXPECT_EQ(plano("CNXSRV", "CNPJ"), "\"" + outro + "\"");
    // The store now has the new CNPJ, but tef_conf.ini keeps the first one: the identity is
    // recorded once, and later imports update only the digest.
    EXPECT_EQ(tefConf("Empresa", "CNPJ"), kCnpj);
    EXPECT_EQ(tefConf("Empresa", "PDV"), "003");
    EXPECT_EQ(tefConf("configuraTEF.ini", "MD5"), md5ArquivoHex(store()));
}

}  // namespace
}  // namespace kel
