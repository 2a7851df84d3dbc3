#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "src/common/Configuracao.h"
#include "src/common/Instalacao.h"
#include "src/common/Log.h"
#include "src/common/Parametros.h"
#include "src/common/Paths.h"
#include "src/common/Relogio.h"
#include "support/AlertasGravados.h"
#include "support/TempDir.h"

using namespace kel;
using kel::teste::ComAlertas;
using kel::teste::existe;
using kel::teste::le;
using kel::teste::TempDir;

namespace {

DataHora em(int dia, int mes, int ano, int h, int m, int s) { return DataHora{Data{ano, mes, dia}, h, m, s, 0}; }

class Logs : public ::testing::Test {
protected:
    void SetUp() override {
        instalacao::limpa();
        paths::setPrograma(dir.path());
        config::reinicia();
        RECARREGARPARAMETROS();
        relogio::setAgora([this] { return agora; });
    }
    void TearDown() override {
        relogio::setAgora({});
        config::reinicia();
        RECARREGARPARAMETROS();
    }
    void liga(const char* valor) {
        config::grava("PRN", "GerarLog", valor);
        RECARREGARPARAMETROS();
    }
    TempDir dir;
    DataHora agora = em(5, 3, 2024, 14, 7, 9);
    const std::string hojeLog = dir / "Kelvoran05-03-2024.log";
};

}  // namespace

TEST_F(Logs, DailyNameIsProgramFolderPrefixAndDate) {
    EXPECT_EQ(NOMEARQUIVOLOG("tef_conf"), dir / "tef_conf05-03-2024.log");
    agora = em(31, 12, 2025, 23, 59, 59);
    EXPECT_EQ(NOMEARQUIVOLOG("HTTP_Shipay"), dir / "HTTP_Shipay31-12-2025.log");
}

