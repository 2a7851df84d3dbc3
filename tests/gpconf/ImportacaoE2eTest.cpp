// The real program started on a folder where an installer dropped gp_conf.ini: the start
// imports it (the management service's stand-in answering the CNPJ lookup), deletes it and
// serves the POS from the folders the file named. The store is then read back through the
// program's own store code and through tools/kelconf.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ArquivoGpConf.h"
#include "fakes/Gerenciador.h"
#include "platform/win/Ini.h"
#include "src/common/Configuracao.h"
#include "src/common/Hash.h"
#include "src/common/Instalacao.h"
#include "src/common/Paths.h"
#include "support/Comando.h"
#include "support/Programa.h"
#include "support/TempDir.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using kel::teste::binario;
using kel::teste::existe;
using kel::teste::le;

namespace {

int executa(const std::vector<std::string>& args, std::string& saida) {
    std::string comando;
    for (const auto& a : args) comando += "'" + a + "' ";
    return kel::teste::executa(comando, saida);
}

class ImportacaoNoPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        exe = binario("src/app/Kelvoran");
        ASSERT_TRUE(existe(exe)) << exe;
        // The folders the file names (C:\Loja\PDV03\REQ and RESP) under the folder of drive C,
        // and the default response folder, where the start's first status files go before the
        // supervisor imports anything.
        fs::create_directories(req());
        fs::create_directories(resp());
        fs::create_directories(dir / "RESP");
        kel::teste::escreve(dir / "instalacao.ini",
                            "[Instalacao]\r\nRaizDriveC=" + (dir / "c") + "\r\nGerenciadorUrl=" + servico.url() +
                                "\r\nGerenciadorUrlAlternativa=" + servico.url() +
                                "\r\nGerenciadorLogin=" + servico.opcoes().login +
                                "\r\nGerenciadorSenha=" + servico.opcoes().senha +
                                "\r\nGerenciadorChave=" + servico.opcoes().chave + "\r\nHttpTempoLimite=10\r\n");
        servico.cliente(kel::teste::kCnpjGpConf, kel::teste::lojaGpConf());
        // A shop whose card TEF is off comes up without a card library; the import leaves
        // that switch alone.
        kel::teste::configuraPasta(dir.path(), "PRN", "HabilitarTEF", "N");
        kel::teste::escreve(dir / "GP_CONF.ini", le(kel::teste::arquivoGpConf()));
    }
    void TearDown() override {
        if (pid > 0) kel::teste::mata(pid);
        if (HasFailure()) {
            std::printf("--- program stderr\n%s\n", le(dir / "saida.txt.err").c_str());
            for (const auto& e : fs::recursive_directory_iterator(dir.path())) std::printf("%s\n", e.path().c_str());
            for (const auto& e : fs::directory_iterator(dir.path()))
                if (e.path().extension() == ".log") std::printf("--- %s\n%s\n", e.path().c_str(), le(e.path()).c_str());
            for (const auto& r : servico.recusas()) std::printf("refused %s %d %s\n", r.caminho.c_str(), r.status, r.motivo.c_str());
        }
        kel::paths::setPrograma(".");
        kel::config::reinicia();
    }
    std::string req() const { return dir / "c/Loja/PDV03/REQ"; }
    std::string resp() const { return dir / "c/Loja/PDV03/RESP"; }
    int pos(std::vector<std::string> args) {
        args.insert(args.begin(), {"--req", req(), "--resp", resp()});
        return kel::teste::executaPos(dir.path(), std::move(args), 30s, saidaPos);
    }

    kel::fakes::Gerenciador servico;
    kel::teste::TempDir dir;
    std::string exe, saidaPos;
    pid_t pid = -1;
};

