#include "src/tabelas/Tabelas.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "src/common/Alertas.h"
#include "src/common/Util.h"

namespace kel {

namespace {

EstruturaTabelas& registro() {
    static EstruturaTabelas r;
    return r;
}

bool existe(const std::string& arquivo) {
    struct stat st {};
    return ::stat(arquivo.c_str(), &st) == 0;
}

void sincronizaPasta() {
    int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string copiaMigracao(const std::string& tabela) { return tabela + ".bkp"; }
// The migrated table is built here and renamed over the table only when complete.
std::string tabelaMigrada(const std::string& tabela) { return tabela + ".new"; }
std::string bagIndices(const std::string& tabela) { return "i" + tabela + ".cdx"; }

const char* const kFalhaAnterior =
    "Ocorreu uma falha no processo anterior de atualização da tabela. Entre em contato com o suporte técnico.";

}  // namespace

void INICIAHASHESTRUTURATABELAS(const EstruturaTabelas& r) { registro() = r; }

const EstruturaTabelas& RETORNAHASHESTRUTURATABELAS() { return registro(); }

EstruturaTabela RETORNAESTRUTURATABELA(const std::string& tabela) {
    const DefinicaoTabela* d = registro().find(tabela);
    return d ? d->campos : EstruturaTabela{};
}

IndicesTabela RETORNAINDICES(const std::string& tabela) {
    const DefinicaoTabela* d = registro().find(tabela);
    return d ? d->chaves : IndicesTabela{};
}

std::string NOMETABELA(const std::string& tabela) { return tabela + ".dbf"; }

bool CRIATABELASIMPLIFICADO(const std::string& tabela) {
    return static_cast<bool>(dbf::Tabela::cria(NOMETABELA(tabela), RETORNAESTRUTURATABELA(tabela)));
}

bool ABRETABELA_SIMPLIFICADO(const std::string& arquivo, const std::string& alias, bool exclusivo) {
    const std::string nome = Upper(arquivo);
    if (!existe(arquivo)) {
        MSGALERT("Arquivo " + nome + " não encontrado. Verifique!", "Atenção");
        return false;
    }
    // Our own handle under the alias would hold the file against an exclusive open.
    dbf::areas().fecha(alias);
    dbf::Aberta t = dbf::Tabela::abre(arquivo, exclusivo);
    if (!t) {
        const std::string& detalhe = t.resultado.detalhe();
        switch (t.resultado.falha()) {
        case dbf::Falha::NaoEncontrado: MSGALERT("Arquivo " + nome + " não encontrado. Verifique!", "Atenção"); break;
        case dbf::Falha::EmUso:
            MSGALERT("Arquivo " + nome + " deve estar aberto em outra estação. VERIFICAR!", "Atenção!");
            break;
        case dbf::Falha::Danificado:
            MSGALERT("Arquivo " + nome + " danificado: " + detalhe + ". Entre em contato com o suporte técnico.",
                     "Atenção!");
            break;
        default: MSGALERT("Erro ao abrir o arquivo " + nome + ": " + detalhe, "Atenção!"); break;
        }
        return false;
    }
    dbf::areas().abre(alias, std::move(t.tabela));
    return true;
}

bool CRIAOUABRETABELA_SIMPLIFICADO(const std::string& tabela, bool exclusivo) {
    if (!existe(NOMETABELA(tabela))) CRIATABELASIMPLIFICADO(tabela);
    return ABRETABELA_SIMPLIFICADO(NOMETABELA(tabela), Upper(tabela), exclusivo);
}

bool TABELADESATUALIZADA(const std::string& tabela) {
    dbf::Tabela* t = dbf::areas().area(Upper(tabela));
    if (!t) return false;
    const EstruturaTabela def = RETORNAESTRUTURATABELA(tabela);
    const EstruturaTabela& atual = t->estrutura();
    if (atual.size() != def.size()) return true;
    for (std::size_t i = 0; i < def.size(); ++i)
        if (atual[i].largura != def[i].largura || atual[i].decimais != def[i].decimais) return true;
    return false;
}

bool ATUALIZATABELA(const std::string& tabela) {
    const std::string arquivo = NOMETABELA(tabela), copia = copiaMigracao(tabela), nova = tabelaMigrada(tabela);
    const std::string alias = Upper(tabela);
    if (existe(copia)) {
        MSGALERT(kFalhaAnterior, "Atenção");
        return false;
    }
    dbf::areas().fecha(alias);
    if (!RCOPY(arquivo, copia)) return false;
    if (!ABRETABELA_SIMPLIFICADO(arquivo, alias, true)) return false;
    dbf::Tabela& velha = *dbf::areas().area(alias);
    velha.setOrdem(0);
    velha.vaiTopo();

    // The old file stays whole until the new one is complete and takes its name.
    auto erroAtualizar = [&]() {
        ::unlink(nova.c_str());
        MSGALERT("Ocorreram erros ao atualizar a tabela " + alias + "!", "Atenção");
        return false;
    };
    ::unlink(nova.c_str());
    const EstruturaTabela def = RETORNAESTRUTURATABELA(tabela);
    bool ok = static_cast<bool>(dbf::Tabela::cria(nova, def));
    if (ok) {
        dbf::Aberta destino = dbf::Tabela::abre(nova, true);
        ok = static_cast<bool>(destino);
        try {
            // Fields by position, as many as both layouts have.
            const std::size_t n = std::min(velha.nCampos(), def.size());
            for (; ok && !velha.eof(); velha.pula(1))
                ok = destino->adiciona() && destino->trava() && destino->copiaDe(velha, n);
            if (ok) {
                destino->confirma();
                destino->destrava();
                destino->fecha();
            }
        } catch (const dbf::Erro&) {
            ok = false;  // a read or a write the disk refused
        }
    }
    dbf::areas().fecha(alias);
    if (!ok) return erroAtualizar();
    if (::rename(nova.c_str(), arquivo.c_str()) != 0) return erroAtualizar();
    sincronizaPasta();

    if (!CRIAOUABRETABELA_SIMPLIFICADO(tabela, true)) return false;
    if (::unlink(copia.c_str()) != 0) {
        MSGALERT("Ocorreram erros ao apagar a tabela " + Upper(copia) + "!", "Atenção");
        return false;
    }
    return true;
}

void INDEXATABELA(const std::string& tabela) {
    const std::string nome = Upper(tabela);
    dbf::Tabela* t = dbf::areas().area(nome);
    bool ok = t != nullptr;
    const IndicesTabela chaves = RETORNAINDICES(tabela);
    try {
        // A bag that matches the table is taken as it is; else it is rebuilt from the rows.
        for (std::size_t n = 0; ok && n < chaves.size(); ++n)
            ok = static_cast<bool>(t->criaTag(bagIndices(tabela), tabela + std::to_string(n + 1), chaves[n]));
        // The tags made before a failure still go into the bag.
        if (t && !t->gravaIndices()) ok = false;
    } catch (const dbf::Erro&) {
        ok = false;  // a read or a write the disk refused
    }
    if (!ok) MSGALERT("Ocorreu um erro ao indexar a tabela " + nome + ".", "Atenção");
}

bool ABRETABELASINICIALIZACAOSISTEMA(bool exclusivo) {
    for (const auto& [tabela, definicao] : registro()) {
        bool ok = CRIAOUABRETABELA_SIMPLIFICADO(tabela, exclusivo);
        // Only an unfinished migration warrants the alert (ATUALIZATABELA shows it): ours leaves
        // its copy next to an up-to-date table only once the new table has taken its place.
        if (ok && TABELADESATUALIZADA(tabela)) ok = ATUALIZATABELA(tabela);
        if (!ok) {
            MSGALERT("Ocorreu um erro ao abrir a tabela " + Upper(tabela) + ". Verifique!", "Atenção!");
            return false;
        }
        INDEXATABELA(tabela);
    }
    return true;
}

}  // namespace kel