TEST_F(Logs, RecordBytesAreWindows1252WithCrLfAndRule) {
    liga("S");
    GRAVALOG("OPERAÇÃO", "000-000 = CRT\r\n001-000 = 1");
    const std::string regua(64, '=');
    const std::string esperado = "05/03/2024 14:07:09\r\nOPERA\xC7\xC3O\r\n000-000 = CRT\r\n001-000 = 1\r\n" + regua + "\r\n";
    const std::string lido = le(hojeLog);
    EXPECT_EQ(lido, esperado);
    EXPECT_NE(lido.find("\x4F\x50\x45\x52\x41\xC7\xC3\x4F"), std::string::npos);  // not C3 87 C3 83
    struct stat st {};
    ASSERT_EQ(stat(hojeLog.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Logs, RecordsAppendInOrderAndBodyEndingInCrLfLeavesEmptyLine) {
    liga("S");
    GRAVALOG("um", "a\r\n");
    agora.segundo = 10;
    GRAVALOG("dois", "b");
    const std::string regua(64, '=');
    EXPECT_EQ(le(hojeLog), "05/03/2024 14:07:09\r\num\r\na\r\n\r\n" + regua + "\r\n" +
                               "05/03/2024 14:07:10\r\ndois\r\nb\r\n" + regua + "\r\n");
}

TEST_F(Logs, ARecordAfterMidnightStartsTheNextDaysFile) {
    liga("S");
    agora = em(5, 3, 2024, 23, 59, 59);
    GRAVALOG("antes", "x");
    agora = em(6, 3, 2024, 0, 0, 1);
    GRAVALOG("depois", "y");
    const std::string novo = le(dir / "Kelvoran06-03-2024.log");
    EXPECT_EQ(novo.rfind("06/03/2024 00:00:01\r\ndepois\r\n", 0), 0u);
    EXPECT_EQ(le(hojeLog).find("depois"), std::string::npos);
}

TEST_F(Logs, SwitchOffCreatesNoFile) {
    for (const char* valor : {"", "N", "s"}) {
        SCOPED_TRACE(valor);
        if (*valor) liga(valor);
        GRAVALOG("titulo", "corpo");
        EXPECT_FALSE(existe(hojeLog));
    }
}

TEST_F(Logs, SwitchIsReadThroughTheCachedParameters) {
    liga("S");
    GRAVALOG("um", "");
    config::grava("PRN", "GerarLog", "N");  // an edit is seen only after the reload
    GRAVALOG("dois", "");
    RECARREGARPARAMETROS();
    GRAVALOG("tres", "");
    const std::string lido = le(hojeLog);
    EXPECT_NE(lido.find("dois"), std::string::npos);
    EXPECT_EQ(lido.find("tres"), std::string::npos);
}

TEST_F(Logs, KitLineAndConfigurationLog) {
    GRAVALINHALOG(dir / "ErroConnectyPay.log", "falha");
    agora.segundo = 10;
    GRAVALINHALOG(dir / "ErroConnectyPay.log", "outra");
    EXPECT_EQ(le(dir / "ErroConnectyPay.log"), "05/03/2024 14:07:09: falha\t\r\n05/03/2024 14:07:10: outra\t\r\n");

    const std::string texto = "CONFIGURACOES DO GP ALTERADAS\r\nGerarLog: N -> S\r\n" + std::string(80, '=');
    LOGCONFIGURACAO(texto);  // written whatever the transaction-log switch says
    EXPECT_EQ(le(dir / "tef_conf05-03-2024.log"), "05/03/2024 14:07:10: " + texto + "\t\r\n");
}

TEST(LogErros, TableHas69CodesPaddedTo67) {
    const auto tabela = RETORNAARRAYDEERROS();
    ASSERT_EQ(tabela.size(), 69u);
    std::set<int> codigos;
    for (const auto& [codigo, texto] : tabela) {
        codigos.insert(codigo);
        EXPECT_EQ(texto.size(), 67u) << codigo;
    }
    EXPECT_EQ(codigos.size(), 69u);
    for (int ausente : {14, 37, 39, 49, 73, 79, 81, 0, 91}) EXPECT_EQ(codigos.count(ausente), 0u) << ausente;
    EXPECT_EQ(tabela.front(), (std::pair<int, std::string>{1, "Número de função inválido" + std::string(42, ' ')}));
    EXPECT_EQ(descricaoErroArquivo(23), "Verificação de redundância cíclica (CRC) - parte do disquete é ruim");
    EXPECT_EQ(descricaoErroArquivo(29), "Falha na  grava\xE7\xE3o");
    EXPECT_EQ(descricaoErroArquivo(90), "componente do sistema exigida n\xE3o foi instalada");
    EXPECT_EQ(descricaoErroArquivo(14), "");
}

TEST(LogErros, ErrnoMapsToWindowsCodes) {
    const std::pair<int, int> casos[] = {
        {EACCES, 5}, {EPERM, 5},   {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4}, {ENFILE, 4}, {ENOMEM, 8},
        {EROFS, 19}, {EBUSY, 32},  {ETXTBSY, 32}, {EEXIST, 80}, {EINVAL, 87},
    };
    for (auto [e, codigo] : casos) EXPECT_EQ(codigoErroArquivo(e), codigo) << e;
    for (int semPar : {ENOSPC, EIO, ELOOP, 0}) EXPECT_EQ(descricaoErroArquivo(codigoErroArquivo(semPar)), "") << semPar;

    TempDir d;
    EXPECT_EQ(codigoErroArquivo(ENOENT, d / "falta.txt"), 2);
    EXPECT_EQ(codigoErroArquivo(ENOENT, d / "pasta/falta.txt"), 3);
}

TEST(LogErros, AlertTextForATraceFile) {
    EXPECT_EQ(mensagemFalhaArquivoLog(codigoErroArquivo(EACCES)),
              "Problema na cria\xE7\xE3o/abertura do arquivo de log:\r\nErro 5 - Acesso negado");
    EXPECT_EQ(mensagemFalhaArquivoLog(14), "Problema na cria\xE7\xE3o/abertura do arquivo de log!");
}

TEST_F(Logs, TraceHandleOpensAtTheStartWithoutTruncating) {
    const std::string arquivo = dir / "HTTP_Shipay05-03-2024.log";
    kel::teste::escreve(arquivo, "anterior\n");
    ComAlertas caixas(false);
    int fd = HANDLEARQUIVOLOG("HTTP_Shipay");
    ASSERT_GE(fd, 3);
    EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 9);
    close(fd);

    fd = HANDLEARQUIVOLOG("HTTP_Itau");  // created when missing
    ASSERT_GE(fd, 3);
    close(fd);
    EXPECT_TRUE(existe(dir / "HTTP_Itau05-03-2024.log"));
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(Logs, TraceFileThatCannotBeCreatedAlertsWithThePathAsTitle) {
    kel::teste::escreve(dir / "arquivo", "x");
    struct Caso {
        std::string programa;
        std::string texto;
    };
    const std::string prefixo = "Problema na cria\xE7\xE3o/abertura do arquivo de log:\r\nErro 3 - ";
    const Caso casos[] = {
        {dir / "arquivo", prefixo + "Caminho n\xE3o encontrado"},  // a folder below a file: ENOTDIR
        {dir / "falta", prefixo + "Caminho n\xE3o encontrado"},    // missing folder: ENOENT
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.programa);
        paths::setPrograma(c.programa);
        ComAlertas caixas;
        EXPECT_EQ(HANDLEARQUIVOLOG("HTTP_Shipay"), -1);
        ASSERT_EQ(caixas->caixas.size(), 1u);
        EXPECT_EQ(caixas->caixas[0].titulo, c.programa + "/HTTP_Shipay05-03-2024.log");
        EXPECT_EQ(caixas->caixas[0].texto, c.texto);
        EXPECT_EQ(caixas->caixas[0].icone, Icone::Exclamacao);
    }
}

TEST_F(Logs, TransactionRecordOnAFolderThatCannotBeWrittenIsLostSilently) {
    liga("S");
    kel::teste::escreve(dir / "arquivo", "x");
    paths::setPrograma(dir / "arquivo");
    ComAlertas caixas(false);
    GRAVALOG("titulo", "corpo");
    GRAVALINHALOG(dir / "arquivo/x.log", "texto");
    EXPECT_TRUE(caixas->caixas.empty());
}

TEST_F(Logs, TraceHandleStaysAboveTheStandardStreams) {
    // A service may run with standard input closed; the HTTP client takes 0 as "no trace".
    int guarda = dup(0);
    ASSERT_GE(guarda, 0);
    close(0);
    int fd = HANDLEARQUIVOLOG("HTTP_Shipay");
    dup2(guarda, 0);
    close(guarda);
    EXPECT_GE(fd, 3);
    if (fd >= 0) close(fd);
    EXPECT_TRUE(existe(dir / "HTTP_Shipay05-03-2024.log"));
}

TEST_F(Logs, TraceFileInAFolderWithoutWriteAccess) {
    if (geteuid() == 0) GTEST_SKIP() << "root is never denied; the text is checked through the code table";
    const std::string pasta = dir / "fechada";
    ASSERT_EQ(mkdir(pasta.c_str(), 0500), 0);
    paths::setPrograma(pasta);
    ComAlertas caixas;
    EXPECT_EQ(HANDLEARQUIVOLOG("HTTP_Itau"), -1);
    chmod(pasta.c_str(), 0700);
    ASSERT_EQ(caixas->caixas.size(), 1u);
    EXPECT_EQ(caixas->caixas[0].titulo, pasta + "/HTTP_Itau05-03-2024.log");
    EXPECT_EQ(caixas->caixas[0].texto, "Problema na cria\xE7\xE3o/abertura do arquivo de log:\r\nErro 5 - Acesso negado");
}
