// The central-database client: the driver load at start-up with its box, the settings map,
// and statements against the test server (refused login, closed port, TLS required).
// The cases that find the driver missing come first: once loaded, a driver stays pooled.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "fakes/ServidorHttp.h"
#include "qvdbc/DriverFolder.h"
#include "qvdbc/Registry.h"
#include "qvdbc/Servidor.h"
#include "src/central/BancoCentral.h"
#include "src/central/DataQvdbc.h"
#include "src/common/Instalacao.h"
#include "support/AlertasGravados.h"

namespace kel {
namespace {

using teste::ComAlertas;
using teste::DriverFolder;
using teste::ScopedEnv;

// Back to no loaded driver, as at program start.
void descarregaTudo() {
    DESCONECTABANCO();
    int code = 0;
    std::string message;
    while (QVDBC_UNLOADDRIVER(1, code, message)) {
    }
}

class BancoCentral : public ::testing::Test {
protected:
    void TearDown() override {
        descarregaTudo();
        instalacao::limpa();
    }
};

TEST_F(BancoCentral, DriverMissingShowsOneBoxAndConnectsNothing) {
    ComAlertas alertas(false);
    alertas->respostas.push_back(0);
    DriverFolder folder;
    ScopedEnv env("QVDBC_DRIVER_DIRECTORY", folder.path());
    DESCONECTABANCO();  // nothing to disconnect yet
    EXPECT_EQ(ULTIMAMENSAGEMDEERROMYSQL(), "");
    EXPECT_FALSE(INICIALIZADRIVERQVDBC());
    ASSERT_EQ(alertas->caixas.size(), 1u);
    EXPECT_EQ(alertas->caixas[0].icone, Icone::Informacao);
    EXPECT_EQ(alertas->caixas[0].titulo, "");
    const std::string prefix = "3 - Ocorreu um erro ao abrir o arquivo " + folder.libraryPath() + ". ";
    EXPECT_EQ(alertas->caixas[0].texto.substr(0, prefix.size()), prefix);
    EXPECT_FALSE(CONECTABANCODADOS());
    EXPECT_EQ(ULTIMAMENSAGEMDEERROMYSQL(), "");
}

TEST_F(BancoCentral, WrongLibraryVersionShowsCode4) {
    ComAlertas alertas(false);
    alertas->respostas.push_back(0);
    DriverFolder folder(KEL_FAKE_MYSQL_WRONGVERSION);
    ScopedEnv env("QVDBC_DRIVER_DIRECTORY", folder.path());
    EXPECT_FALSE(INICIALIZADRIVERQVDBC());
    ASSERT_EQ(alertas->caixas.size(), 1u);
    EXPECT_EQ(alertas->caixas[0].texto, "4 - A versão do arquivo " + folder.libraryPath() +
                                            " (6.1.2) é diferente do esperado (3.3).");
}

TEST_F(BancoCentral, GoodDriverFolderLoadsSilently) {
    ComAlertas alertas(false);
    DriverFolder folder(KEL_MARIADB_CLIENT_LIB);
    ScopedEnv env("QVDBC_DRIVER_DIRECTORY", folder.path());
    EXPECT_TRUE(INICIALIZADRIVERQVDBC());
    EXPECT_TRUE(INICIALIZADRIVERQVDBC());
    EXPECT_TRUE(alertas->caixas.empty());
    DESCONECTABANCO();
}

TEST_F(BancoCentral, SettingsMapAndErrorText) {
    Mapa m = MONTAHASHDADOSCONEXAO();
    ASSERT_EQ(m.size(), 5u);
    const char* keys[] = {"cHost", "cUsuario", "cSenha", "cBanco", "nPorta"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(m.at(i).first, keys[i]);
    EXPECT_EQ(m.get("cHost").texto(), "");
    EXPECT_EQ(m.get("cUsuario").texto(), "cliente");
    EXPECT_EQ(m.get("cSenha").texto(), "");
    EXPECT_EQ(m.get("cBanco").texto(), "gerenciador");
    EXPECT_EQ(m.get("nPorta").numero(), 3306);
    instalacao::define("BancoCentralPorta", "abc");
    EXPECT_EQ(MONTAHASHDADOSCONEXAO().get("nPorta").numero(), 3306);
    instalacao::define("BancoCentralPorta", "3307");
    instalacao::define("BancoCentralHost", "central.example");
    EXPECT_EQ(MONTAHASHDADOSCONEXAO().get("nPorta").numero(), 3307);
    EXPECT_EQ(MONTAHASHDADOSCONEXAO().get("cHost").texto(), "central.example");
    EXPECT_EQ(GETQVDBCERRORMESSAGE(QVSQLError(5, 1045, "Access denied")), "5:1045 - Access denied");
}

// Ends the test process when the call under test does not return: the fault this guards
// against held the program's GUI thread for as long as the peer kept the connection.
class Vigia {
public:
    explicit Vigia(std::chrono::seconds limite) {
        thread_ = std::thread([this, limite] {
            std::unique_lock<std::mutex> l(m_);
            if (!cv_.wait_for(l, limite, [this] { return feito_; })) {
                std::fprintf(stderr, "the call did not return within %lld s\n", static_cast<long long>(limite.count()));
                std::_Exit(1);
            }
        });
    }
    ~Vigia() {
        {
            std::lock_guard<std::mutex> l(m_);
            feito_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool feito_ = false;
    std::thread thread_;
};

// A peer that accepts the connection and never greets: the connect time limit ends the
// statement with the lost-connection error, and the next one tries again.
TEST_F(BancoCentral, MuteServerIsLeftAtTheConnectTimeLimit) {
    ComAlertas alertas(false);
    DriverFolder folder(KEL_MARIADB_CLIENT_LIB);
    ScopedEnv env("QVDBC_DRIVER_DIRECTORY", folder.path());
    fakes::ServidorMudo mudo;
    instalacao::define("BancoCentralHost", "127.0.0.1");
    instalacao::define("BancoCentralPorta", std::to_string(mudo.porta()));
    instalacao::define("BancoCentralTLS", "N");
    instalacao::define("BancoCentralTempoConexao", "1");
    for (int vez = 0; vez < 2; ++vez) {
        Vigia vigia(std::chrono::seconds(30));
        EXPECT_FALSE(EXECUTEQUERY("SELECT 1"));
        EXPECT_EQ(ULTIMAMENSAGEMDEERROMYSQL().rfind("8:2013 - ", 0), 0u) << ULTIMAMENSAGEMDEERROMYSQL();
    }
    EXPECT_TRUE(alertas->caixas.empty());
}

TEST(ConverteDataQvdbc, PlainDate) {
    EXPECT_EQ(CONVERTEDATAQVDBC(QVSQLDate(15, 1, 2024)), (Data{2024, 1, 15}));
    EXPECT_TRUE(CONVERTEDATAQVDBC(std::nullopt).vazia());
    EXPECT_TRUE(CONVERTEDATAQVDBC(QVSQLDate(30, 2, 2024)).vazia());
}

class BancoCentralServidor : public BancoCentral {
protected:
    void SetUp() override {
        auto s = teste::servidorDeTeste();
        if (!s) GTEST_SKIP() << "KEL_MYSQL_HOST is not set: run through scripts/test for a server";
        server = *s;
        instalacao::define("BancoCentralHost", server.host);
        instalacao::define("BancoCentralPorta", std::to_string(server.port));
        instalacao::define("BancoCentralUsuario", server.user);
        instalacao::define("BancoCentralSenha", server.password);
        instalacao::define("BancoCentralBanco", server.database);
        instalacao::define("BancoCentralTLS", "N");
    }
    DriverFolder folder{KEL_MARIADB_CLIENT_LIB};
    ScopedEnv env{"QVDBC_DRIVER_DIRECTORY", folder.path()};
    teste::Servidor server;
};

TEST_F(BancoCentralServidor, QueryConnectsAndDisconnectCloses) {
    auto r = EXECUTEQUERY("SELECT CONNECTION_ID()");
    ASSERT_TRUE(r) << ULTIMAMENSAGEMDEERROMYSQL();
    ASSERT_TRUE(r->fetch(QVSQLFETCH_NEXT));
    EXPECT_EQ(r->rowCount(), 1);
    auto id = std::get<std::uint64_t>(r->getRecord()->getValue(1));
    DESCONECTABANCO();
    // Seen from the server: the connection is gone. The next statement connects again.
    auto gone = EXECUTEQUERY("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?", {id});
    ASSERT_TRUE(gone && gone->fetch(QVSQLFETCH_NEXT)) << ULTIMAMENSAGEMDEERROMYSQL();
    EXPECT_EQ(std::get<std::int64_t>(gone->getRecord()->getValue(1)), 0);
}

// The program's Windows-1252 text is stored as the characters it stands for and comes back
// as the same bytes; a utf8mb4 connection refused it.
TEST_F(BancoCentralServidor, TextGoesAndComesAsLatin1) {
    auto cs = EXECUTEQUERY("SELECT @@character_set_client, @@character_set_connection, @@character_set_results");
    ASSERT_TRUE(cs && cs->fetch(QVSQLFETCH_NEXT)) << ULTIMAMENSAGEMDEERROMYSQL();
    for (std::size_t i = 1; i <= 3; ++i) EXPECT_EQ(std::get<std::string>(cs->getRecord()->getValue(i)), "latin1");

    const std::string tabela = "kel_central_texto";
    ASSERT_TRUE(EXECUTEQUERY("DROP TABLE IF EXISTS " + tabela)) << ULTIMAMENSAGEMDEERROMYSQL();
    ASSERT_TRUE(EXECUTEQUERY("CREATE TABLE " + tabela + " (t VARCHAR(40)) CHARACTER SET utf8mb4"));
    const std::string texto = "ação € Érica";  // Windows-1252 bytes
    ASSERT_TRUE(EXECUTEQUERY("INSERT INTO " + tabela + " VALUES (?)", {texto})) << ULTIMAMENSAGEMDEERROMYSQL();
    auto r = EXECUTEQUERY("SELECT t, HEX(CONVERT(t USING utf8mb4)), CHAR_LENGTH(t) FROM " + tabela);
    ASSERT_TRUE(r && r->fetch(QVSQLFETCH_NEXT)) << ULTIMAMENSAGEMDEERROMYSQL();
    EXPECT_EQ(std::get<std::string>(r->getRecord()->getValue(1)), texto);
    EXPECT_EQ(std::get<std::string>(r->getRecord()->getValue(2)), "61C3A7C3A36F20E282AC20C38972696361");
    EXPECT_EQ(std::get<std::int64_t>(r->getRecord()->getValue(3)), 12);
    EXPECT_TRUE(EXECUTEQUERY("DROP TABLE " + tabela));
}

// A statement the server takes too long over ends at the read time limit; the next one
// connects again.
TEST_F(BancoCentralServidor, SlowStatementEndsAtTheReadTimeLimit) {
    instalacao::define("BancoCentralTempoLimite", "1");
    {
        Vigia vigia(std::chrono::seconds(30));
        EXPECT_FALSE(EXECUTEQUERY("SELECT SLEEP(10)"));
    }
    EXPECT_EQ(ULTIMAMENSAGEMDEERROMYSQL().rfind("8:2013 - ", 0), 0u) << ULTIMAMENSAGEMDEERROMYSQL();
    auto r = EXECUTEQUERY("SELECT 1");
    ASSERT_TRUE(r && r->fetch(QVSQLFETCH_NEXT)) << ULTIMAMENSAGEMDEERROMYSQL();
}

TEST_F(BancoCentralServidor, FailuresStayInTheLastError) {
    ComAlertas alertas(false);  // no box for a connection failure
    struct Case {
        const char* key;
        std::string value;
        std::vector<std::string> prefixes;
    };
    const Case cases[] = {
        {"BancoCentralSenha", "wrong-password", {"5:1045 - "}},
        {"BancoCentralPorta", std::to_string(teste::portaFechada()), {"4:2002 - ", "4:2003 - "}},
        {"BancoCentralTLS", "S", {"1:2026 - "}},  // the test server offers no TLS
    };
    for (const auto& c : cases) {
        SetUp();
        instalacao::define(c.key, c.value);
        EXPECT_FALSE(EXECUTEQUERY("SELECT 1")) << c.key;
        std::string m = ULTIMAMENSAGEMDEERROMYSQL();
        bool matched = false;
        for (const auto& p : c.prefixes) matched = matched || m.rfind(p, 0) == 0;
        EXPECT_TRUE(matched) << c.key << ": " << m;
        EXPECT_EQ(m.find(server.password), std::string::npos);
    }
    EXPECT_TRUE(alertas->caixas.empty());
}

}  // namespace
}  // namespace kel
