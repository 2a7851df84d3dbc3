// The orders of a table: tags kept in the index bag, changed in place, and the seal that
// says whether the bag can be trusted (Dbf.h, Cdx.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "src/common/Util.h"
#include "src/tabelas/Arquivo.h"
#include "src/tabelas/OrdensDbf.h"

namespace kel::dbf {

namespace {

constexpr std::size_t kMaxPaginas = 16384;         // pages kept decoded between operations
constexpr std::size_t kPaginasPorGravacao = 4096;  // an exclusive handle writes its changes this often

bool mesmoNome(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// Reads errno, so it has to run straight after the call that failed, before anything else can
// change it.
std::string mensagem(const std::string& oque, const std::string& arquivo) {
    return oque + " " + arquivo + ": " + std::strerror(errno);
}

// The table size and time are left out: fechaBag fills them in only for a clean seal, and a change
// by another writer already shows in the state, the generation or the row count.
bool mesmoSelo(const cdx::Selo& a, const cdx::Selo& b) {
    return a.estado == b.estado && a.geracao == b.geracao && a.registros == b.registros;
}

// One integer, so that the seal can hold the time and compare it exactly: 2 s and 5 ns give
// 2000000005.
std::int64_t nanossegundos(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

// Cuts the text at each '+' and turns every piece into a term. With NOME 30 wide and DATA a date,
// "NOME+DTOS(DATA)" gives two terms and a width of 38. An empty piece, as after a trailing '+', is
// looked up like any other name and normally ends as an unknown field. On false, erro says why and
// e may be half filled, so it must not be used.
bool compila(const std::string& texto, const Estrutura& campos, Expressao& e, std::string& erro) {
    e = Expressao{};
    std::size_t ini = 0;
    while (true) {
        std::size_t mais = texto.find('+', ini);
        std::string parte = Trim(texto.substr(ini, mais == std::string::npos ? std::string::npos : mais - ini));
        bool dtos = false;
        // The size test wants at least one character between the brackets. "DTOS(DT)" has 8
        // characters, so substr(5, 2) leaves "DT".
        if (Upper(parte).rfind("DTOS(", 0) == 0 && parte.size() > 6 && parte.back() == ')') {
            dtos = true;
            parte = Trim(parte.substr(5, parte.size() - 6));
        }
        // campos.size() stands for "not found". The loop does not stop at a match, so of two
        // fields with the same name the last one counts.
        std::size_t idx = campos.size();
        for (std::size_t i = 0; i < campos.size(); ++i)
            if (mesmoNome(campos[i].nome, parte)) idx = i;
        if (idx == campos.size()) {
            erro = "campo desconhecido na expressão de índice: " + texto;
            return false;
        }
        const Campo& c = campos[idx];
        if (dtos && c.tipo != 'D') {
            erro = "dtos() sobre campo que não é data: " + texto;
            return false;
        }
        if (!dtos && c.tipo != 'C' && c.tipo != 'D') {
            erro = "tipo de campo não suportado em índice: " + texto;
            return false;
        }
        // A bare date and dtos() take the same path in calcula, which checks the digits; they
        // differ only in e.data, which decides the form of the key in the file.
        e.termos.push_back(Termo{idx, dtos || c.tipo == 'D'});
        // A date adds 8 whatever width the field declares, because calcula writes 8 bytes for it.
        // The two must agree, or the key buffers would have the wrong size.
        e.largura += c.tipo == 'D' ? 8 : static_cast<std::size_t>(c.largura);
        if (!dtos && c.tipo == 'D') e.data = true;
        if (mais == std::string::npos) break;
        ini = mais + 1;
    }
    // A date key is converted as a whole by chaveData, which has no room for a second part. To
    // join a date with other fields the expression has to use dtos().
    if (e.data && e.termos.size() > 1) {
        erro = "data somada a outro campo na expressão de índice: " + texto;
        return false;
    }
    if (e.largura > 240) {
        erro = "chave de índice longa demais: " + texto;
        return false;
    }
    return true;
}

// Writes exactly expr.largura bytes, side by side and without a terminator, so saida must have
// that much room. registro is a whole row and desl gives the offset of each field in it.
void Tabela::Tag::calcula(const char* registro, const std::vector<std::size_t>& desl, const Estrutura& campos,
                          char* saida) const {
    for (const Termo& t : expr.termos) {
        const Campo& c = campos[t.campo];
        const char* v = registro + desl[t.campo];
        if (t.dtos) {
            // A date field narrower than 8 is not read at all, and one with any non-digit counts
            // as empty. Both become 8 blanks, which sort before every digit, so in a character key
            // empty dates come first.
            bool ok = c.largura >= 8;
            for (int i = 0; ok && i < 8; ++i) ok = v[i] >= '0' && v[i] <= '9';
            if (ok)
                std::memcpy(saida, v, 8);
            else
                std::memset(saida, ' ', 8);
            saida += 8;
        } else {
            std::memcpy(saida, v, static_cast<std::size_t>(c.largura));
            saida += c.largura;
        }
    }
}

// ---------------------------------------------------------------------------------------
// The bag's work

struct Tabela::Indices {
    // The key in the form the trees hold it. Inserting, removing, rebuilding and walking all take
    // their keys from here; a key made another way would not match its entry. A lone date goes
    // through chaveData, anything else stays as text.
    static std::string chaveArquivo(const Tabela& t, const Tag& tg, const char* registro) {
        std::string k(tg.expr.largura, ' ');
        tg.calcula(registro, t.deslocamento_, t.campos_, k.data());
        return tg.expr.data ? cdx::chaveData(k) : k;
    }

    static bool le(Tabela& t, void* destino, std::size_t n, std::uint64_t off) {
        return arquivo::le(t.b_->fd, destino, n, static_cast<off_t>(off));
    }

    // The copy in memory changes only once the write has succeeded, since sincroniza compares it
    // with the disk to notice other writers. Nothing is synced here: callers that need the seal on
    // the disk before their next step do that themselves.
    static bool gravaSelo(Tabela& t, const cdx::Selo& s) {
        const std::string bytes = cdx::codificaSelo(s);
        if (!arquivo::escreve(t.b_->fd, bytes.data(), bytes.size(), static_cast<off_t>(cdx::kPosicaoSelo))) return false;
        t.b_->selo = s;
        return true;
    }

    static bool leSelo(Tabela& t, cdx::Selo& s) {
        char bytes[cdx::kTamanhoSelo];
        return le(t, bytes, sizeof bytes, cdx::kPosicaoSelo) && cdx::decodificaSelo(bytes, s);
    }

    // Another handle holds kTravaVivos: a writer that keeps the bag in use is alive.
    static bool outroVivo(Tabela& t) {
        // Asks whether a write lock would clash, which it does with shared holders too. Locks held
        // through t.fd_ itself do not clash, so this handle's own hold is not seen here and atual
        // tests b_->vivo beside it. The struct is zeroed because OFD calls want l_pid to be 0.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(kTravaVivos);
        fl.l_len = 1;
        return ::fcntl(t.fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    }

    // Taken once and kept until fechaBag; the flag makes later calls free. It must be held before
    // a seal marked in use reaches the disk, otherwise another opener would find that seal with no
    // living writer and discard the bag.
    static bool seguraVivo(Tabela& t) {
        if (!t.b_->vivo) t.b_->vivo = t.travaByte(kTravaVivos, true, true, false);
        return t.b_->vivo;
    }

    // The directory and the tag headers, from the file or from the image just written; the
    // handle's tags get their trees at the roots found (a tag the file lacks, or holds with
    // another expression, is for a rebuild). False when the bag is not one we read.
    static bool leTags(Tabela& t, const std::string* imagem) {
        // True does not mean that every tag got a tree: one without a match only sets
        // b.reconstruir, so callers have to look at both.
        Bag& b = *t.b_;
        auto bytes = [&](std::uint64_t off, std::size_t n, char* destino) {
            if (imagem) {
                if (off + n > imagem->size()) return false;
                std::memcpy(destino, imagem->data() + off, n);
                return true;
            }
            return le(t, destino, n, off);
        };
        b.noArquivo.clear();
        char h[cdx::kCabecalho];
        cdx::CabecalhoTag dir;
        // The directory is itself a tag whose header sits at offset 0. Its keys are the tag names,
        // padded to kLarguraNome, and its record numbers are the offsets of the tag headers.
        if (!bytes(0, cdx::kCabecalho, h) || !cdx::leCabecalho(h, dir) || dir.largura != cdx::kLarguraNome) return false;
        char pg[cdx::kPagina];
        // Only a directory that fits in one leaf page is read; a root with pages below it makes
        // the bag unreadable for us, which leads to a rebuild.
        cdx::No raiz(true, cdx::kLarguraNome, ' ');
        if (!bytes(dir.raiz, cdx::kPagina, pg) || !cdx::decodifica(pg, cdx::kLarguraNome, ' ', raiz) || !raiz.folha())
            return false;
        for (std::size_t i = 0; i < raiz.quantos(); ++i) {
            Bag::TagNoArquivo e{RTrim(std::string(raiz.chave(i), cdx::kLarguraNome)), raiz.registro(i), {}};
            if (!bytes(e.cabecalho, cdx::kCabecalho, h) || !cdx::leCabecalho(h, e.c)) return false;
            b.noArquivo.push_back(std::move(e));
        }
        // The expression is compared as text, letter case included. The width is compared as well,
        // because the same expression gives longer or shorter keys once a field has changed size.
        // The trees refer to b.paginas and so must not outlive this Bag.
        for (auto& tg : t.tags_) {
            tg->arvore.reset();
            for (auto& e : b.noArquivo)
                if (e.nome == tg->nome && e.c.expressao == tg->expressao && e.c.largura == tg->larguraArquivo())
                    tg->arvore = std::make_unique<cdx::Arvore>(b.paginas, e.cabecalho, e.c.raiz, e.c.largura, tg->enchimento());
            if (!tg->arvore) b.reconstruir = true;
        }
        return true;
    }

    // Whether the bag just opened can be taken as it is.
    static bool atual(Tabela& t) {
        const cdx::Selo& s = t.b_->selo;
        if (s.geracao & 1) return false;  // a change was being written when its writer stopped
        const std::uint32_t disco = t.contagemNoDisco();
        // A clean seal holds only while the table is exactly as it was at closing. Rows changed by
        // a program that ignores the bag show in the count, the size or the modification time.
        if (s.estado == cdx::Selo::kLimpo) {
            struct stat st {};
            return s.registros == disco && ::fstat(t.fd_, &st) == 0 &&
                   s.tamanhoTabela == static_cast<std::uint64_t>(st.st_size) && s.alteracaoTabela == nanossegundos(st.st_mtim);
        }
        // Fewer rows in the seal than on the disk are fine here, since integraSemTags adds the
        // keys of the later ones. More rows than the table has cannot be explained that way.
        if (s.estado == cdx::Selo::kEmUso) return s.registros <= disco && (t.b_->vivo || outroVivo(t));
        return false;
    }

    // The hold on kTravaVivos belongs to the table file and outlives the bag file, so its flag is
    // carried into the new Bag. On any early return atual stays false, and criaTag then asks for a
    // rebuild.
    static void abre(Tabela& t) {
        const bool vivo = t.b_->vivo;
        if (t.b_->fd >= 0) ::close(t.b_->fd);
        for (auto& tg : t.tags_) tg->arvore.reset();  // they point into the pages of the old file
        t.b_ = std::make_unique<Bag>();
        t.b_->vivo = vivo;
        Bag& b = *t.b_;
        b.fd = ::open(t.bag_.c_str(), O_RDWR | O_CLOEXEC);
        if (b.fd < 0) return;
        struct stat st {};
        if (::fstat(b.fd, &st) != 0) return;
        b.paginas.abre(b.fd, static_cast<std::uint64_t>(st.st_size));
        // With no tags yet, as when criaTag opens a bag, there is nothing to rebuild from; criaTag
        // sets the flag itself once it sees atual false.
        if (!leSelo(t, b.selo) || !leTags(t, nullptr)) {
            if (!t.tags_.empty()) b.reconstruir = true;
            return;
        }
        b.cobertos = b.selo.registros;
        b.emUso = b.selo.estado == cdx::Selo::kEmUso;
        b.atual = atual(t);
    }

    // A shared table's bag as other writers left it: re-read after their changes, reopened
    // after a rebuild, marked for a rebuild after a writer that stopped halfway.
    static void sincroniza(Tabela& t) {
        // Runs under the bag lock that UsoBag takes, so no other handle is in the middle of a
        // write while the seal is read.
        Bag& b = *t.b_;
        if (t.exclusiva_) return;
        if (!t.novo_) t.integraNovos();  // rows others counted meanwhile
        if (b.fd < 0 || b.reconstruir) return;
        cdx::Selo lido;
        // Up to three reads of the seal and two reopenings: turns 0 and 1 may open the new file,
        // and a seal still marked as replaced on turn 2 gives up and asks for a rebuild.
        for (int volta = 0;; ++volta) {
            if (!leSelo(t, lido)) {
                b.reconstruir = true;
                return;
            }
            if (lido.estado != cdx::Selo::kSubstituido) break;
            if (volta == 2) {
                b.reconstruir = true;
                return;
            }
            abre(t);  // rebuilt by another handle: the new file is under the name
            if (t.b_->fd < 0) {
                t.b_->reconstruir = true;
                return;
            }
        }
        // Taken again because abre may have put a new Bag in b_, leaving b dangling. An equal seal
        // means nobody wrote since our last look, and the decoded pages stay good.
        Bag& atualizado = *t.b_;
        if (!mesmoSelo(lido, atualizado.selo)) {
            if ((lido.geracao & 1) || atualizado.paginas.pendente()) {
                // A writer stopped halfway, or our unwritten changes cannot go over another's.
                atualizado.reconstruir = true;
                return;
            }
            // Everything decoded may be stale. The pages are reopened with the present file size,
            // as the file may have grown, and leTags makes the trees again because their roots may
            // have moved.
            atualizado.paginas.esquece();
            atualizado.selo = lido;
            atualizado.emUso = lido.estado == cdx::Selo::kEmUso;
            atualizado.cobertos = lido.registros;
            struct stat st {};
            if (::fstat(atualizado.fd, &st) == 0) atualizado.paginas.abre(atualizado.fd, static_cast<std::uint64_t>(st.st_size));
            if (!leTags(t, nullptr)) {
                atualizado.reconstruir = true;
                return;
            }
        }
    }

    // Rows appended by handles without tags get their keys.
    static void integraSemTags(Tabela& t) {
        // Needs a tree for every tag, which garanteBag checks before calling. With 10 rows covered
        // and 13 on the disk, rows 11 to 13 are inserted.
        Bag& b = *t.b_;
        if (t.exclusiva_ || b.reconstruir) return;
        const std::uint32_t disco = t.contagemNoDisco();
        if (b.cobertos >= disco) return;
        if (!t.novo_) t.integraNovos();
        std::vector<char> reg(t.tamRegistro_);
        for (std::uint32_t r = b.cobertos + 1; r <= disco; ++r) {
            t.leituraDireta(r, reg.data());
            for (auto& tg : t.tags_) tg->arvore->insere(chaveArquivo(t, *tg, reg.data()).data(), r);
        }
        // Set only after the whole loop. If a damaged page throws halfway, garanteBag turns to a
        // rebuild, which starts from the rows and drops the partial inserts.
        b.cobertos = disco;
        t.gravaPaginas();  // what fails stays pending, retried at the next write
    }

    // Every tag of the handle from the rows written, in one pass; the bag written whole.
    static Resultado reconstroi(Tabela& t) {
        // Reads the rows in batches, sorts the keys of each tag in memory and puts a new file
        // under the bag's name. Only the tags of this handle go into it. The caller must hold the
        // bag lock.
        const std::uint32_t n = t.gravados_;
        struct Montagem {
            std::vector<char> chaves;
            std::vector<std::uint32_t> ordem;
        };
        // Each key sits at its row number times the key width, so there are n + 1 slots and slot 0
        // stays unused.
        std::vector<Montagem> m(t.tags_.size());
        for (std::size_t i = 0; i < t.tags_.size(); ++i)
            m[i].chaves.assign((static_cast<std::size_t>(n) + 1) * t.tags_[i]->larguraArquivo(), ' ');
        std::vector<char> lote(static_cast<std::size_t>(kLote) * t.tamRegistro_);
        for (std::uint32_t r = 1; r <= n; r += kLote) {
            // The last batch may be short: 10000 rows are read as 4096, 4096 and 1808.
            const std::uint32_t q = std::min(kLote, n - r + 1);
            const off_t off = static_cast<off_t>(t.cabecalho_ + static_cast<std::uint64_t>(r - 1) * t.tamRegistro_);
            if (!arquivo::le(t.fd_, lote.data(), static_cast<std::size_t>(q) * t.tamRegistro_, off))
                return Resultado(Falha::Erro, mensagem("erro lendo", t.arquivo_));
            for (std::size_t i = 0; i < t.tags_.size(); ++i) {
                const Tag& tg = *t.tags_[i];
                const std::size_t L = tg.larguraArquivo();
                for (std::uint32_t j = 0; j < q; ++j) {
                    const std::string k = chaveArquivo(t, tg, lote.data() + static_cast<std::size_t>(j) * t.tamRegistro_);
                    std::memcpy(m[i].chaves.data() + static_cast<std::size_t>(r + j) * L, k.data(), L);
                }
            }
        }
        std::vector<cdx::TagBag> tags;
        for (std::size_t i = 0; i < t.tags_.size(); ++i) {
            const Tag& tg = *t.tags_[i];
            const std::size_t L = tg.larguraArquivo();
            const char* c = m[i].chaves.data();
            auto& ordem = m[i].ordem;
            ordem.resize(n);
            for (std::uint32_t r = 1; r <= n; ++r) ordem[r - 1] = r;
            // Equal keys are ordered by row number, so the result is the same at every rebuild and
            // each entry has one place, given by key and row together.
            std::sort(ordem.begin(), ordem.end(), [&](std::uint32_t a, std::uint32_t b) {
                int x = std::memcmp(c + static_cast<std::size_t>(a) * L, c + static_cast<std::size_t>(b) * L, L);
                return x < 0 || (x == 0 && a < b);
            });
            // The bag entry only points at the keys in m, which therefore has to live until monta
            // has built the image.
            tags.push_back(cdx::TagBag{tg.nome, tg.expressao, L, tg.enchimento(), c, std::move(ordem)});
        }
        cdx::Selo selo;
        selo.estado = cdx::Selo::kEmUso;  // clean only when closed with every page on the disk
        // Gives the next even number above the old one, 4 and 5 both becoming 6, so the new seal
        // reads as complete and differs from the old.
        selo.geracao = (t.b_->selo.geracao | 1) + 1;
        selo.registros = n;
        std::string imagem;
        if (Resultado r = cdx::monta(tags, selo, imagem); !r) return r;
        if (!seguraVivo(t)) return Resultado(Falha::Erro, mensagem("não foi possível travar", t.arquivo_));
        if (Resultado r = cdx::grava(t.bag_, imagem); !r) return r;
        if (t.b_->fd >= 0) {
            // Handles still on the old file learn that it was replaced.
            cdx::Selo velho = t.b_->selo;
            // Goes through the old descriptor, which still reaches the replaced file. gravaSelo
            // also changes b_->selo, which is set to the new seal further down.
            velho.estado = cdx::Selo::kSubstituido;
            gravaSelo(t, velho);
            ::close(t.b_->fd);
            t.b_->fd = -1;
        }
        Bag& b = *t.b_;
        b.fd = ::open(t.bag_.c_str(), O_RDWR | O_CLOEXEC);
        if (b.fd < 0) return Resultado(Falha::Erro, mensagem("não foi possível abrir", t.bag_));
        b.paginas.abre(b.fd, imagem.size());
        b.selo = selo;
        b.emUso = true;
        b.cobertos = n;
        b.reconstruir = false;
        // Checked against the image in memory, without reading the file back. reconstruir was
        // cleared just above, so if it is set now some tag did not find itself in the new bag.
        if (!leTags(t, &imagem) || b.reconstruir)
            return Resultado(Falha::Erro, "índice reconstruído ilegível: " + t.bag_);
        b.atual = true;
        return {};
    }

    // Row r of the entry at p, loaded; false when the row is hidden.
    static bool pousa(Tabela& t, cdx::Arvore& a, cdx::Arvore::Posicao p) {
        // The cursor keeps the key of the entry as well as the row, so that the next step can
        // start from this very place in the tree even if the row's key changes in between.
        const std::uint32_t r = a.registro(p);
        if (!t.carregaVisivel(r)) return false;
        t.cursor_ = {t.ordem_, r, std::string(a.chave(p), a.largura())};
        return true;
    }

    // Where a walk from row r goes on: the entry it was reached by, else its key.
    static std::string chaveDe(Tabela& t, const Tag& tg, std::uint32_t r) {
        // Falls back on original_, not buf_: the tags hold the key of the row as last stored, and
        // buf_ may carry edits they have not seen. This counts on original_ being row r.
        if (t.cursor_.ordem == t.ordem_ && t.cursor_.recno == r) return t.cursor_.chave;
        return chaveArquivo(t, tg, t.original_.data());
    }

    // The tags reached through `f`, with one rebuild when a page turns out damaged.
    template <class F>
    static auto naOrdem(Tabela& t, F f) {
        // f may run twice, the second time on a rebuilt tree, so it must start from scratch and
        // keep no position between calls. ordem_ must be at least 1. The page cache is trimmed
        // only after f returns, when its positions are no longer in use.
        UsoBag uso(t);
        for (int tentativa = 0;; ++tentativa) {
            if (Resultado r = t.garanteBag(); !r) throw Erro(r.detalhe());
            try {
                auto v = f(*t.tags_[static_cast<std::size_t>(t.ordem_) - 1]);
                t.b_->paginas.limita(kMaxPaginas);
                return v;
            } catch (const cdx::Danificada& e) {
                if (tentativa > 0) throw Erro("índice danificado em " + t.bag_ + ": " + e.what());
                t.b_->reconstruir = true;
            }
        }
    }
};

// A destructor does not run for an object whose constructor threw, so the catch has to release the
// lock itself. A handle without tags takes no lock and stays inactive.
Tabela::UsoBag::UsoBag(Tabela& t) : t_(t) {
    if (t.tags_.empty() || t.bag_.empty()) return;
    ativo_ = true;
    if (!t.exclusiva_) travado_ = t.travaByte(kTravaBag, true, true);
    try {
        Indices::sincroniza(t);
    } catch (...) {
        if (travado_) t.travaByte(kTravaBag, false);
        throw;
    }
}

Tabela::UsoBag::~UsoBag() {
    if (travado_) t_.travaByte(kTravaBag, false);
}

// Leaves every tag with a tree that covers the rows, by rebuilding if need be. To be called with a
// UsoBag alive, since it reads and may write the bag.
Resultado Tabela::garanteBag() {
    if (bag_.empty() || tags_.empty()) return {};
    bool falta = b_->reconstruir || b_->fd < 0;
    // Counts the handle's tags that found their tree. If the file holds 3 and the handle adopted
    // 2, the bag is rewritten with those 2 alone.
    std::size_t adotadas = 0;
    for (auto& tg : tags_) {
        if (tg->arvore)
            ++adotadas;
        else
            falta = true;
    }
    // A tag of the file that no handle keeps would fall behind the rows.
    if (adotadas != b_->noArquivo.size()) falta = true;
    if (!falta) {
        try {
            Indices::integraSemTags(*this);
        } catch (const cdx::Danificada&) {
            falta = true;
        }
    }
    return falta ? Indices::reconstroi(*this) : Resultado{};
}

// The seal's generation tells others how far a write got. From 6 it goes to 7, the pages follow,
// then it goes to 8 with the new row count. Changing this order would let a half-written bag pass
// for a whole one.
Resultado Tabela::gravaPaginas() {
    Bag& b = *b_;
    if (b.fd < 0 || b.reconstruir) return Resultado(Falha::Erro, "índice a reconstruir: " + bag_);
    // No changed page is not enough to stop here: the seal must also name as many rows as the tags
    // cover.
    if (!b.paginas.pendente() && b.selo.registros == b.cobertos) return {};
    auto falhou = [&] { return Resultado(Falha::Erro, mensagem("erro gravando", bag_)); };
    // In use, on the disk, before any page changes in place: a crash from here on leaves a
    // bag that the next opener rebuilds.
    if (!Indices::seguraVivo(*this)) return Resultado(Falha::Erro, mensagem("não foi possível travar", arquivo_));
    if (!b.emUso) {
        cdx::Selo s = b.selo;
        s.estado = cdx::Selo::kEmUso;
        if (!Indices::gravaSelo(*this, s) || !arquivo::sincroniza(b.fd)) return falhou();
        b.emUso = true;
    }
    // Copied after the block above, so that it carries the in-use state. If an earlier attempt
    // failed with the generation already odd, the odd seal is not written again and this call ends
    // on the next even number.
    cdx::Selo s = b.selo;
    if (!(s.geracao & 1)) {
        ++s.geracao;  // odd: pages on their way
        if (!Indices::gravaSelo(*this, s)) return falhou();
    }
    if (Resultado r = b.paginas.grava(); !r) return r;
    ++s.geracao;
    s.registros = b.cobertos;
    if (!Indices::gravaSelo(*this, s)) return falhou();
    return {};
}

// Moves the entries of the current row from the keys in original_ to those in buf_. Every tag must
// already have its tree. A new row has no old entry, so its keys are only inserted.
void Tabela::mudaChaves(bool novo, bool grava) {
    try {
        for (std::size_t i = 0; i < tags_.size(); ++i) {
            auto& tg = tags_[i];
            const std::string nova = Indices::chaveArquivo(*this, *tg, buf_.data());
            // The cursor follows the row to its new key, so a walk goes on from where the row now
            // stands and not from where it was.
            if (cursor_.recno == recno_ && cursor_.ordem == static_cast<int>(i) + 1) cursor_.chave = nova;
            if (novo) {
                tg->arvore->insere(nova.data(), recno_);
                continue;
            }
            const std::string velha = Indices::chaveArquivo(*this, *tg, original_.data());
            if (velha == nova) continue;
            tg->arvore->remove(velha.data(), recno_);
            tg->arvore->insere(nova.data(), recno_);
        }
        // The larger of the two, because a change to row 5 must not lower a cover of 10 rows.
        b_->cobertos = std::max(b_->cobertos, recno_);
    } catch (const cdx::Danificada&) {
        b_->reconstruir = true;  // rebuilt from the file, which has the row
    }
    // From here on the tags, or the rebuild that will replace them, match buf_; the next change
    // has to remove these keys, not the earlier ones.
    original_ = buf_;
    if (!grava) return;
    // A shared table's other holders see the change with the row; an exclusive handle
    // writes its pages at the commit, or when they pile up.
    if (!exclusiva_ || b_->paginas.sujas() >= kPaginasPorGravacao) {
        if (!b_->reconstruir) gravaPaginas();  // what fails stays pending, retried at the next write
        b_->paginas.limita(kMaxPaginas);
    }
}

// Writes what is left, marks the bag clean if it may, and lets go of the file and the lock. bag_
// and the tags stay, without trees, so a later use of an order would rebuild the bag.
void Tabela::fechaBag() {
    if (bag_.empty()) return;
    try {
        UsoBag uso(*this);
        if (uso.ativo() && garanteBag()) gravaPaginas();
        // Taken only after UsoBag, whose synchronisation may have replaced the Bag. In the test
        // below, the exclusive lock comes last and does not wait: it is tried only when all else
        // holds, and another handle's shared hold makes it fail.
        Bag& b = *b_;
        // Clean only when no other writer keeps the bag, every change is on the disk and the
        // tags cover the counted rows.
        if (b.vivo && b.fd >= 0 && !b.reconstruir && !b.paginas.pendente() && !(b.selo.geracao & 1) &&
            b.cobertos == contagemNoDisco() && b.selo.registros == b.cobertos &&
            travaByte(kTravaVivos, true, false, true)) {
            struct stat st {};
            // The pages reach the disk before the clean seal is written, otherwise a crash could
            // leave a clean seal over old pages. The table's size and time are taken now, for
            // atual to compare at the next opening.
            if (arquivo::sincroniza(b.fd) && ::fstat(fd_, &st) == 0) {
                cdx::Selo s = b.selo;
                s.estado = cdx::Selo::kLimpo;
                s.tamanhoTabela = static_cast<std::uint64_t>(st.st_size);
                s.alteracaoTabela = nanossegundos(st.st_mtim);
                if (Indices::gravaSelo(*this, s)) arquivo::sincroniza(b.fd);
            }
        }
    } catch (const Erro&) {
        // a read the disk refused: the bag stays in use, and the next opener rebuilds it
    }
    if (b_->vivo) travaByte(kTravaVivos, false);
    if (b_->fd >= 0) ::close(b_->fd);
    // The trees refer to the pages inside b_, so they go before it does.
    for (auto& tg : tags_) tg->arvore.reset();
    b_ = std::make_unique<Bag>();
}

// ---------------------------------------------------------------------------------------
// Tags

Resultado Tabela::criaTag(const std::string& bag, const std::string& tag, const std::string& expressao) {
    escreve();
    auto tg = std::make_unique<Tag>();
    std::string motivo;
    if (!compila(expressao, campos_, tg->expr, motivo)) return Resultado(Falha::Invalido, motivo);
    // Cut and put in capitals here because leTags and the loops below compare the names exactly
    // with those of the directory.
    tg->nome = Upper(tag).substr(0, cdx::kLarguraNome);
    tg->expressao = expressao;
    // A handle has one bag at a time: naming another closes the present one and forgets all its
    // tags.
    if (bag_ != bag) {
        fechaBag();
        tags_.clear();
        ordem_ = 0;
        bag_ = bag;
        // Locks by hand because UsoBag does nothing while tags_ is empty, as it is here.
        const bool trava = !exclusiva_ && travaByte(kTravaBag, true, true);
        try {
            Indices::abre(*this);
        } catch (const Erro&) {
            b_->atual = false;
        }
        if (trava) travaByte(kTravaBag, false);
    }
    Bag& b = *b_;
    if (b.atual && !b.reconstruir) {
        for (auto& e : b.noArquivo)
            if (e.nome == tg->nome && e.c.expressao == expressao && e.c.largura == tg->larguraArquivo())
                tg->arvore = std::make_unique<cdx::Arvore>(b.paginas, e.cabecalho, e.c.raiz, e.c.largura, tg->enchimento());
    }
    if (!tg->arvore) b.reconstruir = true;
    // A tag of the same name is replaced in its place, so the other order numbers do not shift:
    // with A and B, making B again gives order 2, while C would become 3. Either way the tag
    // becomes the current order.
    int n = 0;
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (tags_[i]->nome == tg->nome) n = static_cast<int>(i) + 1;
    if (n) {
        tags_[static_cast<std::size_t>(n) - 1] = std::move(tg);
    } else {
        tags_.push_back(std::move(tg));
        n = static_cast<int>(tags_.size());
    }
    ordem_ = n;
    return {};
}

// The rebuild or late keys come first, so that the pages written cover the rows on the disk.
// Without a bag, tags or an open table there is nothing to write, which counts as success.
Resultado Tabela::gravaIndices() {
    if (bag_.empty() || tags_.empty() || fd_ < 0) return {};
    UsoBag uso(*this);
    if (Resultado r = garanteBag(); !r) return r;
    return gravaPaginas();
}

std::vector<std::string> Tabela::tags() const {
    std::vector<std::string> v;
    for (auto& t : tags_) v.push_back(t->nome);
    return v;
}

// Order 0 is the plain row order; tags count from 1. A number out of range leaves the order as it
// was, and the current row does not move.
bool Tabela::setOrdem(int n) {
    if (n < 0 || n > static_cast<int>(tags_.size())) return false;
    ordem_ = n;
    return true;
}

bool Tabela::setOrdem(const std::string& tag) {
    for (std::size_t i = 0; i < tags_.size(); ++i)
        if (mesmoNome(tags_[i]->nome, tag)) return setOrdem(static_cast<int>(i) + 1);
    return false;
}

// Taken from buf_, so it shows edits not yet stored. A date comes as "YYYYMMDD" text, not in the
// form the file uses.
std::string Tabela::chave() const {
    if (ordem_ == 0) return "";
    const Tag& t = *tags_[static_cast<std::size_t>(ordem_) - 1];
    std::string k(t.expr.largura, ' ');
    t.calcula(buf_.data(), deslocamento_, campos_, k.data());
    return k;
}

// ---------------------------------------------------------------------------------------
// Moves in an order

std::uint32_t Tabela::primeiro() {
    // All four moves work alike: by row number in order 0, along the tree otherwise, passing over
    // hidden rows. The row they stop on is loaded and its number returned; 0 means that none was
    // found.
    if (ordem_ == 0) {
        for (std::uint32_t r = 1; r <= total_; ++r)
            if (carregaVisivel(r)) return r;
        return 0;
    }
    return Indices::naOrdem(*this, [&](Tag& t) -> std::uint32_t {
        for (auto p = t.arvore->primeiro(); p.valida(); p = t.arvore->seguinte(p))
            if (Indices::pousa(*this, *t.arvore, p)) return recno_;
        return 0;
    });
}

std::uint32_t Tabela::ultimo() {
    if (ordem_ == 0) {
        for (std::uint32_t r = total_; r >= 1; --r)
            if (carregaVisivel(r)) return r;
        return 0;
    }
    return Indices::naOrdem(*this, [&](Tag& t) -> std::uint32_t {
        for (auto p = t.arvore->ultimo(); p.valida(); p = t.arvore->anterior(p))
            if (Indices::pousa(*this, *t.arvore, p)) return recno_;
        return 0;
    });
}

std::uint32_t Tabela::seguinte(std::uint32_t r) {
    if (ordem_ == 0) {
        for (std::uint32_t s = r + 1; s <= total_; ++s)
            if (carregaVisivel(s)) return s;
        return 0;
    }
    return Indices::naOrdem(*this, [&](Tag& t) -> std::uint32_t {
        // From the row's own entry; an entry another holder moved meanwhile goes on from
        // where it was.
        const std::string k = Indices::chaveDe(*this, t, r);
        // With entries A/3, B/5 and C/2, row 5 lands on its own entry and steps to C/2. If B/5 is
        // gone, localiza already stands on C/2, and stepping again would skip a row.
        auto p = t.arvore->localiza(k.data(), r);
        if (p.valida() && t.arvore->registro(p) == r && std::memcmp(t.arvore->chave(p), k.data(), k.size()) == 0)
            p = t.arvore->seguinte(p);
        for (; p.valida(); p = t.arvore->seguinte(p))
            if (Indices::pousa(*this, *t.arvore, p)) return recno_;
        return 0;
    });
}

std::uint32_t Tabela::anterior(std::uint32_t r) {
    if (ordem_ == 0) {
        for (std::uint32_t s = r - 1; s >= 1; --s)
            if (carregaVisivel(s)) return s;
        return 0;
    }
    return Indices::naOrdem(*this, [&](Tag& t) -> std::uint32_t {
        const std::string k = Indices::chaveDe(*this, t, r);
        auto p = t.arvore->localiza(k.data(), r);
        // No test for the row's own entry is needed: wherever localiza stops, the entry before it
        // is the one wanted. No position means everything lies before the key, so the walk starts
        // at the last entry.
        for (p = p.valida() ? t.arvore->anterior(p) : t.arvore->ultimo(); p.valida(); p = t.arvore->anterior(p))
            if (Indices::pousa(*this, *t.arvore, p)) return recno_;
        return 0;
    });
}

// Returns true only for a match. A soft search that stops on a greater key returns false but
// leaves that row loaded, and only achou_ tells the cases apart. When nothing fits, the table goes
// to its end.
bool Tabela::busca(const std::string& chave, bool suave, bool ultimo) {
    escreve();
    achou_ = false;
    bof_ = false;
    if (ordem_ == 0) {
        posicionaFim();
        return false;
    }
    const bool parou = Indices::naOrdem(*this, [&](Tag& t) -> bool {
        // A shorter key matches by its beginning, since casa compares only s.size() bytes: "AB"
        // finds "ABC". An empty key matches every entry.
        std::string s = chave.substr(0, t.expr.largura);
        if (t.expr.data && !s.empty()) s = cdx::chaveData(s);  // a date key: the whole date
        cdx::Arvore& a = *t.arvore;
        auto casa = [&](cdx::Arvore::Posicao p) { return std::memcmp(a.chave(p), s.data(), s.size()) == 0; };
        auto visivelAdiante = [&](cdx::Arvore::Posicao p) {
            while (p.valida() && !Indices::pousa(*this, a, p)) p = a.seguinte(p);
            return p;
        };
        if (!ultimo) {
            // The match is tested after hidden rows are skipped, because the first visible row may
            // already lie past the wanted key.
            auto p = visivelAdiante(a.busca(s.data(), s.size(), false));
            if (!p.valida()) return false;
            achou_ = casa(p);
            return achou_ || suave;  // not found but soft: on the first greater key
        }
        // Starts just past the matching entries and walks back. For "AB" among AB1, AB2 and AC1 it
        // begins at AC1 and tries AB2 first. If no match is visible, a soft search goes forward
        // from AC1.
        auto alem = a.busca(s.data(), s.size(), true);
        for (auto q = alem.valida() ? a.anterior(alem) : a.ultimo(); q.valida() && casa(q); q = a.anterior(q))
            if (Indices::pousa(*this, a, q)) return achou_ = true;
        return suave && visivelAdiante(alem).valida();
    });
    if (!parou) posicionaFim();
    return achou_;
}

bool Tabela::busca(const Data& data, bool suave, bool ultimo) { return busca(textoData(data), suave, ultimo); }

// The order goes first, then the row by its number. If the saved order no longer exists, setOrdem
// refuses it and the present one stays.
void Tabela::restaura(const Posicao& p) {
    setOrdem(p.ordem);
    vaiPara(p.recno);
}

}  // namespace kel::dbf
