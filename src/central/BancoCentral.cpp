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

int porta() {
    std::string t = instalacao::valor("BancoCentralPorta", "3306");
    char* fim = nullptr;
    long p = std::strtol(t.c_str(), &fim, 10);
    return fim && *fim == '\0' && p > 0 && p <= 65535 ? static_cast<int>(p) : 3306;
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
        if (auto mysql = std::dynamic_pointer_cast<detail::QVDBC_MySQLDatabase>(banco())) mysql->setTlsSettings(tls());
        QVSQLConnectionOptions opcoes;
        opcoes.insertOption(QVSQLOPTION_COMPRESS, true).insertOption(QVSQLOPTION_LOCALINFILE, false);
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
