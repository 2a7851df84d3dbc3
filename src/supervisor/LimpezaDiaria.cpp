#include "src/supervisor/LimpezaDiaria.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "platform/win/Arquivos.h"
#include "src/common/Configuracao.h"
#include "src/common/Log.h"
#include "src/common/PilhaChamadas.h"
#include "src/common/Paths.h"
#include "src/common/Util.h"
#include "src/supervisor/StatusConexao.h"
#include "src/tabelas/Dbf.h"
#include "src/tabelas/TabelasVendas.h"

namespace kel {

namespace {

const char* const kTituloLog = "LIMPEZA DIÁRIA DAS TABELAS";

// The dated log families: the prefix of each; the date follows it.
struct Familia {
    const char* prefixo;
    bool semSeparador;  // YYYYMMDD, else DD-MM-YYYY
};
const Familia kFamiliasLog[] = {
    {"http_gerenciador", false}, {"http_connectypay", false}, {"Kelvoran", false}, {"tef_conf", false},
    {"HTTP_Shipay", false},      {"HTTP_Itau", false},        {"LogSITEF_", true},
};

// The family's name mask, one '?' for each character of the date.
std::string mascara(const Familia& f) {
    const std::string dois(2, '?');
    return f.prefixo + (f.semSeparador ? std::string(8, '?') : dois + "-" + dois + "-" + dois + dois);
}

// The purge of one table: its order by date and how its key holds the date.
struct Expurgo {
    const char* tabela;
    int ordem;
    bool chaveTexto;  // "dtos(data)+hora": the date as YYYYMMDD text; else a date key
    // Rows of this STATUS stay whatever their age (nullptr: none): a Shipay cancellation
    // not yet sent must stay queued until it is, or the order is never cancelled at Shipay.
    const char* statusMantido;
};
const Expurgo kExpurgos[] = {{"control", 1, true, nullptr}, {"shipoff", 2, false, kShipoffPendente}};

enum class Resultado { Mantida, Reconstruida, Desfeita };

std::string aaaammdd(const Data& d) { return StrZero(d.ano, 4) + StrZero(d.mes, 2) + StrZero(d.dia, 2); }

// Digits at [ini, ini + n) of `s` as a number; none when any of them is not a digit.
std::optional<int> digitos(const std::string& s, std::size_t ini, std::size_t n) {
    if (ini + n > s.size()) return std::nullopt;
    int v = 0;
    for (std::size_t i = ini; i < ini + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::optional<Data> dataDDMMAAAA(const std::string& s, char separador) {
    if (s.size() != 10 || s[2] != separador || s[5] != separador) return std::nullopt;
    auto d = digitos(s, 0, 2), m = digitos(s, 3, 2), a = digitos(s, 6, 4);
    if (!d || !m || !a) return std::nullopt;
    Data r{*a, *m, *d};
    return dataExiste(r) ? std::optional<Data>(r) : std::nullopt;
}

std::optional<Data> dataAAAAMMDD(const std::string& s) {
    auto a = digitos(s, 0, 4), m = digitos(s, 4, 2), d = digitos(s, 6, 2);
    if (s.size() != 8 || !a || !m || !d) return std::nullopt;
    Data r{*a, *m, *d};
    return dataExiste(r) ? std::optional<Data>(r) : std::nullopt;
}

// A configured number of days; a number too large for a date counts as a century.
int diasConfigurados(const std::string& chave, const char* padrao) {
    return static_cast<int>(std::clamp(config::numero("PRN", chave, padrao), -36500.0, 36500.0));
}

void registraFalha(const std::string& tabela, const std::string& passo) {
    const std::string causa = std::strerror(errno);
    GRAVALOG(kTituloLog, "Falha ao " + passo + ": " + causa + ". A tabela " + Upper(tabela) +
                             " foi mantida como estava.");
}

// Writes the rows from the current one to the end (those `mantem` keeps, when given) into a
// new table file of the same layout.
bool copiaRestante(dbf::Tabela& origem, const std::string& nova, const std::function<bool()>& mantem = nullptr) {
    if (!dbf::Tabela::cria(nova, origem.estrutura())) return false;
    auto destino = dbf::Tabela::abre(nova, true);
    if (!destino) return false;
    for (; !origem.eof(); origem.pula(1))
        if ((!mantem || mantem()) && (!destino->adiciona() || !destino->copiaDe(origem, origem.nCampos()))) return false;
    destino->confirma();
    destino->fecha();
    return true;
}

Resultado reconstroi(const Expurgo& e, const Data& limite) {
    win::OperacoesArquivos& ops = win::operacoesArquivos();
    const std::string tabela = e.tabela, alias = Upper(tabela);
    const std::string arquivo = NOMETABELA(tabela), nova = tabela + "n.dbf", anterior = tabela + "a.dbf";
    dbf::Tabela* t = dbf::areas().area(alias);
    if (!t) return Resultado::Mantida;

    try {
        // without its order by date the seek would find nothing and every row would go
        if (!t->setOrdem(e.ordem)) {
            GRAVALOG(kTituloLog, "A tabela " + alias + " está sem o índice por data e foi mantida como estava.");
            return Resultado::Mantida;
        }
        t->vaiTopo();
        if (!t->eof() && !(t->data("DATA") < limite)) return Resultado::Mantida;
        std::function<bool()> mantem;
        if (e.statusMantido) {
            // old rows that all stay: nothing to drop (an empty table still counts as old)
            bool algumaSai = t->eof();
            for (; !algumaSai && !t->eof() && t->data("DATA") < limite; t->pula(1))
                algumaSai = t->texto("STATUS") != e.statusMantido;
            if (!algumaSai) return Resultado::Mantida;
            t->vaiTopo();
            mantem = [t, &e, &limite] { return !(t->data("DATA") < limite) || t->texto("STATUS") == e.statusMantido; };
        } else if (e.chaveTexto) {
            t->busca(aaaammdd(limite), true);
        } else {
            t->busca(limite, true);
        }
        if (!ops.apaga(nova)) {
            registraFalha(tabela, "apagar " + nova);
            return Resultado::Mantida;
        }
        if (!copiaRestante(*t, nova, mantem)) {
            registraFalha(tabela, "gravar " + nova);
            ops.apaga(nova);
            return Resultado::Mantida;
        }
    } catch (const std::exception& erro) {
        GRAVALOG(kTituloLog, std::string("Falha ao copiar ") + arquivo + ": " + erro.what() + ". A tabela " + alias +
                                 " foi mantida como estava.");
        ops.apaga(nova);
        return Resultado::Mantida;
    }

    dbf::areas().fecha(alias);
    // From here on the table is closed: whatever happens, the caller reopens the tables.
    if (!ops.apaga(anterior)) {
        registraFalha(tabela, "apagar " + anterior);
        ops.apaga(nova);
        return Resultado::Desfeita;
    }
    if (!ops.vincula(arquivo, anterior)) {
        registraFalha(tabela, "guardar " + arquivo + " como " + anterior);
        ops.apaga(nova);
        return Resultado::Desfeita;
    }
    if (!ops.substitui(nova, arquivo)) {
        registraFalha(tabela, "trocar " + arquivo + " por " + nova);
        // the second name only: the table file itself was not touched
        ops.apaga(anterior);
        ops.apaga(nova);
        return Resultado::Desfeita;
    }
    ops.sincronizaPasta(".");
    // The old index bag would describe the old rows; the reopening builds a new one.
    ops.apaga("i" + tabela + ".cdx");
    return Resultado::Reconstruida;
}

}  // namespace

bool APAGAREGISTROSANTIGOS() {
    KEL_CHAMADA();
    const Data dHoje = hoje();
    const auto ultima = dataDDMMAAAA(Trim(config::lerPlano("TABELAS", "UltimaLimpeza")), '/');
    if (ultima && !(*ultima < dHoje)) return true;

    JanelaStatus janela = JANELASTATUSATUAL();
    janela.setTexto("Apagando registros antigos...");
    const bool fechadas = APAGAVENDASANTIGAS();
    APAGALOGSANTIGOS();
    janela.fecha();

    config::gravaPlano("TABELAS", "UltimaLimpeza", DDMMAAAA(dHoje));
    ATUALIZAMD5DOCONFIGURATEF_INI();
    return fechadas ? VARARIZIZAVIVIVOR_ABRETABELAS(false) : true;
}

bool APAGAVENDASANTIGAS() {
    KEL_CHAMADA();
    const int dias = diasConfigurados("ArmazenamentoVendas", "30");
    const Data limite = somaDias(hoje(), -dias);
    bool fechada = false;
    for (const Expurgo& e : kExpurgos)
        if (reconstroi(e, limite) != Resultado::Mantida) fechada = true;
    if (fechada) dbf::areas().fechaTodas();
    return fechada;
}

void APAGALOGSANTIGOS() {
    const int dias = diasConfigurados("ArmazenamentoLogs", "0");
    if (dias == 0) return;
    const Data limite = somaDias(hoje(), -dias);
    for (const Familia& f : kFamiliasLog) APAGAARQUIVOSLOG(limite, mascara(f), f.semSeparador);
}

void APAGAARQUIVOSLOG(const Data& dLimite, const std::string& cMascara, bool lDataSemSeparador) {
    const std::string pasta = paths::programa();
    const std::string padrao = cMascara + ".log";
    const std::size_t inicioData = cMascara.find('?');
    DIR* d = ::opendir(pasta.c_str());
    if (!d) return;
    std::vector<std::string> apagar;
    while (dirent* e = ::readdir(d)) {
        const std::string nome = e->d_name;
        if (::fnmatch(padrao.c_str(), nome.c_str(), FNM_CASEFOLD) != 0) continue;
        struct stat st {};
        const std::string caminho = paths::junta(pasta, nome);
        if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::optional<Data> data;
        if (inicioData != std::string::npos) {
            const std::string texto = nome.substr(inicioData, lDataSemSeparador ? 8 : 10);
            data = lDataSemSeparador ? dataAAAAMMDD(texto) : dataDDMMAAAA(texto, '-');
        }
        if (!data || *data < dLimite) apagar.push_back(caminho);
    }
    ::closedir(d);
    for (const std::string& a : apagar) ::unlink(a.c_str());  // one that cannot go is left
}

void ATUALIZACAMPOCONNECTYPAY() {
    KEL_CHAMADA();
    if (!config::lerPlano("TABELAS", "AtualizadoControl_ConnectyPay").empty()) return;
    dbf::Tabela* t = dbf::areas().area("CONTROL");
    if (!t) return;  // marked at a later start, with the table open
    try {
        t->setOrdem(1);
        for (t->vaiTopo(); !t->eof(); t->pula(1)) {
            if (!t->trava()) continue;  // a row another process holds keeps its mark
            t->poeTexto("CONNECTY", "S");
            t->destrava();
        }
        t->confirma();
    } catch (const std::exception& erro) {
        GRAVALOG("MARCAÇÃO DAS VENDAS ENVIADAS À CONNECTYPAY", std::string("Falha: ") + erro.what());
        return;
    }
    config::gravaPlano("TABELAS", "AtualizadoControl_ConnectyPay", "S");
    ATUALIZAMD5DOCONFIGURATEF_INI();
}

}  // namespace kel
