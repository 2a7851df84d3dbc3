#include "src/central/BancoCentral.h"

#include <cstdlib>

#include "qvdbc/Registry.h"
#include "qvdbc/mysql/Driver.h"
#include "src/common/Alertas.h"
#include "src/common/Instalacao.h"

namespace kel {

namespace {

std::shared_ptr<IQVSQLDriver>& driverCarregado() {
    static std::shared_ptr<IQVSQLDriver> d;
    return d;
}

std::shared_ptr<IQVSQLDatabase>& banco() {
    static std::shared_ptr<IQVSQLDatabase> b;
    return b;
}

// A whole number from 1 to `maximo`; the default for anything else.
long inteiro(const std::string& chave, long padrao, long maximo) {
    std::string t = instalacao::valor(chave, std::to_string(padrao));
    char* fim = nullptr;
    long n = std::strtol(t.c_str(), &fim, 10);
    return !t.empty() && fim && *fim == '\0' && n > 0 && n <= maximo ? n : padrao;
}

int porta() { return static_cast<int>(inteiro("BancoCentralPorta", 3306, 65535)); }

detail::MySQLTimeouts tempos() {
    constexpr long kMaximo = 24 * 3600;
    detail::MySQLTimeouts t;
    t.connect = static_cast<unsigned>(inteiro("BancoCentralTempoConexao", 10, kMaximo));
    t.read = t.write = static_cast<unsigned>(inteiro("BancoCentralTempoLimite", 30, kMaximo));
    return t;
}

detail::MySQLTlsSettings tls() {
    detail::MySQLTlsSettings t;
    std::string modo = instalacao::valor("BancoCentralTLS", "S");
    t.use = modo != "N" && modo != "n";
    t.verifyServer = true;
    std::string ca = instalacao::valor("BancoCentralCA", "");
    if (!ca.empty()) t.ca = ca;
    return t;
}

template <class Executa>
std::shared_ptr<IQVSQLResult> conectaEExecuta(Executa executa) {
    try {
        if (!banco() || !banco()->isConnected()) {
            if (!INICIALIZADRIVERQVDBC()) return nullptr;
            if (!CONECTABANCODADOS()) return nullptr;
        }
        return executa(*banco());
    } catch (const QvdbcRuntimeError&) {
        // Misuse inside the layer fails this statement, not the program.
        return nullptr;
    }
}

}  // namespace

Mapa MONTAHASHDADOSCONEXAO() {
    Mapa m;
    m.set("cHost", instalacao::valor("BancoCentralHost", ""));
    m.set("cUsuario", instalacao::valor("BancoCentralUsuario", "cliente"));
    m.set("cSenha", instalacao::valor("BancoCentralSenha", ""));
    m.set("cBanco", instalacao::valor("BancoCentralBanco", "gerenciador"));
    m.set("nPorta", porta());
    return m;
}

bool INICIALIZADRIVERQVDBC() {
    int codigo = 0;
    std::string mensagem;
    driverCarregado() = QVDBC_LOADDRIVER(QVDBC_DRIVER_MYSQL, codigo, mensagem);
    if (!driverCarregado()) {
        MSGINFO(std::to_string(codigo) + " - " + mensagem);
        return false;
    }
    return true;
}

bool CONECTABANCODADOS() {
    if (!driverCarregado()) return false;
    try {
        Mapa dados = MONTAHASHDADOSCONEXAO();
        banco() = driverCarregado()->getDatabaseObject();
        if (auto mysql = std::dynamic_pointer_cast<detail::QVDBC_MySQLDatabase>(banco())) {
            mysql->setTlsSettings(tls());
            mysql->setTimeouts(tempos());
        }
        QVSQLConnectionOptions opcoes;
        opcoes.insertOption(QVSQLOPTION_COMPRESS, true).insertOption(QVSQLOPTION_LOCALINFILE, false);
        // The program's text is Windows-1252: the server's latin1 (utf8mb4 would refuse it).
        opcoes.insertOption(QVSQLOPTION_CHARSET, std::string("latin1"));
        return banco()->connect(dados.get("cHost").texto(), dados.get("cUsuario").texto(), dados.get("cSenha").texto(),
                                dados.get("cBanco").texto(), static_cast<int>(dados.get("nPorta").numero()), &opcoes);
    } catch (const QvdbcRuntimeError&) {
        return false;
    }
}

std::shared_ptr<IQVSQLResult> EXECUTEQUERY(const std::string& sql) {
    return conectaEExecuta([&](IQVSQLDatabase& b) { return b.executeQuery(sql); });
}

std::shared_ptr<IQVSQLResult> EXECUTEQUERY(const std::string& sql, const std::vector<QVSQLParameter>& parametros) {
    return conectaEExecuta([&](IQVSQLDatabase& b) { return b.executeQuery(sql, parametros); });
}

std::string GETQVDBCERRORMESSAGE(const QVSQLError& erro) {
    return std::to_string(erro.code()) + ":" + std::to_string(erro.databaseCode()) + " - " + erro.databaseMessage();
}

std::string ULTIMAMENSAGEMDEERROMYSQL() { return banco() ? GETQVDBCERRORMESSAGE(banco()->getLastError()) : ""; }

void DESCONECTABANCO() {
    if (banco()) banco()->disconnect();
}

}  // namespace kel