TEST_F(ImportacaoNoPrograma, ArquivoDeixadoEImportadoNaPartidaEApagado) {
    pid = kel::teste::inicia({exe, "--home", dir.path()}, dir / "saida.txt");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(kel::teste::ate([&] { return existe(dir / "RESP/Ativo.001"); }, 20s));
    // Served from the request folder the file named: the import ran before the watcher.
    ASSERT_TRUE(kel::teste::ateAtender([&](std::vector<std::string> a) { return pos(std::move(a)); }, 20))
        << saidaPos;
    EXPECT_FALSE(existe(dir / "GP_CONF.ini"));
    EXPECT_FALSE(existe(dir / "gp_conf.ini"));
    EXPECT_TRUE(existe(dir / "c/Loja/PDV03/Redecard/Kelvoran.ini"));  // beside the imported folder

    // Every value reads back through the program's store.
    kel::paths::setPrograma(dir.path());
    kel::config::reinicia();
    const std::string store = dir / "configuraTEF.ini";
    for (const auto& g : kel::teste::gravadosGpConf())
        EXPECT_EQ(kel::teste::planoNoStore(store, g.secao, g.chave), g.plano) << g.secao << " " << g.chave;
    EXPECT_EQ(kel::config::ler("PRN", "HabilitarTEF"), "N");
    EXPECT_EQ(kel::config::ler("CNXSRV", "TefConf"), "S");
    // and through the configuration setter
    std::string saida;
    ASSERT_EQ(executa({binario("tools/kelconf"), "--home", dir.path(), "CNXSRV", "Fantasia"}, saida), 0) << saida;
    EXPECT_EQ(saida, "Padaria Sao Joao\n");
    ASSERT_EQ(executa({binario("tools/kelconf"), "--home", dir.path(), "PRN", "PathREQ"}, saida), 0) << saida;
    EXPECT_EQ(saida, "C:\\Loja\\PDV03\\REQ\n");

    // The shop identity and the digest beside the store; scope.ini from the lookup.
    const std::string tef = dir / "tef_conf.ini";
    EXPECT_EQ(kel::win::ini::ler(tef, "Empresa", "CNPJ"), kel::teste::kCnpjGpConf);
    EXPECT_EQ(kel::win::ini::ler(tef, "Empresa", "PDV"), "003");
    EXPECT_EQ(kel::win::ini::ler(tef, "Empresa", "PinPad"), "COM4");
    EXPECT_EQ(kel::win::ini::ler(tef, "configuraTEF.ini", "MD5"), kel::md5ArquivoHex(store));
    const std::string scope = dir / "scope.ini";
    EXPECT_EQ(kel::win::ini::ler(scope, "12340001", "Name"), "10.0.0.5");
    EXPECT_EQ(kel::win::ini::ler(scope, "12340001", "Port"), "2046");
    EXPECT_EQ(kel::win::ini::ler(scope, "12340001", "TimeOutAdm"), "150");
    EXPECT_EQ(kel::win::ini::ler(scope, "SCOPEAPI", "ArqControlPath"), (dir / "c") + "/Kelvoran/");
    EXPECT_EQ(kel::win::ini::ler(scope, "SCOPEAPI", "TraceApi"), "s");

    // The day's configuration log holds the report, the access code masked; the program's
    // own start wrote no other record (the digest matched).
    std::string log;
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("tef_conf", 0) == 0 && e.path().extension() == ".log")
            log += le(e.path().string());
    EXPECT_NE(log.find(": CONFIGURACOES AUTOMATICAS (INI)\r\nCONFIGURADO CAMPO: CNPJ = 12.345.678/0001-95\r\n"
                       "CONFIGURADO CAMPO: Fantasia = Padaria Sao Joao\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("CONFIGURADO CAMPO: CodigoRelatorioWeb = ********\r\n\r\n\r\n" + std::string(80, '=')),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("c0d1g0"), std::string::npos);
    EXPECT_EQ(log.find("ALTERADO FORA DO SISTEMA"), std::string::npos);
    EXPECT_TRUE(servico.recusas().empty());
    EXPECT_EQ(servico.requisicoes().size(), 1u);

    // The PDV is answered with the imported settings: no line end after the status.
    EXPECT_EQ(pos({"--id", "7", "ATV"}), 0) << saidaPos;
    EXPECT_EQ(le(resp() + "/intpos.sts"), "000-000 = ATV\r\n001-000 = 7\r\n999-999 = 0");
}

}  // namespace
