#include "src/pdv/LeituraPdv.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "src/common/Log.h"

namespace kel::pdv {

namespace {

struct Registrado {
    std::string arquivo;
    win::VersaoEntrada versao;
};

Registrado& registrado() {
    static Registrado r;
    return r;
}

// True when this version of the file is in the log already; otherwise it is from now on.
bool jaRegistrado(const std::string& arquivo, const win::VersaoEntrada& v) {
    auto& r = registrado();
    if (r.arquivo == arquivo && r.versao == v) return true;
    r = {arquivo, v};
    return false;
}

const char* nomeDoTipo(win::TipoEntrada t) {
    switch (t) {
        case win::TipoEntrada::Link: return "LINK SIMBOLICO";
        case win::TipoEntrada::Fifo: return "FIFO";
        case win::TipoEntrada::Dispositivo: return "DISPOSITIVO";
        case win::TipoEntrada::Pasta: return "PASTA";
        case win::TipoEntrada::Soquete: return "SOCKET";
        default: return "TIPO DESCONHECIDO";
    }
}

// Not a file to read: logged once, and removed when it may be (an empty folder only; never
// what a link points to).
void ignoraNaoRegular(const std::string& arquivo, const win::VersaoEntrada& v) {
    const int erro = win::removeEntrada(arquivo, v);
    if (jaRegistrado(arquivo, v)) return;
    std::string texto = std::string("ARQUIVO IGNORADO: ") + nomeDoTipo(v.tipo);
    texto += erro == 0 ? " - REMOVIDO" : std::string(" - NAO REMOVIDO: ") + std::strerror(erro);
    GRAVALOG(arquivo, texto);
}

void ignoraGrande(const std::string& arquivo, const win::VersaoEntrada& v, std::uint64_t tamanho) {
    if (jaRegistrado(arquivo, v)) return;
    GRAVALOG(arquivo, "ARQUIVO IGNORADO: " + std::to_string(tamanho) + " BYTES - NAO LIDO");
}

std::string corpoDoRegistro(const std::string& texto) {
    if (texto.size() <= kRegistroMaximo) return texto;
    return texto.substr(0, kRegistroMaximo) + "\r\n[ARQUIVO COM " + std::to_string(texto.size()) +
           " BYTES: REGISTRADOS OS PRIMEIROS " + std::to_string(kRegistroMaximo) + "]";
}

}  // namespace

RequisicaoLida leRequisicao(const std::string& arquivo, Valores v) {
    RequisicaoLida r;
    const win::VersaoEntrada vista = win::olhaEntrada(arquivo);
    r.versao = vista;
    if (vista.tipo == win::TipoEntrada::Ausente) return r;
    if (vista.tipo == win::TipoEntrada::Regular && vista.tamanho > kLeituraMaxima) {
        ignoraGrande(arquivo, vista, vista.tamanho);
        r.situacao = Situacao::NaoLido;
        return r;
    }
    win::LeituraEntrada l = win::leEntrada(arquivo, static_cast<std::size_t>(kLeituraMaxima) + 1);
    r.versao = l.versao;
    if (l.versao.tipo == win::TipoEntrada::Ausente) return r;
    r.situacao = Situacao::NaoLido;
    if (l.versao.tipo != win::TipoEntrada::Regular) {
        ignoraNaoRegular(arquivo, l.versao);
        return r;
    }
    if (l.conteudo.size() > kLeituraMaxima) {  // it grew after the look
        ignoraGrande(arquivo, l.versao, l.conteudo.size());
        return r;
    }
    r.situacao = Situacao::Lido;
    if (l.erro != 0) {
        if (!jaRegistrado(arquivo, l.versao))
            GRAVALOG(arquivo, std::string("ARQUIVO NAO PODE SER LIDO: ") + std::strerror(l.erro));
        return r;
    }
    if (!jaRegistrado(arquivo, l.versao)) GRAVALOG(arquivo, corpoDoRegistro(l.conteudo));
    r.requisicao = interpreta(std::move(l.conteudo), v);
    return r;
}

bool apagaRequisicao(const std::string& arquivo) {
    if (::unlink(arquivo.c_str()) != 0 && errno != ENOENT) return false;
    // Consumed: a later file that happens to look the same is a request of its own.
    esqueceVersaoRegistrada();
    return true;
}

void esqueceVersaoRegistrada() { registrado() = Registrado{}; }

}  // namespace kel::pdv
