// Client of the maker's central management database (MySQL): loads the SQL layer's MySQL
// driver, connects on demand and runs statements. At start-up only the driver load runs, and
// its failure stops the start-up.
//
// Installation settings (instalacao.ini): BancoCentralHost (no built-in value),
// BancoCentralUsuario ("cliente"), BancoCentralSenha (no built-in value, never logged),
// BancoCentralBanco ("gerenciador"), BancoCentralPorta (3306); BancoCentralTLS ("S": TLS
// required with the server's certificate verified; "N": plain connection),
// BancoCentralCA (certificate authority file; empty: the system's), BancoCentralTempoConexao
// (seconds for connecting and the server's greeting, 10) and BancoCentralTempoLimite
// (seconds for each read or write on the connection, 30): the statements run on the GUI
// thread, and a server that accepts and never answers must not hold it.
//
// Text goes to the server and comes back in the connection's character set latin1, the
// server's name for Windows-1252, the program's own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qvdbc/Interfaces.h"
#include "src/common/Valor.h"

namespace kel {

// Loads driver 1 into the module's slot. On failure an information box shows
// code + " - " + message and the result is false. A further call loads the pooled driver.
bool INICIALIZADRIVERQVDBC();
// A new connection object from the loaded driver, connected with the settings (protocol
// compression on, LOAD DATA LOCAL off, character set latin1, the time limits set before
// connecting). False without a loaded driver.
bool CONECTABANCODADOS();
// Connects when needed, then runs the statement: a result, an empty result for a statement
// without rows, or nothing (ULTIMAMENSAGEMDEERROMYSQL tells why). The text must not carry
// outside input: use the parameter form for that.
std::shared_ptr<IQVSQLResult> EXECUTEQUERY(const std::string& sql);
std::shared_ptr<IQVSQLResult> EXECUTEQUERY(const std::string& sql, const std::vector<QVSQLParameter>& parametros);
// "cHost", "cUsuario", "cSenha", "cBanco", "nPorta", in that order.
Mapa MONTAHASHDADOSCONEXAO();
// code + ":" + database code + " - " + database message.
std::string GETQVDBCERRORMESSAGE(const QVSQLError& erro);
// The connection's last error as above; empty without a connection object.
std::string ULTIMAMENSAGEMDEERROMYSQL();
// Disconnects the connection object when there is one.
void DESCONECTABANCO();

}  // namespace kel
